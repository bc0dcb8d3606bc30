/*
 * Checks that Sight reports an item as seen while both the item and its window are on screen, and
 * follows it between windows. Real windows are shown, minimised and hidden, and the answer is read
 * right after each step.
 */
#include "ui/sight.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace kavri;

class SightTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void seenOnlyWhileTheItemAndItsWindowAreOnScreen()
    {
        QQuickWindow window;
        QQuickItem item(window.contentItem());
        const Sight sight(&item);
        QSignalSpy changes(&sight, &Sight::seenChanged);
        QVERIFY(!sight.seen()); // the window was never shown

        window.show();
        QVERIFY(sight.seen());
        item.setVisible(false);
        QVERIFY(!sight.seen());
        item.setVisible(true);
        QVERIFY(sight.seen());
        window.showMinimized();
        QVERIFY(!sight.seen());
        window.showNormal();
        QVERIFY(sight.seen());
        window.hide();
        QVERIFY(!sight.seen());
        // One signal for each of the six flips above; a repeated signal without a change would
        // raise the count.
        QCOMPARE(changes.count(), 6);
    }

    void followsTheItemToAnotherWindow()
    {
        QQuickWindow shown;
        QQuickWindow hidden;
        shown.show();
        QQuickItem item(hidden.contentItem());
        const Sight sight(&item);
        QVERIFY(!sight.seen());
        item.setParentItem(shown.contentItem());
        QVERIFY(sight.seen());
        // Without a parent the item belongs to no window.
        item.setParentItem(nullptr);
        QVERIFY(!sight.seen());
    }

    void anythingButAnItemIsNeverSeen()
    {
        QObject plain;
        QVERIFY(!Sight(&plain).seen());
    }
};

QTEST_MAIN(SightTest)
#include "sight_test.moc"
