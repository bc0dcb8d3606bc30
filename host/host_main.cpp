#include "host_main.h"

#include "channel/messenger.h"
#include "core/clock.h"
#include "core/platform.h"
#include "internet_connectivity.h"
#include "main_window.h"
#include "quick_renderer.h"
#include "single_instance.h"
#include "ui/app_entry.h"

#include <QApplication>
#include <QStandardPaths>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kavri {

QByteArrayList entryArguments(const QStringList &processArguments)
{
    QByteArrayList arguments;
    for (qsizetype i = 1; i < processArguments.size(); ++i)
        arguments.append(processArguments.at(i).toUtf8());
    return arguments;
}

std::unique_ptr<SystemTrayIcon> makeTrayIcon(MainWindow &window, SystemTrayIcon::InternetReader readInternet)
{
    SystemTrayIcon::WindowActions actions;
    actions.show = [&window] { window.activate(); };
    actions.close = [&window] {
        if (QQuickWindow *quick = window.window())
            quick->close();
    };
    return std::make_unique<SystemTrayIcon>(window.messenger()->host(), std::move(actions), std::move(readInternet));
}

int runHost(int &argc, char **argv, const HostOptions &options)
{
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);        // the main window ends the loop itself
    QGuiApplication::setDesktopFileName(u"kavri-vpn"_s); // the desktop entry installed with the program

    const PlatformContext platform = PlatformContext::current();
    SingleInstance instance(instanceServerName(platform, QString::number(getuid()),
                                               QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)));
    switch (instance.claim()) {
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
    if (!options.root.isEmpty())
        environment.root = options.root;

    selectQuickRenderer(platform); // before the window exists
    MainWindow window(environment);
    if (!window.createWindow(u"Kavri VPN"_s, QPoint(10, 10), QSize(1040, 760)))
        return 1;
    // Before the loop runs, so the app's first "update" finds the icon's handler.
    window.setTrayIcon(
        makeTrayIcon(window, [backend = connectivityBackend(platform)] { return readPlatformInternet(backend); }));
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::activate);
    QObject::connect(&window, &MainWindow::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    if (options.onShown)
        QObject::connect(&window, &MainWindow::shown, &window, [&window, &options] { options.onShown(window); });
    return application.exec();
}

} // namespace kavri
