/*
 * Drives WidgetsFileDialog through the real QFileDialog it opens. Each test starts a request as a
 * coroutine, waits until the dialog is visible, checks how it was set up, accepts or rejects it,
 * and waits for the answer to arrive. The answer is an optional, which tells a request still
 * pending from one that ended with nothing chosen.
 */
#include "screens/picker/widgets_file_dialog.h"

#include "temp_folder.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

// Gives null while no file dialog is visible, so tests poll it with QTRY_VERIFY before using the
// result. Hidden dialogs are skipped, since a closed one may still exist as a widget.
QFileDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Callers drop the returned task and the coroutine runs on, writing through its pointers when the
// dialog closes. The dialog object and the answer must therefore outlive it, which is why tests
// wait for the answer before they return.
QCoro::Task<> choose(WidgetsFileDialog *dialog, std::optional<QStringList> *answer,
                     QString label = QStringLiteral("Windows applications"),
                     QStringList extensions = {QStringLiteral("exe")})
{
    *answer = co_await dialog->chooseFiles(std::move(label), std::move(extensions));
}

QCoro::Task<> save(WidgetsFileDialog *dialog, std::optional<QString> *answer, QString suggestedPath)
{
    QString label = QStringLiteral("Diagnostics archive");
    QString extension = QStringLiteral("tar.gz");
    *answer = co_await dialog->chooseSaveFile(std::move(label), std::move(extension), std::move(suggestedPath));
}

} // namespace

class WidgetsFileDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersWithTheChosenFiles();
    void cancelAnswersNothing();
    void withoutExtensionsItOffersPrograms();
    void saveAnswersWithThePathAccepted();
};

void WidgetsFileDialogTest::answersWithTheChosenFiles()
{
    test::TempFolder folder;
    const QString program = folder.filePath(u"chat.exe"_s);
    // Opening for writing creates an empty file; the dialog's ExistingFiles mode accepts only
    // files that exist.
    QFile(program).open(QIODevice::WriteOnly);
    WidgetsFileDialog dialogs;
    std::optional<QStringList> answer;
    choose(&dialogs, &answer);
    QTRY_VERIFY(openDialog());
    QFileDialog *dialog = openDialog();
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(dialog->nameFilters(), QStringList{u"Windows applications (*.exe)"_s});
    dialog->setDirectory(folder.path());
    dialog->selectFile(program);
    // QFileDialog::accept is protected, so it is invoked by name as a slot; reject is public and
    // can be called directly.
    QMetaObject::invokeMethod(dialog, "accept");
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, QStringList{program});
}

void WidgetsFileDialogTest::cancelAnswersNothing()
{
    WidgetsFileDialog dialogs;
    std::optional<QStringList> answer;
    choose(&dialogs, &answer);
    QTRY_VERIFY(openDialog());
    openDialog()->reject();
    QTRY_VERIFY(answer.has_value());
    // Cancelling still completes the request: the answer is present, but its list is empty.
    QVERIFY(answer->isEmpty());
}

void WidgetsFileDialogTest::withoutExtensionsItOffersPrograms()
{
    WidgetsFileDialog dialogs;
    std::optional<QStringList> answer;
    choose(&dialogs, &answer, u"Programs"_s, {});
    QTRY_VERIFY(openDialog());
    // Without extensions the name filter lets every name through, and the Executable flag does the
    // narrowing.
    QCOMPARE(openDialog()->nameFilters(), QStringList{u"Programs (*)"_s});
    QVERIFY(openDialog()->filter().testFlag(QDir::Executable));
    openDialog()->reject();
    QTRY_VERIFY(answer.has_value());
}

void WidgetsFileDialogTest::saveAnswersWithThePathAccepted()
{
    test::TempFolder folder;
    // Only the path is made, not the file, so accepting it raises no question about overwriting.
    const QString suggested = folder.filePath(u"report.tar.gz"_s);
    WidgetsFileDialog dialogs;
    std::optional<QString> answer;
    save(&dialogs, &answer, suggested);
    QTRY_VERIFY(openDialog());
    QFileDialog *dialog = openDialog();
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), QStringList{u"Diagnostics archive (*.tar.gz)"_s});
    QCOMPARE(dialog->defaultSuffix(), u"tar.gz"_s);
    QMetaObject::invokeMethod(dialog, "accept");
    QTRY_VERIFY(answer.has_value());
    // The suggestion already ends in the default suffix, which must not be added twice:
    // report.tar.gz stays report.tar.gz.
    QCOMPARE(*answer, suggested);
}

QTEST_MAIN(WidgetsFileDialogTest)
#include "widgets_file_dialog_test.moc"
