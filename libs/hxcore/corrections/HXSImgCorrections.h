#pragma once
/// \brief The image corrections of a dataset's luminescent image and photograph: background,
/// fluorescent background (plain and adaptive), blemishes, cosmic rays, flat field and lens
/// distortion, and the pipeline that runs them in their fixed order.
///
/// Every correction is a free function that takes the dataset first and changes a `CILImage` in
/// place. "do" operations correct once; "apply" toggles correct the dataset's luminescent working
/// image (image type 17) or, with false, rebuild it from the luminescent image (type 1). A null
/// image argument means the dataset's own working image; only then are the correction flags of the
/// acquisition record ("Background Corrected", "Flat Field Corrected", "Cosmic Corrected",
/// "FL Background Corrected" in the section "luminescent image") consulted and written, and only
/// for a dataset that is not kinetic. An image passed in, and every frame of a kinetic dataset, is
/// always corrected.
///
/// Results are status values (`ESTATUS` numbers as int, 0 success): 2 file not found, 16 missing
/// image, 19 invalid argument, 31 unspecified failure, 34 out of memory, 45 invalid image, 48
/// invalid input, 71 missing record sections, 84 unusable photo mask. Failures are written to the
/// activity log by the correction that fails. Everything runs on the GUI thread; the functions
/// change the dataset's images and records without locking.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QString>

class CHXSDataset;
class CILImage;
class CPLClickInfo;
struct tag_scorrections;
typedef struct tag_scorrections SCorrections;

// ---- pipeline --------------------------------------------------------------------------------

/// Corrects a copy of \a pSource into \a pTarget with the choices \a pChoices and calibrates it into
/// \a strUnit, then re-bins it to the working image's binning and smooths it with the dataset's
/// smoothing size. A null source means the dataset's luminescent image, null choices the dataset's
/// own corrections record. Order: background or fluorescent background, adaptive fluorescent
/// background, blemishes, cosmic rays, flat field (only after a successful background), lens
/// distortion, calibration. 34 without a source or target; otherwise the status of the last of the
/// background, fluorescent background, cosmic, flat-field and calibration steps that ran.
HXCORE_EXPORT int doImageCorrections(CHXSDataset* pDataset, CILImage* pTarget, CILImage* pSource,
                                     QString strUnit, SCorrections* pChoices);

// ---- toggles of the dataset's luminescent working image ----------------------------------------

/// True: subtracts the background from the working image (created from the luminescent image when
/// missing). False: rebuilds the working image from the luminescent image, recomputes its display
/// range and clears the background, flat-field and cosmic flags; 0.
HXCORE_EXPORT int applyBackgroundSubtraction(bool bApply, CHXSDataset* pDataset);
/// True: cosmic-ray correction of the working image. False: as applyBackgroundSubtraction(false).
HXCORE_EXPORT int applyCosmicCorrection(bool bApply, CHXSDataset* pDataset);
/// True: fluorescent background subtraction of the working image. False: rebuilds the working image
/// from the luminescent image (display range kept) and clears the four correction flags; 0.
HXCORE_EXPORT int applyFLBkgSubtraction(bool bApply, CHXSDataset* pDataset);
/// True: flat field of the working image, subtracting the background first when neither background
/// flag is set. False changes nothing and returns 0.
HXCORE_EXPORT int applyFlatFieldCorrection(bool bApply, CHXSDataset* pDataset);

// ---- flat field ------------------------------------------------------------------------------

/// Divides the image (null: the working image, with its flag) by the radial flat field of the
/// camera description for the luminescent image's f-number and field of view, then blanks the
/// window corners. The image becomes 32-bit float. Without coefficients a warning is logged, the
/// image and the flag stay as they are and the result is 30.
HXCORE_EXPORT int doFlatFieldCorrection(CHXSDataset* pDataset, CILImage* pImage = nullptr);
/// Divides \a pImage by the flat field of image type \a eImageType at the field of view \a fFieldOfView
/// (same length unit as the coefficients' centre). Without coefficients a warning is logged and the
/// image is left as it is (0). 19 for a field of view that is not a positive number or an image
/// without pixels; 34 when the distance image cannot be made.
HXCORE_EXPORT int doFlatFieldCorrection_core(CHXSDataset* pDataset, CPLClickInfo* pRecord, CILImage* pImage,
                                             float fFieldOfView, tag_eimagetype eImageType);
/// Sets the corners of the image outside the useful window to 0, from the camera's clip level in
/// percent of the width. 0 and no change without a clip level; 31 for a null dataset or image, a
/// clip level that gives no whole pixel, or a failed clip.
HXCORE_EXPORT int HX_ClipWindowCorners(CHXSDataset* pDataset, CILImage* pImage);
/// The older flat field of the working image (four terms, the centre from the fifth and sixth
/// coefficients, no corner clipping); kept in the interface, not used by the system.
HXCORE_EXPORT int doFlatFieldCorrection_ORIG(CHXSDataset* pDataset);

// ---- background ------------------------------------------------------------------------------

/// The background image to subtract: the loaded dark-charge image (kind 1), else the loaded
/// read-bias-only image (kind 0), else null (kind -1). The dataset keeps ownership.
HXCORE_EXPORT CILImage* HX_getBestBackgroundImage(CHXSDataset* pDataset, int* pnKind);
/// Subtracts the best background, rescaled by its data multiplier, resampled to the target's
/// binning and offset by the difference of the read-bias levels. 16 without a background.
HXCORE_EXPORT int doBackgroundSubtraction(CHXSDataset* pDataset, CILImage* pImage = nullptr);

// ---- cosmic rays -----------------------------------------------------------------------------

/// Replaces every pixel whose value exceeds 1.3 x (|3 x 3 median| + 20) by that median, keeping the
/// pixel type. 16 for a null image or one without pixels, 34 out of memory.
HXCORE_EXPORT int doCosmicCorrection(CILImage* pImage);
/// The cosmic-ray correction of the dataset's working image (created when missing), with its flag.
HXCORE_EXPORT int doCosmicCorrection(CHXSDataset* pDataset);
/// The cosmic-ray correction of the dataset's photograph, with the flag of "photographic image".
HXCORE_EXPORT int doCosmicCorrectionOnPhotograph(CHXSDataset* pDataset);

// ---- fluorescent background --------------------------------------------------------------------

/// Subtracts the fluorescent background image (type 8), resampled to the target's binning, plus the
/// read-bias offset. 16 without a fluorescent background image.
HXCORE_EXPORT int doFLBkgSubtraction(CHXSDataset* pDataset, CILImage* pImage = nullptr);
/// Subtracts the adaptive fluorescent background: the dataset's stored background, else the saved
/// "FluorescentAdptBkg.TIF", else a minimum-curvature surface fitted outside the photo mask (then
/// stored in the dataset). 45 without photo mask and saved background; 2 when the saved file is
/// missing; 84 for too few background samples; 19 when the fit fails.
HXCORE_EXPORT int applyAdaptiveFLBkgSubtraction(CHXSDataset* pDataset, CILImage* pImage = nullptr);
/// Converts both images to 64-bit float and subtracts \a pBackground from \a pImage pixel by pixel.
/// 16 for a null image or missing pixels, 19 for images of different sizes (image unchanged).
HXCORE_EXPORT int doAdaptiveFLBackgroundCorrection(CILImage* pImage, CILImage* pBackground);

// ---- blemishes -------------------------------------------------------------------------------

/// Divides the image by the blemish map "Blemish.tif" of the dataset's folder, rebuilds pixels
/// that overflow the 16-bit range from their neighbours and repairs the CCD defects. A null image
/// means the working image (or, without one, the luminescent image, whose corrected result then
/// becomes the new working image). 0 without a map; 45 without an image to correct.
HXCORE_EXPORT int doBlemishCorrection(CHXSDataset* pDataset, CILImage* pImage = nullptr);
/// The blemish correction of the photograph with "Blemish-photo.tif", else "Blemish.tif". 45
/// without a photograph.
HXCORE_EXPORT int doBlemishCorrectionPhotograph(CHXSDataset* pDataset);
/// Replaces pixel (\a nX, \a nY) by the largest value of its 3 x 3 neighbourhood (itself included)
/// that lies in (0, 65535], or by 65535 when there is none.
HXCORE_EXPORT void correctOverflowPixel(CILImage& oImage, int nX, int nY);

// ---- lens distortion -------------------------------------------------------------------------

/// Straightens the image (null: the working image) at the fields of view C and D by the plain or,
/// with \a bJacobian, the count-preserving mapping, and the photograph, structure and reference
/// images once by the plain mapping. An image that is already corrected, in either form, is left
/// alone (0), so that no image is resampled twice. 45 without
/// an image, 71 without the record entries; 0 and no change at other fields of view. The label
/// names the caller and is not otherwise used.
HXCORE_EXPORT int applyLensDistortionCorrection(CHXSDataset* pDataset, bool bJacobian, CILImage* pImage,
                                                QString strLabel);
/// Straightens the photograph alone (datasets without a luminescent image).
HXCORE_EXPORT int applyLensDistortionCorrectionPhotograph(CHXSDataset* pDataset);
