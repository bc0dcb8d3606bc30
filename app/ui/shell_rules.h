#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri {

namespace ShellPages {
Q_NAMESPACE
QML_NAMED_ELEMENT(ShellPage)

enum class Page { Connection, Usage, Account, Settings };
Q_ENUM_NS(Page)

// What the area below the header holds.
enum class Content { Loading, SignIn, AccountPanel, ConnectionScreen, UsageScreen, AccountScreen, SettingsScreen };
Q_ENUM_NS(Content)
} // namespace ShellPages

using ShellPages::Content;
using ShellPages::Page;

// What the shell's rules read of the model.
struct ShellFacts
{
    bool signedIn = false;
    bool hasAccount = false;
    bool canDisconnect = false;
    bool killSwitch = false; // true only when known to be on
    bool tunnelUp = false;
    bool busy = false;
    bool loading = false;
    QString message;
};

inline constexpr double wideWindowWidth = 760;
// The smallest window at which every page and dialog still fits across and its controls are whole.
inline constexpr QSize minimumWindowSize{520, 560};
inline bool isWide(double availableWidth)
{
    return availableWidth >= wideWindowWidth;
}

QString pageLabel(Page page);
// Usage and account are offered only while an account record is loaded.
QList<Page> visiblePages(bool hasAccount);
// The selected page when it is offered, else connection; the selection itself is kept.
Page shownPage(Page selected, bool hasAccount);

// The header's "Disconnect": where the connection screen has no control of its own for it.
bool showsHeaderDisconnect(const ShellFacts &facts, Page shown);
Content pageContent(const ShellFacts &facts, Page shown);
// Usage and account pages follow their screen with the model's notice.
bool showsPageNotice(const ShellFacts &facts, Page shown);

// The connection page of a saved session whose account could not be loaded.
struct AccountPanel
{
    QString title;
    QString detail; // empty when none is shown
    QString button;
    bool opensSettings = false; // else the button retries the refresh

    bool operator==(const AccountPanel &) const = default;
};
AccountPanel accountPanel(const ShellFacts &facts);

// The first decision of an exit request from the tray.
enum class ExitStart { Ignore, Refuse, Confirm, Disconnect, Quit };
ExitStart exitStart(bool confirmationOpen, const ShellFacts &facts);
// After the confirmation closes: go on to disconnect only on a yes while nothing else started.
bool exitConfirmed(bool answeredYes, bool busy);

inline const QString exitRefusedMessage = QStringLiteral("Wait for Kavri VPN to finish, then exit.");

} // namespace kavri
