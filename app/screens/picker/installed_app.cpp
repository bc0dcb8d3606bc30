#include "installed_app.h"

#include "errors.h"

#include <QJsonArray>

namespace kavri {

using namespace Qt::StringLiterals;

QList<InstalledApp> parseInstalledApps(const QJsonObject &reply)
{
    const QJsonValue list = reply.value("apps"_L1);
    if (!list.isArray())
        throw TypeError(u"The installed apps are not a list."_s);
    QList<InstalledApp> apps;
    for (const QJsonValue &entry : list.toArray()) {
        const QJsonValue name = entry.toObject().value("name"_L1);
        const QJsonValue path = entry.toObject().value("path"_L1);
        if (!name.isString() || !path.isString())
            throw TypeError(u"An installed app has no name or path."_s);
        apps.append({name.toString(), path.toString()});
    }
    return apps;
}

QList<InstalledApp> matchingInstalledApps(const QList<InstalledApp> &apps, const QString &searchText)
{
    const QString query = searchText.trimmed().toLower();
    QList<InstalledApp> matches;
    for (const InstalledApp &app : apps) {
        if (app.name.toLower().contains(query))
            matches.append(app);
    }
    return matches;
}

} // namespace kavri
