/*
 * Builds a private X desktop from separate programs and inspects it from outside Qt. The
 * constructor starts the server, waits for its display number, exports it through the environment
 * and then starts the tray, so the programs and the application object that follow connect to that
 * display. Pointer input goes through xdotool and window lookups parse xwininfo output, which also
 * reaches windows of other programs. Each started program has its pid in a member, where -1 means
 * not running, and the destructor stops the clients before the server.
 */
#include "tray_desktop.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace kavri::test {

namespace {

// Declared early because xdotool() uses it before its definition in the second unnamed namespace.
QByteArray run(const QString &program, const QStringList &arguments);

// Starts a program that ends with this process, even when the test crashes. `keepOpen` is
// a descriptor the program inherits; every other one it gets is the usual three.
pid_t spawn(std::vector<std::string> arguments, int keepOpen = -1)
{
    // The pointers refer to the by-value `arguments`, which live until execvp replaces the child.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Taken before the fork so the child can notice a parent that died before prctl took effect;
    // no signal would come for that death.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start " + arguments.front());
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        // Open descriptors survive exec, so the child drops 3 to 1023 except the one it was given.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != keepOpen)
                close(fd);
        }
        execvp(argv[0], argv.data());
        // Reached when execvp fails; _exit skips the exit handlers and buffers copied from the
        // parent.
        _exit(127);
    }
    return pid;
}

// Waits for the end, so no zombie stays behind, and resets the pid, so a second call does nothing.
// The guard matters: kill with -1 would signal every process the user may signal.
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
    m_server = spawn(
        {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, ready[1]);
    // With the parent's copy of the write end open, a server that dies early would never give end
    // of file and the loop below would hang.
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
    // Reading "99" and a newline gives the display ":99".
    m_display = QString::fromStdString(":" + number);
    // Set before startTray(), because spawned programs inherit this environment.
    setenv("DISPLAY", m_display.toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Our own tray, not one on a session bus.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    startTray();
}

TrayDesktop::~TrayDesktop()
{
    stop(m_windowManager);
    stopTray();
    stop(m_server);
}

void TrayDesktop::startTray()
{
    m_tray = spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                    "--transparent", "false", "--tint", "0x2b2f36", "--iconspacing", "4", "--margin", "8"});
}

void TrayDesktop::startWindowManager()
{
    m_windowManager = spawn({"openbox", "--sm-disable"});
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

QByteArray TrayDesktop::xdotool(const QStringList &arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

void TrayDesktop::click(QPoint point, int button)
{
    // Move and click go in one xdotool run, so they happen in order.
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
             QStringLiteral("click"), QString::number(button)});
}

QWidget *TrayDesktop::visibleBalloon()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Matched by class name because QBalloonTip is private to Qt.
        if (widget->isVisible() && widget->inherits("QBalloonTip"))
            return widget;
    }
    return nullptr;
}

namespace {

// A program that cannot start yields empty output, which the lookups below read as no window
// found.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished();
    return process.readAllStandardOutput();
}

// One line of the window tree: id, "name", class, size and offset, then the absolute position.
const QRegularExpression treeLine(
    QStringLiteral(R"re(^\s*(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)$)re"));

struct TreeWindow
{
    quint32 id = 0;
    QRect geometry;
};

// Searches by name or, with an empty name, by id, and returns the first match in tree order.
std::optional<TreeWindow> treeWindow(const QString &name, std::optional<quint32> id = std::nullopt)
{
    const QString tree =
        QString::fromUtf8(run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
    for (const QString &line : tree.split(u'\n')) {
        const QRegularExpressionMatch match = treeLine.match(line);
        if (!match.hasMatch() || (!name.isEmpty() && match.captured(2) != name))
            continue;
        // Base 0 accepts the 0x prefix. A line with size 300x200 and final position +10+20 becomes
        // QRect(10, 20, 300, 200).
        TreeWindow window{match.captured(1).toUInt(nullptr, 0),
                          QRect(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(3).toInt(),
                                match.captured(4).toInt())};
        // A search by id accepts any size; the 1x1 filter applies to names alone.
        if (id ? window.id == *id : window.geometry.size() != QSize(1, 1))
            return window;
    }
    return std::nullopt;
}

bool viewable(quint32 window)
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)}).contains("IsViewable");
}

} // namespace

// 0 can mean none because X gives no window that id.
quint32 TrayDesktop::findWindow(const QString &name, bool onlyVisible)
{
    const std::optional<TreeWindow> window = treeWindow(name);
    if (!window || (onlyVisible && !viewable(window->id)))
        return 0;
    return window->id;
}

QRect TrayDesktop::windowGeometry(quint32 window)
{
    const std::optional<TreeWindow> found = treeWindow({}, window);
    return found ? found->geometry : QRect();
}

void TrayDesktop::requestClose(quint32 window) const
{
    // A connection of its own keeps the request independent of Qt's.
    xcb_connection_t *connection = xcb_connect(m_display.toUtf8().constData(), nullptr);
    const auto atom = [connection](const char *name) {
        // The reply is allocated by xcb and belongs to the caller, hence the free.
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    // This asks politely: the window's program receives the request and decides what to do, unlike
    // a kill of its connection.
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so the server has taken the message before the connection goes.
    std::free(xcb_request_check(connection,
                                xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                       reinterpret_cast<const char *>(&message))));
    xcb_disconnect(connection);
}

} // namespace kavri::test
