/*
 * Split protection is reported first, so the kill switch is mentioned only while split protection
 * is off or unknown.
 */
#include "screens/connection/protection_line.h"

namespace kavri {

using namespace Qt::StringLiterals;

QString protectionLine(const VpnModelState &state)
{
    if (state.splitProtection == true)
        return u"Split tunneling protection on"_s;
    if (!state.killSwitch)
        return u"Firewall status unknown"_s;
    return *state.killSwitch ? u"Persistent kill switch on"_s : u"Persistent kill switch off"_s;
}

} // namespace kavri
