#include "system_tray_icon.h"

#include "tray_icon_art.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

// How long a notification stays up.
constexpr int notificationMilliseconds = 10'000;
// How often the icon looks whether the tray still holds it.
constexpr int trayWatchMilliseconds = 1'000;

// For the calls nobody waits for: a failure there has no one to tell.
QCoro::Task<> ignoringFailure(QCoro::Task<MethodReply> call)
{
    try {
        co_await std::move(call);
    } catch (const std::exception &) {}
}

std::size_t artIndex(TrayIconKind kind)
{
    return std::size_t(kind);
}

} // namespace

SystemTrayIcon::SystemTrayIcon(Messenger::End &host, WindowActions window, InternetReader readInternet, QObject *parent)
    : QObject(parent),
      m_channel(host, channelName),
      m_window(std::move(window)),
      m_readInternet(std::move(readInternet))
{
    showMenu(m_menuState);
    m_icon.setContextMenu(&m_menu);
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, this, &SystemTrayIcon::iconActivated);
    QObject::connect(&m_icon, &QSystemTrayIcon::messageClicked, this, &SystemTrayIcon::notificationClicked);
    present(placeholderPresentation());
    m_wasAdded = addIcon();
    QObject::connect(&m_trayWatch, &QTimer::timeout, this, &SystemTrayIcon::watchTray);
    m_trayWatch.start(trayWatchMilliseconds);
    m_channel.setHandler([this](const MethodCall &call) { return handleCall(call); });
}

SystemTrayIcon::~SystemTrayIcon()
{
    m_channel.removeHandler();
    m_icon.hide();
}

bool SystemTrayIcon::hideOnClose()
{
    if (m_quitRequested)
        return false;
    return addIcon();
}

bool SystemTrayIcon::closeThroughTheApp()
{
    if (m_quitRequested)
        return false;
    exitThroughTheApp();
    return true;
}

QCoro::Task<> SystemTrayIcon::exitThroughTheApp()
{
    QPointer<SystemTrayIcon> self(this);
    bool taken = false;
    try {
        taken = (co_await m_channel.invoke(u"exit"_s)).isSuccess();
    } catch (const std::exception &) {}
    // An app that is not listening yet (or any more) has no exit flow to run: the close goes through.
    if (!self || taken)
        co_return;
    m_quitRequested = true;
    m_window.close();
}

bool SystemTrayIcon::addIcon()
{
    // A shown icon follows the tray: it docks when one appears and again when a restarted one
    // comes back, with its current picture and tooltip.
    m_icon.show();
    return added();
}

void SystemTrayIcon::watchTray()
{
    // A tray that went away (or came back and refused the icon) leaves a hidden window with
    // nothing to bring it back: it comes up itself.
    const bool isAdded = addIcon();
    if (m_wasAdded && !isAdded && !m_quitRequested)
        m_window.show();
    m_wasAdded = isAdded;
}

bool SystemTrayIcon::added() const
{
    return m_icon.isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::showMenu(const TrayMenuState &state)
{
    m_menuState = state;
    fillTrayMenu(m_menu, trayMenuEntries(state), [this](TrayMenuCommand command) { runMenuCommand(command); });
}

void SystemTrayIcon::present(const TrayPresentation &presentation)
{
    m_presentation = presentation;
    m_icon.setIcon(art(presentation.icon));
    m_icon.setToolTip(presentation.tooltip);
}

const QIcon &SystemTrayIcon::art(TrayIconKind kind)
{
    // Drawn when first shown: a run often shows only one or two of the pictures.
    QIcon &icon = m_art[artIndex(kind)];
    if (icon.isNull())
        icon = trayIconArt(kind);
    return icon;
}

MethodReply SystemTrayIcon::handleCall(const MethodCall &call)
{
    if (call.method == u"update")
        return applyUpdate(call.argument);
    if (call.method == u"internet") {
        const std::optional<bool> online = m_readInternet();
        return MethodReply::success(online ? ChannelValue(*online) : ChannelValue());
    }
    if (call.method == u"quit") {
        m_quitRequested = true;
        requestCloseAfterReply();
        return MethodReply::success();
    }
    return MethodReply::notImplemented();
}

MethodReply SystemTrayIcon::applyUpdate(const ChannelValue &argument)
{
    const std::optional<TrayUpdate> update = readTrayUpdate(argument);
    if (!update)
        return MethodReply::error(u"invalid_update"_s, QString());
    present(update->presentation);
    if (update->menu != m_menuState)
        showMenu(update->menu);
    // Without a tray a notification has nowhere to appear; the icon takes the new state when it
    // is added.
    if (!addIcon())
        return MethodReply::success();
    if (const std::optional<TrayNotification> &notification = update->notification) {
        m_openSettings = notification->settings;
        m_icon.showMessage(notification->title, notification->message,
                           notification->warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information,
                           notificationMilliseconds);
        Q_EMIT notificationShown(*notification);
    }
    return MethodReply::success();
}

void SystemTrayIcon::requestCloseAfterReply()
{
    // The reply is queued when this call returns; closing two turns of the loop later lets it
    // reach the app first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { m_window.close(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void SystemTrayIcon::sendToApp(const QString &method, const ChannelValue &argument)
{
    ignoringFailure(m_channel.invoke(method, argument));
}

void SystemTrayIcon::runMenuCommand(TrayMenuCommand command)
{
    switch (command) {
    case TrayMenuCommand::connect:
        // The icon and the menu show how it goes; the window stays as it is.
        sendToApp(u"connect"_s);
        return;
    case TrayMenuCommand::disconnect:
        sendToApp(u"disconnect"_s);
        return;
    case TrayMenuCommand::open:
        m_window.show();
        return;
    case TrayMenuCommand::exit:
        // The app decides whether and how to end, and ends the program with "quit".
        m_window.show();
        sendToApp(u"exit"_s);
        return;
    }
}

void SystemTrayIcon::notificationClicked()
{
    m_window.show();
    sendToApp(u"open"_s, m_openSettings);
}

void SystemTrayIcon::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        m_window.show();
}

} // namespace kavri
