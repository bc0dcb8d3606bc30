/*
 * Finds the store's folder, and reads or replaces the JSON file in it. A change runs through
 * update in a fixed order: folder, lock, leftovers, read, edit, replace. read itself takes no
 * lock; as the file is swapped whole, it finds either the old contents or the new.
 */
#include "store_file.h"

#include "store_failure.h"

#include <files/atomic_file_writer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kavri::store {

namespace {

StoreFailure storageFailure(const QString &what)
{
    return {ExitCode::Storage, what};
}

// Holds an advisory lock on the store's lock file for its lifetime.
class FolderLock
{
public:
    explicit FolderLock(const QString &path)
    {
        // The lock has a file of its own because each change renames a new file over the store: a
        // lock on the store would stay with the replaced file and no longer hold back the next
        // writer.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0)
            throw storageFailure(u"Could not lock the account store."_s);
    }
    ~FolderLock()
    {
        // Closing the descriptor releases the lock, and the system does the same when the process
        // dies.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace

void replaceFileAtomically(const QString &path, const QByteArray &data)
{
    if (!files::replaceFileAtomically(path, data))
        throw storageFailure(u"Could not write %1."_s.arg(QFileInfo(path).fileName()));
}

QString StoreFile::folderFor(const QProcessEnvironment &environment)
{
    // A relative value is passed over: with XDG_DATA_HOME=data and HOME=/home/u the folder is
    // /home/u/.local/share/KavriVPN.
    const QString dataHome = environment.value(u"XDG_DATA_HOME"_s);
    if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome))
        return dataHome + u"/KavriVPN"_s;
    const QString home = environment.value(u"HOME"_s);
    if (home.isEmpty())
        throw storageFailure(u"Neither XDG_DATA_HOME nor HOME is set."_s);
    return home + u"/.local/share/KavriVPN"_s;
}

StoreFile::StoreFile(QString folder) : m_folder(std::move(folder)) {}

QString StoreFile::path() const
{
    return m_folder + u"/account-store.json"_s;
}

void StoreFile::ensureFolder() const
{
    if (!QDir().mkpath(m_folder))
        throw storageFailure(u"Could not create the account store folder."_s);
    ::chmod(QFile::encodeName(m_folder).constData(), 0700);
}

QJsonObject StoreFile::read() const
{
    QFile file(path());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw storageFailure(u"Could not read the account store."_s);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Throwing here also stops update before it writes, so damaged contents are not replaced by an
    // empty store.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw storageFailure(u"The account store file is damaged; it was left as it is."_s);
    return document.object();
}

void StoreFile::update(const std::function<void(QJsonObject &)> &change) const
{
    ensureFolder();
    const FolderLock lock(m_folder + u"/account-store.lock"_s);
    // Writers hold the lock, so a temporary file seen now was left by a helper that died.
    for (const QString &left : QDir(m_folder).entryList({u"account-store.json.??????"_s}, QDir::Files))
        QFile::remove(m_folder + u'/' + left);
    QJsonObject contents = read();
    // If this throws, nothing is written. It must not call update on the same store, which would
    // wait forever for the lock held here.
    change(contents);
    replaceFileAtomically(path(), QJsonDocument(contents).toJson(QJsonDocument::Compact));
}

} // namespace kavri::store
