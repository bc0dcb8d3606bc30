#include "app_router.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace kavri::tunneld {

namespace {

const QString cgroupBase = QStringLiteral("/sys/fs/cgroup");

// The cgroup v2 mount below /sys/fs/cgroup, from this process's mount table.
std::optional<QString> cgroupV2Mount()
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        // "id parent major:minor root mountpoint options ... - fstype source options"
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 0 || separator + 1 >= fields.size() ||
            fields.at(separator + 1) != "cgroup2")
            continue;
        const QString mountPoint = QString::fromUtf8(fields.at(4));
        if (mountPoint == cgroupBase || mountPoint.startsWith(cgroupBase + u'/'))
            return mountPoint;
    }
    return std::nullopt;
}

// The process's cgroup v2 path ("0::/path" in /proc/PID/cgroup).
QString cgroupOf(int pid)
{
    QFile file(QStringLiteral("/proc/%1/cgroup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("0::"))
            return QString::fromUtf8(line.mid(3));
    }
    return {};
}

// Whether every user id of the process (real, effective, saved, file system) is `user`.
bool runsAs(int pid, uid_t user)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        return ids.size() == 4 && std::all_of(ids.begin(), ids.end(), [user](const QByteArray &id) {
                   bool ok = false;
                   return id.toUInt(&ok) == user && ok;
               });
    }
    return false;
}

bool movePid(const QString &folder, int pid)
{
    QFile procs(folder + QStringLiteral("/cgroup.procs"));
    return procs.open(QIODevice::WriteOnly) && procs.write(QByteArray::number(pid)) > 0;
}

} // namespace

AppRouter::AppRouter(const QString &interfaceName, QObject *parent) : QObject(parent)
{
    QObject::connect(&m_timer, &QTimer::timeout, this, &AppRouter::sweep);
    const auto mount = cgroupV2Mount();
    if (!mount)
        return;
    const QString folder = *mount + QStringLiteral("/kavri-bypass-") + interfaceName;
    // The path ends up quoted in a firewall rule: plain characters only.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./-]+$"));
    if (!plain.match(folder).hasMatch() || !QDir().mkpath(folder))
        return;
    m_cgroup = AppCgroup{folder, QString(folder).mid(cgroupBase.size() + 1), 1};
}

AppRouter::~AppRouter()
{
    releaseAll();
    if (m_cgroup)
        QDir().rmdir(m_cgroup->folder);
}

void AppRouter::route(const QStringList &executables, uid_t user)
{
    m_executables = m_cgroup ? executables : QStringList();
    m_user = user;
    if (m_executables.isEmpty()) {
        m_timer.stop();
        releaseAll();
        return;
    }
    sweep();
    m_timer.start(1000);
}

void AppRouter::sweep()
{
    const QString ours = u'/' + QFileInfo(m_cgroup->folder).fileName();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : pids) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid || m_moved.contains(pid))
            continue;
        const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (executable.isEmpty() || !m_executables.contains(executable) || !runsAs(pid, m_user))
            continue;
        const QString from = cgroupOf(pid);
        if (from != ours && movePid(m_cgroup->folder, pid))
            m_moved.insert(pid, from);
    }
}

void AppRouter::releaseAll()
{
    if (!m_cgroup)
        return;
    const QString mount = QString(m_cgroup->folder).section(u'/', 0, -2);
    // Whatever is still inside (the moved processes and their children) goes back where it came from.
    QFile procs(m_cgroup->folder + QStringLiteral("/cgroup.procs"));
    if (procs.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : procs.readAll().split('\n')) {
            bool isPid = false;
            const int pid = line.toInt(&isPid);
            if (isPid && !movePid(mount + m_moved.value(pid, QString()), pid))
                movePid(mount, pid);
        }
    }
    m_moved.clear();
}

} // namespace kavri::tunneld
