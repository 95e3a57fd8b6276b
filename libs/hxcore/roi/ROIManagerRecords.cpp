// ROI records in a click information: writing the "ROIs" and "Kinetic ROIs" sections, parsing
// their entries, building ROI objects from records and restoring the kinetic ROIs.
//
// Records store positions and sizes in record pixels (pixels of the analysis image counted at
// binning 1) with the record's "cm per pixel"; a reader goes through centimetres into object
// coordinates, so a record keeps its place when the dataset is reopened at another binning. Saving
// only reads the ROIs; reading works on copies of the parsed records.
#include "hxcore/roi/ROIManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIAuto.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace hxroi;

namespace {

// Used as the starting value of a new record and again in loadROIData() when a record gives a
// scale of zero or less.
constexpr double kDefaultCmPerPixel = 0.0065625;

// A field value as a number in the C locale; text that is no finite number gives 0.
double recordNumber(const QString& v)
{
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

// An association as a record stores it: "_none_" for none (an ROI made from a record holds an
// empty name for it), the name alone for this click, else click number, ':' and name.
QString qualifiedName(const QString& strClick, const QString& strName, const QString& strOwnClick)
{
    if (strName.isEmpty())
        return roiAssociationText(strName);
    // For example, click "C7" and name "BKG 1" give "C7:BKG 1" in an ROI of click "C9", but just
    // "BKG 1" in an ROI of click "C7".
    if (!isNoneText(strClick) && !isNoneText(strName) && strClick != strOwnClick)
        return strClick + QLatin1Char(':') + strName;
    return strName;
}

// A kinetic entry key: the base name, " Frame" and the frame index in decimal.
bool splitKineticKey(const QString& strKey, QString& strBase, int& nFrame)
{
    // The first group is greedy, so the last " Frame" splits the key: "ROI 1 Frame12" gives "ROI
    // 1" and 12. The form must match the keys that saveROIData() writes.
    static const QRegularExpression re(QStringLiteral("^(.*) Frame(\\d+)$"));
    const QRegularExpressionMatch m = re.match(strKey);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    nFrame = m.captured(2).toInt(&ok);
    strBase = m.captured(1).trimmed();
    // A frame number too large for an int or an empty base name gives false; the outputs may have
    // been written by then, so callers must test the result first.
    return ok && !strBase.isEmpty();
}

bool isChainCode(const QString& strDirections)
{
    // Digits 0 to 7 are the eight step directions of a contour. An empty text passes, and
    // rebuildContour() then makes a contour of the start point alone.
    for (const QChar ch : strDirections)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('7'))
            return false;
    return true;
}

// Closes the progress dialog and allows closing the application again on every way out.
struct KineticLoadScope {
    // Holds a plain pointer, so the progress bar must outlive the scope. Copying is disabled
    // because a second destructor would allow closing while the load still runs.
    explicit KineticLoadScope(CHXSProgressBar* pBar) : pProgress(pBar) { CHXUtilityFns::setCanClose(false); }
    ~KineticLoadScope()
    {
        pProgress->close();
        CHXUtilityFns::setCanClose(true);
    }
    KineticLoadScope(const KineticLoadScope&) = delete;
    KineticLoadScope& operator=(const KineticLoadScope&) = delete;
    CHXSProgressBar* pProgress;
};

} // namespace

void hxroi::logMessage(const QString& strMessage, long nType)
{
    // Without a log object the message is dropped; callers need not check for one.
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QString(), nType, false);
}

// ---- Writing -------------------------------------------------------------------------------------

QString CROIManager::recordString(CROIBase* pROI, CROIBase* pLabelOwner)
{
    // The second ROI supplies nothing but the label. A kinetic frame passes its list ROI here,
    // while geometry, colour and associations still come from the frame itself. The dataset must
    // be set, which saveROIData() checks before it calls.
    if (!pLabelOwner)
        pLabelOwner = pROI;
    CHXSDataset* d = m_pDataset;
    const long code = pROI->getObjectType();
    QString strKind, strShape;
    getROIShape(code, strKind, strShape);

    double cx = 0.0, cy = 0.0, ow = 0.0, oh = 0.0;
    pROI->getCenterPos(cx, cy);
    pROI->getSize(ow, oh);
    double xc = 0.0, yc = 0.0, pw = 0.0, ph = 0.0;
    // The last argument selects the record pixels described at the top, so the numbers do not
    // depend on the binning in use.
    d->convertObjectToImageCoords(cx, cy, xc, yc, true);
    d->convertObjectToImageValues(ow, oh, pw, ph, true);

    CROISubject* pSub = pROI->getSubjectROI();
    CROIBackground* pBkg = pROI->getBackgroundROI();
    const QString strOwnClick = pROI->getClickNumber();
    QString s;
    // Each field must end with a semicolon, since loadROIData() counts semicolons to find the
    // fields and would not read a last field without one.
    s += QStringLiteral("zColorIndex=1;");
    s += QStringLiteral("ROI Type=") + strKind + QLatin1Char(';');
    s += QStringLiteral("ColorTable=BlueRedGreen;");
    s += QStringLiteral("Subject ROI=") + qualifiedName(pSub->getClickNumber(), pSub->getROI(), strOwnClick)
         + QLatin1Char(';');
    s += QStringLiteral("Subject ID=") + (isSubjectCode(code) ? pROI->getSubjectID() : pSub->getID()) + QLatin1Char(';');
    s += QStringLiteral("Subject Label=") + pSub->getLabel() + QLatin1Char(';');
    s += QStringLiteral("Bkg ROI=") + qualifiedName(pBkg->getClickNumber(), pBkg->getROI(), strOwnClick)
         + QLatin1Char(';');
    // An ROI that is master for both is written as click master, because a record holds a single
    // master type.
    if (pROI->isClickMasterBkg())
        s += QStringLiteral("Master Bkg Type=Click Master;");
    else if (pROI->isSequenceMasterBkg())
        s += QStringLiteral("Master Bkg Type=Sequence Master;");
    bool bPos = false, bSize = false;
    pROI->getIsLocked(bPos, bSize);
    s += QStringLiteral("LineSize=") + QString::asprintf("%lf", pROI->getLineWidth()) + QLatin1Char(';');
    // "Locked" stands for the size lock only; the position lock has its own key, and loadROIData()
    // reads the two in the same way.
    s += QStringLiteral("Locked=") + QString::number(bSize ? 1 : 0) + QLatin1Char(';');
    s += QStringLiteral("PositionLocked=") + QString::number(bPos ? 1 : 0) + QLatin1Char(';');
    s += QStringLiteral("Shape=") + strShape + QLatin1Char(';');
    s += QStringLiteral("Xc=") + fmt12(xc) + QLatin1Char(';');
    s += QStringLiteral("Yc=") + fmt12(yc) + QLatin1Char(';');
    // Sizes are stored without a sign, so a conversion that flips an axis leaves no negative width
    // or height in the record.
    s += QStringLiteral("Width=") + fmt12(std::fabs(pw)) + QLatin1Char(';');
    s += QStringLiteral("Height=") + fmt12(std::fabs(ph)) + QLatin1Char(';');
    s += QStringLiteral("Angle=") + QString::asprintf("%.4lf", -pROI->getRotationAngle()) + QLatin1Char(';');
    CROILabel* pLabel = pLabelOwner->getLabel();
    s += QStringLiteral("Label=") + (pLabel ? pLabel->getLabelText() : QString()) + QLatin1Char(';');
    s += QStringLiteral("cm per pixel=") + fmt12(d->getCmPerPixel()) + QLatin1Char(';');
    double r = 0.0, g = 0.0, b = 0.0;
    pROI->getColor(r, g, b);
    // Red, green and blue are packed into one number with eight bits each: pure red is 255 shifted
    // by 16, that is 16711680. loadROIData() takes it apart with the same shifts.
    const long color = (static_cast<long>(r * 255.0) << 16) | (static_cast<long>(g * 255.0) << 8)
                       | static_cast<long>(b * 255.0);
    s += QStringLiteral("ROIColor=") + QString::number(color) + QLatin1Char(';');
    // The key is written for auto kinds only, because loadROIData() turns a record with a positive
    // "FracPeak" into an auto ROI.
    if (isAutoCode(code))
        s += QStringLiteral("FracPeak=") + fmt12(pROI->getFracPeakValue()) + QLatin1Char(';');
    // A contour is stored as a start point, the step size in x and y and a chain of directions,
    // not as a list of points; rebuildContour() walks the chain again when reading.
    if (isContourCode(code)) {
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
    if (isSubjectCode(code))
        s += QStringLiteral("ScannedChipID=") + pSub->getScannedChipSubjectID() + QLatin1Char(';');
    return s;
}

void CROIManager::saveROIData(CPLClickInfo* pRecord)
{
    if (!pRecord || !m_pDataset)
        return;
    const bool bKinetic = m_pDataset->IsKineticData();
    // Returns the named section, adding it if needed. If the record did not take the new section
    // it is deleted here, and the lookup then finds nothing, so callers must test for null.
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
        // The kinetic section is obtained before anything is cleared or written; if that fails,
        // the ROIs stay marked as changed.
        pKinetic = ensureSection(PLConstants::KINROI_SECTION_KEY);
        if (!pKinetic)
            return;
        pKinetic->clearKeyValuePairs();
    }
    CPLSection* pROIs = ensureSection(PLConstants::ROI_SECTION_KEY);
    if (!pROIs)
        return;
    // Old entries are removed first, otherwise ROIs that were deleted or renamed would remain in
    // the record.
    pROIs->clearKeyValuePairs();

    // Each kinetic frame is written from its own ROI under the list ROI's name, with the label of
    // the list ROI (the one the user sees and renames); the ROIs shown stay as they are.
    for (CROIBase* pROI : qAsConst(m_oROIObjectList)) {
        if (!pROI)
            continue;
        const QString strName = pROI->getROIName();
        const auto it = m_oKineticROIObjectList.constFind(strName);
        // An ROI with kinetic frames gets no entry in the "ROIs" section, only one entry per frame
        // in the kinetic section. In a dataset that is not kinetic each ROI is written as a plain
        // one.
        if (!bKinetic || it == m_oKineticROIObjectList.cend()) {
            pROIs->addKeyValue(strName, recordString(pROI));
            continue;
        }
        const int nTurns = m_pDataset->getTotalKineticFrames(false);
        for (int j = 0; j < nTurns; ++j) {
            CROIBase* pFrame = it->value(j, nullptr);
            if (!pFrame)
                continue;
            double fw = 0.0, fh = 0.0;
            pFrame->getSize(fw, fh);
            const long shape = shapeOf(pFrame->getObjectType());
            // Frames of zero size are the fillers that loadKineticROIData() makes for missing
            // frames; they are left out here and made again at the next load. Shapes 1, 2 and 15
            // are circle, rectangle and contour, the same three for which fillers exist.
            if ((fw == 0.0 && fh == 0.0) || (shape != 1 && shape != 2 && shape != 15))
                continue;
            // The key has the form "ROI 1 Frame0", with frames counted from 0; splitKineticKey()
            // depends on it.
            pKinetic->addKeyValue(strName + QStringLiteral(" Frame%1").arg(j), recordString(pFrame, pROI));
        }
    }
    // Reached only when the sections were written, so an early return above leaves the save button
    // enabled.
    m_bROIsChanged = false;
    emit signalSetEnableROISaveButton(false);
    emit signalUpdateUserROISaveButton();
}

// ---- Reading --------------------------------------------------------------------------------------

void CROIManager::initROIInfo(tagROIInfo& r)
{
    QColor color;
    // The preferred line colour differs between fluorescent and other datasets; without a dataset
    // the second kind is taken.
    CHXPreference::getPreferredROILineColor(m_pDataset && m_pDataset->isFluorescentDataset(), color);
    setROIInfoDefaults(r, color, kDefaultCmPerPixel);
}

void CROIManager::loadROIData(QString strKey, QString strValue)
{
    // The record is owned here until it is appended to one of the two lists, so a skipped record
    // is freed on return.
    auto pInfo = std::make_unique<tagROIInfo>();
    initROIInfo(*pInfo);
    pInfo->strName = strKey;
    // Only text closed by a semicolon is read: "Xc=5;Yc=7" sets Xc and ignores Yc.
    const int n = strValue.count(QLatin1Char(';'));
    QString strRest = strValue;
    for (int i = 0; i < n; ++i) {
        const int semi = strRest.indexOf(QLatin1Char(';'));
        const QString strField = strRest.left(semi);
        strRest = strRest.mid(semi + 1);
        // The field is split at its first '=', so a value may contain further ones. Keys are
        // compared in lower case, and an unknown key is passed over, which lets records with
        // additional fields load.
        const int eq = strField.indexOf(QLatin1Char('='));
        const QString k = (eq < 0 ? strField : strField.left(eq)).toLower();
        const QString v = eq < 0 ? strField : strField.mid(eq + 1);
        if (k == QLatin1String("zcolorindex")) pInfo->dZColorIndex = recordNumber(v);
        else if (k == QLatin1String("roi type")) pInfo->strROIType = v;
        else if (k == QLatin1String("colortable")) pInfo->strColorTable = v;
        else if (k == QLatin1String("subject roi")) pInfo->strSubjectROI = v;
        else if (k == QLatin1String("subject id")) pInfo->strSubjectID = v;
        else if (k == QLatin1String("subject label")) pInfo->strSubjectLabel = v;
        else if (k == QLatin1String("bkg roi")) pInfo->strBkgROI = v;
        else if (k == QLatin1String("linesize")) pInfo->dLineSize = recordNumber(v);
        else if (k == QLatin1String("locked")) pInfo->bSizeLocked = v.toShort() != 0;
        else if (k == QLatin1String("positionlocked")) pInfo->bPositionLocked = v.toShort() != 0;
        else if (k == QLatin1String("shape")) pInfo->strShape = v;
        else if (k == QLatin1String("xc")) pInfo->dXc = recordNumber(v);
        else if (k == QLatin1String("yc")) pInfo->dYc = recordNumber(v);
        else if (k == QLatin1String("width")) pInfo->dWidth = recordNumber(v);
        else if (k == QLatin1String("height")) pInfo->dHeight = recordNumber(v);
        else if (k == QLatin1String("angle")) pInfo->dAngle = recordNumber(v);
        else if (k == QLatin1String("label")) pInfo->strLabel = v;
        else if (k == QLatin1String("cm per pixel")) pInfo->dCmPerPixel = recordNumber(v);
        else if (k == QLatin1String("roicolor")) {
            // Text that is no number gives 0 and thus black; a record without the key keeps the
            // preferred colour from initROIInfo().
            const long c = v.toLong();
            pInfo->oColor = QColor(static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255),
                                   static_cast<int>(c & 255), 255);
        } else if (k == QLatin1String("x0")) pInfo->dX0 = recordNumber(v);
        else if (k == QLatin1String("y0")) pInfo->dY0 = recordNumber(v);
        else if (k == QLatin1String("directions")) pInfo->strDirections = v;
        else if (k == QLatin1String("fracpeak")) pInfo->dFracPeak = recordNumber(v);
        else if (k == QLatin1String("xdelta")) pInfo->nXDelta = v.toInt();
        else if (k == QLatin1String("ydelta")) pInfo->nYDelta = v.toInt();
        else if (k == QLatin1String("master bkg type")) {
            // Any other text leaves the default from initROIInfo() in place.
            if (v.compare(QLatin1String("Click Master"), Qt::CaseInsensitive) == 0)
                pInfo->eMasterBkgType = 1;
            else if (v.compare(QLatin1String("Sequence Master"), Qt::CaseInsensitive) == 0)
                pInfo->eMasterBkgType = 2;
        } else if (k == QLatin1String("scannedchipid")) pInfo->strScannedChipID = v;
    }
    // Positions and sizes are multiplied by this scale later, so a zero would move the ROI to the
    // origin and take away its size.
    if (pInfo->dCmPerPixel <= 0.0)
        pInfo->dCmPerPixel = kDefaultCmPerPixel;
    // The type needs both kind and shape, so it is computed after the loop and does not depend on
    // the order of the fields.
    pInfo->lROIType = getROIType(pInfo->strROIType, pInfo->strShape);
    // A record that cannot give an ROI is dropped here, so that the others still load. A kind text
    // of none of the five only leaves the ROI without a kind: it is kept, and the next save
    // writes it again (with an empty kind text).
    if (shapeOf(pInfo->lROIType) == 0 || (isContourCode(pInfo->lROIType) && !isChainCode(pInfo->strDirections))) {
        logMessage(QStringLiteral("ROI record \"%1\" skipped: unknown shape or contour directions.").arg(strKey), 2);
        return;
    }
    if (pInfo->strName.isEmpty())
        pInfo->strName = kindName(pInfo->lROIType, 1);
    // The kind text does not say that the size came from a threshold; a positive fraction does,
    // and it adds the auto flag to the type.
    if (pInfo->dFracPeak > 0.0)
        pInfo->lROIType |= kKindAuto;
    QString strBase;
    int nFrame = 0;
    // The name alone decides the list, so the section an entry was read from plays no part. The
    // chosen list then owns the record.
    if (splitKineticKey(pInfo->strName, strBase, nFrame))
        m_oKineticROIInfoList.append(pInfo.release());
    else
        m_oCreatedROIInfoList.append(pInfo.release());
}

void CROIManager::clearROIInfoList()
{
    // The list holds owning raw pointers: deleting without clearing would leave dangling entries.
    // The kinetic records are not touched.
    qDeleteAll(m_oCreatedROIInfoList);
    m_oCreatedROIInfoList.clear();
}

// ---- Building ROIs from records ------------------------------------------------------------------

bool CROIManager::rebuildContour(CROIBase* pROI, const tagROIInfo& r)
{
    CHXSDataset* d = m_pDataset;
    int nType = d->getActiveImage();
    // An overlay has no pixel grid of its own to trace on here, so the image used for its analysis
    // takes its place; without one the contour cannot be rebuilt.
    if (nType == HXS_IMAGE_OVERLAY)
        nType = d->getImageTypeForAnalysis(HXS_IMAGE_OVERLAY, false, false);
    if (nType < 0)
        return false;
    const auto eType = static_cast<tag_eimagetype>(nType);
    CILImage* pImage = d->getCoreImage(eType);
    if (!pImage || !pImage->hasData())
        return false;
    const long nCapacity = pImage->getWidth() * pImage->getHeight();
    // Checked before the vectors below are sized from the chain, so a very long chain in a record
    // cannot ask for more memory than the image justifies.
    if (r.strDirections.size() > nCapacity) {
        logMessage(QStringLiteral("ROI record \"%1\" skipped: its contour is longer than the image.").arg(r.strName), 2);
        return false;
    }
    const double m = r.dCmPerPixel;
    double ox = 0.0, oy = 0.0, px = 0.0, py = 0.0;
    // The start point goes from record pixels through centimetres and object units to pixels of
    // the present image: 100 at 0.01 cm per pixel is 1.0 cm, whatever the binning is now.
    d->convertCmToObjectCoords(r.dX0 * m, r.dY0 * m, ox, oy);
    d->convertObjectToImageCoords(ox, oy, px, py, false);
    // Clamp before the conversion to integers: a start point far off the image stays defined. The
    // start is truncated to its pixel; a position a rounding error below a whole pixel (118 read
    // back as 117.99999999999999) belongs to that pixel, so that a contour does not move by a
    // pixel at each reading.
    const double dLimit = 1.0e9;
    px = std::max(-dLimit, std::min(dLimit, px)) + 1.0e-7;
    py = std::max(-dLimit, std::min(dLimit, py)) + 1.0e-7;

    // At least one point is kept, so an empty chain still yields the start point and
    // points.front() below is valid.
    const long n = std::max<long>(1, r.strDirections.size());
    std::vector<uint32_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n)), dirs(static_cast<size_t>(n), 0);
    for (int i = 0; i < r.strDirections.size(); ++i)
        dirs[static_cast<size_t>(i)] = static_cast<uint32_t>(r.strDirections.at(i).digitValue());
    // The trace borrows the three vectors, which must stay alive and keep their size during the
    // call. The start is given as y first and then x.
    tagContourTraceInfo trace{n, xs.data(), ys.data(), static_cast<int>(py), static_cast<int>(px), dirs.data()};
    CROIAuto::getXYPointsFromDirectionPts(&trace, pImage->getWidth(), pImage->getHeight());
    // The decoder fills at most width x height points; the contour ends at the last one it
    // filled, never at the zeros behind it.
    const long nPoints = std::min(n, nCapacity);

    std::vector<Coord2d> points(static_cast<size_t>(nPoints));
    for (long i = 0; i < nPoints; ++i) {
        // Chain positions may step left of or above the first pixel; read them back as signed.
        const double x = static_cast<int32_t>(xs[static_cast<size_t>(i)]) + 0.5;
        const double y = static_cast<int32_t>(ys[static_cast<size_t>(i)]) + 0.5;
        d->convertImageToObjectCoords(x, y, points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y, eType);
    }
    const Coord2d start = points.front();
    int b = static_cast<int>(d->getBinningForImage(eType));
    // The binning is a divisor below, so zero or less is taken as 1.
    if (b <= 0)
        b = 1;
    // One chain step is one pixel at the binning of the record, but it was decoded as one pixel of
    // the present image. With XDelta 4 and binning 2 the factor is 2, so a point 3 pixels from the
    // start moves out to 6. The start itself stays fixed.
    if (r.nXDelta != b) {
        const double sx = static_cast<double>(r.nXDelta) / b;
        const double sy = static_cast<double>(r.nYDelta) / b;
        for (Coord2d& p : points) {
            p.x = start.x + (p.x - start.x) * sx;
            p.y = start.y + (p.y - start.y) * sy;
        }
    }
    // The ROI must really be a CROIContour; buildROIFromRecord() calls this for contour codes
    // only. The step and chain of the record are kept unscaled, so the next save writes a matching
    // pair again.
    auto* pContour = static_cast<CROIContour*>(pROI);
    pContour->setDeltaPoints(r.nXDelta, r.nYDelta);
    pContour->setEdgeCoords(points.data(), nPoints);
    pContour->setStartPoints(start.x, start.y);
    pContour->setDirections(r.strDirections);
    return true;
}

// The steps every record path shares: coordinates into object units, the object of the record's
// shape, its grid size, its contour, the record applied and its label. \a r is the caller's copy;
// its name, index-derived name and label are already chosen. Null when the record gives no ROI.
CROIBase* CROIManager::buildROIFromRecord(tagROIInfo& r, bool bSizeInObjectUnits, bool bKeepRecordIndex)
{
    Q_UNUSED(bKeepRecordIndex)
    const double m = r.dCmPerPixel;
    // The record is overwritten in place with object units, so it must go through this method only
    // once; createROIFromInfo() passes a copy for that reason.
    double ox = 0.0, oy = 0.0;
    m_pDataset->convertCmToObjectCoords(r.dXc * m, r.dYc * m, ox, oy);
    r.dXc = ox;
    r.dYc = oy;
    if (!bSizeInObjectUnits) {
        double ow = 0.0, oh = 0.0;
        m_pDataset->convertCmToObjectValues(r.dWidth * m, r.dHeight * m, ow, oh);
        r.dWidth = ow;
        r.dHeight = oh;
    }
    // Geometry that is not finite, or far outside the ROI space, gives no ROI.
    const double dFar = 1.0e7;
    // Tested before any object is made. The finite test comes on its own because a comparison with
    // NaN is false and would let it through.
    for (double v : {r.dXc, r.dYc, r.dWidth, r.dHeight, r.dAngle})
        if (!std::isfinite(v) || std::fabs(v) > dFar)
            return nullptr;
    // The smart pointer frees the ROI on the failing returns below; release() hands it to the
    // caller on success.
    std::unique_ptr<CROIBase> pROI(createROI(&r));
    if (!pROI)
        return nullptr;
    if (r.strShape.startsWith(QLatin1String("Grid")) || r.strShape.endsWith(QLatin1String("Grid"))) {
        int c = 0, rows = 0;
        getGridRowCols(r.lROIType, c, rows);
        // The cast relies on createROI() giving a CROIGrid for each shape whose name starts or
        // ends with "Grid".
        static_cast<CROIGrid*>(pROI.get())->setGridSize(c, rows);
    }
    if (isAutoMeasurementCode(r.lROIType))
        pROI->setFracPeakValue(r.dFracPeak);
    if (isContourCode(r.lROIType)) {
        pROI->setObjectType(r.lROIType);
        if (!rebuildContour(pROI.get(), r))
            return nullptr;
        // For a contour the size comes from the rebuilt outline instead of the record, and
        // finishNewROI() then applies it. Corners (2,9), (2,4), (8,4), (8,9) give width 6 and
        // height 5. Auto measurement contours keep the size from the record.
        if (!bSizeInObjectUnits && !isAutoMeasurementCode(r.lROIType)) {
            double corners[8];
            pROI->getRectCoords(corners);
            r.dWidth = corners[4] - corners[0];
            r.dHeight = corners[1] - corners[3];
        }
    }
    return pROI.release();
}

void CROIManager::finishNewROI(CROIBase* pROI, tagROIInfo* pInfo, bool bKeepThreshold)
{
    Q_UNUSED(bKeepThreshold)
    updateROIObjectProps(pROI, pInfo);
    // The label must exist before its position, text and visibility are set, so createLabel() has
    // to stay ahead of those calls.
    pROI->setImageView(m_pImageView);
    pROI->createLabel();
    pROI->setDefaultLabelPos();
    pROI->getLabel()->setLabelText(pInfo->strLabel.toLatin1().constData());
    pROI->setRotationAngle(pInfo->dAngle);
    pROI->getLabel()->setIsVisible(m_bROITagsVisible);
}

CROIBase* CROIManager::createROIFromInfo(tagROIInfo* pInfo)
{
    if (!pInfo || !m_pDataset)
        return nullptr;
    // Works on a copy, because the steps below replace name, label and coordinates while the
    // caller's record must stay in record pixels.
    tagROIInfo r = *pInfo;
    QString strPrefix;
    const long n = indexFromName(r.strName, &strPrefix);
    QString strName;
    // A name is kept if it is exactly its prefix, a space and its index, such as "ROI 3" with
    // prefix "ROI" and index 3. Any other name is replaced by one made from the kind and the
    // index.
    if ((strPrefix + QLatin1Char(' ') + QString::number(n)).compare(r.strName, Qt::CaseInsensitive) == 0) {
        strName = r.strName;
    } else {
        strName = kindName(r.lROIType, n);
        // A label that merely repeated the old name follows the new one; a label chosen by the
        // user stays.
        if (r.strLabel.compare(r.strName, Qt::CaseInsensitive) == 0)
            r.strLabel = strName;
    }
    CROIBase* pROI = buildROIFromRecord(r, false, true);
    if (!pROI)
        return nullptr;
    pROI->setIndex(n);
    // The offset depends on the kind, so the object ID is derived from both the kind and the
    // index.
    pROI->setObjectID(n + kindOffset(r.lROIType));
    pROI->setROIName(strName.left(kMaxNameLength).toLatin1().constData());
    finishNewROI(pROI, &r, true);
    return pROI;
}

// ---- Kinetic ROIs -----------------------------------------------------------------------------------

void CROIManager::loadKineticROIData()
{
    if (!m_pDataset)
        return;
    CHXSProgressBar oProgress(nullptr, nullptr, true);
    oProgress.setWindowTitle(QStringLiteral("Loading Kinetic ROIs..."));
    oProgress.setCanCancel(false);
    // Declared after the progress bar and therefore destroyed before it, so the bar is still valid
    // when the scope closes it.
    KineticLoadScope scope(&oProgress);

    CPLSection* pSection = (*m_pDataset->getAnalyzedClickInfo())[PLConstants::KINROI_SECTION_KEY];
    QStringList lstKeys;
    // Without a section the key list stays empty, and the method ends at the empty check further
    // down.
    if (pSection)
        pSection->getKeyList(&lstKeys);
    // Each key counts twice, once when its record is read and once when its ROI is built: 5 keys
    // make 10 steps of 10 percent.
    const int nTotal = 2 * lstKeys.size();
    int nCount = 0;
    auto step = [&]() {
        // Lets the dialog repaint but holds back user input, so the user cannot start another
        // action on ROIs that are half restored.
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
        ++nCount;
        oProgress.setProgress(nTotal > 0 ? nCount * 100 / nTotal : 100);
    };
    if (!lstKeys.isEmpty())
        oProgress.show();
    // loadROIData() appends to this member list, so records left from before must go first or they
    // would be restored again.
    qDeleteAll(m_oKineticROIInfoList);
    m_oKineticROIInfoList.clear();
    for (const QString& strKey : qAsConst(lstKeys)) {
        QString strValue;
        if (pSection->getRawValue(strKey, &strValue) == HXS_NO_PROBLEM)
            loadROIData(strKey, strValue);
        step();
    }
    // The records move to a local list and the member is empty from here on. This method now owns
    // them and must delete them on both ways out.
    const QList<tagROIInfo*> lstRecords = std::exchange(m_oKineticROIInfoList, {});
    const int nFrames = m_pDataset->getTotalKineticFrames(false);

    // Frame ROIs from the records, by base name in the order first met.
    QStringList lstBases;
    // The map borrows pointers from lstRecords, so the records may be deleted only after the loop
    // over the base names.
    QMap<QString, const tagROIInfo*> mapFirst;
    for (const tagROIInfo* pInfo : lstRecords) {
        QString strBase;
        int nFrame = -1;
        step();
        if (!splitKineticKey(pInfo->strName, strBase, nFrame))
            continue;
        // Cut to the length an ROI name may have, because saveROIData() finds the frames by the
        // name of the list ROI.
        strBase = strBase.left(kMaxNameLength);
        // Frames count from 0, so with 10 frames the indices 0 to 9 are valid.
        if (nFrame < 0 || nFrame >= nFrames) {
            logMessage(QStringLiteral("Kinetic ROI record \"%1\" skipped: no such frame.").arg(pInfo->strName), 2);
            continue;
        }
        // The base name is registered before the ROI is built, so a frame whose record fails is
        // filled below like a missing one.
        if (!mapFirst.contains(strBase)) {
            mapFirst.insert(strBase, pInfo);
            lstBases.append(strBase);
        }
        tagROIInfo r = *pInfo;
        r.strName = strBase;
        CROIBase* pFrame = createROIFromInfo(&r);
        if (!pFrame)
            continue;
        // createROIFromInfo() may have chosen another name; the frames of one kinetic ROI must all
        // carry the base name.
        pFrame->setROIName(strBase.toLatin1().constData());
        QMap<int, CROIBase*> frames = m_oKineticROIObjectList.value(strBase);
        // Two keys can mean the same frame, as "ROI 1 Frame3" and "ROI 1 Frame03" do. The later
        // one wins and the earlier ROI is released, otherwise it would be lost when the map entry
        // is replaced.
        if (CROIBase* pOld = frames.value(nFrame, nullptr))
            releaseROI(pOld);
        frames.insert(nFrame, pFrame);
        // The map taken above is a copy, so the change has to be stored back.
        setKineticROIsFor(strBase, frames);
    }
    if (lstBases.isEmpty()) {
        // Nothing was restored: the ROIs and the dataset stay as the load left them.
        qDeleteAll(lstRecords);
        return;
    }

    // Missing frames get zero-size ROIs of the record's shape; each kinetic ROI shows its frame on
    // display through one list ROI.
    const bool bOverlay = m_pDataset->isKineticOverlayDataset();
    for (const QString& strBase : qAsConst(lstBases)) {
        const tagROIInfo* pFirst = mapFirst.value(strBase);
        QMap<int, CROIBase*> frames = m_oKineticROIObjectList.value(strBase);
        const long shape = shapeOf(pFirst->lROIType);
        for (int i = 0; i < m_pDataset->getTotalKineticFrames(false); ++i) {
            // In a kinetic overlay only even frame indices get fillers; frames already restored
            // are left alone.
            if ((bOverlay && (i % 2) != 0) || frames.value(i, nullptr))
                continue;
            CROIBase* pFill = nullptr;
            if (shape == 1)
                pFill = new CROICircle;
            else if (shape == 2)
                pFill = new CROIRectangle;
            else if (shape == 15)
                pFill = new CROIContour;
            // Other shapes get no fillers, so their frame maps can keep gaps, and the code below
            // has to allow for a missing current frame.
            if (!pFill)
                continue;
            long lIndex = 1;
            chooseNextAvailableIndex(pFirst->lROIType, lIndex);
            pFill->setIndex(lIndex);
            pFill->setIsSelected(true);
            pFill->setObjectType(pFirst->lROIType);
            pFill->setROIName(strBase.toLatin1().constData());
            pFill->createLabel();
            frames.insert(i, pFill);
        }
        setKineticROIsFor(strBase, frames);

        CROIBase* pShown = frames.value(currentFrameKey(), nullptr);
        double w = 0.0, h = 0.0;
        if (pShown)
            pShown->getSize(w, h);
        // If the frame on display has no ROI or only a zero-size filler, the first frame with a
        // size is used. QMap runs in ascending order of keys, so with sizes in frames 2 and 6 it
        // is frame 2.
        if (!pShown || (w == 0.0 && h == 0.0)) {
            for (CROIBase* p : qAsConst(frames)) {
                double fw = 0.0, fh = 0.0;
                p->getSize(fw, fh);
                if (fw != 0.0 || fh != 0.0) {
                    pShown = p;
                    break;
                }
            }
        }
        if (!pShown)
            continue;
        CROIBase* pExisting = nullptr;
        getROI(strBase, pExisting);
        if (pExisting) {
            // Taken out of the list before it is released, so that the list never holds a pointer
            // to a released ROI.
            m_oROIObjectList.removeAll(pExisting);
            releaseROI(pExisting);
        }
        // The list gets a copy, so the frame map and the ROI list hold separate objects.
        CROIBase* pList = copyObject(pShown);
        if (!pList)
            continue;
        pList->setImageView(m_pImageView);
        pList->setClickNumber(m_pDataset->getClickNumber());
        pList->setROIDirty(true);
        m_oROIObjectList.append(pList);
    }
    // Deleted only now, since mapFirst pointed into these records during the loop above.
    qDeleteAll(lstRecords);
    signalROICreateEvent();
    // Comes last, so that changes marked while restoring do not make a freshly loaded dataset
    // appear edited.
    m_pDataset->setModified(false);
}
