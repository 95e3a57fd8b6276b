#include "hxcore/roi/ROIManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIAuto.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

const QString CROIManager::NONE_STRING = QStringLiteral("_none_");

namespace {

constexpr long kKindMask = 0xF0000000L;
constexpr long kMeasurement = 0x10000000L;
constexpr long kAuto = 0x10000L;
constexpr long kSubject = 0x1000000L;
constexpr long kBackground = 0x100000L;
constexpr long kMirror = 0x1000L;
constexpr int kMaxNameLength = 15;

bool isSubject(long code) { return ((code >> 24) & 0xF) == 1; }
bool isBackground(long code) { return ((code >> 20) & 0xF) == 1; }
bool isMirror(long code) { return ((code >> 12) & 0xF) == 1; }
bool isAutoKind(long code) { return ((code >> 16) & 0xF) == 1; }
bool isMeasurementKind(long code) { return (code & kKindMask) == kMeasurement; }
bool isAutoMeasurement(long code) { return (code & 0xF00F0000L) == 0x10010000L; }
bool sameKind(long a, long b) { return ((a ^ b) & 0xFFF0F000L) == 0; }

// Name format and object-id offset of a kind; subject first, then background, then mirror.
void kindNaming(long code, QString& strPrefix, long& lOffset)
{
    if (isSubject(code)) {
        strPrefix = QStringLiteral("Subject");
        lOffset = 30000;
    } else if (isBackground(code)) {
        strPrefix = QStringLiteral("BKG");
        lOffset = 50000;
    } else if (isMirror(code)) {
        strPrefix = QStringLiteral("Mirror");
        lOffset = 70000;
    } else {
        strPrefix = QStringLiteral("ROI");
        lOffset = 100;
    }
}

struct GridLayout {
    long code;
    const char* name;
    int columns;
    int rows;
};

const GridLayout kGrids[] = {
    {0x13, "3 x 2 Grid", 3, 2},   {0x23, "4 x 3 Grid", 4, 3},   {0x33, "6 x 4 Grid", 6, 4},
    {0x43, "8 x 6 Grid", 8, 6},   {0x53, "Grid96", 12, 8},      {0x63, "24 x 16 Grid", 24, 16},
    {0x73, "48 x 32 Grid", 48, 32}, {0x83, "4 x 6 Grid", 4, 6}, {0x93, "8 x 12 Grid", 8, 12},
};

// The index written after the first blank of a name; 0 when there is none.
long indexFromName(const QString& strName, QString* pstrPrefix = nullptr)
{
    const int p = strName.indexOf(QLatin1Char(' '));
    if (pstrPrefix)
        *pstrPrefix = p < 0 ? strName : strName.left(p);
    if (p < 0)
        return 0;
    bool ok = false;
    const long n = strName.mid(p + 1).trimmed().toLong(&ok);
    return ok ? n : 0;
}

QString qualifiedName(const QString& strClick, const QString& strName, const QString& strOwnClick)
{
    const bool bSet = strClick.compare(CROIManager::NONE_STRING, Qt::CaseInsensitive) != 0
                      && strName.compare(CROIManager::NONE_STRING, Qt::CaseInsensitive) != 0;
    if (bSet && strClick != strOwnClick)
        return strClick + QLatin1Char(':') + strName;
    return strName;
}

// Splits a "click:name" reference as qualifiedName writes it. Without a click part the reference
// names no ROI: the click is \a strOwnClick and the name stays empty.
void splitQualifiedName(const QString& strRef, const QString& strOwnClick, QString& strClick, QString& strName)
{
    const int p = strRef.indexOf(QLatin1Char(':'));
    strClick = p >= 0 ? strRef.left(p) : strOwnClick;
    strName = p >= 0 ? strRef.mid(p + 1) : QString();
}

QString fmt12(double d) { return QString::asprintf("%.12lf", d); }

CROIBase* copyObject(CROIBase* pROI)
{
    if (!pROI)
        return nullptr;
    CROIBase* pCopy = nullptr;
    switch (pROI->getObjectType() & 0xF) {
    case 1: pCopy = new CROICircle(*static_cast<CROICircle*>(pROI)); break;
    case 2: pCopy = new CROIRectangle(*static_cast<CROIRectangle*>(pROI)); break;
    case 3: pCopy = new CROIGrid(*static_cast<CROIGrid*>(pROI)); break;
    case 15: pCopy = new CROIContour(*static_cast<CROIContour*>(pROI)); break;
    default: return nullptr;
    }
    if (pCopy->getLabel())
        pCopy->getLabel()->setParent(pCopy);
    return pCopy;
}

// Copies a stored per-frame ROI into the ROI shown: contours and grids with their shape data.
void copyFrameState(CROIBase* pTarget, CROIBase* pFrame)
{
    const long shape = pFrame->getObjectType() & 0xF;
    if (shape == 15 && (pTarget->getObjectType() & 0xF) == 15) {
        *static_cast<CROIContour*>(pTarget) = *static_cast<CROIContour*>(pFrame);
    } else if (shape == 3 && (pTarget->getObjectType() & 0xF) == 3) {
        pTarget->CROIBase::operator=(*pFrame);
        int c = 0, r = 0;
        static_cast<CROIGrid*>(pFrame)->getGridSize(c, r);
        static_cast<CROIGrid*>(pTarget)->setGridSize(c, r);
    } else {
        pTarget->CROIBase::operator=(*pFrame);
    }
}

} // namespace

CROIManager::CROIManager(CHXSDataset* pDataset)
    : QObject(nullptr)
    , m_pDataset(pDataset)
{
}

CROIManager::~CROIManager()
{
    // The per-frame ROIs and the records read are freed here too: nothing else owns them once
    // the manager goes, and they would otherwise be lost.
    QSet<CROIBase*> setFrames;
    for (const QMap<int, CROIBase*>& frames : qAsConst(m_oKineticROIObjectList))
        for (CROIBase* pROI : frames)
            if (pROI && !m_oROIObjectList.contains(pROI))
                setFrames.insert(pROI);
    qDeleteAll(setFrames);
    m_oKineticROIObjectList.clear();
    clearROIObjectList();
    m_oCurrentSessionLabelList.clear();
    m_pDataset = nullptr;
    qDeleteAll(m_oCreatedROIInfoList);
    qDeleteAll(m_oKineticROIInfoList);
}

void CROIManager::clearROIObjectList()
{
    while (!m_oROIObjectList.isEmpty())
        delete m_oROIObjectList.takeFirst();
    m_pSelectedROI = nullptr;
    m_pSelectedLabel = nullptr;
}

// ---- Records -------------------------------------------------------------------------------------

QString CROIManager::recordString(CROIBase* pROI)
{
    CHXSDataset* d = m_pDataset;
    const long code = pROI->getObjectType();
    QString strKind, strShape;
    getROIShape(code, strKind, strShape);

    double cx = 0.0, cy = 0.0, w = 0.0, h = 0.0;
    pROI->getCenterPos(cx, cy);
    double ow = 0.0, oh = 0.0;
    pROI->getSize(ow, oh);
    double xc = 0.0, yc = 0.0, pw = 0.0, ph = 0.0;
    d->convertObjectToImageCoords(cx, cy, xc, yc, true);
    d->convertObjectToImageValues(ow, oh, pw, ph, true);
    w = std::fabs(pw);
    h = std::fabs(ph);

    CROISubject* pSub = pROI->getSubjectROI();
    CROIBackground* pBkg = pROI->getBackgroundROI();
    QString s;
    s += QStringLiteral("zColorIndex=1;");
    s += QStringLiteral("ROI Type=") + strKind + QLatin1Char(';');
    s += QStringLiteral("ColorTable=BlueRedGreen;");
    s += QStringLiteral("Subject ROI=")
         + qualifiedName(pSub->getClickNumber(), pSub->getROI(), pROI->getClickNumber()) + QLatin1Char(';');
    s += QStringLiteral("Subject ID=") + (isSubject(code) ? pROI->getSubjectID() : pSub->getID()) + QLatin1Char(';');
    s += QStringLiteral("Subject Label=") + pSub->getLabel() + QLatin1Char(';');
    s += QStringLiteral("Bkg ROI=")
         + qualifiedName(pBkg->getClickNumber(), pBkg->getROI(), pROI->getClickNumber()) + QLatin1Char(';');
    if (pROI->isClickMasterBkg())
        s += QStringLiteral("Master Bkg Type=Click Master;");
    else if (pROI->isSequenceMasterBkg())
        s += QStringLiteral("Master Bkg Type=Sequence Master;");
    bool bPos = false, bSize = false;
    pROI->getIsLocked(bPos, bSize);
    s += QStringLiteral("LineSize=") + QString::asprintf("%lf", pROI->getLineWidth()) + QLatin1Char(';');
    s += QStringLiteral("Locked=") + QString::number(bSize ? 1 : 0) + QLatin1Char(';');
    s += QStringLiteral("PositionLocked=") + QString::number(bPos ? 1 : 0) + QLatin1Char(';');
    s += QStringLiteral("Shape=") + strShape + QLatin1Char(';');
    s += QStringLiteral("Xc=") + fmt12(xc) + QLatin1Char(';');
    s += QStringLiteral("Yc=") + fmt12(yc) + QLatin1Char(';');
    s += QStringLiteral("Width=") + fmt12(w) + QLatin1Char(';');
    s += QStringLiteral("Height=") + fmt12(h) + QLatin1Char(';');
    s += QStringLiteral("Angle=") + QString::asprintf("%.4lf", -pROI->getRotationAngle()) + QLatin1Char(';');
    s += QStringLiteral("Label=") + (pROI->getLabel() ? pROI->getLabel()->getLabelText() : QString()) + QLatin1Char(';');
    s += QStringLiteral("cm per pixel=") + fmt12(d->getCmPerPixel()) + QLatin1Char(';');
    double r = 0.0, g = 0.0, b = 0.0;
    pROI->getColor(r, g, b);
    const long color = (static_cast<long>(r * 255.0) << 16) | (static_cast<long>(g * 255.0) << 8)
                       | static_cast<long>(b * 255.0);
    s += QStringLiteral("ROIColor=") + QString::number(color) + QLatin1Char(';');
    if (isAutoKind(code))
        s += QStringLiteral("FracPeak=") + fmt12(pROI->getFracPeakValue()) + QLatin1Char(';');
    if ((code & 0xF) == 15) {
        auto* pContour = static_cast<CROIContour*>(pROI);
        double sx = 0.0, sy = 0.0, x0 = 0.0, y0 = 0.0;
        pContour->getStartPoints(sx, sy);
        d->convertObjectToImageCoords(sx, sy, x0, y0, true);
        int dx = 0, dy = 0;
        pContour->getDeltaPoints(dx, dy);
        s += QStringLiteral("X0=") + fmt12(x0) + QLatin1Char(';');
        s += QStringLiteral("Y0=") + fmt12(y0) + QLatin1Char(';');
        s += QStringLiteral("PeakX=") + fmt12(xc) + QLatin1Char(';');
        s += QStringLiteral("PeakY=") + fmt12(yc) + QLatin1Char(';');
        s += QStringLiteral("XDelta=") + QString::number(dx) + QLatin1Char(';');
        s += QStringLiteral("YDelta=") + QString::number(dy) + QLatin1Char(';');
        s += QStringLiteral("Directions=") + pContour->getDirections() + QLatin1Char(';');
    }
    if (isSubject(code))
        s += QStringLiteral("ScannedChipID=") + pSub->getScannedChipSubjectID() + QLatin1Char(';');
    return s;
}

void CROIManager::saveROIData(CPLClickInfo* pRecord)
{
    if (!pRecord || !m_pDataset)
        return;
    const bool bKinetic = m_pDataset->IsKineticData();
    auto ensureSection = [pRecord](const QString& strName) -> CPLSection* {
        if (!pRecord->isSectionPresent(strName)) {
            auto* pSection = new CPLSection(strName, QString());
            pRecord->addSection(pSection);
            if (!pRecord->isSectionPresent(strName))
                delete pSection;
        }
        return (*pRecord)[strName];
    };
    CPLSection* pKinetic = nullptr;
    if (bKinetic) {
        pKinetic = ensureSection(PLConstants::KINROI_SECTION_KEY);
        if (!pKinetic)
            return;
        pKinetic->clearKeyValuePairs();
    }
    CPLSection* pROIs = ensureSection(PLConstants::ROI_SECTION_KEY);
    if (!pROIs)
        return;
    pROIs->clearKeyValuePairs();

    for (CROIBase* pROI : qAsConst(m_oROIObjectList)) {
        if (!pROI)
            continue;
        const QString strName = pROI->getROIName();
        const bool bKineticROI = bKinetic && m_oKineticROIObjectList.contains(strName);
        int nTurns = 1;
        if (bKineticROI) {
            nTurns = m_pDataset->getTotalKineticFrames(false);
            if (nTurns == 0)
                continue;
        }
        for (int j = 0; j < nTurns; ++j) {
            QString strKey = strName;
            if (bKineticROI) {
                CROIBase* pFrame = m_oKineticROIObjectList.value(strName).value(j, nullptr);
                if (!pFrame)
                    continue;
                double fw = 0.0, fh = 0.0;
                pFrame->getSize(fw, fh);
                const long shape = pFrame->getObjectType() & 0xF;
                if ((fw == 0.0 && fh == 0.0) || (shape != 1 && shape != 2 && shape != 15))
                    continue;
                copyFrameState(pROI, pFrame);
                strKey += QStringLiteral(" Frame%1").arg(j);
            }
            (bKineticROI ? pKinetic : pROIs)->addKeyValue(strKey, recordString(pROI));
        }
    }

    if (bKinetic) {
        // Bring the kinetic list ROIs back to the frame on display.
        const SKineticDataInfo info = m_pDataset->getKineticDataInfo();
        const int nFrame = info.iSpanFirst + m_pDataset->currentLuminKineticFrame();
        for (CROIBase* pROI : qAsConst(m_oROIObjectList)) {
            if (!pROI || !isAutoKind(pROI->getObjectType()))
                continue;
            const QString strName = pROI->getROIName();
            if (!m_oKineticROIObjectList.contains(strName))
                continue;
            CROIBase* pFrame = m_oKineticROIObjectList.value(strName).value(nFrame, nullptr);
            if (!pFrame)
                continue;
            const bool bDirty = pROI->isROIDirty();
            copyFrameState(pROI, pFrame);
            if (pROI->getLabel())
                pROI->getLabel()->setParent(pROI);
            pROI->setROIDirty(bDirty);
        }
    }
    m_bROIsChanged = false;
    emit signalSetEnableROISaveButton(false);
    emit signalUpdateUserROISaveButton();
}

void CROIManager::loadROIData(QString strKey, QString strValue)
{
    auto* pInfo = new tagROIInfo;
    initROIInfo(*pInfo);
    pInfo->strName = strKey;
    const int n = strValue.count(QLatin1Char(';'));
    QString strRest = strValue;
    for (int i = 0; i < n; ++i) {
        const int semi = strRest.indexOf(QLatin1Char(';'));
        const QString strField = strRest.left(semi);
        strRest = strRest.mid(semi + 1);
        const int eq = strField.indexOf(QLatin1Char('='));
        const QString strFieldKey = (eq < 0 ? strField : strField.left(eq)).toLower();
        const QString v = eq < 0 ? strField : strField.mid(eq + 1);
        const double dv = v.toDouble(); // C locale; no number gives 0
        if (strFieldKey == QLatin1String("zcolorindex")) pInfo->dZColorIndex = dv;
        else if (strFieldKey == QLatin1String("roi type")) pInfo->strROIType = v;
        else if (strFieldKey == QLatin1String("colortable")) pInfo->strColorTable = v;
        else if (strFieldKey == QLatin1String("subject roi")) pInfo->strSubjectROI = v;
        else if (strFieldKey == QLatin1String("subject id")) pInfo->strSubjectID = v;
        else if (strFieldKey == QLatin1String("subject label")) pInfo->strSubjectLabel = v;
        else if (strFieldKey == QLatin1String("bkg roi")) pInfo->strBkgROI = v;
        else if (strFieldKey == QLatin1String("linesize")) pInfo->dLineSize = dv;
        else if (strFieldKey == QLatin1String("locked")) pInfo->bSizeLocked = v.toShort() != 0;
        else if (strFieldKey == QLatin1String("positionlocked")) pInfo->bPositionLocked = v.toShort() != 0;
        else if (strFieldKey == QLatin1String("shape")) pInfo->strShape = v;
        else if (strFieldKey == QLatin1String("xc")) pInfo->dXc = dv;
        else if (strFieldKey == QLatin1String("yc")) pInfo->dYc = dv;
        else if (strFieldKey == QLatin1String("width")) pInfo->dWidth = dv;
        else if (strFieldKey == QLatin1String("height")) pInfo->dHeight = dv;
        else if (strFieldKey == QLatin1String("angle")) pInfo->dAngle = dv;
        else if (strFieldKey == QLatin1String("label")) pInfo->strLabel = v;
        else if (strFieldKey == QLatin1String("cm per pixel")) pInfo->dCmPerPixel = dv;
        else if (strFieldKey == QLatin1String("roicolor")) {
            const long c = v.toLong();
            pInfo->oColor = QColor(static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255),
                                   static_cast<int>(c & 255), 255);
        } else if (strFieldKey == QLatin1String("x0")) pInfo->dX0 = dv;
        else if (strFieldKey == QLatin1String("y0")) pInfo->dY0 = dv;
        else if (strFieldKey == QLatin1String("directions")) pInfo->strDirections = v;
        else if (strFieldKey == QLatin1String("fracpeak")) pInfo->dFracPeak = dv;
        else if (strFieldKey == QLatin1String("xdelta")) pInfo->nXDelta = v.toInt();
        else if (strFieldKey == QLatin1String("ydelta")) pInfo->nYDelta = v.toInt();
        else if (strFieldKey == QLatin1String("master bkg type")) {
            if (v.compare(QLatin1String("Click Master"), Qt::CaseInsensitive) == 0)
                pInfo->eMasterBkgType = 1;
            else if (v.compare(QLatin1String("Sequence Master"), Qt::CaseInsensitive) == 0)
                pInfo->eMasterBkgType = 2;
        } else if (strFieldKey == QLatin1String("scannedchipid")) pInfo->strScannedChipID = v;
    }
    pInfo->lROIType = getROIType(pInfo->strROIType, pInfo->strShape);
    if (pInfo->strName.isEmpty()) {
        QString strPrefix;
        long lOffset = 0;
        kindNaming(pInfo->lROIType, strPrefix, lOffset);
        pInfo->strName = strPrefix + QStringLiteral(" 1");
    }
    if (pInfo->dFracPeak > 0.0)
        pInfo->lROIType |= kAuto;
    if (pInfo->strName.contains(QLatin1String("Frame")))
        m_oKineticROIInfoList.append(pInfo);
    else
        m_oCreatedROIInfoList.append(pInfo);
}

void CROIManager::clearROIInfoList()
{
    qDeleteAll(m_oCreatedROIInfoList);
    m_oCreatedROIInfoList.clear();
}

long CROIManager::getROIType(QString strKind, QString strShape)
{
    long code = 0;
    const QString k = strKind.toLower();
    if (k == QLatin1String("measurement")) code += kMeasurement;
    else if (k == QLatin1String("auto")) code += kAuto;
    else if (k == QLatin1String("subject")) code += kSubject;
    else if (k == QLatin1String("average bkg")) code += kBackground;
    else if (k == QLatin1String("mirror")) code += kMirror;
    const QString s = strShape.toLower();
    if (s == QLatin1String("square")) code += 2;
    else if (s == QLatin1String("circle")) code += 1;
    else if (s == QLatin1String("contour")) code += 15;
    else {
        for (const GridLayout& g : kGrids) {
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
    const long shape = lType & 0xF;
    if (shape == 1) strShape = QStringLiteral("Circle");
    else if (shape == 15) strShape = QStringLiteral("Contour");
    else if (shape == 2) strShape = QStringLiteral("Square");
    else {
        for (const GridLayout& g : kGrids)
            if ((lType & 0xFF) == g.code)
                strShape = QString::fromLatin1(g.name);
    }
    if (isMeasurementKind(lType)) strKind = QStringLiteral("Measurement");
    else if (isSubject(lType)) strKind = QStringLiteral("Subject");
    else if (isBackground(lType)) strKind = QStringLiteral("Average Bkg");
    else if (isMirror(lType)) strKind = QStringLiteral("Mirror");
    else if (isAutoKind(lType)) strKind = QStringLiteral("Measurement");
}

void CROIManager::getGridRowCols(long lType, int& nColumns, int& nRows)
{
    const long low = lType & 0xFF;
    if ((low & 0xF) != 3 || low < 0x13)
        return;
    const long idx = (low - 0x13) / 16;
    if (idx < 0 || idx > 8)
        return;
    nColumns = kGrids[idx].columns;
    nRows = kGrids[idx].rows;
}

void CROIManager::initROIInfo(tagROIInfo& r)
{
    QColor color;
    CHXPreference::getPreferredROILineColor(m_pDataset && m_pDataset->isFluorescentDataset(), color);
    setROIInfoDefaults(r, color, 0.0065625);
}

// ---- Creation ------------------------------------------------------------------------------------

CROIBase* CROIManager::createROI(tagROIInfo* pInfo)
{
    if (!pInfo)
        return nullptr;
    switch (pInfo->lROIType & 0xF) {
    case 1: return new CROICircle;
    case 2: return new CROIRectangle;
    case 3: return new CROIGrid;
    case 15: return new CROIContour;
    default: return nullptr;
    }
}

bool CROIManager::isApplyToSequence(bool bKinetic)
{
    if (m_pDataset && m_pDataset->isPartOfSequence())
        return m_bApplyToSequence;
    return bKinetic && m_pDataset && m_pDataset->IsKineticData() && m_bApplyToSequence;
}

bool CROIManager::chooseNextAvailableIndex(long lType, long& lIndex)
{
    QList<long> lstUsed;
    for (CROIBase* pROI : qAsConst(m_oROIObjectList))
        if (pROI && sameKind(pROI->getObjectType(), lType))
            lstUsed.append(pROI->getIndex());
    if (lstUsed.isEmpty() || !lstUsed.contains(lIndex))
        return true;
    lIndex = 1;
    while (lstUsed.contains(lIndex))
        ++lIndex;
    return true;
}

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
            if (pROI && sameKind(pROI->getObjectType(), lType))
                lMax = std::max(lMax, pROI->getIndex());
    }
    lIndex = lMax + 1;
    return true;
}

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

void CROIManager::updateROIObjectProps(CROIBase* pROI, tagROIInfo* pInfo)
{
    if (!pROI || !pInfo)
        return;
    const QString strOwnClick = m_pDataset ? m_pDataset->getClickNumber() : QString();
    QString strSubClick, strSubName, strBkgClick, strBkgName;
    splitQualifiedName(pInfo->strSubjectROI, strOwnClick, strSubClick, strSubName);
    splitQualifiedName(pInfo->strBkgROI, strOwnClick, strBkgClick, strBkgName);
    pROI->setClickNumber(strOwnClick);
    pROI->getSubjectROI()->setClickNumber(strSubClick);
    pROI->getSubjectROI()->setROI(strSubName);
    pROI->getSubjectROI()->setLabel(pInfo->strSubjectLabel);
    pROI->getBackgroundROI()->setClickNumber(strBkgClick);
    pROI->getBackgroundROI()->setROI(strBkgName);
    if (pInfo->strBkgROI != NONE_STRING)
        pROI->setAssociatedBkgLabel(strBkgName);
    if (isAutoMeasurement(pInfo->lROIType))
        pROI->setThresholdPercentage(QStringLiteral("%1").arg(static_cast<qint32>(pInfo->dFracPeak * 100.0)));
    else
        pROI->setThresholdPercentage(NONE_STRING);
    pROI->setCenterPos(pInfo->dXc, pInfo->dYc);
    pROI->setSize(pInfo->dWidth, pInfo->dHeight);
    pROI->setObjectType(pInfo->lROIType);
    pROI->setLineWidth(pInfo->dLineSize);
    if (isSubject(pInfo->lROIType)) {
        pROI->setSubjectID(pInfo->strSubjectID);
        pROI->getSubjectROI()->setScannedChipSubjectID(pInfo->strScannedChipID);
    } else {
        pROI->getSubjectROI()->setID(pInfo->strSubjectID);
    }
    pROI->setColor(pInfo->oColor.red() / 255.0, pInfo->oColor.green() / 255.0, pInfo->oColor.blue() / 255.0);
    pROI->setIsLockedSize(pInfo->bSizeLocked);
    pROI->setIsLockedPosition(pInfo->bPositionLocked);
    pROI->setRotationAngle(pInfo->dAngle);
    if (isBackground(pInfo->lROIType) && pInfo->eMasterBkgType != 0)
        setMasterBackground(pROI, pInfo->eMasterBkgType);
}

bool CROIManager::rebuildContour(CROIBase* pROI, tagROIInfo* pInfo)
{
    CHXSDataset* d = m_pDataset;
    int nType = d->getActiveImage();
    if (nType == HXS_IMAGE_OVERLAY)
        nType = d->getImageTypeForAnalysis(HXS_IMAGE_OVERLAY, false, false);
    if (nType < 0)
        return false;
    const auto eType = static_cast<tag_eimagetype>(nType);
    CILImage* pImage = d->getCoreImage(eType);
    if (!pImage || !pImage->hasData())
        return false;
    const double m = pInfo->dCmPerPixel;
    double ox = 0.0, oy = 0.0, px = 0.0, py = 0.0;
    d->convertCmToObjectCoords(pInfo->dX0 * m, pInfo->dY0 * m, ox, oy);
    d->convertObjectToImageCoords(ox, oy, px, py, false);

    const long n = std::max<long>(1, pInfo->strDirections.size());
    std::vector<uint32_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n)), dirs(static_cast<size_t>(n), 0);
    for (int i = 0; i < pInfo->strDirections.size(); ++i)
        dirs[static_cast<size_t>(i)] = static_cast<uint32_t>(pInfo->strDirections.at(i).digitValue());
    tagContourTraceInfo trace{n, xs.data(), ys.data(), static_cast<int>(py), static_cast<int>(px), dirs.data()};
    CROIAuto::getXYPointsFromDirectionPts(&trace, pImage->getWidth(), pImage->getHeight());

    std::vector<Coord2d> points(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        // Chain positions may step left of or above the first pixel; read them back as signed.
        const double x = static_cast<int32_t>(xs[static_cast<size_t>(i)]) + 0.5;
        const double y = static_cast<int32_t>(ys[static_cast<size_t>(i)]) + 0.5;
        d->convertImageToObjectCoords(x, y, points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y, eType);
    }
    const Coord2d start = points.front();
    const int b = static_cast<int>(d->getBinningForImage(eType));
    if (b > 0 && pInfo->nXDelta != b) {
        const double sx = static_cast<double>(pInfo->nXDelta) / b;
        const double sy = static_cast<double>(pInfo->nYDelta) / b;
        for (Coord2d& p : points) {
            p.x = start.x + (p.x - start.x) * sx;
            p.y = start.y + (p.y - start.y) * sy;
        }
    }
    auto* pContour = static_cast<CROIContour*>(pROI);
    pContour->setDeltaPoints(pInfo->nXDelta, pInfo->nYDelta);
    pContour->setEdgeCoords(points.data(), n);
    pContour->setStartPoints(start.x, start.y);
    pContour->setDirections(pInfo->strDirections);
    return true;
}

void CROIManager::createROIFromFile(QList<tagROIInfo*>* pList, bool bWholeSequence, bool bSizeInObjectUnits)
{
    if (!pList || !m_pDataset)
        return;
    QList<CROIBase*> lstCreated;
    for (tagROIInfo* pInfo : qAsConst(*pList)) {
        if (!pInfo)
            continue;
        const double m = pInfo->dCmPerPixel;
        double ox = 0.0, oy = 0.0;
        m_pDataset->convertCmToObjectCoords(pInfo->dXc * m, pInfo->dYc * m, ox, oy);
        pInfo->dXc = ox;
        pInfo->dYc = oy;
        if (!bSizeInObjectUnits) {
            double ow = 0.0, oh = 0.0;
            m_pDataset->convertCmToObjectValues(pInfo->dWidth * m, pInfo->dHeight * m, ow, oh);
            pInfo->dWidth = ow;
            pInfo->dHeight = oh;
        }
        CROIBase* pROI = createROI(pInfo);
        if (!pROI)
            continue;
        if (pInfo->strShape.startsWith(QLatin1String("Grid")) || pInfo->strShape.endsWith(QLatin1String("Grid"))) {
            int c = 0, r = 0;
            getGridRowCols(pInfo->lROIType, c, r);
            static_cast<CROIGrid*>(pROI)->setGridSize(c, r);
        }
        QString strPrefix;
        const long lRecordIndex = indexFromName(pInfo->strName, &strPrefix);
        long lIndex = lRecordIndex;
        if (m_pDataset->isPartOfSequence() && m_bApplyToSequence && !bWholeSequence)
            chooseNextAvailableIndexInSequence(pInfo->lROIType, lIndex);
        else
            chooseNextAvailableIndex(pInfo->lROIType, lIndex);
        QString strKindPrefix;
        long lOffset = 0;
        kindNaming(pInfo->lROIType, strKindPrefix, lOffset);
        QString strName;
        if ((strPrefix + QLatin1Char(' ') + QString::number(lIndex)).compare(pInfo->strName, Qt::CaseInsensitive) == 0) {
            strName = pInfo->strName;
        } else {
            strName = strKindPrefix + QLatin1Char(' ') + QString::number(lIndex);
            if (pInfo->strLabel.compare(pInfo->strName, Qt::CaseInsensitive) == 0)
                pInfo->strLabel = strName;
        }
        if (isAutoMeasurement(pInfo->lROIType))
            pROI->setFracPeakValue(pInfo->dFracPeak);
        if ((pInfo->lROIType & 0xF) == 15) {
            pROI->setObjectType(pInfo->lROIType);
            if (!rebuildContour(pROI, pInfo)) {
                delete pROI;
                continue;
            }
            if (!bSizeInObjectUnits && !isAutoMeasurement(pInfo->lROIType)) {
                // The corners of a contour are the bounding box of its points.
                double corners[8];
                pROI->getRectCoords(corners);
                pInfo->dWidth = corners[4] - corners[0];
                pInfo->dHeight = corners[1] - corners[3];
            }
        }
        pROI->setIndex(lIndex);
        pROI->setObjectID(lIndex + lOffset);
        pROI->setROIName(strName.left(kMaxNameLength).toLatin1().constData());
        updateROIObjectProps(pROI, pInfo);
        pROI->setImageView(m_pImageView);
        pROI->createLabel();
        pROI->setDefaultLabelPos();
        pROI->getLabel()->setLabelText(pInfo->strLabel.toLatin1().constData());
        pROI->setRotationAngle(pInfo->dAngle);
        pROI->getLabel()->setIsVisible(m_bROITagsVisible);
        m_oROIObjectList.append(pROI);
        lstCreated.append(pROI);
    }
    if (!m_oROIObjectList.isEmpty()) {
        signalROICreateEvent();
        selectLastCreatedROI();
    }
    CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
    if ((bWholeSequence || (pSequence && m_bApplyToSequence)) && !lstCreated.isEmpty() && pSequence) {
        for (CHXSDataset* pOther : pSequence->getDatasets()) {
            if (!pOther || pOther == m_pDataset || !pOther->roiManager())
                continue;
            CROIManager* pManager = pOther->roiManager();
            for (CROIBase* pROI : qAsConst(lstCreated)) {
                CROIBase* pCopy = copyObject(pROI);
                if (!pCopy)
                    continue;
                pCopy->setImageView(pManager->m_pImageView);
                pCopy->setClickNumber(pOther->getClickNumber());
                CROIBase* pFound = nullptr;
                pManager->getROI(pCopy->getBackgroundROI()->getROI(), pFound);
                if (pFound)
                    pCopy->getBackgroundROI()->setClickNumber(pOther->getClickNumber());
                pFound = nullptr;
                pManager->getROI(pCopy->getSubjectROI()->getROI(), pFound);
                if (pFound)
                    pCopy->getSubjectROI()->setClickNumber(pOther->getClickNumber());
                pManager->m_oROIObjectList.append(pCopy);
                pManager->signalROICreateEvent();
                pManager->selectLastCreatedROI();
            }
        }
    }
}

void CROIManager::updateROIToolPalette()
{
    QStringList lstSubjects;
    for (CROIBase* pROI : qAsConst(m_oROIObjectList))
        if (pROI && isSubject(pROI->getObjectType()))
            lstSubjects.append(pROI->getROIName());
    QStringList lstBkg;
    getAllBkgROINames(lstBkg);
    emit signalUpdateSubjectROIList(&lstSubjects);
    emit signalUpdateBkgROIList(&lstBkg);
    emit signalUpdateROIPropertiesWnd(m_pSelectedROI, m_pDataset);
}

void CROIManager::signalROICreateEvent()
{
    updateROIToolPalette();
    m_bROIsChanged = true;
    emit signalSetEnableROISaveButton(true);
    emit signalUpdateUserROISaveButton();
    if (m_pDataset)
        m_pDataset->setModified(true);
    emit signalInformROIChanged();
}

void CROIManager::selectLastCreatedROI()
{
    if (m_oROIObjectList.isEmpty())
        return;
    selectROI(m_oROIObjectList.last(), false);
    signalROIModifiedEvent(false, false);
}

// ---- Modification, selection and lists -----------------------------------------------------------

void CROIManager::signalROIModifiedEvent(bool bInvalidateMeasurement, bool bReassociate)
{
    Q_UNUSED(bReassociate) // the subject association of dragged ROIs comes with the ROI tools
    if (m_bROIModified) {
        if (m_pDataset)
            m_pDataset->setModified(true);
        if (bInvalidateMeasurement && m_pSelectedROI) {
            m_pSelectedROI->setMeasuredString(QString());
            m_pSelectedROI->setROIDirty(true);
        }
        m_bROIsChanged = true;
        m_bROIModified = false;
    }
    if (m_pSelectedROI && m_pDataset && m_pDataset->IsKineticData()) {
        const int f = m_pDataset->getKineticDataInfo().iSpanFirst + m_pDataset->currentLuminKineticFrame();
        const QString strName = m_pSelectedROI->getROIName();
        if (m_oKineticROIObjectList.contains(strName)) {
            CROIBase* pFrame = m_oKineticROIObjectList.value(strName).value(f, nullptr);
            if (pFrame && pFrame != m_pSelectedROI)
                pFrame->CROIBase::operator=(*m_pSelectedROI);
        }
    }
    emit signalUpdateROIPropertiesWnd(m_pSelectedROI, m_pDataset);
    emit signalSetEnableROISaveButton(m_bROIsChanged);
    emit signalUpdateUserROISaveButton();
}

void CROIManager::setMeasurementInvalid(CROIBase* pROI)
{
    if (pROI) {
        pROI->setROIDirty(true);
        pROI->setMeasuredString(QString());
        return;
    }
    for (CROIBase* p : qAsConst(m_oROIObjectList)) {
        if (p) {
            p->setROIDirty(true);
            p->setMeasuredString(QString());
        }
    }
}

void CROIManager::selectROI(CROIBase* pROI, bool bAdd)
{
    if (!bAdd) {
        for (CROIBase* p : qAsConst(m_oROIObjectList)) {
            if (!p)
                continue;
            p->setIsSelected(false);
            if (p->getLabel())
                p->getLabel()->setIsSelected(false);
        }
        m_pSelectedROI = nullptr;
    }
    if (pROI) {
        pROI->setIsSelected(true);
        m_pSelectedROI = pROI;
    }
}

void CROIManager::deselectAllObjects()
{
    for (CROIBase* p : qAsConst(m_oROIObjectList))
        if (p)
            p->setIsSelected(false);
    m_pSelectedROI = nullptr;
}

void CROIManager::setKineticROIsFor(const QString& strName, const QMap<int, CROIBase*>& mapFrames)
{
    m_oKineticROIObjectList.insert(strName, mapFrames);
}

void CROIManager::getROI(QString strName, CROIBase*& pROI)
{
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
        CROIBase* pROI = nullptr;
        getROI(strName, pROI);
        if (pROI)
            lstROIs.append(pROI);
    }
}

namespace {
QStringList namesOfGroup(const QList<CROIBase*>& list, bool (*test)(long))
{
    QList<CROIBase*> group;
    for (CROIBase* p : list)
        if (p && test(p->getObjectType()))
            group.append(p);
    std::stable_sort(group.begin(), group.end(),
                     [](CROIBase* a, CROIBase* b) { return a->getIndex() < b->getIndex(); });
    QStringList names;
    for (CROIBase* p : qAsConst(group))
        names.append(p->getROIName());
    return names;
}
bool measurementNotGrid(long code) { return isMeasurementKind(code) && (code & 0xF) != 3; }
} // namespace

void CROIManager::getAllROINames(QStringList& lstNames)
{
    lstNames = namesOfGroup(m_oROIObjectList, isBackground) + namesOfGroup(m_oROIObjectList, isMeasurementKind)
               + namesOfGroup(m_oROIObjectList, isSubject) + namesOfGroup(m_oROIObjectList, isMirror);
}

void CROIManager::getAllBkgROINames(QStringList& lstNames)
{
    lstNames = namesOfGroup(m_oROIObjectList, isBackground);
}

void CROIManager::getAllMeasurementROINamesExceptGridROI(QStringList& lstNames)
{
    lstNames = namesOfGroup(m_oROIObjectList, measurementNotGrid);
}

void CROIManager::getAllMirrorROINames(QStringList& lstNames)
{
    lstNames = namesOfGroup(m_oROIObjectList, isMirror);
}
