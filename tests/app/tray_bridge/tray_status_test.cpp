/*
 * Checks how the tray turns model views and internet readings into a menu action, a state and
 * notices. trayActions depends on the view alone, while TrayStatus remembers the last state, the
 * last known kill switch, whether protection was verified and the settled internet reading. Order
 * therefore matters: the tests feed readings and views in sequence and compare the result after
 * each one. A notice comes from the difference between a view and that remembered reference, which
 * loading and busy views leave unchanged.
 */
#include "tray_bridge/tray_status.h"
#include "tray_fixtures.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace kavri::test;

namespace {

// One thing that happens to a TrayStatus: a raw internet reading, or an update from the model.
struct Step
{
    // Selects which of the two other members counts: reading when true, view when false.
    bool isReading = false;
    // Empty is a value of its own here: the host could not tell.
    std::optional<bool> reading;
    TrayModelView view;
};

Step reads(std::optional<bool> reading)
{
    return {true, reading, {}};
}

Step sees(TrayModelView view)
{
    return {false, std::nullopt, view};
}

// Every notice the tray can give, written out as the user reads it.
TrayNotice noticeNamed(const QString &row)
{
    // Keyed by the short names that the rows of notices_data use. The last member says whether the
    // notice leads to Settings.
    static const QHash<QString, TrayNotice> notices{
        {QStringLiteral("blocking"),
         {QStringLiteral("Kill switch is blocking internet access"),
          QStringLiteral("Reconnect to Kavri VPN or open Settings to allow direct access."), true}},
        {QStringLiteral("offline, kill switch on"),
         {QStringLiteral("No internet access"),
          QStringLiteral("The system reports no internet access. Check the kill switch in Settings."), true}},
        {QStringLiteral("offline"),
         {QStringLiteral("No internet access"),
          QStringLiteral("The system reports no internet access. Check Wi-Fi or Ethernet."), false}},
        {QStringLiteral("active"),
         {QStringLiteral("VPN active"), QStringLiteral("Your Kavri VPN connection is verified."), false}},
        {QStringLiteral("kill switch on"),
         {QStringLiteral("Persistent kill switch is on"),
          QStringLiteral("It blocks direct internet access if the VPN disconnects."), true}},
        {QStringLiteral("interrupted"),
         {QStringLiteral("VPN connection interrupted"),
          QString::fromUtf8("Kavri VPN can\u2019t verify protection. Open the app for details."), false}},
    };
    // An unknown or empty name gives a default TrayNotice. A notice that a row did not expect is
    // then compared with empty texts and fails.
    return notices.value(row);
}

// Letters other than t and f, such as the n in the tables, mean that the host cannot tell.
std::optional<bool> readingFromLetter(QChar letter)
{
    if (letter == u't')
        return true;
    if (letter == u'f')
        return false;
    return std::nullopt;
}

// Writes a settled value as one character, so that a whole sequence can be compared as a string.
QChar letterOf(std::optional<bool> value)
{
    return value ? (*value ? u't' : u'f') : u'-';
}

} // namespace

// Needed to use these types as test data columns.
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(std::optional<bool>)

class TrayStatusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuActions_data()
    {
        QTest::addColumn<TrayModelView>("model");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("enabled");

        // idleView() leaves signedIn at its default. The signed-out row below uses it unchanged
        // and gets the same action, but disabled.
        TrayModelView signedIn = idleView();
        signedIn.signedIn = true;
        QTest::newRow("signed in, no tunnel") << signedIn << u"connect"_s << true;
        QTest::newRow("signed out") << idleView() << u"connect"_s << false;
        TrayModelView loading = signedIn;
        loading.loading = true;
        QTest::newRow("starting up") << loading << u"connect"_s << false;
        // protectedView() does not set signedIn, and disconnecting is still offered: canDisconnect
        // decides here.
        QTest::newRow("protected") << protectedView() << u"disconnect"_s << true;
        // phaseView() inherits canDisconnect from the protected view, so the action stays
        // disconnect and busy merely disables it.
        QTest::newRow("connecting: busy") << phaseView(TrayPhase::starting, true) << u"disconnect"_s << false;
        // The kill switch blocks with no tunnel: there is nothing to disconnect.
        QTest::newRow("blocking") << blockingView() << u"connect"_s << false;
    }
    void menuActions()
    {
        QFETCH(TrayModelView, model);
        QFETCH(QString, action);
        QFETCH(bool, enabled);
        // Set here and not in the table, because the location must pass through unchanged in each
        // row.
        model.location = u"Singapore"_s;
        QCOMPARE(trayActions(model), (TrayActions{action, enabled, u"Singapore"_s}));
    }

    // Lists the rules in order of priority: protected, blocking, offline, connecting, unverified,
    // inactive. Several rows satisfy two rules at once to show which one wins. The last column is
    // the internet value after the update, since some states clear it.
    void stateRules_data()
    {
        QTest::addColumn<TrayModelView>("view");
        QTest::addColumn<std::optional<bool>>("internet");
        QTest::addColumn<TrayState>("state");
        QTest::addColumn<std::optional<bool>>("internetAfter");

        const std::optional<bool> unknown;
        // The variants down to tunnelUp start from a view that blocks and change what would make
        // the blocking rule fail or lose, so the expected state shows which condition mattered.
        TrayModelView protectedAndBlocking = blockingView();
        protectedAndBlocking.isProtected = true;
        TrayModelView splitUnknown = blockingView();
        // Unknown must not be taken for off: blocking may be claimed just when split protection is
        // known to be off.
        splitUnknown.splitProtection = std::nullopt;
        TrayModelView noTelemetry = blockingView();
        noTelemetry.telemetryAvailable = false;
        TrayModelView tunnelUp = blockingView();
        tunnelUp.tunnelUp = true;
        tunnelUp.phase = TrayPhase::engaged;
        TrayModelView splitProtectionOn = idleView();
        // The phase remains idle and just canDisconnect is set, which alone is enough for
        // unverified instead of inactive.
        splitProtectionOn.canDisconnect = true;

        // Besides winning, the active state drops the settled offline value, so the internet has
        // to be read anew afterwards.
        QTest::newRow("protected wins over blocking and offline")
            << protectedAndBlocking << std::optional<bool>(false) << TrayState::active << unknown;
        QTest::newRow("blocking wins over offline and clears the reading")
            << blockingView() << std::optional<bool>(false) << TrayState::killSwitchBlocking << unknown;
        QTest::newRow("split protection unknown is not blocking")
            << splitUnknown << std::optional<bool>(false) << TrayState::offline << std::optional<bool>(false);
        QTest::newRow("no telemetry is not blocking") << noTelemetry << unknown << TrayState::inactive << unknown;
        QTest::newRow("a tunnel up is not blocking") << tunnelUp << unknown << TrayState::unverified << unknown;
        // Offline ranks above connecting, and here the settled value is kept, unlike under active
        // or blocking.
        QTest::newRow("offline wins over connecting") << phaseView(TrayPhase::starting) << std::optional<bool>(false)
                                                      << TrayState::offline << std::optional<bool>(false);
        QTest::newRow("starting is connecting") << phaseView(TrayPhase::starting) << std::optional<bool>(true)
                                                << TrayState::connecting << std::optional<bool>(true);
        QTest::newRow("reconnecting is connecting")
            << phaseView(TrayPhase::reconnecting) << unknown << TrayState::connecting << unknown;
        QTest::newRow("engaged but not verified") << unverifiedView() << unknown << TrayState::unverified << unknown;
        QTest::newRow("idle but something to disconnect")
            << splitProtectionOn << unknown << TrayState::unverified << unknown;
        QTest::newRow("nothing engaged") << idleView() << std::optional<bool>(true) << TrayState::inactive
                                         << std::optional<bool>(true);
        // A default view must give a state as well, since the tray has an icon to show before the
        // model has loaded.
        QTest::newRow("a loading model still has a state")
            << TrayModelView{} << unknown << TrayState::inactive << unknown;
    }

    void stateRules()
    {
        QFETCH(TrayModelView, view);
        QFETCH(std::optional<bool>, internet);
        QFETCH(TrayState, state);
        QFETCH(std::optional<bool>, internetAfter);

        TrayStatus status;
        // A value settles after two equal readings, so one call would leave it unknown. For an
        // empty reading the second call changes nothing.
        status.readInternet(internet);
        status.readInternet(internet);
        // Checked before update(), which may clear the value.
        QCOMPARE(status.internet(), internet);
        const TrayStatus::Update update = status.update(view);
        QCOMPARE(update.state, state);
        QCOMPARE(status.internet(), internetAfter);
    }

    // Both views differ from the idle reference in state and kill switch, so each would raise a
    // notice if it were not loading or busy.
    void loadingAndBusyLeaveTheReferenceAlone_data()
    {
        QTest::addColumn<TrayModelView>("view");
        QTest::addColumn<TrayState>("state");
        TrayModelView loadingProtected = protectedView(true);
        loadingProtected.loading = true;
        TrayModelView busyBlocking = blockingView();
        busyBlocking.busy = true;
        QTest::newRow("loading") << loadingProtected << TrayState::active;
        QTest::newRow("busy") << busyBlocking << TrayState::killSwitchBlocking;
    }

    void loadingAndBusyLeaveTheReferenceAlone()
    {
        QFETCH(TrayModelView, view);
        QFETCH(TrayState, state);
        TrayStatus status;
        // Sets the reference: inactive, kill switch off, not protected. The checks at the end
        // expect exactly this again.
        status.update(idleView(false));
        status.readInternet(true);
        status.readInternet(true);

        // The state is still reported for the icon, although it is not remembered. The settled
        // online value survives the loading row but not the blocking one.
        const TrayStatus::Update update = status.update(view);
        QCOMPARE(update.state, state);
        QVERIFY(!update.notice);
        QCOMPARE(status.lastState(), TrayState::inactive);
        QCOMPARE(status.lastKillSwitch(), false);
        QVERIFY(!status.wasProtected());
        // The blocking rule's reset happens before the early return.
        QCOMPARE(status.internet(), state == TrayState::killSwitchBlocking ? std::nullopt : std::optional<bool>(true));
    }

    void notices_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("notices"); // one per update; empty: no notice
        QTest::addColumn<bool>("wasProtected");

        const TrayModelView fresh;
        // With split protection unknown the blocking rule does not apply, so the state stays
        // inactive and the change of the kill switch can be seen by itself.
        TrayModelView killSwitchOnNotBlocking = idleView(true);
        killSwitchOnNotBlocking.splitProtection = std::nullopt;
        TrayModelView busyKillSwitchOn = killSwitchOnNotBlocking;
        busyKillSwitchOn.busy = true;
        TrayModelView busyProtected = protectedView();
        busyProtected.busy = true;
        // Split protection is made unknown here as well, so what differs from protectedView() is
        // the lost verification, the kill switch and that one value.
        TrayModelView unverifiedKillSwitchOn = unverifiedView(true);
        unverifiedKillSwitchOn.splitProtection = std::nullopt;

        QTest::newRow("first update while loading") << QList<Step>{sees(fresh)} << QStringList{""} << false;
        // Notices follow a change of state: the third view is the same as the second and stays
        // silent.
        QTest::newRow("kill switch blocking, once")
            << QList<Step>{sees(idleView()), sees(blockingView()), sees(blockingView())}
            << QStringList{"", "blocking", ""} << false;
        // The two true readings settle online. The first false changes nothing, so the second view
        // is silent, and the second false settles offline, which the third view announces once.
        QTest::newRow("offline needs two false readings")
            << QList<Step>{reads(true),      reads(true),  sees(idleView()), reads(false),
                           sees(idleView()), reads(false), sees(idleView()), sees(idleView())}
            << QStringList{"", "", "offline", ""} << false;
        // This is the very first update, so going offline is announced even without an earlier
        // state. The kill switch selects the text that leads to Settings.
        QTest::newRow("offline with the kill switch on points to Settings")
            << QList<Step>{reads(false), reads(false), sees(killSwitchOnNotBlocking)}
            << QStringList{"offline, kill switch on"} << false;
        QTest::newRow("verified") << QList<Step>{sees(idleView()), sees(protectedView()), sees(protectedView())}
                                  << QStringList{"", "active", ""} << true;
        // The two busy views report connecting and active but are not remembered. The last view is
        // therefore compared with inactive, and the protection is announced when the action ends.
        // Remembering the busy active state would swallow that notice.
        QTest::newRow("connecting from inactive compares with the state before the action")
            << QList<Step>{sees(idleView()), sees(phaseView(TrayPhase::starting, true)), sees(busyProtected),
                           sees(protectedView())}
            << QStringList{"", "", "", "active"} << true;
        QTest::newRow("kill switch turned on while idle")
            << QList<Step>{sees(idleView(false)), sees(killSwitchOnNotBlocking), sees(killSwitchOnNotBlocking)}
            << QStringList{"", "kill switch on", ""} << false;
        // Turning on needs a known earlier value of off. A kill switch that is on when first seen
        // has been on before, so nothing is announced.
        QTest::newRow("first known kill switch on at start-up")
            << QList<Step>{sees(fresh), sees(killSwitchOnNotBlocking)} << QStringList{"", ""} << false;
        // The unknown value does not overwrite the stored off, so off, unknown, on still counts as
        // turned on.
        QTest::newRow("an unknown kill switch in between keeps the last known one")
            << QList<Step>{sees(idleView(false)), sees(idleView(std::nullopt)), sees(killSwitchOnNotBlocking)}
            << QStringList{"", "", "kill switch on"} << false;
        // The busy view is not stored, so the change is not lost but announced by the first view
        // after the action.
        QTest::newRow("kill switch turned on during an action")
            << QList<Step>{sees(idleView(false)), sees(busyKillSwitchOn), sees(killSwitchOnNotBlocking)}
            << QStringList{"", "", "kill switch on"} << false;
        // The interruption uses up the memory of having been protected, so the reconnecting that
        // follows is not a second one.
        QTest::newRow("interrupted once, not again when reconnecting")
            << QList<Step>{sees(protectedView()), sees(unverifiedView()), sees(phaseView(TrayPhase::reconnecting))}
            << QStringList{"active", "interrupted", ""} << false;
        QTest::newRow("reconnecting straight after protection")
            << QList<Step>{sees(protectedView()), sees(phaseView(TrayPhase::reconnecting))}
            << QStringList{"active", "interrupted"} << false;
        // Starting raises nothing but keeps the memory of protection. If the tunnel then ends up
        // unverified, the interruption is announced late, not dropped.
        QTest::newRow("connecting that is not reconnecting is no interruption yet")
            << QList<Step>{sees(protectedView()), sees(phaseView(TrayPhase::starting)), sees(unverifiedView())}
            << QStringList{"active", "", "interrupted"} << false;
        // A disconnect ends in inactive, which clears the memory silently. The unverified view
        // after it has no protection left to lose.
        QTest::newRow("disconnect with the kill switch off")
            << QList<Step>{sees(protectedView()), sees(idleView()), sees(unverifiedView())}
            << QStringList{"active", "", ""} << false;
        // The kill switch was already on under the first view, so it is the new blocking state
        // that is announced, not a change of the switch or an interruption.
        QTest::newRow("disconnect with the kill switch on and telemetry running")
            << QList<Step>{sees(protectedView(true)), sees(blockingView())} << QStringList{"active", "blocking"}
            << false;
        // An update gives at most one notice. The kill switch is stored as on all the same, so the
        // third view does not bring up the notice that lost.
        QTest::newRow("verified wins over kill switch turned on")
            << QList<Step>{sees(idleView(false)), sees(protectedView(true)), sees(protectedView(true))}
            << QStringList{"", "active", ""} << true;
        // Both the switch and the lost protection changed in the second view. The losing
        // interruption is not made up for later, and wasProtected ends false.
        QTest::newRow("kill switch turned on wins over interrupted")
            << QList<Step>{sees(protectedView(false)), sees(unverifiedKillSwitchOn), sees(unverifiedKillSwitchOn)}
            << QStringList{"active", "kill switch on", ""} << false;
    }

    // Replays the steps on one TrayStatus and collects a name for each update, empty when there
    // was no notice.
    void notices()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, notices);
        QFETCH(bool, wasProtected);

        TrayStatus status;
        QStringList seen;
        // Repeats the rule for the reference independently, and is empty until a view that is
        // neither loading nor busy has been seen.
        std::optional<TrayState> lastState;
        for (const Step &step : steps) {
            if (step.isReading) {
                // Readings take effect at the next update, so they add no entry to seen.
                status.readInternet(step.reading);
                continue;
            }
            const TrayStatus::Update update = status.update(step.view);
            if (!step.view.loading && !step.view.busy)
                lastState = update.state;
            QCOMPARE(status.lastState(), lastState);
            if (!update.notice) {
                seen.append(QString());
                continue;
            }
            // seen.size() is the index of the current update. The bounds check lets a list that is
            // too short fail in the comparison below instead of reading past its end.
            const QString name = seen.size() < notices.size() ? notices[seen.size()] : QString();
            QCOMPARE(*update.notice, noticeNamed(name));
            // The comparison has passed, so the expected name stands for the notice actually seen.
            seen.append(name);
        }
        // Finds what the loop cannot: a notice that was expected but did not come leaves an empty
        // entry where a name should be.
        QCOMPARE(seen, notices);
        QCOMPARE(status.wasProtected(), wasProtected);
    }

    void readingsSettle_data()
    {
        QTest::addColumn<QString>("readings"); // t true, f false, n cannot tell
        QTest::addColumn<QString>("settled");  // after each reading; - unknown
        QTest::newRow("the first true leaves it unknown") << "t"
                                                          << "-";
        QTest::newRow("the second true settles it") << "tt"
                                                    << "-t";
        // A single false is not enough to leave online, so one failed reading does not make the
        // tray flicker.
        QTest::newRow("one false after online stays online") << "ttf"
                                                             << "-tt";
        QTest::newRow("two false go offline") << "ttff"
                                              << "-ttf";
        // Losing the ability to tell does not wait for a second reading: the old value is dropped
        // straight away.
        QTest::newRow("cannot tell clears it at once") << "ttn"
                                                       << "-t-";
        // The empty reading also breaks the pair: the true after it counts as the first again and
        // the next one settles.
        QTest::newRow("after cannot tell a value needs two readings") << "ttntt"
                                                                      << "-t--t";
        // No two neighbouring readings are equal, so nothing settles however long this goes on.
        QTest::newRow("alternating never settles") << "tftf"
                                                   << "----";
        // The first f leaves it unknown and the second settles offline. The first t keeps offline,
        // and the second t brings it back online.
        QTest::newRow("back online takes two readings") << "ffttt"
                                                        << "-fftt";
        QTest::newRow("a host that can never tell") << "nnnn"
                                                    << "----";
    }

    void readingsSettle()
    {
        QFETCH(QString, readings);
        QFETCH(QString, settled);
        TrayStatus status;
        QString seen;
        for (const QChar letter : readings) {
            status.readInternet(readingFromLetter(letter));
            // lastReading() is the raw value and changes at once, while internet() waits for it to
            // settle.
            QCOMPARE(status.lastReading(), readingFromLetter(letter));
            seen.append(letterOf(status.internet()));
        }
        QCOMPARE(seen, settled);
    }

    // Fixes the names as literal strings, because the host gets the state as text. Renaming an
    // enumerator must not change what is sent.
    void stateNamesOnTheChannel()
    {
        const QStringList names{trayStateName(TrayState::active),     trayStateName(TrayState::killSwitchBlocking),
                                trayStateName(TrayState::offline),    trayStateName(TrayState::unverified),
                                trayStateName(TrayState::connecting), trayStateName(TrayState::inactive)};
        // Compared by position, so both lists must keep the same order of states.
        QCOMPARE(names,
                 (QStringList{"active", "killSwitchBlocking", "offline", "unverified", "connecting", "inactive"}));
    }
};

QTEST_GUILESS_MAIN(TrayStatusTest)
#include "tray_status_test.moc"
