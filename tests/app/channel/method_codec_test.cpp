/*
 * Checks the method codec against tables of byte vectors. Each call or reply row pairs bytes with
 * the decoded object and is tested in both directions, while the malformed tables go through the
 * decoders alone and must end in a decode error. A separate table covers what a reply yields as
 * its value.
 */
#include "channel/message_codec.h"
#include "channel/method_codec.h"
#include "channel_printers.h"
#include "channel_vectors.h"
#include "malformed_rows.h"

#include <QtTest>

using namespace kavri;
using namespace kavri::test;

class MethodCodecTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void calls_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<MethodCall>("call");
        for (const CallVector &vector : callVectors())
            QTest::newRow(vector.name) << vector.bytes << vector.call;
    }

    void calls()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(MethodCall, call);
        // Comparing bytes, not just a round trip, pins the wire form: an encoder and decoder that
        // changed together would still fail here.
        QCOMPARE(encodeMethodCall(call), bytes);
        QCOMPARE(decodeMethodCall(bytes), call);
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<MethodReply>("reply");
        for (const ReplyVector &vector : replyVectors())
            QTest::newRow(vector.name) << vector.bytes << vector.reply;
    }

    void replies()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(MethodReply, reply);
        QCOMPARE(encodeReply(reply), bytes);
        QCOMPARE(decodeReply(bytes), reply);
    }

    void replyValue_data()
    {
        QTest::addColumn<MethodReply>("reply");
        QTest::addColumn<ChannelValue>("value");
        // The successful value is false, so a reply that mistook false for no value would fail.
        QTest::newRow("success") << MethodReply::success(false) << ChannelValue(false);
        // The error carries true as its last argument, yet value() must stay empty: what comes
        // with an error is not a result.
        QTest::newRow("error") << MethodReply::error(QStringLiteral("e"), {}, true) << ChannelValue();
        QTest::newRow("not implemented") << MethodReply::notImplemented() << ChannelValue();
    }

    void replyValue()
    {
        QFETCH(MethodReply, reply);
        QFETCH(ChannelValue, value);
        QCOMPARE(reply.value(), value);
    }

    void malformedCalls_data() { addMalformedRows(malformedCallVectors()); }
    void malformedCalls() { expectDecodeError(decodeMethodCall); }

    void malformedReplies_data() { addMalformedRows(malformedReplyVectors()); }
    void malformedReplies() { expectDecodeError(decodeReply); }
};

QTEST_GUILESS_MAIN(MethodCodecTest)
#include "method_codec_test.moc"
