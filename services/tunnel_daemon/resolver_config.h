#pragma once

#include <QList>
#include <QString>

namespace kavri::tunneld {

class HelperRunner;

// Points the system's name resolution at the tunnel's DNS servers while the tunnel is up. Where
// systemd-resolved runs (and no resolver file is named), the servers become the tunnel link's own
// DNS through `resolvectl`, which goes with the link; otherwise the resolver file is replaced
// and its original kept in the state folder, so that it comes back after the tunnel, even after
// a crash.
class ResolverConfig
{
public:
    // An empty `file` means automatic: systemd-resolved when it runs, else /etc/resolv.conf.
    ResolverConfig(HelperRunner &runner, QString interfaceName, QString file, QString stateDir);

    // Throws TunnelError when the servers could not be put in place.
    void apply(const QList<quint32> &servers);
    // Puts the original back if it was replaced; fine to call when it was not. Throws TunnelError
    // when the original cannot be written back; it then stays saved.
    void restore();

private:
    bool usesResolved() const;
    // The file itself, not a symbolic link to it: the replacement is renamed in its folder.
    QString resolverFile() const;
    QString savedCopy() const;

    HelperRunner &m_runner;
    QString m_interfaceName;
    QString m_file;
    QString m_stateDir;
};

} // namespace kavri::tunneld
