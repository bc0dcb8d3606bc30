// IPv4 text: whatever the strict readers accept is written back as the very same text.
#include "fuzz_check.h"
#include "protocol/ipv4.h"

#include <cstddef>
#include <cstdint>

using kavri::fuzz::require;

// Tries the same text as an address, a network and an endpoint. Comparing with the written form
// catches loose reading: if a leading zero were accepted but not written back, the check would
// fail.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Invalid UTF-8 turns into replacement characters, so the comparisons below use the decoded
    // text, not the raw bytes.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto address = kavri::parseIpv4Address(text))
        require(kavri::ipv4Text(*address) == text, "ipv4_fuzz", "an accepted address is written differently");
    // Runs for refused text as well, so the two must also agree on what they refuse.
    require(kavri::isIpv4Address(text) == kavri::parseIpv4Address(text).has_value(), "ipv4_fuzz",
            "the check and the reader disagree");
    if (const auto network = kavri::parseIpv4Network(text)) {
        require(network->text() == text, "ipv4_fuzz", "an accepted network is written differently");
        require(network->prefix >= 0 && network->prefix <= 32, "ipv4_fuzz", "a prefix out of range");
        require(network->network().contains(network->address), "ipv4_fuzz", "a network misses its own address");
    }
    if (const auto endpoint = kavri::parseIpv4Endpoint(text)) {
        require(endpoint->text() == text, "ipv4_fuzz", "an accepted endpoint is written differently");
        require(endpoint->port != 0, "ipv4_fuzz", "port zero accepted");
    }
    return 0;
}
