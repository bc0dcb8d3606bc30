// KavriVPN as a user starts it, telling the start-up benchmark when its first frame is on screen
// and when its first usable screen is: the sign-in form signed out, the connection card signed in.
#include "find_named.h"
#include "first_frame_probe.h"
#include "host_main.h"
#include "main_window.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

namespace {

// Whether the screen's control with this objectName is shown and takes input.
bool takesInput(const QQuickItem *screen, const char *objectName)
{
    const auto *control = screen->findChild<QQuickItem *>(QString::fromLatin1(objectName));
    return control && control->isVisible() && control->isEnabled();
}

// A screen the user can work with: the sign-in form once its e-mail field and its send button
// take input (the form disables them while busy), the connection card once its main button does.
// A compiled QML type's class name starts with the file's base name.
bool isUsableScreen(const QQuickItem &item)
{
    const QByteArray type = item.metaObject()->className();
    if (type.startsWith("SignInView"))
        return takesInput(&item, "emailInput") && takesInput(&item, "signInButton");
    if (type.startsWith("ConnectionPage"))
        return takesInput(&item, "mainButton");
    return false;
}

// Before each frame is synchronised, looks whether it will hold a usable screen (a screen that
// appears asks for a frame of its own); announces the first frame that does once it is on screen.
void reportFirstUsableScreen(QQuickWindow *window)
{
    struct Progress
    {
        bool inNextFrame = false;
        bool announced = false;
    };
    const auto progress = std::make_shared<Progress>();
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [window, progress] {
        if (!progress->inNextFrame && kavri::test::findVisibleItem(window->contentItem(), isUsableScreen))
            progress->inNextFrame = true;
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [progress] {
        if (progress->inNextFrame && !progress->announced) {
            progress->announced = true;
            std::puts("usable screen");
            std::fflush(stdout);
        }
    });
}

} // namespace

int main(int argc, char *argv[])
{
    kavri::HostOptions options;
    // The window says it is shown once its first frame is on screen.
    options.onShown = [](kavri::MainWindow &window) {
        announceFirstFrame();
        reportFirstUsableScreen(window.window());
    };
    return kavri::runHost(argc, argv, options);
}
