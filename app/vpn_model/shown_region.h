#pragma once

#include "vpn_model/vpn_model_state.h"

namespace kavri {

// The location the window, the tray and `kavri status` show: the running assignment's, else the
// one a connect goes to.
inline QString shownRegion(const VpnModelState &state)
{
    return state.activeRegion().value_or(state.targetRegion());
}

} // namespace kavri
