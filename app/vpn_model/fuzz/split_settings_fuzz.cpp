// What the user types as bypass networks and the app selection's stored form. The first byte picks
// which: an accepted network list reads back to itself, and a decoded selection survives encoding.
#include "core/errors.h"
#include "fuzz_check.h"
#include "protocol/ipv4.h"
#include "vpn_model/app_split_settings.h"
#include "vpn_model/split_networks.h"

#include <cstddef>
#include <cstdint>

using kavri::fuzz::require;

namespace {

constexpr const char *target = "split_settings_fuzz";

// A FormatError is a normal end here; another exception would leave the target and count as a
// finding.
void bypassNetworks(const QString &text)
{
    QStringList networks;
    try {
        networks = kavri::parseBypassNetworks(text);
    } catch (const kavri::FormatError &) {
        return;
    }
    // removeDuplicates() answers how many entries it took out, so 0 means there were no repeats.
    require(networks.size() <= 8 && networks.removeDuplicates() == 0, target, "too many or repeated networks");
    for (const QString &entry : networks) {
        const auto network = kavri::parseIpv4Network(entry);
        require(network && !network->hasHostBits(), target, "an accepted entry is not a network");
    }
    // A comma is one of the parser's separators, and accepted entries already carry their prefix
    // length, so a second pass has nothing left to change. An empty list joins to an empty text,
    // which reads back as an empty list.
    require(kavri::parseBypassNetworks(networks.join(u',')) == networks, target,
            "the list does not read back to itself");
}

void appSelection(const QString &text)
{
    kavri::AppSplitSettings settings;
    try {
        settings = kavri::AppSplitSettings::decode(text);
    } catch (const kavri::FormatError &) {
        return;
    } catch (const kavri::TypeError &) {
        return;
    }
    // Compares the selections, not the texts, since the input may spell a selection differently
    // from encode().
    require(kavri::AppSplitSettings::decode(settings.encode()) == settings, target,
            "a selection does not survive encoding");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Without a first byte there is no choice of check, and `size - 1` below would wrap around.
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0)
        bypassNetworks(text);
    else
        appSelection(text);
    return 0;
}
