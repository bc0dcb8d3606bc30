/*
 * Checks how one status update from the app becomes what the tray shows: icon and tooltip,
 * notification, and menu. The rows build a channel value with update() and hand it to
 * readTrayUpdate(). The three parts come from the same map but are tested apart, so a row of one
 * group says nothing about the others. A map with unusable or missing entries still reads, with
 * defaults in their place, while a value that is no map gives no update at all.
 */
#include "tray_presentation.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;

// QFETCH and addColumn carry the columns through QVariant, so these types have to be known as
// metatypes, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(kavri::TrayIconKind)
Q_DECLARE_METATYPE(std::optional<kavri::TrayMenuCommand>)

namespace {

// Puts in all five entries in every case: a title or message left out by the caller is present as
// null, not missing. A map without a state or kill switch is seen only in the "empty map" row.
ChannelValue update(ChannelValue state, ChannelValue killSwitch, ChannelValue title = {}, ChannelValue message = {},
                    ChannelValue settings = false)
{
    return ChannelMap{{u"state"_s, state},
                      {u"killSwitch"_s, killSwitch},
                      {u"title"_s, title},
                      {u"message"_s, message},
                      {u"settings"_s, settings}};
}

} // namespace

class TrayPresentationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placeholderUntilTheFirstUpdate()
    {
        QCOMPARE(placeholderPresentation(),
                 (TrayPresentation{TrayIconKind::inactive, u"Kavri VPN - Checking status"_s}));
    }

    void iconAndTooltip_data()
    {
        QTest::addColumn<ChannelValue>("argument");
        QTest::addColumn<TrayIconKind>("icon");
        QTest::addColumn<QString>("tooltip");

        QTest::newRow("active") << update(u"active"_s, false) << TrayIconKind::active << u"Kavri VPN - VPN active"_s;
        // The suffix follows the state's own text after a bar. In these rows it depends on the
        // kill switch flag alone, whatever the icon; the blocking state below is the exception.
        QTest::newRow("active, kill switch on")
            << update(u"active"_s, true) << TrayIconKind::active << u"Kavri VPN - VPN active | Kill switch on"_s;
        // The longest tooltip: the blocking text already says it, so no suffix.
        QTest::newRow("blocking, kill switch on") << update(u"killSwitchBlocking"_s, true) << TrayIconKind::attention
                                                  << u"Kavri VPN - Kill switch is blocking internet access"_s;
        QTest::newRow("offline") << update(u"offline"_s, false) << TrayIconKind::attention
                                 << u"Kavri VPN - No internet access"_s;
        QTest::newRow("offline, kill switch on") << update(u"offline"_s, true) << TrayIconKind::attention
                                                 << u"Kavri VPN - No internet access | Kill switch on"_s;
        QTest::newRow("unverified") << update(u"unverified"_s, false) << TrayIconKind::attention
                                    << u"Kavri VPN - Protection unverified"_s;
        // Connecting already takes the attention icon, so a connect that starts from inactive and
        // succeeds passes through all three icons.
        QTest::newRow("connecting, kill switch on") << update(u"connecting"_s, true) << TrayIconKind::attention
                                                    << u"Kavri VPN - Checking VPN connection | Kill switch on"_s;
        QTest::newRow("inactive") << update(u"inactive"_s, false) << TrayIconKind::inactive
                                  << u"Kavri VPN - VPN inactive"_s;
        QTest::newRow("inactive, kill switch on")
            << update(u"inactive"_s, true) << TrayIconKind::inactive << u"Kavri VPN - VPN inactive | Kill switch on"_s;
        // An unknown state falls back to the inactive icon and text, yet a notice that comes with
        // the same state is expected to be a warning, as notification_data() shows.
        QTest::newRow("unknown state") << update(u"sleeping"_s, false) << TrayIconKind::inactive
                                       << u"Kavri VPN - VPN inactive"_s;
        QTest::newRow("names are case-sensitive")
            << update(u"Active"_s, false) << TrayIconKind::inactive << u"Kavri VPN - VPN inactive"_s;
        // Entries are read by type, without conversion: the number 1 is no state name, and the
        // text "true" does not bring up the kill switch suffix.
        QTest::newRow("state not a text, kill switch not a truth value")
            << update(qint32(1), u"true"_s) << TrayIconKind::inactive << u"Kavri VPN - VPN inactive"_s;
        // An empty map is still a map, so it must give an update made of defaults. The values that
        // give none are in notAMapIsRejected_data().
        QTest::newRow("empty map") << ChannelValue(ChannelMap{}) << TrayIconKind::inactive
                                   << u"Kavri VPN - VPN inactive"_s;
    }
    void iconAndTooltip()
    {
        QFETCH(ChannelValue, argument);
        QFETCH(TrayIconKind, icon);
        QFETCH(QString, tooltip);
        const std::optional<TrayUpdate> read = readTrayUpdate(argument);
        // Ends the test here when there is no update, because the next line dereferences it.
        QVERIFY(read);
        QCOMPARE(read->presentation, (TrayPresentation{icon, tooltip}));
    }

    void notification_data()
    {
        QTest::addColumn<ChannelValue>("argument");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("settings");

        QTest::newRow("active: information")
            << update(u"active"_s, false, u"VPN active"_s, u"Your Kavri VPN connection is verified."_s) << true
            << u"VPN active"_s << u"Your Kavri VPN connection is verified."_s << false << false;
        QTest::newRow("blocking: warning, opens settings")
            << update(u"killSwitchBlocking"_s, true, u"Kill switch is blocking internet access"_s,
                      u"Reconnect to Kavri VPN or open Settings to allow direct access."_s, true)
            << true << u"Kill switch is blocking internet access"_s
            << u"Reconnect to Kavri VPN or open Settings to allow direct access."_s << true << true;
        QTest::newRow("unknown state: warning")
            << update(u"sleeping"_s, false, u"T"_s, u"M"_s) << true << u"T"_s << u"M"_s << true << false;
        QTest::newRow("settings not a truth value reads false")
            << update(u"offline"_s, false, u"T"_s, u"M"_s, qint32(1)) << true << u"T"_s << u"M"_s << true << false;
        // A notice needs both texts: with a null message the title is dropped, and so is the
        // settings flag. The columns after the first false are fillers, since notification()
        // returns before it fetches them.
        QTest::newRow("title without message") << update(u"active"_s, false, u"VPN active"_s, nullptr, true) << false
                                               << QString() << QString() << false << false;
        // An empty message counts the same as a null one.
        QTest::newRow("empty message") << update(u"active"_s, false, u"VPN active"_s, QString()) << false << QString()
                                       << QString() << false << false;
        QTest::newRow("no notice") << update(u"active"_s, false) << false << QString() << QString() << false << false;

        // Both texts exceed their limits, 70 units against 63 and 300 against 255, so each cut
        // shows in the result.
        const QString longTitle(70, u't');
        const QString longMessage(300, u'm');
        QTest::newRow("cut to 63 and 255 code units") << update(u"offline"_s, false, longTitle, longMessage) << true
                                                      << longTitle.left(63) << longMessage.left(255) << true << false;
        // A character outside the basic plane straddling the cut is left out whole.
        const QString straddling = QString(62, u't') + u"\U0001F512"_s + u"x"_s;
        // The character after the 62 letters takes two code units, the 63rd and the 64th. A plain
        // cut at 63 would keep its first half alone, so the title has to end one unit early, with
        // the 62 letters.
        QTest::newRow("cut never splits a surrogate pair")
            << update(u"offline"_s, false, straddling, u"M"_s) << true << QString(62, u't') << u"M"_s << true << false;
    }
    void notification()
    {
        QFETCH(ChannelValue, argument);
        QFETCH(bool, shown);
        const std::optional<TrayUpdate> read = readTrayUpdate(argument);
        QVERIFY(read);
        QCOMPARE(read->notification.has_value(), shown);
        if (!shown)
            return;
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, warning);
        QFETCH(bool, settings);
        QCOMPARE(*read->notification, (TrayNotification{title, message, warning, settings}));
    }

    void menu_data()
    {
        QTest::addColumn<ChannelValue>("argument");
        QTest::addColumn<std::optional<TrayMenuCommand>>("action");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("location");

        // Adds the three menu entries to an ordinary active update. The map is copied out while
        // the temporary value still exists, and the entries are appended, so the first five stay
        // as they were.
        const auto withMenu = [](ChannelValue action, ChannelValue enabled, ChannelValue location) {
            ChannelMap map = *update(u"active"_s, false).asMap();
            map.emplace_back(u"action"_s, action);
            map.emplace_back(u"actionEnabled"_s, enabled);
            map.emplace_back(u"location"_s, location);
            return ChannelValue(map);
        };
        QTest::newRow("connect") << withMenu(u"connect"_s, true, u"Singapore"_s)
                                 << std::optional(TrayMenuCommand::connect) << true << u"Singapore"_s;
        // A command that cannot be used right now keeps its place and its location; only the
        // enabled flag changes.
        QTest::newRow("disconnect while busy") << withMenu(u"disconnect"_s, false, u"Frankfurt"_s)
                                               << std::optional(TrayMenuCommand::disconnect) << false << u"Frankfurt"_s;
        QTest::newRow("enabled not a truth value reads false")
            << withMenu(u"connect"_s, u"yes"_s, u"Singapore"_s) << std::optional(TrayMenuCommand::connect) << false
            << u"Singapore"_s;
        // The expected text is built from menuLocationLimit, so the row follows a changed limit.
        // From a limit of 100 on, the given text would no longer show a cut.
        QTest::newRow("long location cut")
            << withMenu(u"connect"_s, true, QString(100, u'l')) << std::optional(TrayMenuCommand::connect) << true
            << QString(menuLocationLimit, u'l');
        // Only the two calls the app answers become entries.
        QTest::newRow("other action") << withMenu(u"exit"_s, true, u"Singapore"_s) << std::optional<TrayMenuCommand>()
                                      << false << QString();
        // Without a usable action the menu state is empty as a whole: no command, not enabled, no
        // location. The row above expects the same even though its map says true and names a
        // location.
        QTest::newRow("no menu keys") << update(u"active"_s, false) << std::optional<TrayMenuCommand>() << false
                                      << QString();
    }
    void menu()
    {
        QFETCH(ChannelValue, argument);
        QFETCH(std::optional<TrayMenuCommand>, action);
        QFETCH(bool, enabled);
        QFETCH(QString, location);
        const std::optional<TrayUpdate> read = readTrayUpdate(argument);
        QVERIFY(read);
        QVERIFY(read->menu == (TrayMenuState{action, enabled, location}));
    }

    void notAMapIsRejected_data()
    {
        QTest::addColumn<ChannelValue>("argument");
        QTest::newRow("null") << ChannelValue();
        QTest::newRow("text") << ChannelValue(u"active"_s);
        // Holds the same two words as a map entry would, but a list is not read as pairs.
        QTest::newRow("list") << ChannelValue(ChannelList{u"state"_s, u"active"_s});
    }
    void notAMapIsRejected()
    {
        QFETCH(ChannelValue, argument);
        QVERIFY(!readTrayUpdate(argument));
    }
};

QTEST_GUILESS_MAIN(TrayPresentationTest)
#include "tray_presentation_test.moc"
