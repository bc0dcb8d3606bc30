/*
 * Tests the in-process messenger that joins an app end and a host end by named channels. A message
 * sent from one end goes to the handler set on the other, and the handler's return value completes
 * the sender's task. Delivery happens on the event loop, so the tests act between sending and
 * awaiting to set handlers, overwrite buffers or destroy the messenger. Handlers capture local
 * variables by reference, which works because each test waits for its replies before returning.
 */
#include "await.h"
#include "channel/messenger.h"

#include <QtTest>

#include <cstring>

using namespace kavri;
using kavri::test::awaitTask;
using kavri::test::waitUntil;

namespace {

const QString channel = QStringLiteral("kavrivpn/windows_tray");

// The prefix tells a reply made by the handler from a message merely handed back.
QByteArray echoWithPrefix(QByteArray message)
{
    return "re:" + message;
}

// Stands in for a caller that keeps its messages in a buffer of its own and reuses it.
QCoro::Task<QByteArray> sendAndOverwrite(Messenger::End &end, char *buffer)
{
    // fromRawData only points at the buffer, so the overwrite below would show in the message
    // unless send had copied it. It runs before the co_await, thus before delivery.
    QCoro::Task<QByteArray> reply = end.send(channel, QByteArray::fromRawData(buffer, 3));
    std::memcpy(buffer, "XXX", 3);
    co_return co_await std::move(reply);
}

} // namespace

class MessengerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deliversOnTheEventLoopNotInsideTheCall()
    {
        Messenger messenger;
        QByteArrayList received;
        messenger.host().setHandler(channel, [&](QByteArray message) {
            received.append(message);
            return echoWithPrefix(message);
        });

        QCoro::Task<QByteArray> reply = messenger.app().send(channel, "ping");
        // No event loop has run since the send, so a handler called by now would have been called
        // from inside it.
        QVERIFY(received.isEmpty());
        QCOMPARE(awaitTask(std::move(reply)), QByteArray("re:ping"));
        QCOMPARE(received, QByteArrayList{"ping"});
    }

    void eachEndReachesOnlyTheOther()
    {
        Messenger messenger;
        // Both ends use the same channel name, so only the answer tells which handler was reached.
        messenger.app().setHandler(channel, [](QByteArray) { return QByteArray("app"); });
        messenger.host().setHandler(channel, [](QByteArray) { return QByteArray("host"); });
        QCOMPARE(awaitTask(messenger.app().send(channel, "")), QByteArray("host"));
        QCOMPARE(awaitTask(messenger.host().send(channel, "")), QByteArray("app"));
    }

    void noHandlerRepliesWithNothing_data()
    {
        QTest::addColumn<bool>("setThenRemove");
        QTest::addColumn<QString>("handlerChannel");
        // An empty name means that no handler is set at all.
        QTest::newRow("never set") << false << QString();
        QTest::newRow("removed") << true << channel;
        QTest::newRow("set on another name") << false << QStringLiteral("kavrivpn/other");
    }

    void noHandlerRepliesWithNothing()
    {
        QFETCH(bool, setThenRemove);
        QFETCH(QString, handlerChannel);
        Messenger messenger;
        if (!handlerChannel.isEmpty())
            messenger.host().setHandler(handlerChannel, echoWithPrefix);
        if (setThenRemove)
            messenger.host().removeHandler(handlerChannel);
        // The call must complete with an empty reply; it neither fails nor waits for a handler to
        // appear.
        QCOMPARE(awaitTask(messenger.app().send(channel, "ping")), QByteArray());
    }

    // The host sets its handler before its loop runs, so a call made before that is not lost.
    void handlerSetBeforeDeliveryAnswers()
    {
        Messenger messenger;
        QCoro::Task<QByteArray> reply = messenger.app().send(channel, "first");
        messenger.host().setHandler(channel, echoWithPrefix);
        QCOMPARE(awaitTask(std::move(reply)), QByteArray("re:first"));
    }

    void callsAndRepliesKeepTheirOrder()
    {
        Messenger messenger;
        QByteArrayList handled;
        messenger.host().setHandler(channel, [&](QByteArray message) {
            handled.append(message);
            return message;
        });
        // Shared with the coroutines, so the list outlives this function if a reply comes after a
        // failed wait.
        auto replies = std::make_shared<QByteArrayList>();
        const auto collect = [](QCoro::Task<QByteArray> reply, std::shared_ptr<QByteArrayList> into) -> QCoro::Task<> {
            into->append(co_await std::move(reply));
        };
        // The returned tasks are dropped, but the coroutines go on and append their replies as
        // these arrive.
        for (const char *message : {"1", "2", "3"})
            collect(messenger.app().send(channel, message), replies);
        waitUntil([&] { return replies->size() == 3; }, "three replies");
        QCOMPARE(handled, (QByteArrayList{"1", "2", "3"}));
        QCOMPARE(*replies, (QByteArrayList{"1", "2", "3"}));
    }

    void aCallMadeByAHandlerWaitsForTheHandlerToReturn()
    {
        Messenger messenger;
        // Counts the handler runs in progress. Delivery inside the nested send would raise it to 2
        // before the outer run ended.
        int depth = 0;
        int deepest = 0;
        // Holds the inner call beyond the handler, which cannot wait for it and must return first.
        std::optional<QCoro::Task<QByteArray>> nested;
        messenger.host().setHandler(channel, [&](QByteArray message) {
            ++depth;
            deepest = std::max(deepest, depth);
            if (message == "outer")
                nested = messenger.app().send(channel, "inner");
            --depth;
            return message;
        });
        QCOMPARE(awaitTask(messenger.app().send(channel, "outer")), QByteArray("outer"));
        QVERIFY(nested);
        QCOMPARE(awaitTask(std::move(*nested)), QByteArray("inner"));
        // The outer run went to 1 and back to 0 before the inner one began.
        QCOMPARE(deepest, 1);
    }

    void messageIsCopiedWhenSent()
    {
        Messenger messenger;
        QByteArray received;
        messenger.host().setHandler(channel, [&](QByteArray message) {
            received = message;
            return QByteArray();
        });
        char buffer[] = "abc";
        awaitTask(sendAndOverwrite(messenger.app(), buffer));
        QCOMPARE(received, QByteArray("abc"));
    }

    void replyIsCopiedWhenReturned()
    {
        Messenger messenger;
        char buffer[] = "abc";
        bool handled = false;
        messenger.host().setHandler(channel, [&](QByteArray) {
            handled = true;
            // The reply only points at the local buffer, so it stays intact only if the messenger
            // copies it when the handler returns.
            return QByteArray::fromRawData(buffer, 3);
        });
        QCoro::Task<QByteArray> pending = messenger.app().send(channel, "");
        // Runs the loop just until the handler has returned its reply; the overwrite then comes
        // before the reply is read.
        waitUntil([&] { return handled; }, "the handler");
        std::memcpy(buffer, "XXX", 3);
        QCOMPARE(awaitTask(std::move(pending)), QByteArray("abc"));
    }

    void handlerFailureReachesTheCaller()
    {
        Messenger messenger;
        // The return type is spelled out because a body that only throws would be deduced as void.
        messenger.host().setHandler(channel, [](QByteArray) -> QByteArray { throw std::runtime_error("broken"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(messenger.app().send(channel, "")));
    }

    void destroyedMessengerFailsWaitingCalls()
    {
        // On the heap, so that it can be destroyed while a call is still waiting.
        auto messenger = std::make_unique<Messenger>();
        messenger->host().setHandler(channel, echoWithPrefix);
        QCoro::Task<QByteArray> undelivered = messenger->app().send(channel, "never delivered");
        // The loop has not run since the send, so the message is still queued. The waiting task
        // must end with ChannelClosed and not hang.
        messenger.reset();
        QVERIFY_THROWS_EXCEPTION(ChannelClosed, awaitTask(std::move(undelivered)));
    }
};

// Provides the application object that the event loop needs, without a GUI.
QTEST_GUILESS_MAIN(MessengerTest)
#include "messenger_test.moc"
