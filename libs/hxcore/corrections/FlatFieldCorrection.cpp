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

#if HXCORR_HAVE_AVX2_KERNELS
#include <immintrin.h>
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

/// The flat field's divisor at distance \a d from its centre, in the order of operations that every
/// form of the row division below keeps (so that all of them give the same result).
template <int Terms>
inline double flatFieldAt(double d, const double* t)
{
    return Terms == 5 ? (((t[4] * d + t[3]) * d + t[2]) * d + t[1]) * d + t[0]
                      : ((t[3] * d + t[2]) * d + t[1]) * d + t[0];
}

/// Divides one pixel by the flat field at squared distance \a r2; a flat field of 0 gives 0, as the
/// image library divides. The distance is rounded to single precision (as a float image of
/// distances holds it) unless \a Double is set.
template <int Terms, bool Double>
inline float dividePixel(float value, double r2, const double* terms)
{
    const double r = std::sqrt(r2);
    const double d = Double ? r : static_cast<double>(static_cast<float>(r));
    const float divisor = static_cast<float>(flatFieldAt<Terms>(d, terms));
    return divisor != 0.0f ? value / divisor : value / 1.0f * 0.0f;
}

/// Divides one row by the flat field: \a dx2 holds the squared x distance of every column from the
/// centre, \a dy2 that of the row.
template <int Terms, bool Double>
void divideRowPlain(float* p, const double* dx2, long width, double dy2, const double* terms)
{
    for (long j = 0; j < width; ++j)
        p[j] = dividePixel<Terms, Double>(p[j], dx2[j] + dy2, terms);
}

#if HXCORR_HAVE_AVX2_KERNELS
/// The row division four pixels at a time: the square roots are the costly part, and the wide units
/// take four of them per instruction. The same operations in the same order as dividePixel.
template <int Terms, bool Double>
__attribute__((target("avx2"))) void divideRowAvx2(float* p, const double* dx2, long width, double dy2,
                                                    const double* terms)
{
    const __m256d yy = _mm256_set1_pd(dy2);
    __m256d t[5];
    for (int k = 0; k < 5; ++k)
        t[k] = _mm256_set1_pd(terms[k]);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 zero = _mm_setzero_ps();
    long j = 0;
    for (; j + 4 <= width; j += 4) {
        __m256d d = _mm256_sqrt_pd(_mm256_add_pd(_mm256_loadu_pd(dx2 + j), yy));
        if (!Double)
            d = _mm256_cvtps_pd(_mm256_cvtpd_ps(d));
        __m256d v = _mm256_add_pd(_mm256_mul_pd(t[Terms - 1], d), t[Terms - 2]);
        for (int k = Terms - 3; k >= 0; --k)
            v = _mm256_add_pd(_mm256_mul_pd(v, d), t[k]);
        const __m128 divisor = _mm256_cvtpd_ps(v);
        const __m128 isZero = _mm_cmpeq_ps(divisor, zero);
        const __m128 safe = _mm_blendv_ps(divisor, one, isZero);
        const __m128 keep = _mm_andnot_ps(isZero, one);
        _mm_storeu_ps(p + j, _mm_mul_ps(_mm_div_ps(_mm_loadu_ps(p + j), safe), keep));
    }
    for (; j < width; ++j)
        p[j] = dividePixel<Terms, Double>(p[j], dx2[j] + dy2, terms);
}
#endif

template <int Terms, bool Double>
void divideRow(float* p, const double* dx2, long width, double dy2, const double* terms)
{
#if HXCORR_HAVE_AVX2_KERNELS
    if (hxcorr::hasAvx2()) {
        divideRowAvx2<Terms, Double>(p, dx2, width, dy2, terms);
        return;
    }
#endif
    divideRowPlain<Terms, Double>(p, dx2, width, dy2, terms);
}

/// Divides a float image by the flat field at the field of view (the pitch of the image height on
/// both axes), the rows of a large image on the worker threads. \a bDouble computes the distances in
/// double precision, else as a float image holds them.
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
    float* p = static_cast<float*>(image.get_data());
    const double* terms = field.terms;
    const bool five = field.termCount == 5;
    hxcorr::forRuns(H, 16, W * H, [&](long first, long last) {
        for (long i = first; i < last; ++i) {
            const double y = -fieldOfView / 2.0 + static_cast<double>(i) * pitch - field.cy;
            float* row = p + i * W;
            if (five)
                bDouble ? divideRow<5, true>(row, dx2.data(), W, y * y, terms)
                        : divideRow<5, false>(row, dx2.data(), W, y * y, terms);
            else
                bDouble ? divideRow<4, true>(row, dx2.data(), W, y * y, terms)
                        : divideRow<4, false>(row, dx2.data(), W, y * y, terms);
        }
    });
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
        // Nothing can be divided; the image and its flag stay as they are and the chain goes on.
        hxcorr::logMessage(QStringLiteral("Unable to perform Flat Field Correction as the field of view of the "
                                          "luminescent image is missing or 0."),
                           2);
        return HXS_NO_PROBLEM;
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
    // Without coefficients nothing is divided: the warning is logged and the chain goes on, but the
    // record does not claim a correction that was never made.
    {
        FlatField field;
        int count = 0;
        const int read = readFlatField(pDataset, hxcorr::record(pDataset), HXS_IMAGE_LUMINESCENT, false, field, count);
        if (read != HXS_NO_PROBLEM)
            return read;
        if (count == 0) {
            hxcorr::logMessage(NoCoefficientsWarning, 2);
            return HX_ClipWindowCorners(pDataset, image);
        }
    }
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
