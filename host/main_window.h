#pragma once

#include "tray_icon.h"
#include "ui/app_entry.h"

#include <QObject>
#include <QPoint>
#include <QQuickWindow>
#include <QSize>
#include <QString>

#include <memory>

class QQmlEngine;

namespace kavri {

// The host's one top-level window: it starts the app's engine, holds the app's root window, is
// created hidden and shows itself with its first frame. A close hides it while the tray icon
// says so; otherwise the window closes for good, which ends the program.
class MainWindow : public QObject
{
    Q_OBJECT
public:
    explicit MainWindow(AppEnvironment environment, QObject *parent = nullptr);
    // Releases the tray icon, then the window and the engine.
    ~MainWindow() override;

    // Starts the engine with the app and sizes its window (logical units), its frame at `origin`.
    // False, with "Failed to create view controller." on standard error, when the root cannot be made.
    bool createWindow(const QString &title, QPoint origin, QSize size);

    QQuickWindow *window() const { return m_window.get(); }
    QQmlEngine *engine() const { return m_engine.get(); }

    // The tray icon issue plugs its icon in here; without one every close ends the program.
    void setTrayIcon(std::unique_ptr<TrayIcon> icon) { m_trayIcon = std::move(icon); }
    TrayIcon *trayIcon() const { return m_trayIcon.get(); }
    // The tray icon speaks on this messenger's host end.
    Messenger *messenger() const { return m_environment.messenger; }

    // Brings the window back: restored if minimised, shown if hidden, then raised.
    void activate();
    bool firstFrameShown() const { return m_firstFrameShown; }

Q_SIGNALS:
    // The first frame has been drawn and the window is on screen.
    void shown();
    // The window was closed for good.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAfterFirstFrame();
    void release();

    AppEnvironment m_environment;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<TrayIcon> m_trayIcon;
    bool m_firstFrameShown = false;
};

} // namespace kavri
