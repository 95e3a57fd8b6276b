// Rules of the application object that need no window: colour-table defaults, the log-out entry,
// the messages of a second start, the export file types and the printed page.

#include "application/HXSApplicationRules.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "mainmenu/HXSPrintLayout.h"
#include "plugins/HXSPluginFiles.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

// Checks rule functions that take plain values and hand back a plain result: each test feeds fixed
// input to an hxapp function or a static CHXSMainMenu one and compares what comes back. Where a
// rule has several cases they sit in a table or list, and the streamed text names the failing row.
// The tests share no fixture and no state, so their order does not matter. Several rows fix case
// handling, blanks and empty input, which a change to a rule can easily shift.
TEST(ApplicationRulesTest, DefaultColorBarFor_TableNames_KindsFromTheLists)
{
    // An unknown name falls back to its own kind per list: 1 for luminescence, 2 for fluorescence,
    // 8 for the volume. As "rainbow" and "YellowHot" give the same 1 and 2, the "Grays" and
    // "bluehot" row is what shows that those two lists are searched.
    const struct {
        const char* lumin;
        const char* fluor;
        const char* volume;
        int luminKind;
        int fluorKind;
        int volumeKind;
    } cases[] = {
        {"rainbow", "YellowHot", "Jet", 1, 2, 12},
        {"Grays", "bluehot", "Grays", 0, 3, 0},
        {"NoSuchTable", "NoSuchTable", "NoSuchTable", 1, 2, 8},
    };
    for (const auto& c : cases) {
        S3DViewSettings settings;
        settings.m_strLuminColorTable = QString::fromLatin1(c.lumin);
        settings.m_strFluorColorTable = QString::fromLatin1(c.fluor);
        settings.m_str3DVolumeColorTable = QString::fromLatin1(c.volume);
        const SDefaultColorbar bar = hxapp::defaultColorBarFor(settings);
        EXPECT_EQ(bar.m_nLuminTableType, c.luminKind) << c.lumin;
        EXPECT_EQ(bar.m_nFluorTableType, c.fluorKind) << c.fluor;
        EXPECT_EQ(bar.m_nVolumeTableType, c.volumeKind) << c.volume;
    }
}

TEST(ApplicationRulesTest, ColorBarNeedsUpdate_Changes_VolumeAlwaysImagesOnRequest)
{
    SDefaultColorbar old;
    SDefaultColorbar lumin = old;
    // The 3 has to differ from the default kind, or both bars would be equal and no update would
    // be due.
    lumin.m_nLuminTableType = 3;
    SDefaultColorbar volume = old;
    // Negating the default makes the two bars differ whatever the default is.
    volume.m_bVolumeTableReverse = !old.m_bVolumeTableReverse;
    EXPECT_FALSE(hxapp::colorBarNeedsUpdate(old, lumin, false)) << "a luminescent change does not ask with false";
    EXPECT_TRUE(hxapp::colorBarNeedsUpdate(old, lumin, true));
    EXPECT_TRUE(hxapp::colorBarNeedsUpdate(old, volume, false)) << "a volume change always asks";
    // The flag widens what counts as a change; equal bars need no update even with true.
    EXPECT_FALSE(hxapp::colorBarNeedsUpdate(old, old, true));
}

TEST(ApplicationRulesTest, LogOutEntry_UserAndSession_UpperCaseName)
{
    EXPECT_EQ(hxapp::logOutEntry(QStringLiteral("abc"), QStringLiteral("01:02:03")),
              QStringLiteral(">>ABC Logged OUT<< Session Lasted: 01:02:03"));
}

TEST(ApplicationRulesTest, DownloadRequestOf_SecondStartMessages_RequestWithoutProgramPath)
{
    const QString program = QStringLiteral("/opt/helvix/bin/Helvix");
    // An activation message or one with -BkgAcquisition gives an empty request. Otherwise outer
    // blanks and a leading program path go, while the request keeps its own case.
    const struct {
        QString message;
        QString request;
    } cases[] = {
        {QStringLiteral("activatewindow"), QString()},
        {QStringLiteral("  HTTP://server/data  "), QStringLiteral("HTTP://server/data")},
        {program + QStringLiteral(" http://server/x"), QStringLiteral("http://server/x")},
        {QStringLiteral("http://server/x -BkgAcquisition"), QString()},
        {QString(), QString()},
    };
    // QString compares null and empty as equal, so this does not tell which of the two comes back.
    for (const auto& c : cases)
        EXPECT_EQ(hxapp::downloadRequestOf(c.message, program), c.request) << c.message.toStdString();
}

TEST(ApplicationRulesTest, ExportTypes_SuffixesAndFilters_KnownExtensions)
{
    for (const char* known : {"TIF", "Tiff", "MP4", "bmp", "dcm"})
        EXPECT_TRUE(CHXSMainMenu::isKnownExtension(QString::fromLatin1(known))) << known;
    // The extension is expected without its dot, so ".png" is refused.
    for (const char* unknown : {"jpeg", "gif", "", ".png"})
        EXPECT_FALSE(CHXSMainMenu::isKnownExtension(QString::fromLatin1(unknown))) << unknown;
    EXPECT_EQ(CHXSMainMenu::getSelectedFilter(QStringLiteral("png image (*.png)")), QStringLiteral("png"));
    EXPECT_EQ(CHXSMainMenu::getSelectedFilter(QStringLiteral("MPEG-4 Movie (*.mp4)")), QStringLiteral("mp4"));
    // A null result means no filter matched: "tiff" is a known extension, yet this filter text has
    // no entry.
    EXPECT_TRUE(CHXSMainMenu::getSelectedFilter(QStringLiteral("Tagged Image File Format (*.tiff)")).isNull());
    // Case is ignored but spacing is not: the second blank before the bracket breaks the match.
    EXPECT_TRUE(CHXSMainMenu::getSelectedFilter(QStringLiteral("PNG Image  (*.png)")).isNull());
}

TEST(ApplicationRulesTest, PrintLayout_A4At600Dpi_PictureFittedInsideMargins)
{
    // A4 portrait, 600 dpi: a 1000 x 500 picture takes its scale from the width.
    const hxapp::SPrintLayout layout = hxapp::printLayout(210.0, 297.0, 600, 600, QSize(1000, 500));
    ASSERT_TRUE(layout.bValid);
    // 210 mm at 600 dpi is 4960.63 pixels; less 300 on each side, 4360.63 remain for 1000 picture
    // pixels. The height would allow about 12.83, so the smaller scale wins.
    EXPECT_NEAR(layout.dScale, 4.36063, 1e-5);
    // Sizes are cut, not rounded: 4360.63 becomes 4360 and 2180.3 becomes 2180.
    EXPECT_EQ(layout.oPicture, QRect(300, 300, 4360, 2180));
    // The frame lies 2 pixels outside the picture on each side, hence 4 more in width and height.
    EXPECT_EQ(layout.oFrame, QRect(298, 298, 4364, 2184));
    EXPECT_FALSE(hxapp::printLayout(210.0, 297.0, 600, 600, QSize(0, 10)).bValid) << "an empty picture";
}

// A name is taken when it holds ".so" anywhere (case-sensitive), not only at its end.
TEST(ApplicationRulesTest, PluginFileNames_Folder_SortedSoFilesNotLoadedBefore)
{
    const QStringList files = {QStringLiteral("liba.so"), QStringLiteral("libB.so"), QStringLiteral("libx.so.old"),
                               QStringLiteral("readme.txt"), QStringLiteral("libC.SO"), QStringLiteral("libd.so")};
    // The order goes by character code, so "libB.so" comes before "liba.so".
    EXPECT_EQ(hxapp::pluginFileNames(files, {}),
              (QStringList {QStringLiteral("libB.so"), QStringLiteral("liba.so"), QStringLiteral("libd.so"),
                            QStringLiteral("libx.so.old")}));
    EXPECT_EQ(hxapp::pluginFileNames(files, {QStringLiteral("liba.so")}),
              (QStringList {QStringLiteral("libB.so"), QStringLiteral("libd.so"), QStringLiteral("libx.so.old")}));
}
