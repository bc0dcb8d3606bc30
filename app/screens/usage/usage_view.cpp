/*
 * Recomputes all three cards on each rebuild.
 */
#include "screens/usage/usage_view.h"

#include "screens/common/date_time_format.h"

namespace kavri {

UsageView::UsageView(QObject *parent) : ModelView(parent)
{
    // The override can be reached from here, so the cards are filled before a model is set.
    rebuild();
}

void UsageView::rebuildFrom(const VpnModelState &state, qint64 now)
{
    m_traffic = LiveTrafficCard::of(state);
    m_allowance = DeviceAllowanceCard::of(state, now);
    m_account = AccountUsageCard::of(state, systemUsesTwentyFourHourClock());
}

} // namespace kavri
