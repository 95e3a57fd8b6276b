#pragma once
/// \brief How the corrections reach a dataset: its records, its images and the working image.
///
/// Private to the corrections folder. Every correction goes through these helpers for what it
/// needs of `CHXSDataset` and its image list, so that the dataset's interface is used in one place.

#include "hxformats/common/HXSTypes.h"

#include <QString>

class CHXSDataset;
class CILImage;
class CPLClickInfo;
class CPLSection;

namespace hxcorr {

/// The dataset's acquisition record; null for a null dataset.
CPLClickInfo* record(CHXSDataset* pDataset);
/// The dataset's analysed record; null for a null dataset.
CPLClickInfo* analysedRecord(CHXSDataset* pDataset);
/// A section of the acquisition record; null when missing.
CPLSection* section(CHXSDataset* pDataset, const QString& strSection);
/// The section "luminescent image" of the acquisition record.
CPLSection* luminSection(CHXSDataset* pDataset);

/// The dataset's own image of the type (not a copy), null when absent.
CILImage* coreImage(CHXSDataset* pDataset, tag_eimagetype eType);
/// Whether the image list holds a loaded image of the type.
bool hasLoadedImage(CHXSDataset* pDataset, tag_eimagetype eType);
/// The luminescent working image, made from the luminescent image and added to the image list when
/// missing; null when the dataset has no luminescent image.
CILImage* ensureWorkingImage(CHXSDataset* pDataset);
/// Adds \a pImage to the image list as the type; the image is taken over in every case (the list
/// keeps it, or it is deleted). The image of that type afterwards, or null.
CILImage* addImage(CHXSDataset* pDataset, tag_eimagetype eType, CILImage* pImage);

/// A flag of the section "luminescent image" that is consulted only for the dataset's own image
/// of a dataset that is not kinetic.
bool luminFlagSet(CHXSDataset* pDataset, const QString& strKey);
/// A flag of the section "luminescent image" as recorded (kinetic datasets included).
bool luminFlagRecorded(CHXSDataset* pDataset, const QString& strKey);
/// Writes a flag into the section "luminescent image" when it exists.
void setLuminFlag(CHXSDataset* pDataset, const QString& strKey, bool bOn);

/// Rebuilds the working image from the luminescent image, recomputes its display range for the
/// dataset's unit and clears the background, flat-field and cosmic flags (the removal path of the
/// background and cosmic toggles).
void resetWorkingImage(CHXSDataset* pDataset);

/// Drops what the blemish correction remembers about the dataset's photograph (the dataset is
/// going away).
void forgetBlemishCorrectedPhotograph(CHXSDataset* pDataset);

/// The dataset's smoothing size (image-adjust record).
int smoothingSize(CHXSDataset* pDataset);

// Correction flag keys of the section "luminescent image" (and "Cosmic Corrected" of
// "photographic image").
extern const QString BackgroundCorrectedKey;
extern const QString FlatFieldCorrectedKey;
extern const QString CosmicCorrectedKey;
extern const QString FLBackgroundCorrectedKey;

} // namespace hxcorr
