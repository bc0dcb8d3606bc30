/*
 * Feeds chunks of bytes to a LineSplitter and checks which lines come out. Qt Test runs lines()
 * once per row of lines_data(), joining what feed() returns for each chunk with what finish()
 * returns at the end, so a row states the whole output however the input was cut. A separate test
 * covers the size limit, after which the splitter gives nothing more.
 */
#include "tunnel/line_splitter.h"

#include <QtTest>

using kavri::LineSplitter;

class LineSplitterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QByteArrayList>("lines");

        QTest::newRow("newline") << QByteArrayList{"a\nb\n"} << QByteArrayList{"a", "b"};
        QTest::newRow("carriage return and newline") << QByteArrayList{"a\r\nb\r\n"} << QByteArrayList{"a", "b"};
        QTest::newRow("carriage return") << QByteArrayList{"a\rb\r"} << QByteArrayList{"a", "b"};
        QTest::newRow("mixed ends") << QByteArrayList{"a\rb\nc\r\nd"} << QByteArrayList{"a", "b", "c", "d"};
        // After "a" come a bare newline, a bare carriage return and one CRLF pair, so three empty
        // lines.
        QTest::newRow("empty lines stay") << QByteArrayList{"a\n\n\r\r\nb\n"} << QByteArrayList{"a", "", "", "", "b"};
        QTest::newRow("crlf split across chunks") << QByteArrayList{"a\r", "\nb\n"} << QByteArrayList{"a", "b"};
        // The carriage return has to be remembered across a chunk of no bytes, or the newline
        // would add an empty line.
        QTest::newRow("cr then an empty chunk then lf") << QByteArrayList{"a\r", "", "\nb"} << QByteArrayList{"a", "b"};
        QTest::newRow("cr at a chunk end, then text") << QByteArrayList{"a\r", "b\n"} << QByteArrayList{"a", "b"};
        QTest::newRow("line split across chunks")
            << QByteArrayList{"{\"ti", "me\":1}", "\n"} << QByteArrayList{"{\"time\":1}"};
        QTest::newRow("unfinished last line") << QByteArrayList{"a\nlast"} << QByteArrayList{"a", "last"};
        QTest::newRow("nothing") << QByteArrayList{} << QByteArrayList{};
    }

    void lines()
    {
        QFETCH(QByteArrayList, chunks);
        LineSplitter splitter(1024);
        QByteArrayList result;
        for (const QByteArray &chunk : chunks)
            result += splitter.feed(chunk);
        result += splitter.finish();
        QTEST(result, "lines");
        QVERIFY(!splitter.overflowed());
    }

    void aLineWithoutEndPastTheLimitOverflows()
    {
        LineSplitter splitter(8);
        // Eight bytes just fit the limit; the four left over plus the next five make nine, which
        // overflows.
        QCOMPARE(splitter.feed("12345678\n1234"), QByteArrayList{"12345678"});
        QVERIFY(!splitter.overflowed());
        QVERIFY(splitter.feed("56789").isEmpty());
        QVERIFY(splitter.overflowed());
        QVERIFY(splitter.feed("\nok\n").isEmpty());
        QVERIFY(splitter.finish().isEmpty());
    }
};

QTEST_GUILESS_MAIN(LineSplitterTest)
#include "line_splitter_test.moc"
