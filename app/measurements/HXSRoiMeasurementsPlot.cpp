// The ROI Measurements window's kinetic plot tab (the tree of kinetic acquisitions and their ROIs,
// the unit and statistic, measuring and drawing one line per ticked ROI against frame time), the
// plot data both plots share, and copying and exporting the plot of the current plot tab.
//
// The plot data holds copies of the measured records: the measurement store frees its records when
// ROIs are measured again or datasets close, and a plot drawn later must not read freed records.

#include "measurements/HXSRoiMeasurementsDlg.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementValues.h"
#include "measurements/HXSRoiMeasItems.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/views/HXSImageExporter.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr int kAcquisitionKind = 4096;
// Covers bits 0 to 19 and therefore also the acquisition value 4096, which is bit 12. This is why
// yieldToRunningMeasurement asks about acquisitions separately.
constexpr int kAnyLongProcess = 0xFFFFF;

// The key identifies a series in m_oPlotDataMap and is also the name of its line in the kinetic
// plot. updateKineticROIPlotList splits it again at the first comma, so the separator here and the
// split there have to change together.
QString plotKey(const QString& strClick, const QString& strRoi)
{
    return strClick + QStringLiteral(" , ") + strRoi;
}

} // namespace

// ---- Plot data shared by both plots ----------------------------------------------------------

void CHXSROIMeasurementsDlg::takePlotRecords(QMap<QString, QMap<double, CRoiMeasurementInfo*>>& oFresh)
{
    // Records the store still holds belong to it and must not be deleted here. Their addresses are
    // collected before anything is freed.
    QSet<const CRoiMeasurementInfo*> setStored;
    if (CRoiMeasurementManager* pStore = CRoiMeasurementManager::getRoiMeasurementManager()) {
        for (const CRoiMeasurementInfo* p : pStore->getKineticRoiMeasInfoList())
            setStored.insert(p);
        for (const CRoiMeasurementInfo* p : pStore->getRoiMeasInfoList())
            setStored.insert(p);
    }
    // A set, so that a record listed under several keys or times is deleted once.
    QSet<CRoiMeasurementInfo*> setOwned;
    for (auto it = oFresh.cbegin(); it != oFresh.cend(); ++it) {
        for (auto jt = it->cbegin(); jt != it->cend(); ++jt) {
            if (!jt.value())
                continue;
            // Stores a copy of the record. A frame time already in the series gets the new values,
            // and the other times stay, so a series can be completed over several measurements.
            m_oPlotDataMap[it.key()].insert(jt.key(), *jt.value());
            if (!setStored.contains(jt.value()))
                setOwned.insert(jt.value());
        }
    }
    // Runs after the loop because a record may be met more than once while copying. The caller's
    // map is then cleared, since its pointers may now be dangling.
    qDeleteAll(setOwned);
    oFresh.clear();
}

bool CHXSROIMeasurementsDlg::dropStalePlotSeries(const QString& strKey, int nUnit, const QString& strUnit,
                                                 CHXSDataset* pDataset, const QString& strRoi)
{
    // A series that is missing or empty has nothing to drop and counts as not stale.
    const auto it = m_oPlotDataMap.constFind(strKey);
    if (it == m_oPlotDataMap.cend() || it->isEmpty())
        return false;
    // The first record stands for the whole series: if it was measured in another unit, all frames
    // are dropped, so that one line never mixes units.
    bool bDrop = it->first().m_sStats.eUnit != nUnit;
    if (!bDrop && pDataset && pDataset->roiManager()) {
        CROIBase* pRoi = nullptr;
        pDataset->roiManager()->getROI(strRoi, pRoi);
        const int nDisplay = static_cast<int>(pDataset->getUnit());
        // A changed ROI makes its series stale only if the chosen unit is the one the dataset is
        // displayed in. The range check on nDisplay comes before the table lookup because the unit
        // is used as an index and only 0 to 3 are accepted.
        bDrop = pRoi && pRoi->isROIDirty() && (pRoi->getObjectType() & 0xF) != 3 && nDisplay >= 0 && nDisplay < 4
                && strUnit.compare(PLConstants::strIntensityCalibrationValues[nDisplay], Qt::CaseInsensitive) == 0;
    }
    if (bDrop)
        m_oPlotDataMap.remove(strKey);
    return bDrop;
}

// A missing record counts as 0, so callers need not test for null.
float CHXSROIMeasurementsDlg::getROIMeasurementValue(const CRoiMeasurementInfo* pRecord, int nId)
{
    return pRecord ? measPlotValue(*pRecord, nId) : 0.0f;
}

// Returns false and leaves the chooser empty when the unit is unknown to measPlotUnit. Callers use
// the result to decide whether to go on.
bool CHXSROIMeasurementsDlg::fillStatisticChooser(QComboBox* pChooser, const QString& strUnit)
{
    // Must be read before clear(), which also discards the current text.
    const QString strPrevious = pChooser->currentText();
    pChooser->clear();
    const int nUnit = measPlotUnit(strUnit);
    if (nUnit < 0)
        return false;
    // The catalogue holds five statistics per unit in consecutive rows from TOTAL_COUNTS. Unit 2,
    // for example, takes the rows TOTAL_COUNTS + 10 to TOTAL_COUNTS + 14. Reordering those rows
    // would fill the chooser with the wrong names.
    for (int id = TOTAL_COUNTS + 5 * nUnit; id < TOTAL_COUNTS + 5 * nUnit + 5; ++id)
        pChooser->addItem(gsRoiMeasurements[id].strColumnName.simplified());
    // Keeps the statistic the user had if the new unit offers the same name, and otherwise falls
    // back to the first of the five.
    const int nIndex = strPrevious.isEmpty() ? 0 : pChooser->findText(strPrevious, Qt::MatchExactly | Qt::MatchCaseSensitive);
    pChooser->setCurrentIndex(nIndex >= 0 ? nIndex : 0);
    return true;
}

// The way back from a name shown by fillStatisticChooser to its catalogue row. Both simplify the
// white space of the column name, without which names containing line breaks or double spaces
// would not match. Gives -1 for an unknown name.
int CHXSROIMeasurementsDlg::plotStatisticId(const QString& strStatistic)
{
    for (int id = TOTAL_COUNTS; id < TOTAL_DARK_CHARGE; ++id) {
        if (gsRoiMeasurements[id].strColumnName.simplified().compare(strStatistic, Qt::CaseInsensitive) == 0)
            return id;
    }
    return -1;
}

// plstLabels is either null or points to at least three strings, which are passed on with the
// points. vecY needs as many values as vecX, since only the size of vecX is passed.
void CHXSROIMeasurementsDlg::addPlotLine(CHXSXYPlot* pPlot, const QString& strName, const QVector<float>& vecX,
                                         const QVector<float>& vecY, const QStringList* plstLabels)
{
    // A line needs two points; a single point draws nothing.
    if (vecX.size() < 2)
        return;
    const bool bAdded = plstLabels
        ? pPlot->addDataLine(strName, vecX.constData(), vecY.constData(), plstLabels[0], plstLabels[1], plstLabels[2],
                             vecX.size())
        : pPlot->addDataLine(strName, vecX.constData(), vecY.constData(), vecX.size());
    if (!bAdded)
        return;
    DISPLAY_SETTINGS oSettings;
    // The number of plots is read after the line was added, so the new line is part of the count
    // that picks its colour.
    oSettings.m_oLineColor = QColor(measPlotLineColour(pPlot->getNumberOfPlots()));
    pPlot->setDisplaySettings(strName, oSettings);
}

// ---- The kinetic plot tab --------------------------------------------------------------------

void CHXSROIMeasurementsDlg::updateKineticROIPlotList()
{
    // The new map is built beside the old one, because the ticks of ROIs that still exist are
    // carried over from the old map before it is replaced.
    QMap<QString, QMap<QString, bool>> mapNew;
    QSet<QString> setKeys;
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : lstDatasets) {
        if (!pDataset || !pDataset->IsKineticData())
            continue;
        const QString strClick = pDataset->getClickNumber();
        QMap<QString, bool> mapEntry;
        if (pDataset->hasROIData()) {
            // An acquisition that was not listed before starts with all its ROIs unticked, and its
            // keys do not enter setKeys, so plot data left under the same click number is dropped
            // below.
            const bool bListed = m_oKineticPlotROIMap.contains(strClick);
            const QMap<QString, bool> mapOld = m_oKineticPlotROIMap.value(strClick);
            for (const QString& strName : kineticPlotRoiNames(pDataset)) {
                mapEntry.insert(strName, bListed && mapOld.value(strName, false));
                if (bListed)
                    setKeys.insert(plotKey(strClick, strName));
            }
        }
        mapNew.insert(strClick, mapEntry);
    }
    // With no dataset loaded at all the plot data is left as it is. The loop walks over a copy of
    // the keys, so entries can be removed on the way.
    if (!lstDatasets.isEmpty()) {
        for (const QString& strKey : m_oPlotDataMap.keys()) {
            if (!setKeys.contains(strKey))
                m_oPlotDataMap.remove(strKey);
        }
    }
    m_oKineticPlotROIMap = mapNew;

    bool bRemoved = false;
    for (const QString& strLine : m_pKineticPlot->getPlotList()) {
        // A line is named by its plot key: the click number, " , " and the ROI name.
        const int nCut = strLine.indexOf(QLatin1Char(','));
        // For "K1 , ROI 2" the comma is at index 3: the left part gives "K1" and the rest "ROI 2"
        // once the spaces are trimmed. Without a comma nCut is -1, left() returns the whole text
        // and the ROI name is empty.
        const QString strClick = strLine.left(nCut).simplified();
        const QString strRoi = nCut < 0 ? QString() : strLine.mid(nCut + 1).simplified();
        CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
        if (!pDataset || !kineticPlotRoiNames(pDataset).contains(strRoi)) {
            m_pKineticPlot->removeDataLine(strLine);
            bRemoved = true;
        }
    }
    if (bRemoved)
        m_pKineticPlot->update();
    // Comes last because the tree is built from the map replaced above.
    updateTreeWidget();
}

void CHXSROIMeasurementsDlg::updateTreeWidget()
{
    const QString strUnit = m_pPlotMeasurementsTypesCB->currentText();
    // Acquisitions no longer listed leave the tree, also when none is listed any more.
    for (int i = m_pTreeWidget->topLevelItemCount() - 1; i >= 0; --i) {
        if (!m_oKineticPlotROIMap.contains(m_pTreeWidget->topLevelItem(i)->text(0)))
            delete m_pTreeWidget->takeTopLevelItem(i);
    }
    for (auto it = m_oKineticPlotROIMap.cbegin(); it != m_oKineticPlotROIMap.cend(); ++it) {
        const QString& strClick = it.key();
        CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
        // An acquisition that cannot be shown in the chosen unit leaves the tree but stays in the
        // map. When a suitable unit is chosen again it gets a new item, expanded and with its ROIs
        // unticked.
        if (pDataset && !pDataset->getApplicableConvUnits().contains(strUnit)) {
            for (int i = m_pTreeWidget->topLevelItemCount() - 1; i >= 0; --i) {
                if (m_pTreeWidget->topLevelItem(i)->text(0) == strClick)
                    delete m_pTreeWidget->takeTopLevelItem(i);
            }
            continue;
        }
        const QStringList lstNames = it->keys();
        QTreeWidgetItem* pTop = nullptr;
        bool bExact = false;
        for (int i = 0; i < m_pTreeWidget->topLevelItemCount(); ++i) {
            QTreeWidgetItem* pItem = m_pTreeWidget->topLevelItem(i);
            bExact = bExact || pItem->text(0) == strClick;
            if (!pTop && pItem->text(0).compare(strClick, Qt::CaseInsensitive) == 0)
                pTop = pItem;
        }
        if (!bExact)
            pTop = new CHXSRoiMeasTreeItem(m_pTreeWidget, QStringList(strClick));
        syncRoiChildren(pTop, lstNames);
        // Only an acquisition new to the tree opens; one the user collapsed stays collapsed.
        if (!bExact)
            pTop->setExpanded(true);
    }
    m_pTreeWidget->update();
}

void CHXSROIMeasurementsDlg::syncRoiChildren(QTreeWidgetItem* pTop, const QStringList& lstNames)
{
    // Children that are still wanted are kept rather than rebuilt, so the user's ticks on them
    // survive. Only missing names get a new child.
    QSet<QString> setPresent;
    for (int i = pTop->childCount() - 1; i >= 0; --i) {
        const QString strText = pTop->child(i)->text(0);
        if (lstNames.contains(strText))
            setPresent.insert(strText);
        else
            delete pTop->takeChild(i);
    }
    for (const QString& strName : lstNames) {
        if (setPresent.contains(strName))
            continue;
        auto* pChild = new CHXSRoiMeasTreeItem(pTop, QStringList(strName));
        // The child can be ticked but not selected, as Qt::ItemIsSelectable is left out;
        // onTreeItemClicked selects the acquisition above it instead.
        pChild->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        pChild->setCheckState(0, Qt::Unchecked);
    }
    // New children are appended at the end, so the order has to be restored after each update.
    pTop->sortChildren(0, Qt::AscendingOrder);
}

// The unit decides both which statistics are offered and which acquisitions appear. With an
// unknown unit the tree is left as it was.
void CHXSROIMeasurementsDlg::onPlotMeasurmentsTypesComboActivate(const QString&)
{
    if (fillStatisticChooser(m_pKineticROIMeasurementCombo, m_pPlotMeasurementsTypesCB->currentText()))
        updateTreeWidget();
}

void CHXSROIMeasurementsDlg::onTreeItemClicked(QTreeWidgetItem* pItem, int)
{
    // Top-level items have no parent and need no help here, since the tree selects them itself.
    if (pItem && pItem->parent())
        pItem->parent()->setSelected(true);
}

QStringList CHXSROIMeasurementsDlg::tickedRois(QTreeWidget* pTree, const QString& strTop)
{
    QTreeWidgetItem* pTop = nullptr;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        if (pTree->topLevelItem(i)->text(0).compare(strTop, Qt::CaseInsensitive) == 0)
            pTop = pTree->topLevelItem(i);
    }
    // Stays empty when no acquisition matches strTop or none of its ROIs is ticked.
    QStringList lstTicked;
    for (int i = 0; pTop && i < pTop->childCount(); ++i) {
        if (pTop->child(i)->checkState(0) == Qt::Checked)
            lstTicked << pTop->child(i)->text(0);
    }
    return lstTicked;
}

// When this returns true the caller must return at once: a process was told to stop, and
// pszRetrySlot will run the whole action again. It has to be a SLOT() text naming a slot of this
// window without parameters.
bool CHXSROIMeasurementsDlg::yieldToRunningMeasurement(const char* pszRetrySlot)
{
    // Any running long process is stopped before the plot measures; an acquisition never is.
    if (!CHXProcess::isProcessInProgress(kAnyLongProcess) || CHXProcess::isProcessInProgress(kAcquisitionKind))
        return false;
    CHXProcess::abortProcess();
    // Serving events gives the aborted process a chance to end. The retry then comes from the
    // event loop after 10 ms, when the caller has returned, and does not happen if the window has
    // been destroyed by then.
    hxtoolkit::processEvents();
    QTimer::singleShot(10, this, pszRetrySlot);
    return true;
}

// Measures the acquisitions in the tree one after another and redraws after each, so lines appear
// as soon as their data is there. An abort ends the run, but the lines measured until then stay.
void CHXSROIMeasurementsDlg::onPlotROIButtonClicked()
{
    // The click numbers are copied, not the item pointers, because the yield below serves events
    // and the tree may change meanwhile.
    QStringList lstClicks;
    for (int i = 0; i < m_pTreeWidget->topLevelItemCount(); ++i)
        lstClicks << m_pTreeWidget->topLevelItem(i)->text(0);
    if (yieldToRunningMeasurement(SLOT(onPlotROIButtonClicked())))
        return;
    const QString strUnit = m_pPlotMeasurementsTypesCB->currentText();
    const int nUnit = measPlotUnit(strUnit);
    if (nUnit < 0)
        return;
    // Grows over all acquisitions. Each redraw clears the plot, so it needs the keys of the
    // earlier acquisitions as well as the current ones.
    QStringList lstKeys;
    for (const QString& strClick : qAsConst(lstClicks)) {
        // Looked up again by number for each round, so a dataset that has been closed is skipped.
        CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
        if (!pDataset)
            continue;
        const QStringList lstTicked = tickedRois(m_pTreeWidget, strClick);
        for (const QString& strRoi : lstTicked) {
            const QString strKey = plotKey(strClick, strRoi);
            // Has to happen before measuring: new records are merged into an existing series by
            // time, so old frames in another unit would otherwise remain among the new ones.
            dropStalePlotSeries(strKey, nUnit, strUnit, pDataset, strRoi);
            lstKeys << strKey;
        }
        // Starts as aborted, so a window that is no longer visible ends the run without measuring
        // further.
        int nStatus = HXS_PROCESS_ABORTED;
        // Closing is blocked during the measurement and must be allowed again on every path, which
        // is why the abort check returns only after the second call.
        CHXUtilityFns::setCanClose(false);
        if (isVisible()) {
            m_bPlotMeasuring = true;
            QMap<QString, QMap<double, CRoiMeasurementInfo*>> oFresh;
            nStatus = pDataset->MeasureKineticROIAndMakeMeasRecords(lstTicked, HXS_MEASURE_ALL_FRAMES, strUnit, &oFresh,
                                                                    HXS_UPDATE_CLICK_IF_DISPLAY_UNIT);
            m_bPlotMeasuring = false;
            // Takes over the measured records and empties oFresh. It must run before the redraw,
            // which reads m_oPlotDataMap and not oFresh.
            takePlotRecords(oFresh);
            onSelectPlotKineticROIData(lstKeys);
        }
        CHXUtilityFns::setCanClose(true);
        if (nStatus == HXS_PROCESS_ABORTED)
            return;
    }
}

void CHXSROIMeasurementsDlg::onSelectPlotKineticROIData(QStringList lstKeys)
{
    const QString strStatistic = m_pKineticROIMeasurementCombo->currentText();
    const int nId = plotStatisticId(strStatistic);
    m_pKineticPlot->clear();
    for (const QString& strKey : qAsConst(lstKeys)) {
        // A key without data gives an empty series, for which addPlotLine draws nothing.
        const PlotSeries oSeries = m_oPlotDataMap.value(strKey);
        QVector<float> vecX;
        QVector<float> vecY;
        // QMap runs through its keys in ascending order, so the points are already sorted by frame
        // time.
        for (auto it = oSeries.cbegin(); it != oSeries.cend(); ++it) {
            vecX << static_cast<float>(it.key());
            vecY << measPlotValue(it.value(), nId);
        }
        m_pKineticPlot->setTitle(strStatistic + tr(" Vs Time"));
        m_pKineticPlot->setXAxisLabel(tr("Time (secs)"));
        m_pKineticPlot->setYAxisLabel(strStatistic);
        m_pKineticPlot->showLegend(true);
        addPlotLine(m_pKineticPlot, strKey, vecX, vecY, nullptr);
        m_pKineticPlot->update();
    }
}

// ---- Copy and export of the current plot -----------------------------------------------------

CHXSXYPlot* CHXSROIMeasurementsDlg::currentPlot() const
{
    // On any tab other than m_pPlotMeasurement the kinetic plot is taken, so copy and export
    // always have a plot to work on.
    return currentTabPage() == m_pPlotMeasurement ? m_pVexaPlot : m_pKineticPlot;
}

void CHXSROIMeasurementsDlg::onCopyROIPlotData()
{
    QGuiApplication::clipboard()->setImage(currentPlot()->getPrintImage(), QClipboard::Clipboard);
}

void CHXSROIMeasurementsDlg::onExportGraphicsROIPlotData()
{
    // The filters are written in the same order as lstExtensions below; a new format needs an
    // entry in both lists.
    QStringList lstFilters = {tr("Bitmap Image (*.bmp)"), tr("JPEG Image (*.jpg)"), tr("PNG Image (*.png)"),
                              tr("Postscript Enhanced Metafile (*.eps)"), tr("Tagged Image File Format (*.tiff)")};
    CHXPreference::modifySaveFilterListByPreference(lstFilters);
    const QStringList lstExtensions = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"),
                                       QStringLiteral("eps"), QStringLiteral("tiff")};
    QString strFile;
    // Any result other than 0 ends the export before the preferred format is changed or a file is
    // written.
    if (askGraphicsFileName(strFile, lstFilters, lstExtensions) != 0)
        return;
    // The preferred format is the chosen file's suffix (a "." in a folder name is no format).
    if (!strFile.isEmpty())
        CHXPreference::setUsersPreferredFormat(QFileInfo(strFile).suffix());
    // The image is made after the dialog has closed, so it shows the plot as it is at the time of
    // saving.
    QImage oImage = currentPlot()->getPrintImage();
    CHXSImageExporter oExporter;
    const ESTATUS eStatus = oExporter.saveImage(oImage, strFile);
    if (eStatus != HXS_NO_PROBLEM)
        reportExportFailure(eStatus);
}

// strFileName carries the chosen path back to the caller, and the return value is the file
// dialog's own, with 0 meaning that the export goes on.
int CHXSROIMeasurementsDlg::askGraphicsFileName(QString& strFileName, const QStringList& lstFilters,
                                                const QStringList& lstExtensions)
{
    return CHXSFileDialog::getSaveFileName(nullptr, tr("Export Graphics"), strFileName, lstFilters, lstExtensions);
}

// Takes the status as a plain int and casts it back for the error handler, so the value passed
// must come from the same status enumeration.
void CHXSROIMeasurementsDlg::reportExportFailure(int nStatus)
{
    CHXSErrorHandler::errorMessage(this, static_cast<tag_estatus>(nStatus), QString());
}
