// The well-plate window's quantification, dilution-series fit, result table, fit plot and its
// export.

#include "window/CHXSWellPlateQuantWnd.h"

#include "window/CHXSDBResultsTabControl.h"
#include "window/CHXSTableWidget.h"
#include "rules/HXWellPlateRules.h"
#include "window/WellPlateSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementInfo.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>

using namespace hxwellplate;

namespace {

// Measures a grid ROI on one image or on the images of a sequence, fits the readings against the
// well amounts, and shows the outcome in a table and a plot. onClickQuantify checks the user's
// input and starts one of two runs; both set the display units, measure the grid, and let
// quantifyImage turn the measurement records into corrected values and a fit. Finished results
// land in m_oQuantResults, which the click box, the table and the plot all read, so it has to be
// filled before updateQuantPlotClickCB and showQuantificationResult are called. A run that fails
// returns false before that list is replaced.
QString sectionValue(CPLSection* pSection, const QString& strKey)
{
    QString strValue;
    if (pSection)
        pSection->getValue(strKey, &strValue);
    return strValue;
}

} // namespace

// Does nothing unless the results tab is flagged as modified. A yes runs the ordinary save under
// an automatic name. After a no, the caller's choice decides: Unmark clears the flag so the same
// results are not offered again, while any other choice leaves them flagged.
void CHXSWellPlateQuantWnd::offerToSaveUnsaved(const QString& strTail, DeclinedResults eOnNo)
{
    if (!m_pResultsTabControl || !m_pResultsTabControl->getResultModifiedFlag())
        return;
    if (askYesNo(this, m_strTitle,
                 tr("There are unsaved Well Plate Quantification results available.\nDo you want these results to be "
                    "saved to the ")
                     + m_strDataKind + strTail)) {
        // The save handler reads this flag to skip the check of the typed name and take the next
        // automatic one. It has to drop back to false right after the call, or the user's next own
        // save would ignore the typed name.
        m_bSaveWithDefaultName = true;
        onClickSaveResultToSequence();
        m_bSaveWithDefaultName = false;
    } else if (eOnNo == DeclinedResults::Unmark) {
        m_pResultsTabControl->setResultModifiedFlag(false);
    }
}

// Each missing input ends the handler with a message before anything is measured or replaced. The
// offer to save comes after these checks and before the run, because a successful run overwrites
// m_oQuantResults.
void CHXSWellPlateQuantWnd::onClickQuantify()
{
    Ui_CHXSWellPlateQuantWnd& f = m_oForm;
    if (!m_pPlateTable || m_pPlateTable->rowCount() == 0 || m_pPlateTable->columnCount() == 0) {
        information(tr("User must select a Well Plate Type. \n\nPlease select the required Well Plate Type and try again"));
        return;
    }
    if (f.m_pMeaPositionLE->text().isEmpty()) {
        information(tr("Sample Wells are not set for the measurement. \n\nPlease Set the Sample Wells and try again"));
        return;
    }
    const Qt::CheckState eBkg = f.m_pBkgCorrCB->checkState();
    if (eBkg == Qt::Checked && f.m_pBkgCorrPosLE->text().isEmpty()) {
        information(tr("Background Wells are not set for the measurement. \n\nPlease Set the Background Wells and try again"));
        return;
    }
    if (eBkg == Qt::Unchecked
        && QMessageBox::question(this, m_strTitle, tr("Quantify without Background Wells ?"),
                                 QMessageBox::Ok | QMessageBox::Cancel)
               != QMessageBox::Ok)
        return;
    // Needed for a sequence run too: quantifySequence measures the grid on this image first and
    // copies the ROI from it to the others.
    if (!m_pDataset) {
        information(tr("An Active dataset is not available. \n\nPlease try again"));
        return;
    }
    offerToSaveUnsaved(tr(" ? \n(The results will be saved to a file with a default name)"), DeclinedResults::Unmark);

    bool bDone = false;
    {
        WaitCursor cursor;
        // m_pRunCursor points at a local object, so it is set back to null before the block ends
        // and the cursor is destroyed.
        m_pRunCursor = &cursor;
        // The && binds tighter than the ?:, so the sequence run needs both the ticked box and an
        // open sequence; with either one missing the single image is quantified.
        bDone = f.m_pApplyToSeqCB->isChecked() && m_pSequence ? quantifySequence() : quantifySingleImage();
        m_pRunCursor = nullptr;
    }
    if (!bDone)
        return;
    logEntry(tr("Successfully completed Well Plate Quantification."), LogStatus);
    f.m_pResultTableTitleLB->setText(tr("Well Plate Quantification Results : (Unsaved)"));
    // Both tabs are marked, since a fresh result is stored neither with the data nor in the
    // database.
    m_pResultsTabControl->setResultModifiedFlag(true);
    m_pDBResultsTabControl->setResultModifiedFlag(true);
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strTitleID);
    m_pDBResultsTabControl->updateDBResultCB(m_strTitleID);
    // The results page is in front: the keyboard goes on to saving them.
    if (f.m_pSaveResultsBtn->isEnabled())
        f.m_pSaveResultsBtn->setFocus(Qt::OtherFocusReason);
}

// Brings an image window to the unit the quantification needs and reports whether it got there.
// For a sequence the kind of light comes from m_iQuantMode, so all images follow the same choice;
// for a single image the dataset itself decides. An image without a window, or one of neither
// kind, passes unchanged.
bool CHXSWellPlateQuantWnd::switchUnits(CHXSDataset* pDataset, bool bSequence)
{
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    if (!pWindow)
        return true;
    const bool bLuminescent = bSequence ? m_iQuantMode == 0 : pDataset->isLuminescentDataset();
    const bool bFluorescent = bSequence ? m_iQuantMode == 1 : (!bLuminescent && pDataset->isFluorescentDataset());
    if (bLuminescent) {
        // Availability is tested first, then the unit is changed only when it differs, and
        // afterwards it is read back by name, because the change call itself is not taken as
        // proof.
        if (!pWindow->checkUnitsTypes(QStringLiteral("Radiance (Photons)"))) {
            information(bSequence ? tr("Photons unit is not available.") : tr("Photons unit is not available for this dataset."));
            return false;
        }
        if (pWindow->getUnitsType() != QLatin1String("Radiance (Photons)"))
            pWindow->changeImageWindowUnit(HXS_UNIT_RADIANCE);
        // Without the camera's calibration coefficient the image stays in counts.
        if (pWindow->getUnitsType() != QLatin1String("Radiance (Photons)")) {
            information(bSequence ? tr("Photons unit is not available.") : tr("Photons unit is not available for this dataset."));
            return false;
        }
    } else if (bFluorescent) {
        const QString strUnit = pDataset->isTransFluorescentDataset() ? QStringLiteral("NTF Efficiency") : QStringLiteral("Efficiency");
        if (!pWindow->checkUnitsTypes(strUnit)) {
            information(bSequence ? tr("Efficiency unit is not available.") : tr("Efficiency unit is not available for this dataset."));
            return false;
        }
        if (pWindow->getUnitsType() != strUnit)
            pWindow->changeImageWindowUnit(HXS_UNIT_EFFICIENCY);
        if (pWindow->getUnitsType() != strUnit) {
            information(bSequence ? tr("Efficiency unit is not available.") : tr("Efficiency unit is not available for this dataset."));
            return false;
        }
    }
    return true;
}

// Looks the grid up through getROI first and through its label name second, then selects and
// measures it. It must run before quantifyImage, which takes the grid's label from the selection
// and searches the measurement records under that label.
bool CHXSWellPlateQuantWnd::measureGrid(CHXSDataset* pDataset)
{
    CROIManager* pManager = pDataset->roiManager();
    CROIBase* pGrid = nullptr;
    if (pManager)
        pManager->getROI(m_strGridROILabel, pGrid);
    if (!pGrid && pManager)
        pManager->getROIByLabelName(m_strGridROILabel, pGrid);
    if (!pGrid) {
        information(tr("Unable to find the required Grid ROI: ") + m_strGridROILabel + tr(" for the image: ")
                    + clickNumberOf(pDataset) + tr("\n\nPlease try again"));
        return false;
    }
    pManager->selectROI(pGrid, false);
    pDataset->MeasureROIAndMakeMeasRecords(false);
    return true;
}

// Runs the steps in a fixed order: units, grid measurement, then the calculation. The result is
// built in a local record and becomes the one-entry list only when every step has succeeded.
bool CHXSWellPlateQuantWnd::quantifySingleImage()
{
    m_bAppliedToSequence = false;
    if (!switchUnits(m_pDataset, false))
        return false;
    if (!measureGrid(m_pDataset))
        return false;
    // A failed run keeps the results that are shown.
    SQuantifyInfo oInfo;
    if (!quantifyImage(m_pDataset, m_pDataset->isFluorescentDataset(), oInfo))
        return false;
    m_oQuantResults = {oInfo};
    updateQuantPlotClickCB();
    showQuantificationResult();
    return true;
}

// Switches the sequence window and then each image to the unit of the mode, measures the grid on
// the current image, and carries that grid to the other images. The images are quantified in the
// order of the sequence, and null entries are skipped.
bool CHXSWellPlateQuantWnd::quantifySequence()
{
    m_bAppliedToSequence = true;
    if (CHXSSequenceWindow* pSeqWindow = CHXSSequenceWindow::getSequenceWindow(m_pSequence)) {
        if (m_iQuantMode == 0 || m_iQuantMode == 1) {
            const bool bLum = m_iQuantMode == 0;
            const QString strUnit = bLum ? QStringLiteral("Radiance (Photons)")
                                         : m_pSequence->isTransFluorescentSequence() ? QStringLiteral("NTF Efficiency")
                                                                                     : QStringLiteral("Efficiency");
            // The sequence window is switched before the single images, with the same pattern as
            // in switchUnits: test that the unit exists, change it if needed, read it back.
            if (!pSeqWindow->checkUnitsTypes(strUnit)) {
                information(bLum ? tr("Photons unit is not available for this sequence.")
                                 : tr("Efficiency unit is not available for this sequence."));
                return false;
            }
            if (pSeqWindow->getUnitsType() != strUnit)
                pSeqWindow->changeSeqWindowUnit(static_cast<tag_edisplayunit>(bLum ? 1 : 3));
            // Without the camera's calibration coefficient the sequence stays in counts.
            if (pSeqWindow->getUnitsType() != strUnit) {
                information(bLum ? tr("Photons unit is not available for this sequence.")
                                 : tr("Efficiency unit is not available for this sequence."));
                return false;
            }
            for (CHXSDataset* pItem : m_pSequence->getDatasets())
                if (pItem && !switchUnits(pItem, true))
                    return false;
        }
    }
    if (!measureGrid(m_pDataset))
        return false;
    // The run fills a list of its own: a failure on a later image keeps the results that are
    // shown, so the list, the table and the plot never disagree.
    QList<SQuantifyInfo> results;
    CROIManager* pSource = m_pDataset->roiManager();
    for (CHXSDataset* pItem : m_pSequence->getDatasets()) {
        if (!pItem)
            continue;
        // The current image was already measured by measureGrid, so it is left out here; pasting
        // into it would add a second grid to the one it has.
        if (pItem != m_pDataset && pSource && pItem->roiManager()) {
            // measureGrid selected the grid in this same ROI manager, so the selection is in place
            // when the copy is taken. The copy is repeated for each target image.
            pSource->copyROIObject();
            pItem->roiManager()->pasteROIObject(false);
            pItem->MeasureROIAndMakeMeasRecords(false);
        }
        SQuantifyInfo oInfo;
        // One image that cannot be quantified ends the whole run, so a sequence result is not
        // shown with some of its images left out.
        if (!quantifyImage(pItem, m_iQuantMode == 1, oInfo))
            return false;
        results.append(oInfo);
    }
    m_oQuantResults = results;
    updateQuantPlotClickCB();
    showQuantificationResult();
    return true;
}

// Builds one result record for an image that has already been measured. It collects the filter
// names, finds the block of grid records for this click, picks the sample wells with their
// amounts, subtracts the background and then fits. It also stores the well ranges and the
// background state in members, which the save handler writes out later. On false the caller must
// not use oInfo, as it may be half filled.
bool CHXSWellPlateQuantWnd::quantifyImage(CHXSDataset* pDataset, bool bBrightness, SQuantifyInfo& oInfo)
{
    const QString strClick = clickNumberOf(pDataset);
    int nType = static_cast<int>(pDataset->getActiveImage());
    if (nType == 13 || nType == 14 || nType == 17)
        nType = 1;
    CHXSImageDetails* pImage = pDataset->getImage(static_cast<tag_eimagetype>(nType));
    if (!pImage) {
        information(tr("Unable to find the required Image Details\n\nPlease try again"));
        return false;
    }
    CPLSection* pSection = pImage->getImageInfoForType(static_cast<tag_eimagetype>(nType));
    QString strExcitation = sectionValue(pSection, QStringLiteral("Excitation filter"));
    if (strExcitation.isEmpty())
        strExcitation = QStringLiteral("N.A");
    // The emission name is searched in falling order: the image's own "Emission filter", its
    // "Filter", then the camera section's label for the filter position, and last "N.A". With
    // position 4 the label keys tried are "Filter Position 4 label" and then "EM Filter Position 4
    // label".
    QString strEmission = sectionValue(pSection, QStringLiteral("Emission filter"));
    if (strEmission.isEmpty())
        strEmission = sectionValue(pSection, QStringLiteral("Filter"));
    if (strEmission.isEmpty()) {
        int nPosition = -1;
        if (pSection)
            pSection->getValue(QStringLiteral("Filter Position"), &nPosition);
        CPLSection* pCamera = m_pDataset ? (*m_pDataset->getClickInfo())[PLConstants::CAMERAINFO_SECTION_KEY] : nullptr;
        strEmission = sectionValue(pCamera, QStringLiteral("Filter Position %1 label").arg(nPosition));
        if (strEmission.isEmpty())
            strEmission = sectionValue(pCamera, QStringLiteral("EM Filter Position %1 label").arg(nPosition));
        if (strEmission.isEmpty())
            strEmission = QStringLiteral("N.A");
    }
    // Starting from an empty record keeps values the caller may have left in oInfo out of the
    // lists that are appended to below.
    oInfo = SQuantifyInfo();
    // showQuantificationResult picks its scale factor from this version. Results read from a file
    // carry the version of that file instead.
    oInfo.m_strVersion = QStringLiteral("4.8.4");
    oInfo.m_strClickNumber = strClick;
    oInfo.m_strROIID = pDataset->roiManager() ? pDataset->roiManager()->getSelectedROILabelText() : QString();
    oInfo.m_strROIShape = m_strGridType;
    oInfo.m_strExcitation = strExcitation;
    oInfo.m_strEmission = strEmission;

    const int nRows = m_pPlateTable->rowCount();
    const int nColumns = m_pPlateTable->columnCount();
    const QString strMissing = tr("Required ROI measurements are not available for the \nGrid ROI: ") + oInfo.m_strROIID
        + tr("\nGrid Type: ") + oInfo.m_strROIShape + tr("\nClick: ") + strClick + QStringLiteral(".")
        + tr("\n\nPlease try again");

    // The plate's cells are exactly rows x columns consecutive records of this click, named
    // after the grid's label with " row r col c" in row-major order, of the grid's shape.
    QVector<float> values;
    CRoiMeasurementManager* pStore = CRoiMeasurementManager::getRoiMeasurementManager();
    const QList<CMeasurementInfoForDisplay*> rows = pStore->getMeasurementInfoListForDisplay();
    const QList<CRoiMeasurementInfo*> records = pStore->getRoiMeasInfoList();
    // Rows of other clicks and rows with an invalid index stay in the walk as null. The gap
    // matters: cells on either side of it cannot be taken for one consecutive block. Rows marked
    // for deletion are dropped without leaving a gap.
    QList<CRoiMeasurementInfo*> walk;
    for (CMeasurementInfoForDisplay* pRow : rows) {
        if (!pRow || pRow->m_bMarkedForDeletion)
            continue;
        const int nIndex = pRow->m_iRoiMeasurementListIndex;
        CRoiMeasurementInfo* pRecord = nIndex >= 0 && nIndex < records.size() ? records[nIndex] : nullptr;
        if (pRecord && pRow->m_strClickNumber.compare(strClick, Qt::CaseInsensitive) == 0)
            walk.append(pRecord);
        else
            walk.append(nullptr);
    }
    const int nCells = nRows * nColumns;
    // Turns a flat index into a cell name counted from 1. With 12 columns, k = 13 gives 13 / 12 +
    // 1 = 2 and 13 % 12 + 1 = 2, so the name ends in " row 2 col 2".
    auto cellName = [&](int k) {
        return oInfo.m_strROIID + QStringLiteral(" row %1 col %2").arg(k / nColumns + 1).arg(k % nColumns + 1);
    };
    // Tries each start where a full plate still fits: with 96 cells and 100 rows these are 0 to 4.
    // The first complete match fills values, which also ends the loop, so an earlier block wins
    // over a later one with the same names.
    for (int start = 0; start + nCells <= walk.size() && values.isEmpty(); ++start) {
        bool bMatch = nCells > 0;
        for (int k = 0; k < nCells && bMatch; ++k) {
            CRoiMeasurementInfo* pRecord = walk[start + k];
            bMatch = pRecord && pRecord->m_strROIName.compare(cellName(k), Qt::CaseInsensitive) == 0
                && pRecord->m_strShape.compare(oInfo.m_strROIShape, Qt::CaseInsensitive) == 0;
        }
        if (!bMatch)
            continue;
        for (int k = 0; k < nCells; ++k) {
            // The unit stored with each record decides which statistic is read, so the values
            // follow the unit that was active when the grid was measured.
            const _tagRoiMeasInfo& st = walk[start + k]->m_sStats;
            values.append(static_cast<float>(st.eUnit == 1 || st.eUnit == 2 ? st.dTotalFlux : st.dTotal));
        }
    }
    if (values.isEmpty()) {
        information(strMissing);
        return false;
    }

    m_strSampleWells = m_oForm.m_pMeaPositionLE->text();
    // If the text yields no range, the -1 limits remain, no cell lies inside them, and the run
    // ends with the message about missing measurements.
    int r1 = -1, c1 = -1, r2 = -1, c2 = -1;
    decodeRowColPos(m_strSampleWells, &r1, &c1, &r2, &c2);
    const bool bDye = m_iQuantMode == 1 && m_oForm.m_pDyeMoleculesRB->isChecked();
    bool bAnyLight = false;
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nColumns; ++c) {
            // Both limits are inclusive. Rows 1 to 1 and columns 0 to 2 give three wells, taken
            // left to right. Reading and amount are appended together, so the same index in both
            // lists means the same well.
            if (r < r1 || r > r2 || c < c1 || c > c2)
                continue;
            const float fValue = values[r * nColumns + c];
            QTableWidgetItem* pCell = m_pPlateTable->item(r, c);
            const float fAmount = wellAmount(pCell ? pCell->text() : QString(), bDye, m_oForm.m_pWellVolumeTE->text());
            // Written as a negated comparison so that a NaN amount is refused as well as zero and
            // negative ones. A single empty well in the range stops the run, because the fit needs
            // an x value for each reading.
            if (!(fAmount > 0.0f)) {
                information(tr("Required a well concentration value in the selected sample wells.\nPlease try again"));
                return false;
            }
            oInfo.m_vecROIValues.append(fValue);
            oInfo.m_vecDilutionValues.append(fAmount);
            bAnyLight = bAnyLight || fValue != 0.0f;
        }
    }
    // Tested on the raw readings, before the background is taken off; afterwards a zero could no
    // longer be told from a well that equals the background.
    if (!bAnyLight) {
        information(strMissing);
        return false;
    }
    const Qt::CheckState eBkg = m_oForm.m_pBkgCorrCB->checkState();
    if (eBkg == Qt::Checked) {
        m_strBkgWells = m_oForm.m_pBkgCorrPosLE->text();
        int b1 = -1, d1 = -1, b2 = -1, d2 = -1;
        decodeRowColPos(m_strBkgWells, &b1, &d1, &b2, &d2);
        m_bBkgCorrected = true;
        double dSum = 0.0;
        // The sum uses the raw plate values and not the list being corrected, so wells that are
        // both sample and background do not distort the mean. Readings of 10 and 14 in one row
        // give 24 / 2 = 12, and a sample of 112 becomes 100. Corrected values may be negative.
        for (int r = 0; r < nRows; ++r)
            for (int c = 0; c < nColumns; ++c)
                if (r >= b1 && r <= b2 && c >= d1 && c <= d2)
                    dSum += values[r * nColumns + c];
        const int nCount = (d2 - d1 + 1) * (b2 - b1 + 1);
        const float fMean = nCount != 0 ? static_cast<float>(dSum / nCount) : 0.0f;
        for (float& y : oInfo.m_vecROIValues)
            y -= fMean;
    } else if (eBkg == Qt::Unchecked) {
        m_strBkgWells = QString();
        m_bBkgCorrected = false;
    }
    // The fit has to see the corrected readings, and the brightness is worked out from the slope,
    // so the two steps follow the correction in this order.
    if (!doLinearFit(&oInfo))
        return false;
    if (bBrightness)
        calculateBrightness(&oInfo);
    return true;
}

// Fits the readings as y against the well amounts as x, and stores the slope and the fitted y
// values in the record. The intercept is not stored separately. On failure a message is shown and
// the fitted list stays empty.
bool CHXSWellPlateQuantWnd::doLinearFit(SQuantifyInfo* pInfo)
{
    if (pInfo->m_vecROIValues.isEmpty() || pInfo->m_vecDilutionValues.isEmpty()) {
        information(tr("Required ROI measurements are not available for doing the Linear Fit.\n\nPlease try again"));
        return false;
    }
    pInfo->m_vecFitROIValues.clear();
    // Two points with different amounts lie exactly on some line, so a fit through them would say
    // nothing about its quality; three is the smallest series accepted.
    if (pInfo->m_vecROIValues.size() <= 2) {
        information(tr("The Dilution Series should have atleast 3 values for doing Well Plate Quantification.\n\n"
                       "Please try again"));
        return false;
    }
    float fSlope = 0.0f, fIntercept = 0.0f;
    QVector<float> fitted;
    if (!fitDilutionSeries(pInfo->m_vecDilutionValues, pInfo->m_vecROIValues, &fSlope, &fIntercept, &fitted)) {
        information(tr("Unable to do linear fit for the given dilution series.\n\nPlease try again"));
        return false;
    }
    pInfo->m_fSlope = fSlope;
    pInfo->m_vecFitROIValues = fitted;
    return true;
}

// Hands over the slope and the brightness by address, so both fields are open to change. It has to
// follow doLinearFit, which sets the slope.
void CHXSWellPlateQuantWnd::calculateBrightness(SQuantifyInfo* pInfo)
{
    applyBrightness(&pInfo->m_fSlope, &pInfo->m_fBrightness);
}

// Rebuilds the click list from m_oQuantResults, in the same order. Qt makes the first item added
// to an empty box current, so the first click is the one selected afterwards. With no results the
// plot is emptied, and the box and the two plot buttons are disabled.
void CHXSWellPlateQuantWnd::updateQuantPlotClickCB()
{
    QComboBox* pCombo = m_oForm.m_pQuantPlotClickCB;
    pCombo->clear();
    for (int i = 0; i < m_oQuantResults.size(); ++i)
        pCombo->insertItem(i, QIcon(), m_oQuantResults[i].m_strClickNumber);
    if (pCombo->count() == 0) {
        if (m_pQuantPlot)
            m_pQuantPlot->clear();
        pCombo->setEnabled(false);
    } else {
        pCombo->setEnabled(true);
    }
    m_oForm.m_pExportQuantPlotsTB->setEnabled(pCombo->count() > 0);
    m_oForm.m_pCopyToClipboardTB->setEnabled(pCombo->count() > 0);
}

// Redraws the plot for one click number. With duplicate numbers the first result is taken; with an
// unknown one the local record stays empty, and the plot shows its axis titles without lines.
void CHXSWellPlateQuantWnd::onChangeQuantPlotClickCB(QString strClickNo)
{
    if (m_oQuantResults.isEmpty() || strClickNo.isEmpty() || !m_pQuantPlot)
        return;
    SQuantifyInfo oInfo;
    for (const SQuantifyInfo& r : m_oQuantResults) {
        if (r.m_strClickNumber == strClickNo) {
            oInfo = r;
            break;
        }
    }
    QString strYTitle = tr("unknown");
    if (m_pSequence || m_pDataset) {
        if (m_iQuantMode == 1)
            strYTitle = tr("Total Efficiency (cm\u00B2)");
        else if (m_iQuantMode == 0)
            strYTitle = tr("Total Flux (p/s)");
    }
    m_pQuantPlot->clear();
    m_pQuantPlot->setXAxisLabel(tr("well-plate population"));
    m_pQuantPlot->setYAxisLabel(strYTitle);
    const int nMeasured = oInfo.m_vecROIValues.size();
    // The plot receives bare pointers and one length, so the amounts must be at least as many as
    // the readings or it would read past the end. A single point is not drawn.
    if (nMeasured > 1 && oInfo.m_vecDilutionValues.size() >= nMeasured) {
        const QString strName = QStringLiteral("ROI vs well-plate population");
        m_pQuantPlot->addDataLine(strName, oInfo.m_vecDilutionValues.constData(), oInfo.m_vecROIValues.constData(), nMeasured);
        DISPLAY_SETTINGS s;
        s.m_nDisplayMode = 0;
        s.m_sPointProperties.m_nPointShape = 0;
        s.m_sPointProperties.m_nPointSize = 11;
        s.m_oLineColor = QColor(Qt::red);
        m_pQuantPlot->setDisplaySettings(strName, s);
    }
    const int nFitted = oInfo.m_vecFitROIValues.size();
    // The fitted values share the x list with the readings, so the same length rule applies. The
    // list is empty when no fit was stored, and then this line is left out.
    if (nFitted > 1 && oInfo.m_vecDilutionValues.size() >= nFitted) {
        const QString strName = QStringLiteral("Linear Fit");
        m_pQuantPlot->addDataLine(strName, oInfo.m_vecDilutionValues.constData(), oInfo.m_vecFitROIValues.constData(), nFitted);
        DISPLAY_SETTINGS s;
        s.m_nDisplayMode = 1;
        s.m_oLineColor = QColor(Qt::blue);
        m_pQuantPlot->setDisplaySettings(strName, s);
    }
    m_pQuantPlot->showLegend(true);
    m_pQuantPlot->update();
}

// Fills the table with one row per result. An open sequence takes the kind of row from
// m_iQuantMode, a single image from its dataset. The table is set up before the check for an empty
// list, so without results it holds no result rows.
void CHXSWellPlateQuantWnd::showQuantificationResult()
{
    bool bFluorescentRows = false, bLuminescentRows = false;
    if (m_pSequence) {
        setupWellPlateResultTable();
        if (m_oQuantResults.isEmpty())
            return;
        bFluorescentRows = m_iQuantMode == 1;
        bLuminescentRows = m_iQuantMode == 0;
    } else if (m_pDataset) {
        setupWellPlateResultTable();
        if (m_oQuantResults.isEmpty())
            return;
        bLuminescentRows = m_pDataset->isLuminescentDataset();
        bFluorescentRows = !bLuminescentRows && m_pDataset->isFluorescentDataset();
    } else {
        return;
    }
    QTableWidget* t = m_oForm.m_pResultTW;
    // With sorting on, writing a cell of the sort column can move the row at once, and nRow would
    // then point at another result.
    t->setSortingEnabled(false);
    if (bFluorescentRows || bLuminescentRows) {
        for (const SQuantifyInfo& r : m_oQuantResults) {
            const int nRow = t->rowCount();
            t->insertRow(nRow);
            // Each cell gets its item before any text is set, because item() returns null for a
            // cell that has none.
            for (int c = 0; c < t->columnCount(); ++c) {
                auto* pItem = new QTableWidgetItem;
                pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
                t->setItem(nRow, c, pItem);
            }
            if (bLuminescentRows) {
                t->item(nRow, 0)->setText(r.m_strEmission);
                if (t->columnCount() > 1)
                    t->item(nRow, 1)->setText(tableNumber(r.m_fSlope));
            } else if (t->columnCount() >= 4) {
                // The factor depends on the version the result was made with, so the stored
                // numbers stay as they are and only the display is scaled. The slope is shown as a
                // percentage: 0.5 with a factor of 1 appears as 50.
                const float f = versionFactor(r.m_strVersion);
                t->item(nRow, 0)->setText(r.m_strExcitation);
                t->item(nRow, 1)->setText(r.m_strEmission);
                t->item(nRow, 2)->setText(tableNumber(r.m_fBrightness * f));
                t->item(nRow, 3)->setText(tableNumber(f * (r.m_fSlope * 100.0f)));
            }
        }
    }
    // Sorting by the first column can give the rows another order than m_oQuantResults, so a row
    // number must not be used as an index into that list.
    t->sortItems(0, Qt::AscendingOrder);
    t->resizeRowsToContents();
    t->resizeColumnsToContents();
    m_oForm.m_pWellPlateTabW->setCurrentIndex(2);
}

// Asks for a file name and lets the plot write its values there. The export button is disabled
// while this goes on, so each way out after that point has to enable it again.
void CHXSWellPlateQuantWnd::onClickExportData()
{
    if (!m_pQuantPlot) {
        QMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), tr("Quantification plots are not available."));
        return;
    }
    CHXSSettings* pSettings = CHXPreference::getSettings();
    QString strFile;
    {
        CloseBlock block;
        m_oForm.m_pExportQuantPlotsTB->setEnabled(false);
        QString strSelected;
        strFile = CHXSFileDialog::getSaveFileNameRaw(nullptr, tr("Export Quantification plot values As.."),
                                                     pSettings ? pSettings->getRecentFilePath() : QString(),
                                                     tr("Quantification plot values (*.csv)"), &strSelected);
    }
    if (strFile.isEmpty()) {
        m_oForm.m_pExportQuantPlotsTB->setEnabled(true);
        return;
    }
    // "/data/plots/a.csv" gives "/data/plots". This folder is checked for write permission and
    // then remembered as the start for the next dialog, even if the writing later fails.
    const QString strFolder = strFile.left(strFile.lastIndexOf(QLatin1Char('/')));
    const QFileInfo folderInfo(strFolder);
    if (folderInfo.exists() && !folderInfo.isWritable()) {
        CHXSErrorHandler::errorMessage(nullptr, HXS_NO_WRITE_PERMISSION, QString());
        m_oForm.m_pExportQuantPlotsTB->setEnabled(true);
        return;
    }
    if (pSettings)
        pSettings->setRecentFilePath(strFolder);
    bool bWritten = false;
    {
        // The block ends before the warning below, so the wait cursor is gone by the time the
        // message box opens.
        WaitCursor cursor;
        // The encoded name is a temporary that lives until the end of this statement, so its
        // pointer is valid only during the call and must not be kept by the plot.
        bWritten = m_pQuantPlot->saveData(QFile::encodeName(strFile).constData());
    }
    if (!bWritten)
        QMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), tr("Writing failed! Check for write permissions or disk space."));
    m_oForm.m_pExportQuantPlotsTB->setEnabled(true);
}
