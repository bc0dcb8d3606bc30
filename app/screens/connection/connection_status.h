#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// The status card's title and sentence: where the connection stands, in the first of twenty
// situations that applies (access ended, protected, the phases, the kill switch).
struct ConnectionStatus
{
    Q_GADGET
    QML_VALUE_TYPE(connectionStatus)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString message MEMBER message)

public:
    QString title;
    QString message;

    static ConnectionStatus of(const VpnModelState &state, qint64 now);
    bool operator==(const ConnectionStatus &) const = default;
};

} // namespace kavri
