/*
 * Decides what the shell shows and how an exit begins, as functions of the facts passed in, with
 * no state of their own. shownPage resolves the selected page; pageContent and the rules beside it
 * take a resolved page and do not check again that it is offered. An exit begins with exitStart,
 * and exitConfirmed settles the case where the user had to be asked.
 */
#include "ui/shell_rules.h"

using namespace Qt::StringLiterals;

namespace kavri {

QString pageLabel(Page page)
{
    switch (page) {
    case Page::Connection:
        return u"Connection"_s;
    case Page::Usage:
        return u"Usage"_s;
    case Page::Account:
        return u"Account"_s;
    case Page::Settings:
        return u"Settings"_s;
    }
    return {};
}

QList<Page> visiblePages(bool hasAccount)
{
    if (hasAccount)
        return {Page::Connection, Page::Usage, Page::Account, Page::Settings};
    return {Page::Connection, Page::Settings};
}

Page shownPage(Page selected, bool hasAccount)
{
    return visiblePages(hasAccount).contains(selected) ? selected : Page::Connection;
}

bool showsHeaderDisconnect(const ShellFacts &facts, Page shown)
{
    // Only the connection page with an account loaded goes without the button; the same page
    // showing sign-in or the account panel still gets it.
    return facts.canDisconnect && !(shown == Page::Connection && facts.hasAccount);
}

Content pageContent(const ShellFacts &facts, Page shown)
{
    // Loading outranks every page.
    if (facts.loading)
        return Content::Loading;
    switch (shown) {
    case Page::Connection:
        if (facts.hasAccount)
            return Content::ConnectionScreen;
        // A session without an account record gets the panel; without a session there is only
        // sign-in.
        return facts.signedIn ? Content::AccountPanel : Content::SignIn;
    case Page::Usage:
        return Content::UsageScreen;
    case Page::Account:
        return Content::AccountScreen;
    case Page::Settings:
        return Content::SettingsScreen;
    }
    return Content::SignIn;
}

bool showsPageNotice(const ShellFacts &facts, Page shown)
{
    // Asking for the content rather than the page also keeps the notice away while loading.
    const Content content = pageContent(facts, shown);
    return !facts.message.isEmpty() && (content == Content::UsageScreen || content == Content::AccountScreen);
}

AccountPanel accountPanel(const ShellFacts &facts)
{
    // With the kill switch on and the tunnel down, the button leads to settings instead of
    // offering a retry.
    if (facts.killSwitch && !facts.tunnelUp)
        return {u"Internet blocked"_s, u"Open Settings to manage the kill switch and restore account access."_s,
                u"Open Settings"_s, true};
    return {u"Reconnect to your account"_s, {}, u"Try again"_s, false};
}

ExitStart exitStart(bool confirmationOpen, const ShellFacts &facts)
{
    // The order matters: an open question swallows a second request, and busy or loading refuses
    // before any disconnect is considered. The kill switch alone does not ask: with canDisconnect
    // false the result is Quit.
    if (confirmationOpen)
        return ExitStart::Ignore;
    if (facts.busy || facts.loading)
        return ExitStart::Refuse;
    if (facts.canDisconnect && facts.killSwitch)
        return ExitStart::Confirm;
    if (facts.canDisconnect)
        return ExitStart::Disconnect;
    return ExitStart::Quit;
}

bool exitConfirmed(bool answeredYes, bool busy)
{
    // Other work may have begun while the question was open, so busy counts again here.
    return answeredYes && !busy;
}

} // namespace kavri
