#pragma once

#include "core/platform.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kavri {

// The system's file-open dialog, behind a seam so that tests can answer it.
class FileOpenDialog
{
public:
    virtual ~FileOpenDialog() = default;

    // Lets the user choose several existing files of one type (no extensions: any file); resolves
    // to their full paths, or to an empty list when the user cancels.
    virtual QCoro::Task<QStringList> chooseFiles(QString filterLabel, QStringList extensions) = 0;
};

// The dialog the screens use: the one installed last, else the system's own.
std::shared_ptr<FileOpenDialog> fileOpenDialog();
void installFileOpenDialog(std::shared_ptr<FileOpenDialog> dialog);

// Asks for the platform's applications; the paths come back as the platform writes them.
QCoro::Task<QStringList> pickWindowsApplications(OperatingSystem os, std::shared_ptr<FileOpenDialog> dialog);

} // namespace kavri
