// A tunnel service child's output as the answer is read from it: bytes arrive in pieces (the first
// byte picks their size and the bound). The answer is trimmed; under the bound it is all the
// output, past it only the last line, never longer than what was kept.
#include "fuzz_check.h"
#include "tunnel/output_tail.h"

#include <cstddef>
#include <cstdint>

using kavri::fuzz::require;

namespace {

constexpr const char *target = "tunnel_output_fuzz";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0] % 16) + 1;
    const qsizetype limit = qsizetype(data[0] / 16) * 8 + 1;
    const QByteArray output(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    kavri::OutputTail tail(limit);
    for (qsizetype at = 0; at < output.size(); at += piece)
        tail.append(output.mid(at, piece));
    const QString answer = tail.text();
    require(answer == answer.trimmed(), target, "an answer with white space around it");
    if (output.size() <= limit) {
        require(answer == QString::fromUtf8(output).trimmed(), target, "an answer under the bound is not the output");
    } else {
        require(!answer.contains(u'\n'), target, "an answer past the bound is more than one line");
        // A malformed byte reads as U+FFFD, three bytes in UTF-8.
        require(answer.toUtf8().size() <= 3 * limit, target, "an answer longer than what was kept");
    }
    return 0;
}
