// libFuzzer target: every decoder of the tray channel meets arbitrary bytes. Each must either
// refuse them with a DecodeError or produce a value whose encoding decodes to itself; any other
// outcome (a crash, a sanitizer report, another exception, a huge allocation) is a finding.
#include "channel/message_codec.h"
#include "channel/method_codec.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace kavri;

// Re-encoding is canonical, so a second round must give the very same bytes.
template<typename Decode, typename Encode>
void checkRoundTrip(QByteArrayView bytes, Decode decode, Encode encode, const char *what)
{
    QByteArray canonical;
    try {
        canonical = encode(decode(bytes));
    } catch (const DecodeError &) {
        return;
    }
    fuzz::require(encode(decode(canonical)) == canonical, "channel_decoder_fuzz", what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRoundTrip(bytes, decodeMessage, encodeMessage, "a message does not survive re-encoding");
    checkRoundTrip(bytes, decodeMethodCall, encodeMethodCall, "a method call does not survive re-encoding");
    checkRoundTrip(bytes, decodeReply, encodeReply, "a reply does not survive re-encoding");
    return 0;
}
