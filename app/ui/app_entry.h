#pragma once

#include "core/platform.h"
#include "ui/vpn_shell.h"

#include <QByteArrayList>
#include <QRect>
#include <QUrl>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace kavri {

class Clock;
class CommandDispatcher;
class Messenger;

// What the host hands the app when it starts it.
struct AppEnvironment
{
    // Outlive the engine. The app speaks on the messenger's app end.
    Clock *clock = nullptr;
    Messenger *messenger = nullptr;
    // Tests give the shell a model of their own.
    VpnShell::ModelFactory createModel = VpnShell::productionModel();
    PlatformContext platform = PlatformContext::current();
    // The entry's arguments, UTF-8; the app does not use them.
    QByteArrayList arguments;
    // The root screen; tests point it elsewhere.
    QUrl root = defaultRoot();
    // Where the window opens, in logical units; none leaves the root's own size.
    QRect geometry;
    // Started for the tray alone: the shell starts at once instead of with the first frame,
    // and the window stays hidden until it is asked for.
    bool background = false;
    // The running client's end of `kavri`, which the shell hands its model; none in tests that
    // need no command line. Outlives the engine.
    CommandDispatcher *commands = nullptr;

    static QUrl defaultRoot();
};

// The app's entry: builds the root of the screens on `engine` and returns its window, created
// hidden; the shell starts once the window has shown its first frame. None, with the reason as a
// warning, when the root cannot be made. The window must go before the engine.
std::unique_ptr<QQuickWindow> startKavriVpnApp(QQmlEngine &engine, const AppEnvironment &environment);

} // namespace kavri
