/*
 * Stateless calculations for cutting a 3D scene into slices and writing them as image files; only
 * the folder creation touches the disk. A text selects an orientation, whose row says which
 * coordinates serve as slicing axis, image columns and image rows. Plane extent and axial range in
 * millimetres then become pixel and slice counts, while other functions turn outlines and voxel
 * values into pixels, grey levels and cells. Out-of-range input is mostly answered with a marker
 * the caller has to test, such as 0, -1, an empty string or an invalid table.
 */
#include "rules/HXDicomExportRules.h"

#include "hximage/CILMathFns.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <map>

namespace hxdicomexport {

// The whole text must match apart from case: "coronal slice" is found, "Coronal" alone gives
// Unknown.
Orientation orientationOf(const QString& strText)
{
    if (strText.compare(QLatin1String("Transaxial Slice"), Qt::CaseInsensitive) == 0)
        return Orientation::Transaxial;
    if (strText.compare(QLatin1String("Coronal Slice"), Qt::CaseInsensitive) == 0)
        return Orientation::Coronal;
    if (strText.compare(QLatin1String("Sagittal Slice"), Qt::CaseInsensitive) == 0)
        return Orientation::Sagittal;
    return Orientation::Unknown;
}

// In each known row nAxis equals 1 << nSlicing, and nSlicing, nU and nV are three different
// coordinates; keep both true when editing a row.
OrientationRow orientationRow(Orientation e)
{
    OrientationRow o;
    switch (e) {
    case Orientation::Transaxial:
        o.nAxis = 2, o.nSliceView = 2, o.nSlicing = 1, o.nU = 0, o.nV = 2;
        o.adRow[0] = -1.0, o.adColumn[1] = -1.0;
        o.nUSlot = 0, o.nVSlot = 1, o.nPositionSlot = 2;
        break;
    case Orientation::Coronal:
        o.nAxis = 4, o.nSliceView = 0, o.nSlicing = 2, o.nU = 0, o.nV = 1, o.bDescending = true;
        o.adRow[0] = -1.0, o.adColumn[2] = -1.0;
        o.nUSlot = 0, o.nPositionSlot = 1, o.nVSlot = 2;
        break;
    case Orientation::Sagittal:
        o.nAxis = 1, o.nSliceView = 1, o.nSlicing = 0, o.nU = 2, o.nV = 1;
        o.adRow[1] = 1.0, o.adColumn[2] = -1.0;
        o.nPositionSlot = 0, o.nVSlot = 1, o.nUSlot = 2;
        break;
    // The defaults stay. Test nAxis for 0 to detect this row, since nSlicing 0 also means x.
    case Orientation::Unknown:
        break;
    }
    return o;
}

// The longer side gets the target pixel count and the shorter follows at the same scale, rounded
// up. For example, 256 x 128 mm at "High" gives scale 2, 512 x 256 pixels and 0.5 mm spacing.
PlaneGeometry planeGeometry(int nWidthMM, int nHeightMM, const QString& strResolution)
{
    PlaneGeometry g;
    const int m = std::max(nWidthMM, nHeightMM);
    if (m <= 0 || nWidthMM < 0 || nHeightMM < 0)
        return g;
    // A plane more than three times as long as wide gets half the target: 512 x 128 mm at "High"
    // becomes 256 x 64 pixels.
    const int f = (nWidthMM > 3 * nHeightMM || nHeightMM > 3 * nWidthMM) ? 2 : 1;
    float fTarget = 512.0f / float(f);
    if (strResolution.compare(QLatin1String("Medium"), Qt::CaseInsensitive) == 0)
        fTarget = 256.0f / float(f);
    else if (strResolution.compare(QLatin1String("Low"), Qt::CaseInsensitive) == 0)
        fTarget = 128.0f / float(f);
    g.dScale = double(fTarget) / double(m);
    g.nWidth = int(std::ceil(double(nWidthMM) * g.dScale));
    g.nHeight = int(std::ceil(double(nHeightMM) * g.dScale));
    g.dPixelSpacing = 1.0 / g.dScale;
    return g;
}

int sliceCountFor(double dMin, double dMax, double dSpacing)
{
    // Written as a negation so that NaN is refused as well.
    if (!(dSpacing > 0.0))
        return 0;
    const int n = int((std::ceil(dMax) - std::floor(dMin)) / dSpacing);
    if (n < 1)
        return 0;
    if (n > 512)
        return 512;
    // Dividing by ln 2 gives the base-2 logarithm, whose rounded value is the exponent. A range of
    // 0.5 to 99.2 at spacing 1 holds 100 slices, log2 is about 6.64, so the answer is 128: the
    // result can exceed the count that fits at the given spacing.
    const double k = CILMathFns::round(std::log(double(n)) / 0.6931471805599453, eRoundingStyle(2));
    return std::min(512, int(std::ldexp(1.0, int(k))));
}

// Each step up needs strictly more than 1024, so 512 x 512 x 4 reads "1024.0 KB" while 512 x 512 x
// 128 reads "32.0 MB".
QString sizeText(int nWidth, int nHeight, int nSlices)
{
    double dSize = double(nWidth * nHeight) * double(nSlices) / 1024.0;
    QString strUnit = QStringLiteral("KB");
    int nDecimals = 1;
    if (dSize > 1024.0) {
        strUnit = QStringLiteral("MB");
        dSize /= 1024.0;
    }
    if (dSize > 1024.0 && strUnit == QLatin1String("MB")) {
        strUnit = QStringLiteral("GB");
        dSize /= 1024.0;
        nDecimals = 2;
    }
    if (dSize > 1024.0 && strUnit == QLatin1String("GB")) {
        strUnit = QStringLiteral("TB");
        dSize /= 1024.0;
        nDecimals = 2;
    }
    return QStringLiteral("%1 %2").arg(dSize, 0, 'f', nDecimals).arg(strUnit);
}

// Here c counts the points already taken from polyline k, and a segment is drawn only while that
// count is below the polyline's own. Counts {3, 2} over five points join 0-1, 1-2 and 3-4, never
// 2-3. Points beyond the listed counts draw nothing, and the buffer is appended to, not cleared.
void rasterise(const QList<double>& lstU, const QList<double>& lstV, const QList<unsigned long>& lstCounts,
               std::vector<QPoint>& rBuffer)
{
    const int n = std::min(lstU.size(), lstV.size());
    int k = 0;
    unsigned long c = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            if (k < lstCounts.size() && c < lstCounts.at(k)) {
                const int x1 = int(lstU.at(i - 1)), y1 = int(lstV.at(i - 1));
                const int x2 = int(lstU.at(i)), y2 = int(lstV.at(i));
                if (x1 == x2 && y1 == y2) {
                    // A dense outline: both ends in one pixel, the line is that pixel.
                    rBuffer.emplace_back(x1, y1);
                } else {
                    const QList<Coord2d> lstLine = getIntermediatePoints(x1, y1, x2, y2);
                    for (const Coord2d& p : lstLine)
                        rBuffer.emplace_back(int(p.x), int(p.y));
                }
            } else {
                ++k;
                c = 0;
            }
        }
        ++c;
    }
}

namespace {

int heldLevel(double dLevel)
{
    // Narrowing to float first lets a value such as 12.4999999999 round as 12.5.
    const double d = CILMathFns::round(double(float(dLevel)), eRoundingStyle(2));
    return int(std::clamp(d, 0.0, 255.0));
}

} // namespace

// A value of 50 in a range of 100 gives 120; values above the range can climb past 230 until the
// clamp stops them at 255.
int sceneVoxelLevel(double dValue, double dRange)
{
    if (!(dRange > 0.0))
        return 230;
    return heldLevel(220.0 * dValue / dRange + 10.0);
}

// A value of 40 in a range of 100 gives 107. The top of the range would be 260 and is held at 255.
int voxelSamplerLevel(double dValue, double dRange)
{
    if (!(dRange > 0.0))
        return 255;
    return heldLevel(255.0 * dValue / dRange + 5.0);
}

// Adding 0.5 before the floor lets a point up to half a cell before the first centre still count
// as cell 0. Offset 0.9 with size 0.5 gives cell 2 here, but 1 in cellAt.
int nearestCell(double dOffset, double dSize)
{
    if (!(dSize > 0.0))
        return -1;
    const double c = std::floor(dOffset / dSize + 0.5);
    // The upper bound keeps the conversion within int.
    return c < 0.0 || c > 1.0e9 ? -1 : int(c);
}

int cellAt(double dOffset, double dSize)
{
    if (!(dSize > 0.0) || dOffset < 0.0)
        return -1;
    const double c = std::floor(dOffset / dSize);
    return c > 1.0e9 ? -1 : int(c);
}

// Slots are spaced from the smallest key: keys 10, 10.5 and 11.5 with size 0.5 make four slots, of
// which slot 2 stays empty.
SliceTable buildSliceTable(const std::vector<C3DVolume::Voxel>& vecVoxels, int nCoordinate, float fSize, int nLimit)
{
    SliceTable t;
    if (vecVoxels.empty() || !(fSize > 0.0f) || nCoordinate < 0 || nCoordinate > 2)
        return t;
    const auto keyOf = [nCoordinate](const C3DVolume::Voxel& v) {
        return nCoordinate == 0 ? v.x : nCoordinate == 1 ? v.y : v.z;
    };
    float fMin = keyOf(vecVoxels.front()), fMax = fMin;
    for (const C3DVolume::Voxel& v : vecVoxels) {
        fMin = std::min(fMin, keyOf(v));
        fMax = std::max(fMax, keyOf(v));
    }
    const double dSlots = std::round((double(fMax) - double(fMin)) / double(fSize)) + 1.0;
    // Compared as a double before the resize, so a tiny size cannot request a huge table.
    if (dSlots > double(nLimit))
        return t;
    t.vecSlots.resize(size_t(dSlots));
    for (const C3DVolume::Voxel& v : vecVoxels) {
        const int nSlot = int(std::lround((double(keyOf(v)) - double(fMin)) / double(fSize)));
        t.vecSlots[size_t(std::clamp(nSlot, 0, int(dSlots) - 1))].append(v);
    }
    t.fSmallest = fMin;
    t.fSize = fSize;
    t.bValid = true;
    return t;
}

// The floor of 64 applies after the rounding: 50 goes to 60 and then 64, but 60 goes to 80. A side
// of 100 becomes 120, and 128 stays.
int frameSize(int nWidth, int nHeight, bool bVoxelsOnly)
{
    int nSize = std::max(nWidth, nHeight);
    if (bVoxelsOnly) {
        if (nSize % 64 != 0)
            nSize = 20 * (nSize / 20) + 20;
        if (nSize < 65)
            nSize = 64;
    }
    return nSize;
}

int frameOffset(int nFrame, int nImage)
{
    return (nFrame - nImage) / 2;
}

// Two exports within one second get the same name; createUniqueFolder can tell them apart by
// suffix.
QString exportFolderName(const QDateTime& oTime)
{
    return QStringLiteral("dcm-") + oTime.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString singleFrameFileName(const QString& strName, int nIndex)
{
    // arg() acts on the literal alone, so a "%1" inside strName is left untouched. Index 7 gives
    // "-007.dcm".
    return strName + QStringLiteral("-%1.dcm").arg(nIndex, 3, 10, QLatin1Char('0'));
}

QString createUniqueFolder(const QString& strParent, const QString& strName)
{
    QDir oParent(strParent);
    if (!oParent.exists())
        return QString();
    for (int n = 1; n < 1000; ++n) {
        const QString strTry = n == 1 ? strName : strName + QStringLiteral("-%1").arg(n);
        if (oParent.exists(strTry))
            continue;
        if (oParent.mkdir(strTry))
            return strTry;
        // If mkdir failed but the folder now exists, something else created it in between, and the
        // next suffix is tried. Otherwise further names are not attempted.
        if (!oParent.exists(strTry))
            return QString();
    }
    return QString();
}

// With origin 0, spacing 0.5, shift 0.5, both offsets 10 and height 100, U is -4.75 and V is
// 54.75; padding puts the position outside the image.
void firstPixelPosition(double dOriginU, double dOriginV, double dSpacing, double dShift, int nOffsetU, int nOffsetV,
                        int nImageHeight, double& rU, double& rV)
{
    // Frame column C shows image column C - offset; frame row R shows the flipped image's row
    // R - offset, which is the image's row (height - 1) - (R - offset).
    rU = dOriginU + (double(-nOffsetU) + dShift) * dSpacing;
    rV = dOriginV + (double(nImageHeight - 1 + nOffsetV) + dShift) * dSpacing;
}

} // namespace hxdicomexport
