#pragma once
/// \brief The well-known folders of the system and the record file that belongs to a data file.
///
/// Every folder is built from the application-support root of this platform (see
/// common/PLPlatform.h): the maker's folder "Morvane" below it, and the program-data folder
/// "Morvane/Helvix". Tags 2, 12, 13 and 14 name folders directly in the maker's folder and are made
/// on demand; the others only name their folders. All paths use "/" as the separator. The
/// functions hold no state and may be called from any thread.

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QString>

class CPLCameraInfo;

/// Folder tags of getHXPath(); callers in every deliverable use these numbers.
enum HX_PATH_TAGS {
    HX_APPLICATION_PATH = 0,    ///< the folder of the running executable
    HX_PROGRAMDATA_PATH = 1,    ///< the program-data folder
    HX_DATABASE_PATH = 2,       ///< result databases, in the maker's folder (made on demand)
    HX_ORGAN_PATH = 3,          ///< organ models
    HX_FLREFERENCE_PATH = 4,    ///< fluorescence references
    HX_SLREFERENCE_PATH = 5,    ///< structured-light references
    HX_DARKCHARGE_PATH = 6,     ///< dark-charge backgrounds (the camera description may name another)
    HX_AUTOBACKGROUND_PATH = 7, ///< automatic backgrounds
    HX_EMFILTERS_PATH = 9,      ///< emission-filter descriptions
    HX_USAGE_PATH = 10,         ///< usage statistics
    HX_AOICORRDB_PATH = 11,     ///< angle-of-incidence correction data
    HX_LOG_PATH = 12,           ///< activity log, in the maker's folder (made on demand)
    HX_W9TEMP_PATH = 13,        ///< temporary kinetic files, in the maker's folder (made on demand)
    HX_PHOTODENSITYMAP_PATH = 14 ///< photon-density maps, in the maker's folder (made on demand)
};

/// The path of the folder of \a eTag; with \a bTrailingSeparator it ends in exactly one "/". The
/// camera description is consulted for tag 6 only and may be null. An unknown tag gives an empty
/// text ("/" with the separator); a folder made on demand that cannot be made gives an empty text.
HXFORMATS_EXPORT QString getHXPath(HX_PATH_TAGS eTag, bool bTrailingSeparator, CPLCameraInfo* pCameraInfo = nullptr);

/// The program-data folder, without a trailing separator.
HXFORMATS_EXPORT QString getProgramDataPath();

/// The program-data folder followed by "/". The flag has no effect.
HXFORMATS_EXPORT QString getParentPath(bool bUnused);

/// The absolute path of the folder \a strFolderName inside the maker's folder, made (0755) with
/// the maker's folder when missing; an empty text when that fails or when the name is not a
/// single path component.
HXFORMATS_EXPORT QString createFolder(QString strFolderName);

/// The record file of the folder that holds \a strFilePath: its "SequenceInfo.txt", else its
/// "ClickInfo.txt" (either found regardless of letter case). Status 45 when there is none, 16 for
/// a null result pointer.
HXFORMATS_EXPORT ESTATUS getCompleteFilePath(QString strFilePath, QString* pstrRecordPath);
