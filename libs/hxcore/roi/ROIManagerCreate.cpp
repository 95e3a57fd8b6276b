// Creation of ROIs: objects of a record's shape, copies, numbering and naming, the record applied
// to an ROI, linking new ROIs to the master background and to subjects, the announcement, copies
// into the other datasets of a sequence and creation from stored records.
//
// Names stay unique ignoring letter case within a manager: a record file keys its entries by name
// without regard to case, so two names that differ only in case would lose one ROI at the next
// save. A name that is taken makes the ROI take the next free index of its kind.
#include "hxcore/roi/ROIManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/roi/ROIWindowAccess_p.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <algorithm>
#include <memory>

using namespace hxroi;

// Only the shape number drawn from the type code decides the class; no other field of the record
// reaches the object, so callers fill it in afterwards. The caller owns the result. A null record
// or a shape number outside 1, 2, 3 and 15 gives null.
CROIBase* CROIManager::createROI(tagROIInfo* pInfo)
{
    if (!pInfo)
        return nullptr;
    switch (shapeOf(pInfo->lROIType)) {
    case 1: return new CROICircle;
    case 2: return new CROIRectangle;
    case 3: return new CROIGrid;
    case 15: return new CROIContour;
    default: return nullptr;
    }
}

// Runs the copy constructor of the concrete class. The casts are unchecked, so an ROI's type code
// must always agree with the class it was built as; setting a code of another shape on an object
// would make this copy read the wrong type. The caller owns the copy.
CROIBase* CROIManager::copyObject(CROIBase* pROI)
{
    if (!pROI)
        return nullptr;
    CROIBase* pCopy = nullptr;
    switch (shapeOf(pROI->getObjectType())) {
    case 1: pCopy = new CROICircle(*static_cast<CROICircle*>(pROI)); break;
    case 2: pCopy = new CROIRectangle(*static_cast<CROIRectangle*>(pROI)); break;
    case 3: pCopy = new CROIGrid(*static_cast<CROIGrid*>(pROI)); break;
    case 15: pCopy = new CROIContour(*static_cast<CROIContour*>(pROI)); break;
    default: return nullptr;
    }
    // The label of the copy has to refer to the copy and not to the ROI it was made from, so its
    // parent is set here whatever the copy constructor left in it.
    if (pCopy->getLabel())
        pCopy->getLabel()->setParent(pCopy);
    return pCopy;
}

// pExcept lets an ROI that is already in the list be tested against all the others without finding
// its own name. An ROI that has not been appended yet needs no exception, so nullptr is passed for
// it.
bool CROIManager::isNameTaken(const QString& strName, const CROIBase* pExcept) const
{
    for (const CROIBase* p : m_oROIObjectList)
        if (p && p != pExcept && p->getROIName().compare(strName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives the ROI the kind name of \a lIndex, moving on to the next index of the kind whose name
// is free when another ROI already has it (ignoring case).
void CROIManager::nameROI(CROIBase* pROI, long lType, long lIndex)
{
    QList<long> lstUsed;
    getExistingROIIndices(lType, &lstUsed);
    // The outer test goes by name, the inner loop skips indices already used by the kind. With 2
    // and 3 in use and the name for 2 taken, a request for 2 moves to 3, then 4, and 4 stays if
    // its name is free too. When the requested name is free at once, the index is kept without a
    // look at lstUsed.
    while (isNameTaken(kindName(lType, lIndex), pROI))
        do
            ++lIndex;
        while (lstUsed.contains(lIndex));
    pROI->setIndex(lIndex);
    // Index, object ID and name are set together, because the ID is the index shifted by the
    // offset of the kind; changing one alone would leave them out of step.
    pROI->setObjectID(lIndex + kindOffset(lType));
    pROI->setROIName(kindName(lType, lIndex).toLatin1().constData());
}

// Appends a copy of pROI to this manager, while the passed object stays with its owner. This is
// how an ROI gets from one dataset of a sequence to another. It touches this manager alone and
// sends no signals, so the caller links and announces the copy. False means no copy could be made
// and the list is unchanged.
bool CROIManager::createROI(CROIBase* pROI)
{
    CROIBase* pCopy = copyObject(pROI);
    if (!pCopy)
        return false;
    pCopy->setImageView(m_pImageView);
    const QString strOwnClick = m_pDataset ? m_pDataset->getClickNumber() : QString();
    pCopy->setClickNumber(strOwnClick);
    // The background link moves to this dataset's click number only if this manager holds an ROI
    // of that name. Otherwise it keeps the click number it came with and goes on naming the ROI of
    // the other click.
    CROIBase* pFound = nullptr;
    getROI(pCopy->getBackgroundROI()->getROI(), pFound);
    if (pFound)
        pCopy->getBackgroundROI()->setClickNumber(strOwnClick);
    // Cleared before the second lookup, so that a background found above cannot count as a subject
    // found here.
    pFound = nullptr;
    getROI(pCopy->getSubjectROI()->getROI(), pFound);
    if (pFound)
        pCopy->getSubjectROI()->setClickNumber(strOwnClick);
    // Tested before the append, while the copy is not in the list, so no exception is needed. The
    // search for a free name starts from the copy's own index.
    if (isNameTaken(pCopy->getROIName(), nullptr))
        nameROI(pCopy, pCopy->getObjectType(), pCopy->getIndex());
    m_oROIObjectList.append(pCopy);
    return true;
}

// Keeps the requested index if the kind does not use it yet, otherwise takes the lowest free one
// from 1 up. With 1, 2 and 4 in use, a request for 7 stays 7 and a request for 4 becomes 3. The
// result is always true.
bool CROIManager::chooseNextAvailableIndex(long lType, long& lIndex)
{
    QList<long> lstUsed;
    getExistingROIIndices(lType, &lstUsed);
    if (lstUsed.isEmpty() || !lstUsed.contains(lIndex))
        return true;
    lIndex = 1;
    while (lstUsed.contains(lIndex))
        ++lIndex;
    return true;
}

// Gives one index that is above those of the same kind in all datasets of the sequence that have a
// manager, so the same number can be used in each of them. Gaps are not filled and the incoming
// value is ignored: indices 1 and 2 in one dataset and 5 in another give 6, none at all give 1.
// Without a sequence it returns false and leaves lIndex alone.
bool CROIManager::chooseNextAvailableIndexInSequence(long lType, long& lIndex)
{
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    if (!pSequence)
        return false;
    long lMax = 0;
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        if (!pOther || !pOther->roiManager())
            continue;
        for (CROIBase* pROI : pOther->roiManager()->getROIObjectList())
            if (pROI && isSameKind(pROI->getObjectType(), lType))
                lMax = std::max(lMax, pROI->getIndex());
    }
    lIndex = lMax + 1;
    return true;
}

// Type and colour change together, so the colour on the view shows the role: dull yellow for a
// click's background, bright yellow for a sequence's, red for none. Any eType other than 1 and 2
// counts as none.
void CROIManager::setMasterBackground(CROIBase* pROI, int eType)
{
    if (!pROI)
        return;
    if (eType == 1) {
        pROI->setMasterBackgroundType(CROIBase::MASTER_BKG_CLICK);
        pROI->setColor(0.78, 0.78, 0.3);
    } else if (eType == 2) {
        pROI->setMasterBackgroundType(CROIBase::MASTER_BKG_SEQUENCE);
        pROI->setColor(1.0, 1.0, 0.0);
    } else {
        pROI->setMasterBackgroundType(CROIBase::MASTER_BKG_NONE);
        pROI->setColor(1.0, 0.0, 0.0);
    }
}

// The ROI turns red; a colour it had before it became a master background is not brought back.
void CROIManager::resetMasterBackground(CROIBase* pROI)
{
    setMasterBackground(pROI, 0);
}

void CROIManager::updateROIObjectProps(CROIBase* pROI, tagROIInfo* pInfo)
{
    if (!pROI || !pInfo)
        return;
    // An association is written as click number, ':' and name when it names an ROI of another
    // click, as the name alone for this click, and as "_none_" when there is none. The name alone
    // keeps this dataset's click number, so that an association within the dataset survives
    // saving; "_none_" gives an empty name, which every reader takes for no association (and the
    // writer writes as "_none_" again).
    const QString strOwnClick = m_pDataset ? m_pDataset->getClickNumber() : QString();
    const bool bNoSubject = isNoneText(pInfo->strSubjectROI);
    const bool bNoBkg = isNoneText(pInfo->strBkgROI);
    QString strSubClick = strOwnClick, strSubName = bNoSubject ? QString() : pInfo->strSubjectROI;
    QString strBkgClick = strOwnClick, strBkgName = bNoBkg ? QString() : pInfo->strBkgROI;
    // The first ':' splits click number from name: "A7:Spot 1" gives click "A7" and name "Spot 1".
    // Without a ':' the index is -1 and the defaults set above stay.
    const int nSub = pInfo->strSubjectROI.indexOf(QLatin1Char(':'));
    if (nSub >= 0) {
        strSubClick = pInfo->strSubjectROI.left(nSub);
        strSubName = pInfo->strSubjectROI.mid(nSub + 1);
    }
    const int nBkg = pInfo->strBkgROI.indexOf(QLatin1Char(':'));
    if (nBkg >= 0) {
        strBkgClick = pInfo->strBkgROI.left(nBkg);
        strBkgName = pInfo->strBkgROI.mid(nBkg + 1);
    }
    pROI->setClickNumber(strOwnClick);
    pROI->getSubjectROI()->setClickNumber(strSubClick);
    pROI->getSubjectROI()->setROI(strSubName);
    pROI->getSubjectROI()->setLabel(pInfo->strSubjectLabel);
    pROI->getBackgroundROI()->setClickNumber(strBkgClick);
    pROI->getBackgroundROI()->setROI(strBkgName);
    if (!bNoBkg)
        pROI->setAssociatedBkgLabel(strBkgName);
    // The fraction is written as a whole percentage cut toward zero, so 0.456 becomes "45". Codes
    // that are not automatic measurements get the none text instead.
    if (isAutoMeasurementCode(pInfo->lROIType))
        pROI->setThresholdPercentage(QStringLiteral("%1").arg(static_cast<qint32>(pInfo->dFracPeak * 100.0)));
    else
        pROI->setThresholdPercentage(NONE_STRING);
    pROI->setCenterPos(pInfo->dXc, pInfo->dYc);
    pROI->setSize(pInfo->dWidth, pInfo->dHeight);
    pROI->setObjectType(pInfo->lROIType);
    pROI->setLineWidth(pInfo->dLineSize);
    // The same record field has two targets: for a subject ROI it is the ROI's own ID, for others
    // it is the ID of the subject they are linked to.
    if (isSubjectCode(pInfo->lROIType)) {
        pROI->setSubjectID(pInfo->strSubjectID);
        pROI->getSubjectROI()->setScannedChipSubjectID(pInfo->strScannedChipID);
    } else {
        pROI->getSubjectROI()->setID(pInfo->strSubjectID);
    }
    // The record holds colour parts from 0 to 255, the ROI takes them from 0 to 1.
    pROI->setColor(pInfo->oColor.red() / 255.0, pInfo->oColor.green() / 255.0, pInfo->oColor.blue() / 255.0);
    pROI->setIsLockedSize(pInfo->bSizeLocked);
    pROI->setIsLockedPosition(pInfo->bPositionLocked);
    pROI->setRotationAngle(pInfo->dAngle);
    // Has to come after setColor, because setMasterBackground puts the colour of the role over the
    // one from the record. A background of type 0 skips the call and so keeps its recorded colour.
    if (isBackgroundCode(pInfo->lROIType) && pInfo->eMasterBkgType != 0)
        setMasterBackground(pROI, pInfo->eMasterBkgType);
}

// A master background of the click has precedence; that of the sequence is looked up only when the
// click has none and the dataset belongs to a sequence. Background ROIs in the list are passed
// over, so none is linked to another background.
void CROIManager::doAssociationWithMasterBkgROI(QList<CROIBase*>* pList)
{
    if (!pList)
        return;
    QString strClick, strName;
    bool bFound = getClickMasterBackground(strClick, strName);
    if (!bFound && m_pDataset && m_pDataset->isPartOfSequence())
        bFound = getSequenceMasterBackground(strClick, strName);
    if (!bFound)
        return;
    for (CROIBase* pROI : qAsConst(*pList))
        if (pROI && !isBackgroundCode(pROI->getObjectType()))
            setBkgAssociation(pROI, strClick, strName);
}

void CROIManager::doSubjectROIAssociation(QList<CROIBase*>* pList)
{
    if (!pList || pList->isEmpty() || !pList->first())
        return;
    // The first entry speaks for the whole list: if it is a background or subject ROI, nothing in
    // the list is linked. Callers therefore should pass ROIs of one kind.
    const long lFirst = pList->first()->getObjectType();
    if (isBackgroundCode(lFirst) || isSubjectCode(lFirst))
        return;
    QList<CROIBase*> lstSubjects;
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p && isSubjectCode(p->getObjectType()))
            lstSubjects.append(p);
    for (CROIBase* pROI : qAsConst(*pList)) {
        if (!pROI)
            continue;
        for (CROIBase* pSubject : qAsConst(lstSubjects)) {
            const bool bInside = checkObjectPointsContainment(pSubject, pROI);
            updateSubROIAssociation(pSubject, pROI, bInside);
            // The first subject that contains the ROI wins. Stopping here keeps later subjects in
            // the list from being reported for the same ROI with bInside false.
            if (bInside)
                break;
        }
    }
}

// To be called once the new ROIs are in the list. It marks both the manager and the dataset as
// changed, so that the ROIs count as unsaved, and rebuilds the export menu when there is a
// sequence.
void CROIManager::signalROICreateEvent()
{
    updateROIToolPalette();
    m_bROIsChanged = true;
    emit signalSetEnableROISaveButton(true);
    emit signalUpdateUserROISaveButton();
    if (m_pDataset)
        m_pDataset->setModified(true);
    emit signalInformROIChanged();
    if (m_pDataset && m_pDataset->getSequenceDataset())
        rebuildSequenceExportMenu(m_pDataset->getSequenceDataset());
}

// Goes by position, not by age: it relies on new ROIs being appended at the end of the list.
void CROIManager::selectLastCreatedROI()
{
    if (m_oROIObjectList.isEmpty())
        return;
    selectROI(m_oROIObjectList.last(), false);
    signalROIModifiedEvent(false, false);
}

void CROIManager::createROIsInSequence(QList<CROIBase*> lstROIs)
{
    CHXSSequenceDataset* pSequence = m_pDataset ? m_pDataset->getSequenceDataset() : nullptr;
    // Copying happens only while the user's choice to apply ROIs to the sequence is on, so callers
    // may call this unconditionally.
    if (!pSequence || !m_bApplyToSequence)
        return;
    QStringList lstNames;
    for (CROIBase* p : qAsConst(lstROIs))
        if (p)
            lstNames.append(p->getROIName());
    for (CHXSDataset* pOther : pSequence->getDatasets()) {
        if (!pOther || pOther == m_pDataset || !pOther->roiManager())
            continue;
        CROIManager* pManager = pOther->roiManager();
        for (CROIBase* pROI : qAsConst(lstROIs))
            pManager->createROI(pROI);
        QList<CROIBase*> lstCopies;
        pManager->getROIs(lstNames, lstCopies);
        // Links are made by the receiving manager, with the master background and the subjects
        // that its own dataset offers.
        pManager->doAssociationWithMasterBkgROI(&lstCopies);
        pManager->doSubjectROIAssociation(&lstCopies);
        pManager->m_bROIsChanged = true;
        pOther->setModified(true);
        pManager->refreshImageView(pOther);
    }
}

void CROIManager::createROIFromFile(QList<tagROIInfo*>* pList, bool bWholeSequence, bool bSizeInObjectUnits)
{
    if (!pList || !m_pDataset)
        return;
    QList<CROIBase*> lstCreated;
    // With bWholeSequence the index is chosen within this dataset alone, even if
    // m_bApplyToSequence is on.
    const bool bSequenceIndex = m_pDataset->isPartOfSequence() && m_bApplyToSequence && !bWholeSequence;
    for (const tagROIInfo* pRecord : qAsConst(*pList)) {
        if (!pRecord)
            continue;
        // Work goes on in a copy, so a changed label does not reach the caller's record.
        tagROIInfo r = *pRecord;
        QString strPrefix;
        const long lRecordIndex = indexFromName(r.strName, &strPrefix);
        long lIndex = lRecordIndex;
        if (bSequenceIndex)
            chooseNextAvailableIndexInSequence(r.lROIType, lIndex);
        else
            chooseNextAvailableIndex(r.lROIType, lIndex);
        QString strName;
        // True if the index from the record's name could be kept. For "Spot 2", index 2 keeps the
        // name as it was written, cut to kMaxNameLength; index 3 does not match and the name is
        // made anew from the kind.
        const bool bSameIndex =
            (strPrefix + QLatin1Char(' ') + QString::number(lIndex)).compare(r.strName, Qt::CaseInsensitive) == 0;
        if (bSameIndex) {
            strName = r.strName.left(kMaxNameLength);
        } else {
            strName = kindName(r.lROIType, lIndex);
            // A label that merely repeated the name follows the new name; a text of its own stays.
            if (r.strLabel.compare(r.strName, Qt::CaseInsensitive) == 0)
                r.strLabel = strName;
        }
        std::unique_ptr<CROIBase> pROI(buildROIFromRecord(r, bSizeInObjectUnits, false));
        if (!pROI)
            continue;
        pROI->setIndex(lIndex);
        pROI->setObjectID(lIndex + kindOffset(r.lROIType));
        // A free index does not ensure a free name: the name kept from the record may be held by
        // an ROI of another kind or differ only in case.
        if (isNameTaken(strName, nullptr)) {
            const QString strOld = strName;
            nameROI(pROI.get(), r.lROIType, lIndex);
            strName = pROI->getROIName();
            if (r.strLabel.compare(strOld, Qt::CaseInsensitive) == 0)
                r.strLabel = strName;
        }
        pROI->setROIName(strName.toLatin1().constData());
        finishNewROI(pROI.get(), &r, true);
        // lstCreated only borrows the pointer. Ownership passes to the manager's list in the
        // release that follows.
        lstCreated.append(pROI.get());
        m_oROIObjectList.append(pROI.release());
    }
    // Also when these records made none: the last ROI the manager holds is the selected one.
    if (!m_oROIObjectList.isEmpty()) {
        signalROICreateEvent();
        selectLastCreatedROI();
    }
    CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
    // bWholeSequence brings the copies into the other datasets even while m_bApplyToSequence is
    // off.
    if ((bWholeSequence || m_bApplyToSequence) && !lstCreated.isEmpty() && pSequence) {
        for (CHXSDataset* pOther : pSequence->getDatasets()) {
            if (!pOther || pOther == m_pDataset || !pOther->roiManager())
                continue;
            CROIManager* pManager = pOther->roiManager();
            for (CROIBase* pROI : qAsConst(lstCreated)) {
                pManager->createROI(pROI);
                pManager->signalROICreateEvent();
                pManager->selectLastCreatedROI();
            }
            pManager->refreshImageView(pOther);
        }
    }
}
