#pragma once

#include "channel/message_codec.h"
#include "channel_vectors.h"

#include <QtTest>

// A table of malformed messages, and the check that a decoder refuses each one where it should.
namespace kavri::test {

inline void addMalformedRows(const std::vector<MalformedVector> &vectors)
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("offset");
    for (const MalformedVector &vector : vectors)
        QTest::newRow(vector.name) << vector.bytes << vector.offset;
}

// Reads the current row; fails the test unless `decode` throws DecodeError at its offset.
template<typename Decode>
void expectDecodeError(Decode decode)
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, offset);
    try {
        decode(bytes);
        QFAIL("malformed bytes decoded");
    } catch (const DecodeError &error) {
        QCOMPARE(error.offset(), offset);
        QVERIFY2(error.message().startsWith(QStringLiteral("malformed message at byte %1: ").arg(offset)),
                 qPrintable(error.message()));
    }
}

} // namespace kavri::test
