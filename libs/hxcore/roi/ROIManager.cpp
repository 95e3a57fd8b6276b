// The ROI manager's core: construction, ownership of removed ROIs, kind tests, lookups, name lists
// and selection.
#include "hxcore/roi/ROIManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

using namespace hxroi;

const QString CROIManager::NONE_STRING = QStringLiteral("_none_");
// Static, so what one manager copies is there for the others; the destructor leaves this list
// alone.
QList<CROIBase*> CROIManager::m_oCopiedROIList;

namespace {

// A function-local static is built on first use, so the hook can be set during static
// initialisation of other code.
CROIManager::InformationHook& informationHook()
{
    static CROIManager::InformationHook hook;
    return hook;
}

struct GridLayout {
    long code;
    const char* name;
};

// The low four bits of a grid code are 3, the next four number the layout from 1. The rows stand
// in the order of kLayout in getGridRowCols, so a new grid needs an entry in both tables.
const GridLayout kGridNames[] = {
    {0x13, "3 x 2 Grid"}, {0x23, "4 x 3 Grid"},   {0x33, "6 x 4 Grid"},   {0x43, "8 x 6 Grid"}, {0x53, "Grid96"},
    {0x63, "24 x 16 Grid"}, {0x73, "48 x 32 Grid"}, {0x83, "4 x 6 Grid"}, {0x93, "8 x 12 Grid"},
};

// Registers the pointer types the manager's signals carry, so that spies and queued receivers
// can hold them.
const int kRoiMetaType = qRegisterMetaType<CROIBase*>("CROIBase*");

} // namespace

namespace hxroi {

// A code with no known shape gives an empty text.
QString shapeText(long code)
{
    QString strKind, strShape;
    CROIManager::getROIShape(code, strKind, strShape);
    return strShape;
}

// "ROI 12" gives prefix "ROI" and index 12. A name without a blank is its own prefix and has index
// 0, as does one whose remainder is not a plain number, such as "ROI 3 b". So 0 stands for "no
// usable number".
long indexFromName(const QString& strName, QString* pstrPrefix)
{
    const int p = strName.indexOf(QLatin1Char(' '));
    if (pstrPrefix)
        *pstrPrefix = p < 0 ? strName : strName.left(p);
    if (p < 0)
        return 0;
    bool ok = false;
    const long n = strName.mid(p + 1).toLong(&ok);
    return ok ? n : 0;
}

void copyFrameState(CROIBase* pTarget, CROIBase* pFrame)
{
    if (!pTarget || !pFrame || pTarget == pFrame)
        return;
    // The shape codes decide the casts below, so an object's code must agree with its class. They
    // are read before an assignment touches the target.
    const long shape = shapeOf(pFrame->getObjectType());
    const long own = shapeOf(pTarget->getObjectType());
    if (shape == 15 && own == 15) {
        *static_cast<CROIContour*>(pTarget) = *static_cast<CROIContour*>(pFrame);
    } else if (shape == 3 && own == 3) {
        // The qualified call copies just the base part; the grid size is then carried over through
        // its own accessors.
        pTarget->CROIBase::operator=(*pFrame);
        int c = 0, r = 0;
        static_cast<CROIGrid*>(pFrame)->getGridSize(c, r);
        static_cast<CROIGrid*>(pTarget)->setGridSize(c, r);
    } else {
        // Different shapes share no more than the base state, so nothing specific to a shape is
        // copied here.
        pTarget->CROIBase::operator=(*pFrame);
    }
    // Whatever the assignment did, the target's label must name the target as its owner, or it
    // would take its text parts and position from another ROI.
    if (pTarget->getLabel())
        pTarget->getLabel()->setParent(pTarget);
}

} // namespace hxroi

void sortROINames(tagROINames* pNames, int nCount)
{
    // Sorts in place by ascending index; null or fewer than two entries need no work. Entries with
    // equal indices may change places: indices 2a, 2b, 1 end as 1, 2b, 2a.
    if (!pNames || nCount < 2)
        return;
    for (int i = 0; i + 1 < nCount; ++i)
        for (int j = i + 1; j < nCount; ++j)
            if (pNames[j].lIndex < pNames[i].lIndex)
                std::swap(pNames[i], pNames[j]);
}

CROIManager::CROIManager(CHXSDataset* pDataset)
    : QObject(nullptr)
    , m_pDataset(pDataset)
{
    Q_UNUSED(kRoiMetaType)
}

CROIManager::~CROIManager()
{
    // Gathers the removed ROIs and those in the kinetic table into a set, so an ROI stored under
    // several frames is deleted once. ROIs still in the main list are taken out again, because
    // clearROIObjectList deletes them.
    QSet<CROIBase*> setOwned = m_setRemovedROIs;
    for (const QMap<int, CROIBase*>& frames : qAsConst(m_oKineticROIObjectList))
        for (CROIBase* pROI : frames)
            if (pROI)
                setOwned.insert(pROI);
    for (CROIBase* pROI : qAsConst(m_oROIObjectList))
        setOwned.remove(pROI);
    // The table must be empty before clearROIObjectList runs: isHeld would otherwise still find
    // listed ROIs there and leave them undeleted.
    m_oKineticROIObjectList.clear();
    m_setRemovedROIs.clear();
    qDeleteAll(setOwned);
    clearROIObjectList();
    m_oCurrentSessionLabelList.clear();
    m_pDataset = nullptr;
    qDeleteAll(m_oCreatedROIInfoList);
    qDeleteAll(m_oKineticROIInfoList);
}

void CROIManager::setInformationHook(InformationHook hook)
{
    // The hook is shared by the managers; setting an empty one brings the message box back.
    informationHook() = std::move(hook);
}

void CROIManager::informUser(const QString& strText)
{
    // With a hook set no message box opens, so the call does not wait for the user.
    if (informationHook())
        informationHook()(CHXUtilityFns::getAppName(), strText);
    else
        CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(), strText, QMessageBox::Ok);
}

void CROIManager::clearROIObjectList()
{
    while (!m_oROIObjectList.isEmpty()) {
        // The ROI leaves the list before isHeld is asked, so the entry just taken does not count
        // as a holder. An ROI that a kinetic frame still uses survives, and one listed twice is
        // deleted at its last entry.
        CROIBase* pROI = m_oROIObjectList.takeFirst();
        // Without this, a flush already queued could delete the same ROI a second time.
        m_setRemovedROIs.remove(pROI);
        if (!isHeld(pROI))
            delete pROI;
    }
    m_pSelectedROI = nullptr;
    m_pSelectedLabel = nullptr;
}

// ---- Ownership of ROIs taken out --------------------------------------------------------------

bool CROIManager::isHeld(CROIBase* pROI) const
{
    // The main list and the kinetic table are the two holders that keep an ROI alive; both are
    // searched linearly.
    if (m_oROIObjectList.contains(pROI))
        return true;
    for (const QMap<int, CROIBase*>& frames : m_oKineticROIObjectList)
        for (CROIBase* p : frames)
            if (p == pROI)
                return true;
    return false;
}

// Notes an ROI taken out of the list or the table; it is freed after the deletion signals, or at
// the next turn of the event loop, unless it has been put back by then.
void CROIManager::releaseROI(CROIBase* pROI)
{
    if (!pROI)
        return;
    // Selection pointers are dropped at once, not at the later deletion, so they never point to an
    // ROI that is out of the list. The label test needs the ROI alive, which it still is here.
    if (m_pSelectedROI == pROI)
        m_pSelectedROI = nullptr;
    if (m_pSelectedLabel && m_pSelectedLabel == pROI->getLabel())
        m_pSelectedLabel = nullptr;
    m_setRemovedROIs.insert(pROI);
    // One queued call serves any number of releases made before it runs. The method is invoked by
    // name, so it must stay known to Qt's meta-object system under exactly this name.
    if (!m_bFlushQueued) {
        m_bFlushQueued = true;
        QMetaObject::invokeMethod(this, "flushRemovedROIs", Qt::QueuedConnection);
    }
}

void CROIManager::flushRemovedROIs()
{
    // Cleared first, so that a release made while the loop below runs can queue another flush.
    m_bFlushQueued = false;
    // Takes the set over and leaves an empty one, so a release during the deletions does not alter
    // the set being iterated.
    const QSet<CROIBase*> setRemoved = std::exchange(m_setRemovedROIs, {});
    for (CROIBase* pROI : setRemoved) {
        // The ROI was put back after its release; it stays alive and is simply no longer noted as
        // removed.
        if (isHeld(pROI))
            continue;
        if (m_pSelectedROI == pROI)
            m_pSelectedROI = nullptr;
        delete pROI;
    }
}

// ---- State -------------------------------------------------------------------------------------

double CROIManager::getCmPerPixel()
{
    // Without a dataset the result is 0.0, so callers must check before dividing by it.
    return m_pDataset ? m_pDataset->getCmPerPixel() : 0.0;
}

bool CROIManager::isApplyToSequence(bool bKinetic)
{
    // For a member of a sequence the user's flag decides alone. A single dataset needs kinetic
    // data and a caller that passes bKinetic; in the remaining cases the answer is false.
    if (m_pDataset && m_pDataset->isPartOfSequence())
        return m_bApplyToSequence;
    return bKinetic && m_pDataset && m_pDataset->IsKineticData() && m_bApplyToSequence;
}

void CROIManager::setROIsChanged(bool bChanged)
{
    m_bROIsChanged = bChanged;
    // Passing false resets the ROI flag but leaves the dataset marked as modified, since it may
    // have other unsaved changes.
    if (bChanged && m_pDataset)
        m_pDataset->setModified(true);
}

int CROIManager::currentFrameKey() const
{
    if (!m_pDataset)
        return 0;
    // Keys of the kinetic table count from the start of the full data, not of the current span: a
    // span starting at 5 with frame 2 shown gives key 7.
    return m_pDataset->getKineticDataInfo().iSpanFirst + m_pDataset->currentLuminKineticFrame();
}

// ---- Kind tests ---------------------------------------------------------------------------------

bool CROIManager::isSubjectROI(CROIBase* pROI) const { return pROI && isSubjectCode(pROI->getObjectType()); }
// These tests accept null and answer false, which lets the selection tests below pass
// m_pSelectedROI unchecked.
bool CROIManager::isBkgROI(CROIBase* pROI) const { return pROI && isBackgroundCode(pROI->getObjectType()); }
bool CROIManager::isContourROI(CROIBase* pROI) const { return pROI && isContourCode(pROI->getObjectType()); }
bool CROIManager::isGridROI(CROIBase* pROI) const { return pROI && isGridCode(pROI->getObjectType()); }
bool CROIManager::isMirrorROI(CROIBase* pROI) const { return pROI && isMirrorCode(pROI->getObjectType()); }
bool CROIManager::isCircleROI(CROIBase* pROI) const { return pROI && shapeOf(pROI->getObjectType()) == 1; }
bool CROIManager::isSquareROI(CROIBase* pROI) const { return pROI && shapeOf(pROI->getObjectType()) == 2; }
bool CROIManager::isMeasurementROI(CROIBase* pROI) const
{
    return pROI && isMeasurementCode(pROI->getObjectType());
}
bool CROIManager::isContourROISelected() const { return isContourROI(m_pSelectedROI); }
bool CROIManager::isSubjectROISelected() const { return isSubjectROI(m_pSelectedROI); }
bool CROIManager::isBkgROISelected() const { return isBkgROI(m_pSelectedROI); }
bool CROIManager::isMeasurementROISelected() const { return isMeasurementROI(m_pSelectedROI); }
bool CROIManager::isMirrorROISelected() const { return isMirrorROI(m_pSelectedROI); }

int CROIManager::getSubjectROICount() const
{
    return static_cast<int>(std::count_if(m_oROIObjectList.cbegin(), m_oROIObjectList.cend(),
                                          [this](CROIBase* p) { return isSubjectROI(p); }));
}

// ---- Lookups ------------------------------------------------------------------------------------

void CROIManager::getROI(QString strName, CROIBase*& pROI)
{
    // The first exact, case-sensitive match wins. Without a match pROI keeps its old value, so
    // callers must set it to null beforehand.
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        if (p && p->getROIName() == strName) {
            pROI = p;
            return;
        }
    }
}

void CROIManager::getROIs(const QStringList& lstNames, QList<CROIBase*>& lstROIs)
{
    for (const QString& strName : lstNames) {
        // Reset for each name; otherwise a name without a match would append the previous hit
        // again. Unknown names are skipped, so the result can be shorter than the list of names.
        CROIBase* pROI = nullptr;
        getROI(strName, pROI);
        if (pROI)
            lstROIs.append(pROI);
    }
}

void CROIManager::getROIByLabelName(const QString& strLabel, CROIBase*& pROI)
{
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        // Compares the base text, without the background, threshold and measurement parts that are
        // shown on screen.
        if (p && p->getLabel() && p->getLabel()->getLabelText() == strLabel) {
            pROI = p;
            return;
        }
    }
}

void CROIManager::getROIsByLabelName(const QStringList& lstLabels, QList<CROIBase*>& lstROIs)
{
    for (const QString& strLabel : lstLabels) {
        CROIBase* pROI = nullptr;
        getROIByLabelName(strLabel, pROI);
        if (pROI)
            lstROIs.append(pROI);
    }
}

bool CROIManager::getExistingROIIndices(long lType, QList<long>* pIndices)
{
    if (!pIndices)
        return false;
    // Appends to the caller's list. The return value looks at the whole list, so entries already
    // in it count too.
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p && isSameKind(p->getObjectType(), lType))
            pIndices->append(p->getIndex());
    return !pIndices->isEmpty();
}

CROIBase* CROIManager::findROIObject(long lName)
{
    // Matches the ROI's own object id; the id of its label is looked up by findROILabel.
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p && p->getObjectID() == lName)
            return p;
    return nullptr;
}

CROILabel* CROIManager::findROILabel(long lName)
{
    // The id is the picking name that drawLabel loads, so a hit in GL_SELECT mode can be traced
    // back to its label here.
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p && p->getLabel() && p->getLabel()->getLabelID() == lName)
            return p->getLabel();
    return nullptr;
}

// ---- Name lists ---------------------------------------------------------------------------------

namespace {

// Filters with the test, sorts by ROI index and returns the names. Sorting by number puts "ROI 2"
// before "ROI 10", which sorting by text would not. The test is never given a null pointer.
template <typename Test>
QStringList sortedNames(const QList<CROIBase*>& list, Test test)
{
    QVector<tagROINames> names;
    for (CROIBase* p : list)
        if (p && test(p))
            names.append(tagROINames{p->getROIName(), p->getIndex()});
    sortROINames(names.data(), names.size());
    QStringList result;
    for (const tagROINames& n : qAsConst(names))
        result.append(n.strName);
    return result;
}

bool measurementTest(CROIBase* p) { return isMeasurementCode(p->getObjectType()); }
bool subjectTest(CROIBase* p) { return isSubjectCode(p->getObjectType()); }
bool backgroundTest(CROIBase* p) { return isBackgroundCode(p->getObjectType()); }
bool mirrorTest(CROIBase* p) { return isMirrorCode(p->getObjectType()); }

} // namespace

void CROIManager::getAllROINames(QStringList* pNames)
{
    if (!pNames)
        return;
    // Each kind is sorted on its own and the blocks are joined, so background "Bkg 2" comes before
    // measurement "ROI 1".
    pNames->clear();
    *pNames += sortedNames(m_oROIObjectList, backgroundTest);
    *pNames += sortedNames(m_oROIObjectList, measurementTest);
    *pNames += sortedNames(m_oROIObjectList, subjectTest);
    *pNames += sortedNames(m_oROIObjectList, mirrorTest);
}

void CROIManager::getAllMeasurementROINames(QStringList* pNames)
{
    if (pNames)
        *pNames = sortedNames(m_oROIObjectList, measurementTest);
}

void CROIManager::getAllMeasurementROINamesExceptGridROI(QStringList* pNames)
{
    if (pNames)
        *pNames = sortedNames(m_oROIObjectList,
                              [](CROIBase* p) { return measurementTest(p) && !isGridCode(p->getObjectType()); });
}

void CROIManager::getAllSubjectROINames(QStringList* pNames)
{
    if (pNames)
        *pNames = sortedNames(m_oROIObjectList, subjectTest);
}

void CROIManager::getAllBkgROINames(QStringList* pNames)
{
    if (pNames)
        *pNames = sortedNames(m_oROIObjectList, backgroundTest);
}

void CROIManager::getAllMirrorROINames(QStringList* pNames)
{
    if (pNames)
        *pNames += sortedNames(m_oROIObjectList, mirrorTest);
}

void CROIManager::getAllKineticMeasurementROINames(QStringList* pNames)
{
    if (!pNames)
        return;
    pNames->clear();
    // For data that is not kinetic the list stays empty; it has been cleared already.
    if (!m_pDataset || !m_pDataset->IsKineticData())
        return;
    const int nFrame = currentFrameKey();
    QList<CROIBase*> candidates;
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        if (!p)
            continue;
        CROIBase* pCandidate = p;
        // An entry for the current frame replaces the listed ROI. Without one, the listed ROI
        // itself stands for this frame.
        const auto it = m_oKineticROIObjectList.constFind(p->getROIName());
        if (it != m_oKineticROIObjectList.cend() && it->contains(nFrame)) {
            pCandidate = it->value(nFrame);
            double w = 0.0, h = 0.0;
            if (pCandidate)
                pCandidate->getSize(w, h);
            // A null entry, or one with both sizes zero, means that the ROI does not exist in this
            // frame. One zero side alone does not exclude it.
            if (!pCandidate || (w == 0.0 && h == 0.0))
                continue;
        }
        candidates.append(pCandidate);
    }
    *pNames = sortedNames(candidates, measurementTest);
}

// ---- Selection ------------------------------------------------------------------------------------

void CROIManager::selectROI(CROIBase* pROI, bool bAdd)
{
    // Without bAdd the previous selection, labels included, is cleared first, so a null pROI then
    // just deselects. With bAdd the others keep their flag and the newest becomes m_pSelectedROI.
    if (!bAdd) {
        deselectAllLabels();
        for (CROIBase* p : qAsConst(m_oROIObjectList))
            if (p)
                p->setIsSelected(false);
        m_pSelectedROI = nullptr;
    }
    if (pROI) {
        pROI->setIsSelected(true);
        m_pSelectedROI = pROI;
    }
}

void CROIManager::selectObject(QString strName)
{
    // Ignores letter case, unlike getROI, and adds to the selection: flags set on other ROIs stay.
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        if (p && p->getROIName().compare(strName, Qt::CaseInsensitive) == 0) {
            p->setIsSelected(true);
            m_pSelectedROI = p;
            break;
        }
    }
    if (m_pSelectedROI)
        signalROIModifiedEvent(false, false);
}

void CROIManager::selectAllObjects()
{
    // Sets the flags alone; m_pSelectedROI stays as it was.
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p)
            p->setIsSelected(true);
}

void CROIManager::deselectAllObjects()
{
    // Label flags are separate and are cleared by deselectAllLabels.
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p)
            p->setIsSelected(false);
    m_pSelectedROI = nullptr;
}

void CROIManager::deselectAllLabels()
{
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p && p->getLabel())
            p->getLabel()->setIsSelected(false);
}

void CROIManager::getSelectedROIs(QList<CROIBase*>* pList)
{
    if (!pList)
        return;
    pList->clear();
    // Goes by the flags, so it can return several ROIs, in list order, while m_pSelectedROI names
    // at most one.
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p && p->isSelected())
            pList->append(p);
}

int CROIManager::getSelectedROICount() const
{
    return static_cast<int>(std::count_if(m_oROIObjectList.cbegin(), m_oROIObjectList.cend(),
                                          [](CROIBase* p) { return p && p->isSelected(); }));
}

QString CROIManager::getSelectedROILabelText() const
{
    // With no selection, or an ROI without a label, the text is empty.
    return m_pSelectedROI && m_pSelectedROI->getLabel() ? m_pSelectedROI->getLabel()->getLabelText() : QString();
}

QString CROIManager::getSelectedROIsAssociatedSubID() const
{
    return m_pSelectedROI ? m_pSelectedROI->getSubjectROI()->getID() : QString();
}

// ---- Code and texts -------------------------------------------------------------------------------

long CROIManager::getROIType(QString strKind, QString strShape)
{
    // The code is the sum of the kind bits and the shape bits, with letter case ignored.
    // "Measurement" with "4 x 3 Grid" gives kKindMeasurement + 0x23. An unknown text adds nothing,
    // so two unknown texts give 0.
    long code = 0;
    const QString k = strKind.toLower();
    if (k == QLatin1String("measurement")) code += kKindMeasurement;
    else if (k == QLatin1String("auto")) code += kKindAuto;
    else if (k == QLatin1String("subject")) code += kKindSubject;
    else if (k == QLatin1String("average bkg")) code += kKindBackground;
    else if (k == QLatin1String("mirror")) code += kKindMirror;
    const QString s = strShape.toLower();
    if (s == QLatin1String("square")) code += 2;
    else if (s == QLatin1String("circle")) code += 1;
    else if (s == QLatin1String("contour")) code += 15;
    else {
        for (const GridLayout& g : kGridNames) {
            if (s == QString::fromLatin1(g.name).toLower()) {
                code += g.code;
                break;
            }
        }
    }
    return code;
}

void CROIManager::getROIShape(long lType, QString& strKind, QString& strShape)
{
    // Four bits are enough for circle, square and contour. Grids share the value 3, so the whole
    // low byte is compared: 0x53 finds "Grid96". A code that matches nothing leaves the caller's
    // texts as they were.
    const long shape = lType & 0xF;
    if (shape == 1) strShape = QStringLiteral("Circle");
    else if (shape == 15) strShape = QStringLiteral("Contour");
    else if (shape == 2) strShape = QStringLiteral("Square");
    else {
        for (const GridLayout& g : kGridNames)
            if ((lType & 0xFF) == g.code)
                strShape = QString::fromLatin1(g.name);
    }
    // An automatic ROI reads as "Measurement" as well, so feeding these texts to getROIType does
    // not bring the automatic kind back.
    if (isMeasurementCode(lType)) strKind = QStringLiteral("Measurement");
    else if (isSubjectCode(lType)) strKind = QStringLiteral("Subject");
    else if (isBackgroundCode(lType)) strKind = QStringLiteral("Average Bkg");
    else if (isMirrorCode(lType)) strKind = QStringLiteral("Mirror");
    else if (isAutoCode(lType)) strKind = QStringLiteral("Measurement");
}

void CROIManager::getGridRowCols(long lType, int& nColumns, int& nRows)
{
    static const int kLayout[9][2] = {{3, 2}, {4, 3}, {6, 4}, {8, 6}, {12, 8}, {24, 16}, {48, 32}, {4, 6}, {8, 12}};
    const long low = lType & 0xFF;
    // Codes that are not grids leave both outputs untouched, so callers should preset them. The
    // lower bound keeps 0x03 from giving a negative index.
    if ((low & 0xF) != 3 || low < 0x13)
        return;
    // Steps of 16 from 0x13: 0x53 gives (83 - 19) / 16 = 4, which is 12 columns by 8 rows. 0xA3
    // would give 9 and is turned away below.
    const long idx = (low - 0x13) / 16;
    if (idx < 0 || idx > 8)
        return;
    nColumns = kLayout[idx][0];
    nRows = kLayout[idx][1];
}
