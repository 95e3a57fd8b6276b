/*
 * Finds a stored CT calibration in an acquisition's camera information and turns it into the
 * matrix that places the volume. lookup() walks the CT mode entries, checks the chosen mode's
 * geometry signature against the one saved with the calibration and, when they agree, multiplies
 * the saved matrix by the shift from fovCorrection(). The two parse functions reject a list as
 * soon as one element is not a finite number, so a damaged entry never gives a matrix.
 * cropCorners() needs a placement that is already complete. No state is kept between calls.
 */
#include "registration/CoRegistration.h"

#include "hxformats/records/PLSection.h"

#include <cmath>

namespace coregistration {

namespace {

const QString kNoCalibration = QStringLiteral("missing Orvex CT co-registration information in the camerainfo");

/// The value of \a strKey, or false when the key is absent or the value not a number.
bool readNumber(CPLSection& camera, const QString& strKey, double& dValue)
{
    if (!camera.isKeyPresent(strKey))
        return false;
    bool bOk = false;
    const double d = camera[strKey].trimmed().toDouble(&bOk);
    if (!bOk || !std::isfinite(d))
        return false;
    dValue = d;
    return true;
}

} // namespace

// Values are written while they are parsed, so after a false the first elements of pValues may
// already be changed; use the buffer only after true. The range check comes first: nFrom 7 and
// nCount 5 read elements 7 to 11 and need a list of at least 12.
bool parseFloats(const QStringList& parts, int nFrom, int nCount, float* pValues)
{
    if (nFrom < 0 || nFrom + nCount > parts.size())
        return false;
    for (int i = 0; i < nCount; ++i) {
        bool bOk = false;
        pValues[i] = parts[nFrom + i].trimmed().toFloat(&bOk);
        if (!bOk || !std::isfinite(pValues[i]))
            return false;
    }
    return true;
}

bool parseInts(const QStringList& parts, int nFrom, int nCount, int* pValues)
{
    if (nFrom < 0 || nFrom + nCount > parts.size())
        return false;
    for (int i = 0; i < nCount; ++i) {
        bool bOk = false;
        // Base 10 is fixed, so "010" gives 10 and a prefixed form such as "0x10" is refused.
        pValues[i] = parts[nFrom + i].trimmed().toInt(&bOk, 10);
        if (!bOk)
            return false;
    }
    return true;
}

matrix fovCorrection(CPLSection& camera, const QString& strLetter, QStringList* pWarnings)
{
    matrix t;
    if (strLetter.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0)
        return t;
    double xn = 0, yn = 0, xc = 0, yc = 0;
    if (!readNumber(camera, QStringLiteral("X grid center ccd pixel FOV %1").arg(strLetter), xn) ||
        !readNumber(camera, QStringLiteral("Y grid center ccd pixel FOV %1").arg(strLetter), yn) ||
        !readNumber(camera, QStringLiteral("X grid center ccd pixel FOV C"), xc) ||
        !readNumber(camera, QStringLiteral("Y grid center ccd pixel FOV C"), yc)) {
        // A missing value gives the identity and a warning, not a failure: lookup() still
        // succeeds, with the matrix as calibrated for field of view C.
        if (pWarnings)
            *pWarnings << QStringLiteral("Coregistration: cannot find X/Y grid center ccd pixel from the cammerainfo.");
        return t;
    }
    double sn = 0, sc = 0;
    if (!readNumber(camera, QStringLiteral("Shelf Position %1 FOV").arg(strLetter), sn) ||
        !readNumber(camera, QStringLiteral("Shelf Position C FOV"), sc)) {
        if (pWarnings)
            *pWarnings << QStringLiteral("Coregistration: cannot read the FOV size");
        return t;
    }
    // Ten times the shelf value is spread over 1920 pixels, and 960 is the middle pixel. With sn =
    // 12 a pixel is 120 / 1920 = 0.0625 wide, so a grid centre at 976 lies 16 pixels or 1.0 off
    // the middle; with xc = 960 the C term is 0 and the shift is 1.0. The negative divisor below
    // turns the sign for y, since rows are counted the other way.
    t(0, 3) = (10 * sn * (xn - 960) - 10 * sc * (xc - 960)) / 1920;
    t(1, 3) = (10 * sn * (yn - 960) - 10 * sc * (yc - 960)) / -1920;
    return t;
}

bool lookup(CPLSection& camera, const QString& strMode, const QString& strLetter, matrix& oMatrix, QString& strReport,
            QStringList* pWarnings)
{
    QStringList keys;
    if (camera.getKeylistFromKeyAndSubkey(QStringLiteral("CT Mode"), QStringLiteral("label"), &keys) != 0 ||
        keys.isEmpty()) {
        strReport = QStringLiteral("missing CT mode info");
        return false;
    }
    for (const QString& key : qAsConst(keys)) {
        const QString strValue = camera[key];
        if (strValue.isEmpty() || strValue.count(QLatin1Char(',')) != 16)
            continue;
        const QStringList parts = strValue.split(QLatin1Char(','));
        // The label is compared without regard to case, but the two calibration keys below are
        // built from strMode as it was passed.
        if (parts[0].trimmed().toLower() != strMode.toLower())
            continue;
        float modeFloats[5];
        int modeInts[3];
        const QString strSignatureKey = QStringLiteral("Orvex CT co-registration CT mode %1").arg(strMode);
        const QString strMatrixKey = QStringLiteral("Orvex CT co-registration matrix %1").arg(strMode);
        const QString strSignature = camera.isKeyPresent(strSignatureKey) ? camera[strSignatureKey] : QString();
        const QString strMatrix = camera.isKeyPresent(strMatrixKey) ? camera[strMatrixKey] : QString();
        const QStringList signature = strSignature.split(QLatin1Char(','));
        const QStringList values = strMatrix.split(QLatin1Char(','));
        float calFloats[5];
        int calInts[3];
        // The comma counts are tested before the parsing, and the parsing fills all five arrays
        // before the comparison below reads them.
        float m[16];
        // Every element must be a number: a broken entry is no calibration.
        if (strSignature.isEmpty() || strMatrix.isEmpty() || strSignature.count(QLatin1Char(',')) != 7 ||
            strMatrix.count(QLatin1Char(',')) != 15 || !parseFloats(parts, 7, 5, modeFloats) ||
            !parseInts(parts, 12, 3, modeInts) || !parseFloats(signature, 0, 5, calFloats) ||
            !parseInts(signature, 5, 3, calInts) || !parseFloats(values, 0, 16, m)) {
            strReport = kNoCalibration;
            continue;
        }
        // Exact comparison works because both sides are decimal text parsed the same way: "1.5"
        // and "1.50" agree, while "1.5" and "1.501" count as another geometry.
        bool bSame = true;
        for (int i = 0; i < 5; ++i)
            bSame = bSame && modeFloats[i] == calFloats[i];
        for (int i = 0; i < 3; ++i)
            bSame = bSame && modeInts[i] == calInts[i];
        if (!bSame) {
            strReport = QStringLiteral("current CT mode isn't calibrated for the coregistration");
            continue;
        }
        strReport = QStringLiteral("found matching co-registration matrix");
        matrix calibrated;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                calibrated(r, c) = double(m[4 * r + c]);
        // The correction stands on the left, so it moves points that the calibrated matrix has
        // already placed. This is the one assignment to oMatrix, which is why a failed lookup
        // leaves it alone.
        oMatrix = fovCorrection(camera, strLetter, pWarnings) * calibrated;
        return true;
    }
    return false;
}

// Only the two opposite corners L and U are transformed, so the box keeps its faces parallel to
// the axes even if the matrix turns the volume. The transformed height of L is dropped for
// dBottom. Corners 0 to 3 go round the bottom, and corner i + 4 lies above corner i; users of the
// array depend on that order.
void cropCorners(const matrix& oMatrix, const Coord3d& L, const Coord3d& U, double dBottom, Vec3f* pCorners)
{
    const Vec3f lo = oMatrix * Vec3f(L.x, L.y, L.z);
    const Vec3f hi = oMatrix * Vec3f(U.x, U.y, U.z);
    pCorners[0] = Vec3f(lo.x, lo.y, dBottom);
    pCorners[1] = Vec3f(hi.x, lo.y, dBottom);
    pCorners[2] = Vec3f(hi.x, hi.y, dBottom);
    pCorners[3] = Vec3f(lo.x, hi.y, dBottom);
    pCorners[4] = Vec3f(lo.x, lo.y, hi.z);
    pCorners[5] = Vec3f(hi.x, lo.y, hi.z);
    pCorners[6] = Vec3f(hi.x, hi.y, hi.z);
    pCorners[7] = Vec3f(lo.x, hi.y, hi.z);
}

} // namespace coregistration
