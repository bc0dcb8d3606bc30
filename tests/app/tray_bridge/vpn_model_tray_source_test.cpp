/*
 * Checks that kavri::trayPhase folds the seven VPN phases listed here into four tray phases. The
 * three phases on the way up all become starting, while reconnecting keeps a phase of its own.
 */
#include "tray_bridge/vpn_model_tray_source.h"

#include <QtTest>

using namespace kavri;

Q_DECLARE_METATYPE(kavri::VpnPhase)
Q_DECLARE_METATYPE(kavri::TrayPhase)

class VpnModelTraySourceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void phases_data()
    {
        QTest::addColumn<VpnPhase>("phase");
        QTest::addColumn<TrayPhase>("trayPhase");
        QTest::newRow("disconnected") << VpnPhase::disconnected << TrayPhase::idle;
        QTest::newRow("authorizing") << VpnPhase::authorizing << TrayPhase::starting;
        QTest::newRow("connecting") << VpnPhase::connecting << TrayPhase::starting;
        QTest::newRow("verifying") << VpnPhase::verifying << TrayPhase::starting;
        QTest::newRow("reconnecting") << VpnPhase::reconnecting << TrayPhase::reconnecting;
        QTest::newRow("connected") << VpnPhase::connected << TrayPhase::engaged;
        // Blocked maps to engaged exactly as connected does.
        QTest::newRow("blocked") << VpnPhase::blocked << TrayPhase::engaged;
    }

    void phases()
    {
        QFETCH(VpnPhase, phase);
        QFETCH(TrayPhase, trayPhase);
        // The function needs its namespace here, because the local trayPhase fetched above hides
        // it.
        QCOMPARE(kavri::trayPhase(phase), trayPhase);
    }
};

QTEST_GUILESS_MAIN(VpnModelTraySourceTest)
#include "vpn_model_tray_source_test.moc"
