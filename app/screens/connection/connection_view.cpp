/*
 * Rebuilds the connection page's cards from one state and one time, and turns button presses into
 * model actions. The stored results also guard those actions: each operation checks the enabled,
 * idle or selectable value of the last rebuild before it calls the model. A later notification
 * from the model runs rebuildFrom again.
 */
#include "screens/connection/connection_view.h"

#include "screens/connection/protection_line.h"
#include "vpn_model/vpn_model.h"

namespace kavri {

ConnectionView::ConnectionView(QObject *parent) : ModelView(parent)
{
    // The base constructor could not do this, because a virtual call made there does not reach
    // this class.
    rebuild();
}

void ConnectionView::rebuildFrom(const VpnModelState &state, qint64 now)
{
    m_status = ConnectionStatus::of(state, now);
    m_mark = StatusMark::of(state, now);
    m_next = NextAction::of(state, now);
    m_idle = !state.busy;
    m_location = LocationCard::of(state, now);
    m_protection = protectionLine(state);
    m_session = SessionSummary::of(state, now);
    m_leakCheck = LeakCheckCard::of(state, now);
}

void ConnectionView::runNext()
{
    VpnModel *vpn = model();
    if (!vpn || !m_next.enabled)
        return;
    switch (m_next.step) {
    case NextAction::Step::checkProtection:
        vpn->checkProtection();
        break;
    case NextAction::Step::switchLocation:
        vpn->switchLocation();
        break;
    case NextAction::Step::openSettings:
        Q_EMIT openSettings();
        break;
    case NextAction::Step::connect:
        vpn->connect();
        break;
    case NextAction::Step::refreshAccess:
        vpn->refreshAccess();
        break;
    case NextAction::Step::disconnect:
        vpn->disconnect();
        break;
    }
}

void ConnectionView::disconnect()
{
    if (VpnModel *vpn = model(); vpn && m_idle)
        vpn->disconnect();
}

void ConnectionView::choose(int index)
{
    VpnModel *vpn = model();
    // The entries are empty while the list is hidden, so every index is refused then.
    if (!vpn || index < 0 || index >= m_location.entries.size() || !m_location.entries[index].selectable)
        return;
    vpn->selectRegion(m_location.entries[index].id);
}

void ConnectionView::checkLeaks()
{
    if (VpnModel *vpn = model(); vpn && m_leakCheck.enabled)
        vpn->startLeakCheck();
}

} // namespace kavri
