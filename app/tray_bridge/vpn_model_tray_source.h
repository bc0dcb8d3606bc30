#pragma once

#include "tray_bridge/tray_model_source.h"
#include "vpn_model/vpn_model.h"

namespace kavri {

TrayPhase trayPhase(VpnPhase phase);
TrayModelView fromModel(const VpnModel &model);

// The app's tray source: the session model as the tray bridge reads it.
class VpnModelTraySource final : public TrayModelSource
{
    Q_OBJECT
public:
    // `model` must outlive the source.
    explicit VpnModelTraySource(VpnModel &model, QObject *parent = nullptr);
    TrayModelView view() const override { return fromModel(m_model); }

private:
    const VpnModel &m_model;
};

} // namespace kavri
