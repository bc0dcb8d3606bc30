/*
 * Offers the usage page's cards to QML as values computed ahead of time. ModelView::rebuild() has
 * rebuildFrom() replace all three and then emits changed(), the one signal that notifies their
 * properties.
 */
#pragma once

#include "screens/common/model_view.h"
#include "screens/usage/account_usage_card.h"
#include "screens/usage/device_allowance_card.h"
#include "screens/usage/live_traffic_card.h"

namespace kavri {

// The usage page's three cards.
class UsageView : public kavri::ModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kavri::LiveTrafficCard traffic READ traffic NOTIFY changed)
    Q_PROPERTY(kavri::DeviceAllowanceCard allowance READ allowance NOTIFY changed)
    Q_PROPERTY(kavri::AccountUsageCard account READ account NOTIFY changed)

public:
    explicit UsageView(QObject *parent = nullptr);

    const LiveTrafficCard &traffic() const { return m_traffic; }
    // Its age note and access issue are as of the last rebuild; reading the card does not refresh
    // them.
    const DeviceAllowanceCard &allowance() const { return m_allowance; }
    const AccountUsageCard &account() const { return m_account; }

protected:
    void rebuildFrom(const VpnModelState &state, qint64 now) override;

private:
    LiveTrafficCard m_traffic;
    DeviceAllowanceCard m_allowance;
    AccountUsageCard m_account;
};

} // namespace kavri
