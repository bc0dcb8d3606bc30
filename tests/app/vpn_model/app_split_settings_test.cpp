/*
 * Checks how the split settings become one line of text for storage and are read back. Encoding
 * gives compact JSON wrapped in base64. Decoding takes that form or a bare array of paths, reads
 * empty text as disabled with no paths, and throws Error for malformed input instead of falling
 * back to defaults.
 */
#include "core/errors.h"
#include "vpn_model/app_split_settings.h"

#include <QTest>

using namespace kavri;
using namespace Qt::StringLiterals;

namespace {
QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}
} // namespace

class AppSplitSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedFormIsCompactJsonInBase64()
    {
        // QJsonObject sorts its keys; "enabled" before "paths" is also the order the stored form wants.
        const AppSplitSettings settings(true, {u"/usr/bin/caf\u00e9"_s, u"C:\\Apps\\a b.exe"_s});
        // The é is stored as its two UTF-8 bytes, c3 a9, each backslash is doubled by JSON, and
        // the slashes stay unescaped.
        const QByteArray json = "{\"enabled\":true,\"paths\":[\"/usr/bin/caf\xc3\xa9\",\"C:\\\\Apps\\\\a b.exe\"]}";
        QCOMPARE(settings.encode(), base64(json));
        QCOMPARE(AppSplitSettings().encode(), base64("{\"enabled\":false,\"paths\":[]}"));
    }

    void roundTrip()
    {
        const AppSplitSettings settings(true, {u"/opt/x"_s, u"/opt/\u00fc"_s});
        QCOMPARE(AppSplitSettings::decode(settings.encode()), settings);
    }

    void decoded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("empty") << QString() << false << QStringList{};
        // A bare array has no place for the flag, so its paths are kept and the split stays off.
        QTest::newRow("bare array") << base64(R"(["/usr/bin/app"])") << false << QStringList{u"/usr/bin/app"_s};
        // The text "true" is not the boolean, so the flag stays off while the paths are still
        // read.
        QTest::newRow("enabled only when true")
            << base64(R"({"enabled":"true","paths":["/a"]})") << false << QStringList{u"/a"_s};
        QTest::newRow("object") << base64(R"({"paths":["/a","/b"],"enabled":true})") << true
                                << QStringList{u"/a"_s, u"/b"_s};
    }
    void decoded()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QStringList, paths);
        QCOMPARE(AppSplitSettings::decode(text), AppSplitSettings(enabled, paths));
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not base64") << u"@@@"_s;
        // The base64 is valid here; it is the decoded byte 0xFF that has to be refused.
        QTest::newRow("not utf-8") << base64("[\"\xff\"]");
        QTest::newRow("not json") << base64("{enabled");
        QTest::newRow("no paths") << base64(R"({"enabled":true})");
        // One entry of the wrong type spoils the whole list; it is not skipped.
        QTest::newRow("path not text") << base64(R"({"enabled":true,"paths":[1]})");
        QTest::newRow("array element not text") << base64(R"([null])");
    }
    void malformed()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(Error, AppSplitSettings::decode(text));
    }
};

QTEST_GUILESS_MAIN(AppSplitSettingsTest)
#include "app_split_settings_test.moc"
