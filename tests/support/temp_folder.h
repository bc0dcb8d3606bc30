#pragma once

#include <QDir>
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

private:
    QTemporaryDir m_dir;
};

} // namespace kavri::test
