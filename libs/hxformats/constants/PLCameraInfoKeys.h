/*
 * Supplies the texts by which instrument files, folders and settings are found, each as a named
 * constant, plus an ordered table of system types. Nothing is parsed or converted here: a caller
 * hands a file or folder name to a path function, or a key to a record lookup, and interprets the
 * value itself. The text is the contract with files already on disk, so changing one stops
 * existing entries from matching, while renaming an identifier touches source alone. Several
 * identifiers differ in wording from their text, so read the text instead of inferring it. Each
 * including translation unit has its own objects, so compare them by value, not by address.
 */
#pragma once
/// \brief Configuration keys of the instrument description and the table of system types.
///
/// "CameraInfo.txt" and the "Camera System Info" section of every acquisition record use this
/// fixed vocabulary. The texts are given exactly, irregular spellings and letter case included
/// (lower-case "motor" in the fluorescence stage keys, "x-Shelf" soft limits, mirror-rotation speed
/// keys that read "Driver Number"); records compare keys without regard to case, and a key the
/// system adds is written as it stands here. Like the other constant headers the texts have
/// internal linkage and live outside any namespace.

#include <QString>

// System types, tested in this order by the system-type rule of the camera description.
static const QString KALTRA_SYSTEM_TYPES[4] = {
    QStringLiteral("Kaltra Brio"),
    QStringLiteral("Kaltra Tarn"),
    QStringLiteral("Kaltra Mirth"),
    QStringLiteral("MultiView")};

// Files and folders of the instrument data
static const QString CAMERA_INFO_TEXTFILE = QStringLiteral("CameraInfo.txt");
// A bare file name with no folder, like the other file names in this group; the caller has to join
// it to the folder that holds the file.
static const QString UI_STATUS_CONFIG_FILE = QStringLiteral("UI_Status.txt");
// The space belongs to the folder name. It still counts as a single path component under the rule
// of isSafePathComponent, which refuses separators, ':' and NUL but not blanks.
static const QString CT_PARAMETER_FOLDER = QStringLiteral("CT Parameters");
static const QString XRAY_REFERENCE_FOLDER = QStringLiteral("XRReference");
// The file names mix "XRay" and "Xray", which are different names on a case-sensitive file system.
// Resolving them through fixedNamePath copes with that: for "XRayIndex.txt" it gives an existing
// "xrayindex.TXT" in the folder if that is the match, and otherwise the folder plus
// "/XRayIndex.txt" as spelled here.
static const QString XRAY_REFERENCE_INDEX_FILE = QStringLiteral("XRayIndex.txt");
static const QString XRAY_INFO_FILE = QStringLiteral("XrayRefInfo.txt");
// Differs from the next name only in its ending, "Index" against "Info". Both are plain QString
// constants, so the compiler does not notice when one is passed for the other.
static const QString XRAY_DEFECTMAP_INDEX_FILE = QStringLiteral("XrayDefMapIndex.txt");
static const QString XRAY_DEFECTMAPINFO_FILE = QStringLiteral("XrayDefMapInfo.txt");

// Keys of the description itself and of its companion files
static const QString SYSTEM_CONFIGURATION_KEY = QStringLiteral("System Configuration");
static const QString CAMERAINFO_EXTENSION_NAME_KEY = QStringLiteral("Extension name");
// The wording is plural, "extensions", while the name key above is singular. The text alone does
// not say how several names would be separated in the value; that belongs to the reader of the
// entry.
static const QString CAMERAINFO_EXTENSION_CONFLICT_KEY = QStringLiteral("Conflicts with extensions");
// Carries no _KEY suffix although it is a key and not a file name. The suffix is used unevenly
// throughout this header, so it cannot be relied on to tell keys from file and folder names; the
// section comments do that.
static const QString UI_STATUS_LARGEANIMAL_COMBO = QStringLiteral("Large animal position");

// Digital input/output channels, ports and boards
static const QString MOTOR_BOARD_HARDWARE_RESET_NI_CHANNEL_KEY = QStringLiteral("Motor Board Hardware Reset NI Channel");
static const QString FIBER_SOURCE_TOGGLE_NI_CHANNEL_KEY = QStringLiteral("Fiber Source Toggle NI Channel");
static const QString FIBER_SOURCE_INTENSITY_CONTROL_NI_CHANNEL_KEY = QStringLiteral("Fiber Source Intensity Control NI Channel");
// This key has no axis in it. The two per-axis monitors at the end of the group put the axis in
// the middle, as in "Shelf Pot x-Monitor NI Channel", so a search for the text "Shelf Pot Monitor"
// finds this entry but neither of those.
static const QString SHELF_POT_MONITOR_NI_CHANNEL_KEY = QStringLiteral("Shelf Pot Monitor NI Channel");
static const QString COLDFINGER_HEATER_RESISTOR_MONITOR_NI_CHANNEL_KEY = QStringLiteral("Coldfinger Heater Resistor Monitor NI Channel");
static const QString LIGHTS_VOLTAGE_MONITOR_NI_CHANNEL_KEY = QStringLiteral("Lights Voltage Monitor NI Channel");
static const QString DARKBOX_LIGHTS_ON_CONTROL_NI_CHANNEL_KEY = QStringLiteral("Darkbox Lights On Control NI Channel");
static const QString DARKBOX_DOOR_ENTRY_LED_NI_CHANNEL_KEY = QStringLiteral("Darkbox Door Entry LED NI Channel");
static const QString DARKBOX_DOOR_OPEN_MONITOR_NI_CHANNEL_KEY = QStringLiteral("Darkbox Door Open Monitor NI Channel");
static const QString LED_SOURCE_SELECTOR_NI_CHANNEL_KEY = QStringLiteral("LED Source Selector NI Channel");
static const QString LIGHTS_CONTROL_SELECTOR_NI_CHANNEL_KEY = QStringLiteral("Lights Control Selector NI Channel");
// A separate entry from "Lights Control Selector NI Channel" above. The two texts share the start
// "Lights Control", as does the polarity key further down, so a lookup has to compare the complete
// key.
static const QString LIGHTS_CONTROL_CHANNEL_KEY = QStringLiteral("Lights Control Channel");
static const QString LED_VOLTAGE_MONITOR_NI_CHANNEL_KEY = QStringLiteral("LED Voltage Monitor NI Channel");
static const QString LIGHTS_INNER_ON_CONTROL_NI_CHANNEL_KEY = QStringLiteral("Lights Inner On Control NI Channel");
static const QString LIGHTS_OUTER_ON_CONTROL_NI_CHANNEL_KEY = QStringLiteral("Lights Outer On Control NI Channel");
static const QString LASER_ON_CONTROL_NI_CHANNEL_KEY = QStringLiteral("Laser On Control NI Channel");
static const QString GALVO_ON_CONTROL_NI_CHANNEL_KEY = QStringLiteral("Galvo On Control NI Channel");
// The text says "Bottom Fiber" where the identifier says BOTTOM_ILLUMINATION, and it has no "NI".
// Code that gathered channel keys by the ending "NI Channel" would pass over this one and the door
// lock key that follows.
static const QString BOTTOM_ILLUMINATION_TOGGLE_NI_CHANNEL_KEY = QStringLiteral("Bottom Fiber Toggle Channel");
static const QString DARKBOX_DOOR_MAG_LOCK_CHANNEL_KEY = QStringLiteral("Darkbox Door Mag Lock Channel");
static const QString INIT_NI_CHANNEL_KEY = QStringLiteral("Init NI Channel");
static const QString COMMAND_OUT_CONTROL_PORT_KEY = QStringLiteral("Command Out Control Port");
// The whole text of the previous key is contained in this one: "Additional Command Out Control
// Port" ends in "Command Out Control Port". A substring or suffix match would therefore take this
// entry for the main port; only equality of the full key keeps the two apart.
static const QString COMMAND_OUT_ADDL_CONTROL_PORT_KEY = QStringLiteral("Additional Command Out Control Port");
static const QString COMMAND_IN_CONTROL_PORT_KEY = QStringLiteral("Command In Control Port");
static const QString HIGH_SPEED_NI_DEVICE_KEY = QStringLiteral("High Speed NI Device");
static const QString LIGHTS_CONTROL_POLARITY_KEY = QStringLiteral("Lights Control Polarity");
// Neither a channel nor a port: the text asks whether a card is installed, so its value is not to
// be treated as a line number like the values of the channel keys around it.
static const QString NIDAQ_CARD_INSTALLED = QStringLiteral("NIDAQ Card Installed");
static const QString SHELF_X_POT_NIDAQ_CHANNEL = QStringLiteral("Shelf Pot x-Monitor NI Channel");
static const QString SHELF_Y_POT_NIDAQ_CHANNEL = QStringLiteral("Shelf Pot y-Monitor NI Channel");

// Filter wheel geometry (steps of the wheel motors)
static const QString EX_FILTER_WHEEL_ROTATION_STEPS_KEY = QStringLiteral("EX Filter Wheel Rotation Steps");
// "per" is lower case here and in the QZ key, but "Per" in the plain and EM keys. A comparison
// that respects case has to use each text exactly, so do not produce one wheel's key by swapping
// the prefix of another's.
static const QString EX_FILTER_WHEEL_POSITIONS_PER_WHEEL_KEY = QStringLiteral("EX Filter Wheel Positions per Wheel");
static const QString EX_FILTER_WHEEL_POSITION_1_STEPS_KEY = QStringLiteral("EX Filter Wheel Position 1 Steps");
// The unprefixed wheel text is also the tail of the EX, EM and QZ texts: "EM Filter Wheel Rotation
// Steps" contains "Filter Wheel Rotation Steps". Searching by substring would mix the wheels up,
// so the key has to match from its first character to its last.
static const QString FILTER_WHEEL_ROTATION_STEPS_KEY = QStringLiteral("Filter Wheel Rotation Steps");
static const QString FILTER_WHEEL_POSITIONS_PER_WHEEL_KEY = QStringLiteral("Filter Wheel Positions Per Wheel");
static const QString FILTER_WHEEL_POSITION_1_STEPS_KEY = QStringLiteral("Filter Wheel Position 1 Steps");
// The second wheel is written "Filter2 Wheel", with the digit attached to "Filter". It has
// rotation and position 1 keys but no positions-per-wheel key of its own in this vocabulary; the
// same holds for the EM second wheel below.
static const QString FILTER2_WHEEL_ROTATION_STEPS_KEY = QStringLiteral("Filter2 Wheel Rotation Steps");
static const QString FILTER2_WHEEL_POSITION_1_STEPS_KEY = QStringLiteral("Filter2 Wheel Position 1 Steps");
// The one entry in this group that describes how a wheel moves instead of giving a count of steps
// or positions.
static const QString FILTER_WHEEL_MOVES_WITHOUT_HOMING = QStringLiteral("Filter Wheel Moves Without Homing");
static const QString EM_FILTER_WHEEL_ROTATION_STEPS_KEY = QStringLiteral("EM Filter Wheel Rotation Steps");
static const QString EM_FILTER_WHEEL_POSITIONS_PER_WHEEL_KEY = QStringLiteral("EM Filter Wheel Positions Per Wheel");
static const QString EM_FILTER_WHEEL_POSITION_1_STEPS_KEY = QStringLiteral("EM Filter Wheel Position 1 Steps");
static const QString EM_FILTER2_WHEEL_ROTATION_STEPS_KEY = QStringLiteral("EM Filter2 Wheel Rotation Steps");
static const QString EM_FILTER2_WHEEL_POSITION_1_STEPS_KEY = QStringLiteral("EM Filter2 Wheel Position 1 Steps");
static const QString QZ_FILTER_WHEEL_ROTATION_STEPS_KEY = QStringLiteral("QZ Filter Wheel Rotation Steps");
static const QString QZ_FILTER_WHEEL_POSITIONS_PER_WHEEL_KEY = QStringLiteral("QZ Filter Wheel Positions per Wheel");
static const QString QZ_FILTER_WHEEL_POSITION_1_STEPS_KEY = QStringLiteral("QZ Filter Wheel Position 1 Steps");

// Shelf, stage, mirror and lens geometry
static const QString SHELF_STEPS_PER_MM_KEY = QStringLiteral("Shelf Steps per mm");
// Ends in lower-case "steps", unlike the wheel keys with "Steps". The value is a position in motor
// steps, whereas the key before it gives the scale between steps and millimetres.
static const QString SHELF_POSITION_LOAD_STEPS_KEY = QStringLiteral("Shelf Position Load steps");
static const QString LENS_FSTOP_8_STEPS_KEY = QStringLiteral("Lens fstop 8 steps");
// The text is just "Backlash steps" and names no axis; that it concerns the f-stop is visible only
// in the identifier. A backlash key for another axis would need a different text, or both would
// read the same entry.
static const QString FSTOP_BACKLASH_MOVE_STEPS = QStringLiteral("Backlash steps");
// Scale per millimetre, as for the shelf, while the X and Y motor scales below are per centimetre.
// The units differ by a factor of ten: 100 steps per mm is the same scale as 1000 steps per cm, so
// values cannot be exchanged between these keys without converting.
static const QString SCINTILLATOR_SLIDE_STEPS_PER_MM_KEY = QStringLiteral("Scintillator Slide Steps per mm");
static const QString SCINTILLATOR_SETUP_OFFSET_KEY = QStringLiteral("Scintillator Setup offset");
// "Xmotor" is one word here, whereas the shelf keys write "x-Motor" and the fluorescence keys "X
// Motor". These are three different key texts, and ignoring letter case does not make them equal.
static const QString X_MOTOR_CENTER = QStringLiteral("Xmotor Center");
static const QString Y_MOTOR_CENTER = QStringLiteral("Ymotor Center");
static const QString X_MOTOR_STEPS_PER_CM = QStringLiteral("Xmotor Steps per cm");
static const QString Y_MOTOR_STEPS_PER_CM = QStringLiteral("Ymotor Steps per cm");
static const QString MAX_STAGE_DISTANCE_CM = QStringLiteral("Max Stage Distance cm");
static const QString MIN_STAGE_DISTANCE_CM = QStringLiteral("Min Stage Distance cm");
// Unlike the maximum and minimum distances above, this text states no unit. Whoever reads the
// value has to know the unit from elsewhere.
static const QString MV_STAGE_DISTANCE = QStringLiteral("MV Stage Distance");
static const QString FULLSCALE_MOTOR_COUNTS_X = QStringLiteral("Full Scale Motor Counts x");
static const QString FULLSCALE_MOTOR_COUNTS_Y = QStringLiteral("Full Scale Motor Counts y");
// Home, center and extreme form a set of three per axis, with "center" in lower case. The readings
// belong to the potentiometer of one axis, so keep x values with x keys when scaling a position.
static const QString SHELF_X_POT_HOME = QStringLiteral("Shelf x-Pot Home");
static const QString SHELF_X_POT_CENTER = QStringLiteral("Shelf x-Pot center");
static const QString SHELF_X_POT_EXTREME = QStringLiteral("Shelf x-Pot Extreme");
static const QString SHELF_Y_POT_HOME = QStringLiteral("Shelf y-Pot Home");
static const QString SHELF_Y_POT_CENTER = QStringLiteral("Shelf y-Pot center");
static const QString SHELF_Y_POT_EXTREME = QStringLiteral("Shelf y-Pot Extreme");
// Drops the word "Motor" that the next key keeps: "Mirror Steps per revolution" but "Mirror Motor
// Steps per degree". Both state one kind of ratio in different units, since a revolution is 360
// degrees: 36000 steps per revolution equals 100 steps per degree. They are independent entries,
// and nothing in this header makes them agree.
static const QString MIRROR_MOTOR_STEPS_PER_REVOLUTION = QStringLiteral("Mirror Steps per revolution");
static const QString MIRROR_MOTOR_STEPS_PER_DEGREE = QStringLiteral("Mirror Motor Steps per degree");
// An angle in degrees, not a count of steps. It has to go through the steps-per-degree scale
// before it can be added to a motor position.
static const QString MIRROR_MOTOR_OFFSET_DEGREES = QStringLiteral("Mirror Offset degrees");
static const QString MULTIVIEW_KEEP_AWAY_ANGLE = QStringLiteral("Multiview keepaway angle");
// The rotation stage likewise has a scale per revolution and one per degree as separate entries,
// which describe the same motion only when the first is 360 times the second.
static const QString ROTATION_STAGE_STEPS_PER_REVOLUTION = QStringLiteral("Rotation stage steps per revolution");
static const QString ROTATION_STAGE_STEPS_PER_DEGREE = QStringLiteral("Rotation stage steps per degree");
// The digit in the identifier is written out as "zero" in the text. The value is a step position,
// so it is an offset in steps and not an angle.
static const QString ROTATION_STAGE_0_DEGREE_STEPS = QStringLiteral("Rotation stage zero degree steps");
// The unit is part of the text but not of the identifier: the shelf position is given in steps,
// not millimetres. The alignment position below follows the same pattern.
static const QString CT_SHELF_POSITION = QStringLiteral("CT Shelf Position steps");
static const QString ALIGNMENT_SHELF_POSITION = QStringLiteral("Alignment Shelf Position steps");
static const QString XRAY_ZOOM_LENS_MOTOR_STEPS = QStringLiteral("x-ray zoom lens motor steps");

// Camera, imaging defaults and lamps
static const QString CAMERA_CCD_TEMPERATURE_KEY = QStringLiteral("Camera CCD Temperature");
// The text speaks of the camera cooler, while the identifier mentions only a cooler utility.
// Search configuration files for "Enable Camera Cooler".
static const QString ENABLE_COOLER_UTILITY = QStringLiteral("Enable Camera Cooler");
// This key and the two after it differ in a single short word, "bin", "set" or "str". It is
// unrelated to the two binning keys below, despite the similar letters.
static const QString CAMERA_BIN_FILE_KEY = QStringLiteral("Camera bin File");
static const QString CAMERA_SET_FILE_KEY = QStringLiteral("Camera set File");
static const QString CAMERA_STR_FILE_KEY = QStringLiteral("Camera str File");
static const QString MOTOR_BOARD_TYPE_KEY = QStringLiteral("Motor Board Type");
static const QString IMAGE_TRANSPOSE_KEY = QStringLiteral("Image Transpose");
static const QString IMAGE_ROTATION_KEY = QStringLiteral("Image Rotation");
static const QString PHOTOGRAPHIC_FSTOP_KEY = QStringLiteral("Photographic fstop");
static const QString LUMINESCENT_FSTOP_KEY = QStringLiteral("Luminescent fstop");
static const QString PHOTOGRAPHIC_BINNING_KEY = QStringLiteral("Photographic binning");
static const QString LUMINESCENT_BINNING_KEY = QStringLiteral("Luminescent binning");
static const QString LIGHTING_SATURATION_COUNTS = QStringLiteral("Lighting Saturation Counts");
// The text reads "Ratio" where the identifier reads LEVEL. The photo level key that follows does
// say "Level", so the two values should not be assumed to share a scale.
static const QString MINIMUM_CONTRAST_LEVEL = QStringLiteral("Minimum Contrast Ratio");
static const QString MINIMUM_PHOTO_LEVEL = QStringLiteral("Minimum Photo Level");
static const QString PHOTO_EXPOSURE_FOV = QStringLiteral("Photo Exposure FOV");
static const QString FLUORESCENT_LAMP_HIGH_VOLTAGE_KEY = QStringLiteral("Fluorescent lamp high voltage");
static const QString FLUORESCENT_LAMP_LOW_VOLTAGE_KEY = QStringLiteral("Fluorescent lamp low voltage");
static const QString FLUORESCENCE_KIT_INSTALLED_KEY = QStringLiteral("Fluorescence kit installed");

// Accessories and capabilities
static const QString WQV24_AVAILABLE = QStringLiteral("WQV-24");
// The identifier names a capability, but the text is that of a motor-steps entry. Files therefore
// contain "Motor Steps for x-ray2 position c" and no wording about large animals, and the value
// under such a key reads as a step count, not as yes or no. Anyone tracing this capability in a
// configuration file has to search for the motor text.
static const QString LARGE_ANIMAL_CAPABLE = QStringLiteral("Motor Steps for x-ray2 position c");
static const QString REMOVABLE_FILTER_WHEEL_CAPABLE = QStringLiteral("Removable Filter Wheel Capable");
// Constants ending in _AVAILABLE do not share one wording: this one and the next end in "Support",
// the later ones in "Enabled", and the first of the group is a bare name. The text cannot be
// worked out from the identifier.
static const QString ZOOM_LENS_AVAILABLE = QStringLiteral("Zoom Lens Support");
static const QString VIC_AVAILABLE = QStringLiteral("VIC Support");
// A number to calculate with, in contrast to the support entry above it, so the presence of one
// says nothing about the value of the other.
static const QString VIC_CALIB_FACTOR = QStringLiteral("VIC Calibration Factor");
static const QString CARRELO_AVAILABLE = QStringLiteral("Carrelo Enabled");
static const QString SIDE_VIEW_MIRROR_AVAILABLE = QStringLiteral("Side View Mirror Enabled");
static const QString MOUSE_TRAY_AVAILABLE = QStringLiteral("Mouse Tray Enabled");
// Reads as a statement about an image taken, "x-rayed", and is a different key from the
// large-animal capability at the top of this group.
static const QString LARGE_ANIMAL_XRAY = QStringLiteral("Large animal x-rayed");

// X-ray and CT
static const QString XRAY_CONTROLLER_COM_PORT = QStringLiteral("Xray controller com port");
// The text omits the word SUBJECT of the identifier, as does the next one, and neither names a
// unit. The two distances should be read in the same unit before they are combined.
static const QString SUBJECT_CENTER_TO_SOURCE = QStringLiteral("Center to Source");
static const QString SUBJECT_CENTER_TO_DETECTOR = QStringLiteral("Center to Detector");
static const QString CT_SCALING_FACTOR = QStringLiteral("CT Scaling Factor");
static const QString CT_DETECTOR_SATURATION_VALUE = QStringLiteral("CT Detector Saturation value");
// An IP address is text with several separated parts, so this value must not be converted to a
// single number like the scaling factor or the saturation value.
static const QString GIGE_DETECTOR_IP_ADDRESS = QStringLiteral("GigE Detector IP Address");
// The unit is days, as the text says; compare it with an age in days and not with a difference in
// seconds. One day is 86400 seconds.
static const QString CT_REFERENCE_USABILITY_DAYS = QStringLiteral("CT Reference Usability Days");

// Motors: driver number, speeds F, R, S, H and soft limit
static const QString LENS_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Lens Motor Driver Number");
// Each speed has its own entry and differs from its siblings only in the last letter. The letter
// is part of the key, so a match that stops at "Speed" cannot tell the four apart.
static const QString LENS_MOTOR_SPEED_F_KEY = QStringLiteral("Lens Motor Speed F");
static const QString LENS_MOTOR_SPEED_R_KEY = QStringLiteral("Lens Motor Speed R");
static const QString LENS_MOTOR_SPEED_S_KEY = QStringLiteral("Lens Motor Speed S");
static const QString LENS_MOTOR_SPEED_H_KEY = QStringLiteral("Lens Motor Speed H");
// Soft-limit texts follow no single pattern. This one says "Lens Position", the f-stop key below
// says "Lens fstop" with neither "Position" nor "Motor", and the mirror key says "Mirror Motor". A
// key assembled from a motor's name plus a fixed ending would miss some of them, so use the
// constants.
static const QString LENS_POSITION_SOFT_LIMIT_KEY = QStringLiteral("Lens Position Soft Limit");
static const QString LENS_FSTOP_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Lens fstop Motor Driver Number");
static const QString LENS_FSTOP_MOTOR_SPEED_F_KEY = QStringLiteral("Lens fstop Motor Speed F");
static const QString LENS_FSTOP_MOTOR_SPEED_R_KEY = QStringLiteral("Lens fstop Motor Speed R");
static const QString LENS_FSTOP_MOTOR_SPEED_S_KEY = QStringLiteral("Lens fstop Motor Speed S");
static const QString LENS_FSTOP_MOTOR_SPEED_H_KEY = QStringLiteral("Lens fstop Motor Speed H");
static const QString LENS_FSTOP_SOFT_LIMIT_KEY = QStringLiteral("Lens fstop Soft Limit");
static const QString FILTER_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Filter Motor Driver Number");
static const QString FILTER_MOTOR_SPEED_F_KEY = QStringLiteral("Filter Motor Speed F");
static const QString FILTER_MOTOR_SPEED_R_KEY = QStringLiteral("Filter Motor Speed R");
static const QString FILTER_MOTOR_SPEED_S_KEY = QStringLiteral("Filter Motor Speed S");
static const QString FILTER_MOTOR_SPEED_H_KEY = QStringLiteral("Filter Motor Speed H");
static const QString FILTER_POSITION_SOFT_LIMIT_KEY = QStringLiteral("Filter Position Soft Limit");
static const QString EM_FILTER_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("EM Filter Motor Driver Number");
static const QString EM_FILTER_MOTOR_SPEED_F_KEY = QStringLiteral("EM Filter Motor Speed F");
static const QString EM_FILTER_MOTOR_SPEED_R_KEY = QStringLiteral("EM Filter Motor Speed R");
static const QString EM_FILTER_MOTOR_SPEED_S_KEY = QStringLiteral("EM Filter Motor Speed S");
static const QString EM_FILTER_MOTOR_SPEED_H_KEY = QStringLiteral("EM Filter Motor Speed H");
static const QString EM_FILTER_POSITION_SOFT_LIMIT_KEY = QStringLiteral("EM Filter Position Soft Limit");
// The two second filter wheels have a driver number but no speed or soft-limit keys of their own
// here. Code that loops over motors and expects a full set of six keys has to allow for that.
static const QString FILTER2_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Filter2 Motor Driver Number");
static const QString EM_FILTER2_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("EM Filter2 Motor Driver Number");
static const QString EX_FILTER_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("EX Filter Motor Driver Number");
static const QString EX_FILTER_MOTOR_SPEED_F_KEY = QStringLiteral("EX Filter Motor Speed F");
static const QString EX_FILTER_MOTOR_SPEED_R_KEY = QStringLiteral("EX Filter Motor Speed R");
static const QString EX_FILTER_MOTOR_SPEED_S_KEY = QStringLiteral("EX Filter Motor Speed S");
static const QString EX_FILTER_MOTOR_SPEED_H_KEY = QStringLiteral("EX Filter Motor Speed H");
static const QString EX_FILTER_POSITION_SOFT_LIMIT_KEY = QStringLiteral("EX Filter Position Soft Limit");
// The QZ motor has a driver number and four speeds, but this vocabulary holds no soft-limit key
// for it.
static const QString QZ_FILTER_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("QZ Filter Motor Driver Number");
static const QString QZ_FILTER_MOTOR_SPEED_F_KEY = QStringLiteral("QZ Filter Motor Speed F");
static const QString QZ_FILTER_MOTOR_SPEED_R_KEY = QStringLiteral("QZ Filter Motor Speed R");
static const QString QZ_FILTER_MOTOR_SPEED_S_KEY = QStringLiteral("QZ Filter Motor Speed S");
static const QString QZ_FILTER_MOTOR_SPEED_H_KEY = QStringLiteral("QZ Filter Motor Speed H");
static const QString SHELF_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Shelf Motor Driver Number");
static const QString SHELF_MOTOR_SPEED_F_KEY = QStringLiteral("Shelf Motor Speed F");
static const QString SHELF_MOTOR_SPEED_R_KEY = QStringLiteral("Shelf Motor Speed R");
static const QString SHELF_MOTOR_SPEED_S_KEY = QStringLiteral("Shelf Motor Speed S");
static const QString SHELF_MOTOR_SPEED_H_KEY = QStringLiteral("Shelf Motor Speed H");
static const QString SHELF_POSITION_SOFT_LIMIT_KEY = QStringLiteral("Shelf Position Soft Limit");
static const QString SHELF_X_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Shelf x-Motor Driver Number");
static const QString SHELF_X_MOTOR_SPEED_F_KEY = QStringLiteral("Shelf x-Motor Speed F");
static const QString SHELF_X_MOTOR_SPEED_R_KEY = QStringLiteral("Shelf x-Motor Speed R");
static const QString SHELF_X_MOTOR_SPEED_S_KEY = QStringLiteral("Shelf x-Motor Speed S");
static const QString SHELF_X_MOTOR_SPEED_H_KEY = QStringLiteral("Shelf x-Motor Speed H");
// The axis moves to the front here: the speeds start with "Shelf x-Motor", the limit with "x-Shelf
// Motor". Collecting the keys of this axis by the prefix "Shelf x-" finds the driver number and
// the speeds but not the limit.
static const QString SHELF_X_POSITION_SOFT_LIMIT_KEY = QStringLiteral("x-Shelf Motor Soft Limit");
static const QString SHELF_Y_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Shelf y-Motor Driver Number");
static const QString SHELF_Y_MOTOR_SPEED_F_KEY = QStringLiteral("Shelf y-Motor Speed F");
static const QString SHELF_Y_MOTOR_SPEED_R_KEY = QStringLiteral("Shelf y-Motor Speed R");
static const QString SHELF_Y_MOTOR_SPEED_S_KEY = QStringLiteral("Shelf y-Motor Speed S");
static const QString SHELF_Y_MOTOR_SPEED_H_KEY = QStringLiteral("Shelf y-Motor Speed H");
static const QString SHELF_Y_POSITION_SOFT_LIMIT_KEY = QStringLiteral("y-Shelf Motor Soft Limit");
static const QString SCINTILLATOR_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Scintillator Motor Driver Number");
static const QString SCINTILLATOR_MOTOR_SPEED_F_KEY = QStringLiteral("Scintillator Motor Speed F");
static const QString SCINTILLATOR_MOTOR_SPEED_R_KEY = QStringLiteral("Scintillator Motor Speed R");
static const QString SCINTILLATOR_MOTOR_SPEED_S_KEY = QStringLiteral("Scintillator Motor Speed S");
static const QString SCINTILLATOR_MOTOR_SPEED_H_KEY = QStringLiteral("Scintillator Motor Speed H");
static const QString SCINTILLATOR_SOFT_LIMIT_KEY = QStringLiteral("Scintillator Soft Limit");
// "Scintillator" and "Scintillator Slide" are separate motors with separate sets of keys. The
// shorter name is a prefix of the longer one, so filtering by "Scintillator" alone returns both
// sets.
static const QString SCINTILLATOR_SLIDE_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Scintillator Slide Motor Driver Number");
static const QString SCINTILLATOR_SLIDE_MOTOR_SPEED_F_KEY = QStringLiteral("Scintillator Slide Motor Speed F");
static const QString SCINTILLATOR_SLIDE_MOTOR_SPEED_R_KEY = QStringLiteral("Scintillator Slide Motor Speed R");
static const QString SCINTILLATOR_SLIDE_MOTOR_SPEED_S_KEY = QStringLiteral("Scintillator Slide Motor Speed S");
static const QString SCINTILLATOR_SLIDE_MOTOR_SPEED_H_KEY = QStringLiteral("Scintillator Slide Motor Speed H");
static const QString SCINTILLATOR_SLIDE_POSITION_SOFT_LIMIT_KEY = QStringLiteral("Scintillator Slide Position Soft Limit");
// TURNTABLE in the identifiers corresponds to "Rotation Stage" in the texts. The geometry keys
// further up use ROTATION_STAGE in their identifiers and "Rotation stage" in their texts, so a
// search by identifier finds only part of the rotation stage keys.
static const QString TURNTABLE_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Rotation Stage Motor Driver Number");
static const QString TURNTABLE_MOTOR_SPEED_F_KEY = QStringLiteral("Rotation Stage Motor Speed F");
static const QString TURNTABLE_MOTOR_SPEED_R_KEY = QStringLiteral("Rotation Stage Motor Speed R");
static const QString TURNTABLE_MOTOR_SPEED_S_KEY = QStringLiteral("Rotation Stage Motor Speed S");
static const QString TURNTABLE_MOTOR_SPEED_H_KEY = QStringLiteral("Rotation Stage Motor Speed H");
static const QString TURNTABLE_SOFT_LIMIT_KEY = QStringLiteral("Rotation Stage Soft Limit");
static const QString MIRROR_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Mirror Motor Driver Number");
static const QString MIRROR_MOTOR_SPEED_F_KEY = QStringLiteral("Mirror Motor Speed F");
static const QString MIRROR_MOTOR_SPEED_R_KEY = QStringLiteral("Mirror Motor Speed R");
static const QString MIRROR_MOTOR_SPEED_S_KEY = QStringLiteral("Mirror Motor Speed S");
static const QString MIRROR_MOTOR_SPEED_H_KEY = QStringLiteral("Mirror Motor Speed H");
static const QString MIRROR_MOTOR_SOFT_LIMIT_KEY = QStringLiteral("Mirror Motor Soft Limit");
// This text is a complete prefix of the four speed keys that follow: adding " F" gives "Mirror
// Rotation Motor Driver Number F". A prefix match for the driver number could return a speed
// instead, so the full key must be equal. The group has no soft-limit key.
static const QString MIRROR_ROTATION_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Mirror Rotation Motor Driver Number");
static const QString MIRROR_ROTATION_MOTOR_SPEED_F_KEY = QStringLiteral("Mirror Rotation Motor Driver Number F");
static const QString MIRROR_ROTATION_MOTOR_SPEED_R_KEY = QStringLiteral("Mirror Rotation Motor Driver Number R");
static const QString MIRROR_ROTATION_MOTOR_SPEED_S_KEY = QStringLiteral("Mirror Rotation Motor Driver Number S");
static const QString MIRROR_ROTATION_MOTOR_SPEED_H_KEY = QStringLiteral("Mirror Rotation Motor Driver Number H");
// "Motor" is capitalised here but not in the speed and limit keys of the same axis. A
// case-sensitive prefix taken from this text would miss those five keys; the Y axis below is built
// the same way.
static const QString FLUORESCENCE_X_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Fluorescence X Motor Driver Number");
static const QString FLUORESCENCE_X_MOTOR_SPEED_F_KEY = QStringLiteral("Fluorescence X motor Speed F");
static const QString FLUORESCENCE_X_MOTOR_SPEED_R_KEY = QStringLiteral("Fluorescence X motor Speed R");
static const QString FLUORESCENCE_X_MOTOR_SPEED_S_KEY = QStringLiteral("Fluorescence X motor Speed S");
static const QString FLUORESCENCE_X_MOTOR_SPEED_H_KEY = QStringLiteral("Fluorescence X motor Speed H");
static const QString FLUORESCENCE_X_POSITION_SOFT_LIMIT_KEY = QStringLiteral("Fluorescence X motor Soft Limit");
static const QString FLUORESCENCE_Y_MOTOR_DRIVER_NUMBER_KEY = QStringLiteral("Fluorescence Y Motor Driver Number");
static const QString FLUORESCENCE_Y_MOTOR_SPEED_F_KEY = QStringLiteral("Fluorescence Y motor Speed F");
static const QString FLUORESCENCE_Y_MOTOR_SPEED_R_KEY = QStringLiteral("Fluorescence Y motor Speed R");
static const QString FLUORESCENCE_Y_MOTOR_SPEED_S_KEY = QStringLiteral("Fluorescence Y motor Speed S");
static const QString FLUORESCENCE_Y_MOTOR_SPEED_H_KEY = QStringLiteral("Fluorescence Y motor Speed H");
static const QString FLUORESCENCE_Y_POSITION_SOFT_LIMIT_KEY = QStringLiteral("Fluorescence Y motor Soft Limit");
