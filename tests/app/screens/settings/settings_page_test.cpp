/*
 * Drives SettingsView, and the application picker it opens, without any QML. Most tests put a
 * state into a fixture's model, attach a page, act on it as the controls would, and then check
 * three places: the page, the model and the calls recorded by the scripted account service. One
 * test uses the real storage helper instead. Signal spies are attached before the action, because
 * a save can finish within the call that starts it.
 */
#include "screen_model_fixture.h"
#include "screens/picker/application_picker_view.h"
#include "screens/picker/file_dialog.h"
#include "screens/picker/installed_app_search.h"
#include "screens/settings/settings_view.h"

#include "await.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using kavri::test::ScreenModelFixture;

namespace {

// Answers the save dialog with the test's path (empty: the user cancels) and keeps the suggestion;
// an open dialog is cancelled.
class AnsweringSaveDialog : public FileDialog
{
public:
    explicit AnsweringSaveDialog(QString answer) : m_answer(std::move(answer)) {}
    QCoro::Task<QString> chooseSaveFile(QString, QString, QString suggestedPath) override
    {
        suggested = suggestedPath;
        co_return m_answer;
    }
    QCoro::Task<QStringList> chooseFiles(QString, QStringList) override { co_return QStringList(); }
    QString suggested;

private:
    QString m_answer;
};

} // namespace

class SettingsPageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editorStartsWithTheSavedList();
    void savedListShowsNormalised();
    void rejectedListStaysForCorrection_data();
    void rejectedListStaysForCorrection();
    void killSwitchTurnsOffThroughTheModel();
    void pickerSavesThroughTheModel();
    void pickerReadsTheInstalledApps_data();
    void pickerReadsTheInstalledApps();
    void pickerOpensOnlyWhileEditable();
    void pickerSelectionIsReadBackFromStorage();
    void advancedSectionIsRemembered();
    void diagnosticsGoWhereTheUserChose_data();
    void diagnosticsGoWhereTheUserChose();
};

// The editor's text belongs to the user once the page has it. It is filled when the model is set
// and again by startAfresh(), and a notification in between must not wipe out what is being typed.
void SettingsPageTest::editorStartsWithTheSavedList()
{
    ScreenModelFixture fixture;
    fixture.state().bypassNetworks = {u"192.168.1.0/24"_s, u"10.1.0.0/16"_s};
    SettingsView page;
    page.setModel(&fixture.model());
    QCOMPARE(page.bypassText(), u"192.168.1.0/24\n10.1.0.0/16"_s);

    // Not refilled from the model while the page lives.
    page.setBypassText(u"typing"_s);
    fixture.notify();
    QCOMPARE(page.bypassText(), u"typing"_s);

    // Shown again, the page starts afresh from the model's list.
    fixture.state().bypassNetworks = {u"10.2.0.0/16"_s};
    page.startAfresh();
    QCOMPARE(page.bypassText(), u"10.2.0.0/16"_s);
}

void SettingsPageTest::savedListShowsNormalised()
{
    ScreenModelFixture fixture;
    SettingsView page;
    page.setModel(&fixture.model());
    QSignalSpy finished(&page, &SettingsView::bypassSaveFinished);
    // Three entries in one text, with both a comma and a line break as separators. The bare
    // address gains /32, the prefix /024 becomes /24, and the repeated address is dropped, so two
    // entries remain in the order they were typed.
    page.setBypassText(u"192.168.1.5, 192.168.1.0/024\n192.168.1.5"_s);
    QVERIFY(!page.bypassSaved());
    page.saveBypass();
    QCOMPARE(fixture.model().message(), QString());
    QCOMPARE(fixture.account().calls.last().what, u"SaveBypass"_s);
    // Storage gets the list joined by commas, while the editor shows the same list with one entry
    // per line.
    QCOMPARE(fixture.account().calls.last().input, u"192.168.1.5/32,192.168.1.0/24"_s);
    QCOMPARE(page.bypassText(), u"192.168.1.5/32\n192.168.1.0/24"_s);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(page.bypassSaved());

    // The confirmation lasts until the list is edited again.
    page.setBypassText(u"192.168.1.5/32"_s);
    QVERIFY(!page.bypassSaved());
}

// The first two rows are refused for what they contain. The third is a valid list whose saving
// fails, so it shows that a storage error is treated like a refusal.
void SettingsPageTest::rejectedListStaysForCorrection_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("storeFails");
    QTest::addColumn<QString>("message");
    // A /24 leaves the last number for hosts, so it has to be 0; the 5 here makes this an address
    // inside a subnet, not the subnet itself.
    QTest::newRow("host bits set") << u"192.168.1.5/24"_s << false << u"Use the network address for each subnet."_s;
    QTest::newRow("reserved") << u"10.77.0.9"_s << false
                              << u"Kavri VPN’s DNS servers and tunnel subnet cannot bypass the VPN."_s;
    QTest::newRow("storage fails") << u"192.168.1.0/24"_s << true << u"The storage helper failed."_s;
}

void SettingsPageTest::rejectedListStaysForCorrection()
{
    QFETCH(QString, typed);
    QFETCH(bool, storeFails);
    QFETCH(QString, message);
    ScreenModelFixture fixture;
    if (storeFails)
        fixture.account().failing << u"SaveBypass"_s;
    SettingsView page;
    page.setModel(&fixture.model());
    QSignalSpy finished(&page, &SettingsView::bypassSaveFinished);
    page.setBypassText(typed);
    page.saveBypass();
    QCOMPARE(fixture.model().message(), message);
    // The text stays exactly as typed, not normalised, so the user can correct it in place.
    QCOMPARE(page.bypassText(), typed);
    // The signal may come after the call has returned, so this waits on the event loop instead of
    // checking once.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!page.bypassSaved());
    // A list that was not stored must not appear in the model either, or the page would show rules
    // that are gone after a restart.
    QVERIFY(fixture.model().bypassNetworks().isEmpty());
}

void SettingsPageTest::killSwitchTurnsOffThroughTheModel()
{
    ScreenModelFixture fixture;
    fixture.state().killSwitch = true;
    SettingsView page;
    page.setModel(&fixture.model());
    QVERIFY(page.killSwitchOn());
    QVERIFY(page.killSwitchEnabled());
    page.changeKillSwitch(false);
    // Compared as an optional, so that an unread status would not pass for off.
    QCOMPARE(fixture.model().killSwitch(), std::optional<bool>(false));
    QVERIFY(!page.killSwitchOn());
    // Off and not protected: turning it on again is refused before the model is asked.
    QVERIFY(!page.killSwitchEnabled());
    QCOMPARE(page.killSwitchLine(), u"Connect to the VPN before turning on the kill switch."_s);
}

void SettingsPageTest::pickerSavesThroughTheModel()
{
    const test::TempFolder programs;
    const QString chat = programs.file(u"chat"_s);
    const QString run = programs.file(u"run"_s);
    ScreenModelFixture fixture;
    // The bypass is switched off but a program is still chosen: the picker has to show the stored
    // path whatever the switch says.
    fixture.state().appSplit = AppSplitSettings(false, {chat});
    SettingsView page;
    page.setModel(&fixture.model());
    page.openApplicationPicker();
    ApplicationPickerView *picker = page.picker();
    QVERIFY(picker);
    QCOMPARE(picker->paths(), QStringList{chat});
    QVERIFY(picker->switchEnabled());

    picker->addPaths({run});
    picker->setBypassOn(true);
    picker->save();
    // The order counts: the program that was already chosen comes first, the added one after it.
    const AppSplitSettings expected(true, {chat, run});
    QCOMPARE(fixture.account().calls.last().what, u"SaveApplications"_s);
    // Decoded before comparing, so the test holds the meaning of the saved text and not its exact
    // form.
    QCOMPARE(AppSplitSettings::decode(fixture.account().calls.last().input), expected);
    QCOMPARE(fixture.model().appSplit(), expected);
    // A successful save closes the picker.
    QVERIFY(!page.picker());
    QCOMPARE(page.appRoutingLine(), u"2 selected · Applies on connect"_s);
}

// A listed value of -1 means that no list may be offered at all. That differs from 0, where the
// helper answered properly but found nothing.
void SettingsPageTest::pickerReadsTheInstalledApps_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("error");
    const QString loadFailure =
        u"Kavri VPN could not read the installed applications. Browse for the program instead."_s;
    const QJsonObject two{{u"apps"_s,
                           QJsonArray{QJsonObject{{u"name"_s, u"Chat"_s}, {u"path"_s, u"/usr/bin/chat"_s}},
                                      QJsonObject{{u"name"_s, u"Mail"_s}, {u"path"_s, u"/opt/Mail/mail"_s}}}}};
    QTest::newRow("two apps") << two << false << 2 << QString();
    QTest::newRow("empty list") << QJsonObject{{u"apps"_s, QJsonArray{}}} << false << 0 << QString();
    QTest::newRow("helper fails") << QJsonObject{} << true << -1 << loadFailure;
    // The key is there but holds a string instead of an array. This must count as a failed read,
    // not as an empty list.
    QTest::newRow("no apps list") << QJsonObject{{u"apps"_s, u"none"_s}} << false << -1 << loadFailure;
}

void SettingsPageTest::pickerReadsTheInstalledApps()
{
    QFETCH(QJsonObject, answer);
    QFETCH(bool, fails);
    QFETCH(int, listed);
    QFETCH(QString, error);
    ScreenModelFixture fixture;
    fixture.account().answers[u"ListInstalledApps"_s] = answer;
    if (fails)
        fixture.account().failing << u"ListInstalledApps"_s;
    SettingsView page;
    page.setModel(&fixture.model());
    page.openApplicationPicker();
    // The picker exists only once it has been opened, so the spy cannot be set up any earlier.
    QSignalSpy ready(page.picker(), &ApplicationPickerView::installedAppsReady);
    page.picker()->chooseInstalled();
    QVERIFY(fixture.account().called(u"ListInstalledApps"_s));
    QCOMPARE(page.picker()->error(), error);
    // On failure the error text is the only result; the signal that would open the list must stay
    // silent.
    if (listed < 0) {
        QCOMPARE(ready.size(), 0);
        return;
    }
    QCOMPARE(ready.size(), 1);
    // No search text has been entered, so the matches are the whole list.
    QCOMPARE(ready.first().first().value<InstalledAppSearch *>()->matches().size(), listed);
}

void SettingsPageTest::pickerOpensOnlyWhileEditable()
{
    ScreenModelFixture fixture;
    // Wanting a tunnel is enough to lock the choice, even before one is up. The row stays visible,
    // and openApplicationPicker() itself has to refuse, not just the disabled control.
    fixture.state().tunnelWanted = true;
    SettingsView page;
    page.setModel(&fixture.model());
    QVERIFY(page.appRoutingShown());
    QVERIFY(!page.appRoutingEnabled());
    page.openApplicationPicker();
    QVERIFY(!page.picker());
}

void SettingsPageTest::pickerSelectionIsReadBackFromStorage()
{
    // The real storage helper of this build, keeping its file in a folder of the test's own.
    test::TempFolder data;
    PlatformContext platform{OperatingSystem::Linux, {}, test::runtimeDir()};
    // Set in the context handed to the client, not in the process environment, so the helper
    // writes to the test's folder and leaves the user's own data alone.
    platform.environment.insert(u"XDG_DATA_HOME"_s, data.path());
    test::VirtualClock clock;
    // Builds a model as a new run of the app would have it. The statuses are filled in by hand,
    // because with unread values the picker would not open.
    const auto storedModel = [&] {
        auto model = std::make_unique<VpnModel>(clock, std::make_unique<AccountClient>(platform),
                                                std::make_unique<test::StillTunnel>());
        VpnModelState &state = VpnModelTestAccess::state(*model);
        state.killSwitch = state.splitProtection = false;
        state.appRouting = AppRoutingState::ready;
        return model;
    };

    const auto first = storedModel();
    SettingsView page;
    page.setModel(first.get());
    page.openApplicationPicker();
    const test::TempFolder programs;
    // The second name has a letter outside ASCII, which must survive being written to the file and
    // read back.
    const QStringList chosen{programs.file(u"chat"_s), programs.file(u"Läufer"_s)};
    page.picker()->addPaths(chosen);
    page.picker()->setBypassOn(true);
    page.picker()->save();
    // The real helper takes real time, hence the long limit. The picker closes once the selection
    // is stored, so this also marks the point from which it can be read back.
    QTRY_VERIFY_WITH_TIMEOUT(!page.picker(), 20000);
    const AppSplitSettings expected(true, chosen);
    QCOMPARE(first->appSplit(), expected);

    // Shares nothing with the first model but the data folder, so a matching selection can only
    // have come from storage.
    const auto second = storedModel();
    test::awaitTask(second->start(), "start-up with the stored selection");
    QCOMPARE(second->appSplit(), expected);
}

void SettingsPageTest::advancedSectionIsRemembered()
{
    {
        // The inner scope destroys the first view, so the second can learn the setting only from
        // where it was kept.
        SettingsView first;
        QVERIFY(!first.advancedExpanded());
        first.setAdvancedExpanded(true);
    }
    SettingsView again;
    QVERIFY(again.advancedExpanded());
    // Put back to closed, because the setting outlives the view and a test or run that follows
    // expects to start that way.
    again.setAdvancedExpanded(false);
}

void SettingsPageTest::diagnosticsGoWhereTheUserChose_data()
{
    QTest::addColumn<QString>("answer"); // in the test's folder; empty: cancelled
    QTest::newRow("chosen") << u"report.tar.gz"_s;
    QTest::newRow("cancelled") << QString();
}

void SettingsPageTest::diagnosticsGoWhereTheUserChose()
{
    QFETCH(QString, answer);
    const test::TempFolder folder;
    // A cancelled dialog has to answer with an empty string. Joining the empty name to the folder
    // would give the folder's own path instead.
    const QString path = answer.isEmpty() ? answer : folder.filePath(answer);
    const auto dialog = std::make_shared<AnsweringSaveDialog>(path);
    // The dialog is shared with the test, which reads the suggested path from it after the save.
    installFileDialog(dialog);
    ScreenModelFixture fixture;
    SettingsView page;
    page.setModel(&fixture.model());
    QSignalSpy finished(&page, &SettingsView::diagnosticsSaveFinished);
    page.saveDiagnostics();
    QTRY_VERIFY(!page.savingDiagnostics());
    // Taken out before the checks below, because a failing check leaves the function at once and
    // would skip a cleanup placed after it.
    installFileDialog(nullptr);

    // The suggestion is checked in both rows, since the name is proposed before the user decides.
    // Its middle part is eight digits, a dash and six digits.
    QVERIFY(QRegularExpression(u"^kavri-diagnostics-\\d{8}-\\d{6}\\.tar\\.gz$"_s)
                .match(QFileInfo(dialog->suggested).fileName())
                .hasMatch());
    // Cancelling is neither a success nor a failure, so no result is reported.
    QCOMPARE(finished.count(), answer.isEmpty() ? 0 : 1);
    // Compares the whole folder, so a leftover partial file would fail the test too.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), answer.isEmpty() ? QStringList() : QStringList{answer});
    if (!answer.isEmpty()) {
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(finished.first().at(1).toString(), u"Diagnostics saved to %1."_s.arg(path));
    }
}

QTEST_GUILESS_MAIN(SettingsPageTest)
#include "settings_page_test.moc"
