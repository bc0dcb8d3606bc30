#pragma once

#include "core/platform.h"
#include "screens/common/model_view.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// What the account page shows and starts: who is signed in, the sign-out button, the portal
// link and the device list with removal.
class AccountView : public kavri::ModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString signOutLabel READ signOutLabel NOTIFY changed)
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY changed)
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    Q_PROPERTY(bool noDevices READ noDevices NOTIFY changed)

public:
    explicit AccountView(QObject *parent = nullptr);

    // Where "View sessions in browser" goes and how it is opened.
    void setPortal(PlatformContext platform, QString origin);

    QString email() const;
    QString signOutLabel() const;
    // Sign-out and every removal wait while an action runs.
    bool actionsEnabled() const;
    // Each device as {id, name, subtitle, removable}.
    QVariantList devices() const;
    bool noDevices() const;

    Q_INVOKABLE static QString removeQuestion(const QString &deviceName);
    // Called once the user confirmed the removal.
    Q_INVOKABLE void removeDevice(const QString &id);
    Q_INVOKABLE void openPortal();

Q_SIGNALS:
    // A short text, also shown in the window's transient message area.
    void notice(const QString &text);

private:
    // Every property is read from the model's state when asked for.
    void rebuildFrom(const VpnModelState &, qint64) override {}
    const VpnModelState &state() const;

    PlatformContext m_platform;
    QString m_origin;
};

} // namespace kavri
