/*
 * Gives code its fixed texts by name and, for ordered sets, in arrays read by index; it holds data
 * and no functions. The parts are tied together by value alone: a section constant names a section
 * whose keys stand in an array further down, and equal texts are repeated as separate literals, so
 * a changed spelling must be carried to its twins by hand. The arrays state their length: one
 * element too many fails to compile, while a dropped one shifts the later indices and leaves an
 * empty QString at the end. Constants are built from top to bottom.
 */
#pragma once
/// \brief The written vocabulary of the system's files: file, folder, section and key names.
///
/// Every reader and writer of the sectioned records, index files and preference files takes its
/// texts from here, so that all deliverables spell the formats alike. Each text is written into a
/// file character for character as it stands here, odd spellings and trailing blanks included.
///
/// The texts have internal linkage: every translation unit that includes this header builds its
/// own copy when its deliverable loads and releases it at exit. Compare texts, never addresses.

#include <QString>

namespace PLConstants {

// Product, maker, platform and line end
static const QString PARENT_FOLDER = QStringLiteral("/../");
// A bare folder name without separators; code that joins it into a path has to supply the slashes
// on both sides.
static const QString OLD_PROJECTPATH_FOLDER = QStringLiteral("Brennock Life Sciences");
// MAC_APPLICATION_REGISTRY_PATH spells this name out again in its own literal, once as a folder
// and once in lower case inside the file name, so a change here does not reach that path.
static const QString COMPANY_NAME = QStringLiteral("Morvane");
// Also the first word of OLD_USERLABELSET_DEFAULT_SECTIONNAME, which is a literal of its own and
// does not follow a change made here.
static const QString OLD_COMPANY_NAME = QStringLiteral("Vardel");
// Begins with the whole of APPLICATION_NAME, so a startsWith or contains test for the current name
// also accepts this older one. Compare the full text to tell the two apart.
static const QString OLD_APPLICATION_NAME = QStringLiteral("Helvix 3D Analysis");
// DEFAULT_TAG_NAME repeats this text, and USERLABELSET_DEFAULT_SECTIONNAME and HELVIXVERSION_KEY
// begin with it. None of them is derived from this constant, so files keep their old keys if only
// this line changes.
static const QString APPLICATION_NAME = QStringLiteral("Helvix");
// Starts at the root and ends without a slash. It has to stay above MAC_APPLICATION_REGISTRY_PATH,
// which reads it while the constants are being built; in the other order that path would be joined
// from a string not yet constructed.
static const QString MAC_APPLICATION_SUPPORT_PATH = QStringLiteral("/Library/Application Support");
// Joined when the program loads, not at compile time, so unlike the plain literals each including
// translation unit allocates memory for its copy. The second part brings the leading slash that
// the first one lacks.
static const QString MAC_APPLICATION_REGISTRY_PATH =
    MAC_APPLICATION_SUPPORT_PATH + QStringLiteral("/Morvane/Helvix/com.morvane.Helvix.plist");
// Equal to APPLICATION_NAME today but independent of it: a tag already stored under this text
// would no longer match if the two were tied together and the application name changed.
static const QString DEFAULT_TAG_NAME = QStringLiteral("Helvix");
// Two characters, carriage return then line feed, on every platform. Write it through a device
// opened without QIODevice::Text: on Windows text mode expands the line feed once more, and "\r\n"
// would reach the disk as "\r\r\n".
static const QString STR_NEWLINE = QStringLiteral("\r\n");

// Record, index and preference file names
static const QString SEQUENCEINFO_FILENAME = QStringLiteral("SequenceInfo.txt");
// ANALYZED_CLICKINFO_FILENAME ends with this same text, so an endsWith test on a path accepts both
// files. Compare the complete file name instead.
static const QString CLICKINFO_FILENAME = QStringLiteral("ClickInfo.txt");
// The text follows the user label names and not the constant's own name; search for the text when
// looking for the file on disk.
static const QString LABELDATASET_FILENAME = QStringLiteral("UserLabelNames.txt");
// Includes the dot, so it can be appended directly to a base name. QFileInfo::suffix() returns
// "txt" without the dot and never equals this text.
static const QString TEXTFILE_EXTENSION = QStringLiteral(".txt");
static const QString BKGSUMMARY_TXT_FILENAME = QStringLiteral("BkgSummary.txt");
// Differs from FLINDEX_TXT_FILENAME in the first letter only, and "index" is in lower case in
// both, which matters on a case-sensitive file system.
static const QString SLINDEX_TXT_FILENAME = QStringLiteral("SLindex.txt");
static const QString FLINDEX_TXT_FILENAME = QStringLiteral("FLindex.txt");
// Shares the stem "Bkg" with BKGSUMMARY_TXT_FILENAME, so a pattern such as "Bkg*.txt" finds both
// files.
static const QString BKGINFO_TXT_FILENAME = QStringLiteral("BkgInfo.txt");
// CLICKINFO_FILENAME with a word in front. Test for this longer name first where a file is
// classified by the end of its path.
static const QString ANALYZED_CLICKINFO_FILENAME = QStringLiteral("AnalyzedClickInfo.txt");

// Image file names
static const QString BLEMISH_TIF_FILENAME = QStringLiteral("Blemish.tif");
// Joined with a hyphen, not an underscore. The pattern "Blemish*.tif" finds this file as well as
// BLEMISH_TIF_FILENAME.
static const QString BLEMISH_PHOTO_TIF_FILENAME = QStringLiteral("Blemish-photo.tif");
// A different file from READBIAS_TIF_FILENAME: "ReadBiasMean.tif" and "readbias.tif" stay distinct
// even when case is ignored, but a case-insensitive search for "readbias*" returns both.
static const QString READBIASMEAN_TIF_FILENAME = QStringLiteral("ReadBiasMean.tif");
// Not to be mixed up with READSIGMA_TIF_FILENAME, whose text is "readsigma.tif", without "Bias".
static const QString READBIASSIGMA_TIF_FILENAME = QStringLiteral("ReadBiasSigma.tif");
static const QString DARKCHARGEIMAGE_TIF_FILENAME = QStringLiteral("DarkChargeImage.tif");
// Lower case throughout, like the section name in READBIAS_IMAGE_SECTION. The two texts share the
// word "readbias" but are kept separately.
static const QString READBIAS_TIF_FILENAME = QStringLiteral("readbias.tif");
static const QString READSIGMA_TIF_FILENAME = QStringLiteral("readsigma.tif");
static const QString BACKGROUND_TIF_FILENAME = QStringLiteral("background.tif");
// FLUORESCENT_REFERENCE_TIF_FILENAME ends with this text, so "fluorescentreference.tif" also
// passes an endsWith test for "reference.tif".
static const QString STUCTURE_REFERENCE_TIF_FILENAME = QStringLiteral("reference.tif");
static const QString STRUCTURE_TIF_FILENAME = QStringLiteral("structure.tif");
static const QString LUMINESCENT_TIF_FILENAME = QStringLiteral("luminescent.tif");
// One word without a separator. It contains the whole of STUCTURE_REFERENCE_TIF_FILENAME at its
// end, so whole names have to be compared.
static const QString FLUORESCENT_REFERENCE_TIF_FILENAME = QStringLiteral("fluorescentreference.tif");
// From here to the end of the image names the extension is in capitals. QString comparison is
// case-sensitive by default, so a check for ".tif" misses "FluorescentAdptBkg.TIF" unless
// Qt::CaseInsensitive is passed.
static const QString ADAPTIVEFLRBKG_TIF_FILENAME = QStringLiteral("FluorescentAdptBkg.TIF");
static const QString MIRROR_ROI_PHOTO_MASK_TIF_FILENAME = QStringLiteral("MirrorROIPhotoMask.TIF");
// The letter follows the stem directly, giving "luminescentA.TIF". Both the letter and the capital
// extension set it apart from LUMINESCENT_TIF_FILENAME, and a case-sensitive pattern
// "luminescent*.tif" does not find it.
static const QString LUMINESCENT_A_TIF = QStringLiteral("luminescentA.TIF");
static const QString LUMINESCENT_B_TIF = QStringLiteral("luminescentB.TIF");

// Folder names
static const QString USERPREFERENCES_FOLDERNAME = QStringLiteral("profiles");
// A prefix, not a full folder name: the trailing blank separates "ROIs for" from whatever is
// appended. Trimming it would make "ROIs for X" into "ROIs forX", and folders already on disk
// would no longer match.
static const QString ROIFOLDERIDENTIFIER = QStringLiteral("ROIs for ");
// The folder text is "Background", not a form of the constant's name. The same word is also a key
// in strGraphSectionKeys, where it has nothing to do with a folder.
static const QString DARKCHARGE_FOLDER = QStringLiteral("Background");
static const QString SLREFERENCE_FOLDER = QStringLiteral("SLReference");
static const QString FLREFERENCE_FOLDER = QStringLiteral("FLReference");
// Contains a blank and ends with the text of DARKCHARGE_FOLDER, so a path ending in "Auto
// Background" also passes an endsWith test for "Background". Include the separator in such a test.
static const QString AUTOBACKGROUND_FOLDER = QStringLiteral("Auto Background");
static const QString EMFILTERS = QStringLiteral("emfilters");
// A general folder name; the matching section inside the extension data is
// CAMERA_INFO_EXTENSION_SECTION_KEY.
static const QString CAMERA_INFO_EXTENSION_FOLDER = QStringLiteral("config");
static const QString AOICORRDB_FOLDER = QStringLiteral("AOICorrDB");
// Equal to the stem of BLEMISH_TIF_FILENAME, so a path may hold the word twice, as folder and as
// file.
static const QString BLEMISH_FOLDER = QStringLiteral("Blemish");
static const QString ORGAN_FOLDER = QStringLiteral("organs");
static const QString DATABASE_FOLDER = QStringLiteral("database");
static const QString LOG_FOLDER = QStringLiteral("log");
static const QString W9_FOLDER = QStringLiteral("W9TempFolder");
static const QString PHOTODENSITY_MAP_FOLDER = QStringLiteral("PhotoDensityMap");
// The folder on disk is called "Usage", so a search for the constant's words will not find it
// there.
static const QString HX_USER_STAT_FOLDER = QStringLiteral("Usage");

// Section names, section values and section-name prefixes
static const QString USERPASS_SECTION_KEY = QStringLiteral("User Password");
// Written as one word. SEQUENCEINFO_CLICKNUMBERKEY has the same text, while CLICKINFO_BROWSEKEY is
// "Click Number" with a blank and does not compare equal to either.
static const QString CLICKNUMBER_KEY = QStringLiteral("ClickNumber");
// Names the section whose keys are in strGraphSectionKeys with defaults at the same index in
// strGraphSectionValues: index 7 gives "Gamma" and "1.5", index 13 "Color Table Min" and "-1". A
// sequence record uses strSeqGraphSectionKeys instead, in another order: "Brightness" is element 6
// in the first array and element 0 in the sequence one, so an index from one must not be used in
// the other.
static const QString GRAPHCONTROLS_SECTION_KEY = QStringLiteral("Graph Controls");
// Same text as SEQUENCEINFO_USER_LABEL_NAME_SET_KEY and as strClickPalleteSection[0]. All three
// have to change together or a section written under one will not be found under another.
static const QString USERLABELSET_SECTION_KEY = QStringLiteral("User Label Name Set");
// Names the default set, whose sixteen keys stand in strUserLabelSetKeys. Since it is stored as
// text, files that carry OLD_USERLABELSET_DEFAULT_SECTIONNAME do not match it.
static const QString USERLABELSET_DEFAULT_SECTIONNAME = QStringLiteral("Helvix Universal");
// Differs from the current default name in the first word only; both end in " Universal". Code
// that has to accept either name must test for both.
static const QString OLD_USERLABELSET_DEFAULT_SECTIONNAME = QStringLiteral("Vardel Universal");
// ANALYSISUSERINPUT_SECTION_KEY ends with this text, so a contains test on a header line cannot
// tell the two sections apart.
static const QString USERINPUT_SECTION_KEY = QStringLiteral("User Input");
// The longer of the two user-input names; test for it before USERINPUT_SECTION_KEY where only part
// of a line is compared.
static const QString ANALYSISUSERINPUT_SECTION_KEY = QStringLiteral("Analysis User Input");
// Repeated as strClickPalleteSection[9], which has to keep the same spelling for the palette to
// select this section.
static const QString CAMERAINFO_SECTION_KEY = QStringLiteral("Camera System Info");
static const QString CAMERA_INFO_EXTENSION_SECTION_KEY = QStringLiteral("Extension Info");
static const QString GRAPHCONTROLS_SECTION_VALUE = QStringLiteral("");
// Three asterisks and one blank, put directly before a section name.
// COMPLETE_PREFERENCEUSERINPUT_KEY shows a whole header line: this prefix, "User Input", a colon,
// a tab and the value. Dropping the blank would give "***User Input", which no longer equals that
// line.
static const QString SECTIONKEY_PREFIX = QStringLiteral("*** ");
// SEQUENCEINFO_BROWSEKEY begins with this word, so a startsWith test for "Sequence" is also true
// for "Sequence ID".
static const QString SEQUENCEINFO_KEY = QStringLiteral("Sequence");
// The plural of SEQUENCEINFO_CLICKNUMBERKEY by one letter. It is also the start of
// CLICKNUMBER_IN_SEQUENCE_KEY, so matching by prefix confuses all three.
static const QString SEQUENCEINFO_CLICK_NUMBERS_KEY = QStringLiteral("ClickNumbers");
// Same text as USERINPUT_SECTION_KEY, held apart under a name for sequence records.
static const QString SEQUENCEINFO_USERINPUT_KEY = QStringLiteral("User Input");
// Same text as USERLABELSET_SECTION_KEY; a change to one has to be made to both.
static const QString SEQUENCEINFO_USER_LABEL_NAME_SET_KEY = QStringLiteral("User Label Name Set");
// A complete header line rather than a bare name: SECTIONKEY_PREFIX, the text of
// USERINPUT_SECTION_KEY, a colon, a tab and "(User Profile)". It already carries the prefix, so
// adding SECTIONKEY_PREFIX again would start the line with "*** *** ". It is a single literal and
// does not follow changes to its parts.
static const QString COMPLETE_PREFERENCEUSERINPUT_KEY = QStringLiteral("*** User Input:\t(User Profile)");
// Repeated as strClickPalleteSection[15]; INFUSIONINFO_SECTION_KEY is element 16 of the same
// array.
static const QString KINETICINFO_SECTION_KEY = QStringLiteral("Kinetic Info");
static const QString INFUSIONINFO_SECTION_KEY = QStringLiteral("Infusion Info");
// A prefix that ends in a blank, ready for a suffix. Compare with startsWith, since equality holds
// only for the bare prefix, and do not trim it before use.
static const QString ROIFILESECTIONTAGINUSERFILE = QStringLiteral("ROI File ");
// The keys of a single ROI are in strROISectionValues, which holds key names despite its own name.
// This text also ends KINROI_SECTION_KEY and begins ROIFOLDERIDENTIFIER, so a partial match is
// ambiguous.
static const QString ROI_SECTION_KEY = QStringLiteral("ROIs");
// Contains the whole of ROI_SECTION_KEY; check this name first, or compare whole names, when
// sorting sections.
static const QString KINROI_SECTION_KEY = QStringLiteral("Kinetic ROIs");
static const QString TAG_SECTION_KEY = QStringLiteral("Tags");
static const QString COMMENT_SECTION_KEY = QStringLiteral("Comments");
// Ends in a blank, unlike USER_PREFERENCE_SETTINGS_TISSUE_PROPS_KEY, which has the same words
// without it. The two do not compare equal, and trimming a header line before comparing it with
// this constant makes the match fail.
static const QString TISSUE_PROPERTIES = QStringLiteral("Tissue Properties ");
// Ends in a blank like TISSUE_PROPERTIES, so it serves as the front part of a longer section name.
static const QString SOURCE_MODEL = QStringLiteral("Source Model ");
// The section takes its keys from strCTSectionKeys, which has no array of defaults beside it,
// unlike strGraphSectionKeys.
static const QString CT_ACQUISITION_SECTION_KEY = QStringLiteral("CT Acquisition Parameters");
static const QString CT_ACQUISITION_SECTION_VALUE = QStringLiteral("");
static const QString RESTORE_RESULTS_SECTION_KEY = QStringLiteral("Restore Results");
static const QString RESTORE_RESULTS_SECTION_VALUE = QStringLiteral("");

// Image section names
static const QString LUMINESCENT_IMAGE_SECTION = QStringLiteral("luminescent image");
// The section says "photographic", not "photograph". It equals strClickPalleteSection[2].
static const QString PHOTOGRAPH_IMAGE_SECTION = QStringLiteral("photographic image");
// Lower-case "x", as in strClickPalleteSection[14]. Keys such as "X-ray tube voltage" in
// strClickInfoKeys have a capital, so one spelling cannot be searched for in place of the other.
static const QString XRAY_IMAGE_SECTION = QStringLiteral("x-ray image");
static const QString STRUCTURE_IMAGE_SECTION = QStringLiteral("structure image");
// "readbiasonly image" in strClickPalleteSection also begins with "readbias"; match the full name
// to keep the two sections apart.
static const QString READBIAS_IMAGE_SECTION = QStringLiteral("readbias image");
// Not equal to strClickPalleteSection[10], which has an extra "b". Text taken from that array does
// not find a section written under this constant.
static const QString READSIGMA_IMAGE_SECTION = QStringLiteral("readsigma image");
// Written with capitals, unlike most image section names. strClickPalleteSection[12] is
// "fluorescent bkg image", a different and shorter text that this one contains once case is
// ignored.
static const QString ADAPTIVE_FLUORESCENT_BKG_IMAGE_SECTION = QStringLiteral("Adaptive Fluorescent Bkg Image");
// strClickPalleteSection[18] is "Blemish Image"; the two differ in case only, so they match with
// Qt::CaseInsensitive but not with operator==.
static const QString BLEMISH_IMAGE_SECTION = QStringLiteral("blemish image");
// The letter stands between the two words, so "luminescent A image" does not contain
// LUMINESCENT_IMAGE_SECTION and a search for the plain section passes it by. The same holds for
// the B section.
static const QString LUMINESCENT_A_SECTION_KEY = QStringLiteral("luminescent A image");
static const QString LUMINESCENT_B_SECTION_KEY = QStringLiteral("luminescent B image");

// Keys
static const QString USERID_KEY = QStringLiteral("User ID");
static const QString RECALIBRATION_COUNT_KEY = QStringLiteral("Recalibration Count");
// Same text as strClickInfoKeys[4]. The two limit keys that follow share its first two words, so
// "Read Bias" alone does not identify a key.
static const QString READ_BIAS_LEVEL_KEY = QStringLiteral("Read Bias Level");
// Forms a range with READ_BIAS_UPPER_LIMIT_KEY; read and write the two together.
static const QString READ_BIAS_LOWER_LIMIT_KEY = QStringLiteral("Read Bias Lower Limit");
static const QString READ_BIAS_UPPER_LIMIT_KEY = QStringLiteral("Read Bias Upper Limit");
// The stored key contains the word "Outlier", which the constant's name leaves out. "Dark Charge"
// is two words here but one in DARKCHARGE_ALT_PATH.
static const QString DARK_CHARGE_LIMIT_KEY = QStringLiteral("Dark Charge Outlier Limit");
static const QString PHOTO_IMG_SATURATION_LEVEL = QStringLiteral("Photo Image Saturation Level");
// The stored key is "Displayed Key Choices"; nothing in the constant's name hints at that text, so
// search files by the text.
static const QString USERINPUT_MUST_KEY = QStringLiteral("Displayed Key Choices");
static const QString IGORWAVE_KEY = QStringLiteral("Igor Wave Note");
// Equal to CLICKNUMBER_KEY but a literal of its own; keep the two alike.
static const QString SEQUENCEINFO_CLICKNUMBERKEY = QStringLiteral("ClickNumber");
static const QString SEQUENCEINFO_BROWSEKEY = QStringLiteral("Sequence ID");
// Begins with CLICKNUMBER_KEY. A line reader that matches keys by startsWith has to include the
// delimiter after the key, or it takes this line for a plain click number.
static const QString CLICKNUMBER_INDEX_KEY = QStringLiteral("ClickNumber Index");
static const QString CLICKNUMBER_IN_SEQUENCE_KEY = QStringLiteral("ClickNumbers in Sequence");
static const QString UAC_FIRMWARE_VERSION_KEY = QStringLiteral("UAC Firmware Version");
// Has a blank between the words, unlike CLICKNUMBER_KEY. Looking up one text never finds an entry
// stored under the other.
static const QString CLICKINFO_BROWSEKEY = QStringLiteral("Click Number");
// Ends with the text of USERLABELSET_SECTION_KEY, so a contains search for that section name also
// stops at this key.
static const QString CHOSENLABELNAME_KEY = QStringLiteral("Chosen User Label Name Set");
static const QString DEFAULTCALIBRATION_KEY = QStringLiteral("Preferred calibration");
static const QString DISPLAYTYPE_KEY = QStringLiteral("Display Type");
static const QString CLICKINFOTYPE_KEY = QStringLiteral("ClickInfoType");
// The application's name is part of the literal. Deriving it from APPLICATION_NAME would change
// the key whenever the name changes, and existing records would lose their version entry.
static const QString HELVIXVERSION_KEY = QStringLiteral("Helvix Version");
static const QString ACQUIREDFROMFILE_KEY = QStringLiteral("Acquired From File");
// The stored key speaks of changes since saving, not of a file; the constant's name resembles
// ACQUIREDFROMFILE_KEY but the texts share no word.
static const QString MODIFIEDFROMFILE_KEY = QStringLiteral("Modified Since Saved");
// Ends in a blank, so something appended to it stays separate from the word. A reader that trims
// its keys first will not match this text.
static const QString COMMENTLINE_KEY = QStringLiteral("CommentLine ");
// Repeated as strImagingParams[7], the last entry offered in the sequence window; the two
// spellings have to agree.
static const QString MOUSE_SPINNER_ANGLE = QStringLiteral("QRT-2 Angle");
// Same text as strClickInfoKeys[56].
static const QString IMAGINGMODE_KEY = QStringLiteral("Imaging Mode");
// Same text as strClickInfoKeys[27]. In strBrowseImage_NameKeyPairs it is the key of pair 10,
// elements 20 and 21, whose column is headed "Illumination Mode", so the user sees a different
// name from the one in the file.
static const QString IMAGE_SUBTYPE_KEY = QStringLiteral("Image Subtype");
// The start of FLUORESCENCE_LEVEL_STRING_KEY, so a prefix match returns either key. They are
// elements 28 and 29 of strClickInfoKeys.
static const QString FLUORESCENCE_LEVEL_KEY = QStringLiteral("Fluorescence level");
static const QString FLUORESCENCE_LEVEL_STRING_KEY = QStringLiteral("Fluorescence level string");
static const QString KINETIC_OPERN_KEY = QStringLiteral("Kinetic Operation");
static const QString KINETIC_IMAGE_KEY = QStringLiteral("Kinetic ClickNumber");
// The stored key says "Operation" where the constant says RESULT.
static const QString IMAGEMATH_RESULT_KEY = QStringLiteral("Image Math Operation");
// Lower-case "k" in the text, although the constant's name is in capitals; a case-sensitive lookup
// for "Image Math K" fails.
static const QString IMAGEMATH_K_KEY = QStringLiteral("Image Math k");
// This key, the B and photo keys below and KINETIC_IMAGE_KEY all end in "ClickNumber", so matching
// by the end of the key cannot tell them from CLICKNUMBER_KEY.
static const QString IMAGEMATH_A_CLICK_KEY = QStringLiteral("Image Math A ClickNumber");
static const QString IMAGEMATH_B_CLICK_KEY = QStringLiteral("Image Math B ClickNumber");
static const QString IMAGEMATH_PHOTO_CLICK_KEY = QStringLiteral("Image Math Photo ClickNumber");
static const QString FOLDER_ON_DISK_KEY = QStringLiteral("Folder On Disk");
// Same text as strClickInfoKeys[54].
static const QString SATURATED_KEY = QStringLiteral("Saturated");
static const QString CCD_CORRECTED_KEY = QStringLiteral("CCD Corrected");
// Same text as strClickInfoKeys[25], with FLAT_FIELD_CORRECTED_KEY at 26. CCD_CORRECTED_KEY has no
// entry in that array, so a loop over the array does not reach it.
static const QString BACKGROUND_CORRECTED_KEY = QStringLiteral("Background Corrected");
static const QString FLAT_FIELD_CORRECTED_KEY = QStringLiteral("Flat Field Corrected");
// Written in camel case without a blank, unlike the neighbouring keys; "Is Rotated" would not
// match.
static const QString IS_ROTATED_KEY = QStringLiteral("isRotated");
static const QString SPEC_UNMIX_SEQUENCE_KEY = QStringLiteral("Spectral Unmix Seq Dataset");
static const QString NORMALIZATION_MINIMAL_COUNTS = QStringLiteral("Minimal Counts For Normalization");
static const QString RAW_BINNING_TRANSMISSION = QStringLiteral("Raw Binning");
// strClickPalleteSection[8] is "background click" in lower case. This key and that section name
// are equal only when case is ignored.
static const QString BACKGROUND_CLICK_KEY = QStringLiteral("Background Click");
static const QString EMPTY_SEQUENCE_KEY = QStringLiteral("Empty Sequence");
static const QString DARKCHARGE_ALT_PATH = QStringLiteral("Darkcharge Path");
// The five positions run front, middle front, middle, middle back, back, and each has its own key
// with no index in the text.
static const QString FIDUCIAL_POSITION_FRONT = QStringLiteral("Fiducial Position Front");
static const QString FIDUCIAL_POSITION_MIDDLE_FRONT = QStringLiteral("Fiducial Position Middle Front");
// The start of both the middle-front and the middle-back key. With startsWith, "Fiducial Position
// Middle Back" would be taken for this one.
static const QString FIDUCIAL_POSITION_MIDDLE = QStringLiteral("Fiducial Position Middle");
static const QString FIDUCIAL_POSITION_MIDDLE_BACK = QStringLiteral("Fiducial Position Middle Back");
static const QString FIDUCIAL_POSITION_BACK = QStringLiteral("Fiducial Position Back");

// Fixed values and list entries
static const QString RAWDATA_VALUE = QStringLiteral("RawData");
// Begins with SINGLE_CLICK_KINETIC, so compare whole values and not prefixes.
static const QString SINGLECLICKANALYSIS_VALUE = QStringLiteral("SingleClickAnalysis");
static const QString STRING_YES = QStringLiteral("Yes");
// Compare a stored answer with these texts. QVariant::toBool() treats a string as false only if it
// is empty, "0" or "false", so "No" converts to true. The switches in strGraphSectionValues use
// "1" and "0" instead.
static const QString STRING_NO = QStringLiteral("No");
static const QString IM_HIGHRESOLUTION = QStringLiteral("High Resolution");
static const QString IM_LARGEANIMAL = QStringLiteral("Large Animal");
static const QString IM_MOUSE = QStringLiteral("Mouse");
static const QString IM_PHANTOM = QStringLiteral("Phantom-DQW");
static const QString IM_WELL_PLATE = QStringLiteral("Well Plate");
static const QString IM_OTHER = QStringLiteral("Other");
static const QString IM_SPECIMEN = QStringLiteral("Specimen");
// A fragment found inside several file and section names, such as "fluorescentreference.tif". Case
// counts: it does not occur in "Adaptive Fluorescent Bkg Image" under a case-sensitive search.
static const QString FLUORESCENT_LUMINESCENT_TAG = QStringLiteral("fluorescent");
static const QString ACCUM_KINETIC_OPERN = QStringLiteral("Accumulated");
// Written without blanks and contained at the start of SINGLECLICKANALYSIS_VALUE.
static const QString SINGLE_CLICK_KINETIC = QStringLiteral("SingleClick");
static const QString SPEC_UNMIX_CONC_NAME = QStringLiteral("Unmixed Concentration");
// An identifier cannot begin with a digit, hence the underscore. Names of this form are reserved
// in the global namespace only, so these constants have to stay inside PLConstants.
static const QString _3DMESH = QStringLiteral("3DMesh");
static const QString _3DVOLUME = QStringLiteral("3DVolume");
static const QString _3DSOURCE = QStringLiteral("3DSource");
// From here the texts no longer follow the "3D..." pattern of the three above, so the text cannot
// be worked out from the constant's name.
static const QString _3DSURFACE = QStringLiteral("Generic Surface");
static const QString _3DORGANS = QStringLiteral("Organ Surface");
static const QString _3DCB_OBJECTS = QStringLiteral("Clipboard Pasted Objects");
static const QString PROBE_QDOT_INFO = QStringLiteral("Qdot info");
// The slash belongs to the text. QSettings would read it as a group separator, so this entry
// cannot serve there as a flat key.
static const QString PROBE_INPUT_EX_EM = QStringLiteral("Input Ex/Em");

// User-preference sections and keys
static const QString USER_PREFERENCE_SETTINGS_OPT_PROPS_SECTIONS = QStringLiteral("Optical Properties");
// Begins the text of USER_PREFERENCE_SETTINGS_BTOM_PREFS_SECTIONS, so sections have to be compared
// by their whole name.
static const QString USER_PREFERENCE_SETTINGS_BTOM_SECTION = QStringLiteral("BTOM");
static const QString USER_PREFERENCE_SETTINGS_SPIM_SECTION = QStringLiteral("SpIM");
// Without the trailing blank that TISSUE_PROPERTIES has; the two constants are not
// interchangeable.
static const QString USER_PREFERENCE_SETTINGS_TISSUE_PROPS_KEY = QStringLiteral("Tissue Properties");
static const QString USER_PREFERENCE_SETTINGS_BIOLUMIN_SPECTRUM_KEY = QStringLiteral("Bioluminescent Spectrum");
static const QString USER_PREFERENCE_SETTINGS_FLUOR_SPECTRUM_KEY = QStringLiteral("Fluorescent Spectrum");
static const QString USER_PREFERENCE_SETTINGS_SRC_SPECTRUM_KEY = QStringLiteral("Source Spectrum");
static const QString USER_PREFERENCE_SETTINGS_OPT_PLOT_SECTIONS = QStringLiteral("Plot Section");
// USER_PREFERENCE_SETTINGS_BTOM_IOR_KEY has the same text. Only the section around the entry tells
// them apart, so a lookup has to select the section before the key.
static const QString USER_PREFERENCE_SETTINGS_IOR_KEY = QStringLiteral("Index of Refraction");
// Section name for the parameter keys that follow, of which "Index of Refraction" is not unique
// across sections.
static const QString USER_PREFERENCE_SETTINGS_BTOM_PREFS_SECTIONS = QStringLiteral("BTOM Params");
static const QString USER_PREFERENCE_SETTINGS_BTOM_ANGLE_LIMIT_KEY = QStringLiteral("Angle Limit");
static const QString USER_PREFERENCE_SETTINGS_BTOM_N_SURF_LOWER_KEY = QStringLiteral("N Surface Lower");
static const QString USER_PREFERENCE_SETTINGS_BTOM_VS_KEY = QStringLiteral("Starting Voxel Size");
static const QString USER_PREFERENCE_SETTINGS_BTOM_UNIFORM_SURF_SAMPLE_KEY = QStringLiteral("Uniform Surface Sampling");
static const QString USER_PREFERENCE_SETTINGS_BTOM_PATH_AVG_SIZE_KEY = QStringLiteral("Path Avg Size");
static const QString USER_PREFERENCE_SETTINGS_BTOM_SMOOTH_MESH_KEY = QStringLiteral("Smooth Mesh Surface");
static const QString USER_PREFERENCE_SETTINGS_BTOM_IOR_KEY = QStringLiteral("Index of Refraction");
// This identifier begins USER_PERFERENCE, so a source search for USER_PREFERENCE_SETTINGS passes
// over it.
static const QString USER_PERFERENCE_SETTINGS_AF_ON = QStringLiteral("Auto Fluorescence");
// The measurement section, with its keys marked MEAS; those marked SUBJ go with the section below.
// The marker is not part of the stored key, so "Lower Limit" by itself does not show which section
// it came from.
static const QString USER_PREFS_MEAS_AUTO_ROI_SECTIONS = QStringLiteral("Measurement Auto ROI Settings");
static const QString USER_PREFS_SUBJ_AUTO_ROI_SECTIONS = QStringLiteral("Subject Auto ROI Settings");
static const QString USER_PREFS_MEAS_AUTO_ROI_ROIEDGE_KEY = QStringLiteral("ROI Edge");
static const QString USER_PREFS_MEAS_AUTO_ROI_LOWERLIMIT_KEY = QStringLiteral("Lower Limit");
static const QString USER_PREFS_MEAS_AUTO_ROI_MINROISIZE_KEY = QStringLiteral("Min ROI Size");
static const QString USER_PREFS_SUBJ_AUTO_ROI_CUTOFF_PARAM_KEY = QStringLiteral("Cutoff Param");
static const QString USER_PREFS_SUBJ_AUTO_ROI_SCALEFACTOR_KEY = QStringLiteral("Scale Factor");
// Limits A and B are told apart by the last letter only, so the full key has to be compared.
static const QString USER_PREFS_SUBJ_AUTO_ROI_SMALL_LIMIT_A_KEY = QStringLiteral("Small ROI Limit A");
static const QString USER_PREFS_SUBJ_AUTO_ROI_SMALL_LIMIT_B_KEY = QStringLiteral("Small ROI Limit B");
static const QString USER_PREFS_SUBJ_AUTO_ROI_THRESH_METHOD_KEY = QStringLiteral("Threshold Method");
static const QString USER_PREFERENCE_SETTINGS_TESSALY_PREFS_SECTION = QStringLiteral("Tessaly");
// The keys of this group are short, general words. "User" is also strUserLabelSetKeys[0], and
// "Server" ends the proxy key below, so they identify a setting only together with their section.
static const QString USER_PREFERENCE_SETTINGS_TESSALY_SERVER = QStringLiteral("Server");
static const QString USER_PREFERENCE_SETTINGS_TESSALY_USER = QStringLiteral("User");
static const QString USER_PREFERENCE_SETTINGS_TESSALY_PWD = QStringLiteral("Pwd");
static const QString USER_PREFERENCE_SETTINGS_TESSALY_USE_PROXY = QStringLiteral("Use Proxy");
static const QString USER_PREFERENCE_SETTINGS_TESSALY_PROXY_SERVER = QStringLiteral("Proxy Server");
static const QString USER_PREFERENCE_SETTINGS_TESSALY_PROXY_PORT = QStringLiteral("Proxy Port");
static const QString USER_PREFERENCE_SETTINGS_TESSALY_INTEGRATION = QStringLiteral("Tessaly Integration");
static const QString USER_PREFERENCE_SETTINGS_CAMERA_SETTINGS_SECTION = QStringLiteral("Camera Settings");
// Has no time-unit key in this list, whereas the luminescent and fluorescent exposures each have
// one.
static const QString USER_PREFERENCE_SETTINGS_PHOTO_EXPOSURE = QStringLiteral("Photo Exposure");
static const QString USER_PREFERENCE_SETTINGS_LUMIN_EXPOSURE = QStringLiteral("Lumin Exposure");
static const QString USER_PREFERENCE_SETTINGS_FLUOR_EXPOSURE = QStringLiteral("Fluor Exposure");
// The unit is stored apart from the number, so an exposure has to be read and written together
// with this key: 2 means nothing until the unit is known. USER_PREFERENCE_SETTINGS_LUMIN_EXPOSURE
// is the start of this text.
static const QString USER_PREFERENCE_SETTINGS_LUMIN_EXPOSURE_TIME_UNIT = QStringLiteral("Lumin Exposure Time Unit");
static const QString USER_PREFERENCE_SETTINGS_FLUOR_EXPOSURE_TIME_UNIT = QStringLiteral("Fluor Exposure Time Unit");
static const QString USER_PREFERENCE_SETTINGS_CAMERA_BINNING_CHOICE = QStringLiteral("Binning Choice");
static const QString USER_PREFERENCE_SETTINGS_PHOTO_BINNING = QStringLiteral("Photo Binning");
// Each binning key for photo, luminescent and X-ray is followed by one with " Type" added, so a
// prefix match on "Photo Binning" returns both entries.
static const QString USER_PREFERENCE_SETTINGS_PHOTO_BINNING_TYPE = QStringLiteral("Photo Binning Type");
static const QString USER_PREFERENCE_SETTINGS_LUMIN_BINNING = QStringLiteral("Lumin Binning");
static const QString USER_PREFERENCE_SETTINGS_LUMIN_BINNING_TYPE = QStringLiteral("Lumin Binning Type");
static const QString USER_PREFERENCE_SETTINGS_XRAY_BINNING = QStringLiteral("X-ray Binning");
static const QString USER_PREFERENCE_SETTINGS_XRAY_BINNING_TYPE = QStringLiteral("X-ray Binning Type");
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_PREFS_SECTION = QStringLiteral("3D View Preferences");
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_BG_COLOR_TYPE = QStringLiteral("3D View Background Color Type");
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_BG_SOLID_COLOR = QStringLiteral("3D View Background Solid Color");
// The top and bottom colours of the gradient are two entries; save both, or a reloaded gradient
// mixes a new colour with an old one.
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_BG_GRADIENT_TOP_COLOR = QStringLiteral("3D View Background Gradient Top Color");
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_BG_GRADIENT_BOTTOM_COLOR = QStringLiteral("3D View Background Gradient Bottom Color");
static const QString USER_PREFERENCE_SETTINGS_LUMIN_COLOR_TABLE = QStringLiteral("Lumin Color Table");
// The last word begins with a small "t", unlike "Lumin Color Table". Building the fluorescent key
// by replacing "Lumin" with "Fluor" gives a text that does not match.
static const QString USER_PREFERENCE_SETTINGS_FLUOR_COLOR_TABLE = QStringLiteral("Fluor Color table");
// Spelt "Checkbox" here and for the fluorescent key, but "CheckBox" in
// USER_PREFERENCE_SETTINGS_3DVOLUME_REVERSE.
static const QString USER_PREFERENCE_SETTINGS_LUMIN_REVERSE = QStringLiteral("Lumin Reverse Checkbox");
static const QString USER_PREFERENCE_SETTINGS_FLUOR_REVERSE = QStringLiteral("Fluor Reverse Checkbox");
static const QString USER_PREFERENCE_SETTINGS_LOADTIME_PALETTE = QStringLiteral("Use Palette Settings during Load Time");
// The stored text says nothing of the 3D view, although the constant's name does.
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_LUMIN_ROI_LINE_COLOR = QStringLiteral("Lumin ROI Line Color");
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_FLUOR_ROI_LINE_COLOR = QStringLiteral("Fluor ROI Line Color");
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_SECTION = QStringLiteral("Auto Exposure Preferences");
// The digit follows the word directly, so the three keys are "Preference" with 1, 2 or 3 appended,
// counting from 1 and not from 0.
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_PREFERECNCE1 = QStringLiteral("Preference1");
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_PREFERECNCE2 = QStringLiteral("Preference2");
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_PREFERECNCE3 = QStringLiteral("Preference3");
// The minimum and maximum are independent entries, and nothing in these texts keeps them in order;
// code that reads the pair has to cope with a minimum above the maximum.
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_EXPOSURE_MIN = QStringLiteral("Exposure Min");
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_EXPOSURE_MAX = QStringLiteral("Exposure Max");
// Contains a slash, which QSettings would split into a group "F" and a key "Stop Min". The text is
// also the start of the key below it, so match it whole.
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_FSTOP_MIN = QStringLiteral("F/Stop Min");
// Extends the plain minimum key with a suffix; this list has no maximum with the same suffix.
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_FSTOP_MIN_WQV24 = QStringLiteral("F/Stop Min WQV-24");
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_FSTOP_MAX = QStringLiteral("F/Stop Max");
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_BINNING_MIN = QStringLiteral("Binning Min");
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_BINNING_MAX = QStringLiteral("Binning Max");
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_LUMIN_TARGET_MAX_COUNT = QStringLiteral("Luminescent Target Maximum Count");
// "EPI" here and "TRANS" in the next key are in capitals, while the luminescent key uses ordinary
// case; the words cannot be normalised before a lookup.
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_EPI_FLUOR_TARGET_MAX_COUNT = QStringLiteral("EPI-Fluorescent Target Maximum Count");
static const QString USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_TRANS_FLUOR_TARGET_MAX_COUNT = QStringLiteral("TRANS-Fluorescent Target Maximum Count");
static const QString USER_PREFERENCE_SETTINGS_3DVOLUME_COLOR_TABLE = QStringLiteral("3DVolume Color Table");
static const QString USER_PREFERENCE_SETTINGS_3DVOLUME_REVERSE = QStringLiteral("3DVolume Reverse CheckBox");
// Mixes cases: "preset color" is small and "Type" is capital.
// USER_PREFERENCE_SETTINGS_3DVIEW_PRESET_BG_COLOR is this text without the last word, so a prefix
// match finds both.
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_PRESET_BG_COLOR_TYPE = QStringLiteral("3D View Background preset color Type");
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_PRESET_BG_COLOR = QStringLiteral("3D View Background preset color");
// Ends in a small "solid color", while the 3D counterpart ends in "Solid Color"; swapping "2D" for
// "3D" does not turn one key into the other.
static const QString USER_PREFERENCE_SETTINGS_2DVIEW_BG_SOLID_COLOR = QStringLiteral("2D View Background solid color");
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_TEXT_COLOR = QStringLiteral("3D View Text Color");
static const QString USER_PREFERENCE_SETTINGS_2DVIEW_TEXT_COLOR = QStringLiteral("2D View Text Color");
// Leaves out the word "View" found in the text-color keys; the two text-size keys below leave it
// out as well.
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_SURFACE_COLOR = QStringLiteral("3D Surface Color");
static const QString USER_PREFERENCE_SETTINGS_2DVIEW_TEXT_SIZE = QStringLiteral("2D Text Size");
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_TEXT_SIZE = QStringLiteral("3D Text Size");
static const QString USER_PREFERENCE_SETTINGS_3DVIEW_CT_TARGET_TYPE = QStringLiteral("CT Target Type");

// Keys of the default label set, in the order a new "User Label Name Set" section receives them.
static const QString strUserLabelSetKeys[16] = {
    QStringLiteral("User"),
    QStringLiteral("Group"),
    QStringLiteral("Experiment"),
    QStringLiteral("Comment1"),
    QStringLiteral("Comment2"),
    QStringLiteral("Time Point"),
    QStringLiteral("Animal Number"),
    QStringLiteral("Animal Strain"),
    QStringLiteral("Animal Model"),
    QStringLiteral("Sex"),
    QStringLiteral("View"),
    QStringLiteral("Cell Line"),
    QStringLiteral("Reporter"),
    QStringLiteral("Treatment"),
    QStringLiteral("Luc Injection Time"),
    QStringLiteral("IACUC Number")};

// Values of "Intensity Calibration", indexed by display unit (pairs with HXSGlobalConstants::g_strDisplayUnit).
static const QString strIntensityCalibrationValues[4] = {
    QStringLiteral("counts"),
    QStringLiteral("Radiance (Photons)"),
    QStringLiteral("Radiant Efficiency"),
    QStringLiteral("efficiency")};

// Keys of the image sections of an acquisition record; readers take them by index.
static const QString strClickInfoKeys[58] = {
    QStringLiteral("Acquisition Date"),
    QStringLiteral("Acquisition Time"),
    QStringLiteral("Acquisition Seconds"),
    QStringLiteral("Image Units"),
    QStringLiteral("Read Bias Level"),
    QStringLiteral("Field of View"),
    QStringLiteral("f Number"),
    QStringLiteral("Pixel Width"),
    QStringLiteral("Pixel Height"),
    QStringLiteral("Binning Factor"),
    QStringLiteral("Cosmic"),
    QStringLiteral("Data Multiplier"),
    QStringLiteral("Imaging Angle"),
    QStringLiteral("Error Wave"),
    QStringLiteral("Filter Position"),
    QStringLiteral("Filter"),
    QStringLiteral("Exposure Time Sec"),
    QStringLiteral("Emission filter"),
    QStringLiteral("Excitation filter"),
    QStringLiteral("Subject size"),
    QStringLiteral("Luminescent Exposure (Seconds)"),
    QStringLiteral("Luminescent Exposure Units"),
    QStringLiteral("Demand Temperature"),
    QStringLiteral("Measured Temperature"),
    QStringLiteral("Background Exposure (Seconds)"),
    QStringLiteral("Background Corrected"),
    QStringLiteral("Flat Field Corrected"),
    QStringLiteral("Image Subtype"),
    QStringLiteral("Fluorescence level"),
    QStringLiteral("Fluorescence level string"),
    QStringLiteral("MV stage distance"),
    QStringLiteral("Structured Light Little L"),
    QStringLiteral("Structure frequency"),
    QStringLiteral("Object radius"),
    QStringLiteral("Height Reference"),
    QStringLiteral("Height Reference Pixel X"),
    QStringLiteral("Height Reference Pixel Y"),
    QStringLiteral("FL Grid Name"),
    QStringLiteral("FL Grid Position"),
    QStringLiteral("FL X motor position"),
    QStringLiteral("FL Y motor position"),
    QStringLiteral("FL x-spot"),
    QStringLiteral("FL y-spot"),
    QStringLiteral("Fluorescent Illumination Mode"),
    QStringLiteral("QA motor number"),
    QStringLiteral("QA motor position"),
    QStringLiteral("QA light voltage"),
    QStringLiteral("EM Gain"),
    QStringLiteral("X-ray tube voltage"),
    QStringLiteral("X-ray tube plate current"),
    QStringLiteral("X-ray tube filter"),
    QStringLiteral("X-ray absorption conversion"),
    QStringLiteral("x-ray serial number"),
    QStringLiteral("x-ray firmware version"),
    QStringLiteral("Saturated"),
    QStringLiteral("Large animal x-rayed"),
    QStringLiteral("Imaging Mode"),
    QStringLiteral("AOI Probe")};

// Section names of an acquisition record as the click-information palette offers them (element 10 is spelt "readbsigma").
static const QString strClickPalleteSection[19] = {
    QStringLiteral("User Label Name Set"),
    QStringLiteral("luminescent image"),
    QStringLiteral("photographic image"),
    QStringLiteral("readbias image"),
    QStringLiteral("darkcharge image"),
    QStringLiteral("saved luminescent corrected image"),
    QStringLiteral("structure image"),
    QStringLiteral("reference image"),
    QStringLiteral("background click"),
    QStringLiteral("Camera System Info"),
    QStringLiteral("readbsigma image"),
    QStringLiteral("readbiasonly image"),
    QStringLiteral("fluorescent bkg image"),
    QStringLiteral("fluorescent reference image"),
    QStringLiteral("x-ray image"),
    QStringLiteral("Kinetic Info"),
    QStringLiteral("Infusion Info"),
    QStringLiteral("3D Scene Setting"),
    QStringLiteral("Blemish Image")};

// Browse columns: pair p is the column name at 2p and the record key at 2p+1.
static const QString strBrowseImage_NameKeyPairs[24] = {
    QStringLiteral("Date and Time"),
    QStringLiteral("Acquisition Seconds"),
    QStringLiteral("Binning"),
    QStringLiteral("Binning Factor"),
    QStringLiteral("Exposure"),
    QStringLiteral("Luminescent Exposure (Seconds)"),
    QStringLiteral("Field of View"),
    QStringLiteral("Field of View"),
    QStringLiteral("f-Stop"),
    QStringLiteral("f Number"),
    QStringLiteral("Image Angle"),
    QStringLiteral("Imaging Angle"),
    QStringLiteral("EX Filter"),
    QStringLiteral("Excitation filter"),
    QStringLiteral("EM Filter"),
    QStringLiteral("Filter"),
    QStringLiteral("File Name"),
    QStringLiteral("FileName"),
    QStringLiteral("Path"),
    QStringLiteral("PathName"),
    QStringLiteral("Illumination Mode"),
    QStringLiteral("Image Subtype"),
    QStringLiteral("EM Gain"),
    QStringLiteral("EM Gain")};

// Imaging parameters offered by the sequence window, in order.
static const QString strImagingParams[8] = {
    QStringLiteral("Exposure Time"),
    QStringLiteral("Binning Factor"),
    QStringLiteral("Excitation filter"),
    QStringLiteral("Emission filter"),
    QStringLiteral("f Number"),
    QStringLiteral("Field of View"),
    QStringLiteral("EM Gain"),
    QStringLiteral("QRT-2 Angle")};

// English day names from Sunday.
static const QString strDayKeys[7] = {
    QStringLiteral("Sunday"),
    QStringLiteral("Monday"),
    QStringLiteral("Tuesday"),
    QStringLiteral("Wednesday"),
    QStringLiteral("Thursday"),
    QStringLiteral("Friday"),
    QStringLiteral("Saturday")};

// English month names from January.
static const QString strMonthKeys[12] = {
    QStringLiteral("January"),
    QStringLiteral("February"),
    QStringLiteral("March"),
    QStringLiteral("April"),
    QStringLiteral("May"),
    QStringLiteral("June"),
    QStringLiteral("July"),
    QStringLiteral("August"),
    QStringLiteral("September"),
    QStringLiteral("October"),
    QStringLiteral("November"),
    QStringLiteral("December")};

// Two-digit month numbers.
static const QString strMonthDisplayKeys[12] = {
    QStringLiteral("01"),
    QStringLiteral("02"),
    QStringLiteral("03"),
    QStringLiteral("04"),
    QStringLiteral("05"),
    QStringLiteral("06"),
    QStringLiteral("07"),
    QStringLiteral("08"),
    QStringLiteral("09"),
    QStringLiteral("10"),
    QStringLiteral("11"),
    QStringLiteral("12")};

// Keys of the "Graph Controls" section of an acquisition record ...
static const QString strGraphSectionKeys[17] = {
    QStringLiteral("Overlay"),
    QStringLiteral("Reversed"),
    QStringLiteral("Color Table"),
    QStringLiteral("ColorTableIsLog"),
    QStringLiteral("Intensity Calibration"),
    QStringLiteral("Calibration Value Per Count"),
    QStringLiteral("Brightness"),
    QStringLiteral("Gamma"),
    QStringLiteral("Alpha Blend"),
    QStringLiteral("Rotation"),
    QStringLiteral("Background"),
    QStringLiteral("Cosmic"),
    QStringLiteral("Flat Field"),
    QStringLiteral("Color Table Min"),
    QStringLiteral("Color Table Max"),
    QStringLiteral("Raw Color Table Min"),
    QStringLiteral("Raw Color Table Max")};

// ... and, at the same index, the default value of each key.
static const QString strGraphSectionValues[17] = {
    QStringLiteral("Overlay"),
    QStringLiteral("1"),
    QStringLiteral("Rainbow"),
    QStringLiteral("0"),
    QStringLiteral("counts"),
    QStringLiteral("1"),
    QStringLiteral("100"),
    QStringLiteral("1.5"),
    QStringLiteral("0.5"),
    QStringLiteral("0"),
    QStringLiteral("1"),
    QStringLiteral("1"),
    QStringLiteral("1"),
    QStringLiteral("-1"),
    QStringLiteral("-1"),
    QStringLiteral("-1"),
    QStringLiteral("-1")};

// Keys of the "CT Acquisition Parameters" section.
static const QString strCTSectionKeys[39] = {
    QStringLiteral("Exposure (ms)"),
    QStringLiteral("Total projections"),
    QStringLiteral("Voltage"),
    QStringLiteral("Current"),
    QStringLiteral("Binning"),
    QStringLiteral("XRay Filter"),
    QStringLiteral("Reconstructed Width-Depth Dimension"),
    QStringLiteral("Reconstructed Height Dimension"),
    QStringLiteral("Center Column"),
    QStringLiteral("Center Row"),
    QStringLiteral("Minimum Z"),
    QStringLiteral("Maximum Z"),
    QStringLiteral("Voxel size Z"),
    QStringLiteral("Voxel size XY"),
    QStringLiteral("Rotation Axis Tilt"),
    QStringLiteral("Noise Floor Percent"),
    QStringLiteral("Center To Source"),
    QStringLiteral("Center To Screen"),
    QStringLiteral("Angle Increment"),
    QStringLiteral("Pixel Size"),
    QStringLiteral("X Pixel Dimension"),
    QStringLiteral("Y Pixel Dimension"),
    QStringLiteral("X Pixel Start"),
    QStringLiteral("Y Pixel Start"),
    QStringLiteral("Projection Width"),
    QStringLiteral("Projection Height"),
    QStringLiteral("CT Scaling Factor"),
    QStringLiteral("Target Volume Width"),
    QStringLiteral("Target Volume Height"),
    QStringLiteral("Target Volume Depth"),
    QStringLiteral("Reconstructed Volume Min"),
    QStringLiteral("Reconstructed Volume Max"),
    QStringLiteral("CT Mode"),
    QStringLiteral("Hounsfield Calibration Air"),
    QStringLiteral("Hounsfield Calibration Water"),
    QStringLiteral("CT Grey Scale Min"),
    QStringLiteral("CT Grey Scale Max"),
    QStringLiteral("CT Reference Click Used"),
    QStringLiteral("CT Defect Map Click Used")};

// Keys of the "Graph Controls" section of a sequence record.
static const QString strSeqGraphSectionKeys[9] = {
    QStringLiteral("Brightness"),
    QStringLiteral("Gamma"),
    QStringLiteral("Color Range Mode"),
    QStringLiteral("Color Table Min"),
    QStringLiteral("Color Table Max"),
    QStringLiteral("Color Table"),
    QStringLiteral("Reversed"),
    QStringLiteral("ColorTableIsLog"),
    QStringLiteral("Intensity Calibration")};

// Keys of one ROI in an ROI section.
static const QString strROISectionValues[14] = {
    QStringLiteral("zColorIndex"),
    QStringLiteral("ROI Type"),
    QStringLiteral("ColorTable"),
    QStringLiteral("LineSize"),
    QStringLiteral("Locked"),
    QStringLiteral("PositionLocked"),
    QStringLiteral("Shape"),
    QStringLiteral("Xc"),
    QStringLiteral("Yc"),
    QStringLiteral("Width"),
    QStringLiteral("Height"),
    QStringLiteral("Angle"),
    QStringLiteral("Label"),
    QStringLiteral("cm per pixel")};

} // namespace PLConstants
