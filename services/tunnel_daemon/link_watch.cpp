#include "link_watch.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace kavri::tunneld {

namespace {

// A tunnel coming up or going away is a burst of link, address and route news, each step's a few
// ms apart: one call after it. Short, since a connect waits for the line that follows.
constexpr std::chrono::milliseconds settle(20);

} // namespace

LinkWatch::LinkWatch(std::function<void()> changed) : m_settle(settle)
{
    QObject::connect(&m_settle, &QTimer::timeout, std::move(changed));
    m_socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (m_socket < 0)
        return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
    if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
}

LinkWatch::~LinkWatch()
{
    m_notifier.reset();
    if (m_socket >= 0)
        ::close(m_socket);
}

void LinkWatch::drain()
{
    // Only that something changed matters, not what: the reading that follows asks for all of it.
    // A full socket buffer (ENOBUFS) lost some news, which is news too.
    std::array<char, 16 * 1024> buffer{};
    bool heard = false;
    for (;;) {
        const ssize_t size = ::recv(m_socket, buffer.data(), buffer.size(), 0);
        if (size > 0 || (size < 0 && errno == ENOBUFS)) {
            heard = true;
            continue;
        }
        if (size < 0 && errno == EINTR)
            continue;
        break;
    }
    if (heard)
        m_settle.start();
}

} // namespace kavri::tunneld
