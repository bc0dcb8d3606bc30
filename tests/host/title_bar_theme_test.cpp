/*
 * Checks two host helpers without a window: titleBarDark, which turns the operating system and an
 * optional setting into an optional dark flag, and entryArguments, which turns the program's
 * argument list into bytes. An empty optional means there is no answer, which the table keeps
 * apart from a definite false.
 */
#include "host_main.h"
#include "title_bar_theme.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;

using OptionalValue = std::optional<quint32>;
using OptionalDark = std::optional<bool>;
// QtTest stores table cells as QMetaType values, so the optional types must be known to that
// system.
Q_DECLARE_METATYPE(OptionalValue)
Q_DECLARE_METATYPE(OptionalDark)

class TitleBarThemeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decision_data()
    {
        QTest::addColumn<OperatingSystem>("os");
        QTest::addColumn<OptionalValue>("appsUseLightTheme");
        QTest::addColumn<OptionalDark>("dark");
        QTest::newRow("windows dark") << OperatingSystem::Windows << OptionalValue(0) << OptionalDark(true);
        QTest::newRow("windows light") << OperatingSystem::Windows << OptionalValue(1) << OptionalDark(false);
        // In these Windows rows just 0 gives dark; 7 falls on the light side with 1.
        QTest::newRow("windows other value") << OperatingSystem::Windows << OptionalValue(7) << OptionalDark(false);
        QTest::newRow("windows unreadable") << OperatingSystem::Windows << OptionalValue() << OptionalDark();
        // The 0 that means dark on Windows gives no answer here, so the system counts before the
        // value.
        QTest::newRow("linux") << OperatingSystem::Linux << OptionalValue(0) << OptionalDark();
    }
    void decision()
    {
        QFETCH(OperatingSystem, os);
        QFETCH(OptionalValue, appsUseLightTheme);
        QFETCH(OptionalDark, dark);
        QCOMPARE(titleBarDark(os, appsUseLightTheme), dark);
    }

    void entryArgumentsAreUtf8WithoutTheProgram()
    {
        const QByteArrayList arguments = entryArguments({u"/opt/kavri/KavriVPN"_s, u"--x"_s, u"Zürich ✓"_s});
        // Index 0, the program, is dropped, and the rest compare byte for byte: ü becomes c3 bc
        // and ✓ becomes e2 9c 93.
        QCOMPARE(arguments, (QByteArrayList{"--x", "Z\xc3\xbcrich \xe2\x9c\x93"}));
        QCOMPARE(entryArguments({u"KavriVPN"_s}), QByteArrayList());
    }
};

QTEST_GUILESS_MAIN(TitleBarThemeTest)
#include "title_bar_theme_test.moc"
