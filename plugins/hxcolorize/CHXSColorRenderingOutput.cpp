// The colour rendering window's outputs: the view's picture copied or handed on for printing,
// and the composite exported to a file.

#include "CHXSColorRenderingWindow.h"

#include "HXColorizeRules.h"

#include "hxcore/views/HXSImageExporter.h"
#include "hxcore/views/HXSQImageView.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/dialogs/OverwriteQuestion.h"
#include "hxtoolkit/dialogs/PictureExport.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>

// Shared by copy and print, which therefore take what the view shows; exportOnce() writes m_pImage
// itself instead.
QImage CHXSColorRenderingWindow::grabView()
{
    m_pView->makeCurrent();
    m_pView->update();
    return m_pView->grabFramebuffer();
}

void CHXSColorRenderingWindow::onClickCopy()
{
    QApplication::clipboard()->setImage(grabView(), QClipboard::Clipboard);
}

void CHXSColorRenderingWindow::onClickPrint()
{
    emit signalPrintImage(QPixmap::fromImage(grabView()));
}

void CHXSColorRenderingWindow::onClickExport()
{
    // "No" to the overwrite question and OK to the too-long message ask again for a name.
    while (!exportOnce()) {
    }
}

// The result means "finished", not "written": true also covers a cancelled dialog, a missing
// composite and a failed save. Only false makes onClickExport() ask again.
bool CHXSColorRenderingWindow::exportOnce()
{
    // createOverlayWithWL() leaves m_pImage null when no calibrated image exists; the black
    // picture then in the view is not exported.
    if (!m_pImage || m_pImage->isNull())
        return true;
    QString strName = hxdialogs::askPictureExportName(QApplication::activeWindow(), hxcolorize::exportFilterTexts());
    if (strName.isEmpty())
        return true;
    const QFileInfo oTarget(strName);
    const QString strFile = oTarget.fileName();
    // Only the last path component is measured: "/data/run/a.png" counts as 5 characters, not 15.
    if (strFile.size() > CHXSFileDialog::kMaxFileNameLength) {
        const int nAnswer = CHXSMessageBox::information(
            this, CHXUtilityFns::getAppName(),
            QStringLiteral("The path you entered:\n \" ") + strFile + QStringLiteral(" \" \nis too long.\n Enter a shorter path"),
            QMessageBox::Ok | QMessageBox::Default);
        return nAnswer != QMessageBox::Ok;
    }
    if (oTarget.exists()) {
        const hxdialogs::EOverwriteAnswer eAnswer = hxdialogs::askOverwrite(this, strFile);
        if (eAnswer == hxdialogs::EOverwriteAnswer::Keep)
            return false;
        // Keep has already gone back for another name; an answer that is neither Keep nor
        // Overwrite ends the export with the existing file untouched.
        if (eAnswer != hxdialogs::EOverwriteAnswer::Overwrite)
            return true;
    }
    // QImage shares its pixels until one copy is changed, so this is cheap, and a change to
    // oPicture would not reach m_pImage.
    QImage oPicture = *m_pImage;
    CHXSImageExporter oExporter;
    const ESTATUS eStatus = oExporter.saveImage(oPicture, strName);
    // A failed save is reported once and ends the export; it does not reopen the dialog.
    if (eStatus != HXS_NO_PROBLEM)
        CHXSErrorHandler::errorMessage(QApplication::activeWindow(), eStatus, QString());
    return true;
}
