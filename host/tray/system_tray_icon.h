#pragma once

#include "channel/messenger.h"
#include "channel/method_channel.h"
#include "internet_connectivity.h"
#include "tray_icon.h"
#include "tray_menu.h"
#include "tray_presentation.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <array>
#include <functional>

namespace kavri {

// The notification-area icon and the host's end of the tray channel. It shows the state the
// app sends (picture and tooltip), turns the app's notices into notifications, offers the menu,
// raises the window on a click, answers the app's connectivity question, and decides whether a
// close hides the window or ends the program. With no tray on the desktop the icon counts as
// not added, and a close runs the app's exit flow, as the menu's "Exit Kavri VPN" does.
class SystemTrayIcon final : public QObject, public TrayIcon
{
    Q_OBJECT
public:
    static inline const QString channelName = QStringLiteral("kavrivpn/windows_tray");

    // What the icon does to the main window.
    struct WindowActions
    {
        // Restores, shows and raises it.
        std::function<void()> show;
        // Asks it to close; once a quit was asked for, hideOnClose() lets the close through.
        std::function<void()> close;
    };

    // Answers the app's "internet": true, false, or none when the platform cannot tell.
    using InternetReader = std::function<std::optional<bool>()>;

    // Shows the placeholder and takes the channel's calls from the next event on: make it before
    // the event loop runs, so the app's first "update" finds it.
    SystemTrayIcon(Messenger::End &host, WindowActions window, InternetReader readInternet, QObject *parent = nullptr);
    // Stops taking calls and takes the icon off the tray.
    ~SystemTrayIcon() override;

    bool hideOnClose() override;
    bool closeThroughTheApp() override;

    // The icon is shown and a tray holds it.
    bool added() const;
    bool quitRequested() const { return m_quitRequested; }
    // The `settings` flag of the last notification shown; "open" carries it.
    bool openSettings() const { return m_openSettings; }
    const TrayPresentation &presentation() const { return m_presentation; }
    QSystemTrayIcon &systemIcon() { return m_icon; }
    QMenu &menu() { return m_menu; }

    void runMenuCommand(TrayMenuCommand command);
    // The user clicked the last notification: the window comes up and the app opens its page.
    void notificationClicked();
    // A click, double-click or keyboard selection of the icon raises the window; the app is not told.
    void iconActivated(QSystemTrayIcon::ActivationReason reason);

Q_SIGNALS:
    void notificationShown(const kavri::TrayNotification &notification);

private:
    MethodReply handleCall(const MethodCall &call);
    MethodReply applyUpdate(const ChannelValue &argument);
    void present(const TrayPresentation &presentation);
    void showMenu(const TrayMenuState &state);
    const QIcon &art(TrayIconKind kind);
    bool addIcon();
    void watchTray();
    void requestCloseAfterReply();
    QCoro::Task<> exitThroughTheApp();
    void sendToApp(const QString &method, const ChannelValue &argument = {});

    MethodChannel m_channel;
    WindowActions m_window;
    InternetReader m_readInternet;
    std::array<QIcon, 3> m_art; // by kind, each drawn when first needed
    QSystemTrayIcon m_icon;
    QMenu m_menu;
    TrayPresentation m_presentation;
    TrayMenuState m_menuState;
    bool m_quitRequested = false;
    // The tray says nothing when it goes away; this looks whether the icon is still held.
    QTimer m_trayWatch;
    bool m_wasAdded = false;
    bool m_openSettings = false;
};

} // namespace kavri
