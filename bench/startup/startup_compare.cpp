// Start-up benchmark: KavriVPN next to a bare Material window of the same size, in one run.
// For each program and round: time from process start to the first frame on screen, resident
// memory after 10 s idle, and (KavriVPN only, its model started) CPU used over the next 30 s idle.
// Prints the medians. Run it on a display with software rendering, for example:
//   xvfb-run -s "-screen 0 1280x1024x24" build/bench/bin/startup_compare [rounds]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double residentMegabytes(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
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

struct Sample
{
    double firstFrameMs = 0;
    double residentMb = 0;
    double idleCpuPercent = 0;
};

Sample run(const QString &program, bool measureCpu)
{
    QTemporaryDir home;
    // A desktop session keeps its runtime folder in memory (a tmpfs under /run/user); so does this.
    const QString memoryFolder = u"/dev/shm"_s;
    QTemporaryDir runtime(QFileInfo(memoryFolder).isWritable() ? memoryFolder + u"/kavri-bench-XXXXXX"_s
                                                              : home.filePath(u"runtime-XXXXXX"_s));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    environment.insert(u"KAVRI_TUNNEL_STATE_DIR"_s, home.filePath(u"tunnel"_s));
    QDir(home.path()).mkpath(u"tunnel"_s);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    Sample sample;
    while (!process.canReadLine() || !process.readLine().startsWith("first frame")) {
        if (!process.waitForReadyRead(30'000)) {
            std::fprintf(stderr, "%s: no first frame\n%s\n", qPrintable(program), process.readAllStandardError().constData());
            process.kill();
            process.waitForFinished();
            return sample;
        }
    }
    sample.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
    QThread::sleep(10);
    sample.residentMb = residentMegabytes(process.processId());
    if (measureCpu) {
        const double before = cpuSeconds(process.processId());
        QThread::sleep(30);
        sample.idleCpuPercent = (cpuSeconds(process.processId()) - before) / 30.0 * 100.0;
    }
    process.kill();
    process.waitForFinished();
    return sample;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString dir = QCoreApplication::applicationDirPath();
    QList<double> bareFrame, bareRss, appFrame, appRss, appCpu;
    for (int round = 0; round < rounds; ++round) {
        const Sample bare = run(dir + u"/bare_material_window"_s, false);
        const Sample app = run(dir + u"/kavri_startup_probe"_s, true);
        std::printf("round %d: bare %.1f ms %.1f MB | KavriVPN %.1f ms %.1f MB %.3f %% CPU\n", round + 1,
                    bare.firstFrameMs, bare.residentMb, app.firstFrameMs, app.residentMb, app.idleCpuPercent);
        std::fflush(stdout);
        bareFrame << bare.firstFrameMs;
        bareRss << bare.residentMb;
        appFrame << app.firstFrameMs;
        appRss << app.residentMb;
        appCpu << app.idleCpuPercent;
    }
    const double frameRatio = median(appFrame) / median(bareFrame);
    const double rssRatio = median(appRss) / median(bareRss);
    std::printf("\nmedians over %d rounds\n", rounds);
    std::printf("first frame   bare %.1f ms   KavriVPN %.1f ms   ratio %.2f (target <= 1.3)\n", median(bareFrame),
                median(appFrame), frameRatio);
    std::printf("RSS after 10s bare %.1f MB   KavriVPN %.1f MB   ratio %.2f (target <= 1.3)\n", median(bareRss),
                median(appRss), rssRatio);
    std::printf("idle CPU 30s  KavriVPN %.3f %% of a core (target <= 0.3)\n", median(appCpu));
    return 0;
}
