#pragma once

#include <child_process.h>
#include <temp_folder.h>

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace kavri::test {

// A world's name: $KAVRI_WORLD_ID when the script that runs the test chose it, else one no other
// test program running at the same time has.
QString uniqueWorldId();
// The KEY=value lines a world's script writes (world.env, client.env). Throws when unreadable.
QMap<QString, QString> readEnvironmentFile(const QString &path);

// Packets seen arriving from the client's outside link, by kind.
struct LinkCounts
{
    qint64 wireguard = 0; // UDP to a gateway's WireGuard port
    qint64 bypass = 0;    // to the bypass network
    qint64 leak4 = 0;     // any other IPv4
    qint64 leak6 = 0;     // any IPv6
    qint64 dns = 0;       // to port 53, IPv4 or IPv6 (counted in leak4 or leak6 too)
};

// The closed namespace world of tools/netns-world, built for one test program under a name of
// its own ($KAVRI_WORLD_ID when the script that runs the test chose it) and torn down with the
// object. It counts, with nftables in the internet
// namespace, every packet that arrives over the client's outside link.
class NetnsWorld
{
public:
    NetnsWorld();
    ~NetnsWorld();
    NetnsWorld(const NetnsWorld &) = delete;
    NetnsWorld &operator=(const NetnsWorld &) = delete;

    // Why this machine cannot host the world (not root, no tun device, no wireguard-go), or empty.
    static QString missingPrerequisite();

    QString id() const { return m_id; }
    QString value(const QString &key) const { return m_values.value(key); }
    QString folder() const { return m_folder.path(); }
    QString profilePath(char location) const
    {
        return m_folder.filePath(QStringLiteral("profile-%1.conf").arg(location));
    }

    // Runs a program inside one of the namespaces ("client", "internet", "gateway", "behind").
    ChildResult runIn(const QString &space, const QString &program, const QStringList &arguments,
                      const QByteArray &input = {}) const;
    QStringList inNamespace(const QString &space, const QString &program, const QStringList &arguments) const;

    // The real name of one of the namespaces.
    QString namespaceName(const QString &space) const;
    // The WireGuard interface of gateway location 'a' or 'b' in the gateway namespace.
    QString gatewayInterface(char location) const
    {
        return QStringLiteral("kv%1%2").arg(m_id, QChar::fromLatin1(location));
    }

    LinkCounts counts() const;
    void resetCounts() const;
    // Runs `leakProbe` in the namespace `from` over its outside link to `targets` (by default the
    // internet's and the LAN's address) and returns what arrived; `answered`, when given, gets how
    // many of its probes were answered.
    LinkCounts probe(const QString &leakProbe, const QStringList &targets = {},
                     const QByteArray &marker = "kavri-probe", int *answered = nullptr,
                     const QString &from = QStringLiteral("client")) const;

private:
    TempFolder m_folder;
    QString m_id;
    QMap<QString, QString> m_values;
};

} // namespace kavri::test
