#pragma once
/// \brief Status codes, image kinds, display units and small geometry records shared by every deliverable.
///
/// These types travel through every library and plug-in, in return values and in
/// signal and slot signatures. Signals and slots are declared with the typedef names (`ESTATUS`,
/// `EIMAGETYPE`, `EDISPLAYUNIT`) so that connections made by text match letter for letter; the
/// aliases are registered with the meta-type system when this library loads.

#include "hxformats_export.h"

#include <QMetaType>

/// Outcome of loading, saving and initialisation routines. 0 means nothing went wrong; 89 asks the
/// application to end quietly; every other value indexes the status message table of the toolkit.
typedef enum tag_estatus {
    HXS_NO_PROBLEM = 0,
    HXS_SUCCESS = 1,
    HXS_FILE_NOT_FOUND = 2,
    HXS_HEADER_NOT_FOUND = 3,
    HXS_EMPTY_FILE = 4,
    HXS_CORRUPT_FILE = 5,
    HXS_READ_FAILED = 6,
    HXS_WRITE_FAILED = 7,
    HXS_INSUFFICIENT_SPACE = 8,
    HXS_FILE_NOT_CLOSED = 9,
    HXS_END_OF_FILE = 10,
    HXS_OPEN_FAILED = 11,
    HXS_FILE_OPERATION_FAILED = 12,
    HXS_DELETE_FAILED = 13,
    HXS_UPDATE_FAILED = 14,
    HXS_FORMAT_CHARACTER_MISSING = 15,
    HXS_INVALID_POINTER = 16,
    HXS_UNSUPPORTED_COMMAND = 17,
    HXS_WRONG_INFORMATION = 18,
    HXS_INVALID_ARGUMENT = 19,
    HXS_INVALID_CHARACTERS = 20,
    HXS_INVALID_DATA_TYPE = 21,
    HXS_INVALID_MEDIA_TYPE = 22,
    HXS_LOG_UPDATE_FAILED = 23,
    HXS_ID_NOT_FOUND = 24,
    HXS_TIMER_CREATED = 25,
    HXS_TIMER_FAILED = 26,
    HXS_MATCH_FOUND = 27,
    HXS_MATCH_NOT_FOUND = 28,
    HXS_END_OF_BUFFER = 29,
    HXS_NOT_SUPPORTED = 30,
    HXS_UNKNOWN_ERROR = 31,
    HXS_CRITICAL_ERROR = 32,
    HXS_INVALID_STATE = 33,
    HXS_OUT_OF_MEMORY = 34,
    HXS_INIT_FAILED = 35,
    HXS_UNINIT_FAILED = 36,
    HXS_REMOVE_FAILED = 37,
    HXS_ALREADY_PRESENT = 38,
    HXS_INVALID_FILE_TYPE = 39,
    HXS_IMAGES_NOT_FOUND = 40,
    HXS_DATASET_EXISTS = 41,
    HXS_CLOSE_WINDOW_FAILED = 42,
    HXS_NO_PRINTER = 43,
    HXS_DATASET_FILES_MISSING = 44,
    HXS_INVALID_IMAGE = 45,
    HXS_PROCESS_ABORTED = 46,
    HXS_PROCESS_FAILED = 47,
    HXS_INVALID_INPUT = 48,
    HXS_SECTION_NOT_FOUND = 49,
    HXS_NO_CROP_RECT = 50,
    HXS_INVALID_COMMAND_LINE = 51,
    HXS_NO_SURFACE_DATA = 52,
    HXS_NO_SUBFOLDERS = 53,
    HXS_LAST_FOLDER = 54,
    HXS_SETTINGS_WRITE_FAILED = 55,
    HXS_NO_DATASETS_IN_PATH = 56,
    HXS_ABORTED_BY_USER = 57,
    HXS_INVALID_USER_ID = 58,
    HXS_LABEL_FILE_CORRUPT = 59,
    HXS_MKDIR_FAILED = 60,
    HXS_NOT_PHOTO_OR_LUMINESCENT = 61,
    HXS_BAD_PATH = 62,
    HXS_NO_SURFACE_IMAGES = 63,
    HXS_NO_WRITE_PERMISSION = 64,
    HXS_NO_READ_PERMISSION = 65,
    HXS_VOLUME_LOAD_FAILED = 66,
    HXS_MESH_LOAD_FAILED = 67,
    HXS_OPERATION_UNSUPPORTED_BY_IMAGE = 68,
    HXS_APPLY_ALL_IN_3D = 69,
    HXS_SPECTRAL_DATA_INSUFFICIENT = 70,
    HXS_NO_CLICKINFO_SECTIONS = 71,
    HXS_NO_SEQUENCEINFO_SECTIONS = 72,
    HXS_ORGAN_FIT_FAILED = 73,
    HXS_ORGAN_DATABASE_UNSUPPORTED = 74,
    HXS_NO_ORGANS = 75,
    HXS_MOVIE_CREATE_FAILED = 76,
    HXS_STATUS_77 = 77,
    HXS_STATUS_78 = 78,
    HXS_MOTOR_COMMAND_FAILED = 79,
    HXS_MOTORS_MOVING = 80,
    HXS_MOTOR_POSITIONING_FAILED = 81,
    HXS_SPECTRAL_CONFIG_MISSING = 82,
    HXS_SYSTEM_CONFIG_MISSING = 83,
    HXS_BAD_AUTOFLUORESCENCE_MASK = 84,
    HXS_LOW_MEMORY_SEQUENCE = 85,
    HXS_LOW_MEMORY_DATASET = 86,
    HXS_NO_VOLUME_DATA = 87,
    HXS_NO_CLICK_NUMBERS = 88,
    HXS_QUIET_END = 89
} ESTATUS;

/// Kind of an image of an acquisition. 13 to 18 are working images that the dataset makes itself.
typedef enum tag_eimagetype {
    HXS_IMAGE_PHOTOGRAPHIC = 0,
    HXS_IMAGE_LUMINESCENT = 1,
    HXS_IMAGE_READBIAS = 2,
    HXS_IMAGE_READSIGMA = 3,
    HXS_IMAGE_DARKCHARGE = 4,
    HXS_IMAGE_READBIASONLY = 5,
    HXS_IMAGE_REFERENCE = 6,
    HXS_IMAGE_STRUCTURE = 7,
    HXS_IMAGE_FL_BACKGROUND = 8,
    HXS_IMAGE_FL_REFERENCE = 9,
    HXS_IMAGE_LUMINESCENT_A = 10,
    HXS_IMAGE_LUMINESCENT_B = 11,
    HXS_IMAGE_XRAY = 12,
    HXS_IMAGE_OVERLAY = 13,
    HXS_IMAGE_SATURATION_MAP = 14,
    HXS_IMAGE_HEIGHT_MAP = 15,
    HXS_IMAGE_PHOTO_MASK = 16,
    HXS_IMAGE_WORKING_LUMINESCENT = 17,
    HXS_IMAGE_SATURATION_DATA = 18,
    HXS_IMAGE_BLEMISH = 19
} EIMAGETYPE;

/// Display unit of a luminescent image.
typedef enum tag_edisplayunit {
    HXS_UNIT_COUNTS = 0,
    HXS_UNIT_RADIANCE = 1,
    HXS_UNIT_RADIANT_EFFICIENCY = 2,
    HXS_UNIT_EFFICIENCY = 3
} EDISPLAYUNIT;

/// A point of two single-precision values: x (column) and y (row) unless the caller says otherwise.
typedef struct tag_hxspt {
    float x = 0.0f;
    float y = 0.0f;
} HXSPT;

/// Four single-precision values. Depending on the operation: two corners of a rectangle (x1, y1,
/// x2, y2), a viewport (x, y, width, height) or the visible area of a view (left, top, right,
/// bottom; the ROI space without zoom is (0, 362, 362, 0)). Each operation says which.
typedef struct tag_hxscord {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
} HXSCORD;

/// Units of rulers and positions.
typedef enum tag_escaleunit {
    HXS_SCALE_PIXELS = 0,
    HXS_SCALE_CM = 1
} ESCALEUNIT;

Q_DECLARE_METATYPE(ESTATUS)
Q_DECLARE_METATYPE(EIMAGETYPE)
Q_DECLARE_METATYPE(EDISPLAYUNIT)
Q_DECLARE_METATYPE(HXSPT)
Q_DECLARE_METATYPE(HXSCORD)
Q_DECLARE_METATYPE(ESCALEUNIT)
Q_DECLARE_METATYPE(HXSCORD*)

namespace hxformats {
/// Registers the typedef names above with the meta-type system. Runs once when the library loads;
/// calling it again is harmless.
HXFORMATS_EXPORT void registerSharedMetaTypes();
} // namespace hxformats
