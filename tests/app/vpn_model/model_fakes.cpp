/*
 * Plays the account service, the protected storage and the tunnel service from scripts that a test
 * fills in, without a network or child processes. Requests and storage actions are logged, then
 * respond() waits out the scripted delay and runs the handler for the key. Tunnel commands share
 * step(), which logs, waits, fails on demand and then changes the simulated tunnel. Telemetry is a
 * queue: push() and dispose() wake the generator that waits on it. Calls are logged before the
 * wait, so a test can see one that is still pending.
 */
#include "model_fakes.h"

#include "core/errors.h"

#include <QScopeGuard>
#include <QUrl>

#include <qcoro/qcorotimer.h>

namespace kavri::test {

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace {

// Lets the event loop run once, as a real request or child process would.
QCoro::Task<> pause(VirtualClock &clock, milliseconds delay)
{
    // Even a zero delay suspends, so the caller gets control back before the answer is there; a
    // positive one ends when the test moves the virtual clock far enough.
    if (delay > 0ms)
        co_await clock.sleep(delay);
    else
        co_await QCoro::sleepFor(0ms);
}

} // namespace

FakeAccountClient::FakeAccountClient(VirtualClock &clock)
    : AccountClient(PlatformContext{}, u"https://localhost"_s), m_clock(clock)
{}

void FakeAccountClient::answer(const QString &key, QJsonObject value)
{
    handlers[key] = [value](const RequestCall &) { return value; };
}

void FakeAccountClient::fail(const QString &key, QString message, std::optional<int> status)
{
    handlers[key] = [message, status](const RequestCall &) -> QJsonObject { throw AccountError(message, status); };
}

int FakeAccountClient::count(const QString &path) const
{
    // The query is left out: a request for /v1/usage?x=1 adds to the count of /v1/usage, whatever
    // its method.
    return int(std::count_if(requests.cbegin(), requests.cend(),
                             [&path](const RequestCall &call) { return QUrl(call.path).path() == path; }));
}

QCoro::Task<QJsonObject> FakeAccountClient::request(QString path, std::optional<QJsonObject> body,
                                                    std::optional<QString> method)
{
    RequestCall call;
    call.method = method ? *method : body ? u"POST"_s : u"GET"_s;
    call.path = path;
    call.body = body;
    requests.append(call);
    const QString key = QUrl(path).path();
    co_return co_await respond(key, call);
}

QCoro::Task<QJsonObject> FakeAccountClient::store(QString action, QString input)
{
    actions.append(action);
    inputs[action] = input;
    // Set before the handler runs, so a save scripted to fail still leaves its input here.
    if (action == QLatin1String("Save"))
        savedToken = input;
    RequestCall call;
    call.path = action;
    call.body = QJsonObject();
    call.body->insert(u"input"_s, input);
    co_return co_await respond(action, call);
}

QCoro::Task<QJsonObject> FakeAccountClient::respond(QString key, RequestCall call)
{
    co_await pause(m_clock, delays.value(key, 0ms));
    // Looked up after the wait, so a test can change the answer while the call is pending. A key
    // without a handler gets an empty object.
    const auto handler = handlers.find(key);
    if (handler == handlers.end())
        co_return QJsonObject();
    co_return (*handler)(call);
}

QCoro::Task<> FakeTunnel::step(QString command)
{
    commands.append(command);
    co_await pause(m_clock, delays.value(command, 0ms));
    // Thrown before the state changes: a failed Configure leaves `up` and the tunnel id as they
    // were and does not reach onCommand.
    if (failures.contains(command))
        throw FormatError(failures.value(command));
    if (command == u"Configure"_s) {
        // Every configuration starts a new tunnel instance.
        up = true;
        tunnelId = u"tunnel-%1"_s.arg(++instances);
    }
    if (command == u"Disconnect"_s || command == u"EndSession"_s)
        up = false;
    // Last, so the callback sees the state the command left behind.
    if (onCommand)
        onCommand(command);
}

QCoro::Task<> FakeTunnel::configure(QString profilePath)
{
    lastProfile = profilePath;
    co_await step(u"Configure"_s);
}

QCoro::Task<> FakeTunnel::disconnect()
{
    co_await step(u"Disconnect"_s);
}

QCoro::Task<> FakeTunnel::endSession()
{
    co_await step(u"EndSession"_s);
}

QCoro::Task<bool> FakeTunnel::killSwitchStatus()
{
    co_await step(u"KillSwitchStatus"_s);
    co_return killSwitch;
}

QCoro::Task<bool> FakeTunnel::splitStatus()
{
    co_await step(u"SplitStatus"_s);
    co_return split;
}

QCoro::Task<AppRoutingState> FakeTunnel::appRoutingStatus()
{
    co_await step(u"AppRoutingStatus"_s);
    co_return routing;
}

QCoro::Task<bool> FakeTunnel::setKillSwitch(bool on)
{
    co_await step(on ? u"EnableKillSwitch"_s : u"DisableKillSwitch"_s);
    killSwitch = killSwitchAfterChange.value_or(on);
    co_return killSwitch;
}

QCoro::Task<> FakeTunnel::verify(QString endpointAddress, QString tunnelAddress)
{
    lastVerify = endpointAddress + QLatin1Char('|') + tunnelAddress;
    co_await step(u"Verify"_s);
}

QCoro::Task<Ipv6Probe> FakeTunnel::probeIpv6()
{
    co_await step(u"ProbeIpv6"_s);
    co_return ipv6Probe;
}

QCoro::Task<DnsProbe> FakeTunnel::probeDns(QString tunnelAddress)
{
    lastProbeDns = tunnelAddress;
    co_await step(u"ProbeDns"_s);
    co_return dnsProbe;
}

QCoro::AsyncGenerator<TrafficSample> FakeTunnel::telemetry()
{
    while (!disposed) {
        // A wake-up just says that something changed, so the loop goes round to test `disposed`
        // and the queue again. The guard clears the pointer to the local Wakeup whenever this
        // block is left, so wake() cannot reach a dead one.
        if (m_queue.isEmpty()) {
            Wakeup queueChanged;
            m_queueChanged = &queueChanged;
            const auto forget = qScopeGuard([this] { m_queueChanged = nullptr; });
            co_await queueChanged;
            continue;
        }
        co_yield m_queue.takeFirst();
    }
}

void FakeTunnel::wake()
{
    if (m_queueChanged)
        m_queueChanged->notify();
}

void FakeTunnel::dispose()
{
    disposed = true;
    wake();
}

TrafficSample FakeTunnel::currentSample(const QDateTime &now) const
{
    TrafficSample sample;
    sample.available = true;
    sample.connected = up;
    sample.id = up ? tunnelId : QString();
    sample.addresses = up ? addresses : QStringList();
    sample.timestamp = now;
    return sample;
}

void FakeTunnel::push(const TrafficSample &sample)
{
    m_queue.append(sample);
    wake();
}

} // namespace kavri::test
