// Which pixels an ROI covers: the run labelling and hole closing, masks and masked images, and
// the statistics of HX_MeasureROI against a direct count of the same pixels.

#include "hxcore/roi/IA2D.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/roi/ROIStatistics.h"

#include "RoiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

using namespace roitest;

namespace {

IA2D::matrix<int> matrixOf(const std::vector<const char*>& rows)
{
    IA2D::matrix<int> m(static_cast<int>(strlen(rows[0])), static_cast<int>(rows.size()), 0);
    for (int r = 0; r < static_cast<int>(m.get_height()); ++r)
        for (int c = 0; c < static_cast<int>(m.get_width()); ++c)
            m.at(r, c) = rows[static_cast<size_t>(r)][c] == '#' ? 1 : 0;
    return m;
}

std::set<std::pair<int, int>> pixelsOf(const std::vector<uint8_t>& mask, int w)
{
    std::set<std::pair<int, int>> s;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i])
            s.insert({static_cast<int>(i) % w, static_cast<int>(i) / w});
    return s;
}

// An ROI in image pixel coordinates.
std::unique_ptr<CROIBase> imageROI(long lType, double cx, double cy, double w, double h, double dShownAngle = 0)
{
    std::unique_ptr<CROIBase> p;
    switch (lType & 0xF) {
    case 1: p = std::make_unique<CROICircle>(); break;
    case 3: p = std::make_unique<CROIGrid>(); break;
    case 15: p = std::make_unique<CROIContour>(); break;
    default: p = std::make_unique<CROIRectangle>(); break;
    }
    p->setObjectType(lType);
    p->setCenterPos(cx, cy);
    p->setSize(w, h);
    p->setRotationAngle(dShownAngle);
    return p;
}

std::vector<uint8_t> maskOf(CROIBase* p, int w, int h)
{
    std::vector<uint8_t> mask(static_cast<size_t>(w * h), 0);
    CROIManager::setROIMaskImage_Core_tmpl<uint8_t>(p, mask.data(), w, h);
    return mask;
}

} // namespace

TEST(RoiMask, Labelling_RunsJoinWhereTheyTouch)
{
    // A vertical line one pixel wide is one region; a pixel alone in the last column is labelled.
    IA2D::matrix<int> line = matrixOf({"..#", ".##", ".#.", ".#."});
    IA2D::matrix<int> labels;
    EXPECT_EQ(IA2D::label(line, labels, true), 1);
    EXPECT_EQ(labels.at(0, 2), 1);
    EXPECT_EQ(labels.at(3, 1), 1);
    EXPECT_EQ(labels.at(0, 0), 0);
    // Diagonal neighbours join under the wide rule only, on both diagonals.
    IA2D::matrix<int> diagonal = matrixOf({"#...#", ".#.#.", "..#.."});
    EXPECT_EQ(IA2D::label(diagonal, labels, true), 5);
    EXPECT_EQ(IA2D::label(diagonal, labels, false), 1);
    // Two previous runs labelled 3 and 5 joined by one run: 3, and 5's entry lowered to 3.
    std::vector<int> table{0, 1, 2, 3, 4, 5, 6};
    IA2D::RunBoundaries previous{{0, 3}, {2, 3}, {6, 5}, {8, 5}};
    int next = 6;
    EXPECT_EQ(IA2D::find_label(2, 6, previous, next, table), 3);
    EXPECT_EQ(table[5], 3);
    // A range inside a previous run takes its label; a run that only touches where the previous
    // run ends, at the first column, is found too.
    EXPECT_EQ(IA2D::find_label(7, 7, previous, next, table), 3);
    IA2D::RunBoundaries ending{{0, 4}, {3, 4}};
    EXPECT_EQ(IA2D::find_label(3, 5, ending, next, table), 4);
    // Many regions: the table grows past any fixed size.
    IA2D::matrix<int> dots(400, 400, 0);
    for (int r = 0; r < 400; r += 2)
        for (int c = 0; c < 400; c += 2)
            dots.at(r, c) = 1;
    IA2D::matrix<int> many;
    EXPECT_EQ(IA2D::label(dots, many, true), 40000);
    EXPECT_EQ(many.at(398, 398), 40000);
}

TEST(RoiMask, HoleClosing_RingsGapsDiagonalsAndBorder)
{
    struct Case {
        const char* name;
        std::vector<const char*> rows;
        int filledRow, filledCol;
        bool bFilled;
    } cases[] = {
        {"ring", {"#####", "#...#", "#...#", "#####"}, 1, 2, true},
        {"ring with a gap", {"#####", "#...#", "#....", "#####"}, 1, 2, false},
        {"diagonal ring", {"..#..", ".#.#.", "#...#", ".#.#.", "..#.."}, 2, 2, true},
        {"channel to the border", {".....", ".###.", ".#.#.", ".#.#."}, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IA2D::matrix<int> padded = matrixOf(c.rows), plain = matrixOf(c.rows);
        const IA2D::matrix<int> before = matrixOf(c.rows);
        IA2D::binary_close_holes_with_Zero_Padding(padded);
        IA2D::binary_close_holes(plain);
        EXPECT_EQ(padded.at(c.filledRow, c.filledCol) != 0, c.bFilled);
        EXPECT_EQ(plain.at(c.filledRow, c.filledCol) != 0, c.bFilled);
        for (size_t i = 0; i < before.data.size(); ++i) {
            if (before.data[i]) {
                EXPECT_NE(padded.data[i], 0);
            }
        }
    }
}

TEST(RoiMask, Shapes_PixelsOfEllipseRectangleAndRotations)
{
    // Ellipse 2 x 2 at (1, 1): the four pixels whose centres lie on or in the circle.
    auto ellipse = imageROI(kMeasCircle, 1, 1, 2, 2);
    EXPECT_EQ(pixelsOf(maskOf(ellipse.get(), 6, 6), 6), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Rectangle centre (5, 5) 4 x 4: columns and rows 3 to 6.
    auto rect = imageROI(kMeasRect, 5, 5, 4, 4);
    std::set<std::pair<int, int>> expected;
    for (int y = 3; y <= 6; ++y)
        for (int x = 3; x <= 6; ++x)
            expected.insert({x, y});
    EXPECT_EQ(pixelsOf(maskOf(rect.get(), 12, 12), 12), expected);
    // Turned by 90 degrees: width and height exchange.
    auto wide = imageROI(kMeasRect, 10, 10, 8, 2);
    auto turned = imageROI(kMeasRect, 10, 10, 8, 2, 90);
    const auto turnedPixels = pixelsOf(maskOf(turned.get(), 20, 20), 20);
    EXPECT_EQ(turnedPixels.size(), pixelsOf(maskOf(wide.get(), 20, 20), 20).size());
    std::set<int> columns, rows;
    for (const auto& p : turnedPixels) {
        columns.insert(p.first);
        rows.insert(p.second);
    }
    EXPECT_EQ(columns.size(), 2u);
    EXPECT_EQ(rows.size(), 8u);
    // A zero side holds nothing; a rectangle half off the image counts the inside only.
    auto flat = imageROI(kMeasCircle, 5, 5, 0, 4);
    EXPECT_TRUE(pixelsOf(maskOf(flat.get(), 10, 10), 10).empty());
    auto half = imageROI(kMeasRect, 0, 5, 4, 2);
    EXPECT_EQ(pixelsOf(maskOf(half.get(), 10, 10), 10).size(), 4u);
}

TEST(RoiMask, Contours_OutlineAndInsideClippedNotWrapped)
{
    auto contour = imageROI(kMeasContour, 0, 0, 0, 0);
    // A closed outline of pixel centres: outline plus inside, even when the contour is turned.
    const Coord2d ring[4] = {{2.5, 2.5}, {6.5, 2.5}, {6.5, 6.5}, {2.5, 6.5}};
    contour->setEdgeCoords(ring, 4);
    contour->setRotationAngle(0.001);
    EXPECT_EQ(pixelsOf(maskOf(contour.get(), 10, 10), 10).size(), 25u);
    // A vertex far to the left is clipped at the image edge, not wrapped to the right side.
    const Coord2d off[3] = {{-50.5, 4.5}, {3.5, 1.5}, {3.5, 7.5}};
    contour->setEdgeCoords(off, 3);
    const auto pixels = pixelsOf(maskOf(contour.get(), 10, 10), 10);
    EXPECT_FALSE(pixels.empty());
    for (const auto& p : pixels)
        EXPECT_LE(p.first, 3);
    EXPECT_EQ(pixels.count({0, 4}), 1u);
}

TEST(RoiMask, MeasureROI_StatisticsOfTheCoveredPixels)
{
    // An image of distinct values; the statistics equal a direct pass over the rasterised pixels.
    const int W = 40, H = 30;
    CILImage image;
    image.InitWithType(HXS_DT_FLOAT, W, H);
    auto* px = static_cast<float*>(image.get_data());
    for (int i = 0; i < W * H; ++i)
        px[i] = static_cast<float>((i * 37) % 101) + 0.25f;
    image.setBinningFactor(2);
    image.RefreshImageStats();
    struct Case {
        long type;
        double cx, cy, w, h, angle;
    } cases[] = {{kMeasCircle, 12.3, 10.1, 9, 5, 30}, {kMeasRect, 20, 15, 14, 6, -50}, {kMeasRect, 38, 28, 10, 10, 0}};
    for (const Case& c : cases) {
        auto roi = imageROI(c.type, c.cx, c.cy, c.w, c.h, c.angle);
        const auto mask = maskOf(roi.get(), W, H);
        double dSum = 0, dMin = 1e9, dMax = -1e9;
        unsigned n = 0;
        for (int i = 0; i < W * H; ++i)
            if (mask[static_cast<size_t>(i)]) {
                dSum += px[i];
                dMin = std::min(dMin, double(px[i]));
                dMax = std::max(dMax, double(px[i]));
                ++n;
            }
        _tagRoiMeasInfo info;
        unsigned int nCells = 0;
        ASSERT_EQ(HX_MeasureROI(roi.get(), &image, &info, nullptr, nullptr, nullptr, nCells), HXS_NO_PROBLEM);
        EXPECT_EQ(info.nPixels, n);
        EXPECT_NEAR(info.dTotal, dSum, 1e-6);
        EXPECT_DOUBLE_EQ(info.dMin, dMin);
        EXPECT_DOUBLE_EQ(info.dMax, dMax);
        EXPECT_DOUBLE_EQ(info.dArea, n * 4.0);
        double v = 0;
        image.getValue(static_cast<long>(info.dMaxRow), static_cast<long>(info.dMaxCol), v);
        EXPECT_DOUBLE_EQ(v, dMax);
    }
    // Null arguments, a contour without points and geometry that is not a number.
    _tagRoiMeasInfo info;
    unsigned int nCells = 0;
    EXPECT_EQ(HX_MeasureROI(nullptr, &image, &info, nullptr, nullptr, nullptr, nCells), HXS_INVALID_ARGUMENT);
    auto empty = imageROI(kMeasContour, 5, 5, 0, 0);
    EXPECT_EQ(HX_MeasureROI(empty.get(), &image, &info, nullptr, nullptr, nullptr, nCells), HXS_NO_PROBLEM);
    EXPECT_EQ(info.nPixels, 0xFFFFFFFFu);
    auto lost = imageROI(kMeasCircle, std::nan(""), 5, 4, 4);
    EXPECT_NE(HX_MeasureROI(lost.get(), &image, &info, nullptr, nullptr, nullptr, nCells), HXS_NO_PROBLEM);
    EXPECT_EQ(info.nPixels, 0xFFFFFFFFu);
}

TEST(RoiMask, MeasureGrid_CellsRowMajorAndEmptyGrids)
{
    CILImage image;
    image.InitWithType(HXS_DT_FLOAT, 30, 20);
    auto* px = static_cast<float*>(image.get_data());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            px[y * 30 + x] = static_cast<float>(100 * (y / 10) + x / 10);
    image.RefreshImageStats();
    auto grid = imageROI(0x10000013L, 15, 10, 30, 20);
    static_cast<CROIGrid*>(grid.get())->setGridSize(3, 2);
    std::vector<_tagRoiMeasInfo> cells(6);
    _tagRoiMeasInfo info;
    unsigned int nCells = 6;
    ASSERT_EQ(HX_MeasureROI(grid.get(), &image, &info, nullptr, nullptr, cells.data(), nCells), HXS_NO_PROBLEM);
    EXPECT_EQ(nCells, 6u);
    const double expected[6] = {0, 1, 2, 100, 101, 102};
    for (int k = 0; k < 6; ++k) {
        EXPECT_DOUBLE_EQ(cells[static_cast<size_t>(k)].dMean, expected[k]) << k;
        EXPECT_EQ(cells[static_cast<size_t>(k)].nPixels, 100u) << k;
    }
    static_cast<CROIGrid*>(grid.get())->setGridSize(3, 0);
    nCells = 6;
    EXPECT_EQ(HX_MeasureROI(grid.get(), &image, &info, nullptr, nullptr, cells.data(), nCells), HXS_NO_PROBLEM);
    EXPECT_EQ(nCells, 0u);
}

namespace {

// The cells of a grid pixel by the written rule, one pixel at a time: the pixel's position turned
// by the stored angle about the centre and rounded (truncation of value + 0.5), inside the image
// and inside [left, right) x [top, bottom) of a cell, whose bounds are its centre -/+ half a cell,
// rounded the same way.
std::vector<std::vector<size_t>> referenceCells(CROIBase* pGrid, int w, int h, int nColumns, int nRows)
{
    double cx = 0, cy = 0, gw = 0, gh = 0;
    pGrid->getCenterPos(cx, cy);
    pGrid->getSize(gw, gh);
    const double t = pGrid->getRotationAngle() * 3.141592653589793 / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    const double cw = gw / nColumns, ch = gh / nRows;
    std::vector<long> left, right, top, bottom;
    double xc = cx - gw / 2 + cw / 2;
    for (int i = 0; i < nColumns; ++i, xc += cw) {
        left.push_back(static_cast<long>(xc - cw / 2 + 0.5));
        right.push_back(static_cast<long>(xc + cw / 2 + 0.5));
    }
    double yc = cy - gh / 2 + ch / 2;
    for (int i = 0; i < nRows; ++i, yc += ch) {
        top.push_back(static_cast<long>(yc - ch / 2 + 0.5));
        bottom.push_back(static_cast<long>(yc + ch / 2 + 0.5));
    }
    std::vector<std::vector<size_t>> cells(static_cast<size_t>(nColumns * nRows));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const long xr = static_cast<long>(cx + (x - cx) * c - (y - cy) * s + 0.5);
            const long yr = static_cast<long>(cy + (x - cx) * s + (y - cy) * c + 0.5);
            if (xr < 0 || xr >= w || yr < 0 || yr >= h)
                continue;
            for (int r = 0; r < nRows; ++r)
                for (int k = 0; k < nColumns; ++k)
                    if (xr >= left[k] && xr < right[k] && yr >= top[r] && yr < bottom[r])
                        cells[static_cast<size_t>(r * nColumns + k)].push_back(static_cast<size_t>(y * w + x));
        }
    return cells;
}

} // namespace

TEST(RoiMask, Grids_OnePassAgreesWithTheCellRuleAtAnyAngle)
{
    // Integer pixel values: every sum is exact, so the cells must agree to the last bit.
    const int w = 90, h = 70;
    CILImage image;
    image.InitWithType(HXS_DT_FLOAT, w, h);
    auto* px = static_cast<float*>(image.get_data());
    for (int i = 0; i < w * h; ++i)
        px[i] = static_cast<float>((i * 37) % 101);
    image.RefreshImageStats();
    struct Case {
        double cx, cy, gw, gh, angle;
        int columns, rows;
    };
    // Fractional cell sizes make neighbouring cells share boundary pixels; grids partly off the
    // image lose those pixels.
    const Case cases[] = {
        {45, 35, 30, 20, 0, 3, 2},     {45.3, 35.7, 31.7, 22.9, 0, 7, 5}, {45, 35, 40, 30, 30, 4, 3},
        {44.5, 36.2, 37.3, 23.1, -45, 6, 4}, {45, 35, 40, 24, 90, 4, 6}, {10, 8, 40, 30, 180, 4, 3},
        {80, 60, 50, 50, 15, 5, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "grid at " << k.cx << ", " << k.cy << " turned " << k.angle);
        auto grid = imageROI(0x10000013L, k.cx, k.cy, k.gw, k.gh, k.angle);
        static_cast<CROIGrid*>(grid.get())->setGridSize(k.columns, k.rows);
        const auto expected = referenceCells(grid.get(), w, h, k.columns, k.rows);

        std::set<std::pair<int, int>> expectedUnion;
        for (const auto& cell : expected)
            for (size_t i : cell)
                expectedUnion.insert({static_cast<int>(i) % w, static_cast<int>(i) / w});
        EXPECT_EQ(pixelsOf(maskOf(grid.get(), w, h), w), expectedUnion);

        const unsigned int nCells = static_cast<unsigned int>(k.columns * k.rows);
        std::vector<_tagRoiMeasInfo> cells(nCells);
        _tagRoiMeasInfo info;
        unsigned int n = nCells;
        const bool bEveryCellCounted =
            std::all_of(expected.cbegin(), expected.cend(), [](const std::vector<size_t>& c) { return !c.empty(); });
        EXPECT_EQ(HX_MeasureROI(grid.get(), &image, &info, nullptr, nullptr, cells.data(), n),
                  bEveryCellCounted ? HXS_NO_PROBLEM : HXS_UNKNOWN_ERROR);
        for (unsigned int i = 0; i < nCells; ++i) {
            const std::vector<size_t>& cell = expected[i];
            if (cell.empty())
                continue;
            double dTotal = 0, dMin = 1e9, dMax = -1e9;
            size_t nMinAt = 0, nMaxAt = 0;
            for (size_t at : cell) {
                dTotal += px[at];
                if (px[at] < dMin) {
                    dMin = px[at];
                    nMinAt = at;
                }
                if (px[at] > dMax) {
                    dMax = px[at];
                    nMaxAt = at;
                }
            }
            const double dMean = dTotal / static_cast<double>(cell.size());
            double dSq = 0;
            for (size_t at : cell)
                dSq += (px[at] - dMean) * (px[at] - dMean);
            const double dStdDev = cell.size() > 1 ? std::sqrt(dSq / static_cast<double>(cell.size() - 1)) : 0.0;
            const _tagRoiMeasInfo& got = cells[i];
            EXPECT_EQ(got.nPixels, cell.size()) << "cell " << i;
            EXPECT_NEAR(got.dMean, dMean, 1e-12 * std::fabs(dMean)) << "cell " << i;
            EXPECT_NEAR(got.dStdDev, dStdDev, 1e-9 * (1.0 + dStdDev)) << "cell " << i;
            EXPECT_EQ(got.dTotal, dTotal) << "cell " << i;
            EXPECT_EQ(got.dMin, dMin) << "cell " << i;
            EXPECT_EQ(got.dMax, dMax) << "cell " << i;
            EXPECT_EQ(got.dMinRow * w + got.dMinCol, static_cast<double>(nMinAt)) << "cell " << i;
            EXPECT_EQ(got.dMaxRow * w + got.dMaxCol, static_cast<double>(nMaxAt)) << "cell " << i;
        }
    }
}

TEST(RoiMask, ByteAndFloatMasks_SameUnionOverEarlierRegions)
{
    // Several ROIs painted one after the other into one mask: a byte mask (drawn in place) and a
    // float mask (through a buffer) mark the same pixels with 1 and keep what was marked before.
    const int w = 40, h = 30;
    const std::vector<std::unique_ptr<CROIBase>> rois = [] {
        std::vector<std::unique_ptr<CROIBase>> v;
        v.push_back(imageROI(0x10000001L, 10, 10, 9, 7));
        v.push_back(imageROI(0x10000002L, 30, 20, 12, 6, 30.0));
        v.push_back(imageROI(0x10000003L, 20, 15, 16, 10));
        v.push_back(imageROI(0x10000001L, -3, 28, 10, 10)); // partly outside the image
        return v;
    }();
    std::vector<uint8_t> bytes(size_t(w * h), 0);
    std::vector<float> floats(size_t(w * h), 0.0f);
    bytes[0] = 1;
    floats[0] = 1.0f;
    for (const auto& roi : rois) {
        CROIManager::setROIMaskImage_Core_tmpl<uint8_t>(roi.get(), bytes.data(), w, h);
        CROIManager::setROIMaskImage_Core_tmpl<float>(roi.get(), floats.data(), w, h);
    }
    int marked = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_TRUE(bytes[i] == 0 || bytes[i] == 1) << i;
        ASSERT_EQ(float(bytes[i]), floats[i]) << i;
        marked += bytes[i];
    }
    EXPECT_EQ(bytes[0], 1);
    EXPECT_GT(marked, 150);
}

TEST(RoiMask, MaskedImagesAndROIMasks_OfADataset)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    drawROI(m, kMeasRect, 100, 262, 40, 20);
    drawROI(m, kMeasRect, 110, 262, 40, 20);
    drawROI(m, kSubjectRect, 300, 100, 20, 20);
    drawROI(m, kMeasRect, 900, 900, 20, 20); // "ROI 3", off the image
    CILImage mask;
    ASSERT_EQ(generateMaskImageForROIs(&g.d, {QStringLiteral("roi 1"), QStringLiteral("ROI 2"), QStringLiteral("nothing")},
                                       &mask, false),
              HXS_IMAGES_NOT_FOUND);
    // Masked images: the named ROI, case ignored; all measurement ROIs; no such ROI leaves the
    // image; an ROI that covers no pixel leaves nothing.
    struct Case {
        const char* name;
        double expectedTotal;
    } cases[] = {{"roi 1", 40 * 20}, {"All ROIs", 50 * 20}, {"Subject 1", 20 * 20}, {"ROI 9", 362 * 362}, {"all rois", 362 * 362}, {"ROI 3", 0}};
    for (const Case& c : cases) {
        std::unique_ptr<CILImage> image(flatImage(362, 362, 1.0f));
        m->createROIMaskedImage(QString::fromLatin1(c.name), image.get());
        double dTotal = 0;
        const float* p = static_cast<const float*>(image->get_data());
        for (int i = 0; i < 362 * 362; ++i)
            dTotal += p[i];
        EXPECT_DOUBLE_EQ(dTotal, c.expectedTotal) << c.name;
    }

    // The mask of named ROIs over the luminescent working image, and its inverse.
    LoadedDataset loaded(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("MK1"), 32);
    ASSERT_EQ(loaded.eStatus, HXS_NO_PROBLEM);
    drawROI(loaded.m(), kMeasRect, 100, 100, 60, 60);
    drawROI(loaded.m(), kMeasRect, 130, 100, 60, 60);
    CILImage m1, m2;
    ASSERT_EQ(generateMaskImageForROIs(&loaded.d(), {QStringLiteral("roi 1"), QStringLiteral("ROI 2")}, &m1, false),
              HXS_NO_PROBLEM);
    ASSERT_EQ(generateMaskImageForROIs(&loaded.d(), {QStringLiteral("roi 1"), QStringLiteral("ROI 2")}, &m2, true),
              HXS_NO_PROBLEM);
    ASSERT_EQ(m1.getDataType(), HXS_DT_UINT8);
    const auto* b1 = static_cast<const uint8_t*>(m1.get_data());
    const auto* b2 = static_cast<const uint8_t*>(m2.get_data());
    int nInside = 0;
    for (int i = 0; i < 32 * 32; ++i) {
        nInside += b1[i];
        EXPECT_EQ(b1[i] + b2[i], 1);
    }
    EXPECT_GT(nInside, 0);
    EXPECT_LT(nInside, 32 * 32);
}
