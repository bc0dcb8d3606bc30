// The readiness notice, sent to sockets of the test's own: a path and an abstract name.
#include "notify_listener.h"

#include <service_notice.h>
#include <temp_folder.h>

#include <QFile>
#include <QTest>

#include <unistd.h>

using namespace kavri::test;
using namespace kavri::tunneld;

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
        // The process id keeps two runs in one network namespace from binding the same abstract
        // name.
        const QByteArray name = abstract ? "@kavri-notice-test-" + QByteArray::number(::getpid())
                                         : QFile::encodeName(folder.filePath(QStringLiteral("notify")));
        const NotifyListener manager(name);
        QVERIFY(manager.bound());
        QCOMPARE(notifyServiceManager(name, "READY=1"), QString());
        // No waiting is needed: a datagram sent to a local socket is already in its queue when the
        // send returns.
        QCOMPARE(manager.next(), QByteArray("READY=1"));
    }

    // Having nobody to tell counts as success, with the same empty answer as a delivered notice.
    void noSocketNamedSendsNothing() { QCOMPARE(notifyServiceManager({}, "READY=1"), QString()); }

    void unusableNamesAreReported_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("relative path") << QByteArray("run/notify");
        // On Linux sun_path has 108 bytes: the slash and 107 letters fill it, with nothing left
        // for the closing zero.
        QTest::newRow("path without room for its end") << QByteArray('/' + QByteArray(107, 'a'));
        // An abstract name needs no closing zero, so it takes 109 bytes to be too long.
        QTest::newRow("abstract name too long") << QByteArray('@' + QByteArray(108, 'a'));
        // The length 8 is given because the literal would otherwise end at its zero, after
        // "/run/a".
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
