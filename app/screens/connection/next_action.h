#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// The one next step the connection screen offers as its main button.
struct NextAction
{
    Q_GADGET
    QML_VALUE_TYPE(nextAction)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(bool secondDisconnect MEMBER secondDisconnect)

public:
    enum class Step { checkProtection, switchLocation, openSettings, connect, refreshAccess, disconnect };

    QString label;
    Step step = Step::disconnect;
    bool enabled = false;
    // A plain "Disconnect" button beside the main one, while a session is in place.
    bool secondDisconnect = false;

    static NextAction of(const VpnModelState &state, qint64 now);
    bool operator==(const NextAction &) const = default;
};

} // namespace kavri
