// The image math window: the factor k, typed or computed from an ROI measured in A and B.

#include "window/CHXSImageMathWnd.h"

#include "rules/HXImageMathRules.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementInfo.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QMenu>

namespace {

// Serves both as the menu text and as the value tested later. It has to stay lower case, because
// onSelectROIFromMenu lower-cases the picked name before comparing it.
const QString kNone = QStringLiteral("_none_");

/// The ROI names the menu offers for a dataset: background ROIs, then measurement ROIs other
/// than grids; "_none_" when there are none or the dataset is neither luminescent nor fluorescent.
QStringList roiNames(CHXSDataset* pDataset)
{
    // The result is never empty, so a submenu built from it has at least one entry to pick.
    // Picking the placeholder sets k to 1.
    QStringList lstNames;
    if (pDataset && (pDataset->isLuminescentDataset() || pDataset->isFluorescentDataset()) && pDataset->roiManager()) {
        QStringList lstBackground, lstMeasurement;
        pDataset->roiManager()->getAllBkgROINames(&lstBackground);
        pDataset->roiManager()->getAllMeasurementROINamesExceptGridROI(&lstMeasurement);
        lstNames << lstBackground << lstMeasurement;
    }
    if (lstNames.isEmpty())
        lstNames << kNone;
    return lstNames;
}

/// The total of a measurement record that k uses for the unit the ROI was picked in.
double totalForUnit(const CRoiMeasurementInfo* pRecord, tag_edisplayunit eUnit)
{
    // Radiance and radiant efficiency read the total flux, while other units, counts among them,
    // read the plain total. Both operands must be read with the same unit, or their ratio would
    // mix two different quantities.
    if (eUnit == HXS_UNIT_RADIANCE || eUnit == HXS_UNIT_RADIANT_EFFICIENCY)
        return pRecord->m_sStats.dTotalFlux;
    return pRecord->m_sStats.dTotal;
}

/// The measurement record of an ROI of a click, or null.
CRoiMeasurementInfo* measurementRecord(const QString& strClickNumber, const QString& strROIName)
{
    // The lookup takes two steps: the display row found by click and ROI name holds an index into
    // the manager's record list, and that index is range-checked before use. The returned pointer
    // still belongs to the manager, so the caller must not delete it.
    CRoiMeasurementManager* pManager = CRoiMeasurementManager::getRoiMeasurementManager();
    CMeasurementInfoForDisplay* pRow = pManager ? pManager->findMeasInfoForId(strClickNumber, strROIName) : nullptr;
    if (!pRow)
        return nullptr;
    const QList<CRoiMeasurementInfo*> lstRecords = pManager->getRoiMeasInfoList();
    const int nIndex = pRow->m_iRoiMeasurementListIndex;
    return nIndex >= 0 && nIndex < lstRecords.size() ? lstRecords.at(nIndex) : nullptr;
}

/// Keeps copies of the ROI clipboard, which every manager shares, and puts them back on
/// destruction, so computing k leaves what the user copied in place.
class RoiClipboardKeeper {
public:
    RoiClipboardKeeper()
    {
        // Copies are kept rather than the listed pointers, because the clipboard is refilled while
        // the keeper is alive. An ROI that cannot be copied is left out.
        for (CROIBase* pROI : CROIManager::getROIClipboardList())
            if (CROIBase* pCopy = CROIManager::copyObject(pROI))
                m_lstSaved << pCopy;
    }
    ~RoiClipboardKeeper()
    {
        // Clearing first removes the ROI that was put there for computing k, so the clipboard ends
        // up with just the saved copies. These are handed over to the clipboard and not deleted
        // here.
        CROIManager::clearROIClipboardList();
        for (CROIBase* pROI : m_lstSaved)
            CROIManager::addROIToClipboard(pROI);
    }
    // A copied keeper would put the same ROI pointers on the clipboard twice, so copying is ruled
    // out.
    RoiClipboardKeeper(const RoiClipboardKeeper&) = delete;
    RoiClipboardKeeper& operator=(const RoiClipboardKeeper&) = delete;

private:
    QList<CROIBase*> m_lstSaved;
};

} // namespace

// Rebuilds the menu on each call from the current picks in lists A and B, with one submenu per
// acquisition. Does nothing until both lists have a current item.
void CHXSImageMathWnd::onShowROIListPopupMenu()
{
    if (!m_pListBoxA->currentItem() || !m_pListBoxB->currentItem())
        return;
    m_pROIListMenu->clear();
    const QString strA = m_pListBoxA->currentItem()->text();
    const QString strB = m_pListBoxB->currentItem()->text();
    const auto addSubMenu = [this](const QString& strClick) {
        QMenu* pSubMenu = m_pROIListMenu->addMenu(strClick);
        for (const QString& strName : roiNames(CHXSDataset::getDataset(strClick)))
            pSubMenu->addAction(strName);
        // The connection is made per submenu because the slot finds the acquisition through
        // sender() and the submenu's title. The action itself carries nothing but the ROI name.
        connect(pSubMenu, SIGNAL(triggered(QAction*)), this, SLOT(onSelectROIFromMenu(QAction*)));
    };
    addSubMenu(strA);
    // With the same acquisition picked in both lists, a second submenu would repeat the first.
    if (!strA.contains(strB))
        addSubMenu(strB);
}

// Turns a menu pick into a click number and an ROI name for calculateKForROI. It has to run as a
// slot of a submenu: called directly, sender() is null, the title stays empty and no acquisition
// can be matched by its name.
void CHXSImageMathWnd::onSelectROIFromMenu(QAction* pAction)
{
    if (!pAction)
        return;
    const QString strName = pAction->text();
    auto* pSubMenu = qobject_cast<QMenu*>(sender());
    const QString strTitle = pSubMenu ? pSubMenu->title() : QString();
    if (strName.toLower() == kNone) {
        m_fK = 1.0f;
        m_pKLineEdit->setText(QStringLiteral("1"));
        calculateResultForChange();
        postLogEntry(QStringLiteral("There was no ROI selected to compute 'k' - setting 'k' to '1.0'"), 2);
        return;
    }
    // The title is matched against the loaded datasets without regard to case, but the list text
    // is what gets passed on, since calculateKForROI compares it with the list items. If neither
    // dataset matches, k stays as it was.
    QString strClick;
    if (m_pDatasetA && m_pDatasetA->getClickNumber().toLower() == strTitle.toLower() && m_pListBoxA->currentItem())
        strClick = m_pListBoxA->currentItem()->text();
    if (m_pDatasetB && m_pDatasetB->getClickNumber().toLower() == strTitle.toLower() && m_pListBoxB->currentItem())
        strClick = m_pListBoxB->currentItem()->text();
    if (strClick.isEmpty())
        return;
    calculateKForROI(strClick, strName);
}

// Computes k as the total of A divided by the total of B over the same ROI. The ROI exists in one
// dataset, so it is pasted into the other for the time of the measurement, then removed, and units
// and modified flags are put back.
void CHXSImageMathWnd::calculateKForROI(QString strClickNumber, QString strROIName)
{
    if (!m_pListBoxA->currentItem() || !m_pListBoxB->currentItem())
        return;
    if (strROIName == kNone) {
        m_fK = 1.0f;
        m_pKLineEdit->setText(QString::number(static_cast<double>(m_fK), 'g', 6));
        calculateResultForChange();
        return;
    }
    const QString strA = m_pListBoxA->currentItem()->text();
    const QString strB = m_pListBoxB->currentItem()->text();
    // The source is the dataset that owns the ROI and can be either operand. The flag is needed
    // again below to put the two totals back into A and B order.
    const bool bSourceIsA = strA.contains(strClickNumber);
    const QString strSource = bSourceIsA ? strA : strB;
    const QString strOther = bSourceIsA ? strB : strA;
    CHXSDataset* pSource = CHXSDataset::getDataset(strSource);
    CHXSDataset* pOther = CHXSDataset::getDataset(strOther);
    if (!pSource || !pOther || !pSource->roiManager() || !pOther->roiManager())
        return;
    // These four values are read before anything is touched, so that they can be restored after
    // the temporary ROI is gone.
    const bool bSourceModified = pSource->isModified();
    const bool bOtherModified = pOther->isModified();
    const tag_edisplayunit eUnit = pSource->getUnit();
    const tag_edisplayunit eOtherUnit = pOther->getUnit();
    CROIBase* pROI = nullptr;
    pSource->roiManager()->getROI(strROIName, pROI);
    if (!pROI)
        return;
    // From here on the flag means that a pasted copy exists in the other dataset. It is set in the
    // two-dataset branch and decides whether the cleanup removes an ROI.
    m_bComputingK = false;
    // copyROIObject takes no argument, so the ROI has to be selected beforehand.
    pSource->roiManager()->selectROI(pROI, false);
    tagROIInfo sInfo;
    pSource->roiManager()->getSelectedROIProps(&sInfo);
    pSource->roiManager()->setMeasurementInvalid(pROI);

    QString strSourceROI = strROIName;
    QString strOtherROI = strROIName;
    {
        // The keeper must be built before copyROIObject changes the shared clipboard. The inner
        // block ends its life, and so restores the clipboard, as soon as the measurement is done.
        RoiClipboardKeeper oKeeper;
        // When A and B are the same dataset nothing is pasted or measured. Both lookups then use
        // the existing record of the ROI, and the ratio comes out as 1.
        if (pSource != pOther) {
            m_bComputingK = true;
            pSource->roiManager()->copyROIObject();
            pOther->roiManager()->pasteROIObject(false);
            // Both datasets are measured in the source's unit, so the two totals can be divided by
            // each other.
            pSource->setUnit(eUnit);
            pOther->setUnit(eUnit);
            pSource->MeasureROIAndMakeMeasRecords(true);
            pOther->MeasureROIAndMakeMeasRecords(true);
            // The pasted ROI may carry another name than the original, so its name is read back
            // for the record lookup.
            pOther->roiManager()->selectLastCreatedROI();
            tagROIInfo sCopy;
            pOther->roiManager()->getSelectedROIProps(&sCopy);
            strOtherROI = sCopy.strName;
        }
    }
    const CRoiMeasurementInfo* pSourceRecord = measurementRecord(strSource, strSourceROI);
    const CRoiMeasurementInfo* pOtherRecord = measurementRecord(strOther, strOtherROI);
    const bool bRead = pSourceRecord && pOtherRecord;
    double dA = 0.0, dB = 0.0;
    if (bRead) {
        // Puts the totals in A and B order whichever side owns the ROI. With the ROI in B, a
        // source total of 2e6 and a total of 6e6 for the copy in A, dA is 6e6, dB is 2e6 and k
        // becomes 3.
        dA = totalForUnit(bSourceIsA ? pSourceRecord : pOtherRecord, eUnit);
        dB = totalForUnit(bSourceIsA ? pOtherRecord : pSourceRecord, eUnit);
    }
    // The totals are already held in dA and dB, so the records are no longer needed when the
    // pasted ROI is removed.
    if (m_bComputingK) {
        pOther->roiManager()->selectLastCreatedROI();
        pOther->roiManager()->removeROIObject();
        m_bComputingK = false;
    }
    pSource->setModified(bSourceModified);
    pOther->setModified(bOtherModified);
    pSource->setUnit(eUnit);
    if (pOther != pSource)
        pOther->setUnit(eOtherUnit);
    // This exit comes after the cleanup on purpose: with a record missing, k and its field stay
    // unchanged, but the datasets are still restored.
    if (!bRead)
        return;
    // A zero total in B falls back to a k of 1 instead of dividing by zero.
    const double dK = dB == 0.0 ? 1.0 : dA / dB;
    m_fK = static_cast<float>(dK);
    // The field shows six significant digits while m_fK keeps the float: for 2/3 the text reads
    // 0.666667.
    m_pKLineEdit->setText(QString("%1").arg(static_cast<double>(m_fK), 0, 'g', 6));
    calculateResultForChange();
}

// Takes over a k typed into the field. The number goes through formatK with the allowed range, and
// the formatted text replaces what was typed.
void CHXSImageMathWnd::onChangeValueK()
{
    bool bNumber = false;
    float fValue = m_pKLineEdit->text().toFloat(&bNumber);
    // Text that does not parse as a number, an empty field included, counts as 0 and then takes
    // the same path as a typed 0.
    if (!bNumber)
        fValue = 0.0f;
    // An unchanged k ends here, which saves recalculating the result image.
    if (fValue == m_fK)
        return;
    const QString strText =
        hximagemath::formatK(static_cast<double>(fValue), static_cast<double>(m_fKMin), static_cast<double>(m_fKMax));
    m_pKLineEdit->setText(strText);
    // k is read back from the formatted text rather than taken from fValue, so the image is
    // computed with the number the field shows.
    m_fK = strText.toFloat();
    CHXUtilityFns::setkValue(strText);
    calculateResultForChange();
}
