#pragma once

#include "screen_state.h"
#include "virtual_clock.h"
#include "vpn_model/vpn_model.h"

#include <memory>

namespace kavri::test {

// A session model that runs no flow: the page tests and the gallery put a ScreenState into it
// and let it notify, as the flows would.
class ScreenModel
{
public:
    ScreenModel();
    ~ScreenModel();

    void show(const ScreenState &fixture);
    VpnModelState &state();

    VirtualClock clock;
    std::unique_ptr<VpnModel> model;
};

} // namespace kavri::test
