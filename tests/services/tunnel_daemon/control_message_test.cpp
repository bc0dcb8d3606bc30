/*
 * Checks the framing of control messages from both ends. Messages built by the encoder go through
 * a fresh decoder whole or in pieces and must come back as the same word and body, while
 * hand-written byte strings must end in the malformed state. The body limit belongs to the decoder
 * and is set when it is constructed.
 */
#include <control_message.h>

#include <QTest>

using namespace kavri::tunneld;

class ControlMessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesWhateverWayTheBytesArrive()
    {
        const QByteArray wire = encodeMessage({"Configure", QByteArray(300, 'p')});
        for (const qsizetype chunk : {qsizetype(1), qsizetype(7), wire.size()}) {
            // A decoder keeps what it has been fed, so each chunk size starts with a new one.
            MessageDecoder decoder(maxRequestBody);
            for (qsizetype at = 0; at < wire.size(); at += chunk)
                decoder.feed(wire.mid(at, chunk));
            QCOMPARE(decoder.state(), MessageDecoder::State::Complete);
            QCOMPARE(decoder.message().word, QByteArray("Configure"));
            QCOMPARE(decoder.message().body, QByteArray(300, 'p'));
        }
    }

    void answerCarriesExitCodeAndText()
    {
        MessageDecoder decoder(maxAnswerBody);
        // The exit code travels as decimal text in the word, the message text as the body.
        QCOMPARE(decoder.feed(encodeAnswer({1, QStringLiteral("The tunnel could not be configured.")})),
                 MessageDecoder::State::Complete);
        QCOMPARE(decoder.message().word, QByteArray("1"));
        QCOMPARE(decoder.message().body, QByteArray("The tunnel could not be configured."));
    }

    void refusesMalformedOrUnboundedInput_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<qsizetype>("maxBody");
        // The body has exactly the 11 bytes announced, so only the limit of 10 can refuse it.
        QTest::newRow("body over the limit") << QByteArray("Configure 11\nhello world") << qsizetype(10);
        QTest::newRow("more bytes than announced") << QByteArray("Status 1\nab") << qsizetype(10);
        QTest::newRow("negative length") << QByteArray("Status -1\n") << qsizetype(10);
        QTest::newRow("leading zero") << QByteArray("Status 01\na") << qsizetype(10);
        QTest::newRow("no length") << QByteArray("Status\n") << qsizetype(10);
        QTest::newRow("control character in the word") << QByteArray("Sta\x01tus 0\n") << qsizetype(10);
        // No newline ever comes, so the decoder must give up once the head outgrows its limit
        // instead of waiting for more.
        QTest::newRow("head without end") << QByteArray(maxHeadLength + 1, 'A') << qsizetype(10);
    }

    void refusesMalformedOrUnboundedInput()
    {
        QFETCH(QByteArray, wire);
        QFETCH(qsizetype, maxBody);
        MessageDecoder decoder(maxBody);
        QCOMPARE(decoder.feed(wire), MessageDecoder::State::Malformed);
    }
};

QTEST_GUILESS_MAIN(ControlMessageTest)
#include "control_message_test.moc"
