/*
 * Builds the portal's address and gives it to the platform's opener command, or to Qt's desktop
 * services when there is none.
 */
#include "screens/account/account_portal.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace kavri {

using namespace Qt::StringLiterals;

QString accountPortalUrl(const QString &origin)
{
    // origin must not end in a slash, since one is added here.
    return origin + u"/#sessions"_s;
}

bool openAccountPortal(const PlatformContext &platform, const QString &origin)
{
    const QString url = accountPortalUrl(origin);
    if (const std::optional<CommandLine> opener = portalOpenerCommand(platform, url))
        return QProcess::startDetached(opener->program, opener->arguments);
    return QDesktopServices::openUrl(QUrl(url));
}

} // namespace kavri
