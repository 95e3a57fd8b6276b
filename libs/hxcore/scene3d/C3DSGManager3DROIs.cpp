// The 3D ROI boxes of a window's scene graph: creating, numbering, naming and deleting them,
// and their text record, the "ROIs" section of a sequence record or of a user's 3D ROI file,
// written from the boxes and read back into pending records that become boxes.

#include "hxcore/scene3d/C3DSGManager.h"

#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/Scene3DWindowAccess_p.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The first run of digits decides, so "ROI 10" gives 10 and "ROI 2b7" gives 2. A name without
// digits, or with a number too large for a long, gives 0 and sorts ahead of the positive ones.
long nameNumber(const QString& strName)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(strName);
    return match.hasMatch() ? match.captured(0).toLong() : 0;
}

/// The section "ROIs" (created when missing) emptied and filled with the boxes.
template <typename Record>
void writeSection(Record* pRecord, const QList<C3DROI*>& lstROIs)
{
    if (!pRecord)
        return;
    if (!pRecord->isSectionPresent(PLConstants::ROI_SECTION_KEY)) {
        auto* pSection = new CPLSection(PLConstants::ROI_SECTION_KEY, QString());
        // The record takes over the section only if it accepts it and then hands back this very
        // object. Otherwise the section still belongs to this function and is deleted here, and
        // the lookup below decides what gets filled.
        if (pRecord->addSection(pSection) != HXS_NO_PROBLEM || (*pRecord)[PLConstants::ROI_SECTION_KEY] != pSection)
            delete pSection;
    }
    CPLSection* pSection = (*pRecord)[PLConstants::ROI_SECTION_KEY];
    if (!pSection)
        return;
    // Emptying first drops the entries of boxes that no longer exist. With no boxes the section
    // stays in the record, but empty.
    pSection->clearKeyValuePairs();
    for (C3DROI* pROI : lstROIs)
        pSection->addKeyValue(pROI->getName(), C3DSGManager::get3DROIRecordText(pROI));
}

/// The shortest text that reads back as the same double, in the C locale; -0 is written 0. Three
/// or five significant digits would move a reopened box (1234.5 would come back as 1230) and
/// change which voxels its measurement counts.
QString number(double dValue)
{
    if (dValue == 0.0)
        return QStringLiteral("0");
    return QString::number(dValue, 'g', QLocale::FloatingPointShortest);
}

} // namespace

bool lessThanForROINames(const QString& a, const QString& b)
{
    // Names with the same number count as equal, so only a stable sort keeps them in their former
    // order.
    return nameNumber(a) < nameNumber(b);
}

// ---- Creating and numbering boxes ---------------------------------------------------------------------

C3DROI* C3DSGManager::adopt3DROI(C3DROI* pROI)
{
    connect(pROI, &C3DROI::signal3DROITransformationChanged, this, &C3DSGManager::onSignal3DROITransformationChanged,
            Qt::UniqueConnection);
    // The box counts from here on, before addChild puts it in the tree: numbering, the search for
    // equal boxes and the written record all go by this list. It holds plain pointers, so a box
    // must leave it before it is deleted.
    m_o3DROIList.append(pROI);
    return pROI;
}

C3DROI* C3DSGManager::create3DROI(const Vec3f& oCenter, long nIndex)
{
    auto* pROI = new C3DROI(QStringLiteral("3DROI"));
    pROI->setObjectIndex(nIndex);
    pROI->setName(QStringLiteral("ROI %1").arg(nIndex));
    Vec3f oMin = oCenter - Vec3f(5.0, 5.0, 5.0);
    Vec3f oMax = oCenter + Vec3f(5.0, 5.0, 5.0);
    // This runs before the new box joins the list, so the box is never compared with itself.
    offsetROIFromExisting3DROIs(oMin, oMax);
    pROI->setBBox(Coord3d{oMin.x, oMin.y, oMin.z}, Coord3d{oMax.x, oMax.y, oMax.z});
    return adopt3DROI(pROI);
}

// Only the midpoint of the two corners is used, not their distance. Corners (0,0,0) and (40,20,10)
// give the centre (20,10,5) and so a box from (15,5,0) to (25,15,10), unless an equal box pushes
// it on.
C3DROI* C3DSGManager::create3DROI(const Coord3d& oFirst, const Coord3d& oSecond, long nIndex)
{
    return create3DROI(Vec3f((oFirst.x + oSecond.x) / 2.0, (oFirst.y + oSecond.y) / 2.0, (oFirst.z + oSecond.z) / 2.0),
                       nIndex);
}

C3DROI* C3DSGManager::create3DROI(const S3DROIInfo* pInfo)
{
    if (!pInfo)
        return nullptr;
    // The search starts at 1, so the box gets the lowest free number and a name made from it; the
    // name in the record is not used. In a window without boxes, records "ROI 3" and "ROI 7"
    // become "ROI 1" and "ROI 2".
    long nIndex = 1;
    chooseNextAvailableIndex(nIndex);
    auto* pROI = new C3DROI(QStringLiteral("3DROI"));
    pROI->setObjectIndex(nIndex);
    pROI->setName(QStringLiteral("ROI %1").arg(nIndex));
    // The recorded corners are taken as they are, without the shift that a box made around a
    // centre gets, so a restored box may coincide with another.
    pROI->setBBox(Coord3d{pInfo->dMinX, pInfo->dMinY, pInfo->dMinZ}, Coord3d{pInfo->dMaxX, pInfo->dMaxY, pInfo->dMaxZ});
    pROI->set3DROIRotationAngles(pInfo->dXAngle, pInfo->dYAngle, pInfo->dZAngle);
    pROI->setTransformation(pInfo->oTransformMatrix);
    return adopt3DROI(pROI);
}

void C3DSGManager::offsetROIFromExisting3DROIs(Vec3f& oMin, Vec3f& oMax) const
{
    bool bMoved = true;
    while (bMoved) {
        bMoved = false;
        for (C3DROI* pROI : m_o3DROIList) {
            Coord3d a, b;
            // The comparison uses the transformed box, so an existing box counts where it stands
            // now. Only exact equality of all six values is a match; boxes that merely overlap are
            // left alone.
            pROI->getTransformedBBox(a, b);
            if (a.x == oMin.x && a.y == oMin.y && a.z == oMin.z && b.x == oMax.x && b.y == oMax.y && b.z == oMax.z) {
                oMin += Vec3f(1.0, 1.0, 1.0);
                oMax += Vec3f(1.0, 1.0, 1.0);
                bMoved = true;
                // After a shift the scan starts again, because the new position may equal a box
                // already passed. With boxes at -5..5 and -4..6 on each axis, a new one at -5..5
                // moves twice and ends at -3..7.
                break;
            }
        }
    }
}

void C3DSGManager::get3DROINames(QStringList* plstNames) const
{
    if (!plstNames)
        return;
    plstNames->clear();
    for (C3DROI* pROI : m_o3DROIList)
        plstNames->append(pROI->getName());
    // The list is in order of creation, and a plain text sort would put "ROI 10" before "ROI 2".
    std::stable_sort(plstNames->begin(), plstNames->end(), lessThanForROINames);
}

void C3DSGManager::chooseNextAvailableIndex(long& nIndex) const
{
    if (m_o3DROIList.isEmpty())
        return;
    QList<long> lstTaken;
    for (C3DROI* pROI : m_o3DROIList)
        lstTaken.append(pROI->getObjectIndex());
    // A free number is kept even if lower ones are free too; a taken one restarts the search at 1.
    // With 1, 2 and 4 in use, a request for 2 gives 3, while a request for 7 stays 7.
    if (lstTaken.contains(nIndex))
        nIndex = 1;
    while (lstTaken.contains(nIndex))
        ++nIndex;
}

long C3DSGManager::generateNext3DROIIndex(bool bSynchronized) const
{
    long nIndex = 1;
    if (!bSynchronized) {
        chooseNextAvailableIndex(nIndex);
        return nIndex;
    }
    // Synchronised windows share one numbering: one past the highest index of any of them.
    const QList<C3DSGManager*> lstManagers = hxscene3d::sceneGraphsOfVisible3DViews(
        CHXProcess::is3DROITransformToolSynchronizedInAllDisplayed3DSequences());
    if (lstManagers.isEmpty()) {
        nIndex = 0;
        chooseNextAvailableIndex(nIndex);
        return nIndex;
    }
    // Gaps are not filled here, unlike in the unsynchronised case. Windows holding {1, 5} and {2}
    // give 6, whereas the first window alone, unsynchronised, would give 2. A null manager or one
    // without boxes counts as 0, so the result is at least 1.
    long nNext = 1;
    for (C3DSGManager* pManager : lstManagers) {
        long nHighest = 0;
        if (pManager)
            for (C3DROI* pROI : pManager->get3DROIList())
                nHighest = std::max(nHighest, pROI->getObjectIndex());
        nNext = std::max(nNext, nHighest + 1);
    }
    return nNext;
}

bool C3DSGManager::delete3DROI(const QString& strName)
{
    auto* pObject = qobject_cast<C3DObject*>(getNode(strName));
    // A box that is not displayed is not deleted, and the caller gets false, as for an unknown
    // name.
    if (!pObject || !pObject->isDisplayed())
        return false;
    // The list entry has to go first, since removeChild deletes the box and the names are read
    // through these pointers. Counting down keeps the remaining indexes valid after a removal.
    for (int i = m_o3DROIList.size() - 1; i >= 0; --i)
        if (m_o3DROIList.at(i)->getName() == strName)
            m_o3DROIList.removeAt(i);
    return removeChild(getRootNode(), pObject);
}

void C3DSGManager::deleteAll3DROIs()
{
    // Cleared before the boxes are deleted, so that the list never holds pointers to deleted
    // boxes.
    m_o3DROIList.clear();
    C3DSGNode* pRoot = getRootNode();
    if (!pRoot)
        return;
    // The loop runs over its own list because removeChild changes the children of the root.
    const QList<C3DSGNode*> lstChildren = pRoot->getChildren();
    // The choice goes by name, not by type: each direct child of the root with "ROI" in its name,
    // in capitals, is deleted.
    for (C3DSGNode* pChild : lstChildren)
        if (pChild->getName().contains(QLatin1String("ROI")))
            removeChild(pRoot, pChild);
}

// ---- The record -----------------------------------------------------------------------------------------

QString C3DSGManager::get3DROIRecordText(C3DROI* pROI)
{
    if (!pROI)
        return QString();
    Coord3d oMin, oMax;
    pROI->getBBox(oMin, oMax);
    double dX = 0.0, dY = 0.0, dZ = 0.0;
    pROI->get3DROIRotationAngles(dX, dY, dZ);
    QString strText;
    const std::pair<const char*, double> items[9] = {{"MinX", oMin.x},  {"MinY", oMin.y},  {"MinZ", oMin.z},
                                                     {"MaxX", oMax.x},  {"MaxY", oMax.y},  {"MaxZ", oMax.z},
                                                     {"XAngle", dX},    {"YAngle", dY},    {"ZAngle", dZ}};
    for (const auto& item : items)
        strText += QLatin1String(item.first) + QLatin1Char('=') + number(item.second) + QLatin1Char(';');
    // Row by row: column 3 holds the translation.
    const matrix oMatrix = pROI->getTransformation();
    QStringList lstValues;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            lstValues.append(number(oMatrix(r, c)));
    // The closing ";" is required, because update3DROIInfoList drops whatever follows the last one
    // and would lose the matrix.
    return strText + QStringLiteral("TransformMatrix=") + lstValues.join(QLatin1Char(',')) + QLatin1Char(';');
}

void C3DSGManager::update3DROIInfoList(QString strName, QString strValue)
{
    S3DROIInfo oInfo;
    oInfo.strName = strName;
    // Only items closed by ";" are read.
    QStringList lstItems = strValue.split(QLatin1Char(';'));
    // The piece after the last ";" goes: "MinX=1;MaxX=2" yields only MinX, and MaxX stays 0.
    // Splitting gives at least one piece even for empty text, so there is one to remove.
    lstItems.removeLast();
    const QLocale c = QLocale::c();
    for (const QString& strItem : qAsConst(lstItems)) {
        const int nEqual = strItem.indexOf(QLatin1Char('='));
        const QString strKey = (nEqual < 0 ? strItem : strItem.left(nEqual)).trimmed();
        const QString strText = nEqual < 0 ? QString() : strItem.mid(nEqual + 1).trimmed();
        static const std::pair<const char*, double S3DROIInfo::*> fields[] = {
            {"MinX", &S3DROIInfo::dMinX},     {"MinY", &S3DROIInfo::dMinY},     {"MinZ", &S3DROIInfo::dMinZ},
            {"MaxX", &S3DROIInfo::dMaxX},     {"MaxY", &S3DROIInfo::dMaxY},     {"MaxZ", &S3DROIInfo::dMaxZ},
            {"XAngle", &S3DROIInfo::dXAngle}, {"YAngle", &S3DROIInfo::dYAngle}, {"ZAngle", &S3DROIInfo::dZAngle}};
        // Keys match in any letter case and unknown keys are skipped. If a key occurs twice, the
        // later readable value wins.
        auto is = [&strKey](const char* pszKey) { return strKey.compare(QLatin1String(pszKey), Qt::CaseInsensitive) == 0; };
        const auto field = std::find_if(std::begin(fields), std::end(fields),
                                        [&is](const auto& entry) { return is(entry.first); });
        if (field != std::end(fields)) {
            oInfo.*(field->second) = c.toDouble(strText); // text that is no number gives 0
        } else if (is("TransformMatrix")) {
            // A number that is missing or cannot be read leaves the identity's element.
            const QStringList lstNumbers = strText.split(QLatin1Char(','));
            for (int i = 0; i < lstNumbers.size() && i < 16; ++i) {
                bool bOk = false;
                const double dValue = c.toDouble(lstNumbers.at(i).trimmed(), &bOk);
                if (bOk)
                    oInfo.oTransformMatrix(i / 4, i % 4) = dValue;
            }
        }
    }
    m_o3DROIInfoList.append(oInfo);
}

// The pending records are kept, so a second call makes the same boxes again unless
// clear3DROIInfoList is called in between.
void C3DSGManager::create3DROIFromInfoList()
{
    for (const S3DROIInfo& oInfo : qAsConst(m_o3DROIInfoList)) {
        C3DROI* pROI = create3DROI(&oInfo);
        pROI->show(true);
        // Each box is already listed when the next record is handled, which is why successive
        // records get different numbers. From here on the manager also finds the box by name and
        // will delete it.
        addChild(getRootNode(), pROI);
    }
}

void C3DSGManager::save3DROIData(CPLSequenceInfo* pRecord)
{
    writeSection(pRecord, m_o3DROIList);
}

void C3DSGManager::get3DROIInfoSection(CPLClickInfo* pRecord)
{
    writeSection(pRecord, m_o3DROIList);
}

// ---- Notices ---------------------------------------------------------------------------------------------

void C3DSGManager::inform3DROIChanged()
{
    emit signalInform3DROIChanged();
}

void C3DSGManager::on3DROILeftDoubleClick(double x, double y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    if (getTransformed3DROI())
        show3DROIPropertiesDialog();
}

void C3DSGManager::show3DROIPropertiesDialog()
{
    // The order matters to directly connected receivers: they handle the request to show the
    // dialog before the request to update it.
    emit signalShow3DROIPropertiesDlg();
    emit signalUpdate3DROIPropertiesDlg();
}

void C3DSGManager::update3DROIPropertiesDlg()
{
    emit signalUpdate3DROIPropertiesDlg();
}

void C3DSGManager::update3DROIColor(const QColor& oColor)
{
    if (C3DROI* pROI = getTransformed3DROI())
        pROI->setColor(oColor);
}

// Passes on the signal of each box connected in adopt3DROI, so listeners need only connect to the
// manager. The second flag decides whether the properties dialog is told to update as well.
void C3DSGManager::onSignal3DROITransformationChanged(bool bChanged, bool b3DROIPropertiesDlg)
{
    emit signal3DROITransformationChanged(bChanged);
    if (b3DROIPropertiesDlg)
        emit signalUpdate3DROIPropertiesDlg();
}
