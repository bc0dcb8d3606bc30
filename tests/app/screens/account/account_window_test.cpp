/*
 * Removes devices through the account screen in a window, first with state written straight into
 * the model and then against an account service. Both tests press a remove control, wait for the
 * confirmation to appear and look for the DELETE call or its effect. The controls are found by the
 * word remove followed by the device id. In the second test the service hands out those ids, so
 * the devices are registered before the window is opened.
 */
#include "account_service_fixture.h"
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
    // The client gets its token directly, with no sign-in exchange, because the account and device
    // state below is filled in by hand too.
    VpnModelTestAccess::accountClient(screen.model()).setToken(u"session"_s);
    VpnModelState &state = screen.state();
    state.account = QJsonObject{{u"id"_s, u"acct-1"_s}, {u"email"_s, u"sam.rivera@example.com"_s}};
    state.deviceId = u"dev-laptop"_s;
    // The three records cover a null, an absent and a set revoked_at; the first two devices stay
    // removable.
    state.devices = QJsonArray{
        QJsonObject{{u"id"_s, u"dev-laptop"_s},
                    {u"name"_s, u"Sam’s laptop"_s},
                    {u"public_key"_s, u"k1"_s},
                    {u"revoked_at"_s, QJsonValue()}},
        QJsonObject{{u"id"_s, u"dev-desktop"_s}, {u"name"_s, u"Studio desktop"_s}, {u"public_key"_s, u"k2"_s}},
        QJsonObject{{u"id"_s, u"dev-old"_s},
                    {u"name"_s, u"Old tablet"_s},
                    {u"public_key"_s, u"k3"_s},
                    {u"revoked_at"_s, u"2026-11-02T10:00:00Z"_s}},
    };
    // Writing to the state tells nobody, so the screen picks up the new values through this
    // notification.
    screen.notify();
}

} // namespace

class AccountWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void removalAsksFirst();
    void removesAnotherDeviceAtTheService();
};

void AccountWindowTest::removalAsksFirst()
{
    ScreenWindow screen;
    signInWithThreeDevices(screen);
    screen.show(ShellPages::Page::Account);
    QVERIFY(screen.shows(u"remove dev-laptop"_s)); // this device can be removed too
    QVERIFY(screen.shows(u"remove dev-desktop"_s));
    QVERIFY(!screen.shows(u"remove dev-old"_s)); // already removed
    screen.screenshotBoth(u"account-three-devices"_s);

    // Escape answers no: nothing reaches the service.
    screen.press(u"remove dev-desktop"_s);
    QTRY_VERIFY(screen.shows(u"confirmRemove"_s));
    screen.screenshot(u"account-remove-confirmation"_s);
    QTest::keyClick(&screen.window(), Qt::Key_Escape);
    QTRY_VERIFY(!screen.shows(u"confirmRemove"_s));
    // This has to come before the confirmed removal below, which makes the very same call.
    QVERIFY(!screen.account().called(u"DELETE /v1/devices/dev-desktop"_s));

    screen.press(u"remove dev-desktop"_s);
    QTRY_VERIFY(screen.shows(u"confirmRemove"_s));
    screen.press(u"confirmRemove"_s);
    QTRY_VERIFY(screen.account().called(u"DELETE /v1/devices/dev-desktop"_s));
}

void AccountWindowTest::removesAnotherDeviceAtTheService()
{
    // Declared before the window, so it is destroyed after it and the window's client has a
    // service to talk to until the end.
    test::AccountServiceFixture service;
    const QString token = service.signIn(u"sam@example.test"_s);
    // Thirty-two equal bytes in Base64, 44 characters long; a different letter gives each device
    // its own key.
    const auto key = [](char fill) { return QString::fromLatin1(QByteArray(32, fill).toBase64()); };
    // Returns the id the service assigned. Missing JSON members read as empty values, so an answer
    // without a device gives an empty id.
    const auto registered = [&](const QString &name, const QString &publicKey) {
        const test::RawAnswer answer = service.send(
            u"POST"_s, u"/v1/devices"_s, QJsonObject{{u"name"_s, name}, {u"public_key"_s, publicKey}}, token);
        return answer.json().value(u"device"_s).toObject().value(u"id"_s).toString();
    };
    // The id is not kept: key 'a' ties this device to the window, whose storage is given the same
    // key below.
    registered(u"Sam’s laptop"_s, key('a'));
    const QString desktop = registered(u"Studio desktop"_s, key('b'));
    const QString tablet = registered(u"Old tablet"_s, key('c'));
    // Removed before the window loads, so the first list it fetches already holds a revoked
    // device.
    QCOMPARE(service.send(u"DELETE"_s, u"/v1/devices/"_s + tablet, std::nullopt, token).status, 200);

    // The session and this device's key come from storage; everything else from the service.
    ScreenWindow screen(
        service.origin(),
        {{u"Load"_s, QJsonObject{{u"token"_s, token}}}, {u"PublicKey"_s, QJsonObject{{u"public_key"_s, key('a')}}}});
    // Having an account is not enough, as the model may still be busy with further start-up
    // requests.
    QTRY_VERIFY_WITH_TIMEOUT(screen.model().account() && !screen.model().busy(), 15000);
    QVERIFY2(screen.model().message().isEmpty(), qPrintable(screen.model().message()));
    screen.show(ShellPages::Page::Account);
    QVERIFY(screen.shows(u"remove "_s + desktop));
    QVERIFY(!screen.shows(u"remove "_s + tablet));

    screen.press(u"remove "_s + desktop);
    QTRY_VERIFY(screen.shows(u"confirmRemove"_s));
    screen.press(u"confirmRemove"_s);
    // Removed at the service, and the refreshed list shows it so: no remove control any more.
    QTRY_VERIFY_WITH_TIMEOUT(!screen.shows(u"remove "_s + desktop), 15000);
    QVERIFY(screen.model().message().isEmpty());
    // Read straight from the service with the same token, so this check does not rest on what the
    // window shows.
    const QJsonArray devices =
        service.send(u"GET"_s, u"/v1/devices"_s, std::nullopt, token).json().value(u"devices"_s).toArray();
    for (const QJsonValue &device : devices) {
        if (device.toObject().value(u"id"_s).toString() == desktop)
            QVERIFY(!device.toObject().value(u"revoked_at"_s).isNull());
    }
    screen.screenshot(u"account-service-removed"_s);
}

QTEST_MAIN(AccountWindowTest)
#include "account_window_test.moc"
