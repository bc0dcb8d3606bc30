#pragma once

#include <QJsonArray>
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

// The storage helper's list of installed apps, in the order received; the storage layer has
// checked that every entry has the texts "name" and "path".
QList<InstalledApp> installedApps(const QJsonArray &list);

// The apps whose name contains the search text, trimmed and compared without regard to case;
// every app for an empty text. Paths are not searched.
QList<InstalledApp> matchingInstalledApps(const QList<InstalledApp> &apps, const QString &searchText);

} // namespace kavri
