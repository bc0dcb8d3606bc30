/*
 * Hands out one shared file-open dialog per process and uses it to ask for applications. The
 * default is built only when a request finds the slot empty, so one installed earlier takes its
 * place.
 */
#include "screens/picker/file_open_dialog.h"

#include "screens/picker/widgets_file_open_dialog.h"

namespace kavri {

namespace {

std::shared_ptr<FileOpenDialog> &installedDialog()
{
    static std::shared_ptr<FileOpenDialog> dialog;
    return dialog;
}

} // namespace

std::shared_ptr<FileOpenDialog> fileOpenDialog()
{
    auto &dialog = installedDialog();
    if (!dialog)
        dialog = std::make_shared<WidgetsFileOpenDialog>();
    return dialog;
}

// Coroutines already waiting keep the dialog they were given; only later requests see the new one.
void installFileOpenDialog(std::shared_ptr<FileOpenDialog> dialog)
{
    installedDialog() = std::move(dialog);
}

QCoro::Task<QStringList> pickWindowsApplications(OperatingSystem os, std::shared_ptr<FileOpenDialog> dialog)
{
    // Built before the await: the compiler cannot keep literal temporaries in a coroutine frame.
    QString label = platformText(os, PlatformText::ApplicationFileType);
    QStringList extensions = applicationExtensions(os);
    QStringList paths = co_await dialog->chooseFiles(std::move(label), std::move(extensions));
    // Rewrites each path in place, so the order of the selection is kept.
    for (QString &path : paths)
        path = displayPath(os, path);
    co_return paths;
}

} // namespace kavri
