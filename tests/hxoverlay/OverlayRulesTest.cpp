// The overlay tool's pure rules from tables: colour tables of the combo and the list positions,
// colour-bar columns, the view's layout, the positive range and the export names.

#include "rules/HXOverlayRules.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

using namespace hxoverlay;

TEST(OverlayRulesTest, ColorTables_ComboIndicesAndPositions_TableOfTheCombo)
{
    // Only 0 to 6 name a colour of their own. Index 7, one past the last, and -1, which Qt combo
    // boxes use for no selection, both fall back to Red.
    const struct {
        int nIndex;
        HXS_COLORTABLE_TYPES eTable;
    } comboCases[] = {{0, HXS_CT_RED},     {1, HXS_CT_GREEN}, {2, HXS_CT_BLUE},   {3, HXS_CT_CYAN},
                      {4, HXS_CT_YELLOW}, {5, HXS_CT_MAGENTA}, {6, HXS_CT_ORANGE}, {7, HXS_CT_RED},
                      {-1, HXS_CT_RED}};
    for (const auto& c : comboCases)
        EXPECT_EQ(colorTableForComboIndex(c.nIndex), c.eTable) << c.nIndex;

    // The way back accepts two runs of seven table numbers, 8 to 14 and 15 to 21, so 14 and 21
    // both give index 6 and 17 gives 17 - 15 = 2. The neighbours outside the runs (7, 22, and 0)
    // give index 1, not 0.
    const struct {
        int nTable;
        int nIndex;
    } tableCases[] = {{8, 0}, {14, 6}, {15, 0}, {21, 6}, {17, 2}, {7, 1}, {22, 1}, {0, 1}};
    for (const auto& c : tableCases)
        EXPECT_EQ(comboIndexForColorTable(static_cast<HXS_COLORTABLE_TYPES>(c.nTable)), c.nIndex) << c.nTable;

    // Positions 0 to 6 take the seven colours, 7 to 10 Red, and the cycle restarts at 11.
    const HXS_COLORTABLE_TYPES positions[] = {HXS_CT_RED,    HXS_CT_GREEN,  HXS_CT_BLUE, HXS_CT_CYAN, HXS_CT_YELLOW,
                                              HXS_CT_MAGENTA, HXS_CT_ORANGE, HXS_CT_RED,  HXS_CT_RED,  HXS_CT_RED,
                                              HXS_CT_RED,    HXS_CT_RED,    HXS_CT_GREEN};
    // The bound must follow the length of the list above. Position 12 proves the restart, since
    // Red at 11 would also fit a run of Red that simply went on.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(defaultColorTable(i), positions[i]) << i;
}

TEST(OverlayRulesTest, BarsPerColumn_TickedAgainstThreeColumns_RaisedOnlyWhenTheyOverflow)
{
    // The second argument is the present number of bars per column. Three columns of 3 hold 9
    // bars, so the tenth raises it to 10 / 3 rounded up, 4.
    EXPECT_EQ(barsPerColumnFor(10, 3), 4);
    EXPECT_EQ(barsPerColumnFor(9, 3), 3);
    // With nothing ticked the present value stays; it does not drop to 0.
    EXPECT_EQ(barsPerColumnFor(0, 3), 3);
    // Three columns of 2 hold only 6, so seven bars need 3 per column.
    EXPECT_EQ(barsPerColumnFor(7, 2), 3);
    // The value goes straight to what is needed, not up by one: 8 per column would hold 24, one
    // too few.
    EXPECT_EQ(barsPerColumnFor(25, 1), 9);
}

TEST(OverlayRulesTest, Layout_PalettesAndViewShapes_SquareAndBarColumns)
{
    // Without bars the square is centred on the longer side.
    OverlayLayout wide = layoutOverlay(600, 400, 0, 3, 100);
    // The spare width is split evenly: (600 - 400) / 2 = 100 on the left.
    EXPECT_EQ(wide.square, QRect(100, 0, 400, 400));
    OverlayLayout tall = layoutOverlay(300, 500, 0, 3, 100);
    EXPECT_EQ(tall.square, QRect(0, 100, 300, 300));
    EXPECT_TRUE(wide.barViewports.isEmpty());

    // Five bars at two per column fill three columns right of a lower-left square; the anchors
    // stand 10 pixels into each column, counted from the top of the square.
    OverlayLayout bars = layoutOverlay(830, 430, 5, 2, 100);
    // Three columns of 100 leave 530 of the 830 pixels, so the height of 430 limits the square.
    EXPECT_EQ(bars.square, QRect(0, 0, 430, 430));
    ASSERT_EQ(bars.barViewports.size(), 5);
    // The lowest bar starts at 30, which leaves (430 - 30) / 2 = 200 for each of the two rows.
    EXPECT_EQ(bars.barHeight, 200);
    EXPECT_EQ(bars.barViewports.at(0), QRect(430, 30, 100, 200));
    EXPECT_EQ(bars.barViewports.at(1), QRect(430, 230, 100, 200));
    EXPECT_EQ(bars.barViewports.at(2), QRect(530, 30, 100, 200));
    // Bar 4 is in column 4 / 2 = 2, row 0: x = 430 + 2 * 100.
    EXPECT_EQ(bars.barViewports.at(4), QRect(630, 30, 100, 200));
    // Viewports count y from the bottom, anchors from the top, so the bar at y 30 has its anchor
    // at 430 - 30 = 400.
    EXPECT_EQ(bars.anchors.at(0), QPoint(440, 400));
    EXPECT_EQ(bars.anchors.at(1), QPoint(440, 200));
    EXPECT_EQ(bars.anchors.at(4), QPoint(640, 400));
}

TEST(OverlayRulesTest, PositiveRange_PixelsAboveZero_MinimumAndMaximumOfThoseOnly)
{
    CILImage image;
    ASSERT_TRUE(image.InitWithType(HXS_DT_FLOAT, 3, 2));
    float* pixels = static_cast<float*>(image.get_data());
    const float values[6] = {0.0f, -2.0f, 0.5f, 7.0f, 0.25f, 0.0f};
    std::copy(values, values + 6, pixels);
    // The pixels were written through the raw pointer, so the statistics are refreshed before the
    // range is asked for.
    image.RefreshImageStats();
    double dMin = 0.0, dMax = 0.0;
    positiveRange(image, &dMin, &dMax);
    EXPECT_DOUBLE_EQ(dMin, 0.25);
    EXPECT_DOUBLE_EQ(dMax, 7.0);

    std::fill(pixels, pixels + 6, 0.0f);
    image.RefreshImageStats();
    // Both variables still hold 0.25 and 7 here, so the checks below also show that they are
    // overwritten when no pixel is positive. The result is then an inverted range, with the
    // minimum above the maximum.
    positiveRange(image, &dMin, &dMax);
    EXPECT_DOUBLE_EQ(dMin, 1e10);
    EXPECT_DOUBLE_EQ(dMax, 0.0);
}

TEST(OverlayRulesTest, ExportNames_TypedNamesAndFilters_CompletedWithTheFilterExtension)
{
    const QString png = QStringLiteral("PNG Image (*.png)");
    const QString dicom = QStringLiteral("DICOM (*.dcm)");
    // A known extension stays as typed, capitals included, even against the chosen filter. An
    // unknown one such as .xyz or .jpeg is kept as part of the name and the filter's is appended;
    // a trailing dot is not doubled.
    const struct {
        const char* typed;
        QString filter;
        const char* written;
    } cases[] = {
        {"/d/scan", png, "/d/scan.png"},
        {"/d/scan.", png, "/d/scan.png"},
        {"/d/scan.xyz", png, "/d/scan.xyz.png"},
        {"/d/scan.jpeg", png, "/d/scan.jpeg.png"},
        {"/d/scan.TIF", png, "/d/scan.TIF"},
        {"/d/scan.tiff", dicom, "/d/scan.tiff"},
        {"/d/scan", dicom, "/d/scan.dcm"},
        {"/d/scan.DCM", png, "/d/scan.DCM"},
        {"/d/scan.emf", png, "/d/scan.emf"},
        {"/d/scan", QStringLiteral("pNg image (*.PNG)"), "/d/scan.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(completeExportName(QString::fromLatin1(c.typed), c.filter), QLatin1String(c.written)) << c.typed;

    EXPECT_EQ(extensionOfFilter(QStringLiteral("Windows Metafile Format (*.wmf)")), QStringLiteral("wmf"));
    // An unknown extension yields no text; the comparison with QString() accepts a null or an
    // empty string.
    EXPECT_EQ(extensionOfFilter(QStringLiteral("Something (*.xyz)")), QString());
    EXPECT_EQ(preferredFormatOfFilter(png), QStringLiteral("png"));
    EXPECT_EQ(preferredFormatOfFilter(QStringLiteral("Tagged Image File Format (*.tif)")), QStringLiteral("tif"));
    // One counter indexes both lists below, so their sizes must agree first. The lists run in
    // parallel: a new filter needs its extension at the same position.
    ASSERT_EQ(exportFilters().size(), exportExtensions().size());
    for (int i = 0; i < exportFilters().size(); ++i)
        EXPECT_EQ(extensionOfFilter(exportFilters().at(i)), exportExtensions().at(i));
}
