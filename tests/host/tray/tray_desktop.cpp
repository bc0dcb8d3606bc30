#include "tray_desktop.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kavri::test {

namespace {

// Starts a program that ends with this process, even when the test crashes. `keepOpen` is
// a descriptor the program inherits; every other one it gets is the usual three.
pid_t spawn(std::vector<std::string> arguments, int keepOpen = -1)
{
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start " + arguments.front());
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != keepOpen)
                close(fd);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace

TrayDesktop::TrayDesktop()
{
    // The server picks a free display and writes its number to the pipe once it accepts clients.
    int ready[2];
    if (pipe(ready) != 0)
        throw std::runtime_error("cannot make a pipe");
    m_server = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                     ready[1]);
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty()) {
        stop(m_server);
        throw std::runtime_error("the X server did not start");
    }
    m_display = QString::fromStdString(":" + number);
    setenv("DISPLAY", m_display.toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Our own tray, not one on a session bus.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    startTray();
}

TrayDesktop::~TrayDesktop()
{
    stopTray();
    stop(m_server);
}

void TrayDesktop::startTray()
{
    m_tray = spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                    "--transparent", "false", "--tint", "0x2b2f36", "--iconspacing", "4", "--margin", "8"});
}

void TrayDesktop::stopTray()
{
    stop(m_tray);
}

void TrayDesktop::screenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("KAVRI_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png"));
}

void TrayDesktop::pointer(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

} // namespace kavri::test
