// The shared folder and save-file choosers: the standard dialogs, or the answers a test has set.

#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <QFileDialog>

namespace {

CHXSFileDialog::FolderAnswer& folderAnswer()
{
    static CHXSFileDialog::FolderAnswer answer;
    return answer;
}

CHXSFileDialog::SaveAnswer& saveAnswer()
{
    static CHXSFileDialog::SaveAnswer answer;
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

QString CHXSFileDialog::getSaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& startPath,
                                                  const QString& filter, QString* selectedFilter)
{
    if (saveAnswer())
        return saveAnswer()(caption, selectedFilter);
    return QFileDialog::getSaveFileName(parent, caption, startPath, filter, selectedFilter);
}

void CHXSFileDialog::setSaveFileAnswer(SaveAnswer answer)
{
    saveAnswer() = std::move(answer);
}
