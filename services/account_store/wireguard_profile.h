#pragma once

#include "protocol/tunnel_profile.h"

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

    QByteArray text() const { return profileText(m_profile); }

private:
    TunnelProfile m_profile;
};

} // namespace kavri::store
