// The property record of the selected ROI and its setters, and the subject and background
// associations of ROIs with the rule that decides whether an ROI lies inside a subject ROI.
#include "hxcore/roi/ROIManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <cmath>

using namespace hxroi;

// ---- Property record ------------------------------------------------------------------------------

void CROIManager::getSelectedROIProps(tagROIInfo* pInfo)
{
    // With no selection or a null record nothing is written, so the caller's record keeps whatever
    // it held before.
    if (m_pSelectedROI && pInfo)
        updateSelectedROIProps(m_pSelectedROI, pInfo);
}

// Fills the record in the unit on display and only reads the ROI. The setters below take positions
// and sizes back in that same unit, so the branch on getUnit() here and the ones there must stay
// in step.
void CROIManager::updateSelectedROIProps(CROIBase* pROI, tagROIInfo* pInfo)
{
    if (!pROI || !pInfo || !m_pDataset)
        return;
    CHXSDataset* d = m_pDataset;
    pROI->getIsLocked(pInfo->bPositionLocked, pInfo->bSizeLocked);
    double cx = 0.0, cy = 0.0, w = 0.0, h = 0.0;
    pROI->getCenterPos(cx, cy);
    pROI->getSize(w, h);
    // In counts the values are image pixels, otherwise centimetres. The last argument is false
    // here but true in recordString(), so these pixel values are not interchangeable with the ones
    // stored in a record.
    if (d->getUnit() == HXS_UNIT_COUNTS) {
        d->convertObjectToImageCoords(cx, cy, pInfo->dXc, pInfo->dYc, false);
        d->convertObjectToImageValues(w, h, pInfo->dWidth, pInfo->dHeight, false);
    } else {
        d->convertObjectToCmCoords(cx, cy, pInfo->dXc, pInfo->dYc);
        d->convertObjectToCmValues(w, h, pInfo->dWidth, pInfo->dHeight);
    }
    // The record carries the negated value of getRotationAngle(), the same sign that
    // recordString() writes as "Angle".
    pInfo->dAngle = -pROI->getRotationAngle();
    pInfo->dLineSize = pROI->getLineWidth();
    double r = 0.0, g = 0.0, b = 0.0;
    pROI->getColor(r, g, b);
    // Colour parts run from 0 to 1 in the ROI and from 0 to 255 in QColor; the cast truncates, so
    // 0.5 becomes 127.
    pInfo->oColor = QColor(static_cast<int>(r * 255.0), static_cast<int>(g * 255.0), static_cast<int>(b * 255.0), 255);
    pInfo->strName = pROI->getROIName();
    pInfo->lROIType = pROI->getObjectType();
    QString strKind;
    getROIShape(pInfo->lROIType, strKind, pInfo->strShape);
    // The percentage arrives as text; text that is no number gives 0 here.
    pInfo->dFracPeak = pROI->getThresholdPercentage().toDouble();
    pInfo->strLabel = pROI->getLabel() ? pROI->getLabel()->getLabelText() : QString();
    pInfo->strClickNumber = d->getClickNumber();
    CROISubject* pSub = pROI->getSubjectROI();
    pInfo->strSubjectClick = pSub->getClickNumber();
    pInfo->strSubjectROI = roiAssociationText(pSub->getROI());
    pInfo->strSubjectLabel = pSub->getLabel();
    // A subject ROI carries its own subject ID, while any other ROI shows the ID stored in its
    // association with a subject.
    pInfo->strSubjectID = isSubjectCode(pInfo->lROIType) ? pROI->getSubjectID() : pSub->getID();
    pInfo->strBkgClick = pROI->getBackgroundROI()->getClickNumber();
    pInfo->strBkgROI = roiAssociationText(pROI->getBackgroundROI()->getROI());
    // Inside a sequence a master background may serve the click or the whole sequence. The second
    // flag is false only for a sequence master, so an ROI that is no master reads false and true.
    // Outside a sequence only the click master counts.
    if (d->isPartOfSequence()) {
        pInfo->bMasterBkg = pROI->isClickMasterBkg() || pROI->isSequenceMasterBkg();
        pInfo->bMasterBkgThisClick = !pROI->isSequenceMasterBkg();
    } else {
        pInfo->bMasterBkg = pROI->isClickMasterBkg();
        pInfo->bMasterBkgThisClick = true;
    }
}

void CROIManager::getROILockStatus(bool& bPosition, bool& bSize)
{
    // Both outputs are cleared first, so without a selection the caller reads "not locked".
    bPosition = false;
    bSize = false;
    if (m_pSelectedROI)
        m_pSelectedROI->getIsLocked(bPosition, bSize);
}

// ---- Setters -----------------------------------------------------------------------------------

void CROIManager::setLabelText(QString strText)
{
    if (!m_pSelectedROI || !m_pSelectedROI->getLabel())
        return;
    CROILabel* pLabel = m_pSelectedROI->getLabel();
    // The comparison ignores case, so an equal text returns before anything is marked modified or
    // signalled.
    if (pLabel->getLabelText().compare(strText, Qt::CaseInsensitive) == 0)
        return;
    pLabel->setLabelText(strText.toLatin1().constData());
    // Other ROIs keep a copy of their subject's label, so a new label on a subject ROI must be
    // passed to each ROI that names it. The text is read back from the label, which gives the
    // copies exactly what the label now holds.
    if (isSubjectCode(m_pSelectedROI->getObjectType())) {
        const QString strName = m_pSelectedROI->getROIName();
        for (CROIBase* p : qAsConst(m_oROIObjectList)) {
            if (!p || p == m_pSelectedROI || isSubjectCode(p->getObjectType()))
                continue;
            if (p->getSubjectROI()->getROI().compare(strName, Qt::CaseInsensitive) == 0)
                p->getSubjectROI()->setLabel(pLabel->getLabelText());
        }
    }
    if (m_pDataset)
        m_pDataset->setModified(true);
    signalROIModifiedEvent(false, false);
}

void CROIManager::setLockPosition(bool bLock)
{
    if (!m_pSelectedROI)
        return;
    // Position and size have separate locks. Unlike the geometry setters, this one does not call
    // updateROIsInSequence().
    m_pSelectedROI->setIsLockedPosition(bLock);
    m_bROIModified = true;
    signalROIModifiedEvent(false, false);
}

void CROIManager::setLockSize(bool bLock)
{
    if (!m_pSelectedROI)
        return;
    m_pSelectedROI->setIsLockedSize(bLock);
    m_bROIModified = true;
    signalROIModifiedEvent(false, false);
}

void CROIManager::setRotationAngle(double dAngle)
{
    // The angle is compared with the negated ROI angle because that is the sign the property
    // record shows; an unchanged entry therefore triggers no update of the sequence.
    if (!m_pSelectedROI || dAngle == -m_pSelectedROI->getRotationAngle())
        return;
    m_pSelectedROI->setRotationAngle(dAngle);
    m_bROIModified = true;
    updateROIsInSequence();
    signalROIModifiedEvent(true, true);
}

void CROIManager::setCenterXPosition(double dX)
{
    if (!m_pSelectedROI || !m_pDataset)
        return;
    double cx = 0.0, cy = 0.0, ox = 0.0, oy = 0.0;
    m_pSelectedROI->getCenterPos(cx, cy);
    // The entered value is converted from the unit on display into object coordinates. The 0.0 for
    // y only fills the argument, and the resulting oy is not used.
    if (m_pDataset->getUnit() == HXS_UNIT_COUNTS)
        m_pDataset->convertImageToObjectCoords(dX, 0.0, ox, oy);
    else
        m_pDataset->convertCmToObjectCoords(dX, 0.0, ox, oy);
    // moveObject() is given a distance, not a target: with the centre at 3.0 and the entry
    // converting to 5.0 the ROI moves by 2.0, and y stays where it is.
    m_pSelectedROI->moveObject(ox - cx, 0.0);
    m_bROIModified = true;
    updateROIsInSequence();
    signalROIModifiedEvent(true, true);
}

void CROIManager::setCenterYPosition(double dY)
{
    if (!m_pSelectedROI || !m_pDataset)
        return;
    double cx = 0.0, cy = 0.0, ox = 0.0, oy = 0.0;
    m_pSelectedROI->getCenterPos(cx, cy);
    if (m_pDataset->getUnit() == HXS_UNIT_COUNTS)
        m_pDataset->convertImageToObjectCoords(0.0, dY, ox, oy);
    else
        m_pDataset->convertCmToObjectCoords(0.0, dY, ox, oy);
    // The mirror of the X setter: only the y difference is applied, so editing one coordinate
    // cannot shift the other.
    m_pSelectedROI->moveObject(0.0, oy - cy);
    m_bROIModified = true;
    updateROIsInSequence();
    signalROIModifiedEvent(true, true);
}

void CROIManager::setROIWidth(double dWidth)
{
    if (!m_pSelectedROI || !m_pDataset)
        return;
    double ow = 0.0, oh = 0.0, w = 0.0, h = 0.0;
    if (m_pDataset->getUnit() == HXS_UNIT_COUNTS)
        m_pDataset->convertImageToObjectValues(dWidth, 0.0, ow, oh);
    else
        m_pDataset->convertCmToObjectValues(dWidth, 0.0, ow, oh);
    m_pSelectedROI->getSize(w, h);
    // The height converted from 0.0 is discarded; the ROI's present height h is passed back, so
    // only the width changes.
    m_pSelectedROI->setSize(ow, h);
    m_bROIModified = true;
    updateROIsInSequence();
    signalROIModifiedEvent(true, true);
}

void CROIManager::setROIHeight(double dHeight)
{
    if (!m_pSelectedROI || !m_pDataset)
        return;
    double ow = 0.0, oh = 0.0, w = 0.0, h = 0.0;
    if (m_pDataset->getUnit() == HXS_UNIT_COUNTS)
        m_pDataset->convertImageToObjectValues(0.0, dHeight, ow, oh);
    else
        m_pDataset->convertCmToObjectValues(0.0, dHeight, ow, oh);
    m_pSelectedROI->getSize(w, h);
    // Here the present width w is kept and only the converted height is new.
    m_pSelectedROI->setSize(w, oh);
    m_bROIModified = true;
    updateROIsInSequence();
    signalROIModifiedEvent(true, true);
}

void CROIManager::setLineWidth(double dWidth)
{
    if (!m_pSelectedROI)
        return;
    m_pSelectedROI->setLineWidth(dWidth);
    m_bROIModified = true;
    updateROIsInSequence();
    signalROIModifiedEvent(false, false);
}

void CROIManager::setLineColor(QColor oColor)
{
    if (!m_pSelectedROI)
        return;
    // The inverse of the scaling in updateSelectedROIProps(): 255 becomes 1.0. The alpha of the
    // colour is not carried over.
    m_pSelectedROI->setColor(oColor.red() / 255.0, oColor.green() / 255.0, oColor.blue() / 255.0);
    m_bROIModified = true;
    updateROIsInSequence();
    signalROIModifiedEvent(false, false);
}

// ---- Associations --------------------------------------------------------------------------------

void CROIManager::setSubROI(QString& strName)
{
    if (!m_pSelectedROI)
        return;
    CROISubject* pSub = m_pSelectedROI->getSubjectROI();
    // The empty name of an ROI made from a record is "_none_" too.
    if (roiAssociationText(pSub->getROI()).toLower() == roiAssociationText(strName).toLower())
        return;
    // strName is a reference, so the caller's "none" is replaced by the stored form as well.
    if (strName == QLatin1String("none"))
        strName = NONE_STRING;
    pSub->setROI(strName);
    if (strName == NONE_STRING) {
        pSub->setID(QString());
        pSub->setLabel(QString());
    } else {
        // The present ID and label go in as starting values, because getSubjectROIDetails() leaves
        // them untouched when no subject ROI has this name, for instance one that belongs to
        // another click.
        QString strID = pSub->getID(), strLabel = pSub->getLabel();
        getSubjectROIDetails(strName, strID, strLabel);
        pSub->setID(strID);
        pSub->setLabel(strLabel);
    }
    if (m_pDataset)
        m_pDataset->setModified(true);
}

void CROIManager::getSubjectROIDetails(QString strName, QString& strID, QString& strLabel)
{
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        // The first subject ROI with exactly this name wins, case included; without a match both
        // outputs keep the caller's values.
        if (p && isSubjectCode(p->getObjectType()) && p->getROIName() == strName) {
            strID = p->getSubjectID();
            strLabel = p->getLabel() ? p->getLabel()->getLabelText() : QString();
            return;
        }
    }
}

void CROIManager::setSubROIID(QString& strID)
{
    // Only a subject ROI has an ID of its own to change. The ID is then copied to each ROI
    // associated with it by name, ignoring case, because those ROIs hold copies and not a link.
    if (!m_pSelectedROI || !isSubjectCode(m_pSelectedROI->getObjectType()))
        return;
    m_pSelectedROI->setSubjectID(strID);
    const QString strName = m_pSelectedROI->getROIName().toLower();
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p && !isSubjectCode(p->getObjectType()) && p->getSubjectROI()->getROI().toLower() == strName)
            p->getSubjectROI()->setID(strID);
    if (m_pDataset)
        m_pDataset->setModified(true);
    signalROIModifiedEvent(false, false);
}

void CROIManager::setSubClickNumber(QString& strValue)
{
    // This and the three association setters that follow change one stored text only: they neither
    // mark the dataset modified nor emit a signal.
    if (m_pSelectedROI)
        m_pSelectedROI->getSubjectROI()->setClickNumber(strValue);
}

void CROIManager::setAssociatedSubROIID(QString& strValue)
{
    if (m_pSelectedROI)
        m_pSelectedROI->getSubjectROI()->setID(strValue);
}

void CROIManager::setAssociatedSubLabel(QString& strValue)
{
    if (m_pSelectedROI)
        m_pSelectedROI->getSubjectROI()->setLabel(strValue);
}

void CROIManager::setBkgClickNumber(QString& strValue)
{
    if (m_pSelectedROI)
        m_pSelectedROI->getBackgroundROI()->setClickNumber(strValue);
}

void CROIManager::setBkgROI(QString& strName)
{
    if (!m_pSelectedROI || !m_pDataset)
        return;
    if (strName == QLatin1String("none"))
        strName = NONE_STRING;
    // Only the name and its label change for the selected ROI; the click number of its background
    // has its own setter, setBkgClickNumber().
    m_pSelectedROI->getBackgroundROI()->setROI(strName);
    m_pSelectedROI->setAssociatedBkgLabel(strName);
    CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
    if (pSequence && m_bApplyToSequence) {
        const QString strSelected = m_pSelectedROI->getROIName();
        for (CHXSDataset* pOther : pSequence->getDatasets()) {
            if (!pOther || pOther == m_pDataset || !pOther->roiManager())
                continue;
            CROIManager* pManager = pOther->roiManager();
            CROIBase* pBkgThere = nullptr;
            pManager->getROI(strName, pBkgThere);
            // The background is taken from the other click if an ROI of that name exists there,
            // else from this one. Setting "BKG 1" in click A gives click B, which has its own "BKG
            // 1", the number of B, and click C, which has none, the number of A.
            const QString strClick = pBkgThere ? pOther->getClickNumber() : m_pDataset->getClickNumber();
            CROIBase* pSame = nullptr;
            pManager->getROI(strSelected, pSame);
            // Only the ROI with the same name as the selected one follows; a click without it is
            // left unchanged.
            if (!pSame)
                continue;
            pManager->setBkgAssociation(pSame, strClick, strName);
            pOther->setModified(true);
            pManager->signalROIModifiedEvent(true, false);
            pManager->refreshImageView(pOther);
        }
    }
    m_pDataset->setModified(true);
    signalROIModifiedEvent(true, false);
    refreshImageView(nullptr);
}

void CROIManager::setBkgAssociation(CROIBase* pROI, QString strClick, QString strName)
{
    // An empty click number or name leaves the old association whole, so the pair is never half
    // replaced. To clear a background the name must be "_none_" or resetBkgAssociation() must be
    // used.
    if (!pROI || strClick.isEmpty() || strName.isEmpty())
        return;
    pROI->getBackgroundROI()->setClickNumber(strClick);
    pROI->getBackgroundROI()->setROI(strName);
    pROI->setAssociatedBkgLabel(strName);
}

void CROIManager::setSubAssociation(CROIBase* pROI, QString strClick, QString strName, QString strID,
                                    QString strLabel)
{
    // Click number and name are required, whereas an empty ID or label is accepted and overwrites
    // the old one.
    if (!pROI || strClick.isEmpty() || strName.isEmpty())
        return;
    CROISubject* pSub = pROI->getSubjectROI();
    pSub->setClickNumber(strClick);
    pSub->setROI(strName);
    pSub->setID(strID);
    pSub->setLabel(strLabel);
}

// Takes four x, y pairs in the order upper left, lower left, lower right, upper right, with y
// growing upwards. For (0,10), (0,0), (10,0), (10,10) the point (5,5) is inside, and so is a point
// on the edge. If two corners of a side differ, the stricter one counts.
bool CROIManager::checkForPointInRect(double dX, double dY, const double* c)
{
    if (!c)
        return false;
    return dX >= c[0] && dX >= c[2] && dX <= c[4] && dX <= c[6] && dY >= c[3] && dY >= c[5] && dY <= c[1]
           && dY <= c[7];
}

// Decides whether an ROI belongs to a subject: two of its corners must lie in the outer rectangle,
// or one corner and the centre. The centre alone is not enough, so an ROI that is larger than the
// subject and has all corners outside it is not contained.
bool CROIManager::checkObjectPointsContainment(CROIBase* pOuter, CROIBase* pInner)
{
    if (!pOuter || !pInner)
        return false;
    double outer[8], inner[8];
    pOuter->getRectCoords(outer);
    pInner->getRectCoords(inner);
    int nInside = 0;
    for (int i = 0; i < 4; ++i) {
        if (checkForPointInRect(inner[2 * i], inner[2 * i + 1], outer) && ++nInside >= 2)
            return true;
    }
    double cx = 0.0, cy = 0.0;
    pInner->getCenterPos(cx, cy);
    // The counter rises only if the centre is inside, so this is true exactly when one corner was
    // found before.
    return checkForPointInRect(cx, cy, outer) && ++nInside >= 2;
}

void CROIManager::updateSubROIAssociation(CROIBase* pSubject, CROIBase* pROI, bool bInside)
{
    if (!pROI)
        return;
    if (bInside && pSubject) {
        setSubAssociation(pROI, pSubject->getClickNumber(), pSubject->getROIName(), pSubject->getSubjectID(),
                          pSubject->getLabel() ? pSubject->getLabel()->getLabelText() : QString());
        // A subject without a background (an empty name when it was made from a record) passes
        // that on as "_none_": the ROI then has no background either.
        setBkgAssociation(pROI, pSubject->getBackgroundROI()->getClickNumber(),
                          roiAssociationText(pSubject->getBackgroundROI()->getROI()));
        return;
    }
    // Outside any subject both associations are cleared first; the background then falls back to
    // the click's master and, failing that, to the master of the sequence. Without either it stays
    // as the reset left it.
    resetSubAssociation(pROI);
    resetBkgAssociation(pROI);
    QString strClick, strName;
    bool bFound = getClickMasterBackground(strClick, strName);
    if (!bFound && m_pDataset && m_pDataset->isPartOfSequence())
        bFound = getSequenceMasterBackground(strClick, strName);
    if (bFound)
        setBkgAssociation(pROI, strClick, strName);
}

// ---- Notifications ---------------------------------------------------------------------------------

void CROIManager::updateROIToolPalette()
{
    // The lists live on this stack frame and are passed by pointer, so receivers must copy what
    // they need before the emit returns; a queued connection would read destroyed lists.
    QStringList lstSubjects, lstBkg;
    getAllSubjectROINames(&lstSubjects);
    getAllBkgROINames(&lstBkg);
    emit signalUpdateSubjectROIList(&lstSubjects);
    emit signalUpdateBkgROIList(&lstBkg);
    emit signalUpdateROIPropertiesWnd(m_pSelectedROI, m_pDataset);
}

void CROIManager::updateROIPropertiesWnd()
{
    emit signalUpdateROIPropertiesWnd(m_pSelectedROI, m_pDataset);
}

void CROIManager::updateROISaveButtonState()
{
    // The button follows m_bROIsChanged, which saveROIData() clears after writing.
    emit signalSetEnableROISaveButton(m_bROIsChanged);
    emit signalUpdateUserROISaveButton();
}
