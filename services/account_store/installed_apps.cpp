/*
 * Lists the installed desktop applications by name and real executable path. It walks the data
 * folders in order of precedence, reads the main group of each .desktop file, drops entries that
 * are hidden, are not applications or have no program that can be found, and sorts the rest by
 * name. The environment passed in decides the result: the XDG variables and HOME pick the folders,
 * and PATH resolves bare program names.
 */
#include "installed_apps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kavri::store {

namespace {

// An empty string stands for a missing key. A file that cannot be opened yields an entry with no
// type, which installedApps then skips.
struct DesktopEntry
{
    QString type;
    QString name;
    QString exec;
    QString tryExec;
    bool hidden = false;
};

DesktopEntry readEntry(const QString &path)
{
    DesktopEntry entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entry;
    bool inMainGroup = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as those for extra actions, have a Name and Exec of their own
            // that would overwrite the main ones.
            inMainGroup = line == u"[Desktop Entry]"_s;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Keys are compared whole, so a translated "Name[de]" is ignored and the plain name is
        // used.
        if (key == u"Type"_s)
            entry.type = value;
        else if (key == u"Name"_s)
            entry.name = value;
        else if (key == u"Exec"_s)
            entry.exec = value;
        else if (key == u"TryExec"_s)
            entry.tryExec = value;
        else if ((key == u"NoDisplay"_s || key == u"Hidden"_s) && value == u"true"_s)
            entry.hidden = true;
    }
    return entry;
}

// The program of an Exec line: its first word, which may be quoted.
QString programOf(const QString &exec)
{
    if (exec.startsWith(u'"')) {
        QString program;
        for (qsizetype i = 1; i < exec.size(); ++i) {
            // A backslash makes the next character literal, so an escaped quote does not end the
            // program name.
            if (exec[i] == u'\\' && i + 1 < exec.size()) {
                program += exec[++i];
            } else if (exec[i] == u'"') {
                return program;
            } else {
                program += exec[i];
            }
        }
        // The closing quote is missing, so there is no program and the application is left out.
        return {};
    }
    return exec.section(u' ', 0, 0);
}

QString resolveExecutable(const QString &program, const QStringList &searchPath)
{
    if (program.isEmpty())
        return {};
    QStringList candidates;
    // A relative path with a slash gets no candidate, as there is no folder to resolve it against;
    // only bare names are looked up in PATH.
    if (program.contains(u'/')) {
        if (QDir::isAbsolutePath(program))
            candidates.append(program);
    } else {
        for (const QString &folder : searchPath)
            candidates.append(folder + u'/' + program);
    }
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

QStringList applicationFolders(const QProcessEnvironment &environment)
{
    // The user's own folder comes first, because the first file seen with an id wins.
    QStringList roots;
    const QString dataHome = environment.value(u"XDG_DATA_HOME"_s);
    if (!dataHome.isEmpty())
        roots.append(dataHome);
    else if (const QString home = environment.value(u"HOME"_s); !home.isEmpty())
        roots.append(home + u"/.local/share"_s);
    const QString dataDirs = environment.value(u"XDG_DATA_DIRS"_s, u"/usr/local/share:/usr/share"_s);
    roots.append(dataDirs.split(u':', Qt::SkipEmptyParts));
    QStringList folders;
    for (const QString &root : roots)
        folders.append(QDir::cleanPath(root) + u"/applications"_s);
    return folders;
}

} // namespace

QJsonArray installedApps(const QProcessEnvironment &environment)
{
    const QStringList searchPath = environment.value(u"PATH"_s).split(u':', Qt::SkipEmptyParts);
    QSet<QString> seenIds;
    QList<QJsonObject> apps;
    for (const QString &folder : applicationFolders(environment)) {
        QDirIterator files(folder, {u"*.desktop"_s}, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (files.hasNext())
            paths.append(files.next());
        // Directory order is unspecified. Sorting settles which file wins when two in one folder
        // share an id, as "a/b.desktop" and "a-b.desktop" do.
        paths.sort();
        for (const QString &path : paths) {
            // The desktop file id: its path below the folder with "/" as "-".
            const QString id = QDir(folder).relativeFilePath(path).replace(u'/', u'-');
            if (seenIds.contains(id))
                continue;
            // Marked before the entry is judged, so a user's copy with Hidden=true also suppresses
            // the system file of the same id.
            seenIds.insert(id);
            const DesktopEntry entry = readEntry(path);
            if (entry.type != u"Application"_s || entry.hidden || entry.name.isEmpty())
                continue;
            // TryExec only tells whether the application is installed; the path listed comes from
            // Exec.
            if (!entry.tryExec.isEmpty() && resolveExecutable(entry.tryExec, searchPath).isEmpty())
                continue;
            const QString executable = resolveExecutable(programOf(entry.exec), searchPath);
            if (executable.isEmpty())
                continue;
            apps.append(QJsonObject{{u"name"_s, entry.name}, {u"path"_s, executable}});
        }
    }
    // Names that differ only in case compare equal, and the stable sort keeps those in folder
    // order.
    std::stable_sort(apps.begin(), apps.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"name"_s).toString().compare(b.value(u"name"_s).toString(), Qt::CaseInsensitive) < 0;
    });
    QJsonArray list;
    for (const QJsonObject &app : apps)
        list.append(app);
    return list;
}

} // namespace kavri::store
