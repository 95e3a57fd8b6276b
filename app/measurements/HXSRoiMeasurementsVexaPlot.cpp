// The ROI Measurements window's multi-view (QRT-2) plot tab: the sequences of multi-view
// acquisitions with the ROIs all their clicks share, and one line per ticked ROI of a sequence
// against the QRT-2 angle, the image number or the acquisition time.

#include "measurements/HXSRoiMeasurementsDlg.h"

#include "measurements/HXSMeasurementValues.h"
#include "measurements/HXSRoiMeasItems.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"

#include <QSet>
#include <QTreeWidget>

namespace {

/// Whether a dataset counts for the multi-view plot: a multi-view acquisition (by the store's
/// record of its click), not kinetic, with ROIs.
bool isPlottableMultiView(CHXSDataset* pDataset)
{
    if (!pDataset || pDataset->IsKineticData() || !pDataset->hasROIData() || !pDataset->roiManager())
        return false;
    // Without a store, or without a record of the click, the dataset does not count as multi-view.
    CRoiMeasurementManager* pStore = CRoiMeasurementManager::getRoiMeasurementManager();
    const CClickInfoRecForMeasurement* pClick =
        pStore ? pStore->getClickRecordForClickNo(pDataset->getClickNumber(), false, nullptr) : nullptr;
    return pClick && pClick->m_bHasMultiViewAngle;
}

QSet<QString> toSet(const QStringList& lst)
{
    return QSet<QString>(lst.cbegin(), lst.cend());
}

} // namespace

// Works out the ROI names each loaded sequence can plot, drops cached plot data that is no longer
// wanted, sets every tick state back to false and then brings the tree in line. The handlers of
// the unit, axis and statistic choosers run it before they plot.
void CHXSROIMeasurementsDlg::updateMeasROIPlotList()
{
    m_oVexaPlotROIMap.clear();
    const QList<CHXSSequenceDataset*> lstSequences = CHXSSequenceDataset::loadedSequences();
    for (CHXSSequenceDataset* pSequence : lstSequences) {
        const QList<CHXSDataset*> lstDatasets = pSequence ? pSequence->getDatasets() : QList<CHXSDataset*>();
        // A null sequence was given an empty list above, so it is skipped here as well and
        // pSequence can be used freely below.
        if (lstDatasets.size() <= 1)
            continue;
        QSet<QString> setMeasurement;
        QSet<QString> setBackground;
        // Uses roiManager() without a test, so it may only be called for datasets that
        // isPlottableMultiView has accepted.
        auto names = [](CHXSDataset* pDataset, QSet<QString>* psetMeasurement, QSet<QString>* psetBackground) {
            QStringList lstMeasurement;
            QStringList lstBackground;
            pDataset->roiManager()->getAllMeasurementROINamesExceptGridROI(&lstMeasurement);
            pDataset->roiManager()->getAllBkgROINames(&lstBackground);
            *psetMeasurement = toSet(lstMeasurement);
            *psetBackground = toSet(lstBackground);
        };
        // Only the datasets after the last one that does not count contribute names ...
        for (CHXSDataset* pDataset : lstDatasets) {
            // Example: A has R1 and R2, B does not count, C has R1 and R3, D has R1. B empties the
            // set, C and D leave R1 and R3, and the second loop, which includes A again, cuts that
            // down to R1.
            if (isPlottableMultiView(pDataset)) {
                QSet<QString> setM, setB;
                names(pDataset, &setM, &setB);
                setMeasurement.unite(setM);
                setBackground.unite(setB);
            } else {
                setMeasurement.clear();
                setBackground.clear();
            }
        }
        // ... and every dataset that counts must hold a name for it to be listed.
        for (CHXSDataset* pDataset : lstDatasets) {
            if (!isPlottableMultiView(pDataset))
                continue;
            QSet<QString> setM, setB;
            names(pDataset, &setM, &setB);
            setMeasurement.intersect(setM);
            setBackground.intersect(setB);
        }
        // The two kinds are intersected separately before they are joined. A name that is a
        // measurement ROI in one dataset and only a background ROI in another therefore drops out
        // of both sets.
        const QSet<QString> setAll = setMeasurement | setBackground;
        if (!setAll.isEmpty())
            m_oVexaPlotROIMap.insert(pSequence->getSequenceName(), setAll);
    }

    // The multi-view plot measures every point again before drawing it, so only the kinetic
    // plot's data (of loaded kinetic acquisitions) is worth keeping.
    QSet<QString> setKinetic;
    QList<CHXSDataset*> lstLoaded;
    CHXSDataset::getAllLoadedDatasets(lstLoaded);
    for (CHXSDataset* pDataset : lstLoaded) {
        if (pDataset && pDataset->IsKineticData())
            setKinetic.insert(pDataset->getClickNumber());
    }
    // keys() returns a separate list, so entries can be removed while looping. The part of a key
    // before " , " is the click number: "C12 , ROI 1" gives "C12".
    for (const QString& strKey : m_oPlotDataMap.keys()) {
        if (!setKinetic.contains(strKey.section(QStringLiteral(" , "), 0, 0)))
            m_oPlotDataMap.remove(strKey);
    }

    m_oVexaTreeCheckMap.clear();
    // With nothing to plot, the tree and the plot are emptied here, and the tree update below is
    // not reached.
    if (m_oVexaPlotROIMap.isEmpty()) {
        m_pTreeWidget_2->clear();
        m_pVexaPlot->clear();
        m_pTreeWidget_2->update();
        m_pVexaPlot->update();
        return;
    }
    for (auto it = m_oVexaPlotROIMap.cbegin(); it != m_oVexaPlotROIMap.cend(); ++it) {
        QMap<QString, bool>& mapRois = m_oVexaTreeCheckMap[it.key()];
        for (const QString& strRoi : *it)
            mapRois.insert(strRoi, false);
    }
    updateMeasROITreeWidget();
}

// Removes sequences that have left m_oVexaTreeCheckMap, adds the new ones and keeps the items of
// the rest, so the tree is not rebuilt from nothing on each call.
void CHXSROIMeasurementsDlg::updateMeasROITreeWidget()
{
    // Runs from the last item to the first, because taking an item out shifts the indexes of those
    // after it. The taken item no longer belongs to the tree and has to be deleted here.
    for (int i = m_pTreeWidget_2->topLevelItemCount() - 1; i >= 0; --i) {
        if (!m_oVexaTreeCheckMap.contains(m_pTreeWidget_2->topLevelItem(i)->text(0)))
            delete m_pTreeWidget_2->takeTopLevelItem(i);
    }
    for (auto it = m_oVexaTreeCheckMap.cbegin(); it != m_oVexaTreeCheckMap.cend(); ++it) {
        QTreeWidgetItem* pTop = nullptr;
        bool bExact = false;
        for (int i = 0; i < m_pTreeWidget_2->topLevelItemCount(); ++i) {
            QTreeWidgetItem* pItem = m_pTreeWidget_2->topLevelItem(i);
            bExact = bExact || pItem->text(0) == it.key();
            if (!pTop && pItem->text(0).compare(it.key(), Qt::CaseInsensitive) == 0)
                pTop = pItem;
        }
        // Only an exact match of the text counts as present; a name that differs in case alone
        // still gets an item of its own.
        if (!bExact)
            pTop = new CHXSRoiMeasTreeItem(m_pTreeWidget_2, QStringList(it.key()));
        syncRoiChildren(pTop, it->keys());
        pTop->setExpanded(true);
    }
    m_pTreeWidget_2->update();
}

// Refills the statistic chooser and syncs the tree only. Unlike the handlers below, it neither
// resets the tick states nor measures.
void CHXSROIMeasurementsDlg::onPlotMeasDataTabROIMeasComboActivate(const QString&)
{
    if (fillStatisticChooser(m_pKineticROIMeasurementCombo_3, m_pPlotMeasurementsTypesCB_2->currentText()))
        updateMeasROITreeWidget();
}

void CHXSROIMeasurementsDlg::onVexaPlotMeasTabMeasTypeComboIndexChange(const QString& strUnit)
{
    if (!fillStatisticChooser(m_pKineticROIMeasurementCombo_3, strUnit))
        return;
    updateMeasROIPlotList();
    onPlotMeasROIButtonClicked();
}

// The text passed in is not used: plotting reads the axis chooser itself. The same holds for the
// statistic chooser's handler below.
void CHXSROIMeasurementsDlg::onVexaPlotMeasTabXAxisComboIndexChange(const QString&)
{
    updateMeasROIPlotList();
    onPlotMeasROIButtonClicked();
}

void CHXSROIMeasurementsDlg::onVexaPlotMeasTabROIMeasComboIndexChange(const QString&)
{
    updateMeasROIPlotList();
    onPlotMeasROIButtonClicked();
}

// For every ticked ROI, measures each dataset of its sequence again, collects the records in
// m_oPlotDataMap and has onSelectPlotMeasROIData draw them as one line. Measuring is repeated per
// ROI, so the work grows with ticked ROIs times datasets.
void CHXSROIMeasurementsDlg::onPlotMeasROIButtonClicked()
{
    // The names are copied as text first, so no tree item has to stay alive while the measuring
    // below runs.
    QStringList lstSequences;
    for (int i = 0; i < m_pTreeWidget_2->topLevelItemCount(); ++i)
        lstSequences << m_pTreeWidget_2->topLevelItem(i)->text(0);
    const QString strUnit = m_pPlotMeasurementsTypesCB_2->currentText();
    if (yieldToRunningMeasurement(SLOT(onPlotMeasROIButtonClicked())))
        return;
    // Both early returns come before the plot is cleared, so the lines already drawn stay visible.
    if (measPlotUnit(strUnit) < 0)
        return;
    m_pVexaPlot->clear();
    const QString strAxis = m_pKineticROIMeasurementCombo_2->currentText();
    for (const QString& strSequence : qAsConst(lstSequences)) {
        CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strSequence);
        if (!pSequence)
            continue;
        const QStringList lstTicked = tickedRois(m_pTreeWidget_2, pSequence->getSequenceName());
        // No line will be drawn for this sequence, so the cleared plot has to be repainted here.
        if (lstTicked.isEmpty())
            m_pVexaPlot->update();
        for (const QString& strRoi : lstTicked) {
            QStringList lstKeys;
            QString strFirstTime;
            bool bFirst = true;
            for (CHXSDataset* pDataset : pSequence->getDatasets()) {
                if (!pDataset)
                    continue;
                // The time of the sequence's first non-null dataset becomes the reference for the
                // date and time axis; the other axes pass an empty reference.
                if (bFirst) {
                    strFirstTime = pDataset->getROIMeasData(pDataset->getClickNumber(), HXS_COLUMN_DATE_TIME);
                    bFirst = false;
                }
                const QString strKey = pDataset->getClickNumber() + QStringLiteral(" , ") + strRoi;
                // Every point is measured again, so nothing of an earlier plot (another unit or
                // another x axis) may stay in the series.
                m_oPlotDataMap.remove(strKey);
                lstKeys << strKey;
                // Starts as aborted: if the window is not visible, nothing is measured and the
                // test below ends the whole plot run.
                int nStatus = HXS_PROCESS_ABORTED;
                CHXUtilityFns::setCanClose(false);
                if (isVisible()) {
                    m_bPlotMeasuring = true;
                    if (pDataset->roiManager())
                        pDataset->roiManager()->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
                    // Stays -1 when the chooser's text is none of the three axis names, which are
                    // compared with case here.
                    int nAxis = -1;
                    QString strReference;
                    if (strAxis == QLatin1String("QRT-2 Angle")) {
                        nAxis = HXS_COLUMN_MULTIVIEW_ANGLE;
                    } else if (strAxis == QLatin1String("Image Number")) {
                        nAxis = HXS_COLUMN_IMAGE_NUMBER;
                    } else if (strAxis == QLatin1String("Date - Time")) {
                        nAxis = HXS_COLUMN_DATE_TIME;
                        strReference = strFirstTime;
                    }
                    QMap<QString, QMap<double, CRoiMeasurementInfo*>> oFresh;
                    nStatus = pDataset->MeasureROIAndMakeAllMeasROIRecords(true, nAxis, &oFresh, strReference);
                    m_bPlotMeasuring = false;
                    takePlotRecords(oFresh);
                }
                // Closing is allowed again before the abort test, so that leaving early does not
                // keep it blocked.
                CHXUtilityFns::setCanClose(true);
                // Lines of ROIs finished earlier stay in the plot; the ROI being measured gets
                // none.
                if (nStatus == HXS_PROCESS_ABORTED)
                    return;
            }
            onSelectPlotMeasROIData(pSequence->getSequenceName() + QLatin1Char('_') + strRoi, lstKeys);
        }
    }
}

// Joins the cached series of all keys into one line, in key order and, within a series, by rising
// x value. A key without data yields an empty series and adds no points.
void CHXSROIMeasurementsDlg::onSelectPlotMeasROIData(QString strLineName, QStringList lstKeys)
{
    const QString strStatistic = m_pKineticROIMeasurementCombo_3->currentText();
    // A statistic text that is not known is plotted as TOTAL_COUNTS.
    int nId = plotStatisticId(strStatistic);
    if (nId < 0)
        nId = TOTAL_COUNTS;
    const QString strAxis = m_pKineticROIMeasurementCombo_2->currentText();
    const bool bAngle = strAxis.compare(QLatin1String("QRT-2 Angle"), Qt::CaseInsensitive) == 0;
    QList<QPointF> lstPoints;
    // Click number, angle and time texts, one entry per point. They must stay as long as
    // lstPoints, so whatever appends a point appends to all three.
    QStringList lstLabels[3];
    int nZero = -1;
    for (const QString& strKey : qAsConst(lstKeys)) {
        const PlotSeries oSeries = m_oPlotDataMap.value(strKey);
        for (auto it = oSeries.cbegin(); it != oSeries.cend(); ++it) {
            // Taken before the point is appended, so the size is the index that point will get.
            // With several points at 0 the last one counts.
            if (bAngle && it.key() == 0.0)
                nZero = lstPoints.size();
            lstPoints << QPointF(static_cast<float>(it.key()), measPlotValue(it.value(), nId));
            lstLabels[0] << it->m_strClickNumber;
            lstLabels[1] << it->m_strQRTAngleText;
            lstLabels[2] << it->m_strDateTimeText;
        }
        m_pVexaPlot->setTitle(strStatistic + QStringLiteral(" Vs ") + strAxis);
        m_pVexaPlot->setXAxisLabel(strAxis);
        m_pVexaPlot->setYAxisLabel(strStatistic);
        if (bAngle)
            m_pVexaPlot->setVexaPlotArea(tr("Total Area: "));
        m_pVexaPlot->setVexaPlotYAxisUnitType(m_pPlotMeasurementsTypesCB_2->currentText());
        m_pVexaPlot->showLegend(true);
    }
    // On the angle axis the line closes: the value at 0 is repeated at 360.
    if (nZero >= 0) {
        // Points at 0, 90, 180 and 270 thus become five, the last at 360 with the value and the
        // labels of the point at 0.
        const QList<QPointF> lstClosed = measClosedAngleSeries({lstPoints.at(nZero)});
        if (lstClosed.size() > 1) {
            lstPoints << lstClosed.last();
            for (QStringList& lstLabel : lstLabels)
                lstLabel << lstLabel.at(nZero);
        }
    }
    QVector<float> vecX;
    QVector<float> vecY;
    for (const QPointF& oPoint : qAsConst(lstPoints)) {
        vecX << static_cast<float>(oPoint.x());
        vecY << static_cast<float>(oPoint.y());
    }
    addPlotLine(m_pVexaPlot, strLineName, vecX, vecY, lstLabels);
    // The area text set above suits a single line only; once the plot holds a second one it is
    // emptied.
    if (m_pVexaPlot->getNumberOfPlots() > 1)
        m_pVexaPlot->setVexaPlotArea(QString());
    m_pVexaPlot->update();
}
