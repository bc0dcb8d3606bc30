#include "screens/picker/widgets_file_open_dialog.h"

#include <QFileDialog>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace kavri {

using namespace Qt::StringLiterals;

QCoro::Task<QStringList> WidgetsFileOpenDialog::chooseFiles(QString filterLabel, QStringList extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << u"*."_s + extension;
    // Owned by this frame and awaited through its own signal, so it cannot go away under us.
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setFileMode(QFileDialog::ExistingFiles);
    if (patterns.isEmpty()) {
        // Any program: the files that may be run, and the folders that lead to them.
        patterns << u"*"_s;
        dialog->setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    }
    dialog->setNameFilter(filterLabel + u" ("_s + patterns.join(QLatin1Char(' ')) + u")"_s);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    if (result != QDialog::Accepted)
        co_return QStringList{};
    co_return dialog->selectedFiles();
}

} // namespace kavri
