/*
 * Tests the model behind the dialog that chooses apps to bypass the tunnel: which paths it
 * accepts, when its switch and buttons work, and what it does while an operation runs or after one
 * fails. Saving, listing installed apps and opening the file chooser are passed in as coroutines,
 * so each test decides whether they finish at once, fail or wait at a Gate. Picker ties a model to
 * these operations and records saves by default. Most cases run by the Windows rules, and the last
 * ones ask for Linux explicitly.
 */
#include "core/errors.h"
#include "screens/picker/application_picker_view.h"
#include "screens/picker/installed_app_search.h"
#include "temp_folder.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

const QString limitText = u"Choose up to 8 apps."_s;
const QString saveFailure = u"Kavri VPN could not save these settings. Try again while disconnected."_s;
const QString browseFailure = u"Kavri VPN could not open the Windows app picker. Try again."_s;
const QString loadFailure = u"Kavri VPN could not read the Windows Start menu. Browse for the app instead."_s;

// Numbers the files from 1: exePaths(2) gives C:\Apps\app1.exe and C:\Apps\app2.exe. Calls with a
// smaller count give a prefix of the longer list, which the tests rely on when they compare.
QStringList exePaths(int count, const QString &folder = u"C:\\Apps"_s)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << u"%1\\app%2.exe"_s.arg(folder).arg(i);
    return paths;
}

// Holds an operation open until the test lets it finish, so the dialog can be seen mid-way.
class Gate : public QObject
{
    Q_OBJECT
public:
    // Set after gatedSave() has resumed, so a test can tell that the coroutine ran on to its end.
    bool passed = false;
    // The signal is not remembered: a coroutine that starts waiting after this call waits for
    // another one. Tests therefore start the operation first and open the gate afterwards.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// Never suspends, and a QCoro task starts running when it is called, so the settings are recorded
// by the time the call returns. The list must outlive the task.
QCoro::Task<> finishedSave(QList<AppSplitSettings> *saved, AppSplitSettings settings)
{
    saved->append(settings);
    co_return;
}

QCoro::Task<> refusedSave(AppSplitSettings)
{
    throw AccountError(u"App bypass settings cannot be applied."_s);
    // Never reached, but without a co_return this would be an ordinary function and throw straight
    // out of the call. As a coroutine it keeps the exception in the task, and the model meets it
    // when it awaits the result.
    co_return;
}

// Stops at the gate and touches it again after resuming, so the Gate has to outlive the operation,
// even when the model that started it is gone.
QCoro::Task<> gatedSave(Gate *gate, AppSplitSettings)
{
    co_await qCoro(gate, &Gate::opened);
    gate->passed = true;
}

// Takes the list by value, so that the coroutine holds its own copy and does not depend on the
// caller's.
QCoro::Task<QStringList> chosenFiles(QStringList files)
{
    co_return files;
}

QCoro::Task<QStringList> gatedChoice(Gate *gate, QStringList files)
{
    co_await qCoro(gate, &Gate::opened);
    co_return files;
}

// Fails with a standard exception, while refusedSave() and unreadableApps() throw the project's
// own types. The model has to turn all three into a text.
QCoro::Task<QStringList> failingPicker()
{
    throw std::runtime_error("no dialog");
    co_return {};
}

QCoro::Task<QList<InstalledApp>> listedApps(QList<InstalledApp> apps)
{
    co_return apps;
}

QCoro::Task<QList<InstalledApp>> unreadableApps()
{
    throw TypeError(u"The installed apps are not a list."_s);
    co_return {};
}

// Holds a model together with the saves it made. The default save operation captures this object's
// address, so a Picker must stay where it was constructed and not be moved.
struct Picker
{
    QList<AppSplitSettings> saved;
    std::unique_ptr<ApplicationPickerView> model;

    // The rules of the cases below are Windows's; the Linux ones have tests of their own.
    Picker(AppSplitSettings selection, bool routingReady, ApplicationPickerView::Operations operations = {},
           OperatingSystem os = OperatingSystem::Windows)
    {
        // Fills in the recording save only when the test gives none. The other operations stay
        // empty if they are not given, so a test must supply those it triggers.
        if (!operations.save)
            operations.save = [this](AppSplitSettings settings) { return finishedSave(&saved, std::move(settings)); };
        model = std::make_unique<ApplicationPickerView>(selection, routingReady, std::move(operations), nullptr, os);
    }
};

} // namespace

class ApplicationPickerViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addPaths_data();
    void addPaths();
    void switchRules_data();
    void switchRules();
    void removingTheLastPathTurnsBypassOff();
    void rowsNameTheFileAndItsRemoval();
    void fullListDisablesAdding();
    void browseAddsChosenFiles_data();
    void browseAddsChosenFiles();
    void browseFailureShowsItsTextUntilTheNextOperation();
    void installedAppsOpenTheSearch_data();
    void installedAppsOpenTheSearch();
    void unreadableInstalledAppsShowTheLoadingText();
    void saveHandsOverTheWholeSelection();
    void refusedSaveKeepsTheDialogOpen();
    void controlsWaitWhileAnOperationRuns();
    void noProgressBehindTheFileChooser();
    void closingDuringAnOperationIsSafe();
    void linuxAddsExecutableFiles_data();
    void linuxAddsExecutableFiles();
    void linuxTextsNameNoWindowsPart();

private:
    // A member rather than a local, because the data function creates the files and the test
    // function checks them later; they have to exist in both.
    test::TempFolder m_programs;
};

void ApplicationPickerViewTest::addPaths_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("error");

    // Six are chosen and the limit is eight, so the first two of the five are taken in order and
    // the other three are refused with the text. A choice that is too large is not rejected as a
    // whole.
    QTest::newRow("five files onto six: two fit")
        << exePaths(6) << exePaths(5, u"D:\\More"_s) << exePaths(6) + exePaths(2, u"D:\\More"_s) << limitText;
    // Windows paths are compared without regard to case, and the spelling that was in the list
    // first stays.
    QTest::newRow("case differences are the same app")
        << QStringList{u"C:\\Apps\\Tool.exe"_s} << QStringList{u"c:\\APPS\\tool.EXE"_s, u"C:\\apps\\Tool.exe"_s}
        << QStringList{u"C:\\Apps\\Tool.exe"_s} << QString();
    // Candidates are also compared with those accepted just before them in the same call, not only
    // with the earlier list.
    QTest::newRow("a duplicate within one choice") << QStringList{} << QStringList{u"C:\\A\\x.exe"_s, u"C:\\A\\X.EXE"_s}
                                                   << QStringList{u"C:\\A\\x.exe"_s} << QString();
    // The extension decides, in any case: "Run.Exe" is accepted, while a file named "exe" has no
    // extension at all. Dropped files produce no error.
    QTest::newRow("files that are not programs are dropped")
        << QStringList{} << QStringList{u"C:\\A\\notes.txt"_s, u"C:\\A\\exe"_s, u"C:\\A\\Run.Exe"_s}
        << QStringList{u"C:\\A\\Run.Exe"_s} << QString();
    // The list is full, but one candidate is already in it and the other is not a program. Both
    // are sorted out before the limit is applied, so no error appears.
    QTest::newRow("skipped files do not count against a full list")
        << exePaths(8) << QStringList{exePaths(1).first().toUpper(), u"C:\\A\\readme.md"_s} << exePaths(8) << QString();
}

void ApplicationPickerViewTest::addPaths()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, candidates);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);
    Picker picker(AppSplitSettings(false, chosen), true);
    picker.model->addPaths(candidates);
    QCOMPARE(picker.model->paths(), expected);
    QCOMPARE(picker.model->error(), error);
}

void ApplicationPickerViewTest::switchRules_data()
{
    QTest::addColumn<bool>("routingReady");
    QTest::addColumn<bool>("bypassOn");
    QTest::addColumn<bool>("switchEnabled");
    QTest::addColumn<bool>("afterToggle");
    QTest::addColumn<QString>("line");

    const QString readyLine =
        u"Experimental · New IPv4 TCP connections only. Restart selected apps after connecting."_s;
    const QString notReadyLine = u"App bypass needs the Windows routing driver and an empty IP bypass list."_s;
    QTest::newRow("ready, off: can turn on") << true << false << true << true << readyLine;
    QTest::newRow("ready, on: can turn off") << true << true << true << false << readyLine;
    // The toggle is attempted and must have no effect: bypass cannot be turned on without routing.
    QTest::newRow("not ready, off: stays off") << false << false << false << false << notReadyLine;
    // Turning off remains possible, so a user whose routing has gone away is not stuck with bypass
    // on. Afterwards the state is that of the row above.
    QTest::newRow("not ready, on: can only turn off") << false << true << true << false << notReadyLine;
}

void ApplicationPickerViewTest::switchRules()
{
    QFETCH(bool, routingReady);
    QFETCH(bool, bypassOn);
    QFETCH(bool, switchEnabled);
    QFETCH(bool, afterToggle);
    QFETCH(QString, line);
    Picker picker(AppSplitSettings(bypassOn, exePaths(1)), routingReady);
    QCOMPARE(picker.model->switchEnabled(), switchEnabled);
    QCOMPARE(picker.model->switchLine(), line);
    // Calls the setter even where the switch is disabled, so the rule has to hold in the model and
    // not just in the control that shows it.
    picker.model->setBypassOn(!bypassOn);
    QCOMPARE(picker.model->bypassOn(), afterToggle);
}

void ApplicationPickerViewTest::removingTheLastPathTurnsBypassOff()
{
    Picker picker(AppSplitSettings(true, exePaths(2)), true);
    // Of two paths the first goes, and the second moves up to index 0. Bypass stays on as long as
    // one path is left.
    picker.model->removePath(0);
    QCOMPARE(picker.model->paths(), QStringList{exePaths(2).last()});
    QVERIFY(picker.model->bypassOn());
    picker.model->removePath(0);
    QVERIFY(picker.model->paths().isEmpty());
    // Bypass with no apps is not a valid selection, so removing the last path switches it off, and
    // the empty selection can then be saved.
    QVERIFY(!picker.model->bypassOn());
    QVERIFY(picker.model->canSave());

    // Switched on again with nothing chosen: it asks for an app and cannot be saved.
    picker.model->setBypassOn(true);
    QVERIFY(picker.model->needsApp());
    QVERIFY(!picker.model->canSave());
}

void ApplicationPickerViewTest::rowsNameTheFileAndItsRemoval()
{
    // The title is the part after the last backslash. A path with no folder, like the second one,
    // is its own title.
    Picker picker(AppSplitSettings(false, {u"C:\\Program Files\\Chat\\chat.exe"_s, u"tool.exe"_s}), true);
    const QVariantList rows = picker.model->rows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].toMap().value(u"title"_s), u"chat.exe"_s);
    QCOMPARE(rows[0].toMap().value(u"path"_s), u"C:\\Program Files\\Chat\\chat.exe"_s);
    QCOMPARE(rows[0].toMap().value(u"removeLabel"_s), u"Remove chat.exe"_s);
    QCOMPARE(rows[1].toMap().value(u"title"_s), u"tool.exe"_s);
}

void ApplicationPickerViewTest::fullListDisablesAdding()
{
    // Seven paths leave one place, and the eighth fills it. Reaching the limit exactly closes the
    // list to additions but is not an error, since nothing was refused.
    Picker picker(AppSplitSettings(false, exePaths(7)), true);
    QVERIFY(picker.model->canAdd());
    picker.model->addPaths({u"C:\\Last\\one.exe"_s});
    QVERIFY(!picker.model->canAdd());
    QVERIFY(picker.model->error().isEmpty());
}

void ApplicationPickerViewTest::browseAddsChosenFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("chosen files") << QStringList{u"C:\\A\\one.exe"_s, u"C:\\A\\two.exe"_s}
                                  << QStringList{u"C:\\A\\one.exe"_s, u"C:\\A\\two.exe"_s};
    // A cancelled chooser is reported as an empty list, which must change nothing and show no
    // error.
    QTest::newRow("cancelled") << QStringList{} << QStringList{};
}

void ApplicationPickerViewTest::browseAddsChosenFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    // The operations are given in the order save, installed apps, file chooser. An empty save is
    // replaced by the recording one in Picker.
    Picker picker(AppSplitSettings(), true, {{}, {}, [files] { return chosenFiles(files); }});
    picker.model->browse();
    // The result can be checked right away, without an event loop, because chosenFiles() finishes
    // without suspending.
    QCOMPARE(picker.model->paths(), expected);
    QVERIFY(picker.model->error().isEmpty());
    QVERIFY(!picker.model->working());
}

void ApplicationPickerViewTest::browseFailureShowsItsTextUntilTheNextOperation()
{
    // Captured by reference, so the same chooser fails on the first call and succeeds on the
    // second.
    bool fail = true;
    Picker picker(AppSplitSettings(), true,
                  {{}, {}, [&fail] { return fail ? failingPicker() : chosenFiles({u"C:\\A\\a.exe"_s}); }});
    picker.model->browse();
    QCOMPARE(picker.model->error(), browseFailure);
    QVERIFY(picker.model->paths().isEmpty());
    fail = false;
    picker.model->browse();
    // Starting or finishing a new operation has to clear the earlier failure, or the old text
    // would stand beside a successful result.
    QVERIFY(picker.model->error().isEmpty());
    QCOMPARE(picker.model->paths(), QStringList{u"C:\\A\\a.exe"_s});
}

void ApplicationPickerViewTest::installedAppsOpenTheSearch_data()
{
    QTest::addColumn<QList<InstalledApp>>("apps");
    QTest::newRow("some apps") << QList<InstalledApp>{{u"Chat"_s, u"C:\\Chat\\chat.exe"_s}};
    QTest::newRow("none installed") << QList<InstalledApp>{};
}

void ApplicationPickerViewTest::installedAppsOpenTheSearch()
{
    QFETCH(QList<InstalledApp>, apps);
    Picker picker(AppSplitSettings(), true, {{}, [apps] { return listedApps(apps); }, {}});
    // The spy has to exist before chooseInstalled(), because the signal is already emitted during
    // that call.
    QSignalSpy ready(picker.model.get(), &ApplicationPickerView::installedAppsReady);
    picker.model->chooseInstalled();
    QCOMPARE(ready.size(), 1);
    auto *search = ready.first().first().value<InstalledAppSearch *>();
    // An empty list of apps still opens the search, which then says that nothing matches; it is
    // not treated as a failure to read them.
    QCOMPARE(search->nothingMatches(), apps.isEmpty());
    QVERIFY(picker.model->error().isEmpty());

    // The search answers with a path, which is added like any other.
    if (!apps.isEmpty()) {
        picker.model->addInstalled(apps.first().path);
        QCOMPARE(picker.model->paths(), QStringList{apps.first().path});
    }
}

void ApplicationPickerViewTest::unreadableInstalledAppsShowTheLoadingText()
{
    Picker picker(AppSplitSettings(), true, {{}, [] { return unreadableApps(); }, {}});
    QSignalSpy ready(picker.model.get(), &ApplicationPickerView::installedAppsReady);
    picker.model->chooseInstalled();
    // After a failure the search is not opened, and the error text is the only result.
    QCOMPARE(ready.size(), 0);
    QCOMPARE(picker.model->error(), loadFailure);
    QVERIFY(!picker.model->working());
}

void ApplicationPickerViewTest::saveHandsOverTheWholeSelection()
{
    Picker picker(AppSplitSettings(false, exePaths(1)), true);
    // This spy counts the model's signal, while picker.saved below holds the settings that were
    // handed to the save operation. Both are needed: one shows that the dialog may close, the
    // other what was stored.
    QSignalSpy saved(picker.model.get(), &ApplicationPickerView::saved);
    picker.model->addPaths({u"C:\\B\\b.exe"_s});
    picker.model->setBypassOn(true);
    picker.model->save();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(picker.saved, (QList<AppSplitSettings>{AppSplitSettings(true, exePaths(1) << u"C:\\B\\b.exe"_s)}));
}

void ApplicationPickerViewTest::refusedSaveKeepsTheDialogOpen()
{
    // Bypass is on although routing is not ready. The model still permits saving such a selection,
    // so the refusal comes from the operation itself.
    Picker picker(AppSplitSettings(true, exePaths(2)), false,
                  {[](AppSplitSettings s) { return refusedSave(s); }, {}, {}});
    QSignalSpy saved(picker.model.get(), &ApplicationPickerView::saved);
    picker.model->save();
    QCOMPARE(saved.size(), 0);
    // The user sees the model's own fixed text and not the message carried by the exception.
    QCOMPARE(picker.model->error(), saveFailure);
    QCOMPARE(picker.model->paths(), exePaths(2));
    // The selection is unchanged and can be saved again, so the user does not have to repeat the
    // choice.
    QVERIFY(picker.model->canSave());
}

void ApplicationPickerViewTest::controlsWaitWhileAnOperationRuns()
{
    // Declared before the Picker and so destroyed after it, as the waiting save still refers to
    // it.
    Gate gate;
    Picker picker(AppSplitSettings(true, exePaths(2)), true,
                  {[&gate](AppSplitSettings s) { return gatedSave(&gate, s); }, {}, {}});
    QSignalSpy saved(picker.model.get(), &ApplicationPickerView::saved);
    // Returns as soon as the save waits at the gate, so the checks below see the model in the
    // middle of the operation.
    picker.model->save();
    QVERIFY(picker.model->working());
    QVERIFY(picker.model->showsProgress());
    QVERIFY(!picker.model->canSave());
    QVERIFY(!picker.model->canAdd());
    QVERIFY(!picker.model->switchEnabled());
    // These calls go past the disabled controls. The model itself must ignore them, or the list
    // could change while the save is under way.
    picker.model->removePath(0);
    picker.model->setBypassOn(false);
    QCOMPARE(picker.model->paths(), exePaths(2));
    QVERIFY(picker.model->bypassOn());

    gate.open();
    // QTRY_VERIFY runs the event loop while it waits, which the resumed coroutines may need in
    // order to finish.
    QTRY_VERIFY(!picker.model->working());
    QCOMPARE(saved.size(), 1);
}

// The file chooser is modal over the dialog: a progress bar would only animate unseen behind it.
void ApplicationPickerViewTest::noProgressBehindTheFileChooser()
{
    Gate gate;
    Picker picker(AppSplitSettings(), true, {{}, {}, [&gate] { return gatedChoice(&gate, {u"C:\\A\\one.exe"_s}); }});
    picker.model->browse();
    // working() and showsProgress() are separate: controls are locked in both kinds of operation,
    // but the progress bar shows for a save and not for the chooser.
    QVERIFY(picker.model->working());
    QVERIFY(!picker.model->showsProgress());
    gate.open();
    QTRY_VERIFY(!picker.model->working());
    QCOMPARE(picker.model->paths(), QStringList{u"C:\\A\\one.exe"_s});
    QVERIFY(!picker.model->showsProgress());
}

void ApplicationPickerViewTest::closingDuringAnOperationIsSafe()
{
    Gate gate;
    Picker picker(AppSplitSettings(false, exePaths(1)), true,
                  {[&gate](AppSplitSettings s) { return gatedSave(&gate, s); }, {}, {}});
    picker.model->save();
    picker.model.reset(); // dismissed by clicking outside while it saves
    gate.open();          // the save completes and finds no dialog to close
    // Shows that the save went on past the gate after its model was destroyed. Whatever follows
    // the save must therefore not touch the deleted model.
    QTRY_VERIFY(gate.passed);
}

void ApplicationPickerViewTest::linuxAddsExecutableFiles_data()
{
    const QString tool = m_programs.file(u"tool"_s);
    // Differs from the file above in case alone and is a program of its own. This needs a file
    // system that tells case apart.
    const QString upperTool = m_programs.file(u"Tool"_s);
    // Can be read and written but not executed, so its .exe name must not get it accepted under
    // the Linux rules.
    const QString notes = m_programs.file(u"notes.exe"_s, QFile::ReadOwner | QFile::WriteOwner);
    // filePath() supplies a name for the link, and QFile::link() then creates a symbolic link
    // there that points to the tool.
    const QString link = m_programs.filePath(u"tool-link"_s);
    QFile::link(tool, link);

    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("executable files, in order")
        << QStringList{} << QStringList{upperTool, tool} << QStringList{upperTool, tool};
    // Four reasons to drop a candidate: no execute permission, a folder, a relative path and a
    // file that does not exist. None of them is reported as an error.
    QTest::newRow("not executable, a folder, relative, missing: dropped")
        << QStringList{} << QStringList{notes, m_programs.path(), u"tool"_s, tool + u"-gone"_s} << QStringList{};
    // section() cuts off the file name, so "/dir/tool" becomes "/dir" and then "/dir//tool". Paths
    // are compared after links and doubled slashes are resolved, so neither candidate is added
    // again.
    QTest::newRow("a link and another spelling are the same program")
        << QStringList{tool} << QStringList{link, tool.section(u'/', 0, -2) + u"//tool"_s} << QStringList{tool};
    // What is stored is the target of the link, not the link's own path.
    QTest::newRow("a link adds the program it names") << QStringList{} << QStringList{link} << QStringList{tool};
}

void ApplicationPickerViewTest::linuxAddsExecutableFiles()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, candidates);
    QFETCH(QStringList, expected);
    // The rules follow this argument and not the system the test was built for, so the case needs
    // no separate build of the model.
    Picker picker(AppSplitSettings(false, chosen), true, {}, OperatingSystem::Linux);
    picker.model->addPaths(candidates);
    QCOMPARE(picker.model->paths(), expected);
    QVERIFY(picker.model->error().isEmpty());
    // rows() is empty when everything was dropped, and first() must not be called on an empty
    // list. Otherwise the title is the part after the last slash.
    if (!expected.isEmpty())
        QCOMPARE(picker.model->rows().first().toMap().value(u"title"_s), expected.first().section(u'/', -1));
}

void ApplicationPickerViewTest::linuxTextsNameNoWindowsPart()
{
    // Routing is not ready and both operations fail, which brings out the texts that would
    // otherwise mention Windows.
    Picker picker(AppSplitSettings(), false, {{}, [] { return unreadableApps(); }, [] { return failingPicker(); }},
                  OperatingSystem::Linux);
    QStringList texts{picker.model->switchLine(), picker.model->browseLabel(), picker.model->searchLabel()};
    picker.model->browse();
    // Read before the next operation starts, because that one replaces the error with its own.
    texts << picker.model->error();
    picker.model->chooseInstalled();
    texts << picker.model->error();
    QCOMPARE(texts,
             (QStringList{u"App bypass needs the tunnel service\u2019s app routing and an empty IP bypass list."_s,
                          u"Browse for a program"_s, u"Search applications"_s,
                          u"Kavri VPN could not open the file chooser. Try again."_s,
                          u"Kavri VPN could not read the installed applications. Browse for the program instead."_s}));
}

QTEST_GUILESS_MAIN(ApplicationPickerViewTest)
#include "application_picker_view_test.moc"
