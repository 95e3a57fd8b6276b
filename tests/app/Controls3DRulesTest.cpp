// The 3D controls palette's pure rules: colour-table types, organ-database and organ names,
// voxel-size items, spin-box notation, slider and spin-box maps and the voxel measurement file.

#include "controls3d/HXS3DControlsRules.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace controls3d;

TEST(Controls3DRules, VolumeColorTableType_EveryIndexAndOutside_MatchesTheTable)
{
    // The thirteen types are all different, so the loop can check both directions: index 8 gives
    // type 23, and 23 must lead back to index 8.
    const int expected[13] = {0, 8, 9, 10, 11, 12, 13, 14, 23, 25, 24, 1, 26};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(volumeColorTableType(i), expected[i]) << i;
        EXPECT_EQ(volumeColorTableIndex(expected[i]), i) << i;
    }
    // Out-of-range input falls back to one entry from both sides: a bad index gives type 8, which
    // sits at index 1, and the unknown type 99 gives index 1.
    EXPECT_EQ(volumeColorTableType(13), 8);
    EXPECT_EQ(volumeColorTableType(-1), 8);
    EXPECT_EQ(volumeColorTableIndex(99), 1);
}

TEST(Controls3DRules, OrganNames_FilesPathsAndEntries_CutAsListed)
{
    EXPECT_EQ(organDatabaseName(QStringLiteral("Mouse Atlas.atlas")), QStringLiteral("Mouse Atlas"));
    // Just the last extension goes, so ".bak" is cut and ".atlas" stays.
    EXPECT_EQ(organDatabaseName(QStringLiteral("a.atlas.bak")), QStringLiteral("a.atlas"));
    EXPECT_EQ(organDatabaseFromPath(QStringLiteral("/data/organs/Mouse.atlas")), QStringLiteral("Mouse"));
    // Unlike the name rule above, the path rule also drops what follows ".atlas".
    EXPECT_EQ(organDatabaseFromPath(QStringLiteral("Mouse.atlas.v2")), QStringLiteral("Mouse"));
    // An empty organ means the entry is not accepted as an organ file. Suffixes match by case, so
    // "Liver.STL" is refused; "a.iv.stl" loses both suffixes, while "x.stl.stl" loses one.
    const struct {
        const char* entry;
        const char* organ;
    } cases[] = {{"Heart.iv", "Heart"},   {"Lung.dxf", "Lung"},  {"Liver.stl", "Liver"},
                 {"readme.txt", ""},      {"a.iv.stl", "a"},     {"Liver.STL", ""},
                 {"x.stl.stl", "x.stl"}};
    for (const auto& c : cases)
        EXPECT_EQ(organNameFromEntry(QString::fromLatin1(c.entry)), QString::fromLatin1(c.organ)) << c.entry;
}

TEST(Controls3DRules, VoxelSizeItems_BaseSizes_GiveTheListedItemsAndIndex)
{
    EXPECT_EQ(voxelSizeItems(0.4), QStringList{QStringLiteral("0.40(*)")});
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(voxelSizeItems(2.0), (QStringList{QStringLiteral("2.00(*)"), QStringLiteral("1.00"), QStringLiteral("0.5")}));
    EXPECT_EQ(voxelSizeIndex(2.0, 1.0), 1);
    EXPECT_EQ(voxelSizeIndex(2.0, 0.5), 2);
    // 0.7 matches no item, so the index falls back to 0, the base size.
    EXPECT_EQ(voxelSizeIndex(2.0, 0.7), 0);
    bool bOk = false;
    EXPECT_DOUBLE_EQ(voxelSizeFromItem(QStringLiteral("0.50(*)"), &bOk), 0.5);
    EXPECT_TRUE(bOk);
    // bOk is still true from the call before, so this shows that a failed parse clears it.
    voxelSizeFromItem(QStringLiteral("abc"), &bOk);
    EXPECT_FALSE(bOk);
}

TEST(Controls3DRules, NotationAndMaps_RangesIncludingEmptyOnes_GiveFiniteValues)
{
    EXPECT_TRUE(useScientificNotation(0.00005, 10.0));
    EXPECT_TRUE(useScientificNotation(1.0, 2e4));
    EXPECT_FALSE(useScientificNotation(1.0, 100.0));
    EXPECT_EQ(intensityLabelText(12.5, false), QStringLiteral("12.5000"));
    // A "%" here would mean that a format specifier was left in the label.
    EXPECT_FALSE(intensityLabelText(0.00005, true).contains(QLatin1Char('%')));
    EXPECT_DOUBLE_EQ(sliderToSpin(50, 0, 100, 2.0, 4.0), 3.0);
    // A quarter of the slider's way: 1 + 0.25 * (5 - 1) = 2.
    EXPECT_DOUBLE_EQ(sliderToSpin(25, 0, 100, 1.0, 5.0), 2.0);
    // The inverse map: (4 - 1) / (5 - 1) = 0.75, hence position 75.
    EXPECT_EQ(spinToSlider(4.0, 0, 100, 1.0, 5.0), 75);
    // Empty ranges never divide by zero.
    EXPECT_DOUBLE_EQ(sliderToSpin(7, 5, 5, 2.0, 4.0), 2.0);
    EXPECT_EQ(spinToSlider(3.0, 0, 100, 2.0, 2.0), 0);
    EXPECT_DOUBLE_EQ(rangeFactor(3.0, 3.0), 1.0);
    EXPECT_DOUBLE_EQ(rangeFactor(0.0, 10.0), 1.0);
    EXPECT_EQ(binningFactor(1), 2UL);
    EXPECT_EQ(binningFactor(3), 8UL);
    // Indexes 1 and 3 give 2 and 8, powers of two; 4 gives 1, not 16.
    EXPECT_EQ(binningFactor(4), 1UL);
    EXPECT_EQ(smoothingWidth(2), 5L);
    EXPECT_EQ(smoothingWidth(0), 0L);
    EXPECT_EQ(photonDensityGroupTitle(1), QStringLiteral("Display Photon Density Map"));
    EXPECT_EQ(photonDensityGroupTitle(3), QStringLiteral("Display NTF Efficiency Map"));
    // With no map name for 2, both spaces around the gap remain.
    EXPECT_EQ(photonDensityGroupTitle(2), QStringLiteral("Display  Map"));
}

TEST(Controls3DRules, VolumeMeasurementCsv_LuminescentAndFluorescent_WritesTheEightLines)
{
    S3DVolMeasurement m;
    m.fQuantity = 1234.5f;
    m.strPowerUnit = QStringLiteral("photons/sec");
    m.nVoxels = 12;
    m.fDepth = 3.456f;
    m.fCenter[0] = 1.25f;
    m.fCenter[1] = 2.5f;
    m.fCenter[2] = 3.75f;
    m.strKind = QStringLiteral("Liver");
    // 1.25 and 3.75 are exact ties in binary and round to the even digit, 1.2 and 3.8. The last
    // line has no newline.
    EXPECT_EQ(QString::fromLatin1(volumeMeasurementCsv(m)), QStringLiteral("Voxels measurements:\n"
                                                  "Total Flux,1234.5000 photons/sec\n"
                                                  "# of voxels measured,12\n"
                                                  "Vertical Depth,3.46 mm\n"
                                                  "Center of Mass Coordinates\n"
                                                  "x,y,z\n"
                                                  "1.2,2.5,3.8\n"
                                                  "Organ,Liver"));
    m.nFluorescence = 1;
    // Percent signs in the organ name must come out unchanged, so the name must never act as a
    // format string.
    m.strKind = QStringLiteral("50% %s %n");
    const QByteArray oText = volumeMeasurementCsv(m);
    EXPECT_TRUE(oText.contains("\nFluorescence Yield,1234.5000 photons/sec\n"));
    EXPECT_TRUE(oText.endsWith("Organ,50% %s %n"));
}
