// Connected idle benchmark: KavriVPN in the development world (account service, IP echo, the
// simulated tunnel service and telemetry, fresh state), signed in, connected, usage page showing,
// once with Qt Quick's software renderer and once with OpenGL. Over the window (seconds, the
// argument; 60 by default) it reads from /proc the CPU of the client and of its children, as % of
// a core, and the client's RSS at start and end. Run it under Xvfb, for example:
//   xvfb-run -s "-screen 0 1280x1024x24" build/bench/bin/connected_compare [seconds]
#include "renderer_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray readProc(qint64 pid, const char *file)
{
    QFile entry(u"/proc/%1/%2"_s.arg(pid).arg(QLatin1StringView(file)));
    return entry.open(QIODevice::ReadOnly) ? entry.readAll() : QByteArray();
}

// The fields of /proc/PID/stat after the name, from "state" (field 3) on.
QList<QByteArray> statFields(qint64 pid)
{
    const QByteArray text = readProc(pid, "stat");
    return text.isEmpty() ? QList<QByteArray>() : text.mid(text.lastIndexOf(')') + 2).split(' ');
}

// User and system ticks of the process itself.
qint64 ownTicks(const QList<QByteArray> &fields)
{
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

// Those and the ticks of the children it has reaped (the storage helper, tunnel commands).
qint64 ticksWithReaped(const QList<QByteArray> &fields)
{
    return ownTicks(fields) + fields.value(13).toLongLong() + fields.value(14).toLongLong();
}

// The processes below `pid`, at any depth.
QList<qint64> descendants(qint64 pid)
{
    QList<qint64> found;
    QList<qint64> parents{pid};
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs);
    QList<std::pair<qint64, qint64>> parentOf; // child, parent
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (number)
            parentOf.append({child, statFields(child).value(1).toLongLong()});
    }
    while (!parents.isEmpty()) {
        const qint64 parent = parents.takeLast();
        for (const auto &[child, itsParent] : parentOf) {
            if (itsParent == parent) {
                found << child;
                parents << child;
            }
        }
    }
    return found;
}

struct Ticks
{
    qint64 client = 0, withChildren = 0;
};

// Ticks of the client alone, and with the children it reaped and all of its living descendants.
Ticks ticksOf(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    Ticks ticks;
    ticks.client = ownTicks(fields);
    ticks.withChildren = ticksWithReaped(fields);
    for (const qint64 child : descendants(pid))
        ticks.withChildren += ticksWithReaped(statFields(child));
    return ticks;
}

// The client's resident memory; it must still run.
double clientMegabytes(qint64 pid)
{
    const double megabytes = residentMegabytes(pid);
    if (megabytes == 0)
        throw std::runtime_error("the client has ended during the window");
    return megabytes;
}

// The simulated tunnel takes an address of a real interface of this machine, as a tunnel's is.
QString tunnelAddress()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    throw std::runtime_error("this machine has no IPv4 address besides loopback for the simulated tunnel");
}

// Waits until `process` has written a line starting with `prefix` and returns it; otherwise fails
// with what the process wrote.
QByteArray waitForLine(QProcess &process, const QByteArray &prefix, const char *what, int timeoutMs = 30'000)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray written;
    while (clock.elapsed() < timeoutMs) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            if (line.startsWith(prefix))
                return line.trimmed();
            written += line;
        }
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(int(timeoutMs - clock.elapsed())))
            break;
    }
    written += process.readAllStandardOutput();
    if (process.processChannelMode() == QProcess::SeparateChannels)
        written += process.readAllStandardError();
    throw std::runtime_error(std::string(what) + " did not happen:\n" + written.toStdString());
}

// The development world and the client in it, on fresh state; all stopped by the destructor.
class ConnectedClient
{
public:
    ConnectedClient(const QString &bin, Renderer renderer)
    {
        try {
            start(bin, renderer);
        } catch (...) {
            stop();
            throw;
        }
    }
    ~ConnectedClient() { stop(); }
    ConnectedClient(const ConnectedClient &) = delete;
    ConnectedClient &operator=(const ConnectedClient &) = delete;

    qint64 pid() const { return m_client.processId(); }
    QByteArray log() { return m_client.readAllStandardError(); }

private:
    void start(const QString &bin, Renderer renderer)
    {
        for (const char *folder : {"account", "tunnel", "data", "config", "runtime"})
            QDir(m_home.path()).mkpath(QString::fromLatin1(folder));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        askFor(renderer, environment);
        environment.insert(u"KAVRI_TUNNEL_STATE_DIR"_s, m_home.filePath(u"tunnel"_s));
        environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_home.filePath(u"runtime"_s));
        QFile::setPermissions(m_home.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (QProcess *process : {&m_account, &m_echo, &m_client}) {
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::MergedChannels);
        }
        m_account.start(bin + u"/kavri-account-service"_s,
                        {u"--port"_s, u"47443"_s, u"--state"_s, m_home.filePath(u"account"_s), u"--tunnel-address"_s,
                         tunnelAddress(), u"--tunnel-state"_s, m_home.filePath(u"tunnel"_s)});
        waitForLine(m_account, "listening on ", "the account service's start");
        m_echo.start(bin + u"/kavri-ip-echo"_s,
                     {u"--port"_s, u"47444"_s, u"--tunnel-state"_s, m_home.filePath(u"tunnel"_s)});
        waitForLine(m_echo, "listening on ", "the IP echo service's start");

        m_client.setProcessChannelMode(QProcess::SeparateChannels);
        m_client.start(bin + u"/kavri_connected_probe"_s, {});
        const QByteArray codeLine = waitForLine(m_account, "code for ", "the client's request for a sign-in code");
        m_client.write(codeLine.mid(codeLine.lastIndexOf(' ') + 1) + '\n');
        waitForLine(m_client, "connected", "the client's sign-in and connect", 60'000);
    }
    void stop()
    {
        for (QProcess *process : {&m_client, &m_echo, &m_account}) {
            process->terminate();
            if (!process->waitForFinished(5'000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
    QTemporaryDir m_home;
    QProcess m_account, m_echo, m_client;
};

struct Figures
{
    double clientCpu = 0, withChildrenCpu = 0, rssStart = 0, rssEnd = 0;
};

// The client settles on the usage page for a few seconds before the window starts.
constexpr int settleSeconds = 5;

Figures measure(const QString &bin, Renderer renderer, int seconds)
{
    ConnectedClient client(bin, renderer);
    QThread::sleep(settleSeconds);
    Figures figures;
    figures.rssStart = clientMegabytes(client.pid());
    const Ticks before = ticksOf(client.pid());
    QThread::sleep(seconds);
    const Ticks after = ticksOf(client.pid());
    figures.rssEnd = clientMegabytes(client.pid());
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    figures.clientCpu = double(after.client - before.client) / ticksPerSecond / seconds * 100.0;
    figures.withChildrenCpu = double(after.withChildren - before.withChildren) / ticksPerSecond / seconds * 100.0;
    return figures;
}

void report(const char *name, const Figures &figures)
{
    std::printf("%s\n", name);
    std::printf("  idle CPU connected  client %.3f %%  with children %.3f %% of a core (goal <= 0.15 with children)\n",
                figures.clientCpu, figures.withChildrenCpu);
    std::printf("  RSS                 start %.1f MB  end %.1f MB\n", figures.rssStart, figures.rssEnd);
    std::fflush(stdout);
}

double loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').constFirst().toDouble() : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const QString bin = QCoreApplication::applicationDirPath();
    try {
        const bool clientPicksSoftware = [&bin] {
            ConnectedClient probe(bin, Renderer::ChosenByTheClient);
            return probe.log().contains("Qt Quick renderer: software");
        }();
        std::printf("connected, usage page showing, %d s window, load average %.2f\n", seconds, loadAverage());
        const Figures software = measure(bin, Renderer::Software, seconds);
        report("software renderer", software);
        const Figures openGl = measure(bin, Renderer::OpenGl, seconds);
        report("OpenGL", openGl);
        const auto ratios = [&software](const char *name, const Figures &figures, const char *goal) {
            std::printf("%s / software renderer: idle CPU with children %.2f, RSS at end %.2f%s\n", name,
                        software.withChildrenCpu > 0 ? figures.withChildrenCpu / software.withChildrenCpu : 0.0,
                        figures.rssEnd / software.rssEnd, goal);
        };
        std::printf("\n");
        ratios("OpenGL forced", openGl, "");
        std::printf("KavriVPN picks the %s here; load average now %.2f\n",
                    clientPicksSoftware ? "software renderer" : "OpenGL (Qt's choice)", loadAverage());
        ratios(clientPicksSoftware ? "chosen (software renderer)" : "chosen (OpenGL)",
               clientPicksSoftware ? software : openGl, " (goal <= 1.10 each)");
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "connected_compare: %s\n", failure.what());
        return 1;
    }
    return 0;
}
