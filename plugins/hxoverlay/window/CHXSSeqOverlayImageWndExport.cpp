// The overlay window's picture: written to an image or DICOM file from the export button, and put
// on the clipboard from the copy button or the host's copy command.

#include "window/CHXSSeqOverlayImageWnd.h"

#include "window/CHXSSeqOverlayImageView.h"
#include "rules/HXOverlayRules.h"

#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/views/HXSImageExporter.h"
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

// Export and copy both take the view's frame buffer, so the file and the clipboard receive the
// picture as drawn, while shownPicture gives the image the view draws from. The export button
// repeats exportOnce until it returns true. One pass asks for a name, checks the target, settles
// overwriting and only then fetches and writes the picture. Cancelling, a refused target and a
// failed write all end the loop, as success does; only the answer to keep the existing file starts
// another pass.
QImage CHXSSeqOverlayImageWnd::getPrintImage()
{
    if (!m_pOverlayView)
        return QImage();
    return m_pOverlayView->getFrameBuffer();
}

CILImage* CHXSSeqOverlayImageWnd::shownPicture() const
{
    return m_pOverlayView ? m_pOverlayView->getImage() : nullptr;
}

void CHXSSeqOverlayImageWnd::onClickCopyToClipboardButton()
{
    QApplication::clipboard()->setImage(getPrintImage());
}

void CHXSSeqOverlayImageWnd::onClickExportButton()
{
    // "No" to the overwrite question asks again for a name.
    while (!exportOnce()) {
    }
}

bool CHXSSeqOverlayImageWnd::exportOnce()
{
    QString strName = hxdialogs::askPictureExportName(this, hxoverlay::exportFilterTexts());
    // An empty name means that no file was chosen, which ends the export without a message.
    if (strName.isEmpty())
        return true;
    const QFileInfo oTarget(strName);
    // Only an existing file can be tested for write permission here; for a new one, a failure
    // shows in the status of the exporter.
    if (oTarget.exists() && !oTarget.isWritable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_WRITE_PERMISSION, QString());
        return true;
    }
    const QString strFile = oTarget.fileName();
    // The limit applies to the file name without its folder. The message breaks the name in the
    // middle to keep the box narrow: 301 characters become lines of 150 and 151.
    if (strFile.size() > CHXSFileDialog::kMaxFileNameLength) {
        const int nHalf = strFile.size() / 2;
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    QStringLiteral("The path you entered, \n'") + strFile.left(nHalf) + QLatin1Char('\n')
                                        + strFile.mid(nHalf) + QStringLiteral("',\nis too long. Enter a shorter path"),
                                    QMessageBox::Ok | QMessageBox::Default);
        return true;
    }
    if (oTarget.exists()) {
        const hxdialogs::EOverwriteAnswer eAnswer = hxdialogs::askOverwrite(this, strFile);
        if (eAnswer == hxdialogs::EOverwriteAnswer::Keep)
            return false;
        // Any answer other than Keep and Overwrite gives up the export instead of asking again.
        if (eAnswer != hxdialogs::EOverwriteAnswer::Overwrite)
            return true;
    }
    QImage oPicture = getPrintImage();
    ESTATUS eStatus = HXS_NO_PROBLEM;
    // The text from the last dot on picks the writer, in any case: "scan.DCM" goes to the DICOM
    // exporter, "scan.dcm.png" and a name without a dot to the image exporter.
    if (strName.mid(strName.lastIndexOf(QLatin1Char('.'))).toLower() == QLatin1String(".dcm")) {
        CDicomExporter oExporter(strName, false, 0, 0);
        eStatus = oExporter.writeDicomGraphics(oPicture);
    } else {
        CHXSImageExporter oExporter;
        eStatus = oExporter.saveImage(oPicture, strName);
    }
    // A picture that could not be written is reported, as the other exports of the program do.
    if (eStatus != HXS_NO_PROBLEM)
        CHXSErrorHandler::errorMessage(this, eStatus, QString());
    return true;
}
