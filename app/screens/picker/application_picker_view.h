#pragma once

#include "core/platform.h"
#include "screens/picker/installed_app.h"
#include "screens/picker/installed_app_search.h"
#include "vpn_model/app_split_settings.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

namespace kavri {

// The "App split tunneling" dialog's working copy of the app bypass selection and its rules.
// Nothing is stored until save(); Cancel just drops the object.
class ApplicationPickerView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the settings page")
    Q_PROPERTY(bool bypassOn READ bypassOn NOTIFY changed)
    Q_PROPERTY(bool switchEnabled READ switchEnabled NOTIFY changed)
    Q_PROPERTY(QString switchLine READ switchLine NOTIFY changed)
    Q_PROPERTY(QStringList paths READ paths NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(bool needsApp READ needsApp NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString browseLabel READ browseLabel CONSTANT)
    Q_PROPERTY(QString searchLabel READ searchLabel CONSTANT)

public:
    static constexpr int maximumApps = 8;

    // What the dialog runs; each may fail, and the dialog then shows its own text.
    struct Operations
    {
        std::function<QCoro::Task<>(AppSplitSettings)> save;
        std::function<QCoro::Task<QList<InstalledApp>>()> loadInstalledApps;
        std::function<QCoro::Task<QStringList>()> pickFiles;
    };

    // routingReady: bypass may be switched on (the driver is ready and no IP rule is saved).
    // The system decides what names an application and the texts that name the system's parts.
    ApplicationPickerView(const AppSplitSettings &selection, bool routingReady, Operations operations,
                          QObject *parent = nullptr, OperatingSystem os = runningSystem);

    bool bypassOn() const { return m_bypassOn; }
    bool switchEnabled() const;
    QString switchLine() const;
    QStringList paths() const { return m_paths; }
    // Each chosen path as {title, path, removeLabel}.
    QVariantList rows() const;
    bool canAdd() const;
    bool needsApp() const;
    bool working() const { return m_working; }
    // The dialog's progress bar: only for work it waits on, not while the file chooser is open
    // over it, where nobody would see it move.
    bool showsProgress() const { return m_working && !m_choosingFiles; }
    QString error() const { return m_error; }
    bool canSave() const;
    QString browseLabel() const { return platformText(m_os, PlatformText::BrowseForApplications); }
    QString searchLabel() const { return platformText(m_os, PlatformText::SearchInstalledApplications); }

    Q_INVOKABLE void setBypassOn(bool on);
    Q_INVOKABLE void removePath(int index);
    // Appends the candidates that name applications not chosen yet, up to the limit.
    void addPaths(const QStringList &candidates);
    // The answer of the "Installed apps" dialog.
    Q_INVOKABLE void addInstalled(const QString &path);
    Q_INVOKABLE void browse();
    Q_INVOKABLE void chooseInstalled();
    Q_INVOKABLE void save();

Q_SIGNALS:
    void changed();
    // The installed apps were read: show the "Installed apps" dialog over this search.
    void installedAppsReady(kavri::InstalledAppSearch *search);
    // The selection is stored: close the dialog.
    void saved();

private:
    QCoro::Task<> browseFlow();
    QCoro::Task<> chooseInstalledFlow();
    QCoro::Task<> saveFlow();
    void beginOperation();
    void endOperation(const QString &failure);

    OperatingSystem m_os;
    bool m_routingReady;
    Operations m_operations;
    bool m_bypassOn;
    QStringList m_paths;
    QString m_error;
    bool m_working = false;
    bool m_choosingFiles = false;
    QPointer<InstalledAppSearch> m_search;
};

} // namespace kavri
