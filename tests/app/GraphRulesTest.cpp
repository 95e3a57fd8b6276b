// Rules of the graph windows: export names and files, kinetic frame picks, infusion shading and
// the profile's index range.

#include "graphs/GraphRules.h"

#include "hxtest/CommaLocale.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

using namespace hxgraph;

TEST(GraphRules, ExportFileName_TypedNamesAndFilters_Completed)
{
    const QString csv = QStringLiteral("Line Profile File (*.csv)");
    const QString txt = QStringLiteral("Text (*.txt)");
    struct Case {
        const char* typed;
        QString filter;
        const char* expected;
    };
    // A .csv or .txt suffix in either case is kept as typed, even against the filter. Any other
    // suffix stays and the filter's is appended. The dot in the folder "/d.x" must not be taken
    // for the start of a suffix.
    const Case cases[] = {
        {"/d/profile", csv, "/d/profile.csv"},
        {"/d/profile", txt, "/d/profile.txt"},
        {"/d/name.", csv, "/d/name.csv"},
        {"/d/profile.dat", csv, "/d/profile.dat.csv"},
        {"/d/profile.dat", txt, "/d/profile.dat.txt"},
        {"/d/PROFILE.TXT", csv, "/d/PROFILE.TXT"},
        {"/d/data.CSV", txt, "/d/data.CSV"},
        {"/d.x/plain", csv, "/d.x/plain.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportFileName(QString::fromLatin1(c.typed), c.filter), QString::fromLatin1(c.expected)) << c.typed;
    // The separator follows the suffix of the completed path, ignoring case, and not the filter.
    EXPECT_EQ(exportSeparator(QStringLiteral("/d/PROFILE.TXT")), QStringLiteral(" "));
    EXPECT_EQ(exportSeparator(QStringLiteral("/d/a.Csv")), QStringLiteral(","));
    EXPECT_EQ(exportFolder(QStringLiteral("/d/e/a.csv")), QStringLiteral("/d/e"));
}

// Only the file name counts, not its folder: 181 + 4 = 185 characters pass although the whole path
// has 190, while 182 + 4 = 186 are refused.
TEST(GraphRules, FileNameLength_185Accepted_186Refused)
{
    const QString folder = QStringLiteral("/a/b/");
    EXPECT_FALSE(isExportFileNameTooLong(folder + QString(181, QLatin1Char('x')) + QStringLiteral(".csv")));
    EXPECT_TRUE(isExportFileNameTooLong(folder + QString(182, QLatin1Char('x')) + QStringLiteral(".csv")));
}

TEST(GraphRules, HistogramExport_ThreeBins_HeaderAndRowsByteExact)
{
    HistogramExport data;
    data.datasetName = QStringLiteral("XYZ20240101120000_001 : Luminescent");
    data.minBin = 0;
    data.maxBin = 300;
    // The bin width is (300 - 0) / 3 = 100, and each row starts with the lower edge of its bin: 0,
    // 100, 200. The maximum itself gets no row.
    data.binCount = 3;
    data.region = QStringLiteral("Full Image");
    // Units go between the brackets unchanged, spaces included, which gives "X( Bins )" and "Y( )"
    // in the header.
    data.xUnit = QStringLiteral(" Bins ");
    data.yUnit = QStringLiteral(" ");
    data.counts = {12, 40, 7};
    const QByteArray expected = "Image Number :,XYZ20240101120000_001 : Luminescent\n"
                                "Full :,Off\n"
                                "Min Bin :,0\n"
                                "Max Bin :,300\n"
                                "# Bin :,3\n"
                                "Plot :,Full Image\n"
                                "Data\n"
                                "\n"
                                "X( Bins ),Y( )\n"
                                "------------------------\n"
                                "\n"
                                "0,12\n100,40\n200,7\n";
    EXPECT_EQ(histogramExportText(data, QStringLiteral(",")), expected);

    // Large counts in exponent form; fewer values than bins write only those held; a comma locale
    // changes nothing.
    data.full = true;
    // binCount is still 3, so the single row shows that the held counts limit the output. Numbers
    // keep six significant digits: 1234567 is written as 1.23457e+06.
    data.counts = {1234567};
    data.minBin = 2.5e-08;
    data.maxBin = 3e-08;
    const QByteArray text = histogramExportText(data, QStringLiteral(" "));
    EXPECT_TRUE(text.endsWith("------------------------\n\n2.5e-08 1.23457e+06\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Full : On\n"));
    // Qt's default locale and the C library's are separate settings, so both are switched; either
    // could turn 2.5e-08 into 2,5e-08.
    QLocale::setDefault(QLocale(QLocale::German));
    {
        hxtest::CommaLocale comma(LC_ALL);
        // If no comma locale could be set, the comparison below would pass without testing the C
        // library side.
        EXPECT_TRUE(comma.active()) << hxtest::CommaLocale::missing();
        EXPECT_EQ(histogramExportText(data, QStringLiteral(" ")), text);
    }
    // The default locale applies to the whole process and would carry over into later tests.
    QLocale::setDefault(QLocale::c());
}

TEST(GraphRules, ProfileExport_Domains_RowsAndXValues)
{
    ProfileExport data;
    data.datasetName = QStringLiteral("N : Luminescent");
    data.orientation = QStringLiteral("Horizontal");
    data.lineWidth = 3;
    data.xMin = 10;
    data.xMax = 12;
    data.position = 40;
    data.xUnit = QStringLiteral("pixels");
    data.yUnit = QStringLiteral("Counts");
    data.xStep = 1.0;
    // The values begin at xMin, so the first belongs to x = 10, not to index 10. In the pixel
    // domain both limits are included: 10 to 12 gives three rows and the fourth value is not
    // written.
    data.values = {5, 6.5, 7, 8};
    const QByteArray pixel = profileExportText(data, QStringLiteral(","));
    EXPECT_EQ(pixel, QByteArray("Image Number :,N : Luminescent\nOrientation :,Horizontal\nLine Width :,3\n"
                                "X Min :,10\nX Max :,12\nPosition :,40\nFull Scale :,On\nLog Scale :,Off\n"
                                "Data\n\nX(pixels),Y(Counts)\n------------------------\n\n10,5\n11,6.5\n12,7\n"));

    struct Case {
        double xMin, xMax;
        long rows;
        const char* last;
    };
    data.floatDomain = true;
    data.xStep = 0.05;
    // More values than either case needs, so that the row count comes from the limits and the
    // step.
    data.values.assign(200, 1.0);
    data.yLimitLines = true;
    data.fullScale = false;
    // In the float domain the upper limit is excluded. 0 to 5 in steps of 0.05 gives 100 rows
    // ending at 99 * 0.05 = 4.95; 0 to 4.95 gives 99 rows ending at 4.9.
    for (const Case& c : {Case{0, 5, 100, "4.95"}, Case{0, 4.95, 99, "4.9"}}) {
        data.xMin = c.xMin;
        data.xMax = c.xMax;
        EXPECT_EQ(profileExportRowCount(data), c.rows);
        const QList<QByteArray> lines = profileExportText(data, QStringLiteral(" ")).split('\n');
        // This text has 15 lines before the rows, two more than the pixel text above. The extra 1
        // is the empty piece that split() yields after the final newline. The check is an ASSERT
        // because the indexing below depends on the size.
        ASSERT_EQ(lines.size(), 15 + c.rows + 1) << c.xMax;
        EXPECT_EQ(lines[15 + c.rows - 1], QByteArray(c.last) + " 1");
        EXPECT_EQ(lines[5], QByteArray("Y Min : 0"));
    }
}

// With six significant digits 999999 is still written plainly, whereas 1e6 would become "1e+06"
// and 0.00001 "1e-05". Such values are refused at both ends of the scale.
TEST(GraphRules, ProfileXMax_ExponentTexts_Refused)
{
    EXPECT_TRUE(isProfileXMaxWritable(999999));
    EXPECT_FALSE(isProfileXMaxWritable(1e6));
    EXPECT_FALSE(isProfileXMaxWritable(0.00001));
    EXPECT_TRUE(isProfileXMaxWritable(0.0125));
}

TEST(GraphRules, KineticFrame_PlainAndOverlay_FrameNumbers)
{
    struct Case {
        double t, period;
        bool savedStart;
        int start;
        bool overlay;
        int frame;
    };
    // The index f is t * 1000 / period, rounded. Plain frames count from 1: 0.99 with period 33
    // gives f = 30 and frame 31, and a saved start of 10 lowers that to 21. In an overlay two
    // indices share a frame, f / 2 + 1 in whole numbers: 31 gives 16, and 31.5 rounds to 32 and
    // gives 17. A period that is not positive, or a time that is not a number, yields 0.
    const Case cases[] = {
        {0.99, 33, false, 0, false, 31},
        {0.99, 33, true, 10, false, 21},
        {1.22, 40, false, 0, true, 16}, // f 30.5 rounds to odd 31: the even index below
        {1.24, 40, false, 0, true, 16}, // f exactly 31 stays odd and shares frame 16
        {1.26, 40, false, 0, true, 17},
        {1.0, 0, false, 0, false, 0},   // no period: no frame
        {1.0, -5, false, 0, true, 0},
        {std::numeric_limits<double>::quiet_NaN(), 40, false, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kineticFrameForTime(c.t, c.period, c.savedStart, c.start, c.overlay), c.frame) << c.t << " " << c.period;
}

TEST(GraphRules, InfusionShading_StartEndAndTotal_Interval)
{
    struct Case {
        bool startRead;
        double start;
        bool endRead;
        double end;
        bool totalRead;
        double total;
        bool visible, extent;
        int from, to;
    };
    // An end beyond the total is cut to it, so 150 becomes 120. A start of 0 shades up to the
    // total and disregards the end of 90. Fractions are dropped: 30.9 becomes 30. Without an end
    // nothing is shown; without a total the shading is visible but its extent is not set.
    const Case cases[] = {
        {true, 30, true, 90, true, 120, true, true, 30, 90},
        {true, 30, true, 150, true, 120, true, true, 30, 120},
        {true, 0, true, 90, true, 120, true, true, 0, 120},
        {true, 30.9, true, 90, true, 120, true, true, 30, 90},
        {true, 30, false, 0, true, 120, false, false, 0, 0},
        {true, 30, true, 90, false, 0, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        const InfusionShading s = infusionShading(c.startRead, c.start, c.endRead, c.end, c.totalRead, c.total, true);
        EXPECT_EQ(s.visible, c.visible) << c.start << ".." << c.end;
        EXPECT_EQ(s.setExtent, c.extent) << c.start << ".." << c.end;
        // from and to are compared only when an extent is set; the zeros in the other rows are
        // fillers.
        if (c.extent) {
            EXPECT_EQ(s.from, c.from);
            EXPECT_EQ(s.to, c.to);
        }
    }
    // The last argument being false hides the shading even though all three times were read.
    EXPECT_FALSE(infusionShading(true, 30, true, 90, true, 120, false).visible);
}

TEST(GraphRules, ProfileIndexRange_LimitsAndOrientations_WithinThePoints)
{
    struct Case {
        double xMin, xMax, step;
        long n;
        bool freeHand;
        bool reset;
        long start, end;
    };
    // Indices are limit / step and the end is inclusive: 4.95 / 0.05 = 99. An end index equal to
    // the point count is tolerated and cut to the last point, but one further beyond asks for a
    // reset unless the profile is free hand. Reversed limits are not swapped, and an empty profile
    // gives 0 to -1, so a start above the end means an empty range.
    const Case cases[] = {
        {0, 199, 1, 200, false, false, 0, 199},
        {0, 4.95, 0.05, 101, false, false, 0, 99},
        {0, 300, 1, 200, false, true, 0, -1},  // beyond a shorter profile: reset
        {0, 300, 1, 200, true, false, 0, 199}, // free hand: cut to the last point
        {0, 200, 1, 200, false, false, 0, 199},// one past the last point is kept to the values
        {150, 120, 1, 200, true, false, 150, 120}, // start above end: nothing to show
        {0, 0, 1, 0, true, false, 0, -1},
    };
    for (const Case& c : cases) {
        const ProfileIndexRange r = profileIndexRange(c.xMin, c.xMax, c.step, c.n, c.freeHand);
        EXPECT_EQ(r.reset, c.reset) << c.xMin << ".." << c.xMax;
        // After a reset the indices are not compared, so the 0 and -1 in that row are not an
        // expectation.
        if (!c.reset) {
            EXPECT_EQ(r.start, c.start) << c.xMin << ".." << c.xMax;
            EXPECT_EQ(r.end, c.end) << c.xMin << ".." << c.xMax;
        }
    }
}

} // namespace
