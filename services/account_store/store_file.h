#pragma once

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

namespace kavri::store {

// The per-user file that holds the session, the device keys and the bypass selections. Only its
// owner may read it (0600, in a 0700 folder); every change replaces it whole through a temporary
// file that is flushed to disk before it is renamed over the old one, so a helper that dies half
// way leaves the old file as it was. Helpers running at once take turns through a lock file.
class StoreFile
{
public:
    // $XDG_DATA_HOME/KavriVPN, else $HOME/.local/share/KavriVPN.
    static QString folderFor(const QProcessEnvironment &environment);

    explicit StoreFile(QString folder);

    QString folder() const { return m_folder; }
    QString path() const;

    QJsonObject read() const;
    // Reads, lets `change` edit, and writes the result back, all under the lock.
    void update(const std::function<void(QJsonObject &)> &change) const;

private:
    void ensureFolder() const;

    QString m_folder;
};

// Writes `data` to `path` (mode 0600) whole or not at all; throws a storage failure when it could not.
void replaceFileAtomically(const QString &path, const QByteArray &data);

} // namespace kavri::store
