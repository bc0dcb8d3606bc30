#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kavri::files {

struct ArchiveMember
{
    QString name; // a relative path inside the archive, folders separated by "/"
    QByteArray contents;
};

// A gzip'd POSIX (ustar) tar archive of regular files, readable by everyone, stamped `modified`,
// as `tar -xzf` unpacks it. Throws std::invalid_argument for a name that is empty, absolute, has
// an empty or ".." part, or is longer than the format's 100 bytes.
QByteArray tarGzArchive(const QList<ArchiveMember> &members, const QDateTime &modified);

} // namespace kavri::files
