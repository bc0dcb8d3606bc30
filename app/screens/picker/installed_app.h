#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace kavri {

// One desktop app the system lists as installed.
struct InstalledApp
{
    QString name;
    QString path;

    bool operator==(const InstalledApp &) const = default;
};

// The "apps" list of the storage helper's answer, in the order received. Throws TypeError when
// there is no list or an entry lacks the texts "name" and "path".
QList<InstalledApp> parseInstalledApps(const QJsonObject &reply);

// The apps whose name contains the search text, trimmed and compared without regard to case;
// every app for an empty text. Paths are not searched.
QList<InstalledApp> matchingInstalledApps(const QList<InstalledApp> &apps, const QString &searchText);

} // namespace kavri
