/*
 * Holds the app list and the search text and filters afresh on each read, so the results need no
 * cache to keep in step.
 */
#include "screens/picker/installed_app_search.h"

#include <QVariantMap>

namespace kavri {

using namespace Qt::StringLiterals;

InstalledAppSearch::InstalledAppSearch(QList<InstalledApp> apps, QObject *parent)
    : QObject(parent), m_apps(std::move(apps))
{}

void InstalledAppSearch::setText(const QString &text)
{
    // Writing the same text back, as a two-way binding may, raises no further signal.
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT changed();
}

QVariantList InstalledAppSearch::matches() const
{
    QVariantList rows;
    for (const InstalledApp &app : matchingInstalledApps(m_apps, m_text))
        rows.append(QVariantMap{{u"name"_s, app.name}, {u"path"_s, app.path}});
    return rows;
}

bool InstalledAppSearch::nothingMatches() const
{
    return matchingInstalledApps(m_apps, m_text).isEmpty();
}

} // namespace kavri
