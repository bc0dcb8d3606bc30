/*
 * Provides the shared save dialog, creating the QFileDialog-based one when none is installed. Its
 * result is awaited, so the event loop keeps running while the user chooses.
 */
#include "screens/settings/file_save_dialog.h"

#include <QFileDialog>

#include <qcoro/qcorosignal.h>

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

class WidgetsFileSaveDialog : public FileSaveDialog
{
public:
    QCoro::Task<QString> chooseFile(QString filterLabel, QString extension, QString suggestedPath) override
    {
        // Owned by this frame and awaited through its own signal, so it cannot go away under us.
        auto dialog = std::make_unique<QFileDialog>();
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The label "Archive" with the extension "zip" gives the filter "Archive (*.zip)".
        dialog->setNameFilter(filterLabel + u" (*."_s + extension + u")"_s);
        // Qt adds this suffix when the user types a name without one.
        dialog->setDefaultSuffix(extension);
        dialog->selectFile(suggestedPath);
        dialog->setWindowModality(Qt::ApplicationModal);
        // Returns at once, unlike exec(); the coroutine then waits for the finished signal.
        dialog->open();
        const int result = co_await qCoro(dialog.get(), &QDialog::finished);
        const QStringList chosen = dialog->selectedFiles();
        // Cancelling gives an empty text even if the dialog still reports a selected file.
        co_return result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString();
    }
};

std::shared_ptr<FileSaveDialog> &installedDialog()
{
    static std::shared_ptr<FileSaveDialog> dialog;
    return dialog;
}

} // namespace

std::shared_ptr<FileSaveDialog> fileSaveDialog()
{
    auto &dialog = installedDialog();
    if (!dialog)
        dialog = std::make_shared<WidgetsFileSaveDialog>();
    return dialog;
}

void installFileSaveDialog(std::shared_ptr<FileSaveDialog> dialog)
{
    installedDialog() = std::move(dialog);
}

} // namespace kavri
