#pragma once
/// \brief Helpers shared by the source files of CHXSDataset: the activity-log entry types, record
/// look-ups and the texts of the record format that the dataset reads and writes.
///
/// Entries go to the activity log through postLogEntry (CHXSLog.h) with the types below; while no
/// log runs they are dropped.

#include "hxformats/common/HXSTypes.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hximage/CILImage.h"

#include <QString>

namespace hxdataset {

// Log entry types of the activity log.
constexpr long kLogInfo = 1;
constexpr long kLogWarning = 2;
constexpr long kLogError = 3;
constexpr long kLogStatusInfo = 16;

/// How many pixels of the acquired image \a pRaw one pixel of \a pImage sums (1 unless the display
/// bins the image further than it was acquired): the automatic colour range of a binned image
/// counts up to the camera's full scale of one pixel times this.
inline double summedPixels(const CILImage* pImage, const CILImage* pRaw)
{
    const double dAcquired = pRaw && pRaw->binningFactor() > 0.0f ? pRaw->binningFactor() : 1.0;
    const double dFactor = pImage ? pImage->binningFactor() / dAcquired : 1.0;
    return dFactor > 1.0 ? dFactor * dFactor : 1.0;
}

/// The DICOM overlay group of an image kind in the system's own files: 0x6000 plus 2 x kind
/// written in decimal digits and read as hexadecimal digits (kind 5 -> 0x6010, kind 12 -> 0x6024).
inline quint16 dicomOverlayGroup(int kind)
{
    return quint16(0x6000 + QString::number(2 * kind).toUInt(nullptr, 16));
}

/// The section name of an image type 0 to 12.
inline QString imageSection(tag_eimagetype eType)
{
    return HXSGlobalConstants::g_strImageSections[static_cast<int>(eType)];
}

/// The comment-free value of a key in a section of \a pRecord; \a strDefault when the section or
/// the key is missing.
QString recordValue(CPLClickInfo* pRecord, const QString& strSection, const QString& strKey,
                    const QString& strDefault = QString());

/// Whether the user's settings ask for the float-corrected images to be kept beside the
/// acquisition ("Save Float-Corrected Image"); false without settings.
bool saveFloatCorrectedWanted();

/// True when the section has the key.
bool recordHasKey(CPLClickInfo* pRecord, const QString& strSection, const QString& strKey);

/// A new copy of \a pSection under \a strKey (same name and entries); the caller owns it.
CPLSection* copySection(CPLSection* pSection, const QString& strKey);

/// Hands \a pSection, whose key is \a strKey, to a record, which then owns it; frees it when the
/// record declines it (a key the record already holds, or a keyless section). The record's status.
ESTATUS addOwnedSection(CPLClickInfo* pRecord, CPLSection* pSection, const QString& strKey);

/// Adds a copy of a section to a record; frees the copy when the record declines it.
ESTATUS addSectionCopy(CPLClickInfo* pRecord, CPLSection* pSection, const QString& strKey);

/// The section keys of a dataset record that describe saved corrected images.
const QString kSavedLuminCorrected = QStringLiteral("saved luminescent corrected image");
const QString kSavedPhotoCorrected = QStringLiteral("saved photographic corrected image");
const QString kLuminFloatFile = QStringLiteral("luminescentFloatCorrected.TIF");
const QString kPhotoFloatFile = QStringLiteral("photographFloatCorrected.TIF");
const QString kFluoRefSection = QStringLiteral("fluorescent reference image");
const QString kFluoBkgSection = QStringLiteral("fluorescent bkg image");

/// The correction keys of the "luminescent image" section and the neutral values that "ClickInfo.txt"
/// holds while the corrected luminescent image is kept on the side.
struct NeutralKey {
    const char* key;
    const char* value;
};
constexpr NeutralKey kNeutralCorrectionKeys[6] = {
    {"Cosmic Corrected", "0"},        {"Background Corrected", "0"},
    {"Flat Field Corrected", "0"},    {"FL Background Corrected", "0"},
    {"Intensity Calibration", "counts"}, {"Adapative FL corrected", "0"},
};

/// Keys the dataset adds to its "Graph Controls" so that a saved colour-scale range mode and
/// display binning come back at the next opening, and the texts of the three range modes.
const QString kColorRangeModeKey = QStringLiteral("Color Range Mode");
const QString kDisplayBinningKey = QStringLiteral("Display Binning");
const QString kAutoRange = QStringLiteral("auto");
const QString kFullRange = QStringLiteral("full");
const QString kManualRange = QStringLiteral("manual");

/// The text of "Intensity Calibration" in the graph controls for a display unit: the unit's name
/// in lower case, the radiance unit written "photons".
inline QString graphUnitText(tag_edisplayunit eUnit)
{
    return eUnit == HXS_UNIT_RADIANCE ? QStringLiteral("photons") : HXSGlobalConstants::g_strDisplayUnit[eUnit].toLower();
}

} // namespace hxdataset
