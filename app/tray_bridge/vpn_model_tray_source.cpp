/*
 * Turns the session model into the snapshot the tray bridge reads, and relays the model's change
 * signal so that the bridge knows when to take a new one.
 */
#include "tray_bridge/vpn_model_tray_source.h"

namespace kavri {

// A blocked tunnel counts as engaged, just as a connected one does. The switch has no default, so
// a compiler's switch warning can point out a phase added later, which would read as idle until
// handled.
TrayPhase trayPhase(VpnPhase phase)
{
    switch (phase) {
    case VpnPhase::authorizing:
    case VpnPhase::connecting:
    case VpnPhase::verifying:
        return TrayPhase::starting;
    case VpnPhase::reconnecting:
        return TrayPhase::reconnecting;
    case VpnPhase::connected:
    case VpnPhase::blocked:
        return TrayPhase::engaged;
    case VpnPhase::disconnected:
        break;
    }
    return TrayPhase::idle;
}

TrayModelView fromModel(const VpnModel &model)
{
    return {
        .phase = trayPhase(model.phase()),
        .loading = model.loading(),
        .busy = model.busy(),
        .isProtected = model.isProtected(),
        .killSwitch = model.killSwitch(),
        .splitProtection = model.splitProtection(),
        .telemetryAvailable = model.telemetryAvailable(),
        .tunnelUp = model.tunnelUp(),
        .canDisconnect = model.canDisconnect(),
        .signedIn = model.signedIn(),
        .location = model.locationName(model.state().shownRegion()),
    };
}

VpnModelTraySource::VpnModelTraySource(VpnModel &model, QObject *parent) : TrayModelSource(parent), m_model(model)
{
    QObject::connect(&model, &VpnModel::changed, this, &TrayModelSource::changed);
}

} // namespace kavri
