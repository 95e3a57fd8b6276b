// Sequence window exports: the export button's menu, the picture of the current tab (printing,
// the clipboard, graphics export and snapshots), the movie of the sequence with one member image
// after the other, and the images of one subject ROI cut out of every member.
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxcore/dialogs/HXSExportOptionDialog.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequencewindow/CHXSMovieExporter.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"
#include "hxcore/sequencewindow/VideoEncoderMAC.h"
#include "hxcore/views/HXSImageExporter.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>

#include <algorithm>

namespace {

/// Two pictures side by side on top of a third, on white.
QImage composeDetails(const QImage& oLeft, const QImage& oRight, const QImage& oBelow)
{
    // The canvas is as wide as the wider row. Upper pictures of 300 and 200 pixels over a view of
    // 450 give 500, and the 50 pixels right of the view stay white.
    const int nWidth = std::max(oLeft.width() + oRight.width(), oBelow.width());
    QImage oImage(nWidth, std::max(oLeft.height(), oRight.height()) + oBelow.height(), QImage::Format_RGB32);
    oImage.fill(Qt::white);
    QPainter painter(&oImage);
    painter.drawImage(0, 0, oLeft);
    painter.drawImage(oLeft.width(), 0, oRight);
    painter.drawImage(0, oLeft.height(), oBelow);
    return oImage;
}

} // namespace

// ---- Window controls during an export -----------------------------------------------------------------

void CHXSSequenceWindow::changeUIControlsStatus(bool bEnable)
{
    // The member holds the opposite of the argument: true while an export runs. It is set before
    // the signal goes out, so a directly connected receiver already reads the new state.
    m_bUIControlsDisabled = !bEnable;
    // Every data window of the workspace stays out of reach while the export runs.
    if (m_pRememberedParent)
        m_pRememberedParent->setEnabled(bEnable);
    emit signalChangeUIControlsStatus(bEnable);
}

// ---- Export menu ----------------------------------------------------------------------------------------

void CHXSSequenceWindow::populateExportMenu()
{
    // Rebuilds the button from the ROIs the members hold at this moment. It can run again at any
    // time, since it first takes down what the previous run set up.
    if (!m_pExportButton || !m_pExportMenu)
        return;
    // The button works in one of two ways, by plain click or by menu. Without dropping both
    // connections, a change from no ROIs to some would leave the click export active beside the
    // menu.
    disconnect(m_pExportButton, SIGNAL(clicked()), this, SLOT(onClickExportGraphics()));
    disconnect(m_pExportMenu, SIGNAL(triggered(QAction*)), this, SLOT(signalExportGraphics(QAction*)));
    m_pExportMenu->clear();
    QStringList lstNames;
    // The film strip leaves the name list empty on purpose, so it takes the plain click branch
    // below even when its members have subject ROIs.
    const bool bFilmStrip = m_pSequenceView && m_pSequenceView->getLayout() == CHXSMultiImageView::LAYOUT_FILMSTRIP;
    if (!bFilmStrip && m_pSequence) {
        for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
            if (!pDataset || !pDataset->roiManager())
                continue;
            QStringList lstSubjects;
            pDataset->roiManager()->getAllSubjectROINames(&lstSubjects);
            // A subject ROI usually exists on several members under the same name, and one menu
            // entry stands for all of them. Members with A, B and then B, C give A, B, C, in the
            // order first met.
            for (const QString& strName : qAsConst(lstSubjects))
                if (!lstNames.contains(strName))
                    lstNames.append(strName);
        }
    }
    if (lstNames.isEmpty()) {
        m_pExportButton->setMenu(nullptr);
        m_pExportButton->setPopupMode(QToolButton::DelayedPopup);
        connect(m_pExportButton, SIGNAL(clicked()), this, SLOT(onClickExportGraphics()), Qt::UniqueConnection);
    } else {
        // signalExportGraphics recognises this entry by its text, so the two strings have to stay
        // equal. Every other entry's text is used as an ROI name.
        m_pExportMenu->addAction(QStringLiteral("Complete Images"));
        for (const QString& strName : qAsConst(lstNames))
            m_pExportMenu->addAction(strName);
        m_pExportButton->setPopupMode(QToolButton::MenuButtonPopup);
        m_pExportButton->setMenu(m_pExportMenu);
        // The unique connection keeps one menu choice from starting the export twice.
        connect(m_pExportMenu, SIGNAL(triggered(QAction*)), this, SLOT(signalExportGraphics(QAction*)),
                Qt::UniqueConnection);
    }
    m_pExportButton->update();
}

void CHXSSequenceWindow::onClickExportButton()
{
    // The export button acts through its menu, or through onClickExportGraphics in the film strip.
}

// Only passes the request on. The picture itself is made by getPrintImage when a receiver asks for
// it, for example through exportActiveImage.
void CHXSSequenceWindow::onClickExportGraphics()
{
    emit exportGraphics();
}

void CHXSSequenceWindow::signalExportGraphics(QAction* pAction)
{
    if (!pAction || !m_pSequence)
        return;
    // The action carries no data besides its text. Anything but the fixed entry goes to
    // exportSubjectROIImages as the name to look up in every member.
    if (pAction->text() == QLatin1String("Complete Images")) {
        emit exportGraphics();
        return;
    }
    exportSubjectROIImages(pAction->text());
}

// ---- Picture of the current tab -------------------------------------------------------------------------

QImage CHXSSequenceWindow::getPrintImage(bool bCut)
{
    // The argument has no effect on the result: both values give the same picture.
    Q_UNUSED(bCut)
    const QString strTab = getCurrentTabName();
    SSequenceTab* pTab = m_mapTabs.value(strTab, nullptr);
    const QString strLower = strTab.toLower();
    if (strLower == QLatin1String("sequence view") || strLower == QLatin1String("3d view")) {
        // A tab name without an entry in the map gives a null image, which callers can tell by
        // isNull().
        if (!pTab)
            return QImage();
        // A tab that is registered but has no view of its own is pictured through whatever page
        // the tab widget shows now.
        if (!pTab->pView) {
            QWidget* pCurrent = m_pTabWidget ? m_pTabWidget->currentWidget() : nullptr;
            return pCurrent ? pCurrent->grab().toImage() : QImage();
        }
        const bool b3DTab = strLower == QLatin1String("3d view");
        QImage oView;
        if (b3DTab) {
            // The scene draws its own picture when there is one. The widget grab is the fallback
            // for a 3D tab whose scene does not exist.
            oView = m_p3DScene ? m_p3DScene->getImage() : pTab->pView->grab().toImage();
        } else {
            // A size change makes the view lay its thumbnails out again before it is drawn.
            const QSize oSize = size();
            resize(oSize.width() + 1, oSize.height() + 1);
            resize(oSize);
            if (m_pSequenceView)
                m_pSequenceView->getImageByRender(oView, QString());
        }
        // The details above the view when its tab shows them.
        const SLabelStrip strip = labelStripInUse();
        // labelStripInUse falls back to the sequence view's strip when the 3D widgets are not
        // found. Comparing b3D with the tab keeps those details off a 3D picture; in that case the
        // view is returned alone.
        if (strip.b3D != b3DTab || !strip.pDetailsButton || !strip.pDetailsButton->isChecked() || !strip.pInfoBox
            || !strip.pLabelEdit)
            return oView;
        return composeDetails(strip.pInfoBox->grab().toImage(), strip.pLabelEdit->grab().toImage(), oView);
    }
    // Tabs of the plug-ins.
    const QSize oSize = size();
    // One pixel wider and back again gives a visible window two real size changes, so its contents
    // are laid out anew before the grab. Setting the same size once would do nothing.
    resize(oSize.width() + 1, oSize.height());
    resize(oSize);
    // The whole window is the default picture for these tabs. The three named ones replace it with
    // their view alone, provided the tab has one.
    QImage oImage = grab().toImage();
    if (pTab && pTab->pView
        && (strLower == QLatin1String("unmixing") || strLower == QLatin1String("colorize view")
            || strLower == QLatin1String("composite"))) {
        oImage = pTab->pView->grab().toImage();
        if (strLower == QLatin1String("composite")) {
            // The frame is found by its object name. If no child has that name, the grab of the
            // view made above stays the result.
            auto* pFrame = pTab->pView->findChild<QOpenGLWidget*>(QStringLiteral("m_pViewFrame"));
            if (pFrame) {
                // width() and height() are those of this window, not of the frame. For a window
                // 1000 wide the frame goes to 1001 and then 999, so both calls are true size
                // changes before the framebuffer is read.
                pFrame->resize(width() + 1, height());
                pFrame->resize(width() - 1, height());
                oImage = pFrame->grabFramebuffer();
            }
        }
    }
    // The same trick once more after the capture. The window ends at the size it had on entry.
    resize(oSize.width() + 1, oSize.height() + 1);
    resize(oSize);
    return oImage;
}

// The file name's extension alone picks the writer, and that writer's status is returned
// unchanged. The picture is taken before the name is looked at.
ESTATUS CHXSSequenceWindow::exportActiveImage(QString& strFileName, bool bCut)
{
    QImage oImage = getPrintImage(bCut);
    const int nDot = strFileName.lastIndexOf(QLatin1Char('.'));
    // The extension keeps its dot and is lowered, so "scan.DCM" gives ".dcm" and goes to the DICOM
    // writer. A name without a dot gives an empty extension and goes to the image exporter.
    const QString strExtension = nDot < 0 ? QString() : strFileName.mid(nDot).toLower();
    if (strExtension == QLatin1String(".dcm")) {
        CDicomExporter oExporter(strFileName, false, 0, 0);
        return oExporter.writeDicomGraphics(oImage);
    }
    CHXSImageExporter oExporter;
    return oExporter.saveImage(oImage, strFileName);
}

// ---- Movie --------------------------------------------------------------------------------------------

QImage CHXSSequenceWindow::getMovieExportImage(CHXSDataset* pDataset, QSize oSize)
{
    // Captures one member in a window made just for that purpose, and takes it down again before
    // returning. exportSpinMovie calls this once for each member.
    if (!pDataset)
        return QImage();
    QMap<CHXSDataset*, CHXSImageWindow*>* pWindows = CHXSImageWindow::getDatasetWndMap();
    // close() may destroy the window if it deletes itself on closing. The QPointer turns null in
    // that case, and the delete further down then does nothing instead of freeing the window
    // twice.
    if (QPointer<CHXSImageWindow> pOpen = pWindows->value(pDataset, nullptr)) {
        // This has to happen before close(), while the view still exists to hand over its tag
        // information.
        if (pDataset->isModified() && pOpen->getImageView())
            pOpen->getImageView()->saveTagInfoToDataset();
        pOpen->close();
        // The map must not keep a pointer to the window deleted on the next line.
        pWindows->remove(pDataset);
        delete pOpen.data();
    }
    // This window is also watched by a QPointer, because events run further down while it is open
    // and it can be gone afterwards.
    QPointer<CHXSImageWindow> pWindow = new CHXSImageWindow(pDataset, nullptr, "ImageWindow", Qt::Window);
    pWindow->setWindowSize(oSize);
    pWindow->setAttribute(Qt::WA_DeleteOnClose, true);
    pWindow->initInstance();
    QMap<CHXSDataset*, CHXSImageWindow*>* pExport = CHXSImageWindow::getDatasetExpWndMap();
    // The window is listed in the export map for the length of the capture only. The map is
    // cleared at the end of this method.
    pExport->insert(pDataset, pWindow.data());
    // Only an overlay takes over the sequence's current settings and gets links to the sequence
    // and its view. Other image types are shown as the dataset has them. All this comes before
    // show(), so the first drawing already uses it.
    if (pDataset->getActiveImage() == HXS_IMAGE_OVERLAY) {
        updateCurrentSettingsToExpImg(pDataset);
        pWindow->setParentSeqDataset(m_pSequence);
        pWindow->setParentSeqView(m_pSequenceView);
    }
    pWindow->show();
    // The picture is taken before the pending events run, so nothing that happens in them can
    // change or remove it.
    const QImage oImage = pWindow->getExportImage(false);
    hxtoolkit::processEvents();
    if (pWindow) {
        pWindow->close();
        // Closing normally schedules the deletion through WA_DeleteOnClose. If the window refuses
        // to close, this call still gets rid of it; asking twice does no harm.
        if (pWindow)
            pWindow->deleteLater();
    }
    pExport->clear();
    return oImage;
}

void CHXSSequenceWindow::onClickExportSpinMovie()
{
    // Every false result is logged here, a cancelled dialog included. If the encoding itself
    // fails, this entry follows the one exportSpinMovie has already written.
    if (!exportSpinMovie())
        postLogEntry(QStringLiteral("Exporting Aborted"), 16);
}

bool CHXSSequenceWindow::exportSpinMovie()
{
    if (!m_pSequence)
        return false;
    changeUIControlsStatus(false);
    // The controls come back on every way out.
    struct ControlsBack {
        CHXSSequenceWindow* pWindow;
        // restore() runs twice on success, once by hand and once from the destructor. This flag
        // makes sure the controls are switched back, and the signal raised, a single time.
        bool bBack = false;
        void restore()
        {
            if (!bBack) {
                bBack = true;
                pWindow->changeUIControlsStatus(true);
            }
        }
        ~ControlsBack() { restore(); }
    } controlsBack{this};
    emit signalSaveIndividualCheckBoxStatus();

    QStringList lstClicks = m_pSequence->getSeqClicksList();
    if (lstClicks.isEmpty())
        return false;
    // The dialog answers through this member, so it is reset first and a dismissed dialog counts
    // as a refusal. It is read right after the emit, so the receiver has to finish the dialog
    // within the signal call; a queued connection would always look like a refusal.
    m_bMovieSettingsAccepted = false;
    emit signalCreateMovieSettingsDlg(this, m_pSequence);
    if (!m_bMovieSettingsAccepted)
        return false;
    if (!CHXSImageWindow::getDatasetExpWndMap()->isEmpty())
        CHXSImageWindow::getDatasetExpWndMap()->clear();
    // Two sizes come from the same setting: the frame as it stands in the movie, and the window
    // each member is captured in. The loop over the images trims and scales from one to the other.
    const QSize oFrame = hxsequence::movieFrameSize(m_iMovieSize);
    const QSize oCapture = hxsequence::movieCaptureSize(m_iMovieSize);

    CHXSMovieExporter oExporter;
    QString strFile;
    if (CHXSFileDialog::getSaveFileName(nullptr, QStringLiteral("Export Movie"), strFile, oExporter.filters(),
                                        oExporter.extensions())
        != HXS_NO_PROBLEM)
        return false;
    if (strFile.isEmpty()) {
        postLogEntry(QStringLiteral("Please select a valid file name to save the movie file"), 16);
        return false;
    }
    // The suffix comes without its dot: "run.mp4" gives "mp4". It is compared with the exporter's
    // list as typed, and lowered only later for the choice of movie types.
    const QString strSuffix = QFileInfo(strFile).suffix();
    if (!oExporter.extensions().contains(strSuffix))
        return false;

    CHXWaitCursor wait;
    // The movie goes into a file beside the chosen one first: an earlier movie of that name stays
    // until the new one is finished.
    CMovieFileBeside oMovieFile(strFile);
    VideoEncoderMAC oEncoder;
    // The order is that of text, not of numbers or of the thumbnails: "A10" comes before "A9". The
    // frames follow this list.
    std::sort(lstClicks.begin(), lstClicks.end());
    QMessageBox oProgress(QMessageBox::NoIcon, CHXUtilityFns::getAppName(),
                          QStringLiteral("Movie exporting in progress ... "), QMessageBox::NoButton);
    oProgress.setStandardButtons(QMessageBox::NoButton);
    // The box must not block: it is shown without exec() and stays up while the loops below run in
    // the same call.
    oProgress.setWindowModality(Qt::NonModal);
    oProgress.show();

    // All members are captured before the first frame is encoded. A member that cannot be found
    // therefore ends the export before a movie file has been created.
    QList<QImage> lstImages;
    for (const QString& strClick : qAsConst(lstClicks)) {
        CHXSDataset* pDataset = m_pSequence->getDataset(strClick);
        if (!pDataset) {
            oProgress.close();
            return false;
        }
        lstImages.append(getMovieExportImage(pDataset, oCapture));
    }
    hxtoolkit::processEvents();

    const QString strLowerSuffix = strSuffix.toLower();
    // With any other suffix the loop encodes nothing and no file is opened. The frame count check
    // after the loop then has zero frames to compare.
    const bool bMovieSuffix = strLowerSuffix == QLatin1String("mpg") || strLowerSuffix == QLatin1String("mp4")
                              || strLowerSuffix == QLatin1String("mov");
    bool bOpenFailed = false;
    for (const QImage& oCaptured : qAsConst(lstImages)) {
        QImage oImage = oCaptured.convertToFormat(QImage::Format_RGB32);
        // Takes 94 pixels off the right edge, so a capture 734 wide keeps 640. The lower bound of
        // 0 stops a narrower capture from giving a negative width.
        oImage = oImage.copy(0, 0, std::max(0, oImage.width() - 94), oImage.height());
        // The encoder is opened with exactly this frame size, so every picture is brought to it,
        // even if that changes its proportions.
        oImage = oImage.scaled(oFrame, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // Each member is written six times in a row, which makes 10 members 60 frames. The count
        // expected by movieFrameCount has to agree with this number.
        for (int nRepeat = 0; nRepeat < 6 && bMovieSuffix && !bOpenFailed; ++nRepeat) {
            if (!oEncoder.isOpen()
                && (oMovieFile.workPath().isEmpty()
                    || !oEncoder.createMovieFile(oMovieFile.workPath(), unsigned(oFrame.width()),
                                                 unsigned(oFrame.height()), 1000000, 20, 25))) {
                // The file is opened with the first frame and not again after a failure: the flag
                // ends this loop and keeps the remaining images from trying.
                bOpenFailed = true;
                break;
            }
            // Nothing is checked here for the single frame. A frame that did not get in shows up
            // in the count compared after the loop.
            oEncoder.encodeImage(oImage);
        }
    }
    const int nFrames = oEncoder.frameCount();
    // The encoder must have finished the file before commit() puts it in place of the chosen one.
    // commit() is the last term of the condition below, so it is not reached if opening, closing
    // or the frame count went wrong.
    const bool bClosed = oEncoder.close();
    oProgress.close();
    oProgress.hide();
    hxtoolkit::processEvents();
    // Success only for a finished file that holds every frame.
    if (bOpenFailed || !bClosed || nFrames != hxsequence::movieFrameCount(lstImages.size())
        || !oMovieFile.commit()) {
        postLogEntry(QStringLiteral("Exporting aborted..!"), 16);
        oMovieFile.discard();
        return false;
    }
    CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), QStringLiteral("Movie exported successfully..!"),
                                QMessageBox::Ok);
    postLogEntry(QStringLiteral("Movie exported successfully..!"), 16);
    // The controls are back before the next signal is raised, so its receivers find them enabled.
    // The destructor then has nothing left to do.
    controlsBack.restore();
    emit signalSetImageAdjustIndividualCheckBox();
    return true;
}

// ---- Subject-ROI images ----------------------------------------------------------------------------------

void CHXSSequenceWindow::exportSubjectROIImages(const QString& strROIName)
{
    // Expects a sequence to be set; signalExportGraphics tests that before calling. Nothing has
    // changed yet if the dialog is cancelled.
    CHXSExportOptionDialog oOptions(this);
    if (oOptions.exec() != QDialog::Accepted)
        return;
    QString strFormat = oOptions.selectedFormat();
    // Cuts the bare suffix out of a filter text: "JPEG (*.jpg)" becomes "jpg)" and then "jpg".
    // Without a dot, indexOf gives -1, the cut starts at 0 and the text stays whole apart from
    // closing brackets.
    strFormat = strFormat.mid(strFormat.indexOf(QLatin1Char('.')) + 1).remove(QLatin1Char(')'));
    CHXPreference::setUsersPreferredFormat(strFormat);

    QMap<QString, QImage> mapImages;
    int nTotalWidth = 0;
    int nMaxHeight = 0;
    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        if (!pDataset)
            continue;
        const QString strClick = pDataset->getClickNumber();
        // The cut-out needs a live view with the ROI's place in it, so each member is displayed
        // first and its window looked up afterwards.
        displayChildWindow(strClick, false);
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
        QList<CROIBase*> lstROIs;
        if (pDataset->roiManager())
            pDataset->roiManager()->getROIs(QStringList{strROIName}, lstROIs);
        CHXSImageView* pView = pWindow ? pWindow->getImageView() : nullptr;
        // If several ROIs of a member match the name, only the first is exported. Members without
        // a match or without a view are passed over, and the export goes on.
        if (!lstROIs.isEmpty() && lstROIs.first() && pView) {
            const QImage oCut = subjectROICutOut(pView, lstROIs.first());
            if (!oCut.isNull()) {
                mapImages.insert(strClick + strROIName + QLatin1Char('.') + strFormat, oCut);
                nMaxHeight = std::max(nMaxHeight, oCut.height());
                // The totals are for the joined picture: cuts of 40 x 30 and 60 x 50 need 100 x
                // 50. The shorter one has black below it.
                nTotalWidth += oCut.width();
            }
        }
        if (pWindow)
            pWindow->close();
    }
    if (oOptions.isEntireSequence() && !mapImages.isEmpty()) {
        QImage oAll(nTotalWidth, nMaxHeight, QImage::Format_RGB32);
        oAll.fill(Qt::black);
        QPainter painter(&oAll);
        int x = 0;
        // The map is sorted by its keys, which begin with the click number. The pictures therefore
        // stand from left to right in that text order, whatever the order of the members.
        for (auto it = mapImages.cbegin(); it != mapImages.cend(); ++it) {
            painter.drawImage(x, 0, it.value());
            x += it.value().width();
        }
        // Drawing has to end before the image is put into the map, because the map's copy shares
        // its pixels. The single pictures are then replaced by the joined one.
        painter.end();
        mapImages.clear();
        mapImages.insert(strROIName + QLatin1Char('.') + strFormat, oAll);
    }
    if (!mapImages.isEmpty())
        exportSubjectROI(&mapImages, strROIName);
}

QImage CHXSSequenceWindow::subjectROICutOut(CHXSImageView* pView, CROIBase* pROI)
{
    // The ROI is switched to shown before its geometry is read, and it stays shown afterwards.
    pROI->setIsShown(true);
    double dCorners[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    pROI->getRectCoords(dCorners);
    double dWidth = 0.0, dHeight = 0.0, dCenterX = 0.0, dCenterY = 0.0;
    pROI->getSize(dWidth, dHeight);
    pROI->getCenterPos(dCenterX, dCenterY);
    // The image rectangle is in GL window pixels (origin bottom left), the grab top left.
    const tag_hxscord viewport = pView->getImageRect();
    QImage oGrab;
    pView->getImage(oGrab);
    // x2 and y2 are used as width and height here, not as a second corner.
    const int nW = int(viewport.x2);
    const int nH = int(viewport.y2);
    // Turns the bottom-left origin around. With a grab 600 high, y1 = 50 and a height of 400, the
    // copy starts 600 - 50 - 400 = 150 rows from the top.
    const QImage oImage = oGrab.copy(int(viewport.x1), oGrab.height() - int(viewport.y1) - nH, nW, nH);
    const QRect oCut = hxsequence::subjectROIRect(dCorners[2], dCenterY, dWidth, dHeight, nW);
    // A rectangle outside the picture gives nothing to write.
    const QRect oInside = oCut.intersected(oImage.rect());
    // QImage::copy would fill the part outside the picture with blank pixels, so the rectangle is
    // clipped first. The null image for an empty rest makes the caller skip this member.
    if (oInside.isEmpty())
        return QImage();
    return oImage.copy(oInside);
}

void CHXSSequenceWindow::exportSubjectROI(QMap<QString, QImage>* pImages, QString strROIName)
{
    // Writes the images into m_strExportFolder, which outlives the call: after a successful export
    // the next one goes to the same folder without asking.
    if (!pImages || pImages->isEmpty() || !m_pSequence)
        return;
    const QString strName = m_pSequence->getSequenceName();
    const QString strFailed = QStringLiteral("Exporting ") + strROIName + QStringLiteral(" failed.");
    const QString strCancelled = QStringLiteral("Exporting of ") + strROIName + QStringLiteral(" cancelled.");
    // Ends the export before anything is written: the next export asks for a folder again.
    auto giveUp = [this](const QString& strLog) {
        // An empty text ends the export silently, as when the folder dialog is cancelled.
        if (!strLog.isEmpty())
            postLogEntry(strLog, 1);
        m_strExportFolder.clear();
    };
    // Asks until there is a folder. A remembered folder that has been removed in the meantime
    // fails isDir() and is asked for again.
    while (m_strExportFolder.isEmpty() || !QFileInfo(m_strExportFolder).isDir()) {
        CHXSSettings* pSettings = CHXPreference::getSettings();
        const QString strChosen = CHXSFileDialog::getExistingDirectory(
            this, QStringLiteral("Export ROI ") + strROIName + QStringLiteral(" where ?"),
            pSettings ? pSettings->getRecentFilePath() : QString());
        if (strChosen.isEmpty())
            return giveUp(QString());
        // The sequence name becomes a folder name, so it has to be a single path component; "a/b"
        // would lead into a nested folder. This is tested before the choice is remembered as
        // recent path.
        if (!QFileInfo(strChosen).isWritable() || !hxformats::isSafePathComponent(strName))
            return giveUp(strFailed);
        if (pSettings)
            pSettings->setRecentFilePath(strChosen);
        const QString strFolder = strChosen + QLatin1Char('/') + strName + QLatin1Char('/');
        // A new export never settles in a folder that already exists. Yes goes round the loop to
        // choose another place, and any other answer ends the export.
        if (QFileInfo::exists(strFolder)) {
            const int nAnswer = CHXSMessageBox::question(
                nullptr, CHXUtilityFns::getAppName(),
                QStringLiteral("A folder with the name \"") + strName
                    + QStringLiteral("\" already exists in the selected folder. \nDo you want to select a different folder?"),
                QMessageBox::Yes | QMessageBox::Default, QMessageBox::No | QMessageBox::Escape);
            if (nAnswer == QMessageBox::Yes)
                continue;
            return giveUp(strCancelled);
        }
        if (!QDir().mkpath(strFolder))
            return giveUp(strFailed);
        // Set only after the folder has been created. It ends in a slash, so file names can be
        // appended directly.
        m_strExportFolder = strFolder;
    }
    const QString strFirst = m_strExportFolder + pImages->firstKey();
    // One question stands for the whole set: only the file with the lowest key is looked for, and
    // Yes lets all images be written.
    if (QFileInfo(strFirst).isFile()) {
        const int nAnswer = CHXSMessageBox::question(
            nullptr, CHXUtilityFns::getAppName(),
            QStringLiteral("A file with the name \"") + pImages->firstKey()
                + QStringLiteral("\" already exists.\nDo you want to overwrite it?"),
            QMessageBox::Yes | QMessageBox::Default, QMessageBox::No, QMessageBox::Cancel | QMessageBox::Escape);
        if (nAnswer == QMessageBox::No) {
            // Clearing the folder makes the repeated call start with the folder question again,
            // with the same images.
            m_strExportFolder.clear();
            exportSubjectROI(pImages, strROIName);
            return;
        }
        if (nAnswer != QMessageBox::Yes) {
            // Unlike giveUp, this way out keeps the folder, so the next export still goes there.
            postLogEntry(strCancelled, 1);
            return;
        }
    }
    QString strLast;
    for (auto it = pImages->begin(); it != pImages->end(); ++it) {
        // Names are made of click numbers and ROI names: one file inside the folder each.
        QString strFile = m_strExportFolder + it.key();
        QImage oImage = it.value();
        CHXSImageExporter oWriter;
        // The name is tested before the writer sees it. The first failure stops the loop, and
        // files written before it stay on disk.
        if (!hxformats::isSafePathComponent(it.key()) || oWriter.saveImage(oImage, strFile) != HXS_NO_PROBLEM) {
            postLogEntry(strFailed, 16);
            return;
        }
        strLast = strFile;
    }
    // The log names only the last file written, in key order.
    postLogEntry(QStringLiteral("Exporting Subject ROI To .. ") + strLast, 17);
}
