#pragma once

#include "tunnel_profile.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace kavri::tunneld {

// What must survive a restart of the daemon or of the machine.
struct DaemonState
{
    bool killSwitch = false;
    bool tunnelWanted = false;
    // Set when the tunnel was stopped by the administrator, cleared by the next "Configure".
    bool stoppedByUser = false;
    std::optional<TunnelProfile> profile; // kept until "EndSession"
    // Who configured the profile: only that user's processes bypass the tunnel as its apps.
    uid_t profileOwner = 0;
};

// The state file in the daemon's state folder (root-only, written atomically). A file that
// cannot be read is treated as "kill switch on, no tunnel": the safe side for a privacy tool.
class StateStore
{
public:
    explicit StateStore(QString folder);

    DaemonState load() const;
    // Writes the state file, then the rules the next boot starts with (`saveBootRules`) when they
    // differ from those this store last wrote. Throws std::runtime_error when either could not be
    // written.
    void save(const DaemonState &state) const;
    // Writes only the rules the next boot starts with (`bootRulesPath`, see `bootPolicy`). Throws
    // std::runtime_error when they could not be written.
    void saveBootRules(const DaemonState &state) const;
    // The `nft -f` input that the early-boot unit applies before the daemon runs.
    QString bootRulesPath() const;

private:
    // Root-only, made when missing.
    void makeFolder() const;
    void writeBootRules(const QByteArray &rules) const;

    QString m_folder;
    // The boot rules as this store last wrote them; empty until it has.
    mutable QByteArray m_writtenBootRules;
};

} // namespace kavri::tunneld
