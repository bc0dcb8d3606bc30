#pragma once

#include "screens/common/model_view.h"
#include "screens/picker/application_picker_view.h"
#include "screens/settings/app_routing_row.h"
#include "screens/settings/bypass_editor_rules.h"
#include "screens/settings/kill_switch_control.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace kavri {

// What the settings page shows and starts: the kill switch row, the IP bypass editor, the entry
// to the application picker and the version line, all read from the model on every change.
class SettingsView : public kavri::ModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool killSwitchOn READ killSwitchOn NOTIFY changed)
    Q_PROPERTY(bool killSwitchEnabled READ killSwitchEnabled NOTIFY changed)
    Q_PROPERTY(QString killSwitchLine READ killSwitchLine NOTIFY changed)
    Q_PROPERTY(bool retryShown READ retryShown NOTIFY changed)
    Q_PROPERTY(bool retryEnabled READ retryEnabled NOTIFY changed)
    Q_PROPERTY(QString bypassText READ bypassText WRITE setBypassText NOTIFY bypassTextChanged)
    Q_PROPERTY(bool bypassEnabled READ bypassEnabled NOTIFY changed)
    Q_PROPERTY(QString bypassLine READ bypassLine NOTIFY changed)
    Q_PROPERTY(bool bypassSaved READ bypassSaved NOTIFY bypassTextChanged)
    Q_PROPERTY(bool appRoutingShown READ appRoutingShown NOTIFY changed)
    Q_PROPERTY(bool appRoutingEnabled READ appRoutingEnabled NOTIFY changed)
    Q_PROPERTY(QString appRoutingLine READ appRoutingLine NOTIFY changed)
    Q_PROPERTY(bool advancedExpanded READ advancedExpanded WRITE setAdvancedExpanded NOTIFY changed)
    Q_PROPERTY(kavri::ApplicationPickerView *picker READ picker NOTIFY changed)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(bool savingDiagnostics READ savingDiagnostics NOTIFY changed)

public:
    explicit SettingsView(QObject *parent = nullptr);

    bool killSwitchOn() const { return killSwitch().on; }
    bool killSwitchEnabled() const { return killSwitch().enabled; }
    QString killSwitchLine() const { return killSwitch().line; }
    bool retryShown() const { return killSwitch().retryShown; }
    bool retryEnabled() const { return killSwitch().retryEnabled; }

    QString bypassText() const { return m_bypassText; }
    void setBypassText(const QString &text);
    bool bypassEnabled() const { return bypassEditor().enabled; }
    QString bypassLine() const { return bypassEditor().line; }
    // The editor shows the list as it was just saved, untouched since.
    bool bypassSaved() const { return m_bypassSaved; }

    bool appRoutingShown() const { return appRouting().shown; }
    bool appRoutingEnabled() const { return appRouting().enabled; }
    QString appRoutingLine() const { return appRouting().line; }

    // Kept for the whole run, so the section stays as the user left it between page visits.
    bool advancedExpanded() const;
    void setAdvancedExpanded(bool expanded);

    ApplicationPickerView *picker() const { return m_picker; }
    static QString versionLine();
    bool savingDiagnostics() const { return m_savingDiagnostics; }

    Q_INVOKABLE void changeKillSwitch(bool on);
    Q_INVOKABLE void retryFirewallStatus();
    // Saves the editor's text; once saved, the editor shows the normalised list.
    Q_INVOKABLE void saveBypass();
    // The page is shown again: the editor starts from the model's list, as if the page were new.
    Q_INVOKABLE void startAfresh();
    Q_INVOKABLE void openApplicationPicker();
    Q_INVOKABLE void closeApplicationPicker();
    // Asks where to, then saves the diagnostics archive; the message bar shows how it ended.
    Q_INVOKABLE void saveDiagnostics();

Q_SIGNALS:
    void bypassTextChanged();
    // A save has ended: the list is stored (saved) or the model's message says why not.
    void bypassSaveFinished(bool saved);
    // A diagnostics save the user did not cancel has ended, with the sentence shown for it.
    void diagnosticsSaveFinished(bool saved, const QString &message);

private:
    const VpnModelState &state() const;
    KillSwitchControl killSwitch() const;
    BypassEditorRules bypassEditor() const;
    AppRoutingRow appRouting() const;
    void rebuildFrom(const VpnModelState &state, qint64 now) override;
    void finishBypassSave();
    void showBypass(const QString &text, bool saved);
    QCoro::Task<> saveDiagnosticsFlow();

    QString m_bypassText;
    bool m_savingBypass = false;
    bool m_bypassSaved = false;
    bool m_savingDiagnostics = false;
    QPointer<ApplicationPickerView> m_picker;
};

} // namespace kavri
