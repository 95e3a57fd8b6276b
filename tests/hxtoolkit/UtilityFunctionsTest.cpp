// Shared utility functions: number texts, path shortening, dates, folder trees, colours, line
// pixels and colour-table names.

#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "hxtest/HxTest.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace {

// One call and its expected text. decimals counts the places of the plain form, expDecimals those
// of the exponent form: 12345.678 with 2 and 3 gives "1.235e4", with three places.
struct NumberCase {
    double value;
    int decimals;
    int expDecimals;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase. Without it a failed case would be shown as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.value << " (" << c.decimals << ", " << c.expDecimals << ")";
}

class DoubleToStringTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DoubleToStringTest, DoubleToString_Value_ExpectedText)
{
    const NumberCase c = GetParam();
    EXPECT_EQ(doubleToString(c.value, c.decimals, c.expDecimals), QString::fromLatin1(c.expected));
}

// The size of the value picks the form, whatever its sign: 9999.5 stays plain, while 12345.678 and
// -25000 get an exponent. Small values get one when the plain form would lose them: 0.001 with two
// places would read "0.00", but 0.05 still fits, and a true zero stays plain. A count of 99 places
// gives an empty text even if it belongs to the form not used, as for 3.0 with 99 exponent places.
INSTANTIATE_TEST_SUITE_P(Cases, DoubleToStringTest,
                         ::testing::Values(NumberCase {12345.678, 2, 3, "1.235e4"},
                                           NumberCase {0.5, 2, 2, "0.50"},
                                           NumberCase {0.001, 2, 2, "1.00e-3"},
                                           NumberCase {0.0, 2, 2, "0.00"},
                                           NumberCase {0.05, 2, 2, "0.05"},
                                           NumberCase {-25000.0, 1, 1, "-2.5e4"},
                                           NumberCase {9999.5, 1, 2, "9999.5"},
                                           NumberCase {3.0, 99, 2, ""},
                                           NumberCase {3.0, 2, 99, ""},
                                           NumberCase {INFINITY, 2, 2, "inf"},
                                           NumberCase {-INFINITY, 2, 2, "-inf"},
                                           NumberCase {NAN, 2, 2, "nan"}));

// The plus sign and leading zeros of the exponent go, and a zero exponent goes altogether, so
// "0.000e+00" becomes "0.000". Only leading zeros count: "7e+10" must end as "7e10", not "7e1".
TEST(UtilityFunctionsTest, AdjustExpValue_Texts_Shortened)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"1.235e+04", "1.235e4"}, {"5.00e-07", "5.00e-7"}, {"1.5E+03", "1.5e3"},
                 {"0.000e+00", "0.000"},   {"2.00e-00", "2.00"},   {"12.5", "12.5"},
                 {"7e+10", "7e10"}};
    for (const auto& c : cases) {
        // adjustExpValue changes its argument in place, so each case gets a fresh string.
        QString text = QString::fromLatin1(c.in);
        adjustExpValue(text);
        EXPECT_EQ(text, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(UtilityFunctionsTest, ShortenFolderNameForDisplay_Paths_Shortened)
{
    // Exactly 50 characters is the longest text left as it is.
    const QString fifty(50, QLatin1Char('a'));
    // 30 + 1 + 29 characters make 60, over the limit, but in two parts only, so there is no middle
    // to leave out.
    const QString sixtyTwoParts = QString(30, QLatin1Char('b')) + QLatin1Char('/') + QString(29, QLatin1Char('c'));
    // A path that is too long keeps its first two parts and its last one around "...", and a
    // leading '/' is lost. Where those parts are already the whole path, it is cut to 47
    // characters plus "...", which makes exactly 50. Backslashes come out as '/' in both ways.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {fifty, fifty},
        {QStringLiteral("/Users/name/Documents/Experiments/2024/Study/Click_0123456789"),
         QStringLiteral("Users/name/.../Click_0123456789")},
        {sixtyTwoParts, sixtyTwoParts.left(47) + QStringLiteral("...")},
        {QStringLiteral("C:\\Data\\Experiments\\2024\\LongStudyName\\Click_012345678901234"),
         QStringLiteral("C:/Data/.../Click_012345678901234")},
        // The cut of a long two-part path keeps the separators turned into '/'.
        {QStringLiteral("C:\\") + sixtyTwoParts.left(30) + QStringLiteral("\\") + sixtyTwoParts.mid(31),
         (QStringLiteral("C:/") + sixtyTwoParts).left(47) + QStringLiteral("...")},
    };
    for (const auto& c : cases) {
        QString path = c.in;
        shortenFolderNameForDisplay(path);
        EXPECT_EQ(path, c.out) << qPrintable(c.in);
        EXPECT_LE(path.size(), 50);
    }
}

TEST(UtilityFunctionsTest, DateTexts_Now_DigitsOfLocalTime)
{
    const QString date = getCurrentDateAsString();
    const QString stamp = getCurrentDateAndTimeAsString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}$")).match(date).hasMatch()) << qPrintable(date);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}$")).match(stamp).hasMatch()) << qPrintable(stamp);
    // Reading the stamp back proves that it is a real date and time; the pattern alone would also
    // accept fourteen nines.
    const QDateTime parsed = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss"));
    ASSERT_TRUE(parsed.isValid());
    // The parsed value counts as local time, so a stamp made in UTC would be off by the zone's
    // offset and fail wherever that is not zero. Five seconds leave room for a slow run.
    EXPECT_LE(std::llabs(parsed.secsTo(QDateTime::currentDateTime())), 5);
}

TEST(UtilityFunctionsTest, DeleteFolderTree_Tree_RemovedWithoutFollowingLinks)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/tree");
    const QString outside = dir.path() + QStringLiteral("/outside");
    // Nothing else here makes the folders, so the test relies on writeFile to create the missing
    // parents.
    hxtest::writeFile(root + QStringLiteral("/a.txt"), "a");
    hxtest::writeFile(root + QStringLiteral("/sub/b.txt"), "b");
    hxtest::writeFile(outside + QStringLiteral("/keep.txt"), "keep");
    // QFile::link takes the target first and the name of the new link second.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/linkToOutside")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), root + QStringLiteral("/fileLink")));

    EXPECT_TRUE(deleteFolderTree(QDir(root)));
    EXPECT_FALSE(QFileInfo::exists(root));
    // This is the check that matters most: a delete that went through linkToOutside would have
    // emptied a folder that is not part of the tree.
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
}

// Here the folder passed in is itself a link. The link is removed and the call succeeds, but the
// folder behind it keeps its contents.
TEST(UtilityFunctionsTest, DeleteFolderTree_LinkAsFolder_OnlyLinkRemoved)
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/target");
    hxtest::writeFile(target + QStringLiteral("/keep.txt"), "keep");
    const QString link = dir.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(deleteFolderTree(QDir(link)));
    // isSymLink() asks about the link itself, while exists() would follow it and answer for the
    // target.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/keep.txt")));
}

// A link whose target is gone, or is a file, stands for no folder: false, and the link stays.
TEST(UtilityFunctionsTest, DeleteFolderTree_LinkToNoFolder_FalseAndLinkKept)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/file.txt");
    hxtest::writeFile(file, "keep");
    const struct {
        const char* name;
        QString target;
    } cases[] = {{"dangling", dir.path() + QStringLiteral("/gone")}, {"file", file}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = dir.path() + QStringLiteral("/link-") + QString::fromLatin1(c.name);
        ASSERT_TRUE(QFile::link(c.target, link));
        EXPECT_FALSE(deleteFolderTree(QDir(link)));
        // For the dangling link exists() would be false even with the link still in place, so only
        // isSymLink() can show that it was kept.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    EXPECT_EQ(hxtest::readFile(file), QByteArray("keep"));
}

// A missing folder is reported; hidden files and folders go with the rest, so the folder is gone,
// and hidden links, to a folder outside or to nothing, are removed as links.
TEST(UtilityFunctionsTest, DeleteFolderTree_MissingFalse_HiddenEntriesRemoved)
{
    QTemporaryDir dir;
    EXPECT_FALSE(deleteFolderTree(QDir(dir.path() + QStringLiteral("/missing"))));

    const QString root = dir.path() + QStringLiteral("/hidden");
    const QString outside = dir.path() + QStringLiteral("/outside");
    hxtest::writeFile(root + QStringLiteral("/.secret"), "x");
    // A QDir listing leaves out hidden entries unless asked for them, and a folder that still
    // holds one cannot be removed. The check that root is gone therefore covers every name
    // starting with a dot.
    hxtest::writeFile(root + QStringLiteral("/.cache/inner.txt"), "x");
    hxtest::writeFile(root + QStringLiteral("/visible.txt"), "x");
    hxtest::writeFile(root + QStringLiteral("/sub/.c.txt"), "x");
    hxtest::writeFile(outside + QStringLiteral("/keep.txt"), "keep");
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/.linkToOutside")));
    // QDir lists a broken link as a system entry, so a listing without QDir::System would miss it
    // and "sub" could not be removed. Its place one level down checks that the inner folders are
    // listed the same way.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/nowhere"), root + QStringLiteral("/sub/.dangling")));
    EXPECT_TRUE(deleteFolderTree(QDir(root)));
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
}

TEST(UtilityFunctionsTest, CopyFolderContents_WithSubFolders_CopiesAndKeepsExisting)
{
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/src");
    const QString dst = dir.path() + QStringLiteral("/dst");
    hxtest::writeFile(src + QStringLiteral("/a.txt"), "new");
    hxtest::writeFile(src + QStringLiteral("/sub/deep/b.txt"), "b");
    // The target already has a file of this name with other contents. It must keep "old", and the
    // copy still returns true: a file that is already there is skipped and is no failure.
    hxtest::writeFile(dst + QStringLiteral("/a.txt"), "old");

    EXPECT_TRUE(copyFolderContents(QDir(src), QDir(dst), true));
    EXPECT_EQ(hxtest::readFile(dst + QStringLiteral("/a.txt")), QByteArray("old"));
    EXPECT_EQ(hxtest::readFile(dst + QStringLiteral("/sub/deep/b.txt")), QByteArray("b"));
    // Made folders are 0755 (Qt's user/group/other bits), never writable by others.
    EXPECT_EQ(QFileInfo(dst + QStringLiteral("/sub")).permissions() & 0x0FFF, 0x0755);
}

TEST(UtilityFunctionsTest, CopyFolderContents_FilesOnlyOrMissing_AsExpected)
{
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/src");
    const QString dst = dir.path() + QStringLiteral("/dst");
    hxtest::writeFile(src + QStringLiteral("/a.txt"), "a");
    hxtest::writeFile(src + QStringLiteral("/sub/b.txt"), "b");
    // The target must exist beforehand: the copy makes sub-folders but not the target itself, as
    // the last check with the missing "none" shows.
    ASSERT_TRUE(QDir().mkpath(dst));
    EXPECT_TRUE(copyFolderContents(QDir(src), QDir(dst), false));
    EXPECT_TRUE(QFileInfo::exists(dst + QStringLiteral("/a.txt")));
    // With the last argument false, sub-folders are left out entirely, not even made empty, and
    // leaving them out does not turn the result to false.
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/sub")));
    EXPECT_FALSE(copyFolderContents(QDir(src), QDir(dir.path() + QStringLiteral("/none")), true));
}

TEST(UtilityFunctionsTest, CopyFolderContents_UnwritableTarget_False)
{
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/src");
    // The name must be one that /proc does not have. A file already in the target is skipped and
    // counts as success, so a clash would make the call return true.
    hxtest::writeFile(src + QStringLiteral("/hx-copy-probe.txt"), "a");
    // /proc refuses new files even to the superuser, so the copy cannot succeed there.
    if (!QFileInfo::exists(QStringLiteral("/proc/self")))
        GTEST_SKIP() << "no /proc on this machine";
    EXPECT_FALSE(copyFolderContents(QDir(src), QDir(QStringLiteral("/proc")), false));
}

// A sub-folder that cannot be made in the target stops the copy with false; the file standing in
// its place is left as it was.
TEST(UtilityFunctionsTest, CopyFolderContents_SubFolderCannotBeMade_False)
{
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/src");
    const QString dst = dir.path() + QStringLiteral("/dst");
    hxtest::writeFile(src + QStringLiteral("/sub/b.txt"), "b");
    hxtest::writeFile(dst + QStringLiteral("/sub"), "a file, not a folder");
    EXPECT_FALSE(copyFolderContents(QDir(src), QDir(dst), true));
    EXPECT_EQ(hxtest::readFile(dst + QStringLiteral("/sub")), QByteArray("a file, not a folder"));
    // The contents of the sub-folder must not land one level up, as they would if the copy went on
    // in the target folder after failing to make "sub".
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/b.txt")));
}

// A sub-folder that cannot be made does not stop the copy: every other entry is copied, and the
// result is still false. Each of the two folders holds one sub-folder that cannot be made, so a
// copy that stopped at the first failure would leave the other folder's file out, whichever
// folder the listing gives first.
TEST(UtilityFunctionsTest, CopyFolderContents_OneEntryFails_OthersCopiedAndFalse)
{
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/src");
    const QString dst = dir.path() + QStringLiteral("/dst");
    for (const char* folder : {"first", "second"}) {
        const QString name = QString::fromLatin1(folder);
        // "blocked" is a folder in the source and a plain file in the target, so it cannot be made
        // there, while "kept.txt" beside it can be copied.
        hxtest::writeFile(src + QLatin1Char('/') + name + QStringLiteral("/blocked/inner.txt"), "inner");
        hxtest::writeFile(src + QLatin1Char('/') + name + QStringLiteral("/kept.txt"), folder);
        hxtest::writeFile(dst + QLatin1Char('/') + name + QStringLiteral("/blocked"), "a file, not a folder");
    }
    hxtest::writeFile(src + QStringLiteral("/top.txt"), "top");
    EXPECT_FALSE(copyFolderContents(QDir(src), QDir(dst), true));
    for (const char* folder : {"first", "second"}) {
        const QString name = QString::fromLatin1(folder);
        // Each kept.txt holds the name of its own folder, so a file copied from the wrong one
        // would show up too.
        EXPECT_EQ(hxtest::readFile(dst + QLatin1Char('/') + name + QStringLiteral("/kept.txt")), QByteArray(folder)) << folder;
        EXPECT_EQ(hxtest::readFile(dst + QLatin1Char('/') + name + QStringLiteral("/blocked")),
                  QByteArray("a file, not a folder"))
            << folder;
    }
    // The file at the top level stands beside both failing folders and must arrive as well,
    // whether it is listed before or after them.
    EXPECT_EQ(hxtest::readFile(dst + QStringLiteral("/top.txt")), QByteArray("top"));
}

// A linked sub-folder is left out of a copy (it could lead back into the tree being copied); the
// rest is copied and the copy succeeds.
TEST(UtilityFunctionsTest, CopyFolderContents_LinkedSubFolder_LeftOut)
{
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/src");
    const QString dst = dir.path() + QStringLiteral("/dst");
    const QString outside = dir.path() + QStringLiteral("/outside");
    hxtest::writeFile(src + QStringLiteral("/a.txt"), "a");
    hxtest::writeFile(src + QStringLiteral("/sub/b.txt"), "b");
    hxtest::writeFile(outside + QStringLiteral("/far.txt"), "far");
    ASSERT_TRUE(QFile::link(outside, src + QStringLiteral("/linked")));
    // This link leads from "sub" back to src; a copy that followed it would go down through
    // sub/loop again and again.
    ASSERT_TRUE(QFile::link(src, src + QStringLiteral("/sub/loop")));
    ASSERT_TRUE(QDir().mkpath(dst));
    EXPECT_TRUE(copyFolderContents(QDir(src), QDir(dst), true));
    EXPECT_EQ(hxtest::readFile(dst + QStringLiteral("/a.txt")), QByteArray("a"));
    EXPECT_EQ(hxtest::readFile(dst + QStringLiteral("/sub/b.txt")), QByteArray("b"));
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/linked")));
    // Rules out that the link was copied as a link, which exists() alone would not show if its
    // target could not be reached.
    EXPECT_FALSE(QFileInfo(dst + QStringLiteral("/linked")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/sub/loop")));
}

TEST(UtilityFunctionsTest, ConvertWaveLengthToRGB_Wavelengths_ExpectedColours)
{
    // Colours are packed as 0xAARRGGBB with full alpha: 0xFFA2FF00 is red 162, green 255 and blue
    // 0.
    EXPECT_EQ(convertWaveLengthToRGB(550.0), 0xFFA2FF00u);
    // At this end of the range the colour is dimmed: red and blue are both 0x61, 97 of 255.
    EXPECT_EQ(convertWaveLengthToRGB(380.0), 0xFF610061u);
    // Wavelengths beyond either end give opaque black, not a transparent colour or an error.
    EXPECT_EQ(convertWaveLengthToRGB(800.0), 0xFF000000u);
    EXPECT_EQ(convertWaveLengthToRGB(300.0), 0xFF000000u);
    EXPECT_EQ(convertWaveLengthToRGB(645.0), 0xFFFF0000u); // 580-645 range wins: green 0
    // The mask keeps the blue byte only, so this asks for full blue and leaves red and green open.
    EXPECT_EQ(convertWaveLengthToRGB(470.0) & 0xFFu, 0xFFu);
}

TEST(UtilityFunctionsTest, GetMD5String_Texts_LowerHex)
{
    // A null string still has a digest, that of zero bytes, so the result is 32 hex digits and not
    // an empty text.
    EXPECT_EQ(getMD5String(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(getMD5String(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(UtilityFunctionsTest, SortPredicates_MixedCase_IgnoreCase)
{
    EXPECT_TRUE(caseInsensitiveLessThan(QStringLiteral("apple"), QStringLiteral("Banana")));
    // Texts that differ only in case count as equal, so neither may come before the other.
    // std::sort needs this strict order; a predicate that is true for equal items breaks its
    // precondition.
    EXPECT_FALSE(caseInsensitiveLessThan(QStringLiteral("ABC"), QStringLiteral("abc")));
    EXPECT_TRUE(caseInsensitiveGreaterThan(QStringLiteral("Zeta"), QStringLiteral("alpha")));
    EXPECT_FALSE(caseInsensitiveGreaterThan(QStringLiteral("abc"), QStringLiteral("ABC")));
}

TEST(UtilityFunctionsTest, SmallNumerics_Values_Expected)
{
    EXPECT_NEAR(powerf(2.0f, 3.0f), 8.0f, 1e-5f);
    // A quarter of the way from 1 to 3: 1 + 0.25 * (3 - 1) = 1.5.
    EXPECT_FLOAT_EQ(LERP(1.0f, 3.0f, 0.25f), 1.5f);
    // This pins the byte order of the machine that runs the test and would fail on a big-endian
    // one.
    EXPECT_TRUE(IsLittleEndian());
}

TEST(UtilityFunctionsTest, GetIntermediatePoints_Lines_BresenhamPixels)
{
    // Turns the points into pairs of int, which compare directly and which GoogleTest can print
    // when a line differs.
    auto asPairs = [](const QList<Coord2d>& pts) {
        std::vector<std::pair<int, int>> out;
        for (const Coord2d& p : pts)
            out.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
        return out;
    };
    using V = std::vector<std::pair<int, int>>;
    // y rises by a third per step, 0, 0.33, 0.67, 1, and the nearest pixels are 0, 0, 1, 1. Both
    // end points belong to the result.
    EXPECT_EQ(asPairs(getIntermediatePoints(0, 0, 3, 1)), (V {{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    // A line without length is one pixel: neither an empty list nor the same point twice.
    EXPECT_EQ(asPairs(getIntermediatePoints(2, 5, 2, 5)), (V {{2, 5}}));
    EXPECT_EQ(asPairs(getIntermediatePoints(0, 0, 0, -2)), (V {{0, 0}, {0, -1}, {0, -2}}));
    // The points run from the first end given to the second, so a line drawn backwards must not
    // come out in rising order.
    EXPECT_EQ(asPairs(getIntermediatePoints(3, 3, 0, 0)), (V {{3, 3}, {2, 2}, {1, 1}, {0, 0}}));
    // In a steep line y takes the single steps and x follows: 0, -0.33, -0.67, -1 gives 0, 0, -1,
    // -1.
    EXPECT_EQ(asPairs(getIntermediatePoints(0, 0, -1, 3)), (V {{0, 0}, {0, 1}, {-1, 2}, {-1, 3}}));
}

TEST(UtilityFunctionsTest, ColorTableNames_IdentifiersAndTypes_Expected)
{
    EXPECT_EQ(getCTTypeForCLUT(HXS_CLUT_JET), 26);
    EXPECT_EQ(getCTTypeForCLUT(HXS_CLUT_RAINBOW), 1);
    EXPECT_EQ(getCTTypeForCLUT(HXS_CLUT_GRAYS), 0);
    // An unknown identifier falls back to 0, the number that the grays have too, so the result
    // alone does not tell the two apart.
    EXPECT_EQ(getCTTypeForCLUT(static_cast<tag_ecolortable>(16)), 0);
    // Jet has a type number but no name by this road, while getCTNameForColorTable below does name
    // it. The two lookups cannot stand in for each other.
    EXPECT_EQ(getCTNameForCLUT(HXS_CLUT_JET), QString());
    EXPECT_EQ(getCTNameForCLUT(HXS_CLUT_ORANGE), QStringLiteral("Orange"));
    EXPECT_EQ(getCTNameForCLUT(HXS_CLUT_GRAYS), QStringLiteral("Grays"));
    EXPECT_EQ(getCTNameForColorTable(HXS_CT_JET), QStringLiteral("Jet"));
    EXPECT_EQ(getCTNameForColorTable(HXS_CT_BLUEYELLOW), QStringLiteral("BlueYellow"));
    // Numbers without a colour table give an empty name, with no fallback to the grays.
    EXPECT_EQ(getCTNameForColorTable(static_cast<HXS_COLORTABLE_TYPES>(15)), QString());
    EXPECT_EQ(getCTNameForColorTable(static_cast<HXS_COLORTABLE_TYPES>(27)), QString());
}

TEST(UtilityFunctionsTest, SizeInBytes_PixelTypes_Bytes)
{
    // Each pair is a type number and its size. The sizes do not follow the numbers: type 3 takes 8
    // bytes, type 4 only 4. Types 0 and 6 give 0, so a caller that divides by the size has to
    // check for it first.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 8}, {4, 4}, {5, 8}, {6, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(sizeInBytes(static_cast<HXSDataTypes>(c.first)), c.second) << c.first;
}

TEST(UtilityFunctionsTest, GetMACDefaultFont_AppFont_TwoPointsSmaller)
{
    const QFont app = QApplication::font();
    const QFont font = getMACDefaultFont();
    // pointSize() is -1 for a font whose size is set in pixels; there is then nothing to compare.
    // Otherwise an application font of 12 points must give 10.
    if (app.pointSize() > 0) {
        EXPECT_EQ(font.pointSize(), app.pointSize() - 2);
    }
}

} // namespace
