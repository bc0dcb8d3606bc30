#pragma once

#include "tray_model_source.h"

namespace kavri {

class VpnModel;

// The session model as the tray bridge reads it.
class VpnModelTraySource final : public TrayModelSource
{
    Q_OBJECT
public:
    // `model` must outlive the source.
    explicit VpnModelTraySource(VpnModel &model);
    TrayModelView view() const override;

private:
    VpnModel &m_model;
};

} // namespace kavri
