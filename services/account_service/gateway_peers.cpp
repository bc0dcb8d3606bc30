/*
 * Brings the peers of WireGuard interfaces in line with a list of keys, running one command per
 * difference. update() records a key as added or removed only when run() reports success, and it
 * blocks its caller while each command runs.
 */
#include "gateway_peers.h"

#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace kavri::service {

bool isGatewayInterfaceName(QStringView text)
{
    // One first character and up to fourteen more make 1 to 15, so "wg-0" passes while "-wg0" and
    // an empty text do not.
    static const QRegularExpression name(u"^[A-Za-z0-9_][A-Za-z0-9_-]{0,14}$"_s);
    return name.match(text).hasMatch();
}

void GatewayPeers::update(const QStringList &publicKeys)
{
    const QSet<QString> wanted(publicKeys.begin(), publicKeys.end());
    for (const GatewayInterface &gateway : m_gateways) {
        // Only what a gateway took counts as there, so a failed change is tried again next time.
        QSet<QString> &present = m_peers[gateway.region];
        // The difference is a separate set, so inserting into present does not disturb the loop.
        for (const QString &key : wanted - present) {
            if (run(gateway, {key, u"allowed-ips"_s, gateway.tunnelAddress + u"/32"_s}))
                present.insert(key);
        }
        for (const QString &key : present - wanted) {
            if (run(gateway, {key, u"remove"_s}))
                present.remove(key);
        }
    }
}

bool GatewayPeers::run(const GatewayInterface &gateway, const QStringList &peerArguments) const
{
    QProcess wg;
    wg.setProcessChannelMode(QProcess::MergedChannels);
    wg.start(
        u"/usr/sbin/ip"_s,
        QStringList{u"netns"_s, u"exec"_s, gateway.netns, u"/usr/bin/wg"_s, u"set"_s, gateway.interface, u"peer"_s} +
            peerArguments);
    const bool done = wg.waitForFinished(10000) && wg.exitStatus() == QProcess::NormalExit && wg.exitCode() == 0;
    // Still running here means the ten seconds ran out; the process is killed and waited for
    // before its output is read.
    if (wg.state() != QProcess::NotRunning) {
        wg.kill();
        wg.waitForFinished();
    }
    if (!done) {
        std::fprintf(stderr, "kavri-account-service: cannot change the peers of gateway %s: %s\n",
                     qPrintable(gateway.region), wg.readAll().trimmed().constData());
    }
    return done;
}

} // namespace kavri::service
