// The model and the system's sleep and network news, injected, on the virtual clock.
#include "core/system_events.h"
#include "model_harness.h"

#include <QtTest>

using namespace kavri;
using namespace kavri::test;
using namespace std::chrono_literals;

class VpnModelSystemTest : public QObject
{
    Q_OBJECT

    // A verified connection whose model follows `events`; the phases it shows from now on.
    static void connect(ModelHarness &h, SystemEvents &events, QList<VpnPhase> &phases)
    {
        h.serveSignedInUser();
        h.model->followSystem(events);
        h.start();
        h.connectAndVerify();
        QVERIFY(h.model->isProtected());
        QObject::connect(h.model.get(), &VpnModel::changed, h.model.get(),
                         [&h, &phases] { phases.append(h.model->phase()); });
    }

private Q_SLOTS:
    void aSuspendIsNoLostTunnelAndTheWakeUpReverifies()
    {
        ModelHarness h;
        SystemEvents events;
        QList<VpnPhase> phases;
        connect(h, events, phases);
        const QStringList commandsBefore = h.tunnel->commands;

        Q_EMIT events.suspending();
        h.pumping = false; // nothing runs while the system sleeps; the wall clock jumps on
        h.pass(10min, 1s);
        h.pumping = true;
        Q_EMIT events.resumed();
        const QDateTime wokeUp = QDateTime::fromMSecsSinceEpoch(h.model->nowMs(), Qt::UTC);
        h.pass(2s);

        // Re-verified at once, well before the 15-second upkeep would have come round.
        QVERIFY(h.model->verifiedAt() >= wokeUp);
        QVERIFY(h.model->isProtected());
        QVERIFY2(!phases.contains(VpnPhase::blocked) && !phases.contains(VpnPhase::reconnecting),
                 "the silence of the suspend counted as a lost tunnel");
        QCOMPARE(h.tunnel->commands.count(QStringLiteral("Configure")),
                 commandsBefore.count(QStringLiteral("Configure")));
        QCOMPARE(h.model->reconnectAttempts(), 0);
    }

    void telemetryThatStaysSilentAfterTheWakeUpStillCounts()
    {
        ModelHarness h;
        SystemEvents events;
        QList<VpnPhase> phases;
        connect(h, events, phases);
        Q_EMIT events.suspending();
        h.pumping = false;
        h.pass(5min, 1s);
        Q_EMIT events.resumed();
        h.pass(10s); // telemetry never came back
        QVERIFY(!h.model->isProtected());
        QVERIFY(phases.contains(VpnPhase::blocked));
    }

    void aNetworkChangeReverifiesAtOnce()
    {
        ModelHarness h;
        SystemEvents events;
        QList<VpnPhase> phases;
        connect(h, events, phases);
        h.pass(3s);
        const QDateTime before = h.model->verifiedAt();
        Q_EMIT events.networkChanged();
        const QDateTime changedAt = QDateTime::fromMSecsSinceEpoch(h.model->nowMs(), Qt::UTC);
        h.pass(1s);
        QVERIFY(h.model->verifiedAt() > before);
        QVERIFY(h.model->verifiedAt() >= changedAt);
    }

    void newsDuringAnUpkeepRunsItAgain()
    {
        ModelHarness h;
        SystemEvents events;
        QList<VpnPhase> phases;
        connect(h, events, phases);
        h.tunnel->delays[QStringLiteral("Verify")] = 2s;
        const qsizetype verifiesBefore = h.tunnel->commands.count(QStringLiteral("Verify"));
        Q_EMIT events.networkChanged(); // the network went away
        h.pass(1s);
        QVERIFY(h.model->maintaining());
        Q_EMIT events.networkChanged(); // and came back while the first check ran
        h.runUntil([&h] { return !h.model->maintaining(); }, "the upkeeps");
        QCOMPARE(h.tunnel->commands.count(QStringLiteral("Verify")) - verifiesBefore, 2);
        QVERIFY(h.model->isProtected());
    }

    void newsDuringStartUpWaitsForTheUpkeep()
    {
        ModelHarness h;
        h.serveSignedInUser();
        SystemEvents events;
        h.model->followSystem(events);
        Q_EMIT events.networkChanged(); // before start: the model has no session to keep yet
        Q_EMIT events.resumed();
        h.start();
        QVERIFY(!h.model->busy());
        QVERIFY(!h.model->maintaining());
    }
};

QTEST_GUILESS_MAIN(VpnModelSystemTest)
#include "vpn_model_system_test.moc"
