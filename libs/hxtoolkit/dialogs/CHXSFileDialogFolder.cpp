// The shared folder chooser: the standard dialog, or the answer a test has set.

#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <QFileDialog>

namespace {

CHXSFileDialog::FolderAnswer& folderAnswer()
{
    static CHXSFileDialog::FolderAnswer answer;
    return answer;
}

struct FolderRequest {
    QString strStart;
    QFileDialog::Options options;
};

FolderRequest& lastRequest()
{
    // Before the first request this holds an empty start folder and no option flags, which is what
    // the two query methods then return.
    static FolderRequest request;
    return request;
}

} // namespace

QString CHXSFileDialog::getExistingDirectory(QWidget* parent, const QString& caption, const QString& startFolder,
                                             QFileDialog::Options options)
{
    // Recorded before the answer is consulted, since the answer gets only the caption; a test
    // reads the folder and options back from here. Each request overwrites the one before.
    lastRequest() = FolderRequest{startFolder, options};
    if (folderAnswer())
        return folderAnswer()(caption);
    return QFileDialog::getExistingDirectory(parent, caption, startFolder, options);
}

QString CHXSFileDialog::lastExistingDirectoryStart()
{
    return lastRequest().strStart;
}

QFileDialog::Options CHXSFileDialog::lastExistingDirectoryOptions()
{
    return lastRequest().options;
}

void CHXSFileDialog::setExistingDirectoryAnswer(FolderAnswer answer)
{
    // An empty function makes the next request open the real dialog again.
    folderAnswer() = std::move(answer);
}
