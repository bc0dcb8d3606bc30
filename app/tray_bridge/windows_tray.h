#pragma once

#include "channel/channel_value.h"
#include "channel/messenger.h"
#include "channel/method_channel.h"
#include "core/clock.h"
#include "tray_bridge/tray_model_source.h"
#include "tray_bridge/tray_status.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kavri {

// The argument of an "update" call: "state", "killSwitch", "title", "message", "settings", and
// the menu's "action" ("connect", "disconnect" or null), "actionEnabled" and "location".
ChannelValue trayUpdateArgument(TrayState state, bool killSwitch, const std::optional<TrayNotice> &notice,
                                const TrayActions &actions = {});

// The app's end of the tray channel. It follows the session model and sends the host the tray
// state and notices when they change, polls the host for internet connectivity every five
// seconds, and hands the host's "open", "exit", "connect" and "disconnect" requests to the shell.
class WindowsTray : public QObject
{
    Q_OBJECT
public:
    // Takes true to show the Settings page, false for the Connection page.
    using OpenHandler = std::function<void(bool settings)>;
    // Starts the shell's exit flow; it must not wait for it.
    using ExitHandler = std::function<void()>;
    // Takes true for the menu's "Connect", false for its "Disconnect"; it must not wait either.
    using ConnectionHandler = std::function<void(bool connect)>;

    static inline const QString channelName = QStringLiteral("kavrivpn/windows_tray");
    static constexpr std::chrono::milliseconds internetPeriod{5'000};

    // Sends nothing yet. `model`, `messenger` and `clock` must outlive the bridge.
    WindowsTray(TrayModelSource &model, Messenger::End &messenger, Clock &clock, OpenHandler onOpen, ExitHandler onExit,
                QObject *parent = nullptr);
    // Disposes the bridge if the owner has not.
    ~WindowsTray() override;

    // Before start(); without one the menu's Connect and Disconnect do nothing.
    void setConnectionHandler(ConnectionHandler handler) { m_onConnection = std::move(handler); }
    // Once, right after construction and before the model starts.
    void start();
    // Stops for good: no more updates, an internet reading still in flight is dropped, and the
    // host's calls are no longer handled.
    void dispose();
    // Asks the host to end the program; completes once it has answered, or the call failed.
    QCoro::Task<> quit();

    const TrayStatus &status() const { return m_status; }

    // Recomputes the state and sends "update" when it, or the kill switch, changed or a notice is
    // due. The model listener.
    void _update();
    // One connectivity check; at most one is outstanding.
    QCoro::Task<> _checkInternet();
    // One call to the host: the reply's value, or null for an error or not implemented reply.
    // Other failures of the channel are passed on.
    QCoro::Task<ChannelValue> _invoke(const QString &method, const ChannelValue &argument = {});

private:
    MethodReply handleCall(const MethodCall &call);
    // A Connect or Disconnect chosen in the host's menu, passed on only while it still applies.
    void passOnConnection(const QString &method);
    void checkInternetInBackground();

    TrayModelSource &m_model;
    MethodChannel m_channel;
    Clock &m_clock;
    OpenHandler m_onOpen;
    ExitHandler m_onExit;
    ConnectionHandler m_onConnection;
    TrayStatus m_status;
    std::unique_ptr<ClockTimer> m_internetTimer;
    // What the last "update" sent: the state, the model's kill switch (unknown included), the menu.
    struct Sent
    {
        TrayState state;
        std::optional<bool> killSwitch;
        TrayActions actions;
        friend bool operator==(const Sent &, const Sent &) = default;
    };
    std::optional<Sent> m_lastSent;
    bool m_checkingInternet = false;
    bool m_started = false;
    bool m_stopped = false;
};

} // namespace kavri
