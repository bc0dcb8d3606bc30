// TEMPORARY until the model's production factory lands: the shell's QML module, linked into
// every program of kavri_app, refers to it. Weak, so the real one wins once it exists.
#include "vpn_model.h"

namespace kavri {
__attribute__((weak)) std::unique_ptr<VpnModel> VpnModel::create(Clock &, QObject *)
{
    qFatal("VpnModel::create is not available yet");
}
} // namespace kavri
