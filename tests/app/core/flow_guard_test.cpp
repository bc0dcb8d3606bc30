// The async primitives the session model's flows are built from.
#include "await.h"
#include "core/async/completion.h"
#include "core/async/flow_guard.h"
#include "core/async/outcome.h"
#include "virtual_clock.h"

#include <QtTest>

#include <stdexcept>

using namespace std::chrono_literals;
using kavri::Completion;
using kavri::FlowGuard;
using kavri::FlowScope;
using kavri::FlowStopped;
using kavri::Outcome;
using kavri::test::VirtualClock;

namespace {

// A step that succeeds once the clock has advanced by the delay. Until then it stays suspended,
// which gives a test time to change the guard around it.
QCoro::Task<int> answerAfter(kavri::Clock &clock, std::chrono::milliseconds delay, int answer)
{
    co_await clock.sleep(delay);
    co_return answer;
}

// The failing counterpart of answerAfter. It throws after the delay, so the failure arrives
// through the task and not from the call that starts it.
QCoro::Task<int> failAfter(kavri::Clock &clock, std::chrono::milliseconds delay)
{
    co_await clock.sleep(delay);
    throw std::runtime_error("refused");
}

// Logs its label once the completion is done. A failed completion does not throw at the co_await,
// or the labels would be missing from the log.
QCoro::Task<> waitAndRecord(Completion &completion, QString label, std::shared_ptr<QStringList> log)
{
    co_await completion;
    log->append(label);
}

} // namespace

// Drives Completion, Outcome and FlowGuard with small coroutines on a virtual clock. The steps are
// started first, then the test interferes, and only then does time move, so each case hits a step
// that is still waiting.
class FlowGuardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void completionResumesEveryWaiterOnce()
    {
        Completion completion;
        auto log = std::make_shared<QStringList>();
        waitAndRecord(completion, QStringLiteral("first"), log);
        waitAndRecord(completion, QStringLiteral("second"), log);
        QVERIFY(log->isEmpty());
        // The first finish decides the result. The second brings no exception, and the failure
        // checked below must survive it.
        completion.finish(std::make_exception_ptr(std::runtime_error("failed")));
        completion.finish(); // a later finish changes nothing
        // Nothing runs the event loop in between, so the waiters were resumed within finish
        // itself, in the order they began to wait.
        QCOMPARE(*log, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        QVERIFY(completion.done());
        QVERIFY(completion.failure());
        // Awaiting a finished completion goes on at once.
        waitAndRecord(completion, QStringLiteral("late"), log);
        QCOMPARE(log->last(), QStringLiteral("late"));
    }

    void outcomeKeepsTheFailure()
    {
        VirtualClock clock;
        // Both tasks begin sleeping here, so the single advance of one second completes them
        // together.
        auto answered = kavri::outcomeOf(answerAfter(clock, 1s, 7));
        auto failed = kavri::outcomeOf(failAfter(clock, 1s));
        clock.advance(1s);
        Outcome<int> value = kavri::test::awaitTask(std::move(answered));
        QVERIFY(value.succeeded());
        QCOMPARE(value.take(), 7);
        Outcome<int> failure = kavri::test::awaitTask(std::move(failed));
        QVERIFY(!failure.succeeded());
        // Reading the fallback leaves the failure in place: take still throws it afterwards.
        QCOMPARE(failure.valueOr(-1), -1);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, failure.take());
    }

    // What ends a flow's guard while its step runs, and whether the step's own outcome then counts.
    void guardStopsTheFlowAfterItsStep_data()
    {
        QTest::addColumn<QString>("guard");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("stepFails");
        QTest::addColumn<QString>("result");
        QTest::newRow("nothing happens") << "epoch"
                                         << "" << false << "7";
        QTest::newRow("the step fails") << "epoch"
                                        << "" << true << "failed";
        QTest::newRow("new epoch") << "epoch"
                                   << "renew" << false << "stopped";
        // A guard that has ended outranks the step's own failure: the flow sees FlowStopped, not
        // the runtime_error.
        QTest::newRow("new epoch, the step fails") << "epoch"
                                                   << "renew" << true << "stopped";
        QTest::newRow("closed") << "epoch"
                                << "close" << false << "stopped";
        QTest::newRow("owner destroyed") << "epoch"
                                         << "destroy" << false << "stopped";
        // Renewing the scope ends the epoch guards handed out so far but leaves a life guard
        // holding. Closing the scope, as in the next row, ends the life guard as well.
        QTest::newRow("life guard, new epoch") << "life"
                                               << "renew" << false << "7";
        QTest::newRow("life guard, closed") << "life"
                                            << "close" << false << "stopped";
    }
    void guardStopsTheFlowAfterItsStep()
    {
        QFETCH(QString, guard);
        QFETCH(QString, meanwhile);
        QFETCH(bool, stepFails);
        QFETCH(QString, result);
        VirtualClock clock;
        auto scope = std::make_unique<FlowScope>();
        const FlowGuard flowGuard = guard == "life" ? scope->lifeGuard() : scope->epochGuard();
        // The guard wraps a step that is already running. Changes to the scope come before the
        // clock advances, so they fall in the middle of the step.
        auto step = flowGuard(stepFails ? failAfter(clock, 1s) : answerAfter(clock, 1s, 7));
        if (meanwhile == "renew")
            scope->renew();
        if (meanwhile == "close")
            scope->close();
        // The guard is a separate object that outlives its scope. It must still be able to judge
        // the step, and to answer holds() at the end, after the scope is gone.
        if (meanwhile == "destroy")
            scope.reset();
        clock.advance(1s);
        QString seen;
        try {
            seen = QString::number(kavri::test::awaitTask(std::move(step)));
        } catch (const FlowStopped &) {
            seen = QStringLiteral("stopped");
        } catch (const std::runtime_error &) {
            seen = QStringLiteral("failed");
        }
        QCOMPARE(seen, result);
        // A step that merely fails does not end the guard, so it still holds in the "failed" row.
        QCOMPARE(flowGuard.holds(), result != "stopped");
    }
};

QTEST_GUILESS_MAIN(FlowGuardTest)
#include "flow_guard_test.moc"
