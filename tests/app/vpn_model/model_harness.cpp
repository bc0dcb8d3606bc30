/*
 * Sets up a VpnModel on a virtual clock with both services scripted, and drives it from the test.
 * The constructor hands the fakes to the model and starts a pump that sends tunnel samples;
 * serveSignedInUser() replaces the bare start-up script with a full account, so it belongs before
 * start(). runUntil() and pass() advance the clock in steps, and settle() lets the flows react
 * after each one, so no real waiting is needed.
 */
#include "model_harness.h"

#include "await.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace kavri::test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

ModelHarness::ModelHarness(VpnModel::Options options)
{
    auto accountClient = std::make_unique<FakeAccountClient>(clock);
    auto tunnelRuntime = std::make_unique<FakeTunnel>(clock);
    // Taken before the move: the model owns the fakes from then on, so these plain pointers are
    // usable only while it lives.
    account = accountClient.get();
    tunnel = tunnelRuntime.get();
    model = std::make_unique<VpnModel>(clock, std::move(accountClient), std::move(tunnelRuntime), options);
    QObject::connect(model.get(), &VpnModel::changed, [this] { ++notifications; });
    m_pump = clock.startTimer(1s, [this] {
        if (pumping && tunnel)
            tunnel->push(tunnel->currentSample(clock.now()));
    });
    account->answer(u"Load"_s, QJsonObject{{u"token"_s, QString()}});
}

ModelHarness::~ModelHarness()
{
    // The pump goes first because its callback uses the tunnel fake, which the model owns. The
    // last settle() lets remaining flows finish while the clock still exists.
    m_pump.reset();
    if (model)
        model->dispose();
    model.reset();
    settle();
}

QJsonObject ModelHarness::assignment(const QString &status, const QString &region) const
{
    return QJsonObject{
        {u"status"_s, status},
        {u"region"_s, region},
        {u"device_id"_s, u"device-1"_s},
        {u"session_id"_s, u"session-1"_s},
        {u"address"_s, u"127.77.0.2/32"_s},
        {u"endpoint"_s, region == u"ap-southeast-1"_s ? u"203.0.113.10:51820"_s : u"203.0.113.20:51820"_s},
        {u"expires"_s, double(clock.now().toSecsSinceEpoch() + 86'400)}};
}

void ModelHarness::serveSignedInUser()
{
    account->answer(u"Load"_s, QJsonObject{{u"token"_s, u"session-token"_s}});
    account->answer(
        u"/v1/me"_s,
        QJsonObject{{u"account"_s, QJsonObject{{u"id"_s, u"account-1"_s}, {u"email"_s, u"user@example.test"_s}}}});
    account->answer(u"PublicKey"_s, QJsonObject{{u"public_key"_s, u"key-1"_s}});
    // A new key also changes what later PublicKey calls return, so both actions agree on key-2.
    account->handlers[u"NewKey"_s] = [this](const RequestCall &) {
        account->answer(u"PublicKey"_s, QJsonObject{{u"public_key"_s, u"key-2"_s}});
        return QJsonObject{{u"public_key"_s, u"key-2"_s}};
    };
    account->answer(u"/v1/usage"_s,
                    QJsonObject{{u"device"_s,
                                 QJsonObject{{u"id"_s, u"device-1"_s},
                                             {u"status"_s, u"active"_s},
                                             {u"region"_s, u"ap-southeast-1"_s},
                                             {u"expires"_s, double(clock.now().toSecsSinceEpoch() + 86'400)}}},
                                {u"stale"_s, false}});
    account->answer(
        u"/v1/gateways"_s,
        QJsonObject{
            {u"switch_supported"_s, true},
            {u"gateways"_s,
             QJsonArray{
                 QJsonObject{{u"id"_s, u"ap-southeast-1"_s}, {u"name"_s, u"Singapore"_s}, {u"available"_s, true}},
                 QJsonObject{{u"id"_s, u"eu-central-1"_s}, {u"name"_s, u"Frankfurt"_s}, {u"available"_s, true}}}}});
    account->answer(u"LoadBypass"_s, QJsonObject{{u"networks"_s, QString()}});
    account->answer(u"Prepare"_s, QJsonObject{{u"path"_s, u"/profiles/kavri.conf"_s}});
    // Registration and the device list agree on one device.
    account->handlers[u"/v1/devices"_s] = [](const RequestCall &call) {
        if (call.method == u"POST"_s)
            return QJsonObject{{u"device"_s, QJsonObject{{u"id"_s, u"device-1"_s}}}};
        return QJsonObject{{u"devices"_s,
                            QJsonArray{QJsonObject{{u"id"_s, u"device-1"_s},
                                                   {u"name"_s, u"desk"_s},
                                                   {u"public_key"_s, u"key-1"_s},
                                                   {u"revoked_at"_s, QJsonValue::Null}}}}};
    };
    account->handlers[u"/v1/connections"_s] = [this](const RequestCall &call) {
        const QJsonObject body = call.body.value_or(QJsonObject());
        const QString region = body.value(u"region"_s).toString(u"ap-southeast-1"_s);
        const QString step = body.value(u"switch"_s).toString();
        if (step == u"preview"_s)
            return assignment(u"ready_to_switch"_s, region);
        if (step == u"commit"_s)
            return QJsonObject{{u"status"_s, u"switching"_s}};
        return assignment(u"authorized"_s, region);
    };
}

void ModelHarness::settle()
{
    // Handling one event can post the next, so one pass is not enough for a chain of awaits. The
    // fixed count ends even if events keep coming.
    for (int round = 0; round < 400; ++round)
        QCoreApplication::processEvents();
}

void ModelHarness::runUntil(const std::function<bool()> &condition, const char *what, milliseconds step,
                            milliseconds limit)
{
    milliseconds passed{0};
    settle();
    while (!condition()) {
        // Tested after the condition, so a condition that comes true on the last step still
        // passes. The defaults allow 4,000 steps of 100 ms.
        if (passed >= limit)
            throw WatchdogExpired(std::string(what) + " did not hold in virtual time");
        clock.advance(step);
        passed += step;
        settle();
    }
}

void ModelHarness::pass(milliseconds duration, milliseconds step)
{
    // Moves by whole steps, so it can overshoot: pass(250ms) in 100 ms steps advances 300 ms.
    for (milliseconds passed{0}; passed < duration; passed += step) {
        clock.advance(step);
        settle();
    }
}

void ModelHarness::start()
{
    model->start();
    runUntil([this] { return !model->loading(); }, "start-up");
}

void ModelHarness::connectAndVerify()
{
    // Returns once the model is idle, whether or not the connection succeeded; the test checks the
    // outcome.
    model->connect();
    runUntil([this] { return !model->busy(); }, "connect");
}

} // namespace kavri::test
