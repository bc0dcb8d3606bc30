#pragma once

#include "core/platform.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kavri {

// The system's file dialogs, behind a seam so that tests can answer them.
class FileDialog
{
public:
    virtual ~FileDialog() = default;

    // Lets the user choose several existing files of one type (no extensions: any file); resolves
    // to their full paths, or to an empty list when the user cancels.
    virtual QCoro::Task<QStringList> chooseFiles(QString filterLabel, QStringList extensions) = 0;
    // Lets the user choose where to save a file of one type (its extension without the dot),
    // starting at `suggestedPath`; resolves to the full path, or to an empty text when the user
    // cancels.
    virtual QCoro::Task<QString> chooseSaveFile(QString filterLabel, QString extension, QString suggestedPath) = 0;
};

// The dialogs the screens use: the ones installed last, else the system's own.
std::shared_ptr<FileDialog> fileDialog();
void installFileDialog(std::shared_ptr<FileDialog> dialog);

// Asks for the platform's applications; the paths come back as the platform writes them.
QCoro::Task<QStringList> pickWindowsApplications(OperatingSystem os, std::shared_ptr<FileDialog> dialog);

} // namespace kavri
