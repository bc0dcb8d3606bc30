#include "screen_model_fixture.h"
#include "screens/account/account_portal.h"
#include "screens/account/account_view.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace kavri;
using kavri::test::ScreenModelFixture;

namespace {

// Stands in for the desktop's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

PlatformContext linux()
{
    return PlatformContext{OperatingSystem::Linux, {}, {}};
}

} // namespace

class AccountPageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsWhoIsSignedIn();
    void portalOpensTheSessionsPage();
    void portalThatCannotStartShowsANotice();
    void removalRunsOnlyWhenIdle();
};

void AccountPageTest::showsWhoIsSignedIn()
{
    ScreenModelFixture fixture;
    fixture.state().account = QJsonObject{{u"id"_s, u"a1"_s}, {u"email"_s, u"sam@example.com"_s}};
    fixture.state().devices = QJsonArray{QJsonObject{{u"id"_s, u"d1"_s}, {u"name"_s, u"Laptop"_s}}};
    fixture.state().deviceId = u"d1"_s;
    AccountView page;
    QSignalSpy changed(&page, &AccountView::changed);
    page.setModel(&fixture.model());
    QCOMPARE(page.email(), u"sam@example.com"_s);
    QCOMPARE(page.signOutLabel(), u"Sign out"_s);
    QVERIFY(!page.noDevices());
    QCOMPARE(page.devices().first().toMap().value(u"subtitle"_s), u"This device"_s);

    fixture.state().tunnelWanted = true;
    fixture.notify();
    QCOMPARE(page.signOutLabel(), u"Disconnect and sign out"_s);
    QCOMPARE(changed.size(), 2);
}

void AccountPageTest::portalOpensTheSessionsPage()
{
    QCOMPARE(accountPortalUrl(u"https://account.example:8443"_s), u"https://account.example:8443/#sessions"_s);
    UrlCatcher browser;
    QDesktopServices::setUrlHandler(u"https"_s, &browser, "open");
    AccountView page;
    page.setPortal(linux(), u"https://account.example:8443"_s);
    QSignalSpy notices(&page, &AccountView::notice);
    page.openPortal();
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(u"https://account.example:8443/#sessions"_s)});
    QCOMPARE(notices.size(), 0);
}

void AccountPageTest::portalThatCannotStartShowsANotice()
{
    // The Windows opener does not exist on this machine, which is what a failed start looks like.
    AccountView page;
    page.setPortal(PlatformContext{OperatingSystem::Windows, {}, u"C:\\Kavri"_s}, u"https://account.example"_s);
    QSignalSpy notices(&page, &AccountView::notice);
    page.openPortal();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().first().toString(), u"Couldn’t open the account portal."_s);
}

void AccountPageTest::removalRunsOnlyWhenIdle()
{
    ScreenModelFixture fixture;
    AccountView page;
    page.setModel(&fixture.model());
    fixture.state().busy = true;
    QVERIFY(!page.actionsEnabled());
    page.removeDevice(u"d2"_s);
    QVERIFY(!fixture.account().called(u"DELETE /v1/devices/d2"_s));

    fixture.state().busy = false;
    QVERIFY(page.actionsEnabled());
    page.removeDevice(u"d2"_s);
    QVERIFY(fixture.account().called(u"DELETE /v1/devices/d2"_s));
}

QTEST_MAIN(AccountPageTest)
#include "account_page_test.moc"
