/*
 * Switches name resolution to the given servers and back in one of two ways, chosen anew on each
 * call by usesResolved(): resolvectl commands for the tunnel's link, or a replaced resolver file.
 * For the file, the saved copy in the state folder is the only record that a replacement took
 * place. apply() therefore writes the copy before it touches the file, and restore() deletes it
 * only after the file is back.
 */
#include "resolver_config.h"

#include "helper_runner.h"
#include "protocol/ipv4.h"
#include "sentence_error.h"

#include <files/atomic_file_writer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavri::tunneld {

namespace {

const QString systemResolverFile = QStringLiteral("/etc/resolv.conf");
// Present while systemd-resolved runs.
const QString resolvedSocket = QStringLiteral("/run/systemd/resolve/io.systemd.Resolve");

} // namespace

ResolverConfig::ResolverConfig(HelperRunner &runner, QString interfaceName, QString file, QString stateDir)
    : m_runner(runner),
      m_interfaceName(std::move(interfaceName)),
      m_file(std::move(file)),
      m_stateDir(std::move(stateDir))
{}

bool ResolverConfig::usesResolved() const
{
    // A named file rules out systemd-resolved even where it runs; without one, both the running
    // service and its command-line tool must be there.
    return m_file.isEmpty() && QFileInfo::exists(resolvedSocket) && QFileInfo::exists(helper::resolvectl);
}

QString ResolverConfig::resolverFile() const
{
    const QString file = m_file.isEmpty() ? systemResolverFile : m_file;
    // The canonical path is empty when the file does not exist or is a dangling link; the plain
    // path is used then.
    const QString target = QFileInfo(file).canonicalFilePath();
    return target.isEmpty() ? file : target;
}

QString ResolverConfig::savedCopy() const
{
    return m_stateDir + QStringLiteral("/resolv.conf.saved");
}

void ResolverConfig::apply(const QList<quint32> &servers)
{
    // Leaves the current settings alone, including servers from an earlier call; going back to the
    // original takes restore().
    if (servers.isEmpty())
        return;
    // The first command that fails ends the chain and throws. What was already set belongs to the
    // link, which the controller takes down on this error.
    if (usesResolved()) {
        QStringList dns{QStringLiteral("dns"), m_interfaceName};
        for (const quint32 server : servers)
            dns << ipv4Text(server);
        // "~." makes the link the one for every name, not only for its own domains.
        if (!m_runner.run(helper::resolvectl, dns).succeeded ||
            !m_runner.run(helper::resolvectl, {QStringLiteral("domain"), m_interfaceName, QStringLiteral("~.")})
                 .succeeded ||
            !m_runner.run(helper::resolvectl, {QStringLiteral("default-route"), m_interfaceName, QStringLiteral("yes")})
                 .succeeded)
            throw TunnelError(QStringLiteral("The DNS settings for the tunnel could not be written."));
        return;
    }
    const QString file = resolverFile();
    // Only the first replacement saves: a second tunnel must not save our own file as the original.
    if (!QFile::exists(savedCopy())) {
        QFile original(file);
        const QByteArray content = original.open(QIODevice::ReadOnly) ? original.read(64 * 1024) : QByteArray();
        if (!QDir().mkpath(m_stateDir) || !files::replaceFileAtomically(savedCopy(), content))
            throw TunnelError(QStringLiteral("The DNS settings could not be saved before the tunnel changed them."));
    }
    QByteArray content = "# Written by the Kavri VPN tunnel service while the tunnel is up.\n";
    for (const quint32 server : servers)
        content += "nameserver " + ipv4Text(server).toLatin1() + '\n';
    // World-readable, because the resolver in every user's programs reads this file.
    if (!files::replaceFileAtomically(file, content, 0644))
        throw TunnelError(QStringLiteral("The DNS settings for the tunnel could not be written."));
}

void ResolverConfig::restore()
{
    if (usesResolved()) {
        // Gone with the link anyway; this covers a link that stays.
        m_runner.run(helper::resolvectl, {QStringLiteral("revert"), m_interfaceName});
        return;
    }
    QFile saved(savedCopy());
    if (!saved.open(QIODevice::ReadOnly))
        return;
    if (!files::replaceFileAtomically(resolverFile(), saved.readAll(), 0644))
        throw TunnelError(QStringLiteral("The original DNS settings could not be put back."));
    // Kept until the write has succeeded, so a failed restore can be tried again. Once it is gone,
    // the next apply() saves a fresh original.
    saved.remove();
}

} // namespace kavri::tunneld
