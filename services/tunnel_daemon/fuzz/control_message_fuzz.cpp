// The daemon's control framing, fed in pieces: the first byte picks the piece size, so the head
// and the body split everywhere. A complete message must respect the body limit, and framing it
// again must read back the same word and body in one go.
#include "control_message.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using kavri::fuzz::require;
using namespace kavri::tunneld;

namespace {

constexpr const char *target = "control_message_fuzz";
constexpr qsizetype bodyLimit = 1024; // small, so the fuzzer reaches it

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0] % 32) + 1;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    MessageDecoder decoder(bodyLimit);
    for (qsizetype at = 0; at < input.size() && decoder.state() == MessageDecoder::State::Incomplete; at += piece)
        decoder.feed(input.mid(at, piece));
    if (decoder.state() != MessageDecoder::State::Complete)
        return 0;
    const ControlMessage &message = decoder.message();
    require(message.body.size() <= bodyLimit, target, "a body over the limit was taken");
    MessageDecoder again(bodyLimit);
    require(again.feed(encodeMessage(message)) == MessageDecoder::State::Complete, target,
            "a re-framed message does not read back");
    require(again.message().word == message.word && again.message().body == message.body, target,
            "a re-framed message reads differently");
    return 0;
}
