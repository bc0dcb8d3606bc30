#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace kavri::test {

// A folder that exists for the life of the object and is removed with everything in it.
class TempFolder
{
public:
    TempFolder()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("could not create a temporary folder: " + m_dir.errorString().toStdString());
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Creates (with parents) and returns a sub-folder.
    QString subfolder(const QString &name) const
    {
        QDir(m_dir.path()).mkpath(name);
        return m_dir.filePath(name);
    }
    // Creates a file with these permissions and returns its resolved path (the folder may be
    // below a link, such as a temporary folder often is).
    QString file(const QString &name,
                 QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) const
    {
        QFile created(m_dir.filePath(name));
        if (!created.open(QIODevice::WriteOnly) || !created.setPermissions(permissions))
            throw std::runtime_error("could not create " + name.toStdString());
        return QFileInfo(created.fileName()).canonicalFilePath();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace kavri::test
