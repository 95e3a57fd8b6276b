// Palette rules without a running program: the temporary folder of a sequence id, the default
// transfer function, and loading with no sequence to load into.

#include "palette/CHXVolumeVizPalette.h"
#include "palette/VolumeTransferFunction.h"

#include "hxformats/common/PLPlatform.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(PaletteRules, TempFolderFor_UnsafeIds_NameNoFolder)
{
    const QString root = CHXVolumeVizPalette::tempRoot();
    EXPECT_TRUE(root.endsWith("/3DMMTempData"));
    EXPECT_EQ(CHXVolumeVizPalette::tempFolderFor("ABC20250505_SEQ"), root + "/ABC20250505_SEQ");
    for (const char* id : {"..", ".", "", "a/b", "..\\x", "c:d"})
        EXPECT_TRUE(CHXVolumeVizPalette::tempFolderFor(id).isEmpty()) << id;
}

TEST(PaletteRules, GreyRamp_Opacity40_TopAlpha102AndGreyLevels)
{
    const auto table = volumetf::greyRamp(40);
    EXPECT_EQ(table[4 * 255 + 3], 102);
    EXPECT_EQ(table[4 * 255 + 0], 255);
    EXPECT_EQ(table[4 * 128 + 1], 128);
    EXPECT_EQ(table[3], 0);
    EXPECT_EQ(volumetf::greyRamp(100)[4 * 200 + 3], 200);
}

TEST(PaletteRules, OnLoadVolumeData_NoSequence_LoadsNothing)
{
    CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
    EXPECT_FALSE(palette.isPaletteValid());
    EXPECT_FALSE(palette.onLoadVolumeData({}, -1, -1));
    EXPECT_FALSE(palette.onLoadVolumeData({"/nonexistent/file.dcm"}, -1, -1));
    EXPECT_EQ(palette.controls(), nullptr);
    // The controls stay inert without a sequence.
    palette.m_pMIPCheckBox->setChecked(true);
    EXPECT_EQ(palette.controls(), nullptr);
}
