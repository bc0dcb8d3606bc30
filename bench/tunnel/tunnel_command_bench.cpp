// One status command through controlTunnel, against a bare spawn of /bin/true from this process.
// The command runs a "service" that is /bin/true too, so the ratio is the client's own cost;
// the simulated service is timed as well for reference. Medians of 200 runs.
#include "await.h"
#include "median.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "tunnel/tunnel_command.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int runs = 200;
    kavri::SystemClock clock;

    kavri::test::TempFolder trueService;
    QFile::link(u"/bin/true"_s, trueService.filePath(u"KavriVpnTunnelService"_s));
    kavri::PlatformContext platform = kavri::PlatformContext::current();
    platform.executableDir = trueService.path();

    kavri::test::TempFolder state;
    kavri::PlatformContext simulated = kavri::PlatformContext::current();
    simulated.executableDir = kavri::test::runtimeDir();
    simulated.environment.insert(u"KAVRI_TUNNEL_STATE_DIR"_s, state.path());

    const auto command = [&](const kavri::PlatformContext &where) {
        return [&clock, &where] {
            kavri::test::awaitTask(kavri::controlTunnel(clock, where, u"KillSwitchStatus"_s), "status command");
        };
    };
    const auto bareSpawn = [] {
        QProcess process;
        process.start(u"/bin/true"_s, {u"--request"_s, u"KillSwitchStatus"_s});
        process.closeWriteChannel();
        process.waitForFinished();
    };
    // Interleaved, so that load from elsewhere on the machine falls on both alike.
    std::vector<double> bareTimes;
    std::vector<double> clientTimes;
    const auto throughTrue = command(platform);
    for (int run = 0; run < runs; ++run) {
        bareTimes.push_back(kavri::bench::medianMicroseconds(1, bareSpawn));
        clientTimes.push_back(kavri::bench::medianMicroseconds(1, throughTrue));
    }
    const double bare = kavri::bench::median(bareTimes);
    const double throughClient = kavri::bench::median(clientTimes);
    const double simulatedService = kavri::bench::medianMicroseconds(runs, command(simulated));

    std::printf("bare spawn of /bin/true:               %8.1f us\n", bare);
    std::printf("controlTunnel, service /bin/true:      %8.1f us  (%.2fx the bare spawn; target <= 1.3x)\n",
                throughClient, throughClient / bare);
    std::printf("controlTunnel, simulated service:      %8.1f us\n", simulatedService);
    return 0;
}
