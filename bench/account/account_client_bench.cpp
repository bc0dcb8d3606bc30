// Measures what the account client adds over the bare Qt calls it wraps: one GET against the
// local development service, and one storage "Load" against one spawn of the same helper.
// Prints the median of each and their ratio. Then the client's processor time for one request
// whose handshake resumes the last session against one that makes a full handshake, against a
// TLS test server that hands out session tickets and one that hands out none.

#include "account/account_client.h"
#include "account/single_https_exchange.h"
#include "account_service_fixture.h"
#include "await.h"
#include "core/tls.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "tls_test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

constexpr int rounds = 61;

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

using Measure = std::function<double(const std::function<void()> &)>;

double timedMs(const std::function<void()> &once)
{
    QElapsedTimer timer;
    timer.start();
    once();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The processor time of this process (every thread of it) that `once` took.
double cpuMs(const std::function<void()> &once)
{
    const auto now = [] {
        timespec time{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
    };
    const double before = now();
    once();
    return now() - before;
}

// Runs the two in turns, so that a busy machine slows both alike; answers both medians.
std::pair<double, double> compare(const std::function<void()> &ours, const std::function<void()> &bare,
                                  const Measure &measure = timedMs)
{
    ours(); // warm up
    bare();
    std::vector<double> oursMs;
    std::vector<double> bareMs;
    for (int i = 0; i < rounds; ++i) {
        oursMs.push_back(measure(ours));
        bareMs.push_back(measure(bare));
    }
    return {median(oursMs), median(bareMs)};
}

// One GET of the TLS test server's status page.
void getStatusPage(const test::TlsTestServer &server)
{
    HttpsRequest request{server.url(), "GET", {}, {}};
    using namespace std::chrono_literals;
    if (test::awaitTask(sendOnce(std::move(request), {5s, 5s, 5s})).status != 200)
        qFatal("the TLS test server did not answer");
}

void bareGet(const QString &url, const QString &token)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request{QUrl(url)};
    request.setSslConfiguration(clientTlsConfiguration());
    request.setRawHeader("Cookie", "corvane_session=" + token.toLatin1());
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (reply->readAll().isEmpty())
        qFatal("the bare GET got nothing");
}

void bareSpawn(const QString &program, const QProcessEnvironment &environment)
{
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.start(program, {u"-Action"_s, u"Load"_s, u"-Beta"_s});
    helper.closeWriteChannel();
    helper.waitForFinished(-1);
    if (helper.readAllStandardOutput().isEmpty())
        qFatal("the bare spawn got nothing");
}

void report(const char *what, double ours, double bare)
{
    std::printf("%-34s client %7.3f ms   bare %7.3f ms   ratio %.3f\n", what, ours, bare, ours / bare);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const test::AccountServiceFixture service;
    const test::TempFolder data;
    PlatformContext platform = PlatformContext::current();
    platform.executableDir = test::runtimeDir();
    platform.environment.insert(u"XDG_DATA_HOME"_s, data.path());
    AccountClient client(platform, service.origin());
    client.setToken(service.signIn(u"bench@example.test"_s));
    const QString url = service.origin() + u"/v1/gateways"_s;

    const auto [ours, bare] =
        compare([&] { test::awaitTask(client.request(u"/v1/gateways"_s)); }, [&] { bareGet(url, client.token()); });
    report("GET /v1/gateways", ours, bare);

    test::awaitTask(client.store(u"Save"_s, u"bench-session"_s));
    const auto [load, spawn] = compare([&] { test::awaitTask(client.store(u"Load"_s)); },
                                       [&] { bareSpawn(storageHelperPath(platform), platform.environment); });
    report("store(\"Load\")", load, spawn);

    const test::TlsTestServer resuming(true);
    const test::TlsTestServer full(false);
    const auto [resumedCpu, fullCpu] = compare([&] { getStatusPage(resuming); }, [&] { getStatusPage(full); }, cpuMs);
    std::printf("%-34s resumed %6.3f ms   full handshake %6.3f ms of processor time   ratio %.3f\n",
                "one HTTPS request", resumedCpu, fullCpu, resumedCpu / fullCpu);
    return 0;
}
