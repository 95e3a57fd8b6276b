// Master backgrounds: background ROIs that give later ROIs of their click, or of the whole
// sequence, their background; the conflict dialog when the user makes one; and the background
// level a new automatic ROI gets.
#include "hxcore/roi/ROIManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/roi/ROIViewAccess_p.h"
#include "hxcore/roi/ROIWindowAccess_p.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <QOpenGLWidget>

#include <algorithm>
#include <memory>

using namespace hxroi;

namespace {

CROIManager::FutureBkgDialogHook& futureBkgHook()
{
    // A function-local static is built on first use, so the setter and the dialog share one hook
    // whatever the order in which the program's statics are initialised. The returned reference is
    // what lets the setter replace it.
    static CROIManager::FutureBkgDialogHook hook;
    return hook;
}

// Fills and runs the conflict dialog over \a pView; the chosen solution (0 or 1), or -1 when it
// was rejected.
int runConflictDialog(CHXSImageView* pView, const QString& strSituation, const QString& strProblem,
                      const QStringList& lstConflicting, const QString& strSolution0)
{
    return hxroi::runFutureBkgConflictDialog(pView, strSituation, strProblem, lstConflicting, strSolution0,
                                             futureBkgHook());
}

} // namespace

void CROIManager::setFutureBkgDialogHook(FutureBkgDialogHook hook)
{
    futureBkgHook() = std::move(hook);
}

// The name list arrives sorted by index and is sorted again as text, so when several ROIs are
// click masters the winner is the first in text order: "B 10" comes before "B 2". Both output
// strings stay untouched when the result is false.
bool CROIManager::getClickMasterBackground(QString& strClick, QString& strName)
{
    QStringList lstNames;
    getAllBkgROINames(&lstNames);
    std::sort(lstNames.begin(), lstNames.end());
    for (const QString& strBkg : qAsConst(lstNames)) {
        // Reset on every pass, because getROI leaves the pointer as it was when no ROI has the
        // name.
        CROIBase* pROI = nullptr;
        getROI(strBkg, pROI);
        if (pROI && pROI->isClickMasterBkg()) {
            strClick = pROI->getClickNumber();
            strName = pROI->getROIName();
            return true;
        }
    }
    return false;
}

// Searches the datasets in sequence order and, within each, the backgrounds in index order; the
// first sequence master found ends the search. A dataset outside a sequence gives false.
bool CROIManager::getSequenceMasterBackground(QString& strClick, QString& strName)
{
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    if (!pSequence)
        return false;
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        if (!pOther || !pOther->roiManager())
            continue;
        CROIManager* pManager = pOther->roiManager();
        QStringList lstNames;
        pManager->getAllBkgROINames(&lstNames);
        for (const QString& strBkg : qAsConst(lstNames)) {
            CROIBase* pROI = nullptr;
            pManager->getROI(strBkg, pROI);
            if (pROI && pROI->isSequenceMasterBkg()) {
                strClick = pROI->getClickNumber();
                strName = pROI->getROIName();
                return true;
            }
        }
    }
    return false;
}

// With bAll false, only the selected ROI loses its mark, and only if it is a click master; a
// selected sequence master keeps its own. onUseThisBkgForFutureROIs passes its bUse here, so
// switching on clears every click master of this manager while switching off touches the selected
// ROI alone.
void CROIManager::resetMasterBkgInCurrentClick(bool bAll)
{
    if (!bAll) {
        if (m_pSelectedROI && m_pSelectedROI->isClickMasterBkg())
            resetMasterBackground(m_pSelectedROI);
        return;
    }
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p && p->isClickMasterBkg())
            resetMasterBackground(p);
}

// Covers every member of the sequence, this dataset included; the two flags choose independently
// which kind of master is cleared.
void CROIManager::resetMasterBkgInSequence(bool bClickMasters, bool bSequenceMasters)
{
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    if (!pSequence)
        return;
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        if (!pOther || !pOther->roiManager())
            continue;
        CROIManager* pManager = pOther->roiManager();
        bool bReset = false;
        for (CROIBase* p : pManager->getROIObjectList()) {
            if (!p || !isBackgroundCode(p->getObjectType()))
                continue;
            if ((bClickMasters && p->isClickMasterBkg()) || (bSequenceMasters && p->isSequenceMasterBkg())) {
                resetMasterBackground(p);
                bReset = true;
            }
        }
        // Only views whose manager lost a master are redrawn.
        if (bReset)
            refreshView(pManager->getImageView());
    }
}

// Switches the selected ROI on or off as a master, for its own window or for the whole sequence.
// Conflict dialogs appear only when switching on. A rejected dialog returns before any mark has
// changed and flips bUse back to false, so the caller can show the real state.
void CROIManager::onUseThisBkgForFutureROIs(bool& bUse, bool& bThisWindowOnly)
{
    if (!m_pSelectedROI || !m_pDataset)
        return;
    CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
    const QString strSelected = m_pSelectedROI->getROIName();
    if (!pSequence) {
        resetMasterBkgInCurrentClick(bUse);
        if (bUse)
            setMasterBackground(m_pSelectedROI, CROIBase::MASTER_BKG_CLICK);
        return;
    }
    if (bThisWindowOnly) {
        QString strClick, strName;
        // A sequence master may stay beside the new click master (solution 0), since
        // getROIBkgForNewROIAtXY asks for the click master first. Solution 1 clears the sequence
        // masters in all windows.
        if (bUse && getSequenceMasterBackground(strClick, strName)) {
            const int nSolution = runConflictDialog(
                m_pImageView,
                QStringLiteral("Another Background ROI is providing future backgrounds for the entire sequence."),
                QStringLiteral("%1 will override that one when future ROIs are created in this window.").arg(strSelected),
                {QStringLiteral("%1 in %2").arg(strName, strClick)},
                QStringLiteral("Leave the other Backgrounds alone %1").arg(strSelected));
            if (nSolution < 0) {
                bUse = !bUse;
                return;
            }
            if (nSolution == 1)
                resetMasterBkgInSequence(false, true);
        }
        // The reset must come before the mark is set; the other way round it would clear the
        // selected ROI's new mark too.
        resetMasterBkgInCurrentClick(bUse);
        if (bUse)
            setMasterBackground(m_pSelectedROI, CROIBase::MASTER_BKG_CLICK);
        return;
    }
    if (bUse) {
        QStringList lstEntries;
        bool bSelectedIsOwnMaster = false;
        for (CHXSDataset* pOther : pSequence->getDatasets()) {
            if (!pOther || !pOther->roiManager())
                continue;
            QString strClick, strName;
            // Each window adds at most one entry, the click master that wins there by text order.
            if (!pOther->roiManager()->getClickMasterBackground(strClick, strName))
                continue;
            lstEntries.append(QStringLiteral("%1 in %2").arg(strName, strClick));
            if (pOther == m_pDataset && strClick.toLower() == m_pSelectedROI->getClickNumber().toLower()
                && strName.toLower() == strSelected.toLower())
                bSelectedIsOwnMaster = true;
        }
        // No dialog is shown when the selected ROI is already the winning click master of its own
        // window, even if other windows are listed.
        if (!bSelectedIsOwnMaster && !lstEntries.isEmpty()) {
            const int nSolution = runConflictDialog(
                m_pImageView,
                QStringLiteral("Other Bkg ROIs are providing future backgrounds in their respective windows."),
                QStringLiteral("They will override %1 when future ROIs are created in their windows.").arg(strSelected),
                lstEntries,
                QStringLiteral("Leave other Backgrounds alone (%1 will have no effect in this window).").arg(strSelected));
            if (nSolution < 0) {
                bUse = !bUse;
                return;
            }
            if (nSolution == 1)
                resetMasterBkgInSequence(true, false);
        }
    }
    // Runs for switching on and off alike: sequence masters are cleared in every window first, so
    // at most the selected ROI holds that mark afterwards.
    resetMasterBkgInSequence(false, true);
    if (bUse)
        setMasterBackground(m_pSelectedROI, CROIBase::MASTER_BKG_SEQUENCE);
}

// Tries the background of the subject under the point, then the click master, then the sequence
// master. strClick and strName are written only once the background ROI itself is found. A result
// of 0 can mean a missing background, a missing measurement or a true mean of 0.
double CROIManager::getROIBkgForNewROIAtXY(CHXSDataset* pDataset, double dX, double dY, QString& strClick,
                                           QString& strName)
{
    if (!pDataset || !pDataset->roiManager())
        return 0.0;
    CROIManager* pManager = pDataset->roiManager();
    QString strBkgClick, strBkgName;
    bool bFound = false;
    // With subject ROIs, the background tied to the first subject that holds the point.
    if (getSubjectROICount() > 0) {
        double ox = 0.0, oy = 0.0;
        // The ROI corners are compared in object coordinates, so the image pixel is converted
        // first.
        pDataset->convertImageToObjectCoords(dX, dY, ox, oy, HXS_IMAGE_WORKING_LUMINESCENT);
        for (CROIBase* p : qAsConst(m_oROIObjectList)) {
            if (!p || !isSubjectCode(p->getObjectType()))
                continue;
            double corners[8];
            p->getRectCoords(corners);
            if (!checkForPointInRect(ox, oy, corners))
                continue;
            CROIBackground* pBkg = p->getBackgroundROI();
            if (!isNoneText(pBkg->getROI()) && !pBkg->getROI().isEmpty() && !isNoneText(pBkg->getClickNumber())) {
                strBkgClick = pBkg->getClickNumber();
                strBkgName = pBkg->getROI();
                bFound = true;
            }
            // The first subject holding the point ends the search even if it has no usable
            // background; an overlapping second subject is not asked, and the masters are tried
            // next.
            break;
        }
    }
    if (!bFound) {
        bFound = pManager->getClickMasterBackground(strBkgClick, strBkgName);
        if (!bFound && pDataset->isPartOfSequence())
            bFound = pManager->getSequenceMasterBackground(strBkgClick, strBkgName);
    }
    if (!bFound || strBkgName.isEmpty())
        return 0.0;
    CHXSDataset* pBkgDataset = CHXSDataset::getDataset(strBkgClick);
    // The background may belong to another dataset, hence the lookup by click number; pDataset
    // itself is used when the lookup finds nothing but the number is its own, ignoring case.
    if (!pBkgDataset && strBkgClick.compare(pDataset->getClickNumber(), Qt::CaseInsensitive) == 0)
        pBkgDataset = pDataset;
    if (!pBkgDataset || !pBkgDataset->roiManager())
        return 0.0;
    CROIBase* pMaster = nullptr;
    pBkgDataset->roiManager()->getROI(strBkgName, pMaster);
    if (!pMaster)
        return 0.0;
    // The call changes the selection: the master stays flagged as selected afterwards, and the
    // earlier selection is not restored here.
    deselectAllObjects();
    pMaster->setIsSelected(true);
    strClick = strBkgClick;
    strName = strBkgName;
    // Measuring comes before the lookup below, which reads the resulting records.
    pBkgDataset->MeasureROIAndMakeMeasRecords(false);
    CRoiMeasurementManager* pMeasurements = CRoiMeasurementManager::getRoiMeasurementManager();
    CMeasurementInfoForDisplay* pRow = pMeasurements->findMeasInfoForId(pBkgDataset->getClickNumber(), strBkgName);
    if (!pRow)
        return 0.0;
    // An index outside the list gives null through the default value, and so a level of 0.
    CRoiMeasurementInfo* pRecord = pMeasurements->getRoiMeasInfoList().value(pRow->m_iRoiMeasurementListIndex, nullptr);
    return pRecord ? pRecord->m_sStats.dMean : 0.0;
}
