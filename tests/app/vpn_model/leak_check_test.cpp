// The leak check: how each probe's outcome reads as a row, and the model's flow around it.
#include "core/errors.h"
#include "model_harness.h"
#include "vpn_model/leak_check.h"

#include <QtTest>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString gateway = u"198.51.100.2"_s;

// The device's own addresses are fixed here as ::1 and 2001:db8:1::2. Whether a row passes
// therefore depends on whether the seen address is one of them; nullopt means that no connection
// was made.
Outcome<Ipv6Probe> ipv6Seen(std::optional<QString> seen)
{
    return Outcome<Ipv6Probe>::of(Ipv6Probe{seen, {u"::1"_s, u"2001:db8:1::2"_s}});
}

// Stands for a lookup that worked, with the resolvers that the test domain's name server saw
// asking.
Outcome<DnsProbe> resolvedBy(QStringList resolvers)
{
    return Outcome<DnsProbe>::of(DnsProbe{u"k1.leak.test"_s, resolvers});
}

// The error travels inside the outcome and is not thrown, so the row functions can turn its
// message into the row's text.
template<typename T>
Outcome<T> failedWith(const QString &message)
{
    return Outcome<T>::failed(std::make_exception_ptr(TimeoutError(message)));
}

} // namespace

Q_DECLARE_METATYPE(LeakRow)

class LeakCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<LeakRow>("row");
        QTest::addColumn<LeakRow>("expected");
        // The row functions run here, while the table is built; rows() then just compares their
        // results.
        QTest::newRow("IPv6 blocked") << ipv6Row(ipv6Seen(std::nullopt))
                                      << LeakRow{u"IPv6"_s, true, u"Blocked: no IPv6 connection could be made"_s};
        QTest::newRow("IPv6 from this device")
            << ipv6Row(ipv6Seen(u"2001:db8:1::2"_s))
            << LeakRow{u"IPv6"_s, false, u"Left outside the tunnel from this device\u2019s address 2001:db8:1::2"_s};
        // The same address as above in its long spelling. It has to be compared as an address, not
        // as text, while the message keeps the spelling that was received.
        QTest::newRow("IPv6 from this device, written out")
            << ipv6Row(ipv6Seen(u"2001:0DB8:1:0:0:0:0:2"_s))
            << LeakRow{u"IPv6"_s, false,
                       u"Left outside the tunnel from this device\u2019s address 2001:0DB8:1:0:0:0:0:2"_s};
        // This address isn't one of the device's own, so it must have been given by the tunnel's
        // far end and the row passes.
        QTest::newRow("IPv6 through the tunnel")
            << ipv6Row(ipv6Seen(u"2001:db8:99::1"_s))
            << LeakRow{u"IPv6"_s, true, u"Left through the tunnel as 2001:db8:99::1"_s};
        // A probe that fails proves nothing, so the row doesn't pass and shows the error's text.
        QTest::newRow("IPv6 answer unreadable")
            << ipv6Row(Outcome<Ipv6Probe>::failed(std::make_exception_ptr(FormatError(u"unreadable"_s))))
            << LeakRow{u"IPv6"_s, false, u"unreadable"_s};
        QTest::newRow("DNS through the gateway")
            << dnsRow(resolvedBy({gateway}), gateway)
            << LeakRow{u"DNS"_s, true, u"Resolved through the gateway (198.51.100.2)"_s};
        // One outside resolver is enough to fail the row even though the gateway was seen too, and
        // the text names just the outsider.
        QTest::newRow("DNS also by the network's resolver")
            << dnsRow(resolvedBy({gateway, u"192.0.2.1"_s}), gateway)
            << LeakRow{u"DNS"_s, false, u"Resolved by 192.0.2.1, not through the gateway (198.51.100.2)"_s};
        // An empty list doesn't pass either, as nothing shows that the lookup went through the
        // gateway.
        QTest::newRow("DNS seen by nobody")
            << dnsRow(resolvedBy({}), gateway)
            << LeakRow{u"DNS"_s, false, u"The test domain\u2019s name server saw no lookup of the test name"_s};
        QTest::newRow("DNS lookup unanswered")
            << dnsRow(failedWith<DnsProbe>(u"192.0.2.1 port 53 did not answer."_s), gateway)
            << LeakRow{u"DNS"_s, false, u"192.0.2.1 port 53 did not answer."_s};
        QTest::newRow("kill switch on") << killSwitchRow(Outcome<bool>::of(true))
                                        << LeakRow{u"Kill switch"_s, true, u"On"_s};
        QTest::newRow("kill switch off") << killSwitchRow(Outcome<bool>::of(false))
                                         << LeakRow{u"Kill switch"_s, false,
                                                    u"Off: traffic leaves unprotected if the tunnel drops"_s};
        QTest::newRow("egress elsewhere")
            << ipv4ExitRow(Outcome<void>::failed(std::make_exception_ptr(FormatError(u"elsewhere"_s))), gateway)
            << LeakRow{u"IPv4 exit"_s, false, u"elsewhere"_s};
    }

    void rows()
    {
        QFETCH(LeakRow, row);
        QFETCH(LeakRow, expected);
        // Compared field by field, so that a failure shows which part differs.
        QCOMPARE(row.name, expected.name);
        QCOMPARE(row.seen, expected.seen);
        QCOMPARE(row.passed, expected.passed);
    }

    void refusedUnlessProtectedAndOneAtATime()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        // The refusal arrives through the task: the model is signed in but not connected, and
        // awaiting the check throws.
        QVERIFY_THROWS_EXCEPTION(AccountError, h.await(h.model->checkLeaks()));
        h.connectAndVerify();
        QVERIFY(h.model->canCheckLeaks());
        // Holds the IPv6 probe for a second, so the first check is still running when the second
        // one is asked for.
        h.tunnel->delays.insert(u"ProbeIpv6"_s, 1s);
        auto first = h.model->checkLeaks();
        h.settle();
        QVERIFY(!h.model->canCheckLeaks());
        // This way of starting reports the refusal in message(), where checkLeaks() would throw it
        // to the caller.
        h.model->startLeakCheck();
        h.settle();
        QCOMPARE(h.model->message(), u"A leak check is already running."_s);
        // The refused second request must not disturb the first check, which still delivers its
        // four rows.
        QCOMPARE(h.await(std::move(first)).size(), 4);
        QCOMPARE(h.tunnel->lastProbeDns, h.model->connection()->value(u"address"_s).toString().section(u'/', 0, 0));
    }

    void aTunnelThatChangesMeanwhileFailsTheCheck()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        h.connectAndVerify();
        // With the DNS probe taking two seconds, a look after 500 ms finds two rows finished and
        // the check still under way.
        h.tunnel->delays.insert(u"ProbeDns"_s, 2s);
        auto check = h.model->checkLeaks();
        h.pass(500ms);
        QCOMPARE(h.model->leakRows().size(), 2);
        h.tunnel->tunnelId = u"another"_s; // the next samples report another tunnel instance
        // Together with the 500 ms before, this goes past the probe's two seconds, so the check
        // gets to see the changed tunnel.
        h.pass(2s);
        QVERIFY_THROWS_EXCEPTION(AccountError, h.await(std::move(check)));
        // The two finished rows are dropped as well, since they describe a tunnel that is no
        // longer the current one.
        QVERIFY(h.model->leakRows().isEmpty());
        QVERIFY(!h.model->leakChecking());
    }

    void disposeOrDeleteInTheMiddle()
    {
        // Runs both ways of ending: dispose() leaves a model that can still be asked, while
        // reset() destroys it with the probe under way.
        for (const bool deleteIt : {false, true}) {
            ModelHarness h;
            h.serveSignedInUser();
            h.start();
            h.connectAndVerify();
            h.tunnel->delays.insert(u"ProbeDns"_s, 2s);
            h.model->startLeakCheck();
            h.pass(500ms);
            if (deleteIt) {
                h.model.reset();
                h.tunnel = nullptr; // gone with the last probe that holds it
            } else
                h.model->dispose();
            // The probe in flight ends on a runtime kept alive for it; nothing touches the model.
            h.pass(3s);
            // Just the disposed model is left to be asked. Fewer than four rows show that the
            // check didn't carry on after dispose().
            if (!deleteIt) {
                QVERIFY(!h.model->leakChecking());
                QVERIFY(h.model->leakRows().size() < 4);
            }
        }
    }
};

QTEST_GUILESS_MAIN(LeakCheckTest)
#include "leak_check_test.moc"
