#pragma once

#include "screens/picker/file_dialog.h"

namespace kavri {

// The system's file dialogs (QFileDialog); need a QApplication.
class WidgetsFileDialog : public FileDialog
{
public:
    QCoro::Task<QStringList> chooseFiles(QString filterLabel, QStringList extensions) override;
    QCoro::Task<QString> chooseSaveFile(QString filterLabel, QString extension, QString suggestedPath) override;
};

} // namespace kavri
