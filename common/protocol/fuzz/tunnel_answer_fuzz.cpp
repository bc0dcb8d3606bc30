// The tunnel service's one-word answers and the command names: only the exact words are taken,
// and a word that is taken is written back as itself.
#include "fuzz_check.h"
#include "protocol/tunnel_commands.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

using namespace Qt::StringLiterals;
using kavri::fuzz::require;

namespace {

constexpr const char *target = "tunnel_answer_fuzz";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString word = answer.trimmed();
    require(kavri::killSwitchAnswerIsOn(answer) == (word == u"on"_s), target, "a kill switch answer read wrongly");
    require(kavri::splitAnswerIsSplit(answer) == (word == u"split"_s), target, "a split answer read wrongly");
    try {
        require(kavri::appRoutingStateName(kavri::appRoutingStateFromName(answer)) == answer, target,
                "a routing state is not written back as read");
    } catch (const std::invalid_argument &) {}
    if (kavri::tunnelCommandFromName(answer))
        require(kavri::tunnelCommandNames().contains(answer), target, "a name outside the table was taken");
    return 0;
}
