/*
 * Runs the model against real development services while its own time is virtual. The services
 * need real time to work, so runUntil() pairs each virtual step with a short real wait; start(),
 * signIn(), connect() and pass() all go through it. makeModel() can be called again to replace the
 * model while the services and the stored data stay.
 */
#include "model_world.h"

#include <QCoreApplication>
#include <QTest>

#include "await.h"

namespace kavri::test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// At 5 ms real per 200 ms virtual, time runs up to 40 times faster; the 50 ms between telemetry
// writes come to about ten steps, or 2 s virtual.
constexpr auto virtualStep = 200ms;
// Real time per step: telemetry writes every 50 ms, so samples keep arriving as virtual time runs.
constexpr int realMillisecondsPerStep = 5;

QStringList echoOptions(const TunnelWorld &world, const QStringList &extra)
{
    return QStringList{u"--tunnel-state"_s, world.stateFolder()} + extra;
}

} // namespace

// echo needs the state folder of tunnelWorld, so tunnelWorld has to stay declared before it in the
// class.
ModelWorld::ModelWorld(Setup setup)
    : setup(setup), service(setup.accountServiceArguments), echo(echoOptions(tunnelWorld, setup.echoArguments))
{
    makeModel();
}

ModelWorld::~ModelWorld()
{
    if (model)
        model->dispose();
    model.reset();
    // Let the children and requests still running end, so nothing outlives the test.
    try {
        pass(60s);
    } catch (const WatchdogExpired &) {}
}

PlatformContext ModelWorld::platform() const
{
    PlatformContext context = tunnelWorld.platform();
    context.environment.insert(u"XDG_DATA_HOME"_s, dataHome.path());
    return context;
}

void ModelWorld::makeModel()
{
    // The old model is stopped here but destroyed only by the assignment below, after the new one
    // is built.
    if (model)
        model->dispose();
    WindowsTunnelRuntime::Options options;
    options.echoHost = echo.authority();
    options.leakProbes.echoHost6 = echo.authority6();
    options.leakProbes.resolver = echo.dnsServer();
    options.leakProbes.testDomain = EchoService::testDomain;
    const QStringList addresses = setup.interfaceAddresses;
    options.interfaceAddresses = [addresses] { return addresses; };
    model = std::make_unique<VpnModel>(
        clock, std::make_unique<AccountClient>(platform(), service.origin(), setup.accountLimits),
        std::make_unique<WindowsTunnelRuntime>(clock, platform(), options));
}

void ModelWorld::start()
{
    model->start();
    runUntil([this] { return !model->loading(); }, "start-up");
}

void ModelWorld::runUntil(const std::function<bool()> &condition, const char *what, milliseconds virtualLimit)
{
    milliseconds passed{0};
    QCoreApplication::processEvents();
    while (!condition()) {
        if (passed >= virtualLimit)
            throw WatchdogExpired(std::string(what) + " did not hold within the virtual time limit");
        QTest::qWait(realMillisecondsPerStep);
        clock.advance(virtualStep);
        passed += virtualStep;
        QCoreApplication::processEvents();
    }
}

void ModelWorld::pass(milliseconds duration)
{
    const milliseconds end = clock.elapsed() + duration;
    // Time moves in whole steps: pass(300ms) takes two and moves 400 ms, inside the 500 ms limit.
    runUntil([this, end] { return clock.elapsed() >= end; }, "time passing", duration + virtualStep);
}

void ModelWorld::signIn(const QString &email)
{
    model->sendCode(email);
    waitIdle("code request");
    model->signIn(service.codeFor(email));
    waitIdle("sign-in");
}

void ModelWorld::connect()
{
    model->connect();
    waitIdle("connect");
}

void ModelWorld::simulate(const QString &event) const
{
    tunnelWorld.service({u"--simulate"_s, event});
}

} // namespace kavri::test
