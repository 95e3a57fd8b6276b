#pragma once
/// \brief Writes a single-view structured-light acquisition and a sequence of it, as the
/// instrument's surface-topography mode would.
///
/// The subject is a known half-ellipsoid dome standing on the stage, its centre under the image
/// centre, the pixel at its apex the record's height reference. Pixel p spans [p, p + 1): its
/// centre lies (p + 0.5 - size / 2) x S from the image centre. The photograph shows it bright on a dark
/// stage; "reference.tif" holds fringes cos(2 pi f S y) that vary along the acquired rows (y the
/// row, S the pixel size), and "structure.tif" the same fringes shifted over the dome by the phase
/// phi(h) = (h + e) 2 pi f (K t + D) / (L - h - e), t = (c - y) S, K = 1 - L / B, e = -subject
/// size: the phase that the equation-line height model turns back into h.

#include <QString>

namespace hxacqgen {

struct StructuredLightSpec {
    QString strClickNumber = QStringLiteral("SLA20250404100000");
    int nSize = 512;               ///< width and height of the images
    int nBinning = 4;              ///< binning of the structure and reference images
    double dFovCm = 12.5;          ///< field of view in centimetres (2048 CCD pixels)
    double dFrequency = 0.4;       ///< fringe frequency, cycles per millimetre
    double dStage = 300.0;         ///< stage distance L, millimetres
    double dBigL = 400.0;          ///< projector distance B, millimetres
    double dSeparation = 90.8;     ///< projector to optical-axis separation D, millimetres
    double dSubjectSizeCm = 0.0;   ///< "Subject size" s in centimetres
    double dDomeX = 20.0;          ///< dome half-length along the acquired columns, millimetres
    double dDomeY = 15.0;          ///< dome half-width along the acquired rows, millimetres
    double dDomeHeight = 8.0;      ///< dome height, millimetres
};

/// The pixel size S in millimetres.
double structuredLightPixel(const StructuredLightSpec& oSpec);
/// The dome's height at (x, y) millimetres from the image centre; 0 outside its footprint.
/// Pixel p of the images has its centre at (p + 0.5 - size / 2) x S.
double domeHeight(const StructuredLightSpec& oSpec, double dX, double dY);

/// Writes \a strParent/<click number>/ and returns the folder; empty on failure.
QString writeStructuredLightAcquisition(const QString& strParent, const StructuredLightSpec& oSpec);
/// Writes a sequence \a strParent/<name>/ holding the one acquisition; returns the folder.
QString writeStructuredLightSequence(const QString& strParent, const QString& strName, const StructuredLightSpec& oSpec);

} // namespace hxacqgen
