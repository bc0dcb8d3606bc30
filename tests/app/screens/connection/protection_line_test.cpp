/*
 * Checks the one line of text that protectionLine() makes from two optional flags, split
 * protection and the kill switch. Each flag can be on, off or unknown, and the rows fix which one
 * decides the text. The test writes both flags into a signed-in fixture and compares the result.
 */
#include "screen_state.h"
#include "screens/connection/protection_line.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::VpnModelState;
using kavri::test::ScreenState;

class ProtectionLineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void line_data()
    {
        QTest::addColumn<std::optional<bool>>("splitProtection");
        QTest::addColumn<std::optional<bool>>("killSwitch");
        QTest::addColumn<QString>("line");
        // An empty optional stands for a status that could not be determined, which is different
        // from false.
        const std::optional<bool> unknown;
        // Both flags are on, so this row settles the precedence.
        QTest::newRow("split protection wins")
            << std::optional(true) << std::optional(true) << u"Split tunneling protection on"_s;
        QTest::newRow("kill switch on") << std::optional(false) << std::optional(true)
                                        << u"Persistent kill switch on"_s;
        // An unknown split status does not hide a kill switch that is known to be on.
        QTest::newRow("kill switch on, split unknown")
            << unknown << std::optional(true) << u"Persistent kill switch on"_s;
        QTest::newRow("kill switch off") << std::optional(false) << std::optional(false)
                                         << u"Persistent kill switch off"_s;
        // An unknown kill switch must not be reported as off.
        QTest::newRow("kill switch unknown") << std::optional(false) << unknown << u"Firewall status unknown"_s;
    }

    void line()
    {
        QFETCH(std::optional<bool>, splitProtection);
        QFETCH(std::optional<bool>, killSwitch);
        QFETCH(QString, line);
        const ScreenState fixture = ScreenState::signedIn().with([&](VpnModelState &s) {
            s.splitProtection = splitProtection;
            s.killSwitch = killSwitch;
        });
        QCOMPARE(kavri::protectionLine(fixture.state), line);
    }
};

QTEST_GUILESS_MAIN(ProtectionLineTest)
#include "protection_line_test.moc"
