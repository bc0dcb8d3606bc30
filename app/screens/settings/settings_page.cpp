/*
 * Connects the settings page to the VPN model. Control states are computed from the model's state
 * on request, and user actions are forwarded only when the matching control is enabled. Model
 * changes arrive in one handler, which also completes a pending bypass save. The application
 * picker is created on demand and reaches the model through a guarded pointer.
 */
#include "settings_page.h"

#include "application_picker_model.h"
#include "file_open_dialog.h"
#include "installed_app.h"
#include "vpn_model.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

// The static outlives any page, so reopening the settings keeps the section as it was until the
// process ends.
bool &rememberedAdvancedExpansion()
{
    static bool expanded = false;  // "advanced-settings": collapsed until the user opens it
    return expanded;
}

// state() returns a reference, so the fallback must outlive the call.
const VpnModelState &emptyState()
{
    static const VpnModelState state;
    return state;
}

// Both parameters are taken by value, so they stay in the coroutine frame while the save is
// awaited.
QCoro::Task<> saveAppSplitThrough(QPointer<VpnModel> model, AppSplitSettings settings)
{
    if (!model)
        throw AccountError(u"App bypass settings cannot be applied."_s);
    co_await model->saveAppSplit(std::move(settings));
}

// The model lives as long as the shell, so its storage client outlives this request.
QCoro::Task<QList<InstalledApp>> loadInstalledApps(QPointer<VpnModel> model)
{
    if (!model)
        throw TypeError(u"There is no storage helper to ask."_s);
    QString action = u"ListInstalledApps"_s;
    const QJsonObject reply = co_await model->accountClient().store(std::move(action));
    co_return parseInstalledApps(reply);
}

} // namespace

SettingsPage::SettingsPage(QObject *parent) : QObject(parent) {}

void SettingsPage::setModel(VpnModel *model)
{
    if (model == m_model)
        return;
    // Otherwise the previous model would go on calling this page's handler.
    if (m_model)
        QObject::disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        QObject::connect(m_model, &VpnModel::changed, this, &SettingsPage::onModelChanged);
        // Replaces any unsaved edits with the new model's list; a null model leaves the text
        // alone.
        setBypassText(bypassEditorText(m_model->bypassNetworks()));
    }
    Q_EMIT modelChanged();
    Q_EMIT changed();
}

void SettingsPage::setBypassText(const QString &text)
{
    if (text == m_bypassText)
        return;
    m_bypassText = text;
    Q_EMIT bypassTextChanged();
}

bool SettingsPage::advancedExpanded() const
{
    return rememberedAdvancedExpansion();
}

void SettingsPage::setAdvancedExpanded(bool expanded)
{
    if (expanded == rememberedAdvancedExpansion())
        return;
    rememberedAdvancedExpansion() = expanded;
    Q_EMIT changed();
}

QString SettingsPage::versionLine()
{
    return u"Version 0.26.0"_s;
}

void SettingsPage::changeKillSwitch(bool on)
{
    if (killSwitchEnabled())
        m_model->changeKillSwitch(on);
}

void SettingsPage::retryFirewallStatus()
{
    if (retryEnabled())
        m_model->retryFirewallStatus();
}

void SettingsPage::saveBypass()
{
    if (!bypassEnabled())
        return;
    // Set before the call, so that a change signal raised during it already finds a save pending.
    m_savingBypass = true;
    m_model->saveBypass(m_bypassText);
    // A list that fails to parse is refused before the action ever waits.
    if (m_model && !m_model->busy())
        finishBypassSave();
}

void SettingsPage::openApplicationPicker()
{
    if (!appRoutingEnabled() || m_picker)
        return;
    // The operations capture this pointer and not the page; it turns null if the model is
    // destroyed while the picker is open.
    const QPointer<VpnModel> model = m_model;
    ApplicationPickerModel::Operations operations{
        [model](AppSplitSettings settings) { return saveAppSplitThrough(model, std::move(settings)); },
        [model] { return loadInstalledApps(model); },
        [] { return pickWindowsApplications(fileOpenDialog()); },
    };
    m_picker = new ApplicationPickerModel(m_model->appSplit(), appBypassRoutingReady(m_model->state()),
                                          std::move(operations), this);
    QObject::connect(m_picker, &ApplicationPickerModel::saved, this, &SettingsPage::closeApplicationPicker);
    Q_EMIT changed();
}

void SettingsPage::closeApplicationPicker()
{
    if (!m_picker)
        return;
    // The picker's own saved signal can lead here, so deleting it at once would destroy the sender
    // while it is still emitting.
    m_picker->deleteLater();
    m_picker = nullptr;
    Q_EMIT changed();
}

const VpnModelState &SettingsPage::state() const
{
    return m_model ? m_model->state() : emptyState();
}

KillSwitchControl SettingsPage::killSwitch() const
{
    // Without a model the connection counts as unprotected.
    return killSwitchControl(state(), m_model && m_model->isProtected());
}

BypassEditorRules SettingsPage::bypassEditor() const
{
    return bypassEditorRules(state());
}

AppRoutingRow SettingsPage::appRouting() const
{
    return appRoutingRow(state());
}

void SettingsPage::onModelChanged()
{
    if (m_savingBypass && !m_model->busy())
        finishBypassSave();
    Q_EMIT changed();
}

void SettingsPage::finishBypassSave()
{
    m_savingBypass = false;
    // An empty message means success, and the editor then shows the list as the model holds it.
    // After a failure the user's text stays for correction.
    if (m_model->message().isEmpty())
        setBypassText(bypassEditorText(m_model->bypassNetworks()));
}

} // namespace kavri
