#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QString>

namespace kavri {

// The persistent kill switch row of the settings page.
struct KillSwitchControl
{
    bool on = false;
    bool enabled = false;
    QString line;
    bool retryShown = false; // "Retry firewall status"
    bool retryEnabled = false;
};

// isProtected: the model's `protected` at this moment.
KillSwitchControl killSwitchControl(const VpnModelState &state, bool isProtected);

} // namespace kavri
