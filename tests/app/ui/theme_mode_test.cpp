/*
 * Checks how the theme choice is read from a small text file and written back to it. Reading runs
 * through a table of raw file contents, each put into a fresh temporary folder first. Saving is
 * judged by what the disk holds afterwards and by the false it returns when the target can't be
 * written. Light is the fallback: a missing file, a folder in its place or an unknown word all
 * read as Light.
 */
#include "ui/theme_mode.h"

#include "temp_folder.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::ThemeMode;

class ThemeModeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<ThemeMode>("expected");
        QTest::newRow("dark") << "dark"_ba << ThemeMode::Dark;
        QTest::newRow("dark with blanks and a line end") << " dark\n"_ba << ThemeMode::Dark;
        QTest::newRow("dark with a Windows line end") << "dark\r\n"_ba << ThemeMode::Dark;
        // Blanks and line ends around the word are dropped, but letter case counts, so this falls
        // back to Light.
        QTest::newRow("capitalised") << "Dark"_ba << ThemeMode::Light;
        QTest::newRow("light") << "light"_ba << ThemeMode::Light;
        QTest::newRow("system") << "system"_ba << ThemeMode::Light;
        QTest::newRow("empty") << ""_ba << ThemeMode::Light;
        // The byte 0xFF can't occur in UTF-8. The content starts with "dark" and must still not
        // count as it.
        QTest::newRow("not UTF-8") << "dark\xff"_ba << ThemeMode::Light;
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(ThemeMode, expected);
        kavri::test::TempFolder folder;
        const QString path = folder.filePath(u"appearance.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes; without it readThemeMode could find the file still
        // empty.
        file.close();
        QCOMPARE(kavri::readThemeMode(path), expected);
    }

    void readWithoutFile()
    {
        kavri::test::TempFolder folder;
        QCOMPARE(kavri::readThemeMode(std::nullopt), ThemeMode::Light);
        QCOMPARE(kavri::readThemeMode(folder.filePath(u"missing.txt"_s)), ThemeMode::Light);
        // A folder where the file should be cannot be read as one.
        QCOMPARE(kavri::readThemeMode(folder.subfolder(u"appearance.txt"_s)), ThemeMode::Light);
    }

    void saveCreatesTheFolderAndReplacesTheContent()
    {
        kavri::test::TempFolder folder;
        const QString path = folder.filePath(u"KavriVPN/appearance.txt"_s);
        // The KavriVPN folder doesn't exist yet, so the save has to create it.
        QVERIFY(kavri::saveThemeMode(path, ThemeMode::Dark));
        QCOMPARE(kavri::readThemeMode(path), ThemeMode::Dark);
        QVERIFY(kavri::saveThemeMode(path, ThemeMode::Light));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "light"_ba);
        // A temporary file left over from either save would show up in this list.
        QCOMPARE(QDir(folder.filePath(u"KavriVPN"_s)).entryList(QDir::Files), QStringList{u"appearance.txt"_s});
    }

    void saveFailsWhereNothingCanBeWritten()
    {
        kavri::test::TempFolder folder;
        QFile blocker(folder.filePath(u"KavriVPN"_s));
        // A plain file now holds the folder's name, so the folder can't be created.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!kavri::saveThemeMode(folder.filePath(u"KavriVPN/appearance.txt"_s), ThemeMode::Dark));
        // The file's name taken by a folder: the old content, whatever it is, stays whole.
        const QString taken = folder.subfolder(u"taken/appearance.txt"_s);
        QVERIFY(!kavri::saveThemeMode(taken, ThemeMode::Dark));
        QVERIFY(QFileInfo(taken).isDir());
    }
};

QTEST_GUILESS_MAIN(ThemeModeTest)
#include "theme_mode_test.moc"
