// The text records of a scene's 3D ROIs: the "ROIs" section of a sequence record or of a user's
// 3D ROI file, written from the boxes and read back into pending records that become boxes.

#include "hxcore/view3d/C3DSGManager.h"

#include "hxcore/scene3d/C3DROI.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Turns the 3D ROI boxes of a scene into text records and back. Saving empties the "ROIs" section
// of a record and fills it with one key per box, whose value lists the corners, angles and 4x4
// matrix as "name=value;" items. Reading takes two steps: update3DROIInfoList parses a stored key
// into a pending record, then create3DROIFromInfoList makes a box from each pending record. Writer
// and parser spell the item names separately, so a name changed in one must change in the other.
int nameNumber(const QString& strName)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(strName);
    return match.hasMatch() ? match.captured(0).toInt() : 0;
}

/// The section "ROIs" emptied and filled with the boxes.
void fillSection(CPLSection* pSection, const QList<C3DROI*>& lstROIs)
{
    // The lookup by key can come back null when the record did not take the new section; nothing
    // is written then.
    if (!pSection)
        return;
    // Without the clearing, boxes removed since the last save would stay in the record.
    pSection->clearKeyValuePairs();
    for (C3DROI* pROI : lstROIs)
        pSection->addKeyValue(pROI->getName(), C3DSGManager::get3DROIRecordText(pROI));
}

QString number(double dValue, int nDigits)
{
    // Locale-independent, so that the record reads back under any locale.
    QString strText = QString::asprintf("%.*g", nDigits, dValue);
    // A negative zero prints as "-0"; it is stored as plain "0".
    if (strText == QLatin1String("-0"))
        strText = QStringLiteral("0");
    return strText;
}

} // namespace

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
        strText += QLatin1String(item.first) + QLatin1Char('=') + number(item.second, 3) + QLatin1Char(';');
    const matrix oMatrix = pROI->getTransformation();
    QStringList lstValues;
    // Row by row; the parser relies on this order when it turns a position in the list into row
    // and column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            lstValues.append(number(oMatrix(r, c), 5));
    return strText + QStringLiteral("TransformMatrix=") + lstValues.join(QLatin1Char(',')) + QLatin1Char(';');
}

void C3DSGManager::get3DROINames(QStringList* plstNames) const
{
    if (!plstNames)
        return;
    plstNames->clear();
    for (C3DROI* pROI : get3DROIList())
        plstNames->append(pROI->getName());
    // Names without digits count as 0 and come first. The stable sort keeps names with the same
    // number in tree order.
    std::stable_sort(plstNames->begin(), plstNames->end(),
                     [](const QString& a, const QString& b) { return nameNumber(a) < nameNumber(b); });
}

void C3DSGManager::update3DROIInfoList(QString strName, QString strValue)
{
    S3DROIInfo oInfo;
    oInfo.strName = strName;
    // Only items closed by ";" are read.
    QStringList lstItems = strValue.split(QLatin1Char(';'));
    // split yields at least one piece even for empty text, so there is something to remove.
    // "MinX=1;MaxX=2" loses its MaxX, while a closing ";" leaves just an empty piece to drop.
    lstItems.removeLast();
    for (const QString& strItem : qAsConst(lstItems)) {
        const int nEqual = strItem.indexOf(QLatin1Char('='));
        const QString strKey = (nEqual < 0 ? strItem : strItem.left(nEqual)).trimmed();
        const QString strText = nEqual < 0 ? QString() : strItem.mid(nEqual + 1).trimmed();
        static const std::pair<const char*, double S3DROIInfo::*> fields[] = {
            {"MinX", &S3DROIInfo::dMinX},     {"MinY", &S3DROIInfo::dMinY},     {"MinZ", &S3DROIInfo::dMinZ},
            {"MaxX", &S3DROIInfo::dMaxX},     {"MaxY", &S3DROIInfo::dMaxY},     {"MaxZ", &S3DROIInfo::dMaxZ},
            {"XAngle", &S3DROIInfo::dXAngle}, {"YAngle", &S3DROIInfo::dYAngle}, {"ZAngle", &S3DROIInfo::dZAngle}};
        auto is = [&strKey](const char* pszKey) { return strKey.compare(QLatin1String(pszKey), Qt::CaseInsensitive) == 0; };
        const auto field = std::find_if(std::begin(fields), std::end(fields),
                                        [&is](const auto& entry) { return is(entry.first); });
        if (field != std::end(fields))
            oInfo.*(field->second) = strText.toDouble(); // text that is no number gives 0
        else if (is("TransformMatrix")) {
            const QStringList lstNumbers = strText.split(QLatin1Char(','));
            // The sixth number (i = 5) lands in row 1, column 1. Numbers past the sixteenth are
            // ignored, and entries without a number keep their default.
            for (int i = 0; i < lstNumbers.size() && i < 16; ++i)
                oInfo.oTransformMatrix(i / 4, i % 4) = lstNumbers.at(i).trimmed().toDouble();
        }
    }
    m_o3DROIInfoList.append(oInfo);
}

// The pending list is left as it is: unless clear3DROIInfoList runs in between, a second call
// makes the same boxes again.
void C3DSGManager::create3DROIFromInfoList()
{
    for (const S3DROIInfo& oInfo : qAsConst(m_o3DROIInfoList)) {
        // Collected anew for each record, because the box added in the previous round has taken an
        // index too.
        QList<long> lstTaken;
        for (C3DROI* pROI : get3DROIList())
            lstTaken.append(pROI->getObjectIndex());
        // The lowest free index from 1 up: with 1 and 3 taken, the box gets 2.
        long nIndex = 1;
        while (lstTaken.contains(nIndex))
            ++nIndex;
        auto* pROI = new C3DROI(QStringLiteral("3DROI"));
        pROI->setObjectIndex(nIndex);
        // The name follows the new index, not the name stored in the record, so it cannot repeat
        // the number of a box already in the graph.
        pROI->setName(QStringLiteral("ROI %1").arg(nIndex));
        Coord3d oMin, oMax;
        oMin.x = oInfo.dMinX;
        oMin.y = oInfo.dMinY;
        oMin.z = oInfo.dMinZ;
        oMax.x = oInfo.dMaxX;
        oMax.y = oInfo.dMaxY;
        oMax.z = oInfo.dMaxZ;
        pROI->setBBox(oMin, oMax);
        pROI->set3DROIRotationAngles(oInfo.dXAngle, oInfo.dYAngle, oInfo.dZAngle);
        pROI->setTransformation(oInfo.oTransformMatrix);
        addNode(nullptr, pROI);
    }
}

void C3DSGManager::save3DROIData(CPLSequenceInfo* pRecord)
{
    if (!pRecord)
        return;
    if (!pRecord->isSectionPresent(PLConstants::ROI_SECTION_KEY)) {
        auto* pSection = new CPLSection(PLConstants::ROI_SECTION_KEY, QString());
        // The record owns the section only if it accepted it and the key now leads to this very
        // object; otherwise it is deleted here.
        if (pRecord->addSection(pSection) != HXS_NO_PROBLEM || (*pRecord)[PLConstants::ROI_SECTION_KEY] != pSection)
            delete pSection;
    }
    fillSection((*pRecord)[PLConstants::ROI_SECTION_KEY], get3DROIList());
}

// Same steps as save3DROIData, for a click record.
void C3DSGManager::get3DROIInfoSection(CPLClickInfo* pRecord)
{
    if (!pRecord)
        return;
    if (!pRecord->isSectionPresent(PLConstants::ROI_SECTION_KEY)) {
        auto* pSection = new CPLSection(PLConstants::ROI_SECTION_KEY, QString());
        if (pRecord->addSection(pSection) != HXS_NO_PROBLEM || (*pRecord)[PLConstants::ROI_SECTION_KEY] != pSection)
            delete pSection;
    }
    fillSection((*pRecord)[PLConstants::ROI_SECTION_KEY], get3DROIList());
}
