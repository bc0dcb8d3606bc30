/*
 * Checks the functions that decide what the shell shows and does, calling them with plain values
 * and no window or model. Small builders make the situations: they take a ShellFacts by value and
 * return a changed copy, so they nest, as in withKillSwitch(withTunnel(signedIn())). The data
 * slots turn these into named rows, and the slot of the same name fetches a row and compares the
 * rule's answer with it. Where several facts hold at once, the rows also fix which one wins.
 */
#include "ui/shell_rules.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;

// These stand at global scope with full names because the macro specialises a Qt template, which
// cannot be done inside another namespace. The types travel through test columns as meta types.
Q_DECLARE_METATYPE(kavri::ShellFacts)
Q_DECLARE_METATYPE(kavri::ExitStart)
Q_DECLARE_METATYPE(kavri::AccountPanel)

namespace {

// Model situations the shell meets, by name.
ShellFacts signedOut()
{
    // The defaults matter: rows such as "nothing engaged" count on a fresh ShellFacts having no
    // flag set and no message.
    return {};
}
ShellFacts signedIn()
{
    ShellFacts facts;
    facts.signedIn = true;
    facts.hasAccount = true;
    return facts;
}
// Signed in while hasAccount keeps its default: a session exists but its account is not there yet.
// The rules treat this as a third case, neither the sign-in form nor the connection screen.
ShellFacts savedSessionWithoutAccount()
{
    ShellFacts facts;
    facts.signedIn = true;
    return facts;
}
ShellFacts withTunnel(ShellFacts facts)
{
    // Both flags are set, so a rule reading either one sees an engaged tunnel.
    facts.canDisconnect = true;
    facts.tunnelUp = true;
    return facts;
}
ShellFacts withKillSwitch(ShellFacts facts)
{
    facts.killSwitch = true;
    return facts;
}
ShellFacts busy(ShellFacts facts)
{
    facts.busy = true;
    return facts;
}
ShellFacts loading(ShellFacts facts)
{
    facts.loading = true;
    return facts;
}
ShellFacts withMessage(ShellFacts facts)
{
    // The rules under test yield flags and content, not this text, so any non-empty message would
    // do.
    facts.message = u"Something failed."_s;
    return facts;
}

} // namespace

class ShellRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The limit is inclusive, and 759.9 shows that a fractional width is compared as it is:
    // rounded to 760 first, it would count as wide.
    void width()
    {
        QVERIFY(!isWide(759));
        QVERIFY(!isWide(759.9));
        QVERIFY(isWide(760));
    }

    void pages()
    {
        // List comparison is ordered, so this fixes the order of the navigation entries as well as
        // which pages are there.
        QCOMPARE(visiblePages(false), (QList<Page>{Page::Connection, Page::Settings}));
        QCOMPARE(visiblePages(true), (QList<Page>{Page::Connection, Page::Usage, Page::Account, Page::Settings}));
        QStringList labels;
        for (Page page : visiblePages(true))
            labels << pageLabel(page);
        QCOMPARE(labels, (QStringList{u"Connection"_s, u"Usage"_s, u"Account"_s, u"Settings"_s}));
    }

    void shown_data()
    {
        QTest::addColumn<Page>("selected");
        QTest::addColumn<bool>("hasAccount");
        QTest::addColumn<Page>("shown");
        // Without an account a selected Usage or Account page falls back to Connection, in step
        // with visiblePages(false), which leaves both out. Settings stays, as it is listed either
        // way.
        QTest::newRow("usage signed out") << Page::Usage << false << Page::Connection;
        QTest::newRow("account signed out") << Page::Account << false << Page::Connection;
        QTest::newRow("settings signed out") << Page::Settings << false << Page::Settings;
        QTest::newRow("usage signed in") << Page::Usage << true << Page::Usage;
        QTest::newRow("account signed in") << Page::Account << true << Page::Account;
    }
    void shown()
    {
        QFETCH(Page, selected);
        QFETCH(bool, hasAccount);
        QFETCH(Page, shown);
        QCOMPARE(shownPage(selected, hasAccount), shown);
    }

    void headerDisconnect_data()
    {
        QTest::addColumn<ShellFacts>("facts");
        QTest::addColumn<Page>("page");
        QTest::addColumn<bool>("shows");
        QTest::newRow("tunnel up, usage page") << withTunnel(signedIn()) << Page::Usage << true;
        // Hidden here because the page shows the connection screen. The next two rows have the
        // same page and tunnel but no account, so the page holds the sign-in form or the account
        // panel and the header has to offer the way out.
        QTest::newRow("tunnel up, connection page") << withTunnel(signedIn()) << Page::Connection << false;
        QTest::newRow("tunnel up, signed out, connection page") << withTunnel(signedOut()) << Page::Connection << true;
        QTest::newRow("tunnel up, account not loaded, connection page")
            << withTunnel(savedSessionWithoutAccount()) << Page::Connection << true;
        QTest::newRow("nothing engaged, settings page") << signedIn() << Page::Settings << false;
    }
    void headerDisconnect()
    {
        QFETCH(ShellFacts, facts);
        QFETCH(Page, page);
        QFETCH(bool, shows);
        QCOMPARE(showsHeaderDisconnect(facts, page), shows);
    }

    void content_data()
    {
        QTest::addColumn<ShellFacts>("facts");
        QTest::addColumn<Page>("page");
        QTest::addColumn<Content>("content");
        QTest::addColumn<bool>("notice");
        // Loading wins over both the signed-in state and the selected page.
        QTest::newRow("starting up") << loading(signedIn()) << Page::Usage << Content::Loading << false;
        QTest::newRow("signed out") << signedOut() << Page::Connection << Content::SignIn << false;
        // The facts carry a message, yet no page notice is expected with the account panel.
        // Settings below behaves the same, while Usage and Account do show it.
        QTest::newRow("account not loaded")
            << withMessage(savedSessionWithoutAccount()) << Page::Connection << Content::AccountPanel << false;
        QTest::newRow("signed in") << signedIn() << Page::Connection << Content::ConnectionScreen << false;
        QTest::newRow("usage with a notice") << withMessage(signedIn()) << Page::Usage << Content::UsageScreen << true;
        QTest::newRow("account with a notice")
            << withMessage(signedIn()) << Page::Account << Content::AccountScreen << true;
        QTest::newRow("account without a notice") << signedIn() << Page::Account << Content::AccountScreen << false;
        QTest::newRow("settings with a notice")
            << withMessage(signedIn()) << Page::Settings << Content::SettingsScreen << false;
    }
    void content()
    {
        QFETCH(ShellFacts, facts);
        QFETCH(Page, page);
        QFETCH(Content, content);
        QFETCH(bool, notice);
        // Content and notice are asked with the same facts and page, so a row fails if the two
        // rules drift apart.
        QCOMPARE(pageContent(facts, page), content);
        QCOMPARE(showsPageNotice(facts, page), notice);
    }

    void accountPanelTexts_data()
    {
        QTest::addColumn<ShellFacts>("facts");
        QTest::addColumn<AccountPanel>("panel");
        // The values are given by position and must follow the member order of AccountPanel.
        const AccountPanel blocked{u"Internet blocked"_s,
                                   u"Open Settings to manage the kill switch and restore account access."_s,
                                   u"Open Settings"_s, true};
        const AccountPanel reconnect{u"Reconnect to your account"_s, {}, u"Try again"_s, false};
        QTest::newRow("kill switch on, tunnel down") << withKillSwitch(savedSessionWithoutAccount()) << blocked;
        QTest::newRow("kill switch off") << savedSessionWithoutAccount() << reconnect;
        // The kill switch alone does not mean blocked: with the tunnel up the panel offers the
        // reconnect texts again.
        QTest::newRow("kill switch on, tunnel up")
            << withKillSwitch(withTunnel(savedSessionWithoutAccount())) << reconnect;
    }
    void accountPanelTexts()
    {
        QFETCH(ShellFacts, facts);
        QFETCH(AccountPanel, panel);
        QCOMPARE(accountPanel(facts), panel);
    }

    void exitDecision_data()
    {
        QTest::addColumn<bool>("confirmationOpen");
        QTest::addColumn<ShellFacts>("facts");
        QTest::addColumn<ExitStart>("start");
        // The same facts with no dialog open give Confirm further down, so this row proves that an
        // open dialog is looked at first.
        QTest::newRow("dialog already open") << true << withKillSwitch(withTunnel(signedIn())) << ExitStart::Ignore;
        // Busy wins over the tunnel, which would otherwise lead to Disconnect; in the next row
        // loading wins over Quit.
        QTest::newRow("busy") << false << busy(withTunnel(signedIn())) << ExitStart::Refuse;
        QTest::newRow("starting up") << false << loading(signedOut()) << ExitStart::Refuse;
        QTest::newRow("tunnel up, kill switch on")
            << false << withKillSwitch(withTunnel(signedIn())) << ExitStart::Confirm;
        QTest::newRow("tunnel up, kill switch off") << false << withTunnel(signedIn()) << ExitStart::Disconnect;
        // The kill switch leads to a question only together with a tunnel. On its own it does not
        // hold up the exit.
        QTest::newRow("nothing engaged, kill switch on") << false << withKillSwitch(signedIn()) << ExitStart::Quit;
        QTest::newRow("nothing engaged") << false << signedOut() << ExitStart::Quit;
    }
    void exitDecision()
    {
        QFETCH(bool, confirmationOpen);
        QFETCH(ShellFacts, facts);
        QFETCH(ExitStart, start);
        QCOMPARE(exitStart(confirmationOpen, facts), start);
    }

    void exitAfterConfirmation()
    {
        // A yes is not enough by itself: the second argument is the state at the time of the
        // answer, not when the dialog opened.
        QVERIFY(exitConfirmed(true, false));
        QVERIFY(!exitConfirmed(false, false));
        QVERIFY(!exitConfirmed(true, true)); // something started while the dialog was open
    }
};

// No window is made, so the test runs without a display. The moc file is included below because
// the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(ShellRulesTest)
#include "shell_rules_test.moc"
