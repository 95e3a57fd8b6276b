/*
 * Checks region, outline and hole routines of `CILImage` against small pictures with hand-counted
 * results and, for long runs, against an independent breadth-first search. Seed fill and hole
 * closing are compared with `referenceRegion`; outlines are followed by `decode`, which turns a
 * start pixel and its direction codes back into points. `Trace` owns the buffers that a contour
 * trace writes through the raw pointers in its `info`. Coordinates change order on the way: the
 * image calls take row before column, while the helpers and decoded points use x before y.
 */
#include "ImageTestUtil.h"

#include <cmath>
#include <deque>
#include <set>

using namespace hximagetest;

namespace {

// The vectors must outlive `info` and keep their size, since `info` holds raw pointers into them.
// A copied Trace would still point into the vectors of the one it was copied from, so pass it by
// reference.
struct Trace {
    std::vector<uint32_t> x, y, d;
    tagContourTraceInfo info{};
    explicit Trace(std::size_t n) : x(n), y(n), d(n)
    {
        info.pX = x.data();
        info.pY = y.data();
        info.pDirection = d.data();
    }
};

/// Walks a chain code from the start pixel: point i + 1 is point i moved by code i.
std::vector<std::pair<long, long>> decode(const tagContourTraceInfo& t)
{
    // Codes turn in steps of 45 degrees from +x towards +y. Rows grow downwards, so 0 is right, 2
    // is down, 4 is left and 6 is up.
    static const int sx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int sy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    std::vector<std::pair<long, long>> pts{{t.nStartX, t.nStartY}};
    // Stops one code early: n points need n - 1 moves, and the last code only closes the outline.
    // The start point is in the result even when `nPoints` is 0 or 1.
    for (long i = 0; i + 1 < t.nPoints; ++i)
        pts.push_back({pts.back().first + sx[t.pDirection[i]], pts.back().second + sy[t.pDirection[i]]});
    return pts;
}

/// Pixels 4- or 8-connected to the seed (x, y) whose value in \a map equals the seed's, found by
/// a plain breadth-first search: 1 in the region, 0 elsewhere.
std::vector<int> referenceRegion(const std::vector<int>& map, long w, long h, long x, long y, bool eight)
{
    std::vector<int> in(map.size(), 0);
    const int value = map[static_cast<std::size_t>(y * w + x)];
    std::deque<std::pair<long, long>> todo{{x, y}};
    in[static_cast<std::size_t>(y * w + x)] = 1;
    while (!todo.empty()) {
        // Copied, not bound by reference, because `pop_front` destroys the element.
        const auto [cx, cy] = todo.front();
        todo.pop_front();
        for (long dy = -1; dy <= 1; ++dy)
            for (long dx = -1; dx <= 1; ++dx) {
                const long nx = cx + dx, ny = cy + dy;
                // The column limits matter as much as the row limits: without them, nx = -1 would
                // index the last pixel of the row above.
                if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0) || nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const std::size_t i = static_cast<std::size_t>(ny * w + nx);
                if (!in[i] && map[i] == value) {
                    // Marked when queued, not when taken out, so no pixel enters the queue twice.
                    in[i] = 1;
                    todo.push_back({nx, ny});
                }
            }
    }
    return in;
}

} // namespace

TEST(Segmentation, SeedFillAndHoles_LongRunsMatchAReferenceSearch)
{
    // Rows of long runs broken at scattered places, so that runs start and end at every offset
    // within a row and cross every 8-pixel boundary; widths around 8 and a single column too.
    for (long w : {1L, 7L, 8L, 9L, 23L, 70L}) {
        const long h = 13;
        unsigned state = 12345u + static_cast<unsigned>(w);
        std::vector<int> map(static_cast<std::size_t>(w * h));
        for (int& v : map) {
            // Unsigned arithmetic wraps without undefined behaviour, so each width gets the same
            // pattern on every run. The draw uses the high bits because the low bits of such a
            // generator repeat after short periods.
            state = state * 1103515245u + 12345u;
            v = (state >> 16) % 11 == 0 ? 0 : 1;
        }
        // Rows 3, 7 and 11. The last column keeps its random value, so bands can still join there,
        // and a picture one column wide is left as it was.
        for (long y = 3; y < h; y += 4) // a few full blank rows split the picture into bands
            for (long x = 0; x + 1 < w; ++x)
                map[static_cast<std::size_t>(y * w + x)] = 0;
        // Set pixels hold 3, not 1, so a fill that copied pixel values instead of writing 1 would
        // fail the comparison.
        const CILImage img = makeImageFn(HXS_DT_UINT16, w, h, [&](long x, long y) { return 3 * map[static_cast<std::size_t>(y * w + x)]; });
        for (bool eight : {false, true})
            for (long seed : {0L, w * h / 2, w * h - 1}) {
                const long sx = seed % w, sy = seed / w;
                std::vector<int> expected(map.size(), 0);
                // `referenceRegion` would happily grow a region of zeros, but a seed on a zero
                // pixel has to give an empty result.
                if (map[static_cast<std::size_t>(seed)] != 0)
                    expected = referenceRegion(map, w, h, sx, sy, eight);
                CILImage region;
                ASSERT_EQ(img.ImageSeedFill(static_cast<double>(sy), static_cast<double>(sx), region, 1, eight ? 8 : 4), 0);
                const std::vector<double> got = pixels(region);
                EXPECT_EQ(std::vector<int>(got.begin(), got.end()), expected) << "width " << w << " seed " << seed << (eight ? " eight" : " four");
            }
        // Holes: zeros not 4-connected to a zero on the border.
        std::vector<int> closed(map);
        std::vector<int> outside(map.size(), 0);
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x)
                if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && map[static_cast<std::size_t>(y * w + x)] == 0) {
                    // The background is searched with 4 neighbours, so a zero that meets the
                    // outside only across a corner still counts as a hole.
                    const std::vector<int> reached = referenceRegion(map, w, h, x, y, false);
                    for (std::size_t i = 0; i < reached.size(); ++i)
                        outside[i] |= reached[i];
                }
        for (std::size_t i = 0; i < closed.size(); ++i)
            closed[i] = map[i] != 0 ? 3 : (outside[i] ? 0 : 1);
        CILImage filled(img);
        ASSERT_EQ(filled.closeAllHolesInImage(), 0);
        const std::vector<double> got = pixels(filled);
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), closed) << "width " << w;
    }
}

TEST(Segmentation, SeedFill_KeepsOnlyTheSeedRegion)
{
    // Two blobs touching diagonally at (2,2)-(3,3), and a third apart.
    const CILImage img = makeImage(HXS_DT_FLOAT, 6, 5, {1, 1, 0, 0, 0, 0, //
                                                        1, 1, 0, 0, 0, 5, //
                                                        0, 0, 1, 0, 0, 5, //
                                                        0, 0, 0, 2, 0, 0, //
                                                        0, 0, 0, 2, 0, 0});
    CILImage eight, four;
    ASSERT_EQ(img.ImageSeedFill(0.0, 0.0, eight, 1, 8), 0); // row, column
    EXPECT_EQ(eight.getDataType(), HXS_DT_UINT8);
    // 4 pixels of the square, (2,2), and the two pixels of value 2. The region thus runs across
    // different non-zero values, and each pixel counts as 1; copied values would add up to 9.
    EXPECT_EQ(total(eight), 7.0);
    ASSERT_EQ(img.ImageSeedFill(0.0, 1.0, four, 1, 4), 0);
    EXPECT_EQ(total(four), 4.0);
    CILImage other;
    // The two pixels of value 5 share an edge, so the choice of neighbours does not affect this
    // region.
    ASSERT_EQ(img.ImageSeedFill(2.0, 5.0, other, 1, 1), 0); // row 2, column 5
    EXPECT_EQ(pixels(other), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    CILImage none;
    // An empty region is a success, unlike the row beyond the last one below, which returns 4.
    ASSERT_EQ(img.ImageSeedFill(4.0, 0.0, none, 1, 8), 0); // a zero seed
    EXPECT_EQ(total(none), 0.0);
    EXPECT_EQ(img.ImageSeedFill(5.0, 0.0, none, 1, 8), 4);
}

TEST(Segmentation, ContourTrace_SquareDecodesToTheChainCodeExample)
{
    CILImage img = makeImage(HXS_DT_UINT8, 30, 30);
    for (long y = 20; y <= 21; ++y)
        for (long x = 10; x <= 11; ++x)
            img.setValue(y, x, 1);
    Trace t(900);
    ASSERT_EQ(img.ContourTrace(&t.info, 20, 10, 1), 0);
    ASSERT_EQ(t.info.nPoints, 4);
    EXPECT_EQ(t.info.nStartX, 10);
    EXPECT_EQ(t.info.nStartY, 20);
    // Right, down, left. The fourth code, which closes the square, is left out here.
    EXPECT_EQ((std::vector<uint32_t>(t.d.begin(), t.d.begin() + 3)), (std::vector<uint32_t>{0, 2, 4}));
    const auto pts = decode(t.info);
    EXPECT_EQ(pts, (std::vector<std::pair<long, long>>{{10, 20}, {11, 20}, {11, 21}, {10, 21}}));
    for (long i = 0; i < 4; ++i) {
        EXPECT_EQ(t.x[static_cast<std::size_t>(i)], static_cast<uint32_t>(pts[static_cast<std::size_t>(i)].first));
        EXPECT_EQ(t.y[static_cast<std::size_t>(i)], static_cast<uint32_t>(pts[static_cast<std::size_t>(i)].second));
    }
}

TEST(Segmentation, ContourTrace_DiscIsClosedOutlineOfBoundaryPixels)
{
    const long r = 6, c = 10;
    CILImage img = makeImageFn(HXS_DT_UINT8, 21, 21, [&](long x, long y) { return (x - c) * (x - c) + (y - c) * (y - c) <= r * r ? 1 : 0; });
    long sr = -1, sc = -1;
    // The scan stops at the topmost pixel, row 4, column 10, which is certain to be on the
    // outline. The break leaves only the inner loop; `sr < 0` ends the outer one.
    for (long y = 0; y < 21 && sr < 0; ++y)
        for (long x = 0; x < 21; ++x)
            if (at(img, x, y) != 0) { sr = y; sc = x; break; }
    Trace t(21 * 21);
    ASSERT_EQ(img.ContourTrace(&t.info, sr, sc), 0);
    EXPECT_GT(t.info.nPoints, 3);
    const auto pts = decode(t.info);
    std::set<std::pair<long, long>> seen;
    for (const auto& p : pts) {
        EXPECT_NE(at(img, p.first, p.second), 0.0);
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), pts.size()); // a disc's outline visits each pixel once
    // The last code leads back to the start.
    static const int sx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int sy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const auto last = pts.back();
    // This is the code that `decode` does not apply.
    const uint32_t code = t.d[static_cast<std::size_t>(t.info.nPoints - 1)];
    EXPECT_EQ(last.first + sx[code], sc);
    EXPECT_EQ(last.second + sy[code], sr);
    // The four extreme pixels of the disc lie on the outline.
    for (auto p : {std::pair<long, long>{c, c - r}, {c + r, c}, {c, c + r}, {c - r, c}})
        EXPECT_TRUE(seen.count(p)) << p.first << "," << p.second;
}

TEST(Segmentation, ContourTrace_Errors)
{
    CILImage img = makeImage(HXS_DT_UINT8, 5, 5);
    img.setValue(2, 2, 1);
    Trace t(25);
    ASSERT_EQ(img.ContourTrace(&t.info, 2, 2), 0);
    EXPECT_EQ(t.info.nPoints, 1); // a single pixel
    EXPECT_EQ(img.ContourTrace(&t.info, 0, 0), 1);  // zero start pixel
    EXPECT_EQ(img.ContourTrace(&t.info, 2, 2, 2), 2);
    CILImage block = makeImage(HXS_DT_UINT8, 5, 5);
    block.setConstData(1L);
    Trace small(3);
    // The full block's outline has 16 pixels, but the last argument limits the trace to the 3
    // entries that `small` has room for.
    EXPECT_EQ(block.ContourTrace(&small.info, 0, 0, 1, 3), 3);
}

TEST(Segmentation, ParticleStats_MomentSums)
{
    // The set pixels are (1,0), (2,0) and (1,1) as x, y; the sums below list them in that order.
    const CILImage img = makeImage(HXS_DT_UINT8, 3, 2, {0, 1, 1, 0, 1, 0});
    tagImageParticleAnalyzeInfo info{};
    info.nParticleIndex = 7;
    ASSERT_EQ(img.getImageParticleAnalysisStats(&info), 0);
    EXPECT_EQ(info.dArea, 3);
    EXPECT_EQ(info.dSumX, 1 + 2 + 1);
    EXPECT_EQ(info.dSumY, 0 + 0 + 1);
    EXPECT_EQ(info.dSumXX, 1 + 4 + 1);
    EXPECT_EQ(info.dSumYY, 1);
    EXPECT_EQ(info.dSumXY, 1);
    // The caller's index must survive the call.
    EXPECT_EQ(info.nParticleIndex, 7);
}

TEST(Segmentation, FillContourMask_FillsEnclosedRegion)
{
    const long w = 8, h = 7;
    std::vector<unsigned char> mask(w * h, 0), scratch(w * h, 0);
    std::vector<unsigned char*> rows, scratchRows;
    for (long y = 0; y < h; ++y) {
        rows.push_back(mask.data() + y * w);
        scratchRows.push_back(scratch.data() + y * w);
    }
    // A diamond-ish closed outline with diagonal steps.
    const int pts[][2] = {{3, 1}, {4, 1}, {5, 2}, {6, 3}, {5, 4}, {4, 5}, {3, 5}, {2, 4}, {1, 3}, {2, 2}};
    for (auto& p : pts)
        rows[p[1]][p[0]] = 1;
    ASSERT_EQ(CILImageBase::fillContourMask(4, 3, rows.data(), w, h, 1, 1, scratchRows.data()), 0);
    long inside = 0;
    for (unsigned char v : mask)
        inside += v;
    // Enclosed are 2 pixels in row 2, 4 in row 3 and 2 in row 4.
    EXPECT_EQ(inside, 10 + 8); // outline plus the 8 enclosed pixels
    EXPECT_EQ(rows[3][4], 1);
    EXPECT_EQ(rows[0][0], 0);
    // A seed outside the outline still fills only the enclosed part.
    std::fill(mask.begin(), mask.end(), 0);
    for (auto& p : pts)
        rows[p[1]][p[0]] = 1;
    ASSERT_EQ(CILImageBase::fillContourMask(0, 0, rows.data(), w, h, 1, 1, nullptr), 0);
    inside = 0;
    for (unsigned char v : mask)
        inside += v;
    EXPECT_EQ(inside, 18);
    EXPECT_EQ(CILImageBase::fillContourMask(0, 0, rows.data(), w, h, 1, 2, nullptr), 2);
}

TEST(Segmentation, CloseAllHoles_MarksEnclosedZeros)
{
    CILImage img = makeImage(HXS_DT_UINT8, 5, 5, {0, 0, 0, 0, 0, //
                                                  0, 1, 1, 1, 0, //
                                                  0, 1, 0, 1, 0, //
                                                  0, 1, 1, 1, 0, //
                                                  0, 0, 0, 0, 0});
    ASSERT_EQ(img.closeAllHolesInImage(), 0);
    EXPECT_DOUBLE_EQ(at(img, 2, 2), 1);
    // The ring's 8 pixels and the closed centre; the zeros around the ring stay 0.
    EXPECT_DOUBLE_EQ(total(img), 9);
}
