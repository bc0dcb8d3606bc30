#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QString>
#include <QStringList>

namespace kavri {

// The IP bypass editor of the settings page: whether it and "Save bypass list" can be used, and
// the line below it.
struct BypassEditorRules
{
    bool enabled = false;
    QString line;
};

BypassEditorRules bypassEditorRules(const VpnModelState &state);

// The editor's text for a saved list: one entry per line.
QString bypassEditorText(const QStringList &networks);

} // namespace kavri
