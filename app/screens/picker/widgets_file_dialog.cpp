#include "screens/picker/widgets_file_dialog.h"

#include <QFileDialog>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

// Shows the dialog until the user ends it; the files chosen, or none when cancelled. The dialog
// is owned by this frame and awaited through its own signal, so it cannot go away under us.
QCoro::Task<QStringList> chosenFiles(std::unique_ptr<QFileDialog> dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    co_return result == QDialog::Accepted ? dialog->selectedFiles() : QStringList{};
}

} // namespace

QCoro::Task<QStringList> WidgetsFileDialog::chooseFiles(QString filterLabel, QStringList extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << u"*."_s + extension;
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setFileMode(QFileDialog::ExistingFiles);
    if (patterns.isEmpty()) {
        // Any program: the files that may be run, and the folders that lead to them.
        patterns << u"*"_s;
        dialog->setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    }
    dialog->setNameFilter(filterLabel + u" ("_s + patterns.join(QLatin1Char(' ')) + u")"_s);
    co_return co_await chosenFiles(std::move(dialog));
}

QCoro::Task<QString> WidgetsFileDialog::chooseSaveFile(QString filterLabel, QString extension, QString suggestedPath)
{
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filterLabel + u" (*."_s + extension + u")"_s);
    dialog->setDefaultSuffix(extension);
    dialog->selectFile(suggestedPath);
    const QStringList chosen = co_await chosenFiles(std::move(dialog));
    co_return chosen.value(0);
}

} // namespace kavri
