/*
 * Writes data to a temporary file, flushes it and renames it over the target, so whoever opens the
 * path finds the old content or the new, not a mixture.
 */
#include "files/atomic_file_writer.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavri::files {

namespace {

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // write() may take only part of the data; the next round goes on from there.
        done += written;
    }
    return true;
}

bool syncFolder(const QString &path)
{
    // The rename changes the folder, not the file, so the folder needs its own flush.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool synced = ::fsync(folder) == 0;
    return ::close(folder) == 0 && synced;
}

} // namespace

bool replaceFileAtomically(const QString &path, const QByteArray &data, mode_t mode)
{
    QByteArray temporary = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    // The suffix keeps the file in the target's folder, since rename() cannot cross file systems.
    // mkostemp writes the chosen name into this buffer.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // fchmod, not the umask: the file has its final mode before it holds anything.
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    // A full disk may show only here, when delayed writes are flushed.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return syncFolder(path);
}

} // namespace kavri::files
