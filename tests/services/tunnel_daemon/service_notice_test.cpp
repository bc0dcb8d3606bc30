// The readiness notice, sent to sockets of the test's own: a path and an abstract name.
#include <service_notice.h>
#include <temp_folder.h>

#include <QTest>

#include <cstddef>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kavri::test;
using namespace kavri::tunneld;

namespace {

// A bound datagram socket; `name` is a path, or an abstract name after a leading '@'.
class Listener
{
public:
    explicit Listener(const QByteArray &name)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const bool abstract = name.startsWith('@');
        if (abstract)
            address.sun_path[0] = '\0';
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + (abstract ? 0 : 1));
        m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    }
    ~Listener() { ::close(m_fd); }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    bool bound() const { return m_bound; }
    QByteArray received() const
    {
        pollfd waiting{m_fd, POLLIN, 0};
        if (::poll(&waiting, 1, 0) != 1)
            return {};
        char buffer[256];
        const ssize_t size = ::recv(m_fd, buffer, sizeof buffer, 0);
        return size > 0 ? QByteArray(buffer, size) : QByteArray();
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};

} // namespace

class ServiceNoticeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reachesTheNamedSocket_data()
    {
        QTest::addColumn<bool>("abstract");
        QTest::newRow("path") << false;
        QTest::newRow("abstract name") << true;
    }

    void reachesTheNamedSocket()
    {
        QFETCH(bool, abstract);
        const TempFolder folder;
        const QByteArray name = abstract ? "@kavri-notice-test-" + QByteArray::number(::getpid())
                                         : QFile::encodeName(folder.filePath(QStringLiteral("notify")));
        const Listener manager(name);
        QVERIFY(manager.bound());
        QCOMPARE(notifyServiceManager(name, "READY=1"), QString());
        QCOMPARE(manager.received(), QByteArray("READY=1"));
    }

    void noSocketNamedSendsNothing() { QCOMPARE(notifyServiceManager({}, "READY=1"), QString()); }

    void unusableNamesAreReported_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("relative path") << QByteArray("run/notify");
        QTest::newRow("path without room for its end") << QByteArray('/' + QByteArray(107, 'a'));
        QTest::newRow("abstract name too long") << QByteArray('@' + QByteArray(108, 'a'));
        QTest::newRow("embedded zero") << QByteArray("/run/a\0b", 8);
        QTest::newRow("nobody listening") << QByteArray("/nonexistent-kavri-folder/notify");
    }

    void unusableNamesAreReported()
    {
        QFETCH(QByteArray, name);
        QVERIFY(!notifyServiceManager(name, "READY=1").isEmpty());
    }
};

QTEST_GUILESS_MAIN(ServiceNoticeTest)
#include "service_notice_test.moc"
