#pragma once
/// \brief Writes acquisition and sequence folders as an instrument would, for trying the program
/// and for its tests.
///
/// An acquisition folder holds a "ClickInfo.txt" record and 16-bit TIFF images: a grey photograph
/// (a smooth gradient with a round subject) and a luminescent image (a dim background with a
/// bright spot over the subject), optionally fluorescent, trans-fluorescent or saturated. A
/// sequence folder holds a "SequenceInfo.txt" record that lists its acquisition folders.

#include <QList>
#include <QString>

namespace hxacqgen {

struct AcquisitionSpec {
    QString strClickNumber = QStringLiteral("ABC20250303140509");
    int nSize = 64;                  ///< width and height of the images
    bool bFluorescent = false;       ///< a fluorescent acquisition
    bool bTransFluorescent = false;  ///< a fluorescent acquisition with a trans-illumination spot
    bool bSaturated = false;         ///< the luminescent spot reaches the camera's saturation level
    bool bLuminescent = true;        ///< write the luminescent image at all
    QString strUserID = QStringLiteral("ABC");
    /// Keys of the image tools' acquisitions (empty: not written, or the defaults above).
    QString strExcitationFilter;          ///< with strEmissionFilter, replaces the fluorescent defaults
    QString strEmissionFilter;
    double dSpotX = -1.0;                 ///< "FL x-spot" / "FL y-spot" (negative: the trans-fluorescent defaults)
    double dSpotY = -1.0;
    QString strCalibrationCoefficient;    ///< "Coef C-ccd at FOV 12.5, f1" of the camera record
};

/// Writes \a oSpec into \a strParent/<click number>/ and returns that folder (without a trailing
/// "/"); an empty text when something could not be written.
QString writeAcquisition(const QString& strParent, const AcquisitionSpec& oSpec);

/// The record text of an acquisition.
QByteArray clickInfoText(const AcquisitionSpec& oSpec);

/// Writes a sequence folder \a strParent/<name>/ with a "SequenceInfo.txt" that lists the
/// acquisitions, each written into the sequence folder; returns the folder, empty on failure.
QString writeSequence(const QString& strParent, const QString& strName, const QList<AcquisitionSpec>& lstSpecs);

} // namespace hxacqgen
