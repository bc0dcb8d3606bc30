#include <link_watch.h>

#include <QtTest>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

using namespace kavri::tunneld;

namespace {

// Changes the loopback interface of this process's namespace: each change is news for the watch.
class Loopback
{
public:
    Loopback() : m_socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~Loopback() { ::close(m_socket); }
    Loopback(const Loopback &) = delete;
    Loopback &operator=(const Loopback &) = delete;

    // `label` is "lo" itself or one of its aliases ("lo:1"), which holds an address of its own.
    bool setUp(const char *label, bool up)
    {
        ifreq request = named(label);
        if (::ioctl(m_socket, SIOCGIFFLAGS, &request) != 0)
            return false;
        request.ifr_flags = short(up ? request.ifr_flags | IFF_UP : request.ifr_flags & ~IFF_UP);
        return ::ioctl(m_socket, SIOCSIFFLAGS, &request) == 0;
    }
    bool addAddress(const char *label, const char *address)
    {
        ifreq request = named(label);
        sockaddr_in ipv4{};
        ipv4.sin_family = AF_INET;
        if (::inet_pton(AF_INET, address, &ipv4.sin_addr) != 1)
            return false;
        std::memcpy(&request.ifr_addr, &ipv4, sizeof ipv4);
        return ::ioctl(m_socket, SIOCSIFADDR, &request) == 0;
    }

private:
    static ifreq named(const char *label)
    {
        ifreq request{};
        std::strncpy(request.ifr_name, label, IFNAMSIZ - 1);
        return request;
    }

    int m_socket;
};

} // namespace

class LinkWatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A namespace of this process's own: only the test's changes reach its watch, and they go
    // with the process.
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("a network namespace of its own needs root");
        QVERIFY2(::unshare(CLONE_NEWNET) == 0, "unshare(CLONE_NEWNET)");
    }

    // What a tunnel coming up does: its link goes up and gets addresses, one change after
    // another. The event loop turns between them, so each piece of news reaches the watch on
    // its own; the watch tells the whole burst once, after the last.
    void aBurstOfNewsIsToldOnce()
    {
        int calls = 0;
        const LinkWatch watch([&calls] { ++calls; });
        QVERIFY(watch.listening());
        Loopback loopback;

        QVERIFY(loopback.setUp("lo", true));
        QCoreApplication::processEvents();
        QVERIFY(loopback.addAddress("lo:1", "192.0.2.1"));
        QCoreApplication::processEvents();
        QVERIFY(loopback.addAddress("lo:2", "192.0.2.2"));
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
        QTRY_COMPARE(calls, 1);
        QTest::qWait(200);
        QCOMPARE(calls, 1);

        QVERIFY(loopback.setUp("lo:2", false));
        QTRY_COMPARE(calls, 2);
    }
};

QTEST_GUILESS_MAIN(LinkWatchTest)
#include "link_watch_test.moc"
