#pragma once

#include <QJsonObject>
#include <QString>

namespace kavri::store {

// The WireGuard configuration of one assignment. The assignment comes from the account
// service, so every value is checked before it becomes a line of the file: nothing in it can
// add a line, a key or a section.
class WireGuardProfile
{
public:
    // Throws StoreFailure (bad input) naming the first value that does not fit.
    static WireGuardProfile fromAssignment(const QJsonObject &assignment, const QString &privateKey);

    QByteArray text() const;

private:
    QString m_privateKey;
    QString m_address;
    QString m_dns;
    QString m_bypassNetworks;
    QStringList m_bypassApps;
    QString m_peerKey;
    QString m_endpoint;
    QString m_allowedIps;
};

} // namespace kavri::store
