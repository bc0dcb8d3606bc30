#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// The "Current session" card, shown while protected: when the session ends and how much of
// the device allowance is left.
struct SessionSummary
{
    Q_GADGET
    QML_VALUE_TYPE(sessionSummary)
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(QString ends MEMBER ends)
    Q_PROPERTY(QString remaining MEMBER remaining)

public:
    bool visible = false;
    QString ends;      // "Ends Jan 5, 2026 at 5:04 PM"; empty without an end
    QString remaining; // "1.5 GiB remaining"; empty without both amounts

    static SessionSummary of(const VpnModelState &state, qint64 now);
    bool operator==(const SessionSummary &) const = default;
};

} // namespace kavri
