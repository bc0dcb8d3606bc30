/*
 * Checks three steps of choosing programs: reading an application list from JSON, searching it by
 * name, and turning the files picked in a dialog into paths for an operating system. The first two
 * run on fixed lists, through plain functions and through InstalledAppSearch, whose matches follow
 * the text set on it. Picking runs against AnsweringDialog, which returns a prepared answer and
 * records what it was asked for, so no window opens and a main without a GUI is enough. Each _data
 * slot fills the rows that the slot of the same name fetches by column name.
 */
#include "core/errors.h"
#include "screens/picker/file_dialog.h"
#include "screens/picker/installed_app.h"
#include "screens/picker/installed_app_search.h"

#include "await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

// Malformed JSON or a missing "apps" key yields an empty array instead of an error, so a mistake
// in a literal surfaces as a list that differs from the expected one.
QJsonArray appList(const char *json)
{
    return QJsonDocument::fromJson(json).object().value("apps"_L1).toArray();
}

// The order matters, as results are compared as lists. "editor-chat" stands only in a path, which
// lets a row prove that paths are not searched.
const QList<InstalledApp> startMenu{
    {u"Code Editor"_s, u"C:\\Tools\\code.exe"_s},
    {u"Chat"_s, u"C:\\Programs\\editor-chat\\chat.exe"_s},
    {u"Video Codec Pack"_s, u"C:\\Codecs\\pack.exe"_s},
};

// Answers the open dialog with the files a user would have picked; a save is cancelled.
class AnsweringDialog : public FileDialog
{
public:
    explicit AnsweringDialog(QStringList answer) : m_answer(std::move(answer)) {}
    // Both fields hold the latest request, and are read once the picking task has finished.
    QString filterLabel;
    QStringList extensions;
    QCoro::Task<QStringList> chooseFiles(QString label, QStringList types) override
    {
        filterLabel = label;
        extensions = types;
        co_return m_answer;
    }
    QCoro::Task<QString> chooseSaveFile(QString, QString, QString) override { co_return QString(); }

private:
    QStringList m_answer;
};

} // namespace

class InstalledAppTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheListInOrder();
    void searchMatchesNamesOnly_data();
    void searchMatchesNamesOnly();
    void searchObjectFollowsItsText();
    void pickedFilesArePlatformPaths_data();
    void pickedFilesArePlatformPaths();
};

void InstalledAppTest::readsTheListInOrder()
{
    // Zed comes before Alpha to show that the list is not sorted, and the extra "icon" key must
    // not disturb the reading.
    const auto apps = installedApps(appList(R"({"apps":[{"name":"Zed","path":"C:\\z.exe"},
                                                           {"name":"Alpha","path":"C:\\a.exe","icon":"x"}]})"));
    QCOMPARE(apps, (QList<InstalledApp>{{u"Zed"_s, u"C:\\z.exe"_s}, {u"Alpha"_s, u"C:\\a.exe"_s}}));
    QVERIFY(installedApps(appList(R"({"apps":[]})")).isEmpty());
}

void InstalledAppTest::searchMatchesNamesOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty lists every app")
        << QString() << QStringList{u"Code Editor"_s, u"Chat"_s, u"Video Codec Pack"_s};
    QTest::newRow("part of a name") << u"cod"_s << QStringList{u"Code Editor"_s, u"Video Codec Pack"_s};
    // The outer spaces are dropped and case is ignored, so this searches for "code", which "Codec"
    // contains as well.
    QTest::newRow("spaces and capitals") << u"  CODE  "_s << QStringList{u"Code Editor"_s, u"Video Codec Pack"_s};
    QTest::newRow("a path is not searched") << u"editor-chat"_s << QStringList{};
    QTest::newRow("nothing matches") << u"browser"_s << QStringList{};
}

void InstalledAppTest::searchMatchesNamesOnly()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QStringList found;
    for (const InstalledApp &app : matchingInstalledApps(startMenu, text))
        found << app.name;
    QCOMPARE(found, names);
}

void InstalledAppTest::searchObjectFollowsItsText()
{
    // No text has been set yet, which counts as an empty search and gives all three apps.
    InstalledAppSearch search(startMenu);
    QCOMPARE(search.matches().size(), 3);
    search.setText(u"chat"_s);
    // Each match is a map of exactly name and path; a further key would break this comparison.
    QCOMPARE(
        search.matches(),
        (QVariantList{QVariantMap{{u"name"_s, u"Chat"_s}, {u"path"_s, u"C:\\Programs\\editor-chat\\chat.exe"_s}}}));
    QVERIFY(!search.nothingMatches());
    search.setText(u"zzz"_s);
    QVERIFY(search.nothingMatches());
}

void InstalledAppTest::pickedFilesArePlatformPaths_data()
{
    QTest::addColumn<OperatingSystem>("os");
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("filterLabel");
    QTest::addColumn<QStringList>("extensions");
    const QString windowsLabel = u"Windows applications"_s;
    // The second path mixes both separators: D:\Games/run.exe must come out as D:\Games\run.exe.
    QTest::newRow("windows, forward slashes")
        << OperatingSystem::Windows << QStringList{u"C:/Program Files/Chat/chat.exe"_s, u"D:\\Games/run.exe"_s}
        << QStringList{u"C:\\Program Files\\Chat\\chat.exe"_s, u"D:\\Games\\run.exe"_s} << windowsLabel
        << QStringList{u"exe"_s};
    // Cancelling gives an empty list, yet the dialog was still asked, so its label and extension
    // are checked here too.
    QTest::newRow("windows, cancelled") << OperatingSystem::Windows << QStringList{} << QStringList{} << windowsLabel
                                        << QStringList{u"exe"_s};
    // On Linux no extension narrows the choice, and the paths come back unchanged.
    QTest::newRow("linux, any program") << OperatingSystem::Linux
                                        << QStringList{u"/opt/Chat/chat"_s, u"/usr/bin/run.sh"_s}
                                        << QStringList{u"/opt/Chat/chat"_s, u"/usr/bin/run.sh"_s} << u"Programs"_s
                                        << QStringList{};
}

void InstalledAppTest::pickedFilesArePlatformPaths()
{
    QFETCH(OperatingSystem, os);
    QFETCH(QStringList, answer);
    QFETCH(QStringList, paths);
    QFETCH(QString, filterLabel);
    QFETCH(QStringList, extensions);
    // Shared with the picker, so that the recorded request can still be read here after the task
    // ends.
    auto dialog = std::make_shared<AnsweringDialog>(answer);
    QCOMPARE(test::awaitTask(pickWindowsApplications(os, dialog)), paths);
    QCOMPARE(dialog->filterLabel, filterLabel);
    QCOMPARE(dialog->extensions, extensions);
}

QTEST_GUILESS_MAIN(InstalledAppTest)
#include "installed_app_test.moc"
