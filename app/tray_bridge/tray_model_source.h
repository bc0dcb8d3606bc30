#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace kavri {

// The session model's phase, as far as the tray tells phases apart.
enum class TrayPhase {
    idle,     // disconnected
    starting, // authorizing, connecting or verifying
    reconnecting,
    engaged, // connected or blocked: a tunnel is, or should be, up
};

// The fields of the session model that the tray's rules read, as they are right now.
// A fresh model is loading and knows neither its kill switch nor its split protection.
struct TrayModelView
{
    TrayPhase phase = TrayPhase::idle;
    bool loading = true;
    bool busy = false;
    bool isProtected = false;
    std::optional<bool> killSwitch;
    std::optional<bool> splitProtection;
    bool telemetryAvailable = false;
    bool tunnelUp = false;
    bool canDisconnect = false;
    bool signedIn = false;
    QString location = QString(); // the name of the location a connect goes to, or the running one's
};

// The session model as the tray bridge follows it: its current view, and a signal after every
// change. The app's source reads the VpnModel; tests drive one by hand.
class TrayModelSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual TrayModelView view() const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace kavri
