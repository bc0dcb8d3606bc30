#pragma once

#include "settle_timer.h"

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace kavri::tunneld {

// Hears from the kernel (a NETLINK_ROUTE socket) whenever a network interface, an IPv4 address
// or an IPv4 route of this network namespace changes, and calls `changed` once per burst of such
// news, a moment after it ends. Without a usable socket it stays silent; `listening` says which.
class LinkWatch
{
public:
    explicit LinkWatch(std::function<void()> changed);
    ~LinkWatch();
    LinkWatch(const LinkWatch &) = delete;
    LinkWatch &operator=(const LinkWatch &) = delete;

    bool listening() const { return m_notifier != nullptr; }

private:
    void drain();

    SettleTimer m_settle;
    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace kavri::tunneld
