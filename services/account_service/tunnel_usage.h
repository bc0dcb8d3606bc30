#pragma once

#include "account_world.h"

#include <QString>

namespace kavri::service {

// Counts what the simulated tunnel carries into the usage of the device it runs for, so that the
// development world's allowance moves as the tunnel does. The tunnel runs for the device whose
// running assignment names the tunnel's gateway endpoint.
class TunnelUsage
{
public:
    // `stateFolder` is the simulated tunnel's state folder; empty counts nothing.
    TunnelUsage(AccountWorld &world, QString stateFolder) : m_world(world), m_folder(std::move(stateFolder)) {}

    // Adds the bytes carried since the last count.
    void count();

private:
    AccountWorld &m_world;
    QString m_folder;
    QString m_instance;   // the tunnel instance counted so far
    qint64 m_counted = 0; // its bytes already added
};

} // namespace kavri::service
