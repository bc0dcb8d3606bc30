#pragma once

#include "screens/picker/file_open_dialog.h"

namespace kavri {

// The system's file-open dialog (QFileDialog); needs a QApplication.
class WidgetsFileOpenDialog : public FileOpenDialog
{
public:
    QCoro::Task<QStringList> chooseFiles(QString filterLabel, QStringList extensions) override;
};

} // namespace kavri
