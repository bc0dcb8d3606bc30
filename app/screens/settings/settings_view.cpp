/*
 * Presents the VPN model to the settings screen and forwards user actions when the matching
 * control allows them. Model updates come in through rebuildFrom, which also completes a pending
 * bypass save. The editor's text and its saved mark change together in showBypass. Saving app
 * rules, listing apps and exporting diagnostics are coroutines, so they hold guarded pointers to
 * objects that may go away while they wait.
 */
#include "screens/settings/settings_view.h"

#include "core/errors.h"
#include "core/version.h"
#include "screens/picker/application_picker_view.h"
#include "screens/picker/file_dialog.h"
#include "screens/picker/installed_app.h"
#include "ui/kavri_vpn_app.h"
#include "vpn_model/diagnostics_bundle.h"
#include "vpn_model/vpn_model.h"

#include <QDir>
#include <QQmlEngine>
#include <QStandardPaths>

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

// Shared by all views in the process, so the choice survives closing the settings but not a
// restart.
bool &rememberedAdvancedExpansion()
{
    static bool expanded = false; // "advanced-settings": collapsed until the user opens it
    return expanded;
}

// A static object, because state() hands out a reference to it when there is no model.
const VpnModelState &emptyState()
{
    static const VpnModelState state;
    return state;
}

QCoro::Task<> saveAppSplitThrough(QPointer<VpnModel> model, AppSplitSettings settings)
{
    // The guarded pointer is null once the model is destroyed; the exception then reaches whoever
    // awaits this task.
    if (!model)
        throw AccountError(u"App bypass settings cannot be applied."_s);
    co_await model->saveAppSplit(std::move(settings));
}

QCoro::Task<QList<InstalledApp>> loadInstalledApps(QPointer<VpnModel> model)
{
    if (!model)
        throw TypeError(u"There is no storage helper to ask."_s);
    co_return installedApps(co_await model->installedApps());
}

// Outside the coroutine: the compiler cannot keep literal temporaries in a coroutine frame.
const QString diagnosticsFileType = u"Diagnostics archive"_s;
// Has no leading dot, because the dialog puts "*." in front and so builds "Diagnostics archive
// (*.tar.gz)".
const QString diagnosticsExtension = u"tar.gz"_s;

// In the user's documents folder (else the home folder), named for the time.
QString suggestedDiagnosticsPath(const QDateTime &now)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // Local time makes the file name agree with the user's own clock.
    return QDir(folder).filePath(diagnosticsFileName(now.toLocalTime()));
}

} // namespace

SettingsView::SettingsView(QObject *parent) : ModelView(parent)
{
    // A new model brings its saved list into the editor.
    QObject::connect(this, &ModelView::modelChanged, this, [this] {
        if (model())
            showBypass(bypassEditorText(model()->bypassNetworks()), false);
    });
    rebuild();
}

void SettingsView::setBypassText(const QString &text)
{
    // Different text clears the saved mark, while setting the same text again leaves it in place.
    if (text != m_bypassText)
        showBypass(text, false);
}

void SettingsView::showBypass(const QString &text, bool saved)
{
    if (text == m_bypassText && saved == m_bypassSaved)
        return;
    m_bypassText = text;
    m_bypassSaved = saved;
    Q_EMIT bypassTextChanged();
}

// Drops unsaved edits and the saved mark by reloading the model's list; without a model nothing
// changes.
void SettingsView::startAfresh()
{
    if (model())
        showBypass(bypassEditorText(model()->bypassNetworks()), false);
}

bool SettingsView::advancedExpanded() const
{
    return rememberedAdvancedExpansion();
}

void SettingsView::setAdvancedExpanded(bool expanded)
{
    if (expanded == rememberedAdvancedExpansion())
        return;
    rememberedAdvancedExpansion() = expanded;
    Q_EMIT changed();
}

QString SettingsView::versionLine()
{
    return u"Version "_s + QLatin1String(appVersion);
}

void SettingsView::changeKillSwitch(bool on)
{
    if (killSwitchEnabled())
        model()->changeKillSwitch(on);
}

void SettingsView::retryFirewallStatus()
{
    if (retryEnabled())
        model()->retryFirewallStatus();
}

void SettingsView::saveBypass()
{
    if (!bypassEnabled())
        return;
    // Must precede the call: the model may notify during it, and rebuildFrom finishes the save
    // only when this flag is set.
    m_savingBypass = true;
    model()->saveBypass(m_bypassText);
    // A list that fails to parse is refused before the action ever waits (and may have finished
    // already, through the model's notification).
    if (m_savingBypass && model() && !model()->busy())
        finishBypassSave();
}

void SettingsView::openApplicationPicker()
{
    // An open picker blocks a second one, so its unsaved selection is not replaced.
    if (!appRoutingEnabled() || m_picker)
        return;
    // Captured in place of the view, so the operations do not depend on the view's lifetime and
    // can notice that the model is gone.
    const QPointer<VpnModel> model = this->model();
    ApplicationPickerView::Operations operations{
        [model](AppSplitSettings settings) { return saveAppSplitThrough(model, std::move(settings)); },
        [model] { return loadInstalledApps(model); },
        [] { return pickWindowsApplications(runningSystem, fileDialog()); },
    };
    m_picker = new ApplicationPickerView(model->appSplit(), appBypassRoutingReady(model->state()),
                                         std::move(operations), this);
    QObject::connect(m_picker, &ApplicationPickerView::saved, this, &SettingsView::closeApplicationPicker);
    Q_EMIT changed();
}

void SettingsView::closeApplicationPicker()
{
    if (!m_picker)
        return;
    // Deferred because this slot runs inside the picker's own saved signal, and the picker must
    // survive until that emission returns.
    m_picker->deleteLater();
    m_picker = nullptr;
    Q_EMIT changed();
}

void SettingsView::saveDiagnostics()
{
    // The flag allows one export at a time. The returned task is dropped on purpose: a QCoro task
    // starts at once and runs on without its handle.
    if (model() && !m_savingDiagnostics)
        saveDiagnosticsFlow();
}

QCoro::Task<> SettingsView::saveDiagnosticsFlow()
{
    // The view can be destroyed while a dialog or an export is awaited, so this pointer is checked
    // before members are used again.
    QPointer<SettingsView> self(this);
    m_savingDiagnostics = true;
    Q_EMIT changed();
    // Every argument named before its await: GCC 12 may end a temporary of a coroutine's statement
    // before its await is done.
    const std::shared_ptr<FileDialog> dialog = fileDialog();
    QString suggested = suggestedDiagnosticsPath(model()->clock().now());
    const QString path =
        co_await dialog->chooseSaveFile(diagnosticsFileType, diagnosticsExtension, std::move(suggested));
    std::optional<DiagnosticsOutcome> outcome;
    // A cancelled dialog gives an empty path, which skips the export and leaves the outcome unset.
    if (self && !path.isEmpty()) {
        // Read after the dialog closes, so the export uses the model the view has now, not the one
        // it had when the dialog opened.
        const QPointer<VpnModel> target = model();
        DiagnosticsOptions options;
        outcome = co_await kavri::saveDiagnostics(target, path, std::move(options));
    }
    if (!self)
        co_return;
    // Comes before the outcome check, so cancelling also makes a new export possible.
    m_savingDiagnostics = false;
    Q_EMIT changed();
    if (!outcome)
        co_return;
    if (KavriVpnApp *app = KavriVpnApp::of(qmlEngine(this)))
        app->messages()->show(outcome->message);
    // Sent even when no app object was found above, so listeners still get the message.
    Q_EMIT diagnosticsSaveFinished(outcome->saved, outcome->message);
}

const VpnModelState &SettingsView::state() const
{
    return model() ? model()->state() : emptyState();
}

KillSwitchControl SettingsView::killSwitch() const
{
    return killSwitchControl(state(), model() && model()->isProtected());
}

BypassEditorRules SettingsView::bypassEditor() const
{
    return bypassEditorRules(state());
}

AppRoutingRow SettingsView::appRouting() const
{
    return appRoutingRow(state());
}

void SettingsView::rebuildFrom(const VpnModelState &state, qint64)
{
    // Runs the completion once the model is no longer busy; other updates pass through without
    // effect here.
    if (m_savingBypass && !state.busy)
        finishBypassSave();
}

void SettingsView::finishBypassSave()
{
    // Cleared first, so that neither a nested update nor the check in saveBypass completes the
    // same save twice.
    m_savingBypass = false;
    // The model reports failure through its message. On failure the typed text stays in the
    // editor, and listeners receive false.
    const bool saved = model()->message().isEmpty();
    if (saved)
        showBypass(bypassEditorText(model()->bypassNetworks()), true);
    Q_EMIT bypassSaveFinished(saved);
}

} // namespace kavri
