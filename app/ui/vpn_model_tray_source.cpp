/*
 * Adapts the session model to what the tray reads. It passes on the model's changed signal, and
 * view() reads the model anew at each call, so there is no copy here to keep in step.
 */
#include "vpn_model_tray_source.h"

#include "vpn_model.h"

namespace kavri {

namespace {
// Folds the session's seven phases into the tray's four; blocked counts as engaged, just like
// connected. The switch has no default, so a compiler can warn when a new phase is not handled.
TrayPhase trayPhase(VpnPhase phase)
{
    switch (phase) {
    case VpnPhase::disconnected:
        return TrayPhase::idle;
    case VpnPhase::authorizing:
    case VpnPhase::connecting:
    case VpnPhase::verifying:
        return TrayPhase::starting;
    case VpnPhase::reconnecting:
        return TrayPhase::reconnecting;
    case VpnPhase::connected:
    case VpnPhase::blocked:
        return TrayPhase::engaged;
    }
    return TrayPhase::idle;
}
} // namespace

VpnModelTraySource::VpnModelTraySource(VpnModel &model) : m_model(model)
{
    QObject::connect(&model, &VpnModel::changed, this, &TrayModelSource::changed);
}

TrayModelView VpnModelTraySource::view() const
{
    return {
        .phase = trayPhase(m_model.phase()),
        .loading = m_model.loading(),
        .busy = m_model.busy(),
        .isProtected = m_model.isProtected(),
        .killSwitch = m_model.killSwitch(),
        .splitProtection = m_model.splitProtection(),
        .telemetryAvailable = m_model.telemetryAvailable(),
        .tunnelUp = m_model.tunnelUp(),
        .canDisconnect = m_model.canDisconnect(),
    };
}

} // namespace kavri
