/*
 * Checks that the yes-or-no test for a WireGuard key and the parser that returns its bytes agree
 * on each text, and that accepted bytes encode back to the same text.
 */
#include "protocol/wireguard_key.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class WireGuardKeyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void key_data()
    {
        const QString key = u"wLJ0M6zXcPzMO0Ff+qXxK8TlTnSyZ8qEd+pGO7AcAWc="_s;
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("as WireGuard writes it") << key << true;
        QTest::newRow("31 bytes") << QString::fromLatin1(QByteArray(31, 'x').toBase64()) << false;
        QTest::newRow("33 bytes") << QString::fromLatin1(QByteArray(33, 'x').toBase64()) << false;
        // The changed letter alters just the two unused bits before the fill, so the bytes would
        // be the same; one key must have one spelling.
        QTest::newRow("non-zero tail") << u"wLJ0M6zXcPzMO0Ff+qXxK8TlTnSyZ8qEd+pGO7AcAWd="_s << false;
        QTest::newRow("without its fill") << key.chopped(1) << false;
        QTest::newRow("URL alphabet") << QString(key).replace(u'+', u'-') << false;
        QTest::newRow("trailing line end") << key + u'\n' << false;
        // The line end replaces the character at index 20, so the length stays 44 and a length
        // check alone would pass.
        QTest::newRow("line end inside") << key.left(20) + u'\n' + key.mid(21) << false;
        QTest::newRow("empty") << QString() << false;
    }

    void key()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(kavri::isWireGuardKey(text), valid);
        const std::optional<QByteArray> bytes = kavri::parseWireGuardKey(text);
        QCOMPARE(bytes.has_value(), valid);
        if (bytes)
            QCOMPARE(QString::fromLatin1(bytes->toBase64()), text);
    }
};

QTEST_GUILESS_MAIN(WireGuardKeyTest)
#include "wireguard_key_test.moc"
