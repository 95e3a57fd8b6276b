#pragma once
/// \brief New acquisition and sequence records, and the extraction of a kinetic frame into a record
/// of its own.
///
/// Free functions for acquisition software and the image window: they build the record of a new
/// acquisition ("ClickInfo.txt": click number, standard sections, image sections named by image
/// type, a copy of the camera's "Camera System Info" section, a "Graph Controls" section with the
/// display defaults of a new image) and of a new sequence, and store them. Records are passed by
/// pointer and stay the caller's; every function returns a status (0 success, 16 for a missing
/// record) unless it says otherwise. A click number made here is a prefix (usually the active
/// user's three-letter ID) followed by the local creation time as 14 digits, year to second.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QString>
#include <QStringList>

class CILImage;
class CPLCameraInfo;
class CPLClickInfo;
class CPLSequenceInfo;
struct sIASetupInfo;

/// Gives \a record the click number \a prefix followed by the 14-digit creation time (the prefix
/// alone when \a useAsGiven is set; an empty result keeps the record's previous click number), then
/// adds the click-number section with the program's version, the user-specific sections and the
/// analysis user-input section. The first failing status of those three steps is returned; the
/// sections added before it stay.
HXTOOLKIT_EXPORT ESTATUS createNewClickInfo(CPLClickInfo* record, QString prefix, bool useAsGiven);

/// Adds the image section of \a type, named by the type's file name inside a click folder
/// ("luminescent.TIF", "x-ray.TIF", ...; "photograph.TIF" for a type without a name of its own)
/// and built from \a setup, and
/// records \a userID as "User ID" of the "User Input" section when the record has one. The status
/// of CPLClickInfo::addImageSection (38 when the record already holds the section).
HXTOOLKIT_EXPORT ESTATUS addTiffImageSection(CPLClickInfo* record, tag_eimagetype type, QString userID,
                                             sIASetupInfo* setup, bool fullParameters);

/// Adds a copy of the camera description's "Camera System Info" section to \a record. 16 when the
/// description is missing or has no such section (nothing added); otherwise 0. A record that
/// already holds the section keeps its own.
HXTOOLKIT_EXPORT ESTATUS addCameraInfoSection(CPLCameraInfo* camera, CPLClickInfo* record);

/// Adds the "Graph Controls" section with the display defaults of a new image of \a type: ten keys
/// for a photograph (0) or X-ray image (12), all seventeen for a luminescent (1) or overlay (13)
/// image. 31 for any other type (record unchanged). The colour table comes from the default colour
/// bar (fluorescent when the luminescent section's "Image Subtype" is "Fluorescent", "Grays" for a
/// plain photograph or X-ray image), and the intensity calibration of types 1 and 13 from the active
/// user. A record that already holds the section keeps its own.
HXTOOLKIT_EXPORT ESTATUS addGraphControlSection(CPLClickInfo* record, tag_eimagetype type);

/// Writes \a record as "ClickInfo.txt" into \a folder, making the folder when missing. 19 for an
/// empty folder text and 16 for a missing record, in both cases without touching the disk;
/// otherwise the status of the save.
HXTOOLKIT_EXPORT ESTATUS saveNewClickInfo(QString folder, CPLClickInfo* record);

/// Replaces the click numbers of \a record with \a clickNumbers (in order; a record without a
/// "ClickNumbers" section gets one, so that they are saved), then adds the sequence-number section
/// with the program's version and the user-specific sections. The first failing status.
HXTOOLKIT_EXPORT ESTATUS createNewSeqInfo(CPLSequenceInfo* record, QStringList clickNumbers);

/// Turns \a record, the record of a kinetic acquisition, into the record of a new single-click
/// dataset and writes it with the given images into the temporary folder "W9TempFolder", which is
/// emptied first (it holds one extracted dataset at a time). \a frameCount is the number of kinetic
/// frames that the luminescent image stands for (1 for a single frame): with 2 or more the
/// luminescent section is marked "Accumulated" with the summed exposure and only the photograph and
/// luminescent sections stay. Any image may be null. The record gets the click number of the active
/// user and the creation time and stays changed.
///
/// Returns the full path of the written "ClickInfo.txt". An empty text when the temporary folder
/// cannot be made (after an error box and a log line), when the record is missing, or when an image
/// or the record cannot be written (logged). An image section without a name (a kinetic record
/// need not name its images, which are frames of its file) is named by the file name of its image
/// type ("luminescent.TIF", "photograph.TIF", "readbiasonly.TIF", "fluorescentbkg.TIF",
/// "fluorescentreference.tif") before its image is written; one whose name is not a single file
/// name gets no image written (logged as a warning).
HXTOOLKIT_EXPORT QString extractKineticClick(CPLClickInfo* record, CILImage* luminescent, CILImage* photograph,
                                            CILImage* readBiasOnly, CILImage* flReference,
                                            CILImage* flBackground, int frameCount);
