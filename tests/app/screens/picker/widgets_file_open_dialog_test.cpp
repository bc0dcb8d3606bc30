/*
 * Drives WidgetsFileOpenDialog through the QFileDialog it puts on screen, covering a chosen file,
 * a cancelled choice and a request without extensions. Each test starts the request, polls until
 * the dialog is visible, acts on it as a user would, and then polls for the answer, which stays
 * unset until the coroutine resumes.
 */
#include "screens/picker/widgets_file_open_dialog.h"

#include "temp_folder.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

// Looks among the application's top-level widgets and returns the first visible file dialog, or
// null, so it also serves as the condition to wait on.
QFileDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Label and extensions are taken by value and live in the coroutine itself; the two pointers are
// not owned and must stay valid until the answer is written.
QCoro::Task<> choose(WidgetsFileOpenDialog *dialog, std::optional<QStringList> *answer,
                     QString label = QStringLiteral("Windows applications"),
                     QStringList extensions = {QStringLiteral("exe")})
{
    *answer = co_await dialog->chooseFiles(std::move(label), std::move(extensions));
}

} // namespace

class WidgetsFileOpenDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersWithTheChosenFiles();
    void cancelAnswersNothing();
    void withoutExtensionsItOffersPrograms();
};

void WidgetsFileOpenDialogTest::answersWithTheChosenFiles()
{
    test::TempFolder folder;
    const QString program = folder.filePath(u"chat.exe"_s);
    // The file has to exist before it can be accepted in ExistingFiles mode.
    QFile(program).open(QIODevice::WriteOnly);
    WidgetsFileOpenDialog dialogs;
    std::optional<QStringList> answer;
    choose(&dialogs, &answer);
    QTRY_VERIFY(openDialog());
    QFileDialog *dialog = openDialog();
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(dialog->nameFilters(), QStringList{u"Windows applications (*.exe)"_s});
    dialog->setDirectory(folder.path());
    dialog->selectFile(program);
    // Invoked by name because accept is protected in QFileDialog.
    QMetaObject::invokeMethod(dialog, "accept");
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, QStringList{program});
}

void WidgetsFileOpenDialogTest::cancelAnswersNothing()
{
    WidgetsFileOpenDialog dialogs;
    std::optional<QStringList> answer;
    choose(&dialogs, &answer);
    QTRY_VERIFY(openDialog());
    openDialog()->reject();
    QTRY_VERIFY(answer.has_value());
    // An empty list, not an unset answer, is what tells the caller that the user cancelled.
    QVERIFY(answer->isEmpty());
}

void WidgetsFileOpenDialogTest::withoutExtensionsItOffersPrograms()
{
    WidgetsFileOpenDialog dialogs;
    std::optional<QStringList> answer;
    choose(&dialogs, &answer, u"Programs"_s, {});
    QTRY_VERIFY(openDialog());
    QCOMPARE(openDialog()->nameFilters(), QStringList{u"Programs (*)"_s});
    QVERIFY(openDialog()->filter().testFlag(QDir::Executable));
    // Closing the dialog lets the coroutine finish while its answer variable still exists.
    openDialog()->reject();
    QTRY_VERIFY(answer.has_value());
}

QTEST_MAIN(WidgetsFileOpenDialogTest)
#include "widgets_file_open_dialog_test.moc"
