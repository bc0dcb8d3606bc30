#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// The "Location" card: a drop-down list of the gateways while the user may choose, otherwise
// the current location's name; and at most one line below it.
struct LocationCard
{
    Q_GADGET
    QML_VALUE_TYPE(locationCard)
    Q_PROPERTY(bool showList MEMBER showList)
    Q_PROPERTY(QVariantList entryList READ entryList)
    Q_PROPERTY(int chosenIndex MEMBER chosenIndex)
    Q_PROPERTY(QString currentName MEMBER currentName)
    Q_PROPERTY(QString line MEMBER line)
    Q_PROPERTY(bool lineCopyable MEMBER lineCopyable)

public:
    struct Entry
    {
        QString id;
        QString text;
        bool selectable = false;
        bool operator==(const Entry &) const = default;
    };

    bool showList = false;
    QList<Entry> entries;
    int chosenIndex = -1; // -1: the list shows its hint
    QString currentName;  // shown instead of the list
    QString line;         // empty: no line
    bool lineCopyable = false;

    // The entries for a drop-down list: maps with "text" and "selectable".
    QVariantList entryList() const;

    static LocationCard of(const VpnModelState &state, qint64 now);
    // Choosing is allowed while idle, and either a live switch is possible or nothing holds
    // the network (no session in place, kill switch not on). selectRegion keeps the same rule.
    static bool choosingAllowed(const VpnModelState &state, qint64 now);
};

} // namespace kavri
