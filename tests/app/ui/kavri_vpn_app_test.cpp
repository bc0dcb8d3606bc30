/*
 * Checks how the app's appearance is chosen, shown and saved, and what its entry point builds. The
 * theme tests look at fixed values and blending; the app tests construct KavriVpnApp with a file
 * path under a temporary config folder, change the theme and then compare the mode, the colours,
 * the file and the message. The message's lifetime runs on the virtual clock, whereas the colour
 * fade is awaited in real time.
 */
#include "channel/messenger.h"
#include "ui/app_entry.h"
#include "ui/kavri_vpn_app.h"
#include "ui/sign_in_start.h"

#include "temp_folder.h"
#include "virtual_clock.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace std::chrono_literals;

namespace {

// Compared character for character, including the typographic apostrophe.
const QString saveFailed = u"Couldn\u2019t save the appearance for next time."_s;

PlatformContext linuxWithConfigHome(const QString &configHome)
{
    // Only what is set here reaches the path lookup, so the tests never touch the real user's
    // settings.
    PlatformContext platform;
    platform.os = OperatingSystem::Linux;
    if (!configHome.isEmpty())
        platform.environment.insert(u"XDG_CONFIG_HOME"_s, configHome);
    return platform;
}

// These tests are about the appearance: the desktop offers no autostart.
std::unique_ptr<SignInStart> noSignInStart()
{
    return std::make_unique<SignInStart>(std::nullopt, QString());
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one look the same here; the caller compares with a non-empty
    // text, so either fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the app's entry is given, on the virtual clock.
struct EntryFixture
{
    EntryFixture()
    {
        // The environment holds plain pointers to the members beside it, so the fixture must
        // outlive whatever is started from it.
        environment.clock = &clock;
        environment.messenger = &messenger;
    }
    test::VirtualClock clock;
    Messenger messenger;
    // Declared after the clock and the messenger, so it is destroyed before them.
    QQmlEngine engine;
    AppEnvironment environment;
};

} // namespace

class KavriVpnAppTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void themes()
    {
        const KavriTheme light = kavriTheme(ThemeMode::Light);
        const KavriTheme dark = kavriTheme(ThemeMode::Dark);
        QCOMPARE(light.colors.primary, QColor::fromRgba(0xFF146B51));
        QCOMPARE(light.colors.outlineVariant, QColor::fromRgba(0xFFB9D0C7));
        QCOMPARE(dark.colors.surface, QColor::fromRgba(0xFF08151B));
        QCOMPARE(dark.colors.error, QColor::fromRgba(0xFFFFB9B3));
        // Exactly one of the two is marked dark.
        QVERIFY(dark.dark && !light.dark);
        QCOMPARE(light.font.families(), (QStringList{u"Segoe UI"_s, u"sans-serif"_s}));
        QCOMPARE(light.headlineLarge.pixelSize(), 36);
        QCOMPARE(light.headlineLarge.weight(), QFont::Bold);
        QCOMPARE(light.headlineLarge.letterSpacing(), -1.0);
        QCOMPARE(light.headlineSmall.letterSpacing(), -0.5);
        QCOMPARE(light.titleLarge.weight(), QFont::DemiBold);
        QCOMPARE(light.font.capitalization(), QFont::MixedCase);
    }

    void blendGoesFromOneSchemeToTheOther()
    {
        const ColorScheme light = kavriTheme(ThemeMode::Light).colors;
        const ColorScheme dark = kavriTheme(ThemeMode::Dark).colors;
        QCOMPARE(ColorScheme::blend(light, dark, 0).surface.rgba(), light.surface.rgba());
        QCOMPARE(ColorScheme::blend(light, dark, 1).surface.rgba(), dark.surface.rgba());
        // Halfway between 255 and 16 is 135.5, and the blend rounds up: (255 + 16 + 1) / 2 = 136.
        const QColor half = ColorScheme::blend(light, dark, 0.5).onPrimary;
        QCOMPARE(half.red(), (0xFF + 0x10 + 1) / 2);
    }

    void startsWithTheSavedMode()
    {
        test::TempFolder config;
        QDir().mkpath(config.filePath(u"KavriVPN"_s));
        QFile file(config.filePath(u"KavriVPN/appearance.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The space and the line break check that the saved word is trimmed when read.
        file.write(" dark\n");
        // Closing writes the buffered text out; the app reads the file in its constructor.
        file.close();

        test::VirtualClock clock;
        QQmlApplicationEngine engine;
        KavriVpnApp app(appearanceFilePath(linuxWithConfigHome(config.path())), noSignInStart(), clock, engine);
        QCOMPARE(app.mode(), ThemeMode::Dark);
        // No visible switch from light at start-up: the colours are the dark ones already.
        QCOMPARE(app.appColors()->colors(), kavriTheme(ThemeMode::Dark).colors);
    }

    void changeThemeAppliesAndSaves()
    {
        test::TempFolder config;
        test::VirtualClock clock;
        QQmlApplicationEngine engine;
        KavriVpnApp app(appearanceFilePath(linuxWithConfigHome(config.path())), noSignInStart(), clock, engine);
        QCOMPARE(app.mode(), ThemeMode::Light);
        QSignalSpy modeChanges(&app, &KavriVpnApp::modeChanged);

        app.changeTheme(ThemeMode::Dark);
        QCOMPARE(app.mode(), ThemeMode::Dark);
        QCOMPARE(modeChanges.size(), 1);
        // The theme switches at once, while the colours take a moment to follow; hence the
        // retrying comparison at the end.
        QVERIFY(app.appColors()->theme().dark);
        // The file holds the bare word without a line break, and its folder was made by the save,
        // as the test creates none.
        QCOMPARE(fileContent(config.filePath(u"KavriVPN/appearance.txt"_s)), "dark"_ba);
        QCOMPARE(app.messages()->text(), QString());
        // The colours fade over to the new theme.
        QTRY_COMPARE_WITH_TIMEOUT(app.appColors()->colors(), kavriTheme(ThemeMode::Dark).colors, 2000);
    }

    void changeThemeWithoutFileLastsForTheRun()
    {
        test::VirtualClock clock;
        QQmlApplicationEngine engine;
        // Without a path there is nowhere to save, which is not a failure: the mode changes and no
        // message appears.
        KavriVpnApp app(std::nullopt, noSignInStart(), clock, engine);
        app.changeTheme(ThemeMode::Dark);
        QCOMPARE(app.mode(), ThemeMode::Dark);
        QCOMPARE(app.messages()->text(), QString());
    }

    void failedSaveShowsTheMessageForFourSeconds()
    {
        test::TempFolder config;
        // The folder cannot be created where a file has its name, so the save fails whatever
        // rights the test runs with.
        QFile blocker(config.filePath(u"KavriVPN"_s)); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        test::VirtualClock clock;
        QQmlApplicationEngine engine;
        KavriVpnApp app(appearanceFilePath(linuxWithConfigHome(config.path())), noSignInStart(), clock, engine);

        app.changeTheme(ThemeMode::Dark);
        // A failed save does not undo the change; the new mode still holds for this run.
        QCOMPARE(app.mode(), ThemeMode::Dark);
        QCOMPARE(app.messages()->text(), saveFailed);
        // The text is still there at 3999 ms and gone at 4000 ms.
        clock.advance(3999ms);
        QCOMPARE(app.messages()->text(), saveFailed);
        clock.advance(1ms);
        QCOMPARE(app.messages()->text(), QString());
    }

    void entryBuildsTheHiddenRoot()
    {
        test::TempFolder config;
        EntryFixture entry;
        entry.environment.platform = linuxWithConfigHome(config.path());
        // The caller owns the window. Declared after the fixture, it is destroyed before the
        // engine it was made with.
        const std::unique_ptr<QQuickWindow> root = startKavriVpnApp(entry.engine, entry.environment);
        QQuickWindow *window = root.get();
        QVERIFY(window);
        // The entry leaves showing the window to others, but the title and the background are
        // already set.
        QVERIFY(!window->isVisible());
        QCOMPARE(window->title(), u"Kavri VPN"_s);
        QCOMPARE(window->color(), kavriTheme(ThemeMode::Light).colors.surface);
        // The app object can be found through the engine that the entry was given.
        QVERIFY(KavriVpnApp::of(&entry.engine));
    }

    void entryWithoutRoot()
    {
        EntryFixture entry;
        entry.environment.root = QUrl(u"qrc:/qt/qml/Kavri/App/Missing.qml"_s);
        // Has to be announced before the load that logs it; the test also fails if the warning
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Missing.qml"_s));
        QVERIFY(!startKavriVpnApp(entry.engine, entry.environment));
        // A failed start leaves no app object behind on the engine.
        QCOMPARE(KavriVpnApp::of(&entry.engine), nullptr);
    }
};

// The full GUI application is needed here, since the tests create a window and use fonts.
QTEST_MAIN(KavriVpnAppTest)
#include "kavri_vpn_app_test.moc"
