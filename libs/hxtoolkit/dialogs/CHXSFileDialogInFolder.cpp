// The shared chooser of a file in a given folder: the standard dialog, or the answer a test has set.

#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <QFileDialog>

namespace {

CHXSFileDialog::FileNameAnswer& fileNameAnswer()
{
    static CHXSFileDialog::FileNameAnswer answer;
    return answer;
}

} // namespace

QString CHXSFileDialog::getFileNameInFolder(QWidget* parent, const QString& caption, const QString& startFolder,
                                            const QString& filter, bool forSaving, bool confirmOverwrite)
{
    if (fileNameAnswer())
        return fileNameAnswer()(caption, forSaving);
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (!confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    if (forSaving)
        return QFileDialog::getSaveFileName(parent, caption, startFolder, filter, nullptr, options);
    return QFileDialog::getOpenFileName(parent, caption, startFolder, filter, nullptr, options);
}

void CHXSFileDialog::setFileNameInFolderAnswer(FileNameAnswer answer)
{
    fileNameAnswer() = std::move(answer);
}
