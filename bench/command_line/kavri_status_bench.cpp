// `kavri status` against a running client: the whole round trip a user or a script meets, the
// program's start included. The client is KavriVPN started in the background by the first
// call, in a fresh runtime and data folder, and ended at the end.
#include "median.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

bool runStatus(const QProcessEnvironment &environment)
{
    QProcess kavri;
    kavri.setProcessEnvironment(environment);
    kavri.start(kavri::test::runtimeDir() + u"/kavri"_s, {u"status"_s});
    return kavri.waitForFinished(60'000) && kavri.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    kavri::test::TempFolder folder;
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, folder.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, folder.subfolder(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, folder.subfolder(u"data"_s));
    if (!environment.contains(u"DISPLAY"_s))
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

    if (!runStatus(environment)) { // starts the client
        std::fputs("kavri status could not start or reach the client\n", stderr);
        return 1;
    }
    bool failed = false;
    const double median = kavri::bench::medianMicroseconds(runs, [&] { failed = !runStatus(environment) || failed; });

    QFile lock(folder.filePath(u"KavriVPN.lock"_s));
    if (lock.open(QIODevice::ReadOnly))
        ::kill(pid_t(lock.readLine().trimmed().toLongLong()), SIGTERM);
    if (failed) {
        std::fputs("a kavri status run failed\n", stderr);
        return 1;
    }
    std::printf("kavri status round trip, running client: median %.2f ms over %d runs (goal 20 ms)\n", median / 1000.0,
                runs);
    return 0;
}
