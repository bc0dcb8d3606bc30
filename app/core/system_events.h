#pragma once

#include <QObject>

#include <memory>

namespace kavri {

struct PlatformContext;

// What the system says about sleep and the network, so the session model can react at once
// instead of at its next upkeep. Tests emit the signals themselves.
class SystemEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The system is about to suspend.
    void suspending();
    // The system woke up from a suspend.
    void resumed();
    // The default network changed: it came, went, or is now another kind (Wi-Fi, Ethernet…).
    void networkChanged();
};

// The platform's events: on Linux logind's PrepareForSleep on the system bus and the
// connectivity backend of QNetworkInformation. Either source that is missing (no system bus, no
// backend) just never signals.
std::unique_ptr<SystemEvents> platformSystemEvents(const PlatformContext &context);

} // namespace kavri
