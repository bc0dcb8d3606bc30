#pragma once

#include <QString>

namespace kavri::tunneld {

// Where the bypass cgroup lives, as nftables names it: a path below /sys/fs/cgroup and its level
// in the cgroup v2 hierarchy.
struct AppCgroup
{
    QString folder;  // absolute, in the cgroup v2 mount
    QString nftPath; // relative to /sys/fs/cgroup, as `socket cgroupv2` takes it
    int level = 1;
};

} // namespace kavri::tunneld
