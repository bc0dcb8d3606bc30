#pragma once

#include "vpn_model/leak_check.h"
#include "vpn_model/vpn_model_state.h"

#include <QJsonObject>

namespace kavri {

// What `kavri status` reports, with stable keys for scripts: "phase", "signedIn", "busy",
// "protected", "location" {"id", "name"}, "verifiedExit" {"address", "at"} or null, "killSwitch"
// (true, false or null while unknown), "bypass" {"networks", "apps"}, "allowance" {"used",
// "allowance", "expires"} (bytes; seconds since the epoch) or null, and "message".
QJsonObject statusReport(const VpnModelState &state, bool signedIn, qint64 now);

// What `kavri locations` reports: "locations", a list of {"id", "name", "available", "chosen"}.
QJsonObject locationsReport(const VpnModelState &state);

// What `kavri check` reports: "passed" (every row passed) and "rows", a list of {"name",
// "passed", "seen"} in the order they were checked.
QJsonObject leakCheckReport(const QList<LeakRow> &rows);

} // namespace kavri
