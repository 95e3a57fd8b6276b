// The shape menus of the ROI tools palette: ROIs by count, grids, free-hand drawing, and the
// automatic choices "Auto All", "Auto 1" and "Kinetic ROI".

#include "roitools/HXSROIToolsMain.h"

#include "measconfig/MeasAutoRoiSettingsWidget.h"
#include "roitools/ROIToolsSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hximage/CILImage.h"

#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>

#include <iterator>

using namespace hxroitools;

namespace {

// The whole item text has to match apart from case, so the menu texts must keep exactly the words
// compared here. A null action matches nothing.
bool textIs(const QAction* pAction, const char* pszText)
{
    return pAction && pAction->text().compare(QLatin1String(pszText), Qt::CaseInsensitive) == 0;
}

/// The count of a count item ("1" to "5"); 0 for any other text.
int countOf(const QAction* pAction)
{
    // The conversion takes the whole text or fails, so "3" gives 3 while "Auto 1" gives 0 and
    // cannot be taken for a count.
    bool bOk = false;
    const int n = pAction ? pAction->text().toInt(&bOk, 10) : 0;
    return bOk ? n : 0;
}

// False for a null window as well as for a sequence window, so a true answer also permits the
// pointer to be used.
bool isImageWindow(CHXSChildWindow* pWindow)
{
    return pWindow && !pWindow->getIsSequenceWindow();
}

} // namespace

// Works through the active window. With no window, dataset or ROI manager there is nothing to
// clear and the call has no effect.
void CHXSROIToolsMain::resetSession()
{
    CHXSChildWindow* pWindow = activeWindow();
    if (!pWindow)
        return;
    CHXSDataset* pDataset = imageWindowDataset(pWindow);
    // An image window counts as a sequence too when its dataset's record has apply-to-sequence
    // set; the session lists of every member are then cleared, not just those of the shown image.
    const bool bSequence = pWindow->getIsSequenceWindow() ||
                           (pDataset && pDataset->getToolInfo()->getRoiToolsControl()->bApplyToSequence);
    if (bSequence) {
        // The second branch may use pDataset unchecked: for a window that is not a sequence
        // window, bSequence is true only if the dataset exists.
        CHXSSequenceDataset* pSequence =
            pWindow->getIsSequenceWindow() ? pWindow->getSequenceDataset() : pDataset->getSequenceDataset();
        if (!pSequence)
            return;
        for (CHXSDataset* pMember : pSequence->getDatasets()) {
            if (pMember && pMember->roiManager())
                pMember->roiManager()->clearSessionLists();
        }
        return;
    }
    if (pDataset && pDataset->roiManager())
        pDataset->roiManager()->clearSessionLists();
}

// The control takes a percentage of the maximum, not an intensity. In a sequence window a range of
// 200 to 1000 gives the midpoint 600, hence 60 percent.
void CHXSROIToolsMain::setAutomaticThreshold()
{
    CHXSChildWindow* pWindow = activeWindow();
    if (!pWindow)
        return;
    double dThreshold = 0.0;
    double dMax = 0.0;
    if (pWindow->getIsSequenceWindow()) {
        // The common range of the thumbnails in the current unit, not the full scale.
        auto* pSequenceWindow = static_cast<CHXSSequenceWindow*>(pWindow);
        float fMin = 0.0f, fMax = 0.0f, fGrayMin = 0.0f, fGrayMax = 0.0f;
        pSequenceWindow->getAggregateMinMax(&fMin, &fMax, false, &fGrayMin, &fGrayMax);
        dMax = fMax;
        dThreshold = (double(fMin) + double(fMax)) / 2.0;
    } else {
        CHXSDataset* pDataset = pWindow->getDataset();
        CILImage* pImage = pDataset ? pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT) : nullptr;
        if (!pImage)
            return;
        // The statistics are refreshed before maximum, mean and minimum are read, as the threshold
        // rests on all three.
        pImage->RefreshImageStats();
        dMax = pImage->Max();
        // Halfway between the mean and the middle of the range: mean 200, minimum 0 and maximum
        // 1000 give (200 + 500) / 2 = 350, hence 35 percent. A low mean thus pulls the threshold
        // below the middle.
        dThreshold = (pImage->Mean() + (dMax + pImage->Min()) / 2.0) / 2.0;
    }
    // An image whose maximum is 0 (or less) gives no percentage: the threshold stays as it was.
    if (!(dMax > 0.0))
        return;
    CHXSSliderSpinCombo* pControl = autoRoiSettings()->thresholdControl();
    // Setting the value here must not run the slots connected to the control; its signals stay
    // blocked until the function returns.
    const QSignalBlocker block(pControl);
    pControl->setFloatValue(static_cast<float>(dThreshold / dMax * 100.0));
}

void CHXSROIToolsMain::writeBackAutoChoice(bool bUpdateButtons)
{
    CHXSChildWindow* pWindow = activeWindow();
    SRoiToolsControl* pRecord = recordOf(pWindow);
    if (!pRecord)
        return;
    if (bUpdateButtons && isImageWindow(pWindow))
        pWindow->updateButtonStatus();
    pRecord->nAutoROIState = m_nAutoShape;
    pRecord->nAutoROIMode = m_nAutoMode;
    autoRoiSettings()->getMeasROISettings(&pRecord->autoRoiInfo);
}

void CHXSROIToolsMain::onSelectCircleROIPopup(QAction* pAction)
{
    runShapeMenu(pAction, eCircleShape, false);
}

void CHXSROIToolsMain::onSelectRectangleROIPopup(QAction* pAction)
{
    runShapeMenu(pAction, eSquareShape, true);
}

// A text that is none of the known items also answers true but leaves shape and mode alone, so the
// caller goes on with the mode chosen earlier.
bool CHXSROIToolsMain::selectAutoMode(QAction* pAction, CHXSChildWindow* pWindow, long long nShape,
                                      long long nKind)
{
    if (textIs(pAction, "Free Draw")) {
        if (isImageWindow(pWindow)) {
            pWindow->onShowHideAuto1CrossHair(false);
            pWindow->startFreeDraw(static_cast<long>(nShape | nKind));
        }
        // Also reached for a sequence window or no window, where no drawing starts; the caller
        // stops either way and the record keeps its last automatic choice.
        return false;
    }
    const bool bAll = textIs(pAction, "Auto All");
    if (!bAll && !textIs(pAction, "Auto 1") && !textIs(pAction, "Kinetic ROI"))
        return true;
    m_nAutoShape = nShape;
    m_nAutoMode = bAll ? eAutoAll : (textIs(pAction, "Auto 1") ? eAuto1 : eKineticAuto);
    if (bAll) {
        disableMeasRoiSettingsWid(false);
    } else if (isImageWindow(pWindow)) {
        // One seed or a kinetic ROI is placed with the cross-hair; the settings wait meanwhile.
        pWindow->onShowHideAuto1CrossHair(true);
        disableMeasRoiSettingsWid(true);
    }
    return true;
}

// A count item creates its ROIs and leaves at once, without touching the automatic mode or the
// record. In the circle menu it also leaves the automatic session open, since that reset comes
// only after the count branch.
void CHXSROIToolsMain::runShapeMenu(QAction* pAction, long long nShape, bool bSquare)
{
    if (!pAction)
        return;
    CHXSChildWindow* pWindow = activeWindow();
    const long long nKind = mapSelectedRoiTypeToEnum();
    const int nCount = countOf(pAction);
    // The square menu ends the automatic session for every item, the counts included.
    if (bSquare)
        resetSession();
    if (nCount >= 1 && nCount <= 5) {
        if (isImageWindow(pWindow))
            pWindow->onShowHideAuto1CrossHair(false);
        // Shape and kind share one code, as their bits do not overlap: "3" in the circle menu with
        // the measurement kind passes 0x10000001 and a count of 3.
        if (pWindow)
            pWindow->createROIObjects(static_cast<long>(nShape | nKind), nCount);
        return;
    }
    if (!bSquare)
        resetSession();
    if (!selectAutoMode(pAction, pWindow, nShape, nKind))
        return;
    if (textIs(pAction, "Auto All"))
        onROITypeChanged(roiTypeCombo()->currentIndex());
    // Tests the stored mode, not the item text. "Auto 1" and "Kinetic ROI" create nothing here and
    // go straight on to storing the choice.
    if (m_nAutoMode == eAutoAll) {
        disableMeasRoiSettingsWid(false);
        onROITypeChanged(roiTypeCombo()->currentIndex());
        if (nKind == eMeasurementROI) {
            if (pWindow) {
                setAutomaticThreshold();
                createMeasurementAutoROI();
            }
        } else if (nKind == eSubjectROI) {
            createSubjectAutoROI();
        }
    }
    writeBackAutoChoice(bSquare);
}

void CHXSROIToolsMain::onSelectGridROIPopup(QAction* pAction)
{
    if (!pAction)
        return;
    CHXSChildWindow* pWindow = activeWindow();
    if (isImageWindow(pWindow))
        pWindow->onShowHideAuto1CrossHair(false);
    int nSize = 0;
    for (int i = 0; i < static_cast<int>(std::size(kGridDimensions)); ++i) {
        if (textIs(pAction, kGridDimensions[i])) {
            nSize = i + 1;
            break;
        }
    }
    // A text missing from kGridDimensions ends here, with the cross-hair already hidden but no
    // grid created and the session kept.
    if (nSize == 0)
        return;
    // Grids are of the measurement kind whatever the kind combo shows. The one-based position in
    // kGridDimensions sits above the four shape bits: the third entry gives 0x10000000 | 0x3 |
    // 0x30 = 0x10000033.
    const long lCode = static_cast<long>(eMeasurementROI | eGridShape | (static_cast<long long>(nSize) << 4));
    if (pWindow)
        pWindow->createROIObjects(lCode, 1);
    resetSession();
}

void CHXSROIToolsMain::onSelectContourROIPopup(QAction* pAction)
{
    if (!pAction)
        return;
    CHXSChildWindow* pWindow = activeWindow();
    const long long nKind = mapSelectedRoiTypeToEnum();
    // Comes before the item is examined, so "Free Draw" ends the automatic session as well.
    resetSession();
    if (!selectAutoMode(pAction, pWindow, eContourShape, nKind))
        return;
    if (m_nAutoMode == eAutoAll) {
        disableMeasRoiSettingsWid(false);
        // Only the measurement kind creates contours at once; for other kinds "Auto All" just
        // enables the settings and stores the choice.
        if (nKind == eMeasurementROI) {
            setAutomaticThreshold();
            createMeasurementAutoROI();
        }
    }
    writeBackAutoChoice(false);
}
