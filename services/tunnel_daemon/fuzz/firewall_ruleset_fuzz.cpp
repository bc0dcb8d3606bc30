// A profile as "Configure" hands it over (or as its plain text) read by the daemon, then the rule
// set it enforces for it, with the tunnel wanted and with only the kill switch on. The rules are
// printable ASCII lines, name every bypass network and, with the tunnel, every DNS server as one
// word in canonical form, and render the same each time.
#include "bypass_rules.h"
#include "daemon_settings.h"
#include "daemon_state.h"
#include "firewall_ruleset.h"
#include "fuzz_check.h"

#include <QRegularExpression>
#include <QSet>

#include <cstddef>
#include <cstdint>

using kavri::fuzz::require;
using namespace kavri;
using namespace kavri::tunneld;

namespace {

constexpr const char *target = "firewall_ruleset_fuzz";

std::optional<TunnelProfile> enforcedProfile(const QByteArray &bytes)
{
    QByteArray text = bytes;
    try {
        text = decodeProfileInput(bytes);
    } catch (const ProfileError &) {}
    try {
        TunnelProfile profile = parseProfile(text);
        checkBypassNetworks(profile);
        return profile;
    } catch (const ProfileError &) {
        return std::nullopt;
    }
}

void checkRuleset(const DaemonState &state, const DaemonSettings &settings)
{
    const QByteArray rules = firewallRuleset(statePolicy(state, settings));
    require(rules == firewallRuleset(statePolicy(state, settings)), target, "rendering is not deterministic");
    for (const char byte : rules)
        require(byte == '\n' || (byte >= 0x20 && byte < 0x7f), target, "a byte is neither printable nor a line end");
    static const QRegularExpression separators(QStringLiteral("[\\s,{}\"]+"));
    const QStringList words = QString::fromLatin1(rules).split(separators, Qt::SkipEmptyParts);
    const QSet<QString> wordSet(words.begin(), words.end());
    for (const Ipv4Network &network : state.profile->bypassNetworks)
        require(wordSet.contains(network.text()), target, "a bypass network is missing from the rules");
    if (state.tunnelWanted) {
        for (const quint32 server : state.profile->dns)
            require(wordSet.contains(ipv4Text(server)), target, "a DNS server is missing from the rules");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<TunnelProfile> profile =
        enforcedProfile(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!profile)
        return 0;
    const DaemonSettings settings;
    DaemonState state;
    state.profile = profile;
    state.tunnelWanted = true;
    checkRuleset(state, settings);
    state.tunnelWanted = false;
    state.killSwitch = true;
    checkRuleset(state, settings);
    return 0;
}
