/*
 * Turns the JSON list of installed apps into values and filters them by name, keeping the order of
 * the input.
 */
#include "screens/picker/installed_app.h"

#include "core/errors.h"

#include <QJsonArray>

namespace kavri {

using namespace Qt::StringLiterals;

QList<InstalledApp> installedApps(const QJsonArray &list)
{
    QList<InstalledApp> apps;
    for (const QJsonValue &entry : list)
        apps.append({entry["name"_L1].toString(), entry["path"_L1].toString()});
    return apps;
}

QList<InstalledApp> matchingInstalledApps(const QList<InstalledApp> &apps, const QString &searchText)
{
    // Every name contains the empty text, so "  " returns all apps, while " FIRE " becomes "fire"
    // and finds "Firefox".
    const QString query = searchText.trimmed().toLower();
    QList<InstalledApp> matches;
    for (const InstalledApp &app : apps) {
        if (app.name.toLower().contains(query))
            matches.append(app);
    }
    return matches;
}

} // namespace kavri
