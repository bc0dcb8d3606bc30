/*
 * Decides from the model state whether the IP bypass list can be edited and which hint goes with
 * it, and lays out a saved list as editor text.
 */
#include "screens/settings/bypass_editor_rules.h"

namespace kavri {

using namespace Qt::StringLiterals;

BypassEditorRules bypassEditorRules(const VpnModelState &state)
{
    const bool appBypass = state.useAppBypass();
    const bool editable = state.canEditBypass();
    BypassEditorRules rules;
    rules.enabled = editable && !appBypass;
    // Tested first, so this hint wins even when editing is also barred.
    if (appBypass)
        rules.line = u"Turn off app bypass to use IP bypass."_s;
    else if (editable)
        rules.line = u"Enter up to eight IPv4 addresses or subnets that should use your normal connection."_s;
    else
        rules.line = u"Disconnect and turn off the persistent kill switch to edit these rules."_s;
    return rules;
}

QString bypassEditorText(const QStringList &networks)
{
    return networks.join(QLatin1Char('\n'));
}

} // namespace kavri
