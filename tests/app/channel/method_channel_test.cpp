/*
 * Checks how calls and replies cross one Messenger between its app end and its host end. A call
 * invoked on the app channel reaches the handler set on the host channel, and the handler's reply
 * comes back through the awaited task. Both ends use the same channel name. The malformed cases
 * replace a MethodChannel at one end with raw bytes, which a channel would otherwise encode
 * itself.
 */
#include "await.h"
#include "channel/message_codec.h"
#include "channel/method_channel.h"
#include "channel_printers.h"

#include <QtTest>

using namespace kavri;
using kavri::test::awaitTask;

namespace {

const QString name = QStringLiteral("kavrivpn/windows_tray");

} // namespace

class MethodChannelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void callsReachTheHandlerAndRepliesComeBack_data()
    {
        QTest::addColumn<MethodReply>("reply");
        QTest::newRow("success") << MethodReply::success(ChannelMap{{QStringLiteral("ok"), true}});
        QTest::newRow("error") << MethodReply::error(QStringLiteral("invalid_update"), QString(), 3);
        QTest::newRow("not implemented") << MethodReply::notImplemented();
    }

    void callsReachTheHandlerAndRepliesComeBack()
    {
        QFETCH(MethodReply, reply);
        Messenger messenger;
        MethodChannel app(messenger.app(), name);
        MethodChannel host(messenger.host(), name);
        std::vector<MethodCall> calls;
        host.setHandler([&](const MethodCall &call) {
            calls.push_back(call);
            return reply;
        });

        QCOMPARE(awaitTask(app.invoke(QStringLiteral("update"), ChannelList{1.5})), reply);
        // Comparing the whole list also proves that the handler ran exactly once.
        QCOMPARE(calls, (std::vector<MethodCall>{{QStringLiteral("update"), ChannelList{1.5}}}));
    }

    void noHandlerIsNotImplemented()
    {
        Messenger messenger;
        MethodChannel app(messenger.app(), name);
        MethodChannel host(messenger.host(), name);
        // Setting a handler first makes the removal count: if it still answered, the reply would
        // be success.
        host.setHandler([](const MethodCall &) { return MethodReply::success(); });
        host.removeHandler();
        QCOMPARE(awaitTask(app.invoke(QStringLiteral("quit"))), MethodReply::notImplemented());
    }

    void malformedCallIsAnsweredWithAnError()
    {
        Messenger messenger;
        MethodChannel host(messenger.host(), name);
        bool handled = false;
        host.setHandler([&](const MethodCall &) {
            handled = true;
            return MethodReply::success();
        });
        // Goes past MethodChannel on the app side, so the reply has to be decoded by hand. The
        // final byte, 0xff, is the 255 named in the expected message.
        const MethodReply reply = decodeReply(awaitTask(messenger.app().send(name, QByteArray::fromHex("0700ff"))));
        QVERIFY(!handled);
        QCOMPARE(reply.kind, MethodReply::Kind::Error);
        QCOMPARE(reply.errorCode, QStringLiteral("malformed_call"));
        QVERIFY2(reply.errorMessage->contains(QStringLiteral("unknown type byte 255")),
                 qPrintable(*reply.errorMessage));
    }

    void malformedReplyFailsTheCall()
    {
        Messenger messenger;
        MethodChannel app(messenger.app(), name);
        // A raw handler stands where the host channel would be, so the app receives these bytes as
        // its reply. The failure surfaces as an exception from the awaited call, not as an error
        // reply.
        messenger.host().setHandler(name, [](QByteArray) { return QByteArray::fromHex("0200"); });
        QVERIFY_THROWS_EXCEPTION(DecodeError, awaitTask(app.invoke(QStringLiteral("internet"))));
    }
};

QTEST_GUILESS_MAIN(MethodChannelTest)
#include "method_channel_test.moc"
