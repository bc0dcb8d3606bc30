#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class QWidget;

// A desktop with a real XEmbed tray for the tray icon's tests: a virtual X server on a free
// display and a tray panel docked at its top right. Made before the application object, which
// then connects to it; both programs are stopped when it goes.
namespace kavri::test {

class TrayDesktop
{
public:
    // Starts the X server and the tray and points DISPLAY and the Qt platform at them. Throws
    // std::runtime_error when the X server cannot start.
    TrayDesktop();
    ~TrayDesktop();
    TrayDesktop(const TrayDesktop &) = delete;
    TrayDesktop &operator=(const TrayDesktop &) = delete;

    QString display() const { return m_display; }
    // Ends the tray panel; the icons it held lose their place.
    void stopTray();
    void startTray();
    // A window manager that frames and places windows, as a desktop session has; stopped with
    // the desktop.
    void startWindowManager();

    // Saves the whole screen as NAME.png in the folder KAVRI_SCREENSHOT_DIR names; nothing when
    // it is not set. Needs the application object.
    static void screenshot(const QString &name);
    // Runs xdotool with these arguments, waits for it and returns what it printed.
    static QByteArray xdotool(const QStringList &arguments);
    // Moves the real pointer there and clicks `button` (1 left, 3 right).
    static void click(QPoint point, int button);
    // The notification balloon this process shows, or none.
    static QWidget *visibleBalloon();
    // A window of this exact name, of any program, leaving out the 1x1 helpers toolkits make;
    // 0 when there is none (or, with onlyVisible, when it is not on screen).
    static quint32 findWindow(const QString &name, bool onlyVisible = false);
    // Its place on the screen; a null rectangle when it is gone.
    static QRect windowGeometry(quint32 window);
    // Asks a window of any program to close, as a window manager's close button does.
    void requestClose(quint32 window) const;

private:
    QString m_display;
    pid_t m_server = -1;
    pid_t m_tray = -1;
    pid_t m_windowManager = -1;
};

} // namespace kavri::test
