#pragma once

#include "system_tray_icon.h"

#include <QByteArrayList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace kavri {

class CommandDispatcher;
class MainWindow;
class SingleInstance;

struct HostOptions
{
    // The app's root screen; a test build points it at a broken one.
    QUrl root;
    // Runs once the main window is on screen (the start-up benchmark's probe).
    std::function<void(MainWindow &)> onShown;
};

// The program's arguments after its own path, as UTF-8, for the app's entry.
QByteArrayList entryArguments(const QStringList &processArguments);

// The main window's notification-area icon, speaking on the window's messenger: it brings the
// window back, closes it for good once the app has asked to quit, and answers "internet" with
// `readInternet`.
std::unique_ptr<SystemTrayIcon> makeTrayIcon(MainWindow &window, SystemTrayIcon::InternetReader readInternet);

// Hands the requests of `kavri` that reach `instance` to `commands`; once `commands` is gone, a
// request is answered that Kavri VPN is closing.
void serveCommands(SingleInstance &instance, CommandDispatcher &commands);

// The KavriVPN program: one copy per user, the main window, the event loop. Returns the exit
// code: 0 after a normal end and for a later copy, 1 when the window cannot be made.
int runHost(int &argc, char **argv, const HostOptions &options = {});

} // namespace kavri
