#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QString>

namespace kavri {

// The "App split tunneling" row of the settings page, which opens the application picker.
struct AppRoutingRow
{
    bool shown = false;   // no row at all while the routing driver is disabled
    bool enabled = false; // the picker can be opened
    QString line;
};

AppRoutingRow appRoutingRow(const VpnModelState &state);

// Whether the picker may switch app bypass on: the driver is ready and no IP rule is saved.
bool appBypassRoutingReady(const VpnModelState &state);

} // namespace kavri
