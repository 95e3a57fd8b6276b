// The image layout tool's rules from tables: cells of the styles, where images go, the arrow
// heads, rendering sizes and export names.

#include "rules/HXLayoutRules.h"

#include <gtest/gtest.h>

using namespace hxlayout;

TEST(LayoutRules, CellCountsAndCorners_EveryStyle)
{
    // The index is the style number. 0 and 9 lie just outside the valid range and give -1; the
    // counts do not rise steadily, as style 5 has 9 cells and style 6 has 8.
    const int counts[] = {-1, 1, 2, 4, 6, 9, 8, 12, 16, -1};
    for (int nStyle = 0; nStyle <= 9; ++nStyle)
        EXPECT_EQ(cellCountForStyle(nStyle), counts[nStyle]) << nStyle;
    // Cells are numbered row by row from 0, and the corners are percentages of the view. In the
    // 3x2 style cell 4 = 1 * 3 + 1 is the middle one of the second row; in the 4x3 style cell 11 =
    // 2 * 4 + 3 is the last.
    const struct {
        int nStyle;
        int nCell;
        QRect corners;
    } cases[] = {
        {HXS_LAYOUT_1X1, 0, QRect(QPoint(5, 5), QPoint(95, 95))},
        {HXS_LAYOUT_2X1, 1, QRect(QPoint(55, 20), QPoint(95, 60))},
        {HXS_LAYOUT_3X2, 4, QRect(QPoint(35, 60), QPoint(65, 90))},
        {HXS_LAYOUT_4X3, 11, QRect(QPoint(76, 70), QPoint(96, 90))},
        {HXS_LAYOUT_4X4, 5, QRect(QPoint(28, 28), QPoint(48, 48))},
    };
    for (const auto& c : cases) {
        QRect corners;
        ASSERT_TRUE(cellPercentCorners(c.nStyle, c.nCell, &corners)) << c.nStyle << " " << c.nCell;
        EXPECT_EQ(corners, c.corners) << c.nStyle << " " << c.nCell;
    }
    // The 2x2 style has cells 0 to 3, so 4 is the first one refused. A refusal must leave the
    // caller's rectangle as it was.
    QRect untouched(1, 2, 3, 4);
    EXPECT_FALSE(cellPercentCorners(HXS_LAYOUT_2X2, 4, &untouched));
    EXPECT_FALSE(cellPercentCorners(HXS_LAYOUT_FREE, 0, &untouched));
    EXPECT_EQ(untouched, QRect(1, 2, 3, 4));
}

TEST(LayoutRules, CellAtPercent_InsideGapAndFreeStyle)
{
    // Two answers mean "no cell": the cell count for a point between the cells of a grid, and -1
    // for a style without a grid.
    EXPECT_EQ(cellAtPercent(HXS_LAYOUT_2X2, 50, 50), 4) << "the gap answers the count";
    EXPECT_EQ(cellAtPercent(HXS_LAYOUT_2X2, 45, 45), 0) << "corners are inclusive";
    EXPECT_EQ(cellAtPercent(HXS_LAYOUT_2X2, 55, 55), 3);
    EXPECT_EQ(cellAtPercent(HXS_LAYOUT_FREE, 50, 50), -1);
    // 399 of 400 is 99.75 % and 199 of 400 is 49.75 %; plain truncation would give 99 and 49.
    EXPECT_EQ(toPercent(399, 400), 100) << "the last pixel column is 100 %";
    EXPECT_EQ(toPercent(199, 400), 50);
}

TEST(LayoutRules, Placement_CellsFreeAreaAndDrops)
{
    // "Layout 1x1" in a 400 x 300 view: the cell is (20, 15)-(380, 285), an 800 x 600 image
    // fills its width.
    const QRect cell11 = percentToView(QRect(QPoint(5, 5), QPoint(95, 95)), 400, 300);
    EXPECT_EQ(cell11, QRect(QPoint(20, 15), QPoint(380, 285)));
    // QRect corners are inclusive, so the cell is 380 - 20 + 1 = 361 wide and 271 high. The height
    // 361 * 600 / 800 = 270.75 is cut to 270.
    EXPECT_EQ(fitIntoCell(800, 600, cell11, false), QRectF(20, 15, 361, 270));
    // "Layout 2x1" in 500 x 400: cell 0 is (25, 80)-(225, 240).
    const QRect cell21 = percentToView(QRect(QPoint(5, 20), QPoint(45, 60)), 500, 400);
    EXPECT_EQ(cell21, QRect(QPoint(25, 80), QPoint(225, 240)));
    // The cell is 201 x 161. The height 201 * 480 / 640 = 150.75 becomes 150, and half of the 11
    // rows left over, cut to 5, moves the top from 80 to 85.
    EXPECT_EQ(fitIntoCell(640, 480, cell21, false), QRectF(25, 85, 201, 150));
    // The free-style area of a 400 x 300 view.
    EXPECT_EQ(fitIntoFreeArea(800, 600, 400, 300), QRectF(101, 75, 149, 112));
    // A 100 x 50 image dropped into a 400 x 300 cell grows to its width.
    EXPECT_EQ(fitIntoCell(100, 50, QRect(QPoint(0, 0), QPoint(399, 299)), true), QRectF(0, 50, 400, 200));
    // An image dragged to a negative width still fits by its size.
    EXPECT_EQ(fitIntoCell(-100, 50, QRect(QPoint(0, 0), QPoint(399, 299)), true).width(), -400);
}

TEST(LayoutRules, ArrowHead_TruncatedBarbsAndDegenerate)
{
    const QPolygon end = arrowHead(100, 0, 0, 0, 10.0, 0.75);
    EXPECT_EQ(end, QPolygon({QPoint(100, 0), QPoint(90, -3), QPoint(90, 3)}));
    const QPolygon down = arrowHead(50, 50, 50, 0, 10.0, 0.75);
    EXPECT_EQ(down.point(0), QPoint(50, 50));
    // The barbs are cut to whole pixels, not rounded: a sideways offset between 3 and 4 gives 53
    // on one side and 46 on the other, so the head is not symmetric.
    EXPECT_EQ(down.point(1), QPoint(53, 40));
    EXPECT_EQ(down.point(2), QPoint(46, 40));
    // Start and end coincide, so there is no direction to follow and all three points fall on the
    // tip.
    const QPolygon none = arrowHead(7, 8, 7, 8, 10.0, 0.75);
    EXPECT_EQ(none, QPolygon({QPoint(7, 8), QPoint(7, 8), QPoint(7, 8)}));
}

TEST(LayoutRules, RenderSize_OnePixelMoreScaled)
{
    // The extra pixel is added before scaling: (800 + 1) * 4 = 3204, not 3201. Fractions are cut
    // afterwards, as 299.5 + 1 gives 300 below.
    EXPECT_EQ(renderSize(QRectF(0, 0, 800, 600), 4.0), QSize(3204, 2404));
    EXPECT_EQ(renderSize(QRectF(0, 0, 299.5, 199.5), 1.0), QSize(300, 200));
    EXPECT_EQ(renderSize(QRectF(0, 0, 800, 600), 2.0), QSize(1602, 1202));
}

TEST(LayoutRules, ExportNames_SuffixAndFilter)
{
    const struct {
        const char* chosen;
        const char* filter;
        const char* written;
    } cases[] = {
        {"/d/layout", "PNG Image (*.png)", "/d/layout.png"},
        {"/d/layout.", "PNG Image (*.png)", "/d/layout.png"},
        {"/d/figure.TIF", "JPEG Image (*.jpg)", "/d/figure.TIF"},
        {"/d/figure.xyz", "JPEG Image (*.jpg)", "/d/figure.xyz.jpg"},
        {"/d/scan.dcm", "PNG Image (*.png)", "/d/scan.dcm"},
        {"/d/plain", "Unknown (*.abc)", "/d/plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportFileName(QString::fromLatin1(c.chosen), QString::fromLatin1(c.filter)), QString::fromLatin1(c.written))
            << c.chosen;
    EXPECT_EQ(extensionOfFilter(QStringLiteral("Windows Metafile Format (*.wmf)")), QStringLiteral("wmf"));
    EXPECT_TRUE(extensionOfFilter(QStringLiteral("PNG Image")).isNull());
    EXPECT_TRUE(isKnownExtension(QStringLiteral("tiff")));
    // The check itself is case-sensitive, yet "/d/figure.TIF" above keeps its name, so a caller
    // has to fold the case first.
    EXPECT_FALSE(isKnownExtension(QStringLiteral("PNG"))) << "compared as given";
    EXPECT_FALSE(isFileNameTooLong(QStringLiteral("/d/") + QString(185, QLatin1Char('a'))));
    EXPECT_TRUE(isFileNameTooLong(QStringLiteral("/d/") + QString(186, QLatin1Char('a'))));
    EXPECT_EQ(exportFilters().first(), QStringLiteral("Bitmap Image (*.bmp)"));
    EXPECT_EQ(exportFilters().size(), 6);
}
