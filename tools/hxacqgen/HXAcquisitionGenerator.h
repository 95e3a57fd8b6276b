#pragma once
/// \brief Writes acquisition and sequence folders as an instrument would, for trying the program
/// and for its tests.
///
/// An acquisition folder holds a "ClickInfo.txt" record and 16-bit TIFF images: a grey photograph
/// (a smooth gradient with a round subject) and a luminescent image (a dim background with a
/// bright spot over the subject), optionally fluorescent, trans-fluorescent or saturated, and the
/// read-bias-only image that the background subtraction removes the bias with. The record is
/// complete as an instrument writes it: the label set the browser lists acquisitions by, and a
/// camera record (field of view to shelf position, flat field, the calibration coefficient of the
/// f-number and field of view, read bias) with which the acquisition opens without warnings,
/// offers counts and radiance, background subtraction and flat field, and for a fluorescent
/// acquisition (with its fluorescent reference image) radiant efficiency and efficiency too. A sequence folder holds a
/// "SequenceInfo.txt" record that lists its acquisition folders; a multi-view sequence holds one
/// acquisition per imaging angle. A kinetic acquisition is one DICOM file of luminescent frames.

#include <QList>
#include <QPair>
#include <QString>

#include <vector>

namespace hxacqgen {

struct AcquisitionSpec {
    QString strClickNumber = QStringLiteral("ABC20250303140509");
    int nSize = 64;                  ///< width and height of the images
    bool bFluorescent = false;       ///< a fluorescent acquisition
    bool bTransFluorescent = false;  ///< a fluorescent acquisition with a trans-illumination spot
    bool bSaturated = false;         ///< the luminescent spot reaches the camera's saturation level
    bool bLuminescent = true;        ///< write the luminescent image at all
    QString strUserID = QStringLiteral("ABC");
    /// The imaging angle in degrees of one view of a multi-view acquisition; negative for an
    /// acquisition of one view.
    int nViewAngle = -1;
    /// Write the label set that the dataset browser lists acquisitions by (a test that writes a
    /// label set of its own leaves it out).
    bool bLabelSet = true;
    /// Write the camera's calibration (the shelf of the field of view, its flat field, the
    /// calibration coefficient, the ND factor, the read bias and its image); a test of an
    /// uncalibrated camera leaves it out.
    bool bCameraCalibration = true;
    /// With the camera's calibration, write the read-bias-only image that the instrument takes
    /// beside every luminescent image, from which the background subtraction removes the read
    /// bias (a test of an acquisition without a background image leaves it out).
    bool bBackground = true;
    /// Keys of the image tools' acquisitions (empty: not written, or the defaults above).
    QString strExcitationFilter;          ///< with strEmissionFilter, replaces the fluorescent defaults
    QString strEmissionFilter;
    double dSpotX = -1.0;                 ///< "FL x-spot" / "FL y-spot" (negative: the trans-fluorescent defaults)
    double dSpotY = -1.0;
    QString strCalibrationCoefficient;    ///< "Coef C-ccd at FOV 12.5, f1" of the camera record (empty: the default)
    int nBinning = 1;                     ///< "Binning Factor" of the luminescent images (the photograph stays at 1)
    QString strFieldOfView;               ///< "Field of View" of every image (empty: 12.5)
    double dExposure = 1.0;               ///< "Luminescent Exposure (Seconds)" of the luminescent images
    QString strFluorescenceLevel;         ///< "Fluorescence level string" (empty: not written)
    bool bFluorescentReference = true;    ///< write a fluorescent acquisition's reference image
    /// A well-plate image: the luminescent picture holds, in place of the spot, the wells of the
    /// plate type with this many columns (4, 6, 8 or 12; see plateRows) where that type's grid
    /// falls on the image, the wells of column k (from 0, left to right) k + 1 times as bright as
    /// those of the first, as a dilution series along the plate's columns (0: the spot).
    int nPlateColumns = 0;
    /// Write a structured-light acquisition's structure and reference images, so that its sequence
    /// takes a 3D surface.
    bool bStructuredLight = false;
    /// The emission filter of a luminescent acquisition taken for planar spectral imaging, as a
    /// wavelength in nm ("600"): written as its "Filter" ("600nm") with the camera's passband
    /// entry "Spectral Imaging Filter 600nm" (centre, kSpectralFilterWidth,
    /// kSpectralFilterTransmission); empty: an open filter.
    QString strSpectralFilter;
    /// Further keys of the camera record and of the luminescent image section (a key already
    /// written takes the new value).
    QList<QPair<QString, QString>> lstExtraCameraKeys;
    QList<QPair<QString, QString>> lstExtraLuminescentKeys;
    /// Further keys of the photographic image section (a key already written takes the new value).
    QList<QPair<QString, QString>> lstExtraPhotographKeys;
    /// The luminescent picture's counts above the read bias, row by row (nSize x nSize values);
    /// empty: the spot.
    std::vector<double> vecLuminescentCounts;
};

/// The light at the centre of a well of a well-plate image's first column above the read bias,
/// in counts per pixel.
constexpr double kPlateWellCounts = 400.0;
/// The share of the image's width and height that a plate type's grid covers: the well-plate
/// window asks the image window for a grid centred on the image, as wide as this share of the
/// shown width (and as high).
constexpr double kPlateGridShare = 0.8;
/// The rows of the plate type of \a nColumns columns: "4 x 6" 6, "6 x 4" 4, "8 x 12" 12,
/// "12 x 8" 8; 1 for a column count of no plate type.
int plateRows(int nColumns);

/// The sequence-wide keys of a generated sequence.
struct SequenceSpec {
    /// The display unit of the record's "Graph Controls" section ("counts", "Radiance (Photons)",
    /// ...); empty: the section is left out.
    QString strGraphUnit;
};

/// The camera's read bias in counts: the level of the luminescent image outside its light, which
/// the background subtraction removes.
constexpr double kReadBias = 100.0;
/// The factor by which the read-bias-only image holds the read bias ("Data Multiplier").
constexpr int kBackgroundMultiplier = 10;

/// The calibration coefficient the camera record gives for the field of view and f-number of
/// the generated images: radiance = counts x coefficient / (exposure x binning squared).
constexpr double kCalibrationCoefficient = 2.0e6;
/// The ND factor the camera record gives for the excitation filter of a fluorescent acquisition.
constexpr double kNDFactor = 10.0;
/// The width (nm) and transmission of a planar spectral imaging filter's passband in the camera
/// record.
constexpr double kSpectralFilterWidth = 20.0;
constexpr double kSpectralFilterTransmission = 0.8;

/// Writes \a oSpec into \a strParent/<click number>/ and returns that folder (without a trailing
/// "/"); an empty text when something could not be written.
QString writeAcquisition(const QString& strParent, const AcquisitionSpec& oSpec);

/// The record text of an acquisition.
QByteArray clickInfoText(const AcquisitionSpec& oSpec);

/// Writes a sequence folder \a strParent/<name>/ with a "SequenceInfo.txt" that lists the
/// acquisitions, each written into the sequence folder; returns the folder, empty on failure.
QString writeSequence(const QString& strParent, const QString& strName, const QList<AcquisitionSpec>& lstSpecs,
                      const SequenceSpec& oSequence = SequenceSpec());

/// Writes a 3D-scene sequence \a strParent/<name>/: a "SequenceInfo.txt" without acquisitions
/// whose graph controls mark it empty, as the program saves a sequence made only for a 3D scene;
/// returns the folder, empty on failure.
QString write3DSceneSequence(const QString& strParent, const QString& strName);

/// Writes a multi-view sequence \a strParent/<name>/ of \a nViews views of one subject, taken at
/// equal steps around it (0, 360 / n, ...), from \a oSpec; returns the folder, empty on failure
/// or for fewer than two views.
QString writeMultiViewSequence(const QString& strParent, const QString& strName, const AcquisitionSpec& oSpec,
                               int nViews);

/// Writes a kinetic acquisition of \a nFrames luminescent frames of oSpec.nSize pixels square as
/// the DICOM file \a strParent/<click number>.dcm and returns its path, empty on failure. Frame f
/// (from 0) holds the spot at a brightness that rises and falls over the acquisition.
QString writeKineticAcquisition(const QString& strParent, const AcquisitionSpec& oSpec, int nFrames);

} // namespace hxacqgen
