#pragma once

#include <QList>
#include <QString>

namespace kavri::tunneld {

// The system's resolver file while a tunnel names DNS servers: replaced by those servers, and the
// original kept in the state folder so that it comes back after the tunnel, even after a crash.
class ResolverConfig
{
public:
    // An empty `file` means the daemon leaves name resolution alone.
    ResolverConfig(QString file, QString stateDir);

    // Throws TunnelError when the file cannot be written.
    void apply(const QList<quint32> &servers);
    // Puts the original back if it was replaced; fine to call when it was not.
    void restore();

private:
    QString savedCopy() const;

    QString m_file;
    QString m_stateDir;
};

} // namespace kavri::tunneld
