// The constant texts are file formats: a changed letter or a lost blank breaks every file that
// carries them. These tests pin the texts whose form is easy to get wrong.
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLCameraInfoKeys.h"
#include "hxformats/constants/PLConstants.h"

#include <gtest/gtest.h>

#include <iterator>

// Pins constant texts by comparing them with literals, with each other, or by length and position.
// The checks are independent of one another and share no state. Most compare whole texts, case
// included, so a tidied spelling fails just as a wrong word does; longer texts are held by their
// length and their count of tabs. A failure here means that stored files would no longer match the
// program's keys.
TEST(PLConstants, LineEndAndPrefixes_HaveExactLengthAndBlanks)
{
    EXPECT_EQ(PLConstants::STR_NEWLINE, QString::fromLatin1("\r\n"));
    EXPECT_EQ(PLConstants::SECTIONKEY_PREFIX, QStringLiteral("*** "));
    // The three checks together fix the shape: 15 characters, one tab at index 15, then 14 more,
    // 30 in all. A tab turned into blanks would change the count of tabs, and mostly the length as
    // well.
    EXPECT_EQ(PLConstants::COMPLETE_PREFERENCEUSERINPUT_KEY.size(), 30);
    EXPECT_EQ(PLConstants::COMPLETE_PREFERENCEUSERINPUT_KEY.count(QLatin1Char('\t')), 1);
    EXPECT_EQ(PLConstants::COMPLETE_PREFERENCEUSERINPUT_KEY.indexOf(QLatin1Char('\t')), 15);
    // Exactly one blank at the end: the first check fails when it was trimmed, the second when it
    // was doubled.
    for (const QString& text : {PLConstants::SECTIONKEY_PREFIX, PLConstants::ROIFOLDERIDENTIFIER,
                                PLConstants::COMMENTLINE_KEY, PLConstants::ROIFILESECTIONTAGINUSERFILE,
                                PLConstants::TISSUE_PROPERTIES, PLConstants::SOURCE_MODEL}) {
        EXPECT_TRUE(text.endsWith(QLatin1Char(' '))) << text.toStdString();
        EXPECT_FALSE(text.endsWith(QLatin1String("  "))) << text.toStdString();
    }
    // The two constants differ by the final blank alone, so a key with it and a key without it are
    // not interchangeable.
    EXPECT_EQ(PLConstants::TISSUE_PROPERTIES, PLConstants::USER_PREFERENCE_SETTINGS_TISSUE_PROPS_KEY + ' ');
}

// isEmpty is true for a null QString too, so isNull has to be asked separately. A constant changed
// to a default-constructed QString would pass the first check and fail the second.
TEST(PLConstants, EmptySectionValues_AreEmptyButNotNull)
{
    for (const QString& text : {PLConstants::GRAPHCONTROLS_SECTION_VALUE, PLConstants::CT_ACQUISITION_SECTION_VALUE,
                                PLConstants::RESTORE_RESULTS_SECTION_VALUE}) {
        EXPECT_TRUE(text.isEmpty());
        EXPECT_FALSE(text.isNull());
    }
}

// The comparisons are case-sensitive, and the differences are deliberate parts of the texts:
// "CheckBox" beside "Checkbox", "Color table" with a small t, ".TIF" beside ".tif". The misspelt
// constant names do not show in the texts, while "readbsigma image" is itself the stored form.
TEST(PLConstants, OddSpellings_AreKept)
{
    EXPECT_EQ(PLConstants::USER_PREFERENCE_SETTINGS_FLUOR_COLOR_TABLE, "Fluor Color table");
    EXPECT_EQ(PLConstants::USER_PREFERENCE_SETTINGS_3DVOLUME_REVERSE, "3DVolume Reverse CheckBox");
    EXPECT_EQ(PLConstants::USER_PREFERENCE_SETTINGS_LUMIN_REVERSE, "Lumin Reverse Checkbox");
    EXPECT_EQ(PLConstants::ADAPTIVEFLRBKG_TIF_FILENAME, "FluorescentAdptBkg.TIF");
    EXPECT_EQ(PLConstants::STUCTURE_REFERENCE_TIF_FILENAME, "reference.tif");
    EXPECT_EQ(PLConstants::USER_PERFERENCE_SETTINGS_AF_ON, "Auto Fluorescence");
    EXPECT_EQ(PLConstants::USER_PREFERENCE_SETTINGS_AUTO_EXPOSURE_PREFERECNCE3, "Preference3");
    EXPECT_EQ(PLConstants::strClickPalleteSection[10], "readbsigma image");
    EXPECT_EQ(PLConstants::MAC_APPLICATION_REGISTRY_PATH,
              "/Library/Application Support/Morvane/Helvix/com.morvane.Helvix.plist");
}

// Compares constants with each other and not with a literal, so a text changed under one name has
// to be changed under the other as well.
TEST(PLConstants, SharedTexts_AreEqual)
{
    EXPECT_EQ(PLConstants::USERINPUT_SECTION_KEY, PLConstants::SEQUENCEINFO_USERINPUT_KEY);
    EXPECT_EQ(PLConstants::USERLABELSET_SECTION_KEY, PLConstants::SEQUENCEINFO_USER_LABEL_NAME_SET_KEY);
    EXPECT_EQ(PLConstants::CLICKNUMBER_KEY, PLConstants::SEQUENCEINFO_CLICKNUMBERKEY);
    EXPECT_EQ(PLConstants::APPLICATION_NAME, PLConstants::DEFAULT_TAG_NAME);
    EXPECT_EQ(PLConstants::USER_PREFERENCE_SETTINGS_IOR_KEY, PLConstants::USER_PREFERENCE_SETTINGS_BTOM_IOR_KEY);
}

// Each row checks the length of an array and one of its entries. An entry added or removed changes
// the length, and one that shifts the end changes the text as well: 16 label keys put "IACUC
// Number" at index 15.
TEST(PLConstants, Arrays_HaveTheirLengthsAndEnds)
{
    struct Case {
        size_t length;
        size_t expected;
        // Holds the final entry in all rows but two: the month display keys are checked at index 0
        // and the graph section values at index 2.
        QString last;
        const char* expectedLast;
    } cases[] = {
        {std::size(PLConstants::strUserLabelSetKeys), 16, PLConstants::strUserLabelSetKeys[15], "IACUC Number"},
        {std::size(PLConstants::strIntensityCalibrationValues), 4, PLConstants::strIntensityCalibrationValues[3],
         "efficiency"},
        {std::size(PLConstants::strClickInfoKeys), 58, PLConstants::strClickInfoKeys[57], "AOI Probe"},
        {std::size(PLConstants::strClickPalleteSection), 19, PLConstants::strClickPalleteSection[18],
         "Blemish Image"},
        {std::size(PLConstants::strBrowseImage_NameKeyPairs), 24, PLConstants::strBrowseImage_NameKeyPairs[23],
         "EM Gain"},
        {std::size(PLConstants::strImagingParams), 8, PLConstants::strImagingParams[7], "QRT-2 Angle"},
        {std::size(PLConstants::strDayKeys), 7, PLConstants::strDayKeys[6], "Saturday"},
        {std::size(PLConstants::strMonthKeys), 12, PLConstants::strMonthKeys[11], "December"},
        {std::size(PLConstants::strMonthDisplayKeys), 12, PLConstants::strMonthDisplayKeys[0], "01"},
        {std::size(PLConstants::strGraphSectionKeys), 17, PLConstants::strGraphSectionKeys[16],
         "Raw Color Table Max"},
        {std::size(PLConstants::strGraphSectionValues), 17, PLConstants::strGraphSectionValues[2], "Rainbow"},
        {std::size(PLConstants::strCTSectionKeys), 39, PLConstants::strCTSectionKeys[38],
         "CT Defect Map Click Used"},
        {std::size(PLConstants::strSeqGraphSectionKeys), 9, PLConstants::strSeqGraphSectionKeys[8],
         "Intensity Calibration"},
        {std::size(PLConstants::strROISectionValues), 14, PLConstants::strROISectionValues[13], "cm per pixel"},
    };
    // The expected text is printed with a wrong length, because the numbers alone would not tell
    // which array failed.
    for (const Case& c : cases) {
        EXPECT_EQ(c.length, c.expected) << c.expectedLast;
        EXPECT_EQ(c.last, QString::fromLatin1(c.expectedLast));
    }
}

// Callers that pick an entry by number depend on these positions, so a new entry in the middle
// would shift all that follow. Equal numbers do not mean equal things across lists: "Rainbow" is
// entry 1 of one colour table and entry 11 of the other.
TEST(HXSGlobalConstants, IndexedLists_KeepTheirPositions)
{
    // The sections and the images are lists of different length, 13 and 17, so an index valid for
    // the images can lie beyond the end of the sections.
    EXPECT_EQ(std::size(HXSGlobalConstants::g_strImageSections), 13u);
    EXPECT_EQ(std::size(HXSGlobalConstants::g_strImages), 17u);
    EXPECT_EQ(HXSGlobalConstants::g_strImageSections[4], "darkcharge image");
    EXPECT_EQ(HXSGlobalConstants::g_strImages[4], "Background");
    EXPECT_EQ(HXSGlobalConstants::g_strImages[16], "Photo Mask");
    EXPECT_EQ(HXSGlobalConstants::g_strColorTable[1], "Rainbow");
    EXPECT_EQ(HXSGlobalConstants::g_strVolumeColorTable[11], "Rainbow");
    EXPECT_EQ(HXSGlobalConstants::g_strDisplayUnit[0], "Counts");
    // These entries are compared with the PLConstants keys, which ties the two headers together: a
    // key changed in one place alone fails here.
    EXPECT_EQ(HXSGlobalConstants::g_strClickInfoSections[4], PLConstants::CAMERAINFO_SECTION_KEY);
    EXPECT_EQ(HXSGlobalConstants::g_strClickInfoSections[5], PLConstants::GRAPHCONTROLS_SECTION_KEY);
    EXPECT_EQ(HXSGlobalConstants::g_strImageSections[1], PLConstants::LUMINESCENT_IMAGE_SECTION);
    EXPECT_EQ(HXSGlobalConstants::g_strImageSections[10], PLConstants::LUMINESCENT_A_SECTION_KEY);
    // The style sheet is held by its 74 characters and 16 tabs instead of by a full copy of the
    // text.
    EXPECT_EQ(HXSGlobalConstants::g_strTabStyleSheet.size(), 74);
    EXPECT_EQ(HXSGlobalConstants::g_strTabStyleSheet.count(QLatin1Char('\t')), 16);
    // This constant is a plain C string: EXPECT_STREQ compares the characters, where EXPECT_EQ
    // would compare the addresses. The spelling "Adapative" is the stored one.
    EXPECT_STREQ(HXSGlobalConstants::g_strAdaptiveFLSubtract_key, "Adapative FL corrected");
}

// The constant's name does not foretell its text, so a key must not be rebuilt from a pattern. The
// mirror rotation SPEED_F key reads "Driver Number F", one fluorescence key has a small "motor"
// where its neighbour has "Motor", and the two filter wheel keys differ in "Per" and "per".
TEST(CameraInfoKeys, MotorKeys_FollowTheirIrregularPatterns)
{
    EXPECT_EQ(LENS_MOTOR_SPEED_H_KEY, "Lens Motor Speed H");
    EXPECT_EQ(MIRROR_ROTATION_MOTOR_SPEED_F_KEY, "Mirror Rotation Motor Driver Number F");
    EXPECT_EQ(FLUORESCENCE_Y_MOTOR_SPEED_S_KEY, "Fluorescence Y motor Speed S");
    EXPECT_EQ(FLUORESCENCE_Y_MOTOR_DRIVER_NUMBER_KEY, "Fluorescence Y Motor Driver Number");
    EXPECT_EQ(SHELF_Y_POSITION_SOFT_LIMIT_KEY, "y-Shelf Motor Soft Limit");
    // Checks the beginning alone: the text speaks of a rotation stage where the name says
    // turntable.
    EXPECT_TRUE(TURNTABLE_MOTOR_DRIVER_NUMBER_KEY.startsWith("Rotation Stage"));
    EXPECT_EQ(FILTER_WHEEL_POSITIONS_PER_WHEEL_KEY, "Filter Wheel Positions Per Wheel");
    EXPECT_EQ(EX_FILTER_WHEEL_POSITIONS_PER_WHEEL_KEY, "EX Filter Wheel Positions per Wheel");
    EXPECT_EQ(MINIMUM_CONTRAST_LEVEL, "Minimum Contrast Ratio");
    EXPECT_EQ(BOTTOM_ILLUMINATION_TOGGLE_NI_CHANNEL_KEY, "Bottom Fiber Toggle Channel");
    EXPECT_EQ(LARGE_ANIMAL_CAPABLE, "Motor Steps for x-ray2 position c");
    EXPECT_EQ(KALTRA_SYSTEM_TYPES[2], "Kaltra Mirth");
    EXPECT_EQ(KALTRA_SYSTEM_TYPES[3], "MultiView");
}
