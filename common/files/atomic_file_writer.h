#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace kavri::files {

// Replaces `path` whole with `data`, or leaves the old file exactly as it was: the data goes to a
// temporary file beside it (`path` plus ".XXXXXX", created with `mode`), every write and the
// fsync are checked, the temporary file is renamed over `path`, and the folder is fsynced so the
// rename survives a power cut. Returns false on any failure; the temporary file is then removed
// (only a false after the rename, from the folder's fsync, leaves the new file in place).
[[nodiscard]] bool replaceFileAtomically(const QString &path, const QByteArray &data, mode_t mode = 0600);

} // namespace kavri::files
