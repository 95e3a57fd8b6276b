/*
 * Finds how a photograph lies relative to a CT volume by locating the same three dark marks in
 * both. calibrate runs featurePoints on the photograph, sums voxels per slice so that findPlate
 * can find the plate, runs featurePoints again on the slice in its middle, and hands both sets in
 * millimetres to placement, which returns the matrix. The two sets are matched by index alone, so
 * the order in which featurePoints gives them matters throughout. regionFractions computes region
 * bounds in the form calibrate takes, and calibrationLines writes a matrix as text for a mode
 * entry.
 */
#include "registration/CTCalibration.h"

#include "process/LabelInvertedImage.h"
#include "registration/CoRegistration.h"

#include "vtnt/vtnt_window_mean.h"
#include "hxcore/dataset/CSLComposite.h"
#include "hxcore/roi/IA2D.h"
#include "hximage/CILImage.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ctcalibration {

namespace {

constexpr double kPi = 3.14159265358979323846;

double pixelAt(const void* pData, HXSDataTypes eType, size_t i)
{
    switch (eType) {
    case HXS_DT_UINT8: return static_cast<const quint8*>(pData)[i];
    case HXS_DT_UINT16: return static_cast<const quint16*>(pData)[i];
    case HXS_DT_INT64: return double(static_cast<const qint64*>(pData)[i]);
    case HXS_DT_FLOAT: return static_cast<const float*>(pData)[i];
    case HXS_DT_DOUBLE: return static_cast<const double*>(pData)[i];
    default: return 0.0;
    }
}

/// The angle of (x, y) by atan(y / x), brought to the left half-plane when x < 0.
double angleOf(double x, double y)
{
    // With x = 0 the huge quotient gives ±π/2 without a division.
    double a = std::atan(x != 0.0 ? y / x : (y >= 0 ? 1e300 : -1e300));
    // Example: (-1, 1) gives -π/4 + π = 3π/4, and (-1, -1) gives π/4 - π = -3π/4.
    if (x < 0)
        a += a > 0 ? -kPi : kPi;
    return a;
}

} // namespace

bool featurePoints(CILImage& image, QPointF aPoints[3])
{
    const long W = image.getWidth(), H = image.getHeight();
    const void* pData = image.get_data();
    if (!pData || W <= 0 || H <= 0)
        return false;
    image.RefreshImageStats();
    const float fMin = float(image.Min()), fMax = float(image.Max());
    const size_t n = size_t(W) * size_t(H);
    // The level below which 99.9 % of the pixels lie, as a fraction of 256 bins over the range.
    std::vector<double> cumulative(256, 0.0);
    const double dRange = double(fMax) - double(fMin);
    for (size_t i = 0; i < n; ++i) {
        const double v = pixelAt(pData, image.getDataType(), i);
        const int bin = dRange > 0 ? std::clamp(int((v - fMin) / dRange * 256.0), 0, 255) : 0;
        cumulative[size_t(bin)] += 1.0;
    }
    std::partial_sum(cumulative.begin(), cumulative.end(), cumulative.begin());
    const double dWanted = 0.999 * double(n);
    int nLevel = 255;
    for (int b = 0; b < 256; ++b)
        if (cumulative[size_t(b)] >= dWanted) {
            nLevel = b;
            break;
        }
    // A level in the first bin would divide by zero: the first bin's top is taken instead.
    const float L = float(std::max(nLevel, 1)) / 256.0f;
    const float fOtsu = CSLComposite::AutomaticThresholdOtsuNoLog(&image);
    // The Otsu result is used as a percentage. With a minimum of 0 the level L cancels out: a
    // maximum of 200 and a result of 40 give t = 80.
    const float t = ((fMax * L - fMin) / 100.0f) * (fOtsu / L) + fMin;
    CILImage mask;
    if (!image.Threshold(t, mask))
        return false;
    mask.Dilate(3, 3);
    mask.Erode(3, 3);
    // Labels of the dark pixels, four-connected, numbered as first met in row order.
    const auto* pMask = static_cast<const unsigned char*>(mask.get_data());
    const IA2D::matrix<int> oLabels = labelInvertedMask(pMask, W, H);
    if (oLabels.data.size() != n)
        return false;
    const int nRegions = *std::max_element(oLabels.data.begin(), oLabels.data.end());
    // Label 1, the dark region met first in row order, is not a candidate here or below, so at
    // least four regions are needed for three marks.
    if (nRegions - 1 < 3)
        return false;
    std::vector<double> count(size_t(nRegions) + 1, 0.0), sx(count), sy(count);
    for (long y = 0; y < H; ++y)
        for (long x = 0; x < W; ++x) {
            const int l = oLabels.data[size_t(y) * size_t(W) + size_t(x)];
            if (l < 2)
                continue;
            count[size_t(l)] += 1.0;
            sx[size_t(l)] += double(x);
            sy[size_t(l)] += double(y);
        }
    std::vector<int> order;
    for (int l = 2; l <= nRegions; ++l)
        order.push_back(l);
    // Ascending by pixel count, ties in label order, so the last three are the largest. Counts of
    // 50, 400, 90 and 200 for labels 2 to 5 give points from labels 4, 5 and 3. This size order is
    // what pairs photograph and CT marks, so the marks must differ in size.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count[size_t(a)] < count[size_t(b)]; });
    for (int k = 0; k < 3; ++k) {
        const size_t l = size_t(order[order.size() - 3 + size_t(k)]);
        aPoints[k] = QPointF(sx[l] / count[l], sy[l] / count[l]);
    }
    return true;
}

QPointF photoPointMm(const QPointF& p, int nWidth, int nHeight, double dFOV)
{
    // The width alone sets the scale, so pixels are taken as square. Example: a dFOV of 10 over
    // 1000 columns is 0.1 mm per pixel, and column 250 lies at (500 - 250) × 0.1 = 25 mm.
    const double s = 10.0 * dFOV / double(nWidth);
    // The mirrored row is taken from the height: rows run from 0 to the height less one.
    return QPointF((nWidth / 2.0 - p.x()) * s, (nHeight / 2.0 - (nHeight - p.y() - 1.0)) * s);
}

void regionFractions(const SVolume& v, const Vec3f* pOffsets, double aLow[3], double aHigh[3])
{
    const double lo[3] = {v.L.x, v.L.y, v.L.z}, hi[3] = {v.U.x, v.U.y, v.U.z};
    const double size[3] = {v.vx, v.vy, v.vz};
    const int dims[3] = {v.nx, v.ny, v.nz};
    for (int a = 0; a < 3; ++a) {
        aLow[a] = 0.1;
        aHigh[a] = 0.9;
        if (!pOffsets || size[a] <= 0 || dims[a] <= 0)
            continue;
        const double mid = (lo[a] + hi[a]) / 2.0;
        // Entry 0 acts on the lower half and entry 6 on the upper, each as a share of that half,
        // so pOffsets needs at least seven entries. Example: 100 voxels of 1 mm and offsets of 0.5
        // take 25 voxels off each end, fractions 0.25 and 0.75. Less than one voxel keeps the
        // default.
        const int nLo = int(std::fabs((mid - lo[a]) * pOffsets[0][a]) / size[a]);
        const int nHi = int(std::fabs((hi[a] - mid) * pOffsets[6][a]) / size[a]);
        if (nLo >= 1)
            aLow[a] = double(nLo) / dims[a];
        if (nHi >= 1)
            aHigh[a] = 1.0 - double(nHi) / dims[a];
    }
}

bool findPlate(const std::vector<long>& sums, int& nBottom, int& nTop)
{
    if (sums.empty())
        return false;
    const std::vector<long> s = VTNT::smooth(sums, 5);
    const long m = *std::max_element(s.begin(), s.end());
    int nBest = 0, nStart = -1;
    for (int z = 0; z < int(s.size());) {
        // The plate is the longest run of slices at half the peak or more, the first one where two
        // are equally long.
        if (double(s[size_t(z)]) >= m / 2.0) {
            int e = z;
            while (e < int(s.size()) && double(s[size_t(e)]) >= m / 2.0)
                ++e;
            if (e - z > nBest) {
                nBest = e - z;
                nStart = z;
            }
            z = e;
        } else {
            ++z;
        }
    }
    if (nStart < 0)
        return false;
    // nTop is one past the run's last slice. Example: smoothed sums 0, 40, 60, 90, 100, 95, 30
    // give the run 2 to 5, so nTop is 6, and the 80 percent test moves nBottom up from 2 to 3.
    nTop = nStart + nBest;
    nBottom = nStart;
    for (int z = nStart; z < int(s.size()); ++z)
        if (double(s[size_t(z)]) >= 0.8 * double(m)) {
            nBottom = z;
            break;
        }
    return true;
}

matrix placement(const QPointF P[3], const QPointF C[3], double dBottom)
{
    static const int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    double sw = 0, k = 0, diff = 0, tx = 0, ty = 0;
    for (const auto& pair : kPairs) {
        QPointF Pi = P[pair[0]], Pj = P[pair[1]];
        const QPointF Ci = C[pair[0]], Cj = C[pair[1]];
        const double d = std::hypot(Cj.x() - Ci.x(), Cj.y() - Ci.y());
        const double dP = std::hypot(Pj.x() - Pi.x(), Pj.y() - Pi.y());
        // Coinciding photograph marks give no scale or direction, so the pair is left out.
        if (dP <= 0)
            continue;
        const double kk = d / dP;
        Pi *= kk;
        Pj *= kk;
        const double aC = angleOf(Cj.x() - Ci.x(), Cj.y() - Ci.y());
        const double aP = angleOf(Pj.x() - Pi.x(), Pj.y() - Pi.y());
        double dd = aC - aP;
        // Kept within ±π so that the weighted mean makes sense: 170° against -170° is a turn of
        // -20°, not 340°.
        if (dd > kPi)
            dd -= 2 * kPi;
        else if (dd < -kPi)
            dd += 2 * kPi;
        const double c = std::cos(dd), s = std::sin(dd);
        const QPointF rPi(c * Pi.x() - s * Pi.y(), s * Pi.x() + c * Pi.y());
        const QPointF t = Ci - rPi;
        // Each pair counts by its CT distance, since an error of a pixel turns and scales a long
        // pair less than a short one.
        sw += d;
        k += kk * d;
        diff += dd * d;
        tx += t.x() * d;
        ty += t.y() * d;
    }
    if (sw > 0) {
        k /= sw, diff /= sw, tx /= sw, ty /= sw;
    }
    // A = T(t)·R(diff)·S(k) in single precision, so that A·P = C for the marks (t was taken as
    // C − R·S·P), its z shift the plate's bottom; the placement is its inverse.
    const float fc = float(std::cos(diff)), fs = float(std::sin(diff)), fk = float(k);
    matrix A;
    A(0, 0) = double(fc * fk);
    A(0, 1) = double(-fs * fk);
    A(1, 0) = double(fs * fk);
    A(1, 1) = double(fc * fk);
    A(0, 3) = double(float(tx));
    A(1, 3) = double(float(ty));
    A(2, 3) = double(float(dBottom));
    return A.inverse();
}

SResult calibrate(CILImage& photo, double dFOV, const SVolume& v, const double aLow[3], const double aHigh[3])
{
    SResult r;
    if (!v.pVoxels || v.nx <= 0 || v.ny <= 0 || v.nz <= 0)
        return r;
    QPointF photoPoints[3];
    if (!featurePoints(photo, photoPoints)) {
        r.strReport = QStringLiteral("Cannot find %1 feature points in Photograph").arg(3);
        return r;
    }
    r.lstLog << QStringLiteral("ROI Crop = [%1,%2,%3,%4,%5,%6]")
                    .arg(aLow[0], 0, 'g', 6)
                    .arg(aHigh[0], 0, 'g', 6)
                    .arg(aLow[1], 0, 'g', 6)
                    .arg(aHigh[1], 0, 'g', 6)
                    .arg(aLow[2], 0, 'g', 6)
                    .arg(aHigh[2], 0, 'g', 6);
    // The plate: per slice, the sum over the region.
    std::vector<long> sums(size_t(v.nz), 0);
    const int x0 = int(aLow[0] * v.nx), y0 = int(aLow[1] * v.ny), z0 = int(aLow[2] * v.nz);
    // The sums keep absolute slice numbers and stay 0 outside the region, so nBottom can be turned
    // into a position directly further down.
    for (int z = z0; z < aHigh[2] * v.nz && z < v.nz; ++z)
        for (int y = y0; y < aHigh[1] * v.ny && y < v.ny; ++y)
            for (int x = x0; x < aHigh[0] * v.nx && x < v.nx; ++x)
                sums[size_t(z)] += v.pVoxels[(size_t(z) * size_t(v.ny) + size_t(y)) * size_t(v.nx) + size_t(x)];
    int nBottom = 0, nTop = 0;
    if (!findPlate(sums, nBottom, nTop)) {
        r.strReport = QStringLiteral("Cannot find the target in CT");
        return r;
    }
    r.lstLog << QStringLiteral("Compute Transformation Matrix: find bottom/top surfaces from slice No. %1 to %2 with "
                               "the approximate thickness %3mm.")
                    .arg(nBottom)
                    .arg(nTop)
                    .arg((nTop - nBottom) * v.vz);
    // The slice through the middle of the plate.
    const int zMid = std::min((nBottom + nTop) / 2, v.nz - 1);
    std::vector<float> slice(size_t(v.nx) * size_t(v.ny));
    for (size_t i = 0; i < slice.size(); ++i)
        slice[i] = float(v.pVoxels[size_t(zMid) * slice.size() + i]);
    CILImage ct;
    QPointF ctPoints[3];
    if (!ct.initWithData(HXS_DT_FLOAT, v.nx, v.ny, slice.data()) || !featurePoints(ct, ctPoints)) {
        r.strReport = QStringLiteral("Cannot find %1 feature points in CT").arg(3);
        return r;
    }
    QPointF P[3], C[3];
    for (int i = 0; i < 3; ++i) {
        P[i] = photoPointMm(photoPoints[i], int(photo.getWidth()), int(photo.getHeight()), dFOV);
        // Both axes count from the middle of the slice with reversed sign, as x does in
        // photoPointMm, and the volume's centre is added. Example: column 156 of 512 at 0.5 mm
        // with a centre of 0 lies at 50 mm.
        C[i] = QPointF((v.nx / 2.0 - ctPoints[i].x()) * v.vx + v.oCentre.x,
                       (v.ny / 2.0 - ctPoints[i].y()) * v.vy + v.oCentre.y);
    }
    r.oRegistration = placement(P, C, nBottom * v.vz + v.L.z);
    coregistration::cropCorners(r.oRegistration, v.L, v.U, 0.0, r.aCorners);
    // Set last, so that it marks a result whose matrix and corners are both filled; a failed run
    // may still carry log lines.
    r.bFound = true;
    return r;
}

QStringList calibrationLines(const QString& strModeEntry, const matrix& oMatrix)
{
    const QStringList parts = strModeEntry.split(QLatin1Char(','));
    float decimals[5];
    int integers[3];
    // The entry must have 17 fields: the label first, five decimals in fields 7 to 11 and three
    // integers in 12 to 14, counted from 0. Anything else gives an empty list.
    if (parts.size() != 17 || !coregistration::parseFloats(parts, 7, 5, decimals) ||
        !coregistration::parseInts(parts, 12, 3, integers))
        return {};
    const QString strLabel = parts[0].trimmed();
    QStringList signature;
    for (float f : decimals)
        signature << QString::number(double(f), 'g', 6);
    for (int n : integers)
        signature << QString::number(n);
    QStringList values;
    // Row by row, with six significant digits: 1234.5678 is written as 1234.57.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            values << QString::number(oMatrix(row, col), 'g', 6);
    return {QStringLiteral("Orvex CT co-registration CT mode %1:%2").arg(strLabel, signature.join(QLatin1Char(','))),
            QStringLiteral("Orvex CT co-registration matrix %1:%2").arg(strLabel, values.join(QLatin1Char(',')))};
}

} // namespace ctcalibration
