// A test whose await never finishes: its watchdog must fail it instead of letting it hang.
#include "await.h"
#include "virtual_clock.h"

#include <QtTest>

class HungAwaitProbe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void awaitsForever()
    {
        kavri::test::VirtualClock clock; // never advanced, so the sleep never ends
        kavri::test::awaitTask(clock.sleep(std::chrono::hours(1)), "a sleep on a clock nobody advances",
                               std::chrono::milliseconds(300));
    }
};

QTEST_GUILESS_MAIN(HungAwaitProbe)
#include "hung_await_probe.moc"
