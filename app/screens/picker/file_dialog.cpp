/*
 * Keeps one shared file dialog object for the whole process and asks it for applications. An
 * object installed beforehand is used as it is; otherwise the first request creates the
 * QFileDialog-based one.
 */
#include "screens/picker/file_dialog.h"

#include "screens/picker/widgets_file_dialog.h"

namespace kavri {

namespace {

std::shared_ptr<FileDialog> &installedDialog()
{
    static std::shared_ptr<FileDialog> dialog;
    return dialog;
}

} // namespace

std::shared_ptr<FileDialog> fileDialog()
{
    auto &dialog = installedDialog();
    if (!dialog)
        dialog = std::make_shared<WidgetsFileDialog>();
    return dialog;
}

// Installing null empties the slot, so the next request creates the default again.
void installFileDialog(std::shared_ptr<FileDialog> dialog)
{
    installedDialog() = std::move(dialog);
}

QCoro::Task<QStringList> pickWindowsApplications(OperatingSystem os, std::shared_ptr<FileDialog> dialog)
{
    // Built before the await: the compiler cannot keep literal temporaries in a coroutine frame.
    QString label = platformText(os, PlatformText::ApplicationFileType);
    QStringList extensions = applicationExtensions(os);
    // The frame holds its own shared pointer, so installing another dialog during the wait does
    // not destroy this one.
    QStringList paths = co_await dialog->chooseFiles(std::move(label), std::move(extensions));
    for (QString &path : paths)
        path = displayPath(os, path);
    co_return paths;
}

} // namespace kavri
