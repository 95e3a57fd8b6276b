/*
 * Checks the camera helpers for pixel counts, binning triples, binning labels and the shelf letter
 * that belongs to a field-of-view value. The first three run over tables of camera type, system
 * and description, while the last uses a record that gains its keys step by step, so the order of
 * its statements matters.
 */
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLCCDUtility.h"

#include <gtest/gtest.h>

TEST(CCDUtility, GetCCDPixels_ByCameraTypeRules)
{
    // In the "site" rows the system and description decide: Brio gives 2048 with "Sophia 2048B"
    // but 1024 without a description, and "sophia" gives 1920 under Mirth. An unknown or empty
    // type falls back to 1300.
    struct Case {
        const char* type;
        const char* system;
        const char* description;
        double pixels;
    } cases[] = {
        {"Andor iKon DW434", "", "", 1024},        {"CCD EEV 1024", "", "", 1920},
        {"DZ936R", "", "", 2048},                  {"ds934r", "", "", 1024},
        {"unknown", "", "", 1300},                 {"", "", "", 1300},
        {"DU888", "", "", 1024},                   {"site", "Kaltra Brio", "Sophia 2048B", 2048},
        {"site", "Kaltra Brio", "", 1024},         {"site", "x Kaltra Mirth", "sophia", 1920},
        {"site", "Kaltra Tarn", "Sophia", 1024},
    };
    for (const Case& c : cases) {
        QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(getCCDPixels(type, c.system, c.description), c.pixels) << c.type << " " << c.description;
    }
}

TEST(CCDUtility, BinningOverloads_DifferAsStoredFilesExpect)
{
    // The float overload takes the enum and fills "enumeration"; the int overload takes the image
    // type's name and fills "display". The two must not be merged: for "eev" photographs they give
    // 4, 4, 2 and -1, 4, 2.
    struct Case {
        const char* type;
        const char* system;
        const char* description;
        tag_eimagetype kind;
        const char* name;
        float enumeration[3];
        int display[3];
    } cases[] = {
        {"Andor iKon DW434", "", "", HXS_IMAGE_LUMINESCENT, "Luminescent", {8, 4, 2}, {10, 5, 2}},
        {"eev", "", "", HXS_IMAGE_LUMINESCENT, "Luminescent", {16, 8, 4}, {16, 8, 4}},
        {"eev", "", "", HXS_IMAGE_PHOTOGRAPHIC, "Photograph", {4, 4, 2}, {-1, 4, 2}},
        {"site", "", "", HXS_IMAGE_STRUCTURE, "structure", {2, 2, 1}, {-1, 2, 1}},
        {"site", "", "", HXS_IMAGE_XRAY, "X-Ray", {4, 2, 1}, {-1, 2, 1}},
        {"other", "", "", HXS_IMAGE_LUMINESCENT, "Luminescent", {10, 5, 2}, {10, 5, 2}},
        {"site", "Kaltra Mirth", "Sophia", HXS_IMAGE_LUMINESCENT, "Luminescent", {16, 8, 4}, {16, 8, 4}},
        {"site", "Kaltra Brio", "Sophia", HXS_IMAGE_PHOTOGRAPHIC, "Photograph", {4, 4, 2}, {-1, 4, 2}},
    };
    for (const Case& c : cases) {
        // No expected value is 0, so an output that a call leaves untouched shows up as a
        // mismatch.
        float fhs = 0, fm = 0, fhr = 0;
        getCCDBinningsForImageType(QString::fromLatin1(c.type), c.system, c.description, c.kind, fhs, fm, fhr);
        EXPECT_EQ(fhs, c.enumeration[0]) << c.type << "/" << c.name;
        EXPECT_EQ(fm, c.enumeration[1]) << c.type << "/" << c.name;
        EXPECT_EQ(fhr, c.enumeration[2]) << c.type << "/" << c.name;
        int hs = 0, m = 0, hr = 0;
        getCCDBinningsForImageType(QString::fromLatin1(c.type), c.system, c.description, QString::fromLatin1(c.name),
                                   hs, m, hr);
        EXPECT_EQ(hs, c.display[0]) << c.type << "/" << c.name;
        EXPECT_EQ(m, c.display[1]) << c.type << "/" << c.name;
        EXPECT_EQ(hr, c.display[2]) << c.type << "/" << c.name;
    }
}

TEST(CCDUtility, GetValueToCCDBinningCode_LabelsByValue)
{
    // For "eev" the luminescent triple is 16, 8, 4, hence HS, M and HR, and 2 matches none of
    // them. The photograph row finds HS with -1, the first value of the int overload, where the
    // float one has 4. Sets 0, 1 and 3 differ in wording, and set 4 gives an empty label.
    struct Case {
        float value;
        const char* name;
        int set;
        const char* label;
    } cases[] = {{4, "Luminescent", 0, "HR"},
                 {16, "Luminescent", 0, "HS"},
                 {8, "Luminescent", 0, "M"},
                 {2, "Luminescent", 0, ""},
                 {4, "Luminescent", 3, "Small (Hi Resolution)"},
                 {16, "Luminescent", 3, "Large (Hi Sensitivity)"},
                 {8, "Luminescent", 1, "Med."},
                 {-1, "Photograph", 0, "HS"},
                 {4, "Luminescent", 4, ""}};
    for (const Case& c : cases) {
        const QString label = getValueToCCDBinningCode(c.value, "eev", "", "", c.name, c.set);
        EXPECT_EQ(label, QString::fromLatin1(c.label)) << c.value << " " << c.set;
        // QString compares null and empty as equal, so only this line tells that a value without a
        // label gives an empty text and not a null one.
        EXPECT_FALSE(label.isNull());
    }
}

TEST(CCDUtility, GetFOVName_FirstShelfKeyWithACloseValueAndALetter)
{
    CPLClickInfo record;
    QByteArray letter = "unchanged";
    EXPECT_FALSE(getFOVName(&record, 12.5, letter));
    EXPECT_FALSE(getFOVName(nullptr, 12.5, letter));
    // The record works with this same object after addSection: the key added through the pointer
    // near the end is found by hasCCDMapData.
    auto* camera = new CPLSection("Camera System Info", QString());
    camera->addKeyValue("Shelf Position Load steps", "12.5");
    camera->addKeyValue("Shelf PositionC FOV", "12.5");
    camera->addKeyValue("Shelf Position D FOV", "10");
    camera->addKeyValue("shelf position C fov", "12.500001");
    record.addSection(camera);
    EXPECT_TRUE(getFOVName(&record, 12.5, letter));
    EXPECT_EQ(letter, "C");
    letter = "unchanged";
    // No shelf value is close to 11, and on failure the caller's letter keeps its old content.
    EXPECT_FALSE(getFOVName(&record, 11, letter));
    EXPECT_EQ(letter, "unchanged");
    EXPECT_FALSE(hasCCDMapData(record));
    // The presence of the key counts; its value may be empty.
    camera->addKeyValue("CCDmap", "");
    EXPECT_TRUE(hasCCDMapData(record));
}
