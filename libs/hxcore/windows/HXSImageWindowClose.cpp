// The image window from its first show to its close: first-show set-up, refresh operations, the
// details panel, a sequence's display settings, resizing, closing with the save question, and
// small state queries.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hximage/CILImage.h"
#include "hxcore/sequence/HXSMemberSettings.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/app/WorkingSteps.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace {

constexpr int kYes = 0x4000;
constexpr int kNo = 0x10000;
constexpr int kNoToAll = 0x20000;
constexpr int kCancel = 0x400000;
constexpr int kDefault = 0x100;
constexpr int kEscape = 0x200;

// No member record has a luminescent or a photograph image section.
bool isXrayOnlySequence(CHXSSequenceDataset* pSequence)
{
    for (CHXSDataset* pDataset : pSequence->getDatasets()) {
        if (!pDataset)
            continue;
        CPLClickInfo* pRecord = pDataset->getClickInfo();
        if (pRecord->isSectionPresent(HXSGlobalConstants::g_strImageSections[HXS_IMAGE_LUMINESCENT])
            || pRecord->isSectionPresent(HXSGlobalConstants::g_strImageSections[HXS_IMAGE_PHOTOGRAPHIC]))
            return false;
    }
    return !pSequence->getDatasets().isEmpty();
}

} // namespace

void CHXSImageWindow::showEvent(QShowEvent* pEvent)
{
    if (m_bFirstShowPending) {
        if (CROIManager* pManager = m_pDataset->roiManager()) {
            QStringList lstNames;
            pManager->getAllROINames(&lstNames);
            QList<CROIBase*> lstROIs;
            pManager->getROIs(lstNames, lstROIs);
            for (CROIBase* pROI : lstROIs)
                if (pROI)
                    pROI->setImageView(m_pImageView);
            pManager->setImageView(m_pImageView);
        }
        setWindowTitle(getWindowCaption());
        changeView(m_bImageViewShown);
        onInitialUpdate();
        emit signalImgWndDatasetChanged(m_pDataset);
    } else {
        if (CHXSImageDetails* pDetails = m_pDataset->getActiveImageDetails())
            pDetails->init4Display(0.0f);
        ImageWindowView::refresh(m_pImageView);
    }
    if (m_pParentSeqDataset
        && (m_pDataset->getActiveImage() == HXS_IMAGE_OVERLAY || isXrayOnlySequence(m_pParentSeqDataset)))
        updateCurrentSettingsTo(m_pDataset);
    QMainWindow::showEvent(pEvent);
    m_bFirstShowPending = false;
}

void CHXSImageWindow::onInitialUpdate()
{
    initSignals();
    setProfileState(true);
    ImageWindowView::refresh(m_pImageView);
    {
        // The first paint is served before the window takes its size, with the user's input kept
        // waiting and closing held back: a sequence member's window is shown from its sequence
        // window, which a close given here would end with this window and its dataset while the
        // show and the sequence window's own code still work.
        const hxtoolkit::CloseBlock closeBlock;
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    }
    setMinimumSize(100, 100);
    if (m_oPreferredSize.isValid())
        resize(m_oPreferredSize);
    const int nIndex = m_bImageViewShown ? mapTypeToIndex(m_pDataset->getActiveImage(), true) : mapTypeToIndex(0, false);
    selChangedImageType(nIndex < 1 ? 0 : nIndex);
    updateButtonStatus();
    updateAutoSubjectROIButtonStatus();
    fitToolBar();
}

void CHXSImageWindow::fitToolBar()
{
    // A window narrower than its tool bar squeezes the bar's controls, and the widest are cut
    // first (the Units box's "Radiance (Photons)"). At the first show and when the bar's own
    // controls come in (a trans-illumination dataset's location box) the window widens to the
    // bar, within the screen's width; a window the user made narrower later stays so.
    if (!isVisible() || !m_pToolBar || m_pToolBar->isHidden())
        return;
    // The bar spans the window; at the first show it is not laid out yet, so the window's own
    // width is compared.
    widenForToolStrip(m_pToolBar->sizeHint().width() - contentsRect().width());
}

void CHXSImageWindow::updateButtonStatus()
{
    if (!m_pImportIDsButton)
        return;
    QStringList lstSubjects;
    if (CROIManager* pManager = m_pDataset->roiManager())
        pManager->getAllSubjectROINames(&lstSubjects);
    m_pImportIDsButton->setEnabled(!lstSubjects.isEmpty());
    m_pImportIDsButton->setVisible(!m_pDataset->isPartOfSequence() && CHXUtilityFns::isAcquisitionMachine()
                                   && m_pDataset->isMouseTrayEnabled() && m_pDataset->isNorvelHTData());
}

void CHXSImageWindow::updateAutoSubjectROIButtonStatus()
{
    if (!m_pAutoSubjectROIButton)
        return;
    QStringList lstSubjects;
    if (CROIManager* pManager = m_pDataset->roiManager())
        pManager->getAllSubjectROINames(&lstSubjects);
    CHXSImageList* pList = m_pDataset->getImageList();
    m_pAutoSubjectROIButton->setEnabled(pList && pList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, false)
                                        && lstSubjects.isEmpty());
}

void CHXSImageWindow::setDisableKineticControls(bool bDisable, bool bUnused)
{
    Q_UNUSED(bUnused)
    if (!m_pKineticControls)
        return;
    const int nType = mapTextToImageType(getImageType());
    if (nType == 0 || nType == 1 || nType == 13 || nType == 17) {
        m_pKineticControls->show();
        m_pKineticControls->setEnabled(!bDisable);
    } else {
        m_pKineticControls->hide();
    }
}

void CHXSImageWindow::refreshHistogram(bool bNew)
{
    displayHistogram(nullptr, bNew);
}

void CHXSImageWindow::refreshLineProfile(bool bNew)
{
    bool bVisible = false;
    emit signalProfileWndIsVisible(&bVisible);
    if (bVisible && m_pDataset->getToolInfo()->getLayout()->bLineProfile)
        ImageWindowView::setProfileData(m_pImageView, bNew);
}

void CHXSImageWindow::refresh3DPlot(bool bNew)
{
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_SURFACE_PLOT))
        return;
    bool bVisible = false;
    emit signal3DPlotWndIsVisible(&bVisible);
    if (bVisible)
        emit signalRefresh3DPlotData(bNew);
}

void CHXSImageWindow::refreshKineticPlot(bool bClear)
{
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_KINETIC_PROFILE))
        return;
    if (bClear)
        clearKineticPlotData();
    const bool bWasDisabled = CHXProcess::getDisableUserInteraction();
    CHXProcess::disableUserInteraction(true);
    CHXUtilityFns::setCanClose(false);
    emit signalRefreshKineticPlotData();
    CHXUtilityFns::setCanClose(true);
    CHXProcess::disableUserInteraction(bWasDisabled);
}

void CHXSImageWindow::refreshView()
{
    QWidget* pView = ImageWindowView::widget(m_pImageView);
    if (pView && pView->isVisible()) {
        if (CHXSImageDetails* pDetails = m_pDataset->getActiveImageDetails())
            pDetails->init4Display(0.0f);
        ImageWindowView::refresh(m_pImageView);
    } else if (m_p3DScene && m_p3DScene->isVisible()) {
        m_p3DScene->refresh();
    }
}

void CHXSImageWindow::refreshImageView()
{
    CHXSImageDetails* pDetails = m_pDataset->getImage(m_pDataset->getActiveImage());
    if (!pDetails)
        return;
    ImageWindowView::setImageDetails(m_pImageView, pDetails);
    if (CILImage* pImage = pDetails->getImage())
        pDetails->setColorTable(static_cast<tag_ecolortable>(pImage->getPalette()->colorTableType()));
    refreshView();
}

void CHXSImageWindow::onShowDetails(bool bOn)
{
    QWidget* pEditor = imageInfoEditWidget();
    if (bOn) {
        if (m_pInfoButton) {
            QToolTip::showText(m_pInfoButton->mapToGlobal(QPoint(0, 10)),
                               QStringLiteral("Allows in-place editing of image labels here"), m_pInfoButton,
                               m_pInfoButton->rect());
            m_pInfoButton->setIcon(QIcon(m_oUpArrow));
        }
        if (pEditor)
            pEditor->show();
        if (m_pDetailsBrowser)
            m_pDetailsBrowser->show();
        // The window may be closed in these events: its dataset and view are gone then.
        const QPointer<CHXSImageWindow> pSelf(this);
        hxtoolkit::processEvents();
        if (!pSelf || !m_pDataset)
            return;
        ImageWindowView::onLayoutChange(m_pImageView);
        loadLabelEditor();
        showImageLable(false);
        ImageWindowView::refresh(m_pImageView);
        return;
    }
    if (m_pInfoButton)
        m_pInfoButton->setIcon(QIcon(m_oDownArrow));
    writeBackLabelEditor();
    if (pEditor)
        pEditor->hide();
    if (m_pDetailsBrowser)
        m_pDetailsBrowser->hide();
    ImageWindowView::onLayoutChange(m_pImageView);
    ImageWindowView::refresh(m_pImageView);
}

void CHXSImageWindow::updateCurrentSettingsTo(CHXSDataset* pDataset)
{
    CHXSSequenceDataset* pSequence = m_pParentSeqDataset;
    if (!pDataset || !pSequence)
        return;
    SImageAdjust* pSeqAdjust = pSequence->getImageAdjust();
    SImageAdjust* pAdjust = pDataset->getToolInfo()->getImageAdjust();
    CHXSImageWindow* pWindow = getImageWindow(pDataset);
    int nAnalysisType = 0;
    if (pWindow) {
        // The dataset shows what its thumbnail in the sequence view shows.
        tagSThumbnailImage* pThumbnail = m_pParentSeqView ? m_pParentSeqView->getThumbnailImage(pDataset) : nullptr;
        const tag_eimagetype eType = pThumbnail ? pThumbnail->eImageType : HXS_IMAGE_PHOTOGRAPHIC;
        pDataset->setActiveImage(eType);
        nAnalysisType = pDataset->getImageTypeForAnalysis(eType, false, false);
        pDataset->setUnit(pSequence->getActiveUnit());
        if (nAnalysisType == HXS_IMAGE_LUMINESCENT || nAnalysisType == HXS_IMAGE_WORKING_LUMINESCENT)
            pDataset->reCalibrateLuminImage(false);
        if (pWindow->m_pImageView) {
            ImageWindowView::setupScaleInfo(pWindow->m_pImageView);
            const int nIndex = pWindow->mapTypeToIndex(eType, true);
            pWindow->selChangedImageType(nIndex < 1 ? 0 : nIndex);
            ImageWindowView::updateDistanceOrCropCoords(pWindow->m_pImageView);
            ImageWindowView::callToUpdateImageInfo(pWindow->m_pImageView);
        }
    }
    // The sequence's own kind: one that holds both luminescent and fluorescent members is of no
    // kind, X-ray images or not.
    const bool bXraySequence = pSequence->isXraySequence();
    const bool bColours = nAnalysisType == HXS_IMAGE_LUMINESCENT || nAnalysisType == HXS_IMAGE_WORKING_LUMINESCENT
                          || (nAnalysisType == HXS_IMAGE_XRAY && bXraySequence && !pSequence->isFluorescentSequence()
                              && !pSequence->isLuminescentSequence());
    // This window's rule for the common range: its layer button shows the luminescent image, or
    // the sequence is an X-ray sequence and the button does not show the X-ray image.
    CHXSImageList* pList = pDataset->getImageList();
    const QString strSelected = SelectedDisplayButton();
    const bool bLuminescent = pList
                              && (pList->isPresent(HXS_IMAGE_WORKING_LUMINESCENT, false)
                                  || pList->isPresent(HXS_IMAGE_LUMINESCENT, false))
                              && (strSelected == QLatin1String("Luminescent") || strSelected == QLatin1String("Fluorescent"));
    const bool bXray = bXraySequence && strSelected != QLatin1String("X-Ray");
    // The slider rule of the image window: an empty opacity range gives 0.
    const float fBlend =
        HXSWindowRules::sliderFraction(pSeqAdjust->nOpacity, pSeqAdjust->nOpacityMin, pSeqAdjust->nOpacityMax);
    hxsequence::applySequenceDisplaySettings(pDataset, *pSeqAdjust, fBlend, bColours, bLuminescent || bXray);
    if (pWindow)
        pWindow->refreshImageView();
    emit updateAdjustTools(pAdjust);
}

void CHXSImageWindow::resizeEvent(QResizeEvent* pEvent)
{
    if (width() > 250 && height() > 250) {
        if (m_pToolBar)
            m_pToolBar->show();
        setDisableKineticControls(m_pKineticControls && !m_pKineticControls->isEnabled());
    } else {
        if (m_pKineticControls)
            m_pKineticControls->hide();
        if (m_pToolBar)
            m_pToolBar->hide();
    }
    if (m_pUnitsBox)
        m_pUnitsBox->hidePopup();
    if (m_pDisplayBox)
        m_pDisplayBox->hidePopup();
    if (m_pOptionsMenu)
        m_pOptionsMenu->hide();
    CHXSChildWindow::resizeEvent(pEvent);
}

bool CHXSImageWindow::isUsedByStep()
{
    if (m_bExtractingKineticData)
        return true;
    return m_pDataset && m_pDataset->IsKineticData()
        && (isPreviewButtonOn(false) || m_pDataset->isKineticMeasurementInProcess()
            || isKineticProfileCalculationInProcess());
}

QString CHXSImageWindow::stepUsingWindow()
{
    if (m_bExtractingKineticData)
        return tr("the extraction of kinetic data");
    if (!isUsedByStep())
        return QString();
    if (m_pDataset->isKineticMeasurementInProcess())
        return tr("the kinetic measurement");
    if (isKineticProfileCalculationInProcess())
        return tr("the kinetic profile");
    // The preview plays for a step the user started (a movie export) or on its own.
    const QString strNamed = hxtoolkit::workingStepName();
    return strNamed.isEmpty() ? tr("the kinetic preview") : strNamed;
}

bool CHXSImageWindow::freesOnClose() const
{
    // A sequence's member only hides, unless its sequence is closing: the sequence frees it.
    return !m_pDataset || !m_pDataset->getSequenceDataset() || m_pDataset->isSequenceClosing();
}

void CHXSImageWindow::closeEvent(QCloseEvent* pEvent)
{
    if (CHXProcess::getDisableUserInteraction()) {
        pEvent->ignore();
        return;
    }
    // The window's own kinetic work (a measurement over the frames, the preview, a profile, an
    // extraction) keeps it open, also from a close that would only hide it.
    if (isUsedByStep()) {
        pEvent->ignore();
        return;
    }
    // The gate where the window and its dataset are freed: while a step holds closing back (a
    // load, a save, a measurement, the ROI tools' new ROIs, a box) the close is refused, whoever
    // asked for it: the window system, Window > Close, Close All, a reload, a retried close. The
    // window system's close of a sequence member, which only hides it, is refused then too.
    if ((pEvent->spontaneous() || freesOnClose()) && !isFreeGateOpen()) {
        pEvent->ignore();
        return;
    }
    if (!m_pDataset) {
        pEvent->accept();
        CHXSChildWindow::closeEvent(pEvent);
        return;
    }
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY)
        && !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH | HXS_LONGPROCESS_KINETIC_ROI
                                            | HXS_LONGPROCESS_KINETIC_PROFILE)) {
        CHXProcess::abortProcess();
        QTimer::singleShot(0, this, &QWidget::close);
        pEvent->ignore();
        return;
    }

    const bool bWasClosing = isClosing();
    setIsClosing(true);
    const bool bOwnDataset = !m_pDataset->isPartOfSequence();
    const QString strAcquisitionFolder =
        m_pDataset->isDatasetAcquired() && bOwnDataset ? m_pDataset->getFolderPath() : QString();

    CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
    if (pSequence && !m_pDataset->isSequenceClosing()) {
        // A sequence's dataset lives as long as its sequence: the window only hides, and the
        // sequence window is told. With Shift, every image window of the sequence hides.
        CHXSSequenceWindow* pSequenceWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        if (isShiftKeyPressed() && pSequenceWindow) {
            pSequenceWindow->onClickHideButton();
        } else {
            hide();
            if (pSequenceWindow) {
                pSequenceWindow->setHideButtonStatus();
                onProfileClick(false);
                pSequenceWindow->set3DViewHideButtonStatus();
                emit updateToolPaletteOnHide(pSequenceWindow);
                emit signalChildWindowClosed();
                pSequenceWindow->updateSequenceUnit();
            }
            if (CHXSChildWindow* pActive = getActiveChildWnd()) {
                if (pActive != this) {
                    pActive->activateWindow();
                    pActive->raise();
                    pActive->setFocus();
                }
            }
        }
        pEvent->ignore();
        setIsClosing(bWasClosing);
        setActiveChildWnd(nullptr);
        return;
    }

    bool bDeleteAcquisition = false;
    QString strSavedFolder;
    if (m_pDataset->isModified() && bOwnDataset && !m_pDataset->isSpecUnmixResultDataset()) {
        CHXUtilityFns::setCursor(QCursor(Qt::ArrowCursor));
        const QString strText = QStringLiteral("Save Dataset ") + m_pDataset->getClickNumber() + QStringLiteral(" ?");
        int nAnswer = kNo;
        if (CHXUtilityFns::getNoToAllClicked()) {
            nAnswer = kNo;
        } else if (CHXUtilityFns::getCloseAllClicked()) {
            nAnswer = CHXSMessageBox::question(this, CHXUtilityFns::getAppName(), strText, kYes | kDefault, kNo, kNoToAll);
        } else {
            nAnswer = CHXSMessageBox::question(this, CHXUtilityFns::getAppName(), strText, kYes | kDefault, kNo,
                                               kCancel | kEscape);
        }
        CHXUtilityFns::restoreCursor();
        if (nAnswer == kNoToAll) {
            CHXUtilityFns::setNoToAllClicked(true);
            bDeleteAcquisition = true;
        } else if (nAnswer == kNo) {
            bDeleteAcquisition = true;
        } else if (nAnswer == kYes) {
            const ESTATUS eStatus = saveDataset();
            if (eStatus != HXS_NO_PROBLEM) {
                // A window whose save fails keeps its dataset.
                if (eStatus != HXS_ABORTED_BY_USER)
                    CHXSErrorHandler::errorMessage(this, eStatus, QStringLiteral("\n Dataset saving failed!"));
                setIsClosing(bWasClosing);
                pEvent->ignore();
                return;
            }
            strSavedFolder = m_pDataset->getFolderPath();
            bDeleteAcquisition = true;
        } else {
            setIsClosing(bWasClosing);
            pEvent->ignore();
            return;
        }
    }

    emit signalImgWndDatasetRemoved(m_pDataset);
    emit removeWindow(this);
    emit signalOnCloseImgWndDataset(m_pDataset);

    const QString strClickNumber = m_pDataset->getClickNumber();
    if (m_pDataset->isImageMathResultDataset() && !strClickNumber.isEmpty()
        && hxformats::isSafePathComponent(strClickNumber)) {
        QString strProgramData = CHXPreference::getProgramDataPath();
        if (!strProgramData.endsWith(QLatin1Char('/')))
            strProgramData += QLatin1Char('/');
        const QString strResultFolder = strProgramData + strClickNumber;
        if (QDir(strResultFolder).exists() && hxformats::isPathInside(strResultFolder, strProgramData))
            deleteFolderTree(QDir(strResultFolder));
    }
    const QString strFolder = m_pDataset->getFolderPath();
    if (bOwnDataset && !m_pDataset->isSpecUnmixResultDataset() && !m_pDataset->isDownloaded()) {
        if (!strFolder.isEmpty() && QDir(strFolder).exists() && strFolder.toLower() != strAcquisitionFolder.toLower())
            updateMRUList();
    }

    emit updateActiveChildWnd();
    if (bOwnDataset)
        deleteViewAndDataset();
    int nShown = 0;
    for (CHXSImageWindow* pWindow : qAsConst(m_oDatasetWindowMap))
        if (pWindow && pWindow != this && !pWindow->isHidden())
            ++nShown;
    if (nShown < 1)
        emit signalHideAllGraphWindows();
    // The acquisition folder goes only after a successful save or an explicit No, and never when
    // the dataset was saved into it.
    if (bDeleteAcquisition && !strAcquisitionFolder.isEmpty() && QDir(strAcquisitionFolder).exists()
        && (strSavedFolder.isEmpty() || !hxformats::isPathInside(strSavedFolder, strAcquisitionFolder)))
        deleteFolderTree(QDir(strAcquisitionFolder));

    pEvent->accept();
    setIsClosing(bWasClosing);
    if (getActiveChildWnd() == this)
        setActiveChildWnd(nullptr);
    CHXSChildWindow::closeEvent(pEvent);
}

void CHXSImageWindow::deleteViewAndDataset()
{
    // The ROI manager and its ROIs draw in the view: they let go of it before it is deleted.
    if (CROIManager* pManager = m_pDataset->roiManager()) {
        for (CROIBase* pROI : pManager->getROIObjectList())
            if (pROI)
                pROI->setImageView(nullptr);
        pManager->setImageView(nullptr);
    }
    detachHistogramCaption();
    ImageWindowView::destroy(m_pImageView);
    m_pImageView = nullptr;
    m_oDatasetWindowMap.remove(m_pDataset);
    CHXSDataset::removeDataset(m_pDataset);
    delete m_pDataset;
    m_pDataset = nullptr;
}

QString CHXSImageWindow::SelectedDisplayButton()
{
    if (!m_pForegroundButton || !m_pForegroundMenu)
        return QString();
    for (QAction* pAction : m_pForegroundMenu->actions())
        if (pAction->isChecked())
            return pAction->text();
    return QString();
}

bool CHXSImageWindow::isLuminButtonSelected()
{
    if (!m_pForegroundButton || !m_pForegroundMenu)
        return false;
    for (QAction* pAction : m_pForegroundMenu->actions())
        if (pAction->text() == QLatin1String("Luminescent"))
            return pAction->isChecked();
    return false;
}
