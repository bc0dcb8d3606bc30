#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// The mark at the top of the status card: a busy indicator while a connection step runs,
// otherwise a shield (with a check mark when protected), in a colour role of the theme.
struct StatusMark
{
    Q_GADGET
    QML_VALUE_TYPE(statusMark)
    Q_PROPERTY(bool busyIndicator MEMBER busyIndicator)
    Q_PROPERTY(bool checkMark MEMBER checkMark)
    Q_PROPERTY(QString colorRole READ colorRole)

public:
    enum class Color { primary, error, onSurfaceVariant };

    bool busyIndicator = false;
    bool checkMark = false;
    Color color = Color::onSurfaceVariant;

    // The theme's name for `color`: "primary", "error" or "onSurfaceVariant".
    QString colorRole() const;

    static StatusMark of(const VpnModelState &state, qint64 now);
    bool operator==(const StatusMark &) const = default;
};

} // namespace kavri
