/*
 * Starts the host program and connects its parts. runHost first answers options that need only a
 * reply, then claims the single instance, builds the services and the window, and runs the event
 * loop. These objects live on its stack and refer to each other by pointer or reference, so their
 * declaration order decides which outlives which. Command lines arrive through the instance and
 * reach the dispatcher by a guarded pointer.
 */
#include "host_main.h"

#include "channel/messenger.h"
#include "command_bridge/command_dispatcher.h"
#include "core/clock.h"
#include "core/platform.h"
#include "host_options.h"
#include "internet_connectivity.h"
#include "main_window.h"
#include "quick_renderer.h"
#include "single_instance.h"
#include "ui/app_entry.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace kavri {

QByteArrayList entryArguments(const QStringList &processArguments)
{
    QByteArrayList arguments;
    // Starts at 1 to skip the program's path; an empty list gives an empty result.
    for (qsizetype i = 1; i < processArguments.size(); ++i)
        arguments.append(processArguments.at(i).toUtf8());
    return arguments;
}

std::unique_ptr<SystemTrayIcon> makeTrayIcon(MainWindow &window, SystemTrayIcon::InternetReader readInternet)
{
    // Both actions hold the window by reference, so it must outlive them.
    SystemTrayIcon::WindowActions actions;
    actions.show = [&window] { window.activate(); };
    actions.close = [&window] {
        // Looked up at the moment of closing, because there may be no Quick window; then nothing
        // happens.
        if (QQuickWindow *quick = window.window())
            quick->close();
    };
    return std::make_unique<SystemTrayIcon>(window.messenger()->host(), std::move(actions), std::move(readInternet));
}

// Works from the raw arguments in the local encoding, so it can run before any application object
// exists.
QStringList commandLineOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

namespace {

// Both parameters are taken by value so that the coroutine's own frame keeps them while it is
// suspended. Inside a coroutine lambda, the captures would instead die with the lambda object.
QCoro::Task<QByteArray> answerCommand(QPointer<CommandDispatcher> commands, QByteArray line)
{
    if (!commands)
        co_return encodeAnswer(CommandAnswer::failure(u"Kavri VPN is closing."_s));
    co_return co_await commands->answerLine(std::move(line));
}

} // namespace

void serveCommands(SingleInstance &instance, CommandDispatcher &commands)
{
    // The pointer clears itself when the dispatcher is destroyed. In runHost the instance is
    // declared first and so outlives the dispatcher, and a late request then gets the closing
    // answer.
    instance.setCommandHandler([dispatcher = QPointer<CommandDispatcher>(&commands)](QByteArray line) {
        return answerCommand(dispatcher, std::move(line));
    });
}

int runHost(int &argc, char **argv, const HostOptions &options)
{
    // Read before the application exists, which needs a display.
    const std::variant<HostStart, HostReply> start = readHostOptions(commandLineOf(argc, argv));
    if (const auto *reply = std::get_if<HostReply>(&start)) {
        std::fputs(reply->text.toLocal8Bit().constData(), reply->exitCode == 0 ? stdout : stderr);
        return reply->exitCode;
    }
    const bool background = std::get<HostStart>(start).background;

    // Qt may take its own options out of argc and argv here, so the app's arguments are later read
    // from the application object.
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);        // the main window ends the loop itself
    QGuiApplication::setDesktopFileName(u"kavri-vpn"_s); // the desktop entry installed with the program

    const PlatformContext platform = PlatformContext::current();
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Must come before the instance is made, since its server name is built from this folder.
    if (const std::optional<QString> problem = runtimeFolderProblem(runtimeFolder)) {
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
        return 1;
    }
    SingleInstance instance(instanceServerName(platform, QString::number(ownUserId()), runtimeFolder));
    // A background start finds the window of a running copy as it was.
    switch (instance.claim(SingleInstance::defaultReachLimit, !background)) {
    case SingleInstance::Role::Later:
        return 0;
    case SingleInstance::Role::Failed:
        return 1;
    case SingleInstance::Role::First:
        break;
    }

    SystemClock clock;
    Messenger messenger; // the tray channel between the app and the tray icon
    AppEnvironment environment;
    environment.clock = &clock;
    environment.messenger = &messenger;
    environment.platform = platform;
    environment.arguments = entryArguments(application.arguments());
    environment.background = background;
    // An empty root leaves the environment's own default in place.
    if (!options.root.isEmpty())
        environment.root = options.root;

    // Made before the window, so it outlives the engine and the shell that use it.
    MainWindow *shownWindow = nullptr;
    // The pointer is captured by reference, so the dispatcher sees the window once it is set
    // below. Until then a request to show the window does nothing.
    CommandDispatcher commands([&shownWindow] {
        if (shownWindow)
            shownWindow->activate();
    });
    environment.commands = &commands;
    serveCommands(instance, commands);

    selectQuickRenderer(platform); // before the window exists
    MainWindow window(environment);
    shownWindow = &window;
    if (!window.createWindow(u"Kavri VPN"_s, QPoint(10, 10), QSize(1040, 760)))
        return 1;
    // Before the loop runs, so the app's first "update" finds the icon's handler.
    window.setTrayIcon(
        makeTrayIcon(window, [backend = connectivityBackend(platform)] { return readPlatformInternet(backend); }));
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::activate);
    // Queued, so the code that emitted the signal finishes before the loop is told to quit.
    QObject::connect(&window, &MainWindow::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    // Capturing the options by reference holds because the event loop runs inside this call.
    if (options.onShown)
        QObject::connect(&window, &MainWindow::shown, &window, [&window, &options] { options.onShown(window); });
    return application.exec();
}

} // namespace kavri
