// The ROI Measurements window's kinetic table: the kinetic acquisitions with ROIs, their ROIs, the
// rows of the current frame or of all frames, and measuring the chosen acquisition again.

#include "measurements/HXSRoiMeasurementsDlg.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementValues.h"
#include "measurements/HXSRoiMeasItems.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLUtility.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTimer>

#include <algorithm>

namespace {

// Process kinds to ask CHXProcess about: a running acquisition refuses a refresh, while a running
// kinetic measurement is aborted and the refresh tried again.
constexpr int kAcquisitionKind = 4096;
constexpr int kKineticMeasurementKind = 8192;

// Tests both ends of the name, ignoring case: "Grid 4x6" and "Subgrid" count as grids, "My grid 2"
// does not.
bool isGridShape(const QString& strShape)
{
    const QString s = strShape.toLower();
    return s.startsWith(QLatin1String("grid")) || s.endsWith(QLatin1String("grid"));
}

/// The ROIs a kinetic acquisition is measured and listed by: background, measurement (no grids)
/// and mirror ROIs, each in the ROI manager's order; \a bBackgroundFirst puts the backgrounds first.
QStringList kineticRoiNames(CHXSDataset* pDataset, bool bBackgroundFirst)
{
    QStringList lstNames;
    CROIManager* pManager = pDataset ? pDataset->roiManager() : nullptr;
    if (!pManager)
        return lstNames;
    QStringList lstMeasurement;
    QStringList lstBkg;
    QStringList lstMirror;
    pManager->getAllMeasurementROINamesExceptGridROI(&lstMeasurement);
    pManager->getAllBkgROINames(&lstBkg);
    pManager->getAllMirrorROINames(&lstMirror);
    // Mirror ROIs come last either way. With one ROI of each kind, true gives background,
    // measurement, mirror and false gives measurement, background, mirror.
    lstNames = bBackgroundFirst ? lstBkg + lstMeasurement : lstMeasurement + lstBkg;
    return lstNames + lstMirror;
}

} // namespace

// Uses the same order as the kinetic ROI box, measurement ROIs first.
QStringList CHXSROIMeasurementsDlg::kineticPlotRoiNames(CHXSDataset* pDataset)
{
    return kineticRoiNames(pDataset, false);
}

// Rebuilds the acquisition list from the loaded kinetic datasets that have ROI data, adds or
// removes the two kinetic tabs to match, and reloads the table. With bKeep the earlier acquisition
// and ROI are chosen again if they still exist, otherwise the first ones.
void CHXSROIMeasurementsDlg::loadKineticROIDetails(bool bKeep)
{
    const QString strClick = m_pKineticClickNoCB->currentText();
    const QString strRoi = m_pKineticROINameCB->currentText();
    m_pKineticClickNoCB->clear();
    m_pKineticROINameCB->clear();
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : lstDatasets) {
        if (pDataset && pDataset->IsKineticData() && pDataset->hasROIData())
            m_pKineticClickNoCB->addItem(pDataset->getClickNumber());
    }
    if (m_pKineticClickNoCB->count() == 0) {
        // The two pages come and go together. removeTab() does not delete a page, so the pointers
        // can be used again once a kinetic acquisition is loaded.
        for (QWidget* pPage : {m_pKineticROIMeas, m_pKineticROIPlotData}) {
            const int nIndex = m_pTabWidget->indexOf(pPage);
            if (nIndex >= 0)
                m_pTabWidget->removeTab(nIndex);
        }
        // Without an acquisition left, the curves and the plot's ROI list have to be emptied too,
        // as this path returns before the update at the end.
        m_pKineticPlot->clear();
        m_pKineticPlot->update();
        updateKineticROIPlotList();
        return;
    }
    if (!isTabPresent(m_pKineticROIMeas))
        m_pTabWidget->addTab(m_pKineticROIMeas, tr("Kinetic ROI Measurements"));
    if (!isTabPresent(m_pKineticROIPlotData))
        m_pTabWidget->addTab(m_pKineticROIPlotData, tr("Plot Kinetic ROI Measurements"));
    if (bKeep) {
        const int nClick = m_pKineticClickNoCB->findText(strClick, Qt::MatchExactly | Qt::MatchCaseSensitive);
        m_pKineticClickNoCB->setCurrentIndex(nClick >= 0 ? nClick : 0);
        {
            // Refilling the ROI box would emit change signals for passing selections. The blocker
            // ends with this scope, before the earlier ROI is chosen again; the direct call inside
            // still fills the table for the first ROI.
            const QSignalBlocker blocker(m_pKineticROINameCB);
            onKineticClickNoCBChanged(m_pKineticClickNoCB->currentIndex());
        }
        const int nRoi = m_pKineticROINameCB->findText(strRoi, Qt::MatchExactly | Qt::MatchCaseSensitive);
        m_pKineticROINameCB->setCurrentIndex(nRoi >= 0 ? nRoi : 0);
        // Called directly, since setting an index the box already has emits nothing.
        onKineticROINameCBChanged(m_pKineticROINameCB->currentText());
    } else {
        m_pKineticClickNoCB->setCurrentIndex(0);
        m_pKineticROINameCB->setCurrentIndex(0);
        onKineticClickNoCBChanged(0);
    }
    updateKineticROIPlotList();
}

// An acquisition that cannot be found leaves the ROI names as they are; the table is reloaded in
// both cases unless the ROI box is empty.
void CHXSROIMeasurementsDlg::onKineticClickNoCBChanged(int nIndex)
{
    if (CHXSDataset* pDataset = CHXSDataset::getDataset(m_pKineticClickNoCB->itemText(nIndex))) {
        m_pKineticROINameCB->clear();
        m_pKineticROINameCB->addItems(kineticRoiNames(pDataset, false));
    }
    onKineticROINameCBChanged(m_pKineticROINameCB->currentText());
}

// An empty or unknown name falls back to the first ROI. This must happen before the load, which
// reads the name from the box and not from the argument.
void CHXSROIMeasurementsDlg::onKineticROINameCBChanged(const QString& strRoi)
{
    if (m_pKineticROINameCB->count() == 0)
        return;
    if (strRoi.isEmpty() || m_pKineticROINameCB->findText(strRoi, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_pKineticROINameCB->setCurrentIndex(0);
    loadKineticMeasurementInfo();
}

// The index is not passed on; the load reads the frame box itself.
void CHXSROIMeasurementsDlg::onKineticFrameCBChanged(int)
{
    loadKineticMeasurementInfo();
}

// Empties the table and fills it with the display rows of the chosen acquisition and ROI, one
// table row per frame that passes the filter. Column 0 holds the frame label, the others the
// selected catalogue columns.
void CHXSROIMeasurementsDlg::loadKineticMeasurementInfo()
{
    if (!m_pRoiMeasurementManager)
        return;
    // The two lists belong together: a display row points to its record by index into the second
    // one, so both are fetched before the rows are walked.
    const QList<CMeasurementInfoForDisplay*> lstDisplay = m_pRoiMeasurementManager->getKineticMeasurementInfoListForDisplay();
    const QList<CRoiMeasurementInfo*> lstRecords = m_pRoiMeasurementManager->getKineticRoiMeasInfoList();
    // The rows go in with sorting off (a sorted table moves a row while it is filled); the header
    // sorts on a click again afterwards, and the fill itself leaves the rows in its order.
    // The table's own request counts (a hidden table holds its sorting back until it is shown).
    struct SortingBack {
        CHXSSortingTable* pTable;
        bool bSorting;
        // The destructor runs on every way out, including the return when no dataset is found, so
        // sorting cannot stay off by accident.
        ~SortingBack()
        {
            if (!bSorting)
                return;
            // Enabling sorting sorts at once by the header's indicator. Setting the indicator to
            // -1 first means no column, which keeps the rows in fill order.
            pTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
            pTable->setSortingEnabled(true);
        }
    } sortingBack{m_pKineticROIMeasTW, m_pKineticROIMeasTW->isSortingRequested()};
    m_pKineticROIMeasTW->setSortingEnabled(false);
    m_pKineticROIMeasTW->clearContents();
    // clearContents() keeps the rows, so the count is set to 0 as well. Doing this before the
    // dataset lookup leaves an empty table when there is no acquisition.
    m_pKineticROIMeasTW->setRowCount(0);
    const QString strClick = m_pKineticClickNoCB->currentText();
    const QString strRoi = m_pKineticROINameCB->currentText();
    CHXSDataset* pDataset = strClick.isEmpty() ? nullptr : CHXSDataset::getDataset(strClick);
    if (!pDataset)
        return;
    const int nFrameCount = pDataset->getTotalLuminKineticFrames(true);
    const QString strEmGain = measEmGainText(pDataset->getClickInfo());
    const bool bOverlay = pDataset->isKineticOverlayDataset();
    const bool bCurrentOnly = m_pMeasureKinFrameComboBox->currentIndex() == 0;
    const int nSpanFirst = pDataset->getKineticDataInfo().iSpanFirst;
    const int nCurrent = pDataset->currentLuminKineticFrame();
    bool bKineticRoi = false;
    if (CROIManager* pRois = pDataset->roiManager())
        bKineticRoi = pRois->getKineticROIObjectList().contains(strRoi);
    // Rows measured on one of these layers are shown at any current frame, unless the chosen ROI
    // is in the manager's kinetic ROI list.
    const QStringList lstLayersAnyFrame = {getImageTypeString(tag_eimagetype(5)), getImageTypeString(tag_eimagetype(9)),
                                           getImageTypeString(tag_eimagetype(8))};

    QList<int> lstIds;
    const int nCount = std::min(giMaxMeasurementColums, kMeasCatalogueRows);
    // Starts at 1: id 0 gets no column from this list, and table column 0 is taken by the frame
    // label.
    for (int id = 1; id < nCount; ++id) {
        if (gsRoiMeasurements[id].nSelected)
            lstIds << id;
    }
    const Qt::ItemFlags eFlags = QTableWidgetItem().flags() & ~Qt::ItemIsEditable;
    for (CMeasurementInfoForDisplay* pRow : lstDisplay) {
        if (!pRow || pRow->m_bMarkedForDeletion)
            continue;
        if (pRow->m_strClickNumber.compare(strClick, Qt::CaseInsensitive) != 0
            || pRow->m_strROIName.compare(strRoi, Qt::CaseInsensitive) != 0)
            continue;
        const int nIndex = pRow->m_iRoiMeasurementListIndex;
        // An index outside the record list gives null, and the row is skipped below instead of
        // reading past the end.
        const CRoiMeasurementInfo* pRecord = nIndex >= 0 && nIndex < lstRecords.size() ? lstRecords.at(nIndex) : nullptr;
        if (!pRecord || isGridShape(pRecord->m_strShape))
            continue;
        const int f = pRow->m_nFrameNumber;
        if (bCurrentOnly) {
            bool bShown = false;
            if (!bKineticRoi) {
                for (const QString& strLayer : lstLayersAnyFrame)
                    bShown = bShown || pRecord->m_strImageLayer.compare(strLayer, Qt::CaseInsensitive) == 0;
            }
            if (!bOverlay)
                bShown = bShown || f == nSpanFirst + nCurrent;
            else
                bShown = bShown || (f % 2 == 0 ? f == nSpanFirst + nCurrent : f == nSpanFirst + nCurrent + 1);
            if (!bShown)
                continue;
        }
        // The row is added only after all filters have passed, so skipped records leave no blank
        // lines.
        const int r = m_pKineticROIMeasTW->rowCount();
        m_pKineticROIMeasTW->setRowCount(r + 1);
        // Overlay pairs share one label: frames 4 and 5 both give n = 2 and are labelled as 3.
        // Otherwise frame 4 is labelled as 5.
        const int n = bOverlay ? f / 2 : f;
        auto* pLabel = new CHXSRoiMeasTableItem(measFrameLabel(n + 1, nFrameCount));
        pLabel->setFlags(eFlags);
        m_pKineticROIMeasTW->setItem(r, 0, pLabel);
        // Sized to the table, not to lstIds, so columns without a selected id stay null in the
        // list given to linkRow().
        QVector<CHXSRoiMeasTableItem*> lstCells(m_pKineticROIMeasTW->columnCount(), nullptr);
        lstCells[0] = pLabel;
        CClickInfoRecForMeasurement* pClick =
            m_pRoiMeasurementManager->getClickRecordForClickNo(pRow->m_strClickNumber, false, nullptr);
        // Table column k shows lstIds[k - 1], so the columns must already stand in ascending id
        // order. The second bound stops the loop if the table has fewer columns than there are
        // selected ids.
        for (int k = 1; k <= lstIds.size() && k < m_pKineticROIMeasTW->columnCount(); ++k) {
            const int id = lstIds.at(k - 1);
            auto* pItem = new CHXSRoiMeasTableItem(
                measKineticCellText(id, *pRow, pRecord, pClick, gsRoiMeasurements[id].strColumnName, strEmGain));
            pItem->setFlags(eFlags);
            m_pKineticROIMeasTW->setItem(r, k, pItem);
            lstCells[k] = pItem;
        }
        // Linked only when all cells of the row exist, so the list holds each item made for it.
        CHXSRoiMeasTableItem::linkRow(lstCells);
    }
    m_pKineticROIMeasTW->resizeRowsToContents();
}

// Also the target of the retry timer in refreshKineticMeasurements(), so the acquisition check is
// made again on each retry. m_bRefreshing is true only during the call, and
// measureKineticOnRefresh() relies on that.
void CHXSROIMeasurementsDlg::onRefreshKineticMeasurementsClicked()
{
    if (CHXProcess::isProcessInProgress(kAcquisitionKind)) {
        postLogEntry(tr("Kinetic ROI measurements cannot be done when acquisition is in progress"), 2);
        return;
    }
    m_bRefreshing = true;
    refreshKineticMeasurements();
    m_bRefreshing = false;
}

// Does nothing unless a refresh is under way and the kinetic table is the page in front. The wait
// cursor is set and restored in pairs, even when nothing gets measured.
void CHXSROIMeasurementsDlg::measureKineticOnRefresh()
{
    if (!m_bRefreshing || currentTabPage() != m_pKineticROIMeas)
        return;
    const QString strClick = m_pKineticClickNoCB->currentText();
    if (strClick.isEmpty() || m_pKineticROINameCB->currentText().isEmpty())
        return;
    CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    if (pDataset && pDataset->IsKineticData()) {
        const hxtoolkit::CloseBlock oBlock(tr("the kinetic ROI measurement"));
        if (!CHXProcess::isProcessInProgress(kKineticMeasurementKind)) {
            QMap<QString, QMap<double, CRoiMeasurementInfo*>> oFresh;
            pDataset->MeasureKineticROIAndMakeMeasRecords(kineticRoiNames(pDataset, true), HXS_MEASURE_REFRESH_FRAME,
                                                          QString(), &oFresh, HXS_UPDATE_CLICK_ALWAYS);
            // The map lives only in this block, so its records are handed over to the plot before
            // it goes.
            takePlotRecords(oFresh);
        }
    }
    CHXUtilityFns::restoreCursor();
}

// Measures the chosen acquisition again and then reloads the tables. With no acquisition or ROI
// chosen, it skips the measuring and only reloads.
void CHXSROIMeasurementsDlg::refreshKineticMeasurements()
{
    const QString strClick = m_pKineticClickNoCB->currentText();
    if (!strClick.isEmpty() && !m_pKineticROINameCB->currentText().isEmpty()) {
        CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
        if (CHXProcess::isProcessInProgress(kKineticMeasurementKind)) {
            // The running measurement holds the store: stop it and come back shortly.
            CHXProcess::abortProcess();
            CHXUtilityFns::restoreCursor();
            hxtoolkit::processEvents();
            // The retry is posted instead of waiting here, so the aborted measurement can unwind
            // first. If it is still running after 30 ms, the next call aborts and posts again. The
            // return skips the reloads, which the retry then does.
            QTimer::singleShot(30, this, SLOT(onRefreshKineticMeasurementsClicked()));
            return;
        }
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
        if (pDataset && pDataset->IsKineticData()) {
            if (CROIManager* pRois = pDataset->roiManager())
                pRois->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
            const hxtoolkit::CloseBlock oBlock(tr("the kinetic ROI measurement"));
            // The same test of the box as in loadKineticMeasurementInfo(), so the frames asked for
            // here agree with the rows shown there.
            const eMeasureKineticFrame eFrames = m_pMeasureKinFrameComboBox->currentIndex() == 0
                ? eMeasureKineticFrame(0) : eMeasureKineticFrame(1);
            QMap<QString, QMap<double, CRoiMeasurementInfo*>> oFresh;
            pDataset->MeasureKineticROIAndMakeMeasRecords(kineticRoiNames(pDataset, true), eFrames, QString(), &oFresh,
                                                          eUpdateClickCondition(1));
            takePlotRecords(oFresh);
        }
        CHXUtilityFns::restoreCursor();
    }
    // Columns come first because the loaders fill cells by column position; rearranging waits
    // until the tables are filled.
    loadMeasurementColumns();
    loadMeasurementInfo(m_pROIMeasTW);
    loadKineticROIDetails(true);
    // Still needed after the line above: when no kinetic acquisition is left,
    // loadKineticROIDetails() returns early without touching the table, and this call empties it.
    loadKineticMeasurementInfo();
    loadVexaMeasurementInfo();
    rearrangeColumnsAccordingToSettings(m_pMeasurementsTypesCB->currentText());
}
