// A whole leak check of a verified tunnel among the real development services: the egress check,
// the IPv6 request, the lookup and its query, and the kill switch's status from the tunnel service.
#include "await.h"
#include "median.h"
#include "model_world.h"

#include <QTest>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;

class LeakCheckBench : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholeCheck()
    {
        ModelWorld::Setup setup;
        setup.accountServiceArguments = {u"--dns"_s, u"192.0.2.53"_s};
        ModelWorld w(setup);
        w.start();
        w.signIn(u"bench@example.test"_s);
        w.connect();
        QVERIFY2(w.model->isProtected(), qPrintable(w.model->message()));
        w.model->changeKillSwitch(true);
        w.waitIdle("kill switch");

        bool allPassed = true;
        const double micros = bench::medianMicroseconds(21, [&] {
            for (const LeakRow &row : awaitTask(w.model->checkLeaks(), "leak check"))
                allPassed = allPassed && row.passed;
        });
        QVERIFY(allPassed);
        qInfo("whole leak check: %.1f ms (median of 21; goal 1000 ms)", micros / 1000.0);
    }
};

QTEST_GUILESS_MAIN(LeakCheckBench)
#include "leak_check_bench.moc"
