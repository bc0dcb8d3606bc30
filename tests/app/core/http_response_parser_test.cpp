#include "core/http_response_parser.h"

#include <QtTest>

using kavri::HttpResponseParser;
using State = kavri::HttpResponseParser::State;

Q_DECLARE_METATYPE(HttpResponseParser::State)

class HttpResponseParserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void responses_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("closed"); // the connection ends after the bytes
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("content length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n203.0.113.7\r\n")
                                        << false << State::Complete << 200 << QByteArray("203.0.113.7\r\n");
        QTest::newRow("bytes past the length are ignored")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef") << false << State::Complete << 200
            << QByteArray("abc");
        QTest::newRow("chunked")
            << QByteArray(
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n203.\r\n7;ext=1\r\n0.113.7\r\n0\r\n"
                   "Trailer: x\r\n\r\n")
            << false << State::Complete << 200 << QByteArray("203.0.113.7");
        QTest::newRow("chunked wins over a length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: gzip, "
                          "Chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n")
            << false << State::Complete << 200 << QByteArray("x");
        QTest::newRow("until close") << QByteArray("HTTP/1.0 200 OK\r\n\r\n203.0.113.7") << true << State::Complete
                                     << 200 << QByteArray("203.0.113.7");
        QTest::newRow("until close, still open")
            << QByteArray("HTTP/1.1 200 OK\r\n\r\n203.0") << false << State::Body << 200 << QByteArray("203.0");
        QTest::newRow("bare line ends") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nok") << false
                                        << State::Complete << 200 << QByteArray("ok");
        QTest::newRow("interim response skipped")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << false
            << State::Complete << 200 << QByteArray("ok");
        QTest::newRow("redirect")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: https://elsewhere/\r\nContent-Length: 0\r\n\r\n") << false
            << State::Complete << 302 << QByteArray();
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << State::Complete << 204
                                    << QByteArray();
        QTest::newRow("head still coming")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << false << State::Head << 0 << QByteArray();
        QTest::newRow("closed before the head ended")
            << QByteArray("HTTP/1.1 200 OK\r\n") << true << State::Failed << 0 << QByteArray();
        QTest::newRow("closed before the length was read")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc") << true << State::Failed << 200
            << QByteArray();
        QTest::newRow("closed inside a chunk")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab") << true << State::Failed
            << 200 << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false << State::Failed << 0
                                  << QByteArray();
        QTest::newRow("status not three digits")
            << QByteArray("HTTP/1.1 20 OK\r\n\r\n") << false << State::Failed << 0 << QByteArray();
        QTest::newRow("header without a colon")
            << QByteArray("HTTP/1.1 200 OK\r\nBroken\r\n\r\n") << false << State::Failed << 200 << QByteArray();
        QTest::newRow("two different lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab") << false
            << State::Failed << 200 << QByteArray();
        QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << false
                                         << State::Failed << 200 << QByteArray();
        QTest::newRow("bad chunk size") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
                                        << false << State::Failed << 200 << QByteArray();
        QTest::newRow("chunk longer than its size")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n") << false << State::Failed
            << 200 << QByteArray();
        QTest::newRow("length past the body bound") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1048577\r\n\r\n")
                                                    << false << State::Failed << 200 << QByteArray();
        QTest::newRow("chunk past the body bound")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\n") << false << State::Failed
            << 200 << QByteArray();
    }

    void responses()
    {
        QFETCH(QByteArray, response);
        QFETCH(bool, closed);
        // Whole, and byte by byte: where the pieces break must not matter.
        for (const qsizetype piece : {response.size(), qsizetype(1)}) {
            HttpResponseParser parser;
            for (qsizetype at = 0; at < response.size(); at += piece)
                parser.feed(QByteArrayView(response).sliced(at, std::min(piece, response.size() - at)));
            if (closed)
                parser.finish();
            QTEST(parser.state(), "state");
            if (parser.state() == State::Failed)
                QVERIFY(!parser.error().isEmpty());
            else
                QTEST(parser.body(), "body");
            QTEST(parser.status(), "status");
        }
    }

    void headersAreFoundWhateverTheirCase()
    {
        HttpResponseParser parser;
        parser.feed("HTTP/1.1 302 Found\r\nLOCATION:  https://elsewhere/ \r\nContent-Length: 0\r\n\r\n");
        QCOMPARE(parser.header("location"), QByteArray("https://elsewhere/"));
        QVERIFY(parser.header("content-type").isEmpty());
    }

    void endlessHeadFails()
    {
        HttpResponseParser parser(1024, 1024);
        parser.feed("HTTP/1.1 200 OK\r\n");
        for (int i = 0; i < 100 && parser.state() == State::Head; ++i)
            parser.feed("X-Filler: 0123456789\r\n");
        QCOMPARE(parser.state(), State::Failed);
    }

    void endlessCloseDelimitedBodyFails()
    {
        HttpResponseParser parser(1024, 1024);
        parser.feed("HTTP/1.1 200 OK\r\n\r\n");
        parser.feed(QByteArray(1024, 'x'));
        QCOMPARE(parser.state(), State::Body);
        parser.feed("y");
        QCOMPARE(parser.state(), State::Failed);
    }
};

QTEST_GUILESS_MAIN(HttpResponseParserTest)
#include "http_response_parser_test.moc"
