#pragma once
/// \brief Intensity calibration of a dataset's luminescent image between counts, radiance, radiant
/// efficiency and efficiency, the calibration values and ratios behind it, the optical factors of
/// the camera record and the efficiency reference image.
///
/// Every input comes from the dataset's acquisition record: exposure, binning, f-number, field of
/// view, the camera's calibration coefficients ("Coef C-ccd at FOV %1, f%2"), EM gain values and the
/// filter entries of "Camera System Info". Unit texts are those of
/// `PLConstants::strIntensityCalibrationValues` ("counts", "Radiance (Photons)", "Radiant
/// Efficiency", "efficiency") and are compared without regard to letter case.
///
/// A conversion either succeeds or leaves the image exactly as it was: it works on a copy and
/// replaces the image only when every step succeeded. A division that would fill an image with
/// infinities or not-a-numbers (a zero or missing ND factor, reference pixel, exposure, filter
/// factor or illumination power) is refused with a logged error and a non-zero status.
///
/// Free functions of the core library, exported for the analysis plug-ins; GUI thread.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QString>

class CHXSDataset;
class CILImage;
class CPLClickInfo;
class CPLSection;

// ---- conversion ------------------------------------------------------------------------------

/// Converts \a pImage in place from \a strFromUnit into \a pszUnit. An empty from-unit means the unit
/// recorded for the luminescent image. The label names the caller (given on to the lens-distortion
/// correction of reference images). 0 on success or when the units are equal; 16 for a missing
/// dataset, image, working image, fluorescent reference image or illumination power; 31 for a
/// failed efficiency reference or a division that is not defined. The image is unchanged on failure.
HXCORE_EXPORT ESTATUS HX_getCalibratedLuminImage(CHXSDataset* pDataset, const char* pszUnit, CILImage* pImage,
                                                 QString strFromUnit, QString strLabel);
/// True when the luminescent image of \a pDataset is recorded in \a pszUnit: a conversion into that
/// unit (HX_getCalibratedLuminImage from the recorded unit) leaves the image as it is.
HXCORE_EXPORT bool HX_isLuminImageInUnit(CHXSDataset* pDataset, const char* pszUnit);
/// Converts the dataset's working image into \a pszUnit and records the unit under "Intensity
/// Calibration" of the section "luminescent image" (without a working image the unit is recorded
/// only). 24 without that section; a failed conversion is returned and nothing is recorded.
HXCORE_EXPORT ESTATUS doImageIntensityCalibration(CHXSDataset* pDataset, const char* pszUnit);

// ---- calibration values and ratios ---------------------------------------------------------

/// The "Intensity Calibration" entry of the image type's section; "counts" when absent.
HXCORE_EXPORT QString HX_getCurrentCalibType(tag_eimagetype eImageType, CHXSDataset* pDataset);
/// Writes the camera key of the calibration coefficient: "Coef C-ccd at FOV %1, f%2".
HXCORE_EXPORT void HX_getIntensityCalibrationKeyFromFNumAndFOV(QString strFNumber, double dFieldOfView,
                                                               QString& strKey);
/// The image's calibration coefficient; 0 when it cannot be calibrated (no exposure, no coefficient).
HXCORE_EXPORT double HX_CanCalibrateIntensity(tag_eimagetype eImageType, CHXSDataset* pDataset);
/// The value of one count in the unit (C / (exposure x binning^2)); 1 for "counts", "efficiency",
/// an empty unit or an image that cannot be calibrated. The recorded binning is written through
/// \a pdBinning when given.
HXCORE_EXPORT double HX_getImageIntensityCalibrationValue(tag_eimagetype eImageType, CHXSDataset* pDataset,
                                                          const char* pszUnit, double* pdBinning);
/// The factor that takes values of the image type from one unit into the other.
HXCORE_EXPORT double HX_getIntensityCalibrationRatio(tag_eimagetype eImageType, CHXSDataset* pDataset,
                                                     QString strFromUnit, QString strToUnit);
/// The EM gain factor towards the unit: 1 / (g x k) for radiance, g x k for counts, else 1.
HXCORE_EXPORT double HX_getEMGainCalibrationRatio(CHXSDataset* pDataset, QString strUnit);
/// The calibration ratio with the emission filter factor: divided by it towards radiance,
/// multiplied by it towards counts.
HXCORE_EXPORT double HX_CalibrateIntensityWithFilterTrans(tag_eimagetype eImageType, CHXSDataset* pDataset,
                                                          QString strFromUnit, QString strToUnit);

// ---- optical factors of the camera record -------------------------------------------------------

/// The emission-filter factor: transmission x spectral response; 1 for an "Open" filter or no entry.
HXCORE_EXPORT double HX_getFilterTransmission(CHXSDataset* pDataset);
/// The spectral response of the emission filter; 1 when not recorded.
HXCORE_EXPORT double HX_GetSpectralResponse(CHXSDataset* pDataset);
/// The ND factor of the excitation filter; -1 when none is recorded.
HXCORE_EXPORT double HX_getNDFilterValueForEfficiencyCalcs(CHXSDataset* pDataset);
/// The filter text of an image section: its emission filter or filter, else the label of its
/// filter-wheel position. 0 when found.
HXCORE_EXPORT ESTATUS HX_getFilterNumberString(CPLSection* pImageSection, CPLClickInfo* pRecord,
                                               QString* pstrFilter);
/// The illumination power of the excitation filter at high or low level, times the carrier
/// coefficient with \a bCarrier; 0 when the entry is missing or malformed.
HXCORE_EXPORT double HX_GetExcitationPower(CPLSection* pCameraSection, QString strFilter, bool bHighLevel,
                                           bool bCarrier);
/// The power reaching the subject through the ND2 filter at the wavelength, in photons per second;
/// -1 without a section, 0 when the entries are missing.
HXCORE_EXPORT double HX_GetTransmissionPowerThroughND2(CPLSection* pCameraSection, QString strWavelength,
                                                       bool bHighLevel, bool bCarrier);

// ---- efficiency reference ------------------------------------------------------------------

/// The denominator of the efficiency units: the fluorescent reference image divided by the ND factor
/// (not for trans-illumination data), flat-field corrected when the luminescent image is, resampled
/// to the working image's size and binning and calibrated into radiance. \a oOut is written only on
/// success. 16 for a missing dataset or image; 31 for a missing, zero or non-numeric ND factor or a
/// missing field of view.
HXCORE_EXPORT ESTATUS HX_getCalibrated_FLBKGREF_Image(CHXSDataset* pDataset, CILImage& oOut, const char* pszUnit);
