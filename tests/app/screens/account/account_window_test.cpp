#include "screen_window.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using kavri::test::ScreenWindow;

namespace {

// Signed in with three devices: this one, another, and one already removed.
void signInWithThreeDevices(ScreenWindow &screen)
{
    screen.model().accountClient().setToken(u"session"_s);
    VpnModelState &state = screen.state();
    state.account = QJsonObject{{u"id"_s, u"acct-1"_s}, {u"email"_s, u"sam.rivera@example.com"_s}};
    state.deviceId = u"dev-laptop"_s;
    state.devices = QJsonArray{
        QJsonObject{{u"id"_s, u"dev-laptop"_s}, {u"name"_s, u"Sam’s laptop"_s}, {u"public_key"_s, u"k1"_s},
                    {u"revoked_at"_s, QJsonValue()}},
        QJsonObject{{u"id"_s, u"dev-desktop"_s}, {u"name"_s, u"Studio desktop"_s}, {u"public_key"_s, u"k2"_s}},
        QJsonObject{{u"id"_s, u"dev-old"_s}, {u"name"_s, u"Old tablet"_s}, {u"public_key"_s, u"k3"_s},
                    {u"revoked_at"_s, u"2026-11-02T10:00:00Z"_s}},
    };
    screen.notify();
}

} // namespace

class AccountWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void removalAsksFirst();
};

void AccountWindowTest::removalAsksFirst()
{
    ScreenWindow screen;
    signInWithThreeDevices(screen);
    screen.show(ShellPages::Page::Account);
    QVERIFY(screen.shows(u"remove dev-laptop"_s));   // this device can be removed too
    QVERIFY(screen.shows(u"remove dev-desktop"_s));
    QVERIFY(!screen.shows(u"remove dev-old"_s));     // already removed
    screen.screenshot(u"account-three-devices-light"_s);

    // Escape answers no: nothing reaches the service.
    screen.press(u"remove dev-desktop"_s);
    QTRY_VERIFY(screen.shows(u"confirmRemove"_s));
    screen.screenshot(u"account-remove-confirmation"_s);
    QTest::keyClick(&screen.window(), Qt::Key_Escape);
    QTRY_VERIFY(!screen.shows(u"confirmRemove"_s));
    QVERIFY(!screen.account().called(u"DELETE /v1/devices/dev-desktop"_s));

    screen.press(u"remove dev-desktop"_s);
    QTRY_VERIFY(screen.shows(u"confirmRemove"_s));
    screen.press(u"confirmRemove"_s);
    QTRY_VERIFY(screen.account().called(u"DELETE /v1/devices/dev-desktop"_s));

    screen.app().changeTheme(ThemeMode::Dark);
    signInWithThreeDevices(screen);
    screen.screenshot(u"account-three-devices-dark"_s);
}

QTEST_MAIN(AccountWindowTest)
#include "account_window_test.moc"
