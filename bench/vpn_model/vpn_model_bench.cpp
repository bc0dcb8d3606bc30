// Client-side costs of the session model, on scripted services that answer at once.
#include "model_harness.h"

#include <QElapsedTimer>
#include <QMetaProperty>
#include <QTest>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Reads every getter once, as a screen rebuild does.
int readEveryGetter(const VpnModel &model)
{
    // Adding the results into one returned sum gives each call a use, so the optimiser has no
    // ground to drop it. Flags and optionals add 0 or 1, strings and lists add their length.
    int sum = int(model.phase()) + model.message().size() + model.loading() + model.busy() + model.verifying() +
        model.signedIn() + model.challengeId().size() + model.email().size() + model.resendAt().isValid() +
        model.resendSeconds() + int(model.gateways().size()) + model.region().has_value() + model.regionName().size() +
        model.activeRegion().has_value() + model.switchSupported() + model.canSwitchLocation() +
        model.switchSelected() + model.account().has_value() + model.connection().has_value() +
        model.usage().has_value() + model.deviceUsage().has_value() + model.usageStale() +
        model.sessionExpiresAt().isValid() + int(model.devices().size()) + model.deviceId().has_value() +
        model.publicKey().has_value() + model.accessIssue().has_value() + model.accessEnded() + model.tunnelUp() +
        model.tunnelWanted() + model.telemetryAvailable() + model.lastSampleAt().isValid() +
        model.verifiedAt().isValid() + model.endingSession() + model.isProtected() + model.canDisconnect() +
        model.canRetryWithKillSwitch() + model.killSwitch().has_value() + model.splitProtection().has_value() +
        int(model.appRouting()) + int(model.bypassNetworks().size()) + model.appSplitEnabled() +
        int(model.appSplitPaths().size()) + model.useAppBypass() + model.canEditBypass() +
        model.locationName(u"eu-central-1"_s).size();
    return sum;
}

} // namespace

// Each slot builds its own harness, so no session state passes from one measurement to the next.
class VpnModelBench : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Signing in and connecting stay outside QBENCHMARK, which repeats only its own block until
    // the timing is good enough. The sum grows over all those rounds.
    void everyGetter()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        h.connectAndVerify();
        QVERIFY(h.model->isProtected());
        int sum = 0;
        QBENCHMARK
        {
            sum += readEveryGetter(*h.model);
        }
        QVERIFY(sum > 0);
    }

    // Measures the same reads on a model that asks the system clock for the time. That model never
    // connects itself: it gets a copy of the harness's connected state, with its times moved to
    // the present.
    void everyGetterOnTheSystemClock()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        h.connectAndVerify();
        // Locals are destroyed in reverse order, so both clocks outlive the model that is built
        // after them.
        SystemClock clock;
        VirtualClock unused;
        VpnModel model(clock, std::make_unique<FakeAccountClient>(unused), std::make_unique<FakeTunnel>(unused));
        VpnModelState &state = VpnModelTestAccess::state(model);
        state = h.state();
        // The copied times were taken on the harness's clock, so they are set to the system
        // clock's present before protection is checked on this model.
        state.verifiedAt = state.lastSampleAt = clock.now();
        // 86,400 seconds are one day, so neither expiry can pass during the measurement. JSON
        // numbers are doubles, hence the cast.
        const double tomorrow = double(clock.now().toSecsSinceEpoch() + 86'400);
        // This is a copy: changing it leaves the state alone until it is inserted again under
        // "device" below.
        QJsonObject device = state.deviceUsage().value();
        device[u"expires"_s] = tomorrow;
        state.usage->insert(u"device"_s, device);
        state.connection->insert(u"expires"_s, tomorrow);
        QVERIFY(model.isProtected());
        int sum = 0;
        QBENCHMARK
        {
            sum += readEveryGetter(model);
        }
        QVERIFY(sum > 0);
        model.dispose();
    }

    // Goes through the meta-object, so the cost of wrapping each value in a QVariant is part of
    // the result. propertyOffset() skips the properties inherited from base classes.
    void everyPropertyAsQmlReadsThem()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        h.connectAndVerify();
        const QMetaObject *meta = h.model->metaObject();
        int valid = 0;
        QBENCHMARK
        {
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
                valid += meta->property(i).read(h.model.get()).isValid();
        }
        QVERIFY(valid > 0);
    }

    // Hands samples straight to the model through the test access, so the fake tunnel's delivery
    // is not measured, but the listeners' reads are.
    void telemetrySample()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        h.connectAndVerify();
        // Listeners like the screens and the tray: each reads a few getters.
        int seen = 0;
        // A connection to a lambda without a context object is direct: all four run inside the
        // emit, and so inside the measured block.
        for (int listener = 0; listener < 4; ++listener)
            QObject::connect(h.model.get(), &VpnModel::changed, [&] {
                seen += h.model->isProtected() + int(h.model->phase()) + h.model->canDisconnect() + h.model->busy();
            });
        // Taken once; the loop then moves only the two counters. After three rounds they stand
        // 4,500 and 2,700 bytes above the start.
        TrafficSample sample = h.tunnel->currentSample(h.clock.now());
        QBENCHMARK
        {
            sample.received += 1500;
            sample.sent += 900;
            VpnModelTestAccess::sample(*h.model, sample);
        }
        // Above zero only if a listener ran, which shows that the samples did make the model emit
        // changed.
        QVERIFY(seen > 0);
    }

    // Times by hand instead of with QBENCHMARK, because each run needs a fresh, signed-in harness
    // whose setup must stay out of the figure.
    void connectClientSide()
    {
        // Every service answers at once and no sleep is taken: all of the time is the model's own.
        QList<qint64> nanoseconds;
        for (int run = 0; run < 21; ++run) {
            ModelHarness h;
            h.serveSignedInUser();
            h.start();
            // Telemetry reports the new tunnel as soon as it is configured.
            h.tunnel->onCommand = [&h](const QString &command) {
                if (command == u"Configure"_s)
                    h.tunnel->push(h.tunnel->currentSample(h.clock.now()));
            };
            QElapsedTimer timer;
            timer.start();
            h.model->connect();
            // The model moves on only while events are processed here. Advancing the harness's
            // clock ends a pending sleep without spending the real time that it stands for.
            while (!h.model->isProtected()) {
                QCoreApplication::processEvents();
                // The only sleep is the wait for the tunnel's first sample: a service's wait, skipped.
                if (h.clock.pendingSleeps() > 0)
                    h.clock.advance(200ms);
            }
            nanoseconds.append(timer.nsecsElapsed());
        }
        // The median is read by position, so the list must be sorted first: with 21 runs, index 10
        // has ten values on either side.
        std::sort(nanoseconds.begin(), nanoseconds.end());
        qInfo("connect to protected, client side: median %.3f ms over %lld runs",
              double(nanoseconds.at(nanoseconds.size() / 2)) / 1e6, qlonglong(nanoseconds.size()));
    }

    // The model is signed in but not connected here, so this is the cost of a refresh without a
    // tunnel.
    void refreshClientSide()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        QBENCHMARK
        {
            auto refresh = h.model->refresh();
            while (!refresh.isReady())
                QCoreApplication::processEvents();
        }
    }
};

QTEST_GUILESS_MAIN(VpnModelBench)
#include "vpn_model_bench.moc"
