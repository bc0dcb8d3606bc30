#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// The leak check in the status card: its button while the tunnel is verified, and the rows of
// the latest check, each with its verdict and what was seen.
struct LeakCheckCard
{
    Q_GADGET
    QML_VALUE_TYPE(leakCheckCard)
    Q_PROPERTY(bool available MEMBER available)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QVariantList rowList READ rowList)

public:
    struct Row
    {
        QString name;
        QString verdict; // "Passed" or "Failed"
        bool passed = false;
        QString seen;
        bool operator==(const Row &) const = default;
    };

    bool available = false;
    bool enabled = false;
    QString label;
    QList<Row> rows;

    // The rows for a repeater: maps with "name", "verdict", "passed" and "seen".
    QVariantList rowList() const;

    static LeakCheckCard of(const VpnModelState &state, qint64 now);
};

} // namespace kavri
