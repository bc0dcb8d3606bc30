/*
 * Checks how a QNetworkInformation reachability becomes an optional yes or no about the internet,
 * one table row per state.
 */
#include "internet_connectivity.h"

#include <QtTest>

using namespace kavri;

using Reachability = QNetworkInformation::Reachability;

class InternetConnectivityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromReachability_data()
    {
        QTest::addColumn<Reachability>("reachability");
        QTest::addColumn<int>("reading"); // -1: no value
        QTest::newRow("online") << Reachability::Online << 1;
        QTest::newRow("disconnected") << Reachability::Disconnected << 0;
        // Only the internet counts: a local network or a site alone is no connection.
        QTest::newRow("local network only") << Reachability::Local << 0;
        QTest::newRow("site only") << Reachability::Site << 0;
        QTest::newRow("the platform cannot tell") << Reachability::Unknown << -1;
    }
    void fromReachability()
    {
        QFETCH(Reachability, reachability);
        QFETCH(int, reading);
        const std::optional<bool> read = internetFromReachability(reachability);
        // The int keeps three outcomes apart: true gives 1, false gives 0 and an empty optional
        // gives -1. Comparing plain bools would let an unknown state pass as offline.
        QCOMPARE(read.has_value() ? int(*read) : -1, reading);
    }
};

// Nothing here draws, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(InternetConnectivityTest)
#include "internet_connectivity_test.moc"
