// Activation, the recent-file list, the global measurement unit, unit and length-unit changes,
// the dataset snapshot, graph-window close notices, keys and a few small operations.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/roi/ROIManager.h"
#include "hximage/CILImage.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSaveFile>
#include <QToolButton>

// Brings the plots, palettes and actions in line with this window's dataset. The large block is
// skipped while the window is loading or the application is not yet loaded, but the Save action
// and the subject ROI button are still updated. In plug-in mode nothing beyond the base class
// runs.
void CHXSImageWindow::onActivate()
{
    CHXSChildWindow::onActivate();
    if (CHXUtilityFns::isPlugin())
        return;
    if (!isLoading() && CHXUtilityFns::isAppLoaded()) {
        if (m_bImageViewShown) {
            setProfileState(true);
            refreshImageView();
            displayHistogram(nullptr, true);
            // False leaves the kinetic plot's data in place. The refreshes decide for themselves
            // whether to act: the profile and the 3D plot first ask by signal if their window is
            // visible, and the kinetic and 3D plots hold off while their own long process is in
            // progress.
            refreshKineticPlot(false);
            refreshLineProfile(false);
            refresh3DPlot(false);
            if (m_pDataset->isFluorescentDataset() && m_pDataset->hasTransIlluminationSource() && m_pTransIllumCheckBox) {
                m_pTransIllumCheckBox->setChecked(m_pDataset->isShowTransIllumSource());
                // setChecked signals no change when the box already has that state, so the handler
                // is called directly and runs in either case.
                onCheckTransIlluminationDisplay();
            }
            // Only the active window's meshes keep their vertex buffers.
            for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
                if (pSequence != m_pDataset->getSequenceDataset())
                    disableAllSurfaceVBOs(pSequence, true);
            // The map goes from dataset to window, so testing the value leaves out this window's
            // own dataset, which gets the opposite flag after the loop.
            for (auto it = m_oDatasetWindowMap.cbegin(); it != m_oDatasetWindowMap.cend(); ++it)
                if (it.value() != this)
                    disableAllSurfaceVBOs(it.key(), true);
            disableAllSurfaceVBOs(m_pDataset, false);
            emit signalImgWndDatasetChanged(m_pDataset);
            if (!getMeasurmentsState())
                emit signalUpdateMeasurmentsCombobox(getUnitsType());
            if (CROIManager* pManager = m_pDataset->roiManager()) {
                pManager->updateROIToolPalette();
                pManager->updateROISaveButtonState();
            }
        } else {
            emit signalImgWndDatasetChanged(m_pDataset);
            emit signalHideAllGraphWindows();
        }
        emit showPalettes(m_bImageViewShown, false);
        setToolPaletteStates(false);
        if (m_bImageViewShown)
            ImageWindowView::updateDistanceOrCropCoords(m_pImageView);
    }
    // The action is looked up by name and is not this window's own, so its state must follow the
    // dataset of whichever window was activated last.
    if (QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save")))
        pSave->setEnabled(m_pDataset->isModified());
    // Only the visibility is settled here. Whether the button is enabled is decided by
    // updateAutoSubjectROIButtonStatus, which wants a photograph and no subject ROIs yet.
    if (m_pAutoSubjectROIButton)
        m_pAutoSubjectROIButton->setVisible(!m_pDataset->isPartOfSequence() && m_pDataset->isMouseTrayEnabled());
    updateAutoSubjectROIButtonStatus();
}

// closeEvent calls this before deleteViewAndDataset, because the folder, the kind and the click
// number are all read from the dataset.
void CHXSImageWindow::updateMRUList()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    if (!pSettings || !pSettings->getCustomizeInfo()->m_bSaveFileList)
        return;
    const QString strFolder = m_pDataset->getFolderPath();
    if (strFolder.isEmpty())
        return;
    int nKind = m_pDataset->getDatasetType();
    // A sequence member is listed as kind 1, whatever its own dataset type is.
    if (m_pDataset->isPartOfSequence())
        nKind = 1;
    const QString strEntry = HXSWindowRules::recentFileEntry(nKind, strFolder, m_pDataset->getClickNumber());
    if (!strEntry.isEmpty())
        pSettings->addMRUString(strEntry);
}

// Mode 0 enables the units and takes the dataset's unit from the current selection. Mode 2 writes
// the given texts into the boxes, then recalibrates and refreshes the view. Any other mode does
// nothing. bKeep matters in mode 2 only and tells whether the units stay enabled afterwards.
void CHXSImageWindow::setMeasurments(QString strUnit, QString strImageType, int nMode, bool bKeep)
{
    auto enableUnitsAsInModeZero = [this]() {
        if (!m_pDataset->isImageMathResultDataset() && getImageType().toLower() != QLatin1String("3d view"))
            enableUnits(true);
    };
    auto setUnitFromBox = [this]() {
        const int nUnit = mapTextToUnitType(getUnitsType());
        // A negative result means the text maps to no unit, and the dataset then keeps the one it
        // has.
        if (nUnit >= 0)
            m_pDataset->setUnit(static_cast<tag_edisplayunit>(nUnit));
    };
    if (nMode == 0) {
        enableUnitsAsInModeZero();
        setUnitFromBox();
        return;
    }
    if (nMode != 2)
        return;
    // Only a null string leaves the display box alone. setItemText renames the current entry
    // without moving the index, so selChangedImageType is called by hand.
    if (!strImageType.isNull() && m_pDisplayBox) {
        m_pDisplayBox->setItemText(m_pDisplayBox->currentIndex(), strImageType);
        selChangedImageType(m_pDisplayBox->currentIndex());
    }
    if (m_pUnitsBox) {
        if (m_pUnitsBox->isEnabled()) {
            m_pUnitsBox->setItemText(m_pUnitsBox->currentIndex(), strUnit);
            if (!bKeep)
                enableUnits(false);
        } else if (bKeep) {
            // Units that were off come on only under the mode 0 conditions: not for an image math
            // result, nor in the 3D view. The text is written either way.
            enableUnitsAsInModeZero();
            m_pUnitsBox->setItemText(m_pUnitsBox->currentIndex(), strUnit);
        } else {
            enableUnits(true);
            m_pUnitsBox->setItemText(m_pUnitsBox->currentIndex(), strUnit);
            enableUnits(false);
        }
    }
    // This has to follow the new box text, since the unit is worked out from the units text.
    setUnitFromBox();
    // Only kinetic data that is also in accumulation mode skips the recalibration; either
    // condition alone does not.
    if (!(m_pDataset->IsKineticData() && m_pDataset->isAccumulationMode()))
        m_pDataset->reCalibrateLuminImage(false);
    ImageWindowView::setupScaleInfo(m_pImageView);
    const int nIndex = m_bImageViewShown ? mapTypeToIndex(m_pDataset->getActiveImage(), true) : mapTypeToIndex(0, false);
    selChangedImageType(nIndex < 0 ? 0 : nIndex);
    ImageWindowView::callToUpdateImageInfo(m_pImageView);
    ImageWindowView::updateDistanceOrCropCoords(m_pImageView);
    ImageWindowView::updateTagValues(m_pImageView);
}

// Redraws scale, image and labels after a unit change. It does not call setUnit itself; nIndex
// serves only to look up the text sent with the signal.
void CHXSImageWindow::updateViewForUnitChange(int nIndex)
{
    ImageWindowView::setupScaleInfo(m_pImageView);
    const int nTypeIndex =
        m_bImageViewShown ? mapTypeToIndex(m_pDataset->getActiveImage(), true) : mapTypeToIndex(0, false);
    // An image type without an entry gives a negative index, which falls back to entry 0.
    selChangedImageType(nTypeIndex < 0 ? 0 : nTypeIndex);
    emit signalUpdateMeasurmentsCombobox(m_pUnitsBox ? m_pUnitsBox->itemText(nIndex) : QString());
    if (!getMeasurmentsState() && !is3DViewVisible())
        enableUnits(true);
    ImageWindowView::updateDistanceOrCropCoords(m_pImageView);
    ImageWindowView::callToUpdateImageInfo(m_pImageView);
    ImageWindowView::updateTagValues(m_pImageView);
}

// Stores the unit's name as given, then sets the image size to match: for cm the field of view,
// for pixels the image's own width and height. The comparison ignores case, and for any other unit
// the size is left alone.
void CHXSImageWindow::updateDisplayUnit(QString strUnit)
{
    SImageAdjust* pAdjust = m_pDataset->getToolInfo()->getImageAdjust();
    pAdjust->strPositionUnit = strUnit;
    if (strUnit.toLower() == QLatin1String("cm")) {
        const double dFOV = ImageWindowView::getFOV(m_pImageView);
        // The field of view is a single number used for both sides, so 12.5 gives 12.5 by 12.5.
        pAdjust->fImageWidth = float(dFOV);
        pAdjust->fImageHeight = float(dFOV);
    } else if (strUnit.toLower() == QLatin1String("pixels")) {
        int nType = m_pDataset->getActiveImage();
        // For an overlay or a saturation map the size comes from the image that analysis would
        // use. A negative type yields no image and ends in the log entry below.
        if (nType == HXS_IMAGE_OVERLAY || nType == HXS_IMAGE_SATURATION_MAP)
            nType = m_pDataset->getImageTypeForAnalysis(static_cast<tag_eimagetype>(nType), false, false);
        CILImage* pImage = nType >= 0 ? m_pDataset->getCoreImage(static_cast<tag_eimagetype>(nType)) : nullptr;
        if (pImage && pImage->hasData()) {
            pAdjust->fImageWidth = float(pImage->getWidth());
            pAdjust->fImageHeight = float(pImage->getHeight());
        } else {
            postLogEntry(QStringLiteral("The image size in pixels is not known for the image on show."), 2);
        }
    }
    ImageWindowView::callToUpdateImageInfo(m_pImageView);
    ImageWindowView::updateDistanceOrCropCoords(m_pImageView);
}

void CHXSImageWindow::updateThumbnail()
{
    updateThumbnail(QString());
}

// Saves the current view as a PNG named after the click number, in the given folder or, if that is
// empty, in the dataset's own.
void CHXSImageWindow::updateThumbnail(QString strDCMFolderPath)
{
    if (!m_pDataset)
        return;
    QString strFolder = strDCMFolderPath.isEmpty() ? m_pDataset->getFolderPath() : strDCMFolderPath;
    if (strFolder.isEmpty())
        return;
    // Both calls come before getPrintImage so that the picture is taken from an up-to-date view.
    checkForegroundBackgroundSelection();
    refreshView();
    const QImage oImage = getPrintImage(false);
    const QString strClickNumber = m_pDataset->getClickNumber();
    // No snapshot, and no path, without a click number that can be a file name.
    if (strClickNumber.isEmpty() || !hxformats::isSafePathComponent(strClickNumber))
        return;
    if (!CHXUtilityFns::getSpumBatchStatus())
        postLogEntry(QStringLiteral("Saving dataset snapshot for: ") + strClickNumber, 16);
    // With the slash removed, "/data/a/" and click number "X1" give "/data/a/X1.PNG" without a
    // doubled separator.
    if (strFolder.endsWith(QLatin1Char('/')))
        strFolder.chop(1);
    const QString strFile = strFolder + QLatin1Char('/') + strClickNumber + QStringLiteral(".PNG");
    // A read-only snapshot is not replaced, as a save would fail to open it; one written over
    // keeps its mode, a new one gets 0644.
    const bool bExisted = QFileInfo::exists(strFile);
    // QSaveFile writes to a temporary file until the commit, so a failed save leaves an earlier
    // snapshot as it was.
    QSaveFile oFile(strFile);
    // The order matters: a null image or a read-only target stops the chain before anything is
    // opened.
    const bool bSaved = !oImage.isNull() && !hxformats::isReadOnlyFile(strFile) && oFile.open(QIODevice::WriteOnly)
                        && oImage.save(&oFile, "PNG") && hxformats::commitSaveFile(oFile);
    if (!bSaved) {
        oFile.cancelWriting();
        postLogEntry(QStringLiteral("Saving dataset snapshot failed: ") + strFile, 2);
        return;
    }
    // bExisted was read before the commit; afterwards the file exists in both cases.
    if (!bExisted)
        hxformats::applyStandardPermissions(strFile);
}

void CHXSImageWindow::updateThumnailViewForSpumBatchProcessing(QString strFolder)
{
    updateThumbnail(strFolder);
}

// Kinetic data passes the flag to its own ROI manager only. Otherwise each member of the sequence
// that has a manager gets it, and a dataset without a sequence changes nothing.
void CHXSImageWindow::setApplyToSequence(bool bApply)
{
    if (!m_pDataset)
        return;
    if (m_pDataset->IsKineticData()) {
        if (CROIManager* pManager = m_pDataset->roiManager())
            pManager->setApplyToSequence(bApply);
        return;
    }
    if (CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset())
        for (CHXSDataset* pDataset : pSequence->getDatasets())
            if (pDataset && pDataset->roiManager())
                pDataset->roiManager()->setApplyToSequence(bApply);
}

bool CHXSImageWindow::getApplyToSequence()
{
    if (!m_pDataset || !m_pDataset->roiManager())
        return false;
    // Asking this dataset's manager is enough, as the setter gives the members the same flag.
    return m_pDataset->roiManager()->isApplyToSequence(true);
}

void CHXSImageWindow::kineticPlotCloseEvent()
{
    // The plot window can close after deleteViewAndDataset has set the dataset to null.
    if (!m_pDataset)
        return;
    SImageInfo* pInfo = &m_pDataset->getToolInfo()->m_sImageInfo;
    if (pInfo->bKineticPlotShown)
        pInfo->bKineticPlotShown = false;
}

void CHXSImageWindow::on3DPlotWindowCloseEvent()
{
    if (!m_pDataset)
        return;
    SImageInfo* pInfo = &m_pDataset->getToolInfo()->m_sImageInfo;
    if (pInfo->b3DPlotShown)
        pInfo->b3DPlotShown = false;
}

// The layout tools are told in every case, with null once the dataset is gone. The image is
// redrawn only if the profile was still marked as shown.
void CHXSImageWindow::profileCloseEvent()
{
    if (!m_pDataset) {
        emit updateLayoutTools(nullptr);
        return;
    }
    SLayoutControl* pLayout = m_pDataset->getToolInfo()->getLayout();
    if (pLayout->bLineProfile) {
        pLayout->bLineProfile = false;
        refreshImageView();
    }
    emit updateLayoutTools(pLayout);
}

void CHXSImageWindow::keyPressEvent(QKeyEvent* pEvent)
{
    // Recorded before the 3D view is offered the key, so Shift is noted even if the view takes it.
    if (pEvent->key() == Qt::Key_Shift)
        m_bShiftKeyPressed = true;
    // A key the shown 3D view took goes no further; any other goes on to the window's parent.
    if (pass3DViewKey(pEvent) && pEvent->isAccepted())
        return;
    QWidget::keyPressEvent(pEvent);
}

void CHXSImageWindow::keyReleaseEvent(QKeyEvent* pEvent)
{
    QWidget::keyReleaseEvent(pEvent);
    if (pEvent->key() == Qt::Key_Shift)
        m_bShiftKeyPressed = false;
}

void CHXSImageWindow::focusInEvent(QFocusEvent* pEvent)
{
    QWidget::focusInEvent(pEvent);
}

// Qt applies mouse tracking to a single widget and not to its children, so the view and the 3D
// scene are set separately.
void CHXSImageWindow::setMouseTracking(bool bTrack)
{
    if (QWidget* pView = ImageWindowView::widget(m_pImageView))
        pView->setMouseTracking(bTrack);
    QWidget::setMouseTracking(bTrack);
    if (m_p3DScene)
        m_p3DScene->setMouseTracking(bTrack);
}

void CHXSImageWindow::show3DView()
{
    const int nIndex = mapTypeToIndex(0, false);
    selChangedImageType(nIndex < 0 ? 0 : nIndex);
}

void CHXSImageWindow::onShowHideAuto1CrossHair(bool bShow)
{
    ImageWindowView::showHideAuto1CrossHair(m_pImageView, bShow);
}

ESTATUS CHXSImageWindow::loadRoisFromFile(const QString& strPath)
{
    const ESTATUS eStatus = m_pDataset->loadRoisFromFile(strPath);
    // The refresh follows a failed load too, so the view shows whatever ROIs the dataset then
    // holds.
    ImageWindowView::refresh(m_pImageView);
    return eStatus;
}

ESTATUS CHXSImageWindow::saveUserRoiToFile(const QString& strPath)
{
    return m_pDataset->saveUserRoiToFile(strPath);
}
