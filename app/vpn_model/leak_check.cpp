/*
 * Turns the outcome of each leak probe into a row of name, verdict and text. leakRow() starts one
 * probe on the tunnel, waits for its outcome and hands it to the row builder of that probe. A
 * failed probe becomes a failed row in the failure's own words, so it is shown next to the others
 * instead of ending the check. The builders depend on their arguments and the fixed row names
 * alone.
 */
#include "vpn_model/leak_check.h"

#include "core/errors.h"
#include "vpn_model/friendly.h"

#include <QHostAddress>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

const QString ipv4Name = u"IPv4 exit"_s;
const QString ipv6Name = u"IPv6"_s;
const QString dnsName = u"DNS"_s;
const QString killSwitchName = u"Kill switch"_s;

// What a probe met, in its own words where it has them: a row says what was seen.
QString seenIn(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error &error) {
        return error.message();
    } catch (...) {
        return friendly(failure);
    }
}

} // namespace

LeakRow ipv4ExitRow(Outcome<void> verified, const QString &endpointAddress)
{
    if (!verified.succeeded())
        return {ipv4Name, false, seenIn(verified.failure())};
    return {ipv4Name, true, u"Left through the gateway as %1"_s.arg(endpointAddress)};
}

LeakRow ipv6Row(Outcome<Ipv6Probe> probe)
{
    if (!probe.succeeded())
        return {ipv6Name, false, seenIn(probe.failure())};
    const Ipv6Probe seen = probe.take();
    if (!seen.seen)
        return {ipv6Name, true, u"Blocked: no IPv6 connection could be made"_s};
    // Compared as addresses: the echo may write one differently from how the device lists it.
    const QHostAddress seenAddress(*seen.seen);
    // isEqual() compares the parsed values, so an address with its zeros written out matches the
    // same one shortened with "::". One match among the device's addresses is enough to fail the
    // row.
    const bool own =
        std::any_of(seen.ownAddresses.cbegin(), seen.ownAddresses.cend(),
                    [&seenAddress](const QString &address) { return QHostAddress(address).isEqual(seenAddress); });
    if (own)
        return {ipv6Name, false, u"Left outside the tunnel from this device’s address %1"_s.arg(*seen.seen)};
    return {ipv6Name, true, u"Left through the tunnel as %1"_s.arg(*seen.seen)};
}

LeakRow dnsRow(Outcome<DnsProbe> probe, const QString &gatewayAddress)
{
    if (!probe.succeeded())
        return {dnsName, false, seenIn(probe.failure())};
    const DnsProbe seen = probe.take();
    // Tested before the removal below: an empty list would leave no others and read as a pass.
    if (seen.resolvers.isEmpty())
        return {dnsName, false, u"The test domain’s name server saw no lookup of the test name"_s};
    // Works on a copy and takes out every mention of the gateway. Gateway twice leaves nothing and
    // passes; gateway plus one stranger leaves the stranger, which fails the row and is the one
    // named in it.
    QStringList others = seen.resolvers;
    others.removeAll(gatewayAddress);
    if (others.isEmpty())
        return {dnsName, true, u"Resolved through the gateway (%1)"_s.arg(gatewayAddress)};
    return {dnsName, false,
            u"Resolved by %1, not through the gateway (%2)"_s.arg(others.join(u", "_s), gatewayAddress)};
}

LeakRow killSwitchRow(Outcome<bool> status)
{
    if (!status.succeeded())
        return {killSwitchName, false, seenIn(status.failure())};
    return status.take() ? LeakRow{killSwitchName, true, u"On"_s}
                         : LeakRow{killSwitchName, false, u"Off: traffic leaves unprotected if the tunnel drops"_s};
}

// The arguments are taken by value so that they live in the coroutine's frame across the wait;
// references could dangle by the time the row is built.
QCoro::Task<LeakRow> leakRow(std::shared_ptr<TunnelRuntime> tunnel, LeakProbe probe, QString endpointAddress,
                             QString tunnelAddress)
{
    switch (probe) {
    case LeakProbe::ipv4Exit: {
        Outcome<void> verified = co_await outcomeOf(tunnel->verify(endpointAddress, tunnelAddress));
        co_return ipv4ExitRow(std::move(verified), endpointAddress);
    }
    case LeakProbe::ipv6: {
        Outcome<Ipv6Probe> found = co_await outcomeOf(tunnel->probeIpv6());
        co_return ipv6Row(std::move(found));
    }
    case LeakProbe::dns: {
        Outcome<DnsProbe> found = co_await outcomeOf(tunnel->probeDns(tunnelAddress));
        // The endpoint's address stands for the gateway: a resolver seen under it counts as the
        // gateway's own.
        co_return dnsRow(std::move(found), endpointAddress);
    }
    case LeakProbe::killSwitch: {
        Outcome<bool> status = co_await outcomeOf(tunnel->killSwitchStatus());
        co_return killSwitchRow(std::move(status));
    }
    }
    // Each enumerator returns above. A new LeakProbe needs its own case, since reaching this point
    // is undefined behaviour.
    Q_UNREACHABLE();
}

} // namespace kavri
