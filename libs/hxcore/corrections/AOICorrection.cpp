// Angle-of-incidence (fluorescence non-uniformity) correction of the luminescent image.

#include "hxcore/corrections/HXSAOICorrection.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSeams_p.h"
#include "CorrectionSupport_p.h"

#include "hxcore/corrections/HXSCameraImageFns.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLCCDUtility.h"
#include "hxformats/util/PLPaths.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

constexpr int AngleCount = 13;   ///< reference angles 0, 2, ..., 24 degrees
constexpr double AngleStep = 2.0;
// Equals (AngleCount - 1) * AngleStep, that is 12 * 2.0; the three constants have to change
// together, because bracket() relies on the last column standing for this angle.
constexpr double MaxAngle = 24.0;

void warnBox(const QString& text)
{
    CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), text, QStringLiteral("OK"), QString(), QString());
}

/// Divides every non-zero pixel of the working image (made floating point) by its positive factor;
/// pixels whose factor is 0 or negative keep their value. The working image is taken as the chain
/// left it, so the corrections that ran before (background, flat field, lens) are kept.
bool applyFactors(CHXSDataset* pDataset, const CILImage& factors)
{
    CILImage* working = hxcorr::ensureWorkingImage(pDataset);
    if (!working || !working->hasData())
        return false;
    // The work is done on a copy that is assigned back only at the end, so a failed conversion to
    // floating point leaves the pixels of the working image as they were.
    CILImage result(*working);
    if (!result.ChangeType(HXS_DT_FLOAT))
        return false;
    const long w = result.getWidth();
    const long h = result.getHeight();
    float* p = static_cast<float*>(result.get_data());
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            const double f = factors.getImageValueForXY(x, y);
            float& v = p[y * w + x];
            // The comparison is also false for a NaN factor, so such a pixel keeps its value too.
            // A factor of 0.8 turns a pixel of 100 into 125.
            if (f > 0.0 && v != 0.0f)
                v = static_cast<float>(v / f);
        }
    }
    *working = result;
    return true;
}

/// The curve of reference angle column \a k over the rows of the filter table.
HXSSpectrum angleCurve(const HXSSpectrumTable& rows, int k)
{
    // Turns the table around: each row holds one entry per reference angle, while the curve
    // collects entry k of the rows in row order. Rows too short to have that column are skipped.
    HXSSpectrum curve;
    for (const HXSSpectrum& row : rows) {
        if (k < row.size())
            curve.append(row.at(k));
    }
    return curve;
}

/// The two reference columns that bracket the angle (see the class description); false for an
/// angle beyond the last reference angle.
bool bracket(double theta, int& lower, int& upper)
{
    if (theta > MaxAngle)
        return false;
    // Finds the nearest reference angle on each side as a signed difference; 0.0 doubles as "none
    // found yet", since an exact match is neither below nor above. For 5 degrees the differences
    // run -5, -3, -1, 1, 3, so lo is -1 and hi is 1.
    double lo = 0.0, hi = 0.0;
    for (int k = 0; k < AngleCount; ++k) {
        const double d = k * AngleStep - theta;
        if (d < 0.0 && (lo == 0.0 || d > lo))
            lo = d;
        if (d > 0.0 && (hi == 0.0 || d < hi))
            hi = d;
    }
    // The second pass recomputes the same differences and turns them into columns: 5 degrees gives
    // 2 and 3. An inner angle that hits a reference exactly gets its two neighbours, so 4 degrees
    // gives 1 and 3. At 0 degrees nothing lies below and lower stays 0.
    lower = 0;
    upper = -1;
    for (int k = 0; k < AngleCount; ++k) {
        const double d = k * AngleStep - theta;
        if (lo != 0.0 && d == lo)
            lower = k;
        if (hi != 0.0 && d == hi)
            upper = k;
        // Reached when no reference lies above the angle: 24 degrees gives lower 11 and upper 12.
        // A NaN angle matches nothing in either pass, so upper stays -1 and the function returns
        // false.
        if (hi == 0.0 && k * AngleStep == theta)
            upper = k;
    }
    return upper >= 0;
}

} // namespace

// Finds the angle image by the f-number and the first letter of the field-of-view name. A dataset
// without a luminescent section gives an empty path silently; a missing folder or file also shows
// a warning box.
QString getAOIImageFileName(CHXSDataset* pDataset)
{
    CPLSection* lumin = hxcorr::luminSection(pDataset);
    if (!lumin)
        return QString();
    const QString fNumber = lumin->isKeyPresent(QStringLiteral("f Number")) ? (*lumin)[QStringLiteral("f Number")]
                                                                           : QString();
    QString letter;
    if (lumin->isKeyPresent(QStringLiteral("Field of View"))) {
        double fov = 0.0;
        lumin->getValue(QStringLiteral("Field of View"), &fov);
        QByteArray name;
        if (getFOVName(hxcorr::record(pDataset), fov, name) && !name.isEmpty())
            letter = QString::fromLatin1(name.left(1));
    }
    const QString folder = getHXPath(HX_AOICORRDB_PATH, true, nullptr);
    QDir dir(folder);
    if (!dir.exists()) {
        warnBox(QStringLiteral("The AOI Image data folder does not exist."));
        return QString();
    }
    // An f-number of 2 and the letter C give the pattern "*2_FOV-C.tiff". A key absent from the
    // section leaves its part of the pattern empty.
    const QStringList files = dir.entryList(
        {QStringLiteral("*") + fNumber.trimmed() + QStringLiteral("_FOV-") + letter + QStringLiteral(".tiff")},
        QDir::Files, QDir::Unsorted);
    if (files.isEmpty()) {
        warnBox(QStringLiteral("The AOI Image data file does not exist for FOV ") + letter + QStringLiteral("."));
        return QString();
    }
    return dir.filePath(files.last());
}

// Applies saved factors when a file of the right size exists; otherwise it computes one factor per
// pixel from the angle image, the filter table and the probe spectrum, applies them and saves them
// for the next call. The luminescent image only supplies the size; applyFactors() changes the
// working image.
ESTATUS doAOICorrection(CHXSDataset* pDataset, QString strProbe, QString strCustomProbeFile)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    CILImage* lumin = hxcorr::coreImage(pDataset, HXS_IMAGE_LUMINESCENT);
    if (!lumin || !lumin->hasData())
        return HXS_INVALID_POINTER;
    // A filter setting that is not a number counts as 0, which then also appears in the name of
    // the factor file. A numeric setting of 540 with a probe called "P" gives "P540.TIF".
    bool numeric = false;
    double emission = pDataset->getEmissionFilter().toDouble(&numeric);
    if (!numeric)
        emission = 0.0;
    // The probe name comes from the record or the user and names a file in the acquisition folder.
    const QString fileName = strProbe + QString::number(emission, 'g', 6) + QStringLiteral(".TIF");
    const QString folder = pDataset->getFolderPath();
    const QString factorPath = folder + fileName;
    // This has to come before the path is first used, because the same path serves both for
    // reading saved factors and for writing new ones at the end.
    if (!hxformats::isSafePathComponent(fileName) || !hxformats::isPathInside(factorPath, folder)) {
        hxcorr::logMessage(QStringLiteral("The probe name '%1' cannot name a file; the fluorescence non-uniformity "
                                          "correction was not applied.")
                               .arg(strProbe),
                           3);
        return HXS_UNKNOWN_ERROR;
    }

    // The factor image saved for this probe and emission wavelength is reused.
    if (QFileInfo::exists(factorPath)) {
        // A file that cannot be loaded or has another size is not an error: control falls through,
        // the factors are computed again and the save at the end goes to the same path.
        CILImage cached;
        if (cached.LoadFromTIFFFile(factorPath) && cached.getWidth() == lumin->getWidth()
            && cached.getHeight() == lumin->getHeight()) {
            if (!applyFactors(pDataset, cached))
                return HXS_INVALID_POINTER;
            pDataset->setAOIProbe(strProbe);
            return HXS_NO_PROBLEM;
        }
    }

    const HXSSpectrum probe =
        strCustomProbeFile.isEmpty() ? generateFluroSpectrum(strProbe) : generateCustomFluroSpectrum(strCustomProbeFile);
    const int w = static_cast<int>(lumin->getWidth());
    const int h = static_cast<int>(lumin->getHeight());
    const QString part = getFilterNameFromWavelength(emission);
    if (part.isEmpty())
        return HXS_UNKNOWN_ERROR;
    const QString anglePath = getAOIImageFileName(pDataset);
    CILImage angles;
    if (anglePath.isEmpty() || !angles.LoadFromTIFFFile(anglePath)) {
        // Without an angle image the dataset is marked as not corrected, both in its own flag and
        // in the tool's correction record.
        pDataset->setAOICorrected(false);
        pDataset->getToolInfo()->getCorrection()->bFNU = false;
        return HXS_UNKNOWN_ERROR;
    }
    binnImage(&angles, w, h);
    // The size is read after binning because the loops below index the binned angle image, not the
    // one that was loaded.
    const int aw = static_cast<int>(angles.getWidth());
    const int ah = static_cast<int>(angles.getHeight());

    HXSSpectrumTable table;
    hxcorr::seams::readFilterSpectraFile(part + QStringLiteral(".txt"), table);
    const HXSSpectrumTable rows = normalizeAndTruncateSpectra(table, probe);
    QVector<double> grid;
    // The denominator of each factor: the first column, 0 degrees, weighted by the probe's value
    // at that row's wavelength and summed. A factor below 1 therefore means that less of the
    // probe's light passes than at 0 degrees.
    double reference = 0.0;
    for (const HXSSpectrum& row : rows) {
        grid.append(row.first().first);
        reference += row.first().second * getWavelengthForFilter(probe, row.first().first);
    }
    // Without a probe spectrum or filter table every factor would be 0 and the image infinite.
    if (!(reference > 0.0)) {
        hxcorr::logMessage(QStringLiteral("No probe spectrum or emission filter transmission is available for the "
                                          "probe '%1' at %2 nm; the fluorescence non-uniformity correction was not "
                                          "applied.")
                               .arg(strProbe, QString::number(emission)),
                           3);
        return HXS_UNKNOWN_ERROR;
    }

    HXSSpectrum curves[AngleCount];
    double edges[AngleCount];
    // The curves and their peak wavelengths do not depend on the pixel, so they are prepared once
    // before the loops.
    for (int k = 0; k < AngleCount; ++k) {
        curves[k] = angleCurve(rows, k);
        edges[k] = getWaveLengthOfMaxValueFromSpectrum(curves[k]);
    }

    // The grid is square because each result is also stored with row and column swapped.
    CxyData factors(aw, aw);
    for (int i = 0; i < ah / 2; ++i) {
        // Only the triangle with column <= row in the top half is read from the angle image; this
        // takes the angles to be symmetric about the diagonal and both centre lines.
        for (int j = 0; j <= i && j < aw; ++j) {
            const double theta = angles.getImageValueForXY(j, i);
            double factor = 0.0;
            int lower = 0, upper = 0;
            if (!bracket(theta, lower, upper)) {
                // The factor stays 0 here, so applyFactors() leaves these pixels unchanged and the
                // run goes on.
                hxcorr::logMessage(QStringLiteral("The angle is too high. There is no appropriate reference filter "
                                                  "spectral data"),
                                   3);
            } else if (std::isnan(edges[lower]) || std::isnan(edges[upper])) {
                // The factor stays 0 whenever a bracketing curve has no peak wavelength; a message
                // is logged only at exactly 24 degrees.
                if (theta == MaxAngle)
                    hxcorr::logMessage(QStringLiteral("Scenario for theta == maxTheta is not allowable."), 3);
            } else {
                // The curve with the longer peak wavelength goes first, and each angle travels
                // with its curve. At 5 degrees, with peaks of 540 for column 2 and 538 for column
                // 3, k1 is 2 (4 degrees) and k2 is 3 (6 degrees).
                const bool upperFirst = edges[upper] >= edges[lower];
                const int k1 = upperFirst ? upper : lower;
                const int k2 = upperFirst ? lower : upper;
                QVector<double> x, y;
                interpSpectrum(grid, curves[k1], curves[k2], theta, k1 * AngleStep, k2 * AngleStep, x, y);
                double sum = 0.0;
                // The shorter length bounds the sum, so neither list is read past its end.
                const int count = std::min(probe.size(), y.size());
                for (int b = 0; b < count; ++b)
                    sum += probe.at(b).second * y.at(b);
                // With a reference of 2.0 and a sum of 1.6 the factor is 0.8. A sum that is not
                // positive gives 0, which means no correction.
                factor = sum > 0.0 ? sum / reference : 0.0;
            }
            factors.setValue(j, i, static_cast<float>(factor));
            factors.setValue(i, j, static_cast<float>(factor));
        }
    }
    // The other quadrants by symmetry; cells that were never computed stay unset (factor 0).
    for (int c = 0; c < aw / 2; ++c) {
        // Columns are mirrored outwards from the centre: with a width of 4, column 1 is copied to
        // 2 and column 0 to 3.
        for (int r = 0; r < ah / 2; ++r) {
            float v = 0.0f;
            if (factors.getValue(aw / 2 - 1 - c, r, &v))
                factors.setValue(aw / 2 + c, r, v);
        }
    }
    // Runs after the left-to-right mirroring, because it copies whole rows of the top half and
    // needs their right side filled in.
    for (int x = 0; x < aw; ++x) {
        for (int t = 0; t < ah / 2; ++t) {
            float v = 0.0f;
            if (factors.getValue(x, ah / 2 - 1 - t, &v))
                factors.setValue(x, ah / 2 + t, v);
        }
    }

    CILImage factorImage;
    if (!factorImage.InitWithType(HXS_DT_FLOAT, w, h))
        return HXS_OUT_OF_MEMORY;
    auto* f = static_cast<float*>(factorImage.get_data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Starts at 0 so that a cell without a value becomes factor 0 in the image.
            float v = 0.0f;
            factors.getValue(x, y, &v);
            f[static_cast<std::size_t>(y) * w + x] = v;
        }
    }
    // The pixels were written straight into the buffer, so the image statistics are brought up to
    // date before the image is used and saved.
    factorImage.RefreshImageStats();
    if (!applyFactors(pDataset, factorImage))
        return HXS_INVALID_POINTER;
    // A failed save is only logged: the correction has already been applied, and what is lost is
    // the reuse of these factors.
    if (!factorImage.saveAsTIFF(factorPath))
        hxcorr::logMessage(QStringLiteral("The fluorescence non-uniformity factors could not be saved as '%1'.")
                               .arg(factorPath),
                           2);
    pDataset->setAOIProbe(strProbe);
    return HXS_NO_PROBLEM;
}
