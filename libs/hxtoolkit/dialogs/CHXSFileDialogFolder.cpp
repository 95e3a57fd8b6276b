// The shared folder chooser: the standard dialog, or the answer a test has set.

#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <QFileDialog>

namespace {

CHXSFileDialog::FolderAnswer& folderAnswer()
{
    static CHXSFileDialog::FolderAnswer answer;
    return answer;
}

} // namespace

QString CHXSFileDialog::getExistingDirectory(QWidget* parent, const QString& caption, const QString& startFolder)
{
    if (folderAnswer())
        return folderAnswer()(caption);
    return QFileDialog::getExistingDirectory(parent, caption, startFolder, QFileDialog::ShowDirsOnly);
}

void CHXSFileDialog::setExistingDirectoryAnswer(FolderAnswer answer)
{
    folderAnswer() = std::move(answer);
}
