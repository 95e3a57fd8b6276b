// Flat-field correction: division by the camera's radial fall-off polynomial, and corner clipping.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSeams_p.h"
#include "CorrectionSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int MaxCoefficients = 10;

const QString NoCoefficientsWarning =
    QStringLiteral("Unable to perform Flat Field Correction as flat field coefficients are not available for the data.");

/// The radial polynomial of the flat field: terms and centre as the coefficient count gives them.
struct FlatField {
    double terms[5] = {1.0, 0.0, 0.0, 0.0, 0.0}; ///< 1, a1/a0, a2/a0, a3/a0 [, a4/a0]
    int termCount = 4;
    double cx = 0.0;
    double cy = 0.0;
};

/// Reads the coefficients; 0 with \a count 0 when the camera gives none; 19 when the constant term
/// (the flat field's value at the centre) is 0 or not a number, which would divide by zero.
int readFlatField(CHXSDataset* pDataset, CPLClickInfo* pRecord, tag_eimagetype eType, bool bOriginalForm,
                  FlatField& field, int& count)
{
    float c[MaxCoefficients] = {};
    count = 0;
    if (!pRecord)
        return HXS_NO_PROBLEM;
    hxcorr::seams::getFlatFieldCoefficients(*pRecord, c, MaxCoefficients, count,
                                            pDataset && pDataset->isMultiViewDataset(), eType);
    if (count <= 0) {
        count = 0;
        return HXS_NO_PROBLEM;
    }
    const double a0 = c[0];
    if (!hxcorr::isUsableDivisor(a0)) {
        hxcorr::logMessage(QStringLiteral("Unable to perform Flat Field Correction as the constant flat field "
                                          "coefficient is 0 or not a number."),
                           3);
        return HXS_INVALID_ARGUMENT;
    }
    const bool fifthPower = !bOriginalForm && count >= 7;
    field.termCount = fifthPower ? 5 : 4;
    for (int k = 1; k < field.termCount; ++k)
        field.terms[k] = c[k] / a0;
    field.cx = fifthPower ? c[5] : c[4];
    field.cy = fifthPower ? c[6] : c[5];
    return HXS_NO_PROBLEM;
}

/// Divides one row by the flat field: \a dx2 holds the squared x distance of every column from the
/// centre, \a dy2 that of the row, \a r is scratch for one row of distances. The distance is
/// rounded to single precision (as a float image of distances holds it) unless \a Double is set. The
/// square roots are taken two at a time; the polynomial and the division form a loop without
/// branches, which the compiler vectorises.
template <int Terms, bool Double>
HXCORR_VECTOR_CLONES void divideRow(float* p, const double* dx2, long width, double dy2, const double* terms, double* r)
{
    long j = 0;
#if defined(__SSE2__)
    const __m128d yy = _mm_set1_pd(dy2);
    for (; j + 2 <= width; j += 2)
        _mm_storeu_pd(r + j, _mm_sqrt_pd(_mm_add_pd(_mm_loadu_pd(dx2 + j), yy)));
#endif
    for (; j < width; ++j)
        r[j] = std::sqrt(dx2[j] + dy2);
    const double t0 = terms[0], t1 = terms[1], t2 = terms[2], t3 = terms[3], t4 = terms[4];
    for (j = 0; j < width; ++j) {
        const double d = Double ? r[j] : static_cast<double>(static_cast<float>(r[j]));
        double value = Terms == 5 ? (((t4 * d + t3) * d + t2) * d + t1) * d + t0 : ((t3 * d + t2) * d + t1) * d + t0;
        const float divisor = static_cast<float>(value);
        // A flat field of 0 gives 0, as the image library divides.
        const float safe = divisor != 0.0f ? divisor : 1.0f;
        const float keep = divisor != 0.0f ? 1.0f : 0.0f;
        p[j] = p[j] / safe * keep;
    }
}

/// Divides a float image by the flat field at the field of view (the pitch of the image height on
/// both axes). \a bDouble computes the distances in double precision, else as a float image holds
/// them.
void divideByFlatField(CILImage& image, const FlatField& field, double fieldOfView, bool bDouble)
{
    const long W = image.getWidth();
    const long H = image.getHeight();
    const double pitch = fieldOfView / static_cast<double>(H);
    std::vector<double> dx2(static_cast<std::size_t>(W));
    for (long j = 0; j < W; ++j) {
        const double x = -fieldOfView / 2.0 + static_cast<double>(j) * pitch - field.cx;
        dx2[static_cast<std::size_t>(j)] = x * x;
    }
    std::vector<double> r(static_cast<std::size_t>(W));
    float* p = static_cast<float*>(image.get_data());
    for (long i = 0; i < H; ++i) {
        const double y = -fieldOfView / 2.0 + static_cast<double>(i) * pitch - field.cy;
        float* row = p + i * W;
        if (field.termCount == 5)
            bDouble ? divideRow<5, true>(row, dx2.data(), W, y * y, field.terms, r.data())
                    : divideRow<5, false>(row, dx2.data(), W, y * y, field.terms, r.data());
        else
            bDouble ? divideRow<4, true>(row, dx2.data(), W, y * y, field.terms, r.data())
                    : divideRow<4, false>(row, dx2.data(), W, y * y, field.terms, r.data());
    }
    hxcorr::pixelsWritten(image);
}

} // namespace

int doFlatFieldCorrection_core(CHXSDataset* pDataset, CPLClickInfo* pRecord, CILImage* pImage, float fFieldOfView,
                               tag_eimagetype eImageType)
{
    FlatField field;
    int count = 0;
    const int status = readFlatField(pDataset, pRecord, eImageType, false, field, count);
    if (status != HXS_NO_PROBLEM)
        return status;
    if (count == 0) {
        hxcorr::logMessage(NoCoefficientsWarning, 2);
        return HXS_NO_PROBLEM;
    }
    if (!pImage || !pImage->hasData() || !(fFieldOfView > 0.0f) || !std::isfinite(fFieldOfView))
        return HXS_INVALID_ARGUMENT;
    if (!pImage->ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    divideByFlatField(*pImage, field, fFieldOfView, false);
    return HXS_NO_PROBLEM;
}

int HX_ClipWindowCorners(CHXSDataset* pDataset, CILImage* pImage)
{
    if (!pDataset)
        return HXS_UNKNOWN_ERROR;
    const QString key = pDataset->isFluorescentDataset() ? QStringLiteral("Fluorescence FOV Clip Level")
                                                         : QStringLiteral("FOV Clip Level");
    double level = 0.0;
    if (!hxcorr::readNumber(hxcorr::record(pDataset), PLConstants::CAMERAINFO_SECTION_KEY, key, level) || !(level > 0.0))
        return HXS_NO_PROBLEM;
    if (!pImage || !pImage->hasData())
        return HXS_UNKNOWN_ERROR;
    const int n = static_cast<int>(static_cast<float>(level) * static_cast<float>(pImage->getWidth()) / 100.0f);
    if (n == 0)
        return HXS_UNKNOWN_ERROR;
    return pImage->clipCorners(0.0, n) == 0 ? HXS_NO_PROBLEM : HXS_UNKNOWN_ERROR;
}

int doFlatFieldCorrection(CHXSDataset* pDataset, CILImage* pImage)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    if (!pImage && hxcorr::luminFlagSet(pDataset, hxcorr::FlatFieldCorrectedKey))
        return HXS_NO_PROBLEM;
    double fov = 0.0;
    hxcorr::readNumber(hxcorr::record(pDataset), PLConstants::LUMINESCENT_IMAGE_SECTION,
                       QStringLiteral("Field of View"), fov);
    if (!(fov > 0.0)) {
        hxcorr::logMessage(QStringLiteral("Unable to perform Flat Field Correction as the field of view of the "
                                          "luminescent image is missing or 0."),
                           2);
        return HXS_INVALID_ARGUMENT;
    }
    CILImage* image = pImage;
    if (!image) {
        image = hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
        if (!image) {
            const int status = doBackgroundSubtraction(pDataset, nullptr);
            return status != HXS_NO_PROBLEM ? status : HXS_INVALID_POINTER;
        }
    }
    if (!image->hasData())
        return HXS_INVALID_POINTER;
    if (!image->ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    const int status = doFlatFieldCorrection_core(pDataset, hxcorr::record(pDataset), image, static_cast<float>(fov),
                                                  HXS_IMAGE_LUMINESCENT);
    if (status != HXS_NO_PROBLEM)
        return status;
    if (!pImage)
        hxcorr::setLuminFlag(pDataset, hxcorr::FlatFieldCorrectedKey, true);
    return HX_ClipWindowCorners(pDataset, image);
}

int doFlatFieldCorrection_ORIG(CHXSDataset* pDataset)
{
    if (!pDataset)
        return HXS_INVALID_POINTER;
    if (hxcorr::luminFlagRecorded(pDataset, hxcorr::FlatFieldCorrectedKey))
        return HXS_NO_PROBLEM;
    FlatField field;
    int count = 0;
    const int status = readFlatField(pDataset, hxcorr::record(pDataset), HXS_IMAGE_LUMINESCENT, true, field, count);
    if (status != HXS_NO_PROBLEM)
        return status;
    if (count == 0) {
        hxcorr::logMessage(NoCoefficientsWarning, 2);
        return HXS_NO_PROBLEM;
    }
    double fov = 0.0;
    hxcorr::readNumber(hxcorr::record(pDataset), PLConstants::LUMINESCENT_IMAGE_SECTION,
                       QStringLiteral("Field of View"), fov);
    CILImage* image = hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
    if (!(fov > 0.0) || !image || !image->hasData())
        return HXS_INVALID_ARGUMENT;
    if (!image->ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    divideByFlatField(*image, field, fov, true);
    hxcorr::setLuminFlag(pDataset, hxcorr::FlatFieldCorrectedKey, true);
    return HXS_NO_PROBLEM;
}
