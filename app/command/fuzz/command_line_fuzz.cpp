// One line of the local command protocol, read as a request (the client's side) and as an answer
// (kavri's side). Whatever either end accepts re-encodes to a line the other reads back the same.
#include "command/command_protocol.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

using kavri::fuzz::require;

namespace {

constexpr const char *target = "command_line_fuzz";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray line(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto request = kavri::parseRequest(line);
    if (const auto *read = std::get_if<kavri::CommandRequest>(&request)) {
        require(line.size() <= kavri::maxRequestBytes, target, "a request past the bound was accepted");
        require(read->arguments.size() <= kavri::maxArgumentCount, target, "too many arguments were accepted");
        const QByteArray again = kavri::encodeRequest(*read);
        const auto reread = kavri::parseRequest(again);
        if (again.size() <= kavri::maxRequestBytes) {
            require(std::holds_alternative<kavri::CommandRequest>(reread) &&
                        std::get<kavri::CommandRequest>(reread) == *read,
                    target, "a request does not survive its own encoding");
        }
    }
    const auto answer = kavri::parseAnswer(line);
    if (const auto *read = std::get_if<kavri::CommandAnswer>(&answer)) {
        require(read->ok == read->message.isEmpty(), target, "a failure without a message, or a success with one");
        const auto reread = kavri::parseAnswer(kavri::encodeAnswer(*read));
        require(std::holds_alternative<kavri::CommandAnswer>(reread) && std::get<kavri::CommandAnswer>(reread) == *read,
                target, "an answer does not survive its own encoding");
    }
    return 0;
}
