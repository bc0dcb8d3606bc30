// Start-up benchmark: KavriVPN next to a bare Material window of the same size, in one run, with
// each of Qt Quick's two renderers on this display: OpenGL and Qt Quick's software renderer.
// For each renderer, program and round: time from process start to the first frame on screen
// (over several starts), for KavriVPN also to its first usable screen (the sign-in form signed
// out; the connection card signed in, against the development account service), resident memory
// after 10 s idle, and (KavriVPN only, its model started) CPU used over the next 30 s idle. Prints the medians, then
// the figures of the renderer KavriVPN picks by itself here. For example, on a display without a GPU:
//   xvfb-run -s "-screen 0 1280x1024x24" build/bench/tests/bin/startup_compare [rounds]
#include "account/account_client.h"
#include "account/account_storage.h"
#include "account_service_fixture.h"
#include "await.h"
#include "core/build_settings.h"
#include "renderer_process.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// User and system time of the process, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields after the name start at "state" (3); utime is 14 and stime 15.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// One start of a program on fresh state: started by the constructor, which returns once the
// program has announced its first frame (or has failed to), and killed by the destructor.
class Launch
{
public:
    // With `untilUsable`, returns only once the program has also announced its first usable
    // screen; with a `savedSession`, the program starts signed in with it. Throws when the
    // program does not get that far.
    Launch(const QString &program, Renderer renderer, bool untilUsable = false, const QString &savedSession = {})
        : m_runtime(QFileInfo(memoryFolder()).isWritable() ? memoryFolder() + u"/kavri-bench-XXXXXX"_s
                                                           : m_home.filePath(u"runtime-XXXXXX"_s))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        askFor(renderer, environment);
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
        environment.insert(u"KAVRI_TUNNEL_STATE_DIR"_s, m_home.filePath(u"tunnel"_s));
        QDir(m_home.path()).mkpath(u"tunnel"_s);

        if (!savedSession.isEmpty())
            saveSession(environment, savedSession);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        clock.start();
        m_process.start(program, {});
        m_firstFrameMs = msUntil("first frame", clock);
        if (untilUsable)
            m_usableMs = msUntil("usable screen", clock);
    }
    ~Launch()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    Launch(const Launch &) = delete;
    Launch &operator=(const Launch &) = delete;

    double firstFrameMs() const { return m_firstFrameMs; }
    double usableMs() const { return m_usableMs; }
    qint64 pid() const { return m_process.processId(); }
    // What the program wrote on standard error until now.
    QByteArray log() { return m_process.readAllStandardError(); }

private:
    // What a sign-in leaves: the session in the storage helper's keeping, saved as the client
    // saves it.
    static void saveSession(const QProcessEnvironment &environment, const QString &session)
    {
        AccountClient client(PlatformContext{OperatingSystem::Linux, environment, test::runtimeDir()});
        test::awaitTask(storage::saveToken(&client, session), "saving the session");
    }

    // Milliseconds from the start until the program writes a line starting with `announcement`.
    double msUntil(const char *announcement, const QElapsedTimer &clock)
    {
        while (!m_process.canReadLine() || !m_process.readLine().startsWith(announcement)) {
            if (!m_process.waitForReadyRead(30'000)) {
                m_process.kill();
                m_process.waitForFinished();
                throw std::runtime_error(m_process.program().toStdString() + ": no " + announcement + " (" +
                                         m_process.errorString().toStdString() + ")\n" +
                                         m_process.readAllStandardError().toStdString());
            }
        }
        return double(clock.nsecsElapsed()) / 1e6;
    }

    // A desktop session keeps its runtime folder in memory (a tmpfs under /run/user); so does this.
    static QString memoryFolder() { return u"/dev/shm"_s; }

    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
    QProcess m_process;
    double m_firstFrameMs = 0;
    double m_usableMs = 0;
};

// The first frame varies from start to start on a shared machine: each round also starts both
// programs this many times in turn, each ended at its first frame, and the figure is the median
// of all starts.
constexpr int quickStartsPerRound = 4;

struct Figures
{
    double bareFrame = 0, appFrame = 0, appUsable = 0, appUsableSignedIn = 0, bareRss = 0, appRss = 0, appCpu = 0;
};

Figures measure(Renderer renderer, const char *name, int rounds, const QString &bareProgram, const QString &appProgram,
                const QString &session)
{
    QList<double> bareFrame, bareRss, appFrame, appUsable, appUsableSignedIn, appRss, appCpu;
    for (int round = 0; round < rounds; ++round) {
        const qsizetype framesBefore = appFrame.size();
        for (int start = 0; start < quickStartsPerRound; ++start) {
            bareFrame << Launch(bareProgram, renderer).firstFrameMs();
            const Launch app(appProgram, renderer, true);
            appFrame << app.firstFrameMs();
            appUsable << app.usableMs();
            appUsableSignedIn << Launch(appProgram, renderer, true, session).usableMs();
        }
        double bareMb = 0, appMb = 0, appCpuPercent = 0;
        {
            const Launch bare(bareProgram, renderer);
            bareFrame << bare.firstFrameMs();
            QThread::sleep(10);
            bareMb = residentMegabytes(bare.pid());
        }
        {
            const Launch app(appProgram, renderer, true);
            appFrame << app.firstFrameMs();
            appUsable << app.usableMs();
            QThread::sleep(10);
            appMb = residentMegabytes(app.pid());
            const double before = cpuSeconds(app.pid());
            QThread::sleep(30);
            appCpuPercent = (cpuSeconds(app.pid()) - before) / 30.0 * 100.0;
        }
        std::printf("%s round %d: bare %.1f ms %.1f MB | KavriVPN %.1f ms, usable %.1f ms (signed in %.1f ms), %.1f MB "
                    "%.3f %% CPU (first frames: medians of %d)\n",
                    name, round + 1, median(bareFrame.mid(framesBefore)), bareMb, median(appFrame.mid(framesBefore)),
                    median(appUsable.mid(framesBefore)), median(appUsableSignedIn.mid(framesBefore)), appMb,
                    appCpuPercent, quickStartsPerRound + 1);
        std::fflush(stdout);
        bareRss << bareMb;
        appRss << appMb;
        appCpu << appCpuPercent;
    }
    return {median(bareFrame), median(appFrame), median(appUsable), median(appUsableSignedIn),
            median(bareRss),   median(appRss),   median(appCpu)};
}

void report(const char *name, const Figures &figures)
{
    std::printf("%s\n", name);
    std::printf("  first frame   bare %.1f ms   KavriVPN %.1f ms   ratio %.2f (target <= 1.3)\n", figures.bareFrame,
                figures.appFrame, figures.appFrame / figures.bareFrame);
    std::printf("  first usable screen (sign-in form, signed out)   KavriVPN %.1f ms   ratio to the bare first frame "
                "%.2f (target <= 1.4)\n",
                figures.appUsable, figures.appUsable / figures.bareFrame);
    std::printf("  first usable screen (connection card, signed in) KavriVPN %.1f ms   ratio to the bare first frame "
                "%.2f (target <= 1.4)\n",
                figures.appUsableSignedIn, figures.appUsableSignedIn / figures.bareFrame);
    std::printf("  RSS after 10s bare %.1f MB   KavriVPN %.1f MB   ratio %.2f (target <= 1.3)\n", figures.bareRss,
                figures.appRss, figures.appRss / figures.bareRss);
    std::printf("  idle CPU 30s  KavriVPN %.3f %% of a core (target <= 0.3)\n", figures.appCpu);
}

void reportAll(int rounds, const Figures &openGl, const Figures &software, bool clientPicksSoftware)
{
    std::printf("\nmedians over %d rounds (first frames over %d starts of each)\n", rounds,
                rounds * (quickStartsPerRound + 1));
    report("OpenGL", openGl);
    report("software renderer", software);
    std::printf("\nKavriVPN, software renderer / OpenGL: first frame %.2f, RSS %.2f, idle CPU %.2f\n",
                software.appFrame / openGl.appFrame, software.appRss / openGl.appRss,
                openGl.appCpu > 0 ? software.appCpu / openGl.appCpu : 0.0);
    std::printf("KavriVPN picks the %s here\n", clientPicksSoftware ? "software renderer" : "OpenGL (Qt's choice)");
    report(clientPicksSoftware ? "chosen: software renderer" : "chosen: OpenGL",
           clientPicksSoftware ? software : openGl);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString bareProgram = test::runtimeDir() + u"/bare_material_window"_s;
    const QString appProgram = test::runtimeDir() + u"/kavri_startup_probe"_s;
    try {
        // The client says in its log which renderer it picked.
        const bool clientPicksSoftware = [&appProgram] {
            Launch probe(appProgram, Renderer::ChosenByTheClient);
            return probe.log().contains("Qt Quick renderer: software");
        }();
        // The development account service where the client looks for it (the last --port
        // counts), with one account signed in.
        const test::AccountServiceFixture service(
            {u"--port"_s, QString::number(QUrl(settings::accountServiceOrigin()).port())});
        const QString session = service.signIn(u"bench@example.test"_s);
        const Figures openGl = measure(Renderer::OpenGl, "OpenGL", rounds, bareProgram, appProgram, session);
        const Figures software = measure(Renderer::Software, "software", rounds, bareProgram, appProgram, session);
        reportAll(rounds, openGl, software, clientPicksSoftware);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "startup_compare: %s\n", failure.what());
        return 1;
    }
    return 0;
}
