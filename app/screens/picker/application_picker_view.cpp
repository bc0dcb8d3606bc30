/*
 * Holds a working copy of the app selection, lets the dialog edit it and hands it to the save
 * operation on request. Browsing, loading installed apps and saving run as coroutines that set
 * m_working through beginOperation, await one supplied operation and clear the flag through
 * endOperation. While the flag is set, the switch, removals and new flows are refused. Exceptions
 * from the awaited operations become fixed texts in m_error.
 */
#include "screens/picker/application_picker_view.h"

#include "screens/picker/installed_app_search.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <optional>

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

const QString saveFailure = u"Kavri VPN could not save these settings. Try again while disconnected."_s;
const QString limitReached = u"Choose up to 8 apps."_s;

// The dialog shows its own text for any failure, so the reason itself is dropped here.
QCoro::Task<bool> succeeded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

// Gives the task's value, or nothing if it threw. An empty list is still a value, so callers can
// tell it from a failure.
template<typename T>
QCoro::Task<std::optional<T>> resultOf(QCoro::Task<T> task)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

ApplicationPickerView::ApplicationPickerView(const AppSplitSettings &selection, bool routingReady,
                                             Operations operations, QObject *parent, OperatingSystem os)
    : QObject(parent),
      m_os(os),
      m_routingReady(routingReady),
      m_operations(std::move(operations)),
      m_bypassOn(selection.enabled()),
      m_paths(selection.paths())
{}

bool ApplicationPickerView::switchEnabled() const
{
    // Without a ready driver the switch can only be turned off.
    return !m_working && (m_routingReady || m_bypassOn);
}

QString ApplicationPickerView::switchLine() const
{
    return m_routingReady ? u"Experimental · New IPv4 TCP connections only. Restart selected apps after connecting."_s
                          : platformText(m_os, PlatformText::AppRoutingNeeded);
}

QVariantList ApplicationPickerView::rows() const
{
    QVariantList rows;
    for (const QString &path : m_paths) {
        const QString title = fileNameOf(m_os, path);
        rows.append(QVariantMap{{u"title"_s, title}, {u"path"_s, path}, {u"removeLabel"_s, u"Remove "_s + title}});
    }
    return rows;
}

bool ApplicationPickerView::canAdd() const
{
    return !m_working && m_paths.size() < maximumApps;
}

bool ApplicationPickerView::needsApp() const
{
    return m_bypassOn && m_paths.isEmpty();
}

bool ApplicationPickerView::canSave() const
{
    return !m_working && !needsApp();
}

void ApplicationPickerView::setBypassOn(bool on)
{
    if (on == m_bypassOn || !switchEnabled())
        return;
    m_bypassOn = on;
    Q_EMIT changed();
}

void ApplicationPickerView::removePath(int index)
{
    if (m_working || index < 0 || index >= m_paths.size())
        return;
    m_paths.removeAt(index);
    // Bypass without an app could not be saved, so removing the last app also turns it off.
    if (m_paths.isEmpty())
        m_bypassOn = false;
    Q_EMIT changed();
}

void ApplicationPickerView::addPaths(const QStringList &candidates)
{
    QSet<QString> chosen;
    // Comparing keys instead of the paths themselves makes two spellings with the same key count
    // as one app.
    for (const QString &path : std::as_const(m_paths))
        chosen.insert(applicationKey(m_os, path));
    for (const QString &candidate : candidates) {
        const std::optional<QString> path = applicationPath(m_os, candidate);
        if (!path || chosen.contains(applicationKey(m_os, *path)))
            continue;
        // Tested after the duplicate check, so offering an app already in a full list raises no
        // error. Paths added before the limit was reached stay.
        if (m_paths.size() >= maximumApps) {
            m_error = limitReached;
            break;
        }
        m_paths.append(*path);
        chosen.insert(applicationKey(m_os, *path));
    }
    Q_EMIT changed();
}

void ApplicationPickerView::addInstalled(const QString &path)
{
    // Tests m_working and not canAdd, so that a full list reaches addPaths and its limit message.
    if (!m_working)
        addPaths({path});
}

void ApplicationPickerView::browse()
{
    if (canAdd())
        browseFlow();
}

void ApplicationPickerView::chooseInstalled()
{
    if (canAdd())
        chooseInstalledFlow();
}

void ApplicationPickerView::save()
{
    if (canSave())
        saveFlow();
}

QCoro::Task<> ApplicationPickerView::browseFlow()
{
    // The view can be destroyed while the coroutine is suspended. This local pointer then becomes
    // null, so it must be checked before any member is touched after the await.
    QPointer<ApplicationPickerView> self(this);
    // Set before beginOperation so that its changed signal covers this flag too; it is cleared
    // before the closing signal for the same reason.
    m_choosingFiles = true;
    beginOperation();
    const std::optional<QStringList> chosen = co_await resultOf(m_operations.pickFiles());
    if (!self)
        co_return;
    m_choosingFiles = false;
    // This may set the limit message, which survives because endOperation leaves m_error alone
    // when given an empty text.
    if (chosen)
        addPaths(*chosen);
    endOperation(chosen ? QString() : platformText(m_os, PlatformText::ApplicationPickerFailed));
}

QCoro::Task<> ApplicationPickerView::chooseInstalledFlow()
{
    QPointer<ApplicationPickerView> self(this);
    beginOperation();
    const std::optional<QList<InstalledApp>> apps = co_await resultOf(m_operations.loadInstalledApps());
    if (!self)
        co_return;
    endOperation(apps ? QString() : platformText(m_os, PlatformText::InstalledApplicationsUnreadable));
    if (!apps)
        co_return;
    // Deferred deletion keeps the previous search alive until control is back in the event loop.
    if (m_search)
        m_search->deleteLater();
    m_search = new InstalledAppSearch(*apps, this);
    Q_EMIT installedAppsReady(m_search);
}

QCoro::Task<> ApplicationPickerView::saveFlow()
{
    QPointer<ApplicationPickerView> self(this);
    beginOperation();
    const bool stored = co_await succeeded(m_operations.save(AppSplitSettings(m_bypassOn, m_paths)));
    if (!self)
        co_return;
    // Ends the operation before saved is emitted, so listeners find the view no longer working.
    endOperation(stored ? QString() : saveFailure);
    if (stored)
        Q_EMIT saved();
}

void ApplicationPickerView::beginOperation()
{
    m_working = true;
    m_error.clear();
    Q_EMIT changed();
}

void ApplicationPickerView::endOperation(const QString &failure)
{
    if (!failure.isEmpty())
        m_error = failure;
    m_working = false;
    Q_EMIT changed();
}

} // namespace kavri
