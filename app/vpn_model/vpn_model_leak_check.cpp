// The leak check of the verified tunnel.
#include "vpn_model/vpn_model.h"

#include "vpn_model/flow_support.h"
#include "vpn_model/friendly.h"

namespace kavri {

using namespace Qt::StringLiterals;

// Runs the probes one after another and publishes each row as it arrives. The refusals come before
// the flag is raised and the old rows are cleared, so a refused call changes nothing.
QCoro::Task<QList<LeakRow>> VpnModel::checkLeaks()
{
    if (m_state.leakChecking)
        throw AccountError(u"A leak check is already running."_s);
    if (!isProtected() || !m_state.connection)
        throw AccountError(u"Connect and wait for VPN verification before checking for leaks."_s);
    const FlowGuard guard = m_flows.epochGuard();
    const RaisedFlag checking(*this, &VpnModelState::leakChecking);
    // Noted before the first wait and compared after each one, so that rows of two verifications
    // never mix. If it is 7 here and 8 after the second probe, that second row is dropped and the
    // check fails.
    const qint64 generation = m_state.verifyGeneration;
    // Both addresses are read before the rows are cleared: an assignment without them throws here
    // and leaves the previous rows in place.
    const QString endpointAddress = endpointAddressOf(*m_state.connection);
    const QString tunnelAddress = tunnelAddressOf(*m_state.connection);
    m_state.leakRows.clear();
    notifyListeners();
    for (const LeakProbe probe : leakProbes) {
        const LeakRow row = co_await guard(leakRow(m_tunnel, probe, endpointAddress, tunnelAddress));
        if (m_state.verifyGeneration != generation)
            throw AccountError(u"The tunnel changed during the leak check. Check again."_s);
        m_state.leakRows.append(row);
        notifyListeners();
    }
    // A copy: GCC 12 moves from a member named in co_return.
    QList<LeakRow> rows = m_state.leakRows;
    co_return rows;
}

QCoro::Task<> VpnModel::leakCheckAction()
{
    const FlowGuard guard = m_flows.lifeGuard();
    const Outcome<QList<LeakRow>> checked = co_await guard(outcomeOf(checkLeaks()));
    // A flow stopped by its guard is no failure to report, so the message stays as it is.
    if (checked.succeeded() || wasStopped(checked.failure()))
        co_return;
    m_state.message = friendly(checked.failure());
    notifyListeners();
}

void VpnModel::startLeakCheck()
{
    // The task runs without being awaited. Failures of the check become a message inside it, so
    // there is no result to handle here.
    leakCheckAction();
}

} // namespace kavri
