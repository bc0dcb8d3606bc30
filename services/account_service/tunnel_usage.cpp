/*
 * Books the growth of the tunnel's byte total as device usage: each call loads the state and adds
 * only what exceeds the total already counted.
 */
#include "tunnel_usage.h"

#include "tunnel_state.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace kavri::service {

void TunnelUsage::count()
{
    if (m_folder.isEmpty())
        return;
    world::TunnelState state;
    try {
        state = world::TunnelState::load(m_folder);
    } catch (const std::runtime_error &) {
        return; // a tunnel state being replaced is read on the next count
    }
    if (!state.up || !state.profile)
        return;
    // Keeping the old mark would hide a new instance's bytes until they passed it.
    if (state.instance != m_instance) {
        m_instance = state.instance;
        m_counted = 0;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 carried = state.receivedBytes(now) + state.sentBytes(now);
    const QString endpoint = u"%1:%2"_s.arg(state.profile->endpointHost).arg(state.profile->endpointPort);
    const auto deviceId = m_world.deviceWithAssignmentTo(endpoint);
    // Without a matching device the mark stays put, so those bytes are added once one matches.
    if (!deviceId || carried <= m_counted)
        return;
    m_world.addUsage(*deviceId, carried - m_counted);
    m_counted = carried;
}

} // namespace kavri::service
