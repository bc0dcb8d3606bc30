#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kavri {

// The system's file-save dialog, behind a seam so that tests can answer it.
class FileSaveDialog
{
public:
    virtual ~FileSaveDialog() = default;

    // Lets the user choose where to save a file of one type (its extension without the dot),
    // starting at `suggestedPath`; resolves to the full path, or to an empty text when the user
    // cancels.
    virtual QCoro::Task<QString> chooseFile(QString filterLabel, QString extension, QString suggestedPath) = 0;
};

// The dialog the screens use: the one installed last, else the system's own (QFileDialog, which
// needs a QApplication).
std::shared_ptr<FileSaveDialog> fileSaveDialog();
void installFileSaveDialog(std::shared_ptr<FileSaveDialog> dialog);

} // namespace kavri
