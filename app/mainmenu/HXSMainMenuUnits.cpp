// The main menu bar: the global measurement unit carried to the data windows, the windows'
// unit notices, the default colour tables and ROI line colours pushed to every loaded dataset.

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxformats/constants/PLConstants.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

/// A window of an image-math result, or a list entry without data: such windows never take a
/// global unit.
bool isImageMathResult(CHXSChildWindow* pWindow)
{
    if (!pWindow)
        return true;
    if (pWindow->getIsSequenceWindow()) {
        CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
        return !pSequence || pSequence->isImageMathResultSequence();
    }
    return !pWindow->getDataset() || pWindow->getDataset()->isImageMathResultDataset();
}

/// Sets the applying flag and restores it on every way out.
class ApplyingGuard {
public:
    explicit ApplyingGuard(bool& bFlag)
        : m_bFlag(bFlag)
        , m_bPrevious(bFlag)
    {
        m_bFlag = true;
    }
    ~ApplyingGuard() { m_bFlag = m_bPrevious; }
    ApplyingGuard(const ApplyingGuard&) = delete;
    ApplyingGuard& operator=(const ApplyingGuard&) = delete;

private:
    bool& m_bFlag;
    bool m_bPrevious;
};

/// Changes the check box without running its slot again.
void setTickedQuietly(QCheckBox* pBox, bool bTicked)
{
    const bool bBlocked = pBox->blockSignals(true);
    pBox->setChecked(bTicked);
    pBox->blockSignals(bBlocked);
}

} // namespace

void CHXSMainMenu::setCurrentMeasurments(CHXSChildWindow* pChildWnd)
{
    ApplyingGuard oGuard(m_bApplyingGlobalUnits);
    CHXSApplication* pApp = getApp();
    if (!pChildWnd || !pApp)
        return;
    pChildWnd->setMeasurments(pApp->getGlobalMesUnits(), QString(), pApp->getMeasurmentsState() ? 2 : 0, false);
}

void CHXSMainMenu::setMeasurmentsGlobally(int)
{
    ApplyingGuard oGuard(m_bApplyingGlobalUnits);
    CHXSApplication* pApp = getApp();
    if (!pApp)
        return;
    if (pApp->getMeasurmentsState()) {
        setMeasurmentsForChildren(2);
    } else if (CHXSChildWindow* pActive = getActiveChildWindow()) {
        const QString strUnit = pApp->getGlobalMesUnits();
        if (isImageMathResult(pActive)) {
            pApp->updateMeasurmentsCombobox(pActive->getUnitsType());
        } else if (pActive->getIsSequenceWindow()) {
            if (!pActive->is3DViewVisible())
                pActive->setMeasurments(strUnit, QString(), 2, true);
        } else if (pActive->checkUnitsTypes(PLConstants::strIntensityCalibrationValues[1])) {
            pActive->setMeasurments(strUnit, QString(), 2, true);
        } else {
            pApp->updateMeasurmentsCombobox(pActive->getUnitsType());
        }
    }
    if (CHXSROIMeasurementsDlg* pMeasurements = pApp->getMeasurementsWnd())
        pMeasurements->onGlobalUnitsChanged(pApp->getGlobalMesUnits(), pApp->getMeasurmentsState());
}

void CHXSMainMenu::setMeasurmentsForChildren(int nState)
{
    CHXSApplication* pApp = getApp();
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    if (!pApp || !pWorkSpace)
        return;
    QCheckBox* pApplyToAll = pApp->getApplyToAllCheck();
    const QString strUnit = pApp->getGlobalMesUnits();
    bool bAllAccepted = true;
    {
        ApplyingGuard oGuard(m_bApplyingGlobalUnits);
        emit signalSetMeasurmentState(pApplyToAll && pApplyToAll->isChecked());
        for (CHXSSequenceWindow* pWindow : pWorkSpace->getSequenceWindowList()) {
            if (isImageMathResult(pWindow))
                bAllAccepted = false;
            else
                pWindow->setMeasurments(strUnit, QString(), nState, false);
        }
        for (CHXSImageWindow* pWindow : pWorkSpace->getImageWindowList()) {
            if (isImageMathResult(pWindow)) {
                bAllAccepted = false;
                continue;
            }
            // A member of a sequence follows its sequence window; a window without the unit keeps
            // its own, which is no refusal.
            if (!pWindow->getDataset()->isPartOfSequence() && pWindow->checkUnitsTypes(strUnit))
                pWindow->setMeasurments(strUnit, QString(), nState, false);
        }
    }
    if (!bAllAccepted && pApplyToAll && pApplyToAll->isChecked()) {
        setTickedQuietly(pApplyToAll, false);
        enableImageWindowUnitStatusOnGlobalUnitUncheck();
        CHXSMessageBox::warning(pApp->getActiveChildWindow(), CHXUtilityFns::getAppName(),
                                tr("One or more images could not be converted to the global unit selected."),
                                tr("&OK"));
    }
    if (CHXSChildWindow* pActive = getActiveChildWindow()) {
        pActive->updateUIOnGlobalSettingsChange(true, true);
        if (auto* pSequenceWindow = qobject_cast<CHXSSequenceWindow*>(pActive)) {
            CHXSSequenceDataset* pSequence = pSequenceWindow->getSequenceDataset();
            if (pSequence && pSequence->isFluorescentSequence() && pSequence->isPhotoReusedSequence())
                pSequenceWindow->updateCorrectionsFiltersToolsStates();
            pSequenceWindow->showToolPalettes();
        }
    }
}

void CHXSMainMenu::enableImageWindowUnitStatusOnGlobalUnitUncheck()
{
    CHXSApplication* pApp = getApp();
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    if (!pApp || !pWorkSpace || pApp->getMeasurmentsState())
        return;
    for (CHXSSequenceWindow* pWindow : pWorkSpace->getSequenceWindowList()) {
        if (!isImageMathResult(pWindow))
            pWindow->enableUnits(true);
    }
    for (CHXSImageWindow* pWindow : pWorkSpace->getImageWindowList()) {
        if (!isImageMathResult(pWindow) && !pWindow->is3DViewVisible() && !pWindow->isHidden())
            pWindow->enableUnits(true);
    }
    CHXSChildWindow* pActive = pApp->getActiveChildWindow();
    QComboBox* pUnits = pApp->getGlobalUnitsCombo();
    if (!pActive || !pUnits)
        return;
    const QString strUnit = pActive->getUnitsType();
    const int nIndex = pUnits->findText(strUnit, Qt::MatchFixedString);
    if (nIndex >= 0)
        pUnits->setCurrentIndex(nIndex);
    else if (pUnits->count() > 0)
        pUnits->setItemText(0, strUnit);
}

void CHXSMainMenu::onActiveImageOrUnitChangeOnChild(EIMAGETYPE, EDISPLAYUNIT, bool bKeep)
{
    if (m_bApplyingGlobalUnits)
        return;
    CHXSApplication* pApp = getApp();
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    QCheckBox* pApplyToAll = pApp ? pApp->getApplyToAllCheck() : nullptr;
    if (!pApplyToAll || !pWorkSpace)
        return;
    const bool bBlocked = pApplyToAll->blockSignals(true);
    if (pApplyToAll->isChecked() && !bKeep)
        pApplyToAll->setChecked(false);
    for (CHXSSequenceWindow* pWindow : pWorkSpace->getSequenceWindowList()) {
        if (!isImageMathResult(pWindow))
            pWindow->setMeasurments(QString(), QString(), 0, false);
    }
    for (CHXSImageWindow* pWindow : pWorkSpace->getImageWindowList()) {
        if (!isImageMathResult(pWindow))
            pWindow->setMeasurments(QString(), QString(), 0, false);
    }
    pApplyToAll->blockSignals(bBlocked);
}

void CHXSMainMenu::updateApplicationColorBarSettings()
{
    const SDefaultColorbar oDefaults = CHXPreference::getDefaultColorBar();
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        updateSequenceColorDefaults(pSequence, oDefaults);
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : lstDatasets) {
        if (!pDataset || pDataset->isPartOfSequence())
            continue;
        int nTable = 0;
        bool bReversed = false;
        if (pDataset->isFluorescentDataset()) {
            nTable = oDefaults.m_nFluorTableType;
            bReversed = oDefaults.m_bFluorTableReverse;
        } else if (pDataset->isLuminescentDataset()) {
            nTable = oDefaults.m_nLuminTableType;
            bReversed = oDefaults.m_bLuminTableReverse;
        } else {
            continue;
        }
        CHXSImageList* pList = pDataset->getImageList();
        if (!pList)
            continue;
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
        // The window's colour controls follow only when it shows the luminescent image, alone or
        // as the foreground of the overlay.
        tag_eimagetype eForeground = HXS_IMAGE_LUMINESCENT;
        if (pWindow && pWindow->getImageType() == HXSGlobalConstants::g_strImages[HXS_IMAGE_OVERLAY]) {
            if (CHXSImageDetails* pOverlayDetails = pList->getImage(HXS_IMAGE_OVERLAY)) {
                if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pOverlayDetails->getImage()))
                    eForeground = pOverlay->getForegroundImageType();
            }
        }
        pList->setCLUTReversed(bReversed, 0.0f, HXS_IMAGE_LUMINESCENT);
        pList->setColorTable(static_cast<tag_ecolortable>(nTable), HXS_IMAGE_LUMINESCENT);
        if (eForeground == HXS_IMAGE_LUMINESCENT && pWindow
            && pWindow->getImageType() != HXSGlobalConstants::g_strImages[HXS_IMAGE_XRAY]) {
            pWindow->onSelChangeCLUTComboBox(nTable);
            pWindow->onClickReverseCheckBox(bReversed);
        }
    }
}

void CHXSMainMenu::updateSequenceColorDefaults(CHXSSequenceDataset* pSequence, const SDefaultColorbar& oDefaults)
{
    if (!pSequence)
        return;
    // The images: fluorescent and luminescent sequences follow their defaults.
    const SImageAdjust* pAdjust = pSequence->getImageAdjust();
    bool bImagesOutOfStep = false;
    int nTable = pAdjust->nColorTable;
    bool bReversed = pAdjust->bReverse;
    if (pSequence->isFluorescentSequence()) {
        nTable = oDefaults.m_nFluorTableType;
        bReversed = oDefaults.m_bFluorTableReverse;
        bImagesOutOfStep = true;
    } else if (pSequence->isLuminescentSequence()) {
        nTable = oDefaults.m_nLuminTableType;
        bReversed = oDefaults.m_bLuminTableReverse;
        bImagesOutOfStep = true;
    }
    bImagesOutOfStep = bImagesOutOfStep && (pAdjust->nColorTable != nTable || pAdjust->bReverse != bReversed);
    // The 3D volume of the current source follows the volume defaults.
    S3DControls* pControls = pSequence->getToolInfo()->get3DControls();
    S3DSourceControls& oSource = pControls->m_oSourceControls[pControls->m_strCurrentSource];
    const bool bVolumeOutOfStep = oSource.nColorTable != oDefaults.m_nVolumeTableType
                                  || oSource.bReversed != oDefaults.m_bVolumeTableReverse;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (!pWindow)
        return;
    if (bImagesOutOfStep) {
        pWindow->updateColorSettingsToSequence(nTable, bReversed, true);
        if (!pSequence->getUseCurrentColor()) {
            if (auto* pUsePrevious = pWindow->findChild<QCheckBox*>(QStringLiteral("m_pUsePrevColorChkBox")))
                pUsePrevious->setChecked(false);
            pWindow->onClickUsePrevColorChkBox();
        }
    }
    if (bVolumeOutOfStep) {
        pWindow->onSelChangeColorTableCombo(oDefaults.m_nVolumeTableType, 0.0f, 1.0f);
        pWindow->onClickReverseColorMapCheck(oDefaults.m_bVolumeTableReverse);
        CHXSApplication* pApp = getApp();
        if (CHXSToolPalette* pPalette = pApp ? pApp->getToolPalette() : nullptr)
            pPalette->update3DVolumeColorTableGroupBox(pControls);
    }
}

void CHXSMainMenu::updateROILineColorSettings()
{
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences()) {
        if (!pSequence)
            continue;
        for (CHXSDataset* pDataset : pSequence->getDatasets()) {
            if (pDataset && pDataset->roiManager())
                pDataset->roiManager()->updateROILineColor();
        }
    }
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : lstDatasets) {
        if (pDataset && !pDataset->isPartOfSequence() && pDataset->roiManager())
            pDataset->roiManager()->updateROILineColor();
    }
}
