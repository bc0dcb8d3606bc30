/*
 * Builds model states for tests and the gallery without running any flow. signedIn is the base,
 * protectedTunnel extends it, and the with... methods each return a changed copy, so calls can be
 * chained and a base reused. The times they fill in are counted from the fixture's own now, not
 * from the system clock.
 */
#include "screen_state.h"

using namespace Qt::StringLiterals;

namespace kavri::test {

ScreenState ScreenState::signedIn()
{
    ScreenState fixture;
    VpnModelState &s = fixture.state;
    s.loading = false;
    s.account = QJsonObject{{u"id"_s, u"account-1"_s}, {u"email"_s, u"user@example.com"_s}};
    s.deviceId = QString::fromLatin1(deviceId);
    s.publicKey = u"key-1"_s;
    // False means read and found off. Left unset, these two would count as not read yet, which
    // locks the settings that depend on them.
    s.killSwitch = false;
    s.splitProtection = false;
    s.gateways = {
        {u"ap-southeast-1"_s, u"Singapore"_s, true, std::nullopt},
        {u"eu-central-1"_s, u"Frankfurt"_s, true, std::nullopt},
        {u"ap-northeast-1"_s, u"Tokyo"_s, false, u"stopped"_s},
    };
    return fixture;
}

ScreenState ScreenState::protectedTunnel()
{
    ScreenState fixture = signedIn().withConnection(u"ap-southeast-1"_s);
    VpnModelState &s = fixture.state;
    s.region = u"ap-southeast-1"_s;
    s.phase = VpnPhase::connected;
    s.tunnelUp = true;
    s.tunnelWanted = true;
    s.telemetryAvailable = true;
    s.lastSampleAt = fixture.now.addSecs(-1);
    s.verifiedAt = fixture.now.addSecs(-10);
    return fixture;
}

ScreenState ScreenState::with(const std::function<void(VpnModelState &)> &change) const
{
    ScreenState changed = *this;
    change(changed.state);
    return changed;
}

ScreenState ScreenState::withDevice(const QString &status, double used, double allowance) const
{
    return with([&](VpnModelState &s) {
        // Extends a usage object that is already there, so its other entries survive; only a state
        // without one gets a new object.
        QJsonObject usage = s.usage.value_or(QJsonObject{{u"stale"_s, false}});
        usage[u"device"_s] = QJsonObject{{u"id"_s, QString::fromLatin1(deviceId)},
                                         {u"status"_s, status},
                                         {u"used"_s, used},
                                         {u"allowance"_s, allowance}};
        s.usage = usage;
    });
}

ScreenState ScreenState::withConnection(const QString &region) const
{
    return with([&](VpnModelState &s) {
        // Expires one hour after the fixture's now, so the assignment is still valid at that time.
        s.connection = QJsonObject{{u"status"_s, u"authorized"_s},
                                   {u"region"_s, region},
                                   {u"device_id"_s, QString::fromLatin1(deviceId)},
                                   {u"endpoint"_s, QString::fromLatin1(endpoint)},
                                   {u"expires"_s, double(nowSeconds() + 3600)}};
    });
}

ScreenState ScreenState::withTraffic(int rates, qint64 download, qint64 upload) const
{
    return with([&](VpnModelState &s) {
        TrafficSample sample;
        sample.available = true;
        sample.connected = true;
        sample.id = u"tunnel-1"_s;
        sample.timestamp = now.addSecs(-rates);
        // Runs once more than rates, since a rate needs two samples: 60 rates take 61 samples,
        // from 60 seconds before now up to now itself. The samples are a second apart, so the
        // bytes added per step equal the rate.
        for (int i = 0; i <= rates; ++i) {
            s.traffic.add(sample);
            sample.received += download;
            sample.sent += upload;
            sample.timestamp = sample.timestamp.addSecs(1);
        }
    });
}

ScreenState ScreenState::withSample(const TrafficSample &sample) const
{
    return with([&](VpnModelState &s) { s.traffic.add(sample); });
}

} // namespace kavri::test
