// The volume data viewer's rules from tables: tab titles, title numbering, the dropped names
// taken, own-file version names, pixel spacing, frames of a series and the drag's data.

#include "rules/HXDicomViewRules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <memory>

using namespace hxdicomview;

// One file gives its stem. For several, the shared lead is used with dots if it is long enough:
// "IMG000" is taken, while "IMG" and "S" are too short and the first file's stem stands in.
TEST(DicomViewRules, TabTitle_FileNames_CommonLeadOrFirstName)
{
    // The two stems share 39 characters and differ in the fortieth, so the lead is long enough to
    // be cut. The title keeps 30 of them before the dots.
    const QString s40a = QString(39, QLatin1Char('q')) + QLatin1Char('a');
    const QString s40b = QString(39, QLatin1Char('q')) + QLatin1Char('b');
    const struct {
        QStringList files;
        QString title;
    } cases[] = {
        {{"/d/IMG0001.dcm", "/d/IMG0002.dcm"}, "IMG000..."},
        {{"/d/mouse_ct_slice_0001.dcm", "/d/mouse_ct_slice_0002.dcm"}, "mouse_ct_slice_..."},
        {{"/d/ABCDEFGHIJ.dcm", "/d/ABCDEFGHIK.dcm"}, "ABCDEFGHI..."},
        {{"/d/abc.dcm", "/d/xyz.dcm"}, "abc"},
        {{"/d/S1.dcm", "/d/S2.dcm"}, "S1"},
        {{"/d/IMG0001.dcm", "/d/IMG9999.dcm"}, "IMG0001"},
        {{"/d/scan.tif"}, "scan"},
        {{"/d/x.1.dcm"}, "x.1"},
        {{"/d/" + s40a + ".dcm", "/d/" + s40b + ".dcm"}, QString(30, QLatin1Char('q')) + "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tabTitle(c.files), c.title) << c.files.join(' ').toStdString();
}

TEST(DicomViewRules, UniqueTitle_TakenTitles_NumberedFromTwo)
{
    EXPECT_EQ(uniqueTitle("scan", {}), "scan");
    EXPECT_EQ(uniqueTitle("scan", {"scan"}), "scan (2)");
    EXPECT_EQ(uniqueTitle("scan", {"scan", "scan (2)"}), "scan (3)");
    // Only the exact title counts as taken: "scan (2)" in use leaves plain "scan" free.
    EXPECT_EQ(uniqueTitle("scan", {"scan (2)"}), "scan");
}

TEST(DicomViewRules, DroppedNames_UrlsOfEveryKind_OnlyLocalFilesWithTheThreeSuffixes)
{
    // Suffixes are compared with case, so "A.DCM" is refused, and ".tiff" is not ".tif". The web
    // address has a good suffix but is not a local file. The "%23" must come out decoded as "#".
    const QList<QUrl> urls = {
        QUrl::fromLocalFile("/d/a.dcm"),   QUrl::fromLocalFile("/d/b.dc3"),       QUrl::fromLocalFile("/d/c.tif"),
        QUrl::fromLocalFile("/d/A.DCM"),   QUrl::fromLocalFile("/d/scan.tiff"),   QUrl::fromLocalFile("/d/folder/"),
        QUrl::fromLocalFile("/d/notes.txt"), QUrl("file:///d/a%23b.dcm"),         QUrl("http://host/x.dcm"),
    };
    EXPECT_EQ(droppedNames(urls), QStringList({"/d/a.dcm", "/d/b.dc3", "/d/c.tif", "/d/a#b.dcm"}));
}

TEST(DicomViewRules, IsOwnVolumeVersion_VersionNames_CaseSensitive)
{
    // "xHelvix" shows that the name may stand anywhere in the version text, not just at its start.
    const struct {
        const char* version;
        bool own;
    } cases[] = {{"HXS3D_1.0", true}, {"Helvix_2", true}, {"xHelvix", true}, {"HELVIX", false}, {"hxs3d", false},
                 {"OFFIS_DCMTK_367", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isOwnVolumeVersion(c.version), c.own) << c.version;
}

TEST(DicomViewRules, PixelSpacingInCm_HeaderTexts_TwoNumbersInCentimetres)
{
    // A doubled backslash in these literals is one in the header text. Empty parts between
    // separators are skipped, and a third number is ignored. Millimetres become centimetres, so
    // 0.5 gives 0.05.
    const struct {
        const char* text;
        bool taken;
        double row, column;
    } cases[] = {{"0.5\\0.25", true, 0.05, 0.025}, {"\\0.5\\\\0.3", true, 0.05, 0.03}, {"0.5", false, 7, 7},
                 {"", false, 7, 7}, {"1\\2\\3", true, 0.1, 0.2}};
    for (const auto& c : cases) {
        // Starting both at 7 shows that a refused text leaves the caller's values untouched.
        double dRow = 7, dColumn = 7;
        EXPECT_EQ(pixelSpacingInCm(c.text, &dRow, &dColumn), c.taken) << c.text;
        EXPECT_DOUBLE_EQ(dRow, c.row) << c.text;
        EXPECT_DOUBLE_EQ(dColumn, c.column) << c.text;
    }
}

TEST(DicomViewRules, LocateFrame_SeriesOfThreeTwoAndFourFrames_FileAndFrameWithin)
{
    // Running totals of the frame counts: 3, 3 + 2 = 5, 5 + 4 = 9. Frames count from 1, places
    // from 0: frame 4 is past end 3 but within 5, so file 1, frame 4 - 3 - 1 = 0. Frame 10 is past
    // the last end and gives file -1.
    const QList<int> ends = {3, 5, 9};
    const struct {
        int frame, file, within;
    } cases[] = {{1, 0, 0}, {3, 0, 2}, {4, 1, 0}, {5, 1, 1}, {6, 2, 0}, {9, 2, 3}, {10, -1, 9}};
    for (const auto& c : cases) {
        const FramePlace place = locateFrame(ends, c.frame);
        EXPECT_EQ(place.nFile, c.file) << c.frame;
        EXPECT_EQ(place.nFrame, c.within) << c.frame;
    }
}

TEST(DicomViewRules, DragMimeData_Paths_LocalFileUrlsInOrder)
{
    // The caller owns the returned data. The space and the "#" must survive the way into a URL and
    // back.
    const std::unique_ptr<QMimeData> data(dragMimeData({"/d/b c.dcm", "/d/a#1.dcm"}));
    ASSERT_TRUE(data->hasUrls());
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls.at(0).toLocalFile(), "/d/b c.dcm");
    EXPECT_EQ(urls.at(1).toLocalFile(), "/d/a#1.dcm");
}

TEST(DicomViewRules, VolumeKey_SameFilesNamedDifferently_SameKey)
{
    QTemporaryDir dir;
    for (const char* name : {"a.dcm", "b.dcm"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The key must see through a symbolic link, a "/./" in the path and the order of the list, so
    // the files have to exist on disk.
    ASSERT_TRUE(QFile::link(dir.filePath("a.dcm"), dir.filePath("link.dcm")));
    const QString strDotted = dir.path() + "/./b.dcm";
    EXPECT_EQ(volumeKey({dir.filePath("b.dcm"), dir.filePath("a.dcm")}), volumeKey({dir.filePath("link.dcm"), strDotted}));
    EXPECT_NE(volumeKey({dir.filePath("a.dcm")}), volumeKey({dir.filePath("b.dcm")}));
}
