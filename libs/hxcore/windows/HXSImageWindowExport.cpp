// Export of the shown picture, the print picture and the movie of a kinetic dataset's frames.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/sequencewindow/VideoEncoderMAC.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTextBrowser>
#include <QToolButton>

namespace {

bool isMovieExtension(const QString& strExtension)
{
    return strExtension == QLatin1String("mov") || strExtension == QLatin1String("mp4")
           || strExtension == QLatin1String("mpg");
}

} // namespace

// The last three characters of the name pick the route: a movie type goes to recordKineticMovie,
// "dcm" to the DICOM exporter and the rest to saveImage. bCut matters for still pictures alone; a
// movie ignores it.
ESTATUS CHXSImageWindow::exportActiveImage(QString& strFileName, bool bCut)
{
    const QString strExtension = strFileName.right(3).toLower();
    if (strExtension == QLatin1String("avi")) {
        // AVI is no movie type of the encoder; refuse it before anything is recorded.
        postLogEntry(QStringLiteral("Unable to Export as Movie. AVI movies are not supported."), 3);
        return HXS_NOT_SUPPORTED;
    }
    if (isMovieExtension(strExtension)) {
        if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY)) {
            postLogEntry(QStringLiteral("Unable to Export as Movie. Another process is in progress."), 3);
            return HXS_PROCESS_ABORTED;
        }
        // The recording loop processes events, so another click on the button could start an
        // export inside the running one. The single return below enables it again whatever the
        // status is.
        if (m_pExportButton)
            m_pExportButton->setEnabled(false);
        const ESTATUS eStatus = recordKineticMovie(strFileName);
        if (m_pExportButton)
            m_pExportButton->setEnabled(true);
        return eStatus;
    }
    QImage oImage = getPrintImage(bCut);
    if (strExtension == QLatin1String("dcm")) {
        CDicomExporter oExporter(strFileName, false, 0, 0);
        return oExporter.writeDicomGraphics(oImage);
    }
    return ImageWindowView::saveImage(oImage, strFileName);
}

// With the 3D view shown, bCut has no effect and the scene's picture is returned, or a null image
// without a scene. For the image view, the info panes go above the picture while the info button
// is checked.
QImage CHXSImageWindow::getPrintImage(bool bCut)
{
    if (!m_bImageViewShown)
        return m_p3DScene ? m_p3DScene->getImage() : QImage();
    const QImage oCut = ImageWindowView::getPrintImage(m_pImageView, bCut);
    if (!m_pInfoButton || !m_pInfoButton->isChecked())
        return oCut;
    // The uncut picture serves as a size reference: if cutting changed the size, the picture goes
    // out without the info panes.
    const QImage oWhole = ImageWindowView::getPrintImage(m_pImageView, false);
    if (oWhole.size() != oCut.size() && bCut)
        return oCut;
    const QPixmap oBrowser = m_pDetailsBrowser ? m_pDetailsBrowser->grab() : QPixmap();
    QWidget* pEditor = imageInfoEditWidget();
    const QPixmap oEditor = pEditor ? pEditor->grab() : QPixmap();
    QImage oComposite(oBrowser.width() + oEditor.width(), oBrowser.height() + oCut.height(), QImage::Format_RGB32);
    // A QImage made from a size holds uninitialised pixels, so areas that no pane or picture
    // covers need a fill.
    oComposite.fill(Qt::white);
    QPainter oPainter(&oComposite);
    oPainter.drawPixmap(0, 0, oBrowser);
    oPainter.drawPixmap(oBrowser.width(), 0, oEditor);
    oPainter.drawImage(0, oBrowser.height(), oCut);
    return oComposite;
}

QImage CHXSImageWindow::getExportImage(bool bUnused)
{
    Q_UNUSED(bUnused)
    if (!m_bImageViewShown)
        return QImage();
    repaint();
    return ImageWindowView::getExpImage(m_pImageView);
}

// Plays stream frames 1 to nTotal through onChangeKineticFrameNumber, reads the view after each
// one and encodes the result. Once startLongProcess has succeeded, failures leave the loop by
// break and not by return, so that the process is ended and the controls are released below.
ESTATUS CHXSImageWindow::recordKineticMovie(const QString& strFileName)
{
    if (strFileName.isEmpty()) {
        postLogEntry(QStringLiteral("Please select a valid file name to save the movie file"), 16);
        return HXS_INVALID_ARGUMENT;
    }
    CHXWaitCursor waitCursor;
    const QString strExtension = strFileName.right(3).toLower();
    const int nLuminFrames = m_pDataset->getTotalLuminKineticFrames(true);
    if (!CHXProcess::startLongProcess(nLuminFrames, HXS_LONGPROCESS_MOVIE_RECORDING, true,
                                      QStringLiteral("Aborting movie export..."))) {
        postLogEntry(QStringLiteral("Unable to Export as Movie. Another process is in progress."), 3);
        return HXS_PROCESS_ABORTED;
    }
    // The movie goes into a file beside the chosen one first: an earlier movie of that name stays
    // until the new one is finished.
    CMovieFileBeside oMovieFile(strFileName);
    // Blocked signals make the button look pressed without onKineticPreviewClicked starting the
    // timer. updatePreviewButtonIcon still runs and disables span editing, extraction and the
    // accumulation box.
    setPreviewButtonOn(true, true);
    // Otherwise setFrameControlValue in the loop would come back through
    // onChangeKineticFrameSlider and ask for a frame of its own.
    const bool bWasBlocked = blockFrameControlSignals(true);
    setDisableKineticControls(true);
    if (m_pDataset->IsKineticData() && isAccumCheckBoxChecked())
        m_pDataset->resetAccumulatedData();

    const bool bOverlay = isKineticOverlay();
    const int nTotal = m_pDataset->getTotalKineticFrames(true);
    VideoEncoderMAC oEncoder;
    QSize oFrameSize;
    int nWritten = 0;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    bool bReachedEnd = nTotal > 0;
    for (int i = 1; i <= nTotal; ++i) {
        // An overlay stream has two frames per time point. i / 2 counts the finished time points
        // (i = 1, 2, 3, 4 gives 0, 1, 1, 2), while (i - 1) / 2 + 1 below gives the one being shown
        // (1, 1, 2, 2).
        const int nShown = bOverlay ? i / 2 : i;
        CHXProcess::setProcessMessage(
            QStringLiteral("Generating movie frame [%1 of %2].").arg(nShown).arg(nLuminFrames), nShown, nullptr);
        // Lets a click on abort come in before the test below. A process ended from elsewhere
        // counts as an abort too.
        hxtoolkit::processEvents();
        if (CHXProcess::isProcessAborted() || !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_MOVIE_RECORDING)) {
            eStatus = HXS_ABORTED_BY_USER;
            bReachedEnd = false;
            break;
        }
        onChangeKineticFrameNumber(i);
        setFrameControlValue(bOverlay ? (i - 1) / 2 + 1 : i);
        const QImage oPicture = ImageWindowView::getImage(m_pImageView);
        if (oPicture.isNull()) {
            eStatus = HXS_MOVIE_CREATE_FAILED;
            bReachedEnd = false;
            break;
        }
        if (!oFrameSize.isValid()) {
            oFrameSize = oPicture.size();
        } else if (oPicture.size() != oFrameSize) {
            postLogEntry(QStringLiteral("Exported Frame dimension changed..."), 3);
            eStatus = HXS_MOVIE_CREATE_FAILED;
            bReachedEnd = false;
            break;
        }
        const int nWidth = HXSWindowRules::roundUpToEven(oFrameSize.width());
        const int nHeight = HXSWindowRules::roundUpToEven(oFrameSize.height());
        const QImage oFrame = oPicture.convertToFormat(QImage::Format_RGB32)
                                  .scaled(nWidth, nHeight, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
        if (isMovieExtension(strExtension)) {
            // The size is known from the first picture on, so the encoder is opened here and not
            // before the loop. The test of nWritten keeps a file that already got frames from
            // being created anew.
            if (!oEncoder.isOpen() && nWritten == 0
                && (oMovieFile.workPath().isEmpty()
                    || !oEncoder.createMovieFile(oMovieFile.workPath(), nWidth, nHeight, 1000000, 20, 25))) {
                eStatus = HXS_MOVIE_CREATE_FAILED;
                bReachedEnd = false;
                break;
            }
            oEncoder.encodeImage(oFrame);
            ++nWritten;
        }
    }

    CHXProcess::endLongProcess(HXS_LONGPROCESS_MOVIE_RECORDING);
    setDisableKineticControls(false);
    CHXProcess::disableUserInteraction(false);
    const bool bClosed = oEncoder.close();
    blockFrameControlSignals(bWasBlocked);
    // This time the toggled signal is let through, so onKineticPreviewClicked runs its stop
    // branch, which refreshes the measurements and takes back the streaming state.
    setPreviewButtonOn(false, false);

    if (bReachedEnd && bClosed && nWritten > 0) {
        if (oMovieFile.commit()) {
            postLogEntry(QStringLiteral("File exported successfully..!"), 16);
            return HXS_NO_PROBLEM;
        }
        eStatus = HXS_MOVIE_CREATE_FAILED;
    }
    // Nothing partial stays on disk, and the file the name held before is kept.
    oMovieFile.discard();
    if (!bReachedEnd && nTotal > 0)
        postLogEntry(QStringLiteral("Exporting aborted..!"), 16);
    else if (nWritten == 0)
        postLogEntry(QStringLiteral("Exporting the movie failed: no frame was written."), 3);
    else
        postLogEntry(QStringLiteral("Exporting the movie failed: the movie file could not be written."), 3);
    // Failures found after the loop, such as an empty span or an encoder that did not close, still
    // carry HXS_NO_PROBLEM and become an error here.
    return eStatus == HXS_NO_PROBLEM ? HXS_MOVIE_CREATE_FAILED : eStatus;
}
