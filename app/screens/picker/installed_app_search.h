#pragma once

#include "screens/picker/installed_app.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// The "Installed apps" dialog's state: the listed apps and the search text.
class InstalledAppSearch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application picker")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QVariantList matches READ matches NOTIFY changed)
    Q_PROPERTY(bool nothingMatches READ nothingMatches NOTIFY changed)

public:
    explicit InstalledAppSearch(QList<InstalledApp> apps, QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // Each match as {name, path}, in the order the apps were listed.
    QVariantList matches() const;
    bool nothingMatches() const;

Q_SIGNALS:
    void changed();

private:
    QList<InstalledApp> m_apps;
    QString m_text;
};

} // namespace kavri
