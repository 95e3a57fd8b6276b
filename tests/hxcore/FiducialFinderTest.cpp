// The tray fiducial finder on generated tray photographs.

#include "hxcore/corrections/CKestrune.h"

#include "CorrectionDatasetFixture.h"

#include <gtest/gtest.h>

using namespace corrtest;

namespace {

// A photograph 720 pixels wide for 24 cm at binning 4: 4 cm are 120 pixels, the marks sit at
// x = 60 + 120 k (margin (720 - 600) / 2). Each mark is 4 x 4 pixels (16 counted pixels lie between
// 100 / 16 and 400 / 16).
constexpr long Width = 720;
// High enough for both rows used below, 150 and 239, with the marks well inside the picture.
constexpr long Height = 300;

// Paints one bright square for each given index. It covers rows row - 1 to row + 2 and columns 60
// + 120 k to 63 + 120 k, so its centre lies at row + 0.5 and 61.5 + 120 k: index 1 at row 239
// gives (181.5, 239.5).
CILImage trayPhotograph(const std::vector<int>& positions, long row)
{
    CILImage photo = filledImage(HXS_DT_UINT16, Width, Height, 100);
    for (int k : positions)
        for (long y = row - 1; y <= row + 2; ++y)
            for (long x = 60 + 120 * k; x < 64 + 120 * k; ++x)
                photo.setValue(y, x, 10000.0);
    photo.setBinningFactor(4.0f);
    return photo;
}

// Members are destroyed in reverse order, so the dataset goes before the folder it was loaded
// from.
struct Tray {
    AcquisitionFolder folder;
    std::unique_ptr<CHXSDataset> dataset;
    CILImage photo;
};

// Writes the photograph and a camera section into a folder and loads them as a dataset. The extra
// camera lines are the way for a test to record a fiducial row; without them the finder has to use
// its own.
std::unique_ptr<Tray> tray(const std::vector<int>& positions, long row, const QStringList& camera = {})
{
    auto t = std::make_unique<Tray>();
    t->photo = trayPhotograph(positions, row);
    t->folder.image(HXS_IMAGE_PHOTOGRAPHIC, t->photo, {"Binning Factor=4", "Field of View=24"});
    t->folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"), QStringList{"Camera Type=test"} + camera);
    t->dataset = t->folder.load();
    return t;
}

} // namespace

TEST(FiducialFinder, Marks_Table_SixCentresLeftToRight)
{
    struct Case {
        const char* name;
        std::vector<int> positions;
        std::vector<double> x; // expected centre columns
        double y;
    };
    // Centres of the painted squares, 61.5 + 120 k. Gaps have to be filled with exactly these
    // values, so cases with missing marks expect the same columns as the full set.
    const double c[6] = {61.5, 181.5, 301.5, 421.5, 541.5, 661.5};
    const Case cases[] = {
        {"all six marks", {0, 1, 2, 3, 4, 5}, {c[0], c[1], c[2], c[3], c[4], c[5]}, 239.5},
        {"marks 0, 2 and 5: the gaps filled from the next mark a pitch away", {0, 2, 5}, {c[0], c[1], c[2], c[3], c[4], c[5]},
         239.5},
        {"marks 0 to 4: the sixth a pitch after the fifth", {0, 1, 2, 3, 4}, {c[0], c[1], c[2], c[3], c[4], c[5]}, 239.5},
    };
    for (const Case& tc : cases) {
        auto t = tray(tc.positions, 239);
        CKestrune finder(t->dataset.get());
        finder.freeMemory();
        // Set after freeMemory, so the search works on the photograph given here.
        finder.setPhotograph(t->dataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC));
        std::vector<Coord2d> centres;
        ASSERT_EQ(finder.findFiducials(centres), 0) << tc.name;
        ASSERT_EQ(centres.size(), 6u) << tc.name;
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_DOUBLE_EQ(centres[i].x, tc.x[i]) << tc.name << " " << i;
            EXPECT_DOUBLE_EQ(centres[i].y, tc.y) << tc.name << " " << i;
        }
    }
}

TEST(FiducialFinder, RecordedRow_ScaledByBinning)
{
    // Marks at row 150: found only when the record puts the middle-back row at 600 / 4 = 150.
    auto without = tray({0, 1, 2, 3, 4, 5}, 150);
    CKestrune plain(without->dataset.get());
    plain.setPhotograph(without->dataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC));
    std::vector<Coord2d> centres;
    // All six marks are there, but in a row where the finder does not look without a record, so
    // the status is the same as for too few marks.
    EXPECT_EQ(plain.findFiducials(centres), 47);

    auto with = tray({0, 1, 2, 3, 4, 5}, 150, {"Fiducial Position Middle Back=600"});
    CKestrune scaled(with->dataset.get());
    scaled.setPhotograph(with->dataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC));
    ASSERT_EQ(scaled.findFiducials(centres), 0);
    // The square covers rows 149 to 152, whose mean is 150.5.
    EXPECT_DOUBLE_EQ(centres[0].y, 150.5);
}

TEST(FiducialFinder, Failures_Table_Status)
{
    auto twoMarks = tray({1, 4}, 239);
    CKestrune finder(twoMarks->dataset.get());
    finder.setPhotograph(twoMarks->dataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC));
    std::vector<Coord2d> centres;
    // Emptied first, so the message checked below must come from this search.
    twoMarks->folder.log().clear();
    EXPECT_EQ(finder.findFiducials(centres), 47);
    EXPECT_TRUE(twoMarks->folder.log().contains(
        QStringLiteral("Did not find 6 fiducials in the photograph at any one y location"), 2));

    // The same finder is now given a float photograph and then none. Each has its own status, 21
    // and 45, apart from the 47 for marks that were not found.
    CILImage floatPhoto = twoMarks->photo;
    floatPhoto.ChangeType(HXS_DT_FLOAT);
    finder.setPhotograph(&floatPhoto);
    EXPECT_EQ(finder.findFiducials(centres), 21);
    finder.setPhotograph(nullptr);
    EXPECT_EQ(finder.findFiducials(centres), 45);
    EXPECT_TRUE(twoMarks->folder.log().contains(QStringLiteral("A valid photographic image was not found."), 3));

    // A photograph alone carries no tray geometry.
    CILImage photo = trayPhotograph({0, 1, 2, 3, 4, 5}, 239);
    CKestrune alone(&photo);
    EXPECT_EQ(alone.findFiducials(centres), 47);
}

TEST(FiducialFinder, FillMissing_Table)
{
    // A picture without marks: the centres are passed in by hand, and the picture matters for its
    // width, which limits the last case to column 719.
    CILImage photo = trayPhotograph({}, 239);
    CKestrune finder(&photo);
    std::vector<Coord2d> two{{10, 5}, {130, 5}};
    EXPECT_EQ(finder.CheckAndFillMissingFiducials(two, 120, 6, 3), 21);
    std::vector<Coord2d> one{{10, 5}};
    ASSERT_EQ(finder.CheckAndFillMissingFiducials(one, 120, 6, 0), 21); // a single centre is not retained
    // From 10 to 250 one centre is missing, and 130 is put in. From 250 to 710 two are missing,
    // set back from 710 at 590 and 470. The seventh would lie at 830 and is held at 719, giving
    // 10, 130, 250, 470, 590, 710, 719.
    std::vector<Coord2d> nearEdge{{10, 5}, {250, 6}, {710, 7}};
    ASSERT_EQ(finder.CheckAndFillMissingFiducials(nearEdge, 120, 7, 3), 0);
    ASSERT_EQ(nearEdge.size(), 7u);
    EXPECT_DOUBLE_EQ(nearEdge[1].x, 130);     // 250 moved left by one pitch
    EXPECT_DOUBLE_EQ(nearEdge[3].x, 470);     // 710 moved left by two pitches
    EXPECT_DOUBLE_EQ(nearEdge[6].x, 719);     // 710 + 120 limited to the last column
    EXPECT_DOUBLE_EQ(nearEdge[6].y, 7);
}
