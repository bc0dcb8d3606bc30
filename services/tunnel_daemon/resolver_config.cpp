#include "resolver_config.h"

#include "protocol/ipv4.h"
#include "sentence_error.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

namespace kavri::tunneld {

namespace {

bool writeWhole(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

} // namespace

ResolverConfig::ResolverConfig(QString file, QString stateDir) : m_file(std::move(file)), m_stateDir(std::move(stateDir)) {}

QString ResolverConfig::savedCopy() const
{
    return m_stateDir + QStringLiteral("/resolv.conf.saved");
}

void ResolverConfig::apply(const QList<quint32> &servers)
{
    if (m_file.isEmpty() || servers.isEmpty())
        return;
    // Only the first replacement saves: a second tunnel must not save our own file as the original.
    if (!QFile::exists(savedCopy())) {
        QFile original(m_file);
        const QByteArray content = original.open(QIODevice::ReadOnly) ? original.read(64 * 1024) : QByteArray();
        if (!QDir().mkpath(m_stateDir) || !writeWhole(savedCopy(), content))
            throw TunnelError(QStringLiteral("The DNS settings could not be saved before the tunnel changed them."));
    }
    QByteArray content = "# Written by the Kavri VPN tunnel service while the tunnel is up.\n";
    for (const quint32 server : servers)
        content += "nameserver " + ipv4Text(server).toLatin1() + '\n';
    if (!writeWhole(m_file, content) || ::chmod(QFile::encodeName(m_file).constData(), 0644) != 0)
        throw TunnelError(QStringLiteral("The DNS settings for the tunnel could not be written."));
}

void ResolverConfig::restore()
{
    QFile saved(savedCopy());
    if (m_file.isEmpty() || !saved.open(QIODevice::ReadOnly))
        return;
    if (writeWhole(m_file, saved.readAll()) && ::chmod(QFile::encodeName(m_file).constData(), 0644) == 0)
        saved.remove();
}

} // namespace kavri::tunneld
