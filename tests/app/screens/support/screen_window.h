#pragma once

#include "channel/messenger.h"
#include "screen_model_fixture.h"
#include "temp_folder.h"
#include "ui/kavri_vpn_app.h"
#include "ui/vpn_shell.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace kavri::test {

// The real main window of the app over a screen model, with its appearance file in a temporary
// folder. Controls are found by object name and worked with the keyboard, as a user would.
class ScreenWindow
{
public:
    // Given a service origin, the model's requests go to that account service.
    explicit ScreenWindow(std::optional<QString> serviceOrigin = std::nullopt,
                          QMap<QString, QJsonObject> storageAnswers = {});
    ~ScreenWindow();

    QQuickWindow &window() { return *m_window; }
    VpnShell &shell();
    VpnModel &model() { return *shell().model(); }
    VpnModelState &state() { return VpnModelTestAccess::state(model()); }
    RecordingAccountClient &account() { return *m_account; }
    VirtualClock &clock() { return m_clock; }
    KavriVpnApp &app();
    QString appearanceFile() const;

    // Applies a change made through state() and lets the screens catch up.
    void notify();
    void show(ShellPages::Page page);
    // Throws when no such control is on screen.
    QQuickItem *item(const QString &objectName);
    bool shows(const QString &objectName);
    // Focuses the control and presses the space bar.
    void press(const QString &objectName);
    void typeInto(const QString &objectName, const QString &text);
    // Processes events until the scene has been laid out and drawn.
    void settle();
    // Saves a picture of the window as <name>.png when KAVRI_SCREENSHOT_DIR names a folder.
    void screenshot(const QString &name);
    // The same in both appearances, as <name>-light.png and <name>-dark.png; the mode is kept.
    void screenshotBoth(const QString &name);

private:
    TempFolder m_config;
    VirtualClock m_clock;
    Messenger m_messenger;
    RecordingAccountClient *m_account = nullptr;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace kavri::test
