#pragma once
/// \brief Camera-level image functions: the camera's saturation level, the saturation map, the
/// saturation test, the read-bias level of a bias frame, frame averages, the dark-charge average
/// with outlier rejection, and in-place re-binning.
///
/// Free functions of the core library on the GUI thread. The saturation functions serve the dataset
/// and its image list, the saturation level also the tomography palettes; the averages belong to
/// the interface for acquisition software; `binnImage` fits the angle image of the
/// angle-of-incidence correction to the luminescent image.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QList>

class CHXSDataset;
class CILImage;
class CPLClickInfo;

namespace hxcorr {

/// The level at which the camera saturates: "CCD Saturation Level" of the camera section of
/// \a pRecord as a float, \a fMissing when the record, the section or the key is missing or its
/// text is not a finite number (a level of 0 would make every pixel a saturated one). The
/// saturation warning, the saturation map and the tomography's measurement weights read it here,
/// so that they count the same pixels.
constexpr float kLuminSaturationLevel = 65525.0f;
HXCORE_EXPORT float saturationLevel(CPLClickInfo* pRecord, float fMissing = kLuminSaturationLevel);

} // namespace hxcorr

/// Fills the dataset's saturation working image (type 18) from the luminescent image: the
/// luminescent values where they reach "CCD Saturation Level" (65525 when not recorded), the mask's
/// values elsewhere; with \a bCosmic the cosmic-ray correction runs first. 16 without the working
/// image or the luminescent image.
HXCORE_EXPORT ESTATUS doSaturationMapProcessing(CHXSDataset* pDataset, bool bCosmic);

/// For an 8-bit or 16-bit image: saturated when its maximum reaches \a nLevel (its low 8 or 16
/// bits; 0 means full scale), and the percentage of full-scale pixels. 48 for other pixel types and
/// for an image without pixels (outputs unchanged).
HXCORE_EXPORT ESTATUS isImageSaturated(CILImage* pImage, bool* pbSaturated, float& fPercent, int nLevel);

/// The read-bias level of a 16-bit bias frame: the mean over its central 80 % window of the pixels
/// between the camera's "Read Bias Lower Limit" and "Read Bias Upper Limit"; with \a bFixDefects the
/// CCD defects are repaired first. 0 for every failure.
HXCORE_EXPORT float HX_CalculateReadBiasLevel(CILImage* pImage, CPLClickInfo* pRecord, bool bFixDefects);

/// A new 32-bit float image holding the pixel-wise mean of the frames (read as unsigned 16-bit) at
/// the first frame's size. 1 on success (the caller owns \a pResult); 16 for an empty list, a null
/// frame or frames of different sizes.
HXCORE_EXPORT int HX_CalculateImageAverage(QList<CILImage*>* pImages, CILImage*& pResult);

/// A new 16-bit image averaging the first three frames pixel by pixel, dropping a frame that does not
/// agree with the others within \a fTolerance (a pixel where no two agree becomes 0). 1 on success
/// (the caller owns \a pResult); 16 for an empty list, fewer than three frames, a null frame or
/// frames of different sizes.
HXCORE_EXPORT int HX_CalculateDarkChargeImageAverage(QList<CILImage*>* pImages, CILImage*& pResult,
                                                     float fTolerance);

/// Re-bins the image in place to \a nWidth x \a nHeight (bilinear resampling), cutting or padding
/// with 0 when the result does not have that size.
HXCORE_EXPORT void binnImage(CILImage* pImage, int nWidth, int nHeight);
