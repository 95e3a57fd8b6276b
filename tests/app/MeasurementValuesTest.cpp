// The value rule of the measurement tables and the columns the measurement types select.

#include "AppTestSupport.h"

#include "measurements/HXSMeasurementValues.h"

#include "hxcore/roi/ROIMeasurementInfo.h"

#include <gtest/gtest.h>

namespace {

// Builds one measured ROI in which no two numbers are alike, so a cell text tells which field it
// came from. The caller chooses the unit because the statistics columns turn on it: the tests
// below pass 0 for counts and 1 for radiance, and alter a copy of their own where a case needs
// another value.
CRoiMeasurementInfo record(int unit)
{
    CRoiMeasurementInfo r;
    r.m_strROIName = QStringLiteral("ROI 1");
    r.m_sStats.eUnit = unit;
    r.m_sStats.dTotal = 12345.0;
    r.m_sStats.dTotalFlux = 2.0e8;
    r.m_sStats.dMean = 10.0;
    r.m_sStats.dStdDev = 1.0;
    r.m_sStats.dMin = 0.0;
    r.m_sStats.dMax = 20.0;
    r.m_sStats.nPixels = 40;
    r.m_sStats.dArea = 160.0;
    // At 0.5 cm per pixel the width of 8 pixels is 4 cm, the "4.000e+00" expected of column 53.
    r.m_dCmPerPixel = 0.5;
    r.m_dWidth = 8.0;
    return r;
}

} // namespace

TEST(MeasurementValues, StatisticsByUnitAndTable)
{
    CMeasurementInfoForDisplay row;
    row.m_strClickNumber = QStringLiteral("C1");
    row.m_strROIName = QStringLiteral("ROI 1");
    const CRoiMeasurementInfo radiance = record(1);
    // The helper passes no click record and an empty column name, so the texts can come only from
    // the ROI record and the row. The table is the 2D one unless a check names another.
    const auto text = [&](int id, const CRoiMeasurementInfo& r, EMeasTable t = EMeasTable::Standard) {
        return measCellText(id, row, &r, nullptr, t, QString(), nullptr, nullptr);
    };
    // A radiance record: its own block, the two every-unit totals, "N/A" elsewhere.
    EXPECT_EQ(text(19, radiance), "2.000e+08");
    EXPECT_EQ(text(20, radiance), "1.000e+01");
    // The sweep catches a column that shows a number under the wrong unit. Of the 30 ids, 19 to
    // 23, 34 and 39 may hold one in a radiance record; the other 23 must read "N/A".
    for (int id = 14; id <= 43; ++id) {
        if ((id >= 19 && id <= 23) || id == 34 || id == 39)
            EXPECT_NE(text(id, radiance), "N/A") << id;
        else
            EXPECT_EQ(text(id, radiance), "N/A") << id;
    }
    // Column 34 takes dTotal even though the record is in radiance, and reads the same as column
    // 14 of a counts record.
    EXPECT_EQ(text(34, radiance), measFormatted(12345.0));
    EXPECT_EQ(text(14, record(0)), measFormatted(12345.0));

    // Unmeasured counts: "N/A" in the 2D table, a number in the grid's totals and the kinetic table.
    CRoiMeasurementInfo unmeasured = record(0);
    // After clear() the total and the mean read -1, as the two "-1.000e+00" texts show. The record
    // is the same in the five checks, so the differences come from the column and the table.
    unmeasured.m_sStats.clear();
    EXPECT_EQ(text(15, unmeasured), "N/A");
    EXPECT_EQ(text(15, unmeasured, EMeasTable::Grid), "N/A");
    EXPECT_EQ(text(34, unmeasured), "N/A");
    EXPECT_EQ(text(34, unmeasured, EMeasTable::Grid), "-1.000e+00");
    EXPECT_EQ(text(15, unmeasured, EMeasTable::Kinetic), "-1.000e+00");

    // Dimensions in pixels and centimetres.
    EXPECT_EQ(text(44, radiance), "40");
    EXPECT_EQ(text(50, radiance), "4.000e+01");
    EXPECT_EQ(text(53, radiance), "4.000e+00");
    CRoiMeasurementInfo empty = record(0);
    // A pixel count of 0 is treated as missing in the 2D table but is a plain number in the grid.
    empty.m_sStats.nPixels = 0;
    EXPECT_EQ(text(44, empty), "N/A");
    EXPECT_EQ(text(44, empty, EMeasTable::Grid), "0");
}

TEST(MeasurementValues, ThresholdPercent_CutTowardZero)
{
    // Neither a bare cast nor rounding passes these cases. 0.29 * 100 is 28.999999999999996 in
    // binary arithmetic, which a cast would turn into 28 instead of 29, while rounding would turn
    // 0.379 into 38 instead of 37.
    const struct {
        double fraction;
        const char* text;
    } cases[] = {{0.29, "29"}, {0.355, "35"}, {0.379, "37"}, {1.0, "100"}, {0.0, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(measThresholdPercent(c.fraction), QString::fromLatin1(c.text)) << c.fraction;

    CMeasurementInfoForDisplay row;
    CRoiMeasurementInfo r = record(0);
    r.m_dFracPeak = 0.355;
    // The ROI type decides whether the percentage is shown. The fraction stays 0.355 for both
    // checks, yet the second type gives "_none_".
    r.m_nROIType = static_cast<qint32>(0x10010000u | 0x13u);
    EXPECT_EQ(measCellText(55, row, &r, nullptr, EMeasTable::Standard, QString(), nullptr, nullptr), "35");
    r.m_nROIType = 0x00000001;
    EXPECT_EQ(measCellText(55, row, &r, nullptr, EMeasTable::Standard, QString(), nullptr, nullptr), "_none_");
}

TEST(MeasurementValues, ClickAttributes_WithAndWithoutRecord)
{
    CMeasurementInfoForDisplay row;
    CClickInfoRecForMeasurement click;
    click.m_strUserID = QStringLiteral("JD");
    // The binning column expects "4": the fraction is cut off, where rounding would give 5.
    click.m_dBinning = 4.7;
    click.m_dExposure = 60.0;
    click.m_bFLBkgCorrected = true;
    // The labels are stored under lower-case keys and asked for as "Experiment" and "Cage", so the
    // lookup may not depend on capitals. There is no "diet" key, which makes the Diet rows the
    // case of a missing label.
    click.m_mapLabels.insert(QStringLiteral("experiment"), QStringLiteral("E7"));
    click.m_mapLabels.insert(QStringLiteral("cage"), QStringLiteral("12"));
    struct Case {
        int id;
        const char* name;
        bool withClick;
        EMeasTable table;
        const char* text; // nullptr: no item
    } cases[] = {
        {56, "User ID", true, EMeasTable::Standard, "JD"},
        {60, "Binning", true, EMeasTable::Standard, "4"},
        {61, "Exposure", true, EMeasTable::Standard, "60.00"},
        {11, "Fluorescent Bkg Subtracted", true, EMeasTable::Standard, "true"},
        {10, "Dark Charge Subtracted", false, EMeasTable::Standard, "false"},
        {56, "User ID", false, EMeasTable::Standard, "N/A"},
        {56, "User ID", false, EMeasTable::Grid, ""},
        {70, "File Name", true, EMeasTable::Standard, "N/A"},
        {72, "Display", true, EMeasTable::Standard, ""},
        {72, "Display", true, EMeasTable::Grid, "N/A"},
        {74, "Experiment", true, EMeasTable::Standard, "E7"},
        {74, "Experiment", false, EMeasTable::Standard, "N/A"},
        {67, "EM Gain", true, EMeasTable::Standard, ""},
        {67, "EM Gain", true, EMeasTable::Grid, "N/A"},
        {81, "Cage", true, EMeasTable::Standard, "12"},
        {82, "Diet", true, EMeasTable::Standard, ""},
        {82, "Diet", true, EMeasTable::Grid, nullptr},
        {82, "Diet", false, EMeasTable::Standard, "N/A"},
    };
    for (const Case& c : cases) {
        const QString t = measCellText(c.id, row, nullptr, c.withClick ? &click : nullptr, c.table,
                                       QString::fromLatin1(c.name), nullptr, nullptr);
        // An empty and a null QString compare equal in Qt, so "no item" has to be tested with
        // isNull(). The Diet rows need the difference: empty in the 2D table, null in the grid.
        if (c.text)
            EXPECT_EQ(t, QString::fromLatin1(c.text)) << c.id << " " << c.name;
        else
            EXPECT_TRUE(t.isNull()) << c.id << " " << c.name;
    }
}

TEST(MeasurementValues, QrtTime_FromTheZeroAngleView)
{
    CMeasurementInfoForDisplay row;
    // The time base lives outside the loop because it carries the zero-angle view's time from call
    // to call. The first view sets it to 1000, so the next two give 1060 - 1000 = 60 and 1120.5 -
    // 1000 = 120.5.
    SMeasTimeBase base;
    const double angles[] = {0.0, 90.0, 180.0};
    const double seconds[] = {1000.0, 1060.0, 1120.5};
    const char* expected[] = {"0", "60", "120.5"};
    for (int i = 0; i < 3; ++i) {
        CClickInfoRecForMeasurement click;
        click.m_bHasMultiViewAngle = true;
        click.m_dMultiViewAngle = angles[i];
        click.m_dAcquisitionSeconds = seconds[i];
        EXPECT_EQ(measCellText(80, row, nullptr, &click, EMeasTable::Standard, QString(), nullptr, &base),
                  QString::fromLatin1(expected[i]));
        EXPECT_EQ(measCellText(79, row, nullptr, &click, EMeasTable::Standard, QString(), nullptr, &base),
                  QString::asprintf("%.2f", angles[i]));
    }
}

TEST(MeasurementValues, MeasurementTypes_Ranges)
{
    // First 1 with last 0 is an empty range, so a loop from first to last selects nothing. The two
    // flags are independent: "customized (unsaved)" is a standard text that still takes its
    // columns from a list.
    const struct {
        const char* type;
        bool standard;
        int first;
        int last;
        bool userList;
    } cases[] = {
        {"Counts", true, 14, 18, false},
        {"NTF Efficiency", true, 29, 33, false},
        {"efficiency", true, 29, 33, false},
        {"Radiance (Photons)", true, 19, 23, false},
        {"_none_", true, 1, 0, false},
        {"customized (unsaved)", true, 1, 0, true},
        {"My List", false, 1, 0, true},
    };
    for (const auto& c : cases) {
        // No expected range contains -5, so an output that was left unwritten shows up as a
        // mismatch.
        int first = -5;
        int last = -5;
        bool userList = false;
        EXPECT_EQ(measTypeRange(c.type, &first, &last, &userList), c.standard) << c.type;
        EXPECT_EQ(first, c.first) << c.type;
        EXPECT_EQ(last, c.last) << c.type;
        EXPECT_EQ(userList, c.userList) << c.type;
    }
}

TEST(MeasurementValues, FrameLabels_PaddedToTheFrameCount)
{
    // The number is padded to as many digits as the frame count has, so 9 frames need none and 10
    // need two. Sorted as text, the labels of one sequence then keep the frame order.
    EXPECT_EQ(measFrameLabel(1, 9), "Frame 1");
    EXPECT_EQ(measFrameLabel(1, 10), "Frame 01");
    EXPECT_EQ(measFrameLabel(10, 10), "Frame 10");
    EXPECT_EQ(measFrameLabel(1, 120), "Frame 001");
    EXPECT_EQ(measFrameLabel(120, 120), "Frame 120");
}

TEST(MeasurementValues, PlotLines_TwelveVisibleColoursAndClosedAngles)
{
    EXPECT_EQ(measPlotLineColour(1), Qt::red);
    EXPECT_EQ(measPlotLineColour(2), Qt::green);
    EXPECT_EQ(measPlotLineColour(3), Qt::blue);
    EXPECT_EQ(measPlotLineColour(12), Qt::darkYellow);
    EXPECT_EQ(measPlotLineColour(13), Qt::red);
    for (int n = 1; n <= 40; ++n)
        EXPECT_NE(measPlotLineColour(n), Qt::transparent) << n;

    const QList<QPointF> views = {{0, 5}, {90, 6}, {180, 7}, {270, 8}};
    // The zero-angle value is repeated at 360 degrees to close the curve: (0, 5) adds (360, 5). A
    // zero-angle value of -1, or a series without that angle, gets no closing point.
    const QList<QPointF> closed = measClosedAngleSeries(views);
    ASSERT_EQ(closed.size(), 5);
    EXPECT_EQ(closed.last(), QPointF(360, 5));
    EXPECT_EQ(measClosedAngleSeries({{0, -1}, {90, 6}}).size(), 2);
    EXPECT_EQ(measClosedAngleSeries({{90, 6}}).size(), 1);
}

TEST(MeasurementValues, PlotValues_TotalsOnlyInTheirUnit)
{
    // -1 means that the type has no plot unit. "NTF Efficiency" is such a type, although
    // measTypeRange() gives it the efficiency columns.
    EXPECT_EQ(measPlotUnit("Counts"), 0);
    EXPECT_EQ(measPlotUnit("radiance (photons)"), 1);
    EXPECT_EQ(measPlotUnit("Radiant Efficiency"), 2);
    EXPECT_EQ(measPlotUnit("EFFICIENCY"), 3);
    EXPECT_EQ(measPlotUnit("NTF Efficiency"), -1);
    EXPECT_EQ(measPlotUnit(""), -1);

    CRoiMeasurementInfo rec;
    rec.m_sStats.dTotal = 11.0;
    rec.m_sStats.dTotalFlux = 22.0;
    rec.m_sStats.dMean = 3.0;
    rec.m_sStats.dStdDev = 4.0;
    rec.m_sStats.dMin = 5.0;
    rec.m_sStats.dMax = 6.0;
    struct Case {
        int unit;
        int id;
        float value;
    };
    // Ids 14, 19, 24 and 29 are totals and give 0 unless the record has their unit; units 1 and 2
    // read the flux, 0 and 3 the plain total. Mean, deviation, minimum and maximum ignore the
    // unit: id 26 is the third column of its block, so it gives 4 even in unit 3. Ids outside the
    // four blocks give 0.
    const Case cases[] = {
        {0, 14, 11.0f}, {1, 14, 0.0f}, {1, 19, 22.0f}, {0, 19, 0.0f},  {2, 24, 22.0f}, {3, 24, 0.0f},
        {3, 29, 11.0f}, {2, 29, 0.0f}, {1, 15, 3.0f},  {0, 20, 3.0f},  {3, 26, 4.0f},  {2, 32, 5.0f},
        {0, 33, 6.0f},  {0, 13, 0.0f}, {0, 34, 0.0f},  {0, -1, 0.0f},
    };
    for (const Case& c : cases) {
        rec.m_sStats.eUnit = c.unit;
        EXPECT_EQ(measPlotValue(rec, c.id), c.value) << "unit " << c.unit << " id " << c.id;
    }
}
