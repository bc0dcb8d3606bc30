/*
 * Pins the words that pass between the tunnel's clients and services: command names, the answers
 * about kill switch and split tunnelling, and the names of the app routing states. Names are
 * checked in both directions against literal tables, so a renamed or reordered enumerator fails
 * here. The answers are checked from fixed texts and then by feeding the services' own words to
 * the clients' readers.
 */
#include "protocol/tunnel_commands.h"

#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using kavri::AppRoutingState;
using kavri::TunnelCommand;

class TunnelCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandTable()
    {
        // The position in this list is the enumerator's number: Configure is 0 and
        // DisableKillSwitch is 7. A new command needs its name here at the same position.
        const QStringList table{u"Configure"_s,   u"Disconnect"_s,       u"EndSession"_s,       u"KillSwitchStatus"_s,
                                u"SplitStatus"_s, u"AppRoutingStatus"_s, u"EnableKillSwitch"_s, u"DisableKillSwitch"_s};
        QCOMPARE(kavri::tunnelCommandNames(), table);
        for (int member = 0; member < table.size(); ++member) {
            QCOMPARE(kavri::tunnelCommandName(TunnelCommand(member)), table[member]);
            QCOMPARE(kavri::tunnelCommandFromName(table[member]), std::optional(TunnelCommand(member)));
        }
        // Matching is exact: case counts, nothing is trimmed, and the end of a name such as
        // KillSwitchStatus is not enough.
        for (const QString &name : {u"configure"_s, u"Configure "_s, u"Status"_s, QString()})
            QCOMPARE(kavri::tunnelCommandFromName(name), std::nullopt);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("killSwitchOn");
        QTest::addColumn<bool>("split");
        QTest::newRow("on") << u"on"_s << true << false;
        // Answers, unlike command names, may carry white space around them. Case still counts, and
        // an unknown word reads as false in both readers.
        QTest::newRow("on with white space") << u" on\r\n"_s << true << false;
        QTest::newRow("capital On") << u"On"_s << false << false;
        QTest::newRow("ON") << u"ON"_s << false << false;
        QTest::newRow("off") << u"off"_s << false << false;
        QTest::newRow("split") << u"split\n"_s << false << true;
        QTest::newRow("Split") << u"Split"_s << false << false;
        QTest::newRow("full") << u"full"_s << false << false;
        QTest::newRow("empty") << QString() << false << false;
    }

    void answers()
    {
        QFETCH(QString, answer);
        // QTEST compares with the column of that name in the current row, so no QFETCH is needed
        // for it.
        QTEST(kavri::killSwitchAnswerIsOn(answer), "killSwitchOn");
        QTEST(kavri::splitAnswerIsSplit(answer), "split");
    }

    void servicesAnswerInTheClientsWords()
    {
        QVERIFY(kavri::killSwitchAnswerIsOn(kavri::killSwitchAnswer(true)));
        QVERIFY(!kavri::killSwitchAnswerIsOn(kavri::killSwitchAnswer(false)));
        QVERIFY(kavri::splitAnswerIsSplit(kavri::splitAnswer(true)));
        QVERIFY(!kavri::splitAnswerIsSplit(kavri::splitAnswer(false)));
    }

    void routingStateNames()
    {
        const QStringList names{u"disabled"_s, u"unavailable"_s, u"ready"_s, u"active"_s, u"paused"_s};
        for (int member = 0; member < names.size(); ++member) {
            QCOMPARE(kavri::appRoutingStateName(AppRoutingState(member)), names[member]);
            QCOMPARE(kavri::appRoutingStateFromName(names[member]), AppRoutingState(member));
        }
        // An unknown state name throws, where an unknown command name gives an empty optional. The
        // line end is not trimmed either.
        for (const QString &name : {u"Ready"_s, u"ready\n"_s, QString()})
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, kavri::appRoutingStateFromName(name));
    }
};

QTEST_GUILESS_MAIN(TunnelCommandsTest)
#include "tunnel_commands_test.moc"
