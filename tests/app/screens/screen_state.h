#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>

#include <functional>

namespace kavri::test {

// A session model state for the screens' rule tables, with the time it is read at. Start from
// one of the situations and change what the row is about.
struct ScreenState
{
    VpnModelState state;
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::LocalTime);

    static constexpr const char *deviceId = "device-1";
    static constexpr const char *endpoint = "203.0.113.7:51820";

    // Signed in on this device, nothing running, firewall rules off, two locations
    // (Singapore and Frankfurt; a third, Tokyo, is stopped).
    static ScreenState signedIn();
    // A verified running tunnel to Singapore.
    static ScreenState protectedTunnel();

    ScreenState with(const std::function<void(VpnModelState &)> &change) const;
    ScreenState withDevice(const QString &status, double used = 0, double allowance = 0) const;
    // An assignment of this device to `region`, as the service hands it out.
    ScreenState withConnection(const QString &region) const;

    // Connected samples of one tunnel, a second apart, that leave `rates` points in the
    // tracker's history, each with the given rates in bytes per second.
    ScreenState withTraffic(int rates, qint64 download, qint64 upload) const;
    // One more sample for the tracker.
    ScreenState withSample(const TrafficSample &sample) const;

    qint64 nowSeconds() const { return now.toSecsSinceEpoch(); }
    qint64 nowMs() const { return now.toMSecsSinceEpoch(); }
};

} // namespace kavri::test

Q_DECLARE_METATYPE(kavri::test::ScreenState)
