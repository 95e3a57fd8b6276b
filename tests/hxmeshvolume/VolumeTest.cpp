// The 8-bit scalar volume (threshold, hole closing), the smoothers of grids and scalar volumes,
// down-sampling, and the script volume's morphology and labelling against brute-force oracles.

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/script/VtntVolume.h"
#include "hxmeshvolume/volume/ScalarVolume.h"
#include "hxmeshvolume/volume/VolumeSmoothing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include <cmath>
#include <deque>
#include <random>
#include <vector>

namespace {

// A 5 x 5 x 5 volume with x running fastest, so voxel (x, y, z) is at x + 5 * (y + 5 * z). The one
// cleared voxel is the centre (2, 2, 2), index 2 + 5 * 12 = 62, which the tests below address by
// that number.
std::vector<unsigned char> cubeWithHole(unsigned char value)
{
    std::vector<unsigned char> v(125, value);
    v[2 + 5 * (2 + 5 * 2)] = 0;
    return v;
}

/// Brute-force 6-connected labelling (breadth-first, components numbered in scan order).
std::vector<int> bfsLabels(const std::vector<unsigned char>& in, int64_t nx, int64_t ny, int64_t nz)
{
    std::vector<int> out(in.size(), 0);
    int next = 0;
    // Seeds are taken in index order, so a component's number follows from its lowest index. The
    // labelling tests compare the numbers themselves, not just the grouping, so this order has to
    // stay.
    for (int64_t n = 0; n < int64_t(in.size()); ++n) {
        if (!in[size_t(n)] || out[size_t(n)])
            continue;
        // A voxel gets its label when it is queued, not when it is taken out. A voxel with several
        // labelled neighbours would otherwise be queued more than once.
        out[size_t(n)] = ++next;
        std::deque<int64_t> work{n};
        while (!work.empty()) {
            const int64_t c = work.front();
            work.pop_front();
            // The inverse of the index formula used for m below. In a 5 x 5 x 5 volume, 62 gives x
            // = 62 % 5 = 2, y = 12 % 5 = 2 and z = 62 / 25 = 2.
            const int64_t x = c % nx, y = (c / nx) % ny, z = c / (nx * ny);
            const int64_t d[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (const auto& o : d) {
                const int64_t a = x + o[0], b = y + o[1], e = z + o[2];
                // The bounds are checked on the coordinates before the index is formed. Stepping
                // to x = nx would otherwise give a valid index, that of the first voxel of the
                // next row.
                if (a < 0 || b < 0 || e < 0 || a >= nx || b >= ny || e >= nz)
                    continue;
                const int64_t m = a + nx * (b + ny * e);
                if (in[size_t(m)] && !out[size_t(m)]) {
                    out[size_t(m)] = next;
                    work.push_back(m);
                }
            }
        }
    }
    return out;
}

/// Brute-force erosion: every member neighbour inside the volume must be set (outside counts as set).
VTNT::volume<unsigned char> naiveErosion(const VTNT::volume<unsigned char>& in, const VTNT::volume<unsigned char>& se)
{
    VTNT::volume<unsigned char> out(in.nx, in.ny, in.nz);
    // Half the element's side, read from nx alone, so the element must be a cube with an odd side.
    // Side 3 gives h = 1, and the offsets -1..1 map to the element's indices 0..2.
    const int64_t h = int64_t(se.nx / 2);
    for (int64_t z = 0; z < int64_t(in.nz); ++z)
        for (int64_t y = 0; y < int64_t(in.ny); ++y)
            for (int64_t x = 0; x < int64_t(in.nx); ++x) {
                unsigned char keep = 1;
                for (int64_t c = -h; c <= h; ++c)
                    for (int64_t b = -h; b <= h; ++b)
                        for (int64_t a = -h; a <= h; ++a) {
                            if (!se.at(uint64_t(a + h), uint64_t(b + h), uint64_t(c + h)))
                                continue;
                            // Signed coordinates are needed here: x + a can be -1, which as an
                            // unsigned number would be a huge index and not a position left of the
                            // volume.
                            const int64_t px = x + a, py = y + b, pz = z + c;
                            if (px < 0 || py < 0 || pz < 0 || px >= int64_t(in.nx) || py >= int64_t(in.ny) ||
                                pz >= int64_t(in.nz))
                                continue;
                            if (!in.at(uint64_t(px), uint64_t(py), uint64_t(pz)))
                                keep = 0;
                        }
                out.at(uint64_t(x), uint64_t(y), uint64_t(z)) = keep;
            }
    return out;
}

} // namespace

// The volume works directly on the caller's array, so results are read from v. Values above the
// high bound become that bound less one (200 and 255 become 99 for a bound of 100), while 100
// itself stays. The low bound is only recorded: in the second call 5 is below 20 and is not
// changed.
TEST(ScalarVolume, ProcessThreshold_CapsAboveHighRecordsBounds)
{
    std::vector<unsigned char> v{200, 100, 5, 255};
    ScalarVolume s(v.data(), 4, 1, 1, 1.0);
    s.processThreshold(0, 100);
    EXPECT_EQ(v, (std::vector<unsigned char>{99, 100, 5, 99}));
    s.processThreshold(20, 255);
    EXPECT_EQ(v, (std::vector<unsigned char>{99, 100, 5, 99}));
    EXPECT_EQ(s.lowThreshold, 20);
    EXPECT_EQ(s.highThreshold, 255);
}

TEST(ScalarVolume, CloseHoles_CubeWithCavity_3DRaisesCentreSliceWiseRewritesAll)
{
    std::vector<unsigned char> solid = cubeWithHole(200);
    ScalarVolume s(solid.data(), 5, 5, 5, 1.0);
    s.lowThreshold = 20;
    s.closeHoles3DinVolume();
    // The cavity is raised to lowThreshold, just enough to count as set, and the surrounding 200s
    // keep their values.
    EXPECT_EQ(solid[62], 20);
    EXPECT_EQ(solid[0], 200);
    EXPECT_EQ(solid[124], 200);

    std::vector<unsigned char> same = cubeWithHole(200);
    ScalarVolume t(same.data(), 5, 5, 5, 1.0);
    t.lowThreshold = 20;
    // With these arguments the result is the same as that of closeHoles3DinVolume, whereas the
    // call with (4, 4) further down works slice by slice and overwrites the 200s too.
    t.closeHolesinVolume(7, 4);
    EXPECT_EQ(same, solid);

    std::vector<unsigned char> slices = cubeWithHole(200);
    ScalarVolume z(slices.data(), 5, 5, 5, 1.0);
    z.lowThreshold = 20;
    z.closeHolesinVolume(4, 4);
    for (unsigned char v : slices)
        ASSERT_EQ(v, 20); // every voxel set in its z slice after hole closing

    // A cavity that opens to a face stays.
    std::vector<unsigned char> open = cubeWithHole(200);
    // Together with the next line this clears indices 112 and 87, so that the empty voxels run
    // from the centre through z = 3 to the face z = 4. Clearing only one of them would not join
    // the cavity to the outside.
    open[2 + 5 * (2 + 5 * 4)] = 0;
    open[2 + 5 * (2 + 5 * 3)] = 0;
    ScalarVolume o(open.data(), 5, 5, 5, 1.0);
    o.lowThreshold = 20;
    o.closeHoles3DinVolume();
    EXPECT_EQ(open[62], 0);

    // A single voxel lies on the volume's faces. It is below the threshold of 20 but cannot be a
    // closed cavity, so it keeps its 7.
    unsigned char one = 7;
    ScalarVolume single(&one, 1, 1, 1, 1.0);
    single.lowThreshold = 20;
    single.closeHoles3DinVolume();
    EXPECT_EQ(one, 7);
}

// For an even count the median is the mean of the two middle values in the element's own type: 2
// and 1 give 3 / 2 = 1 for bytes but 1.5 for doubles. The input is deliberately unsorted, since
// the method has to order the values without changing the array. An empty array answers 0.
TEST(ArrayMedian, Median_EvenOddEmpty_ByType)
{
    VTNT::Array1D<unsigned char> bytes(2);
    bytes[0] = 2;
    bytes[1] = 1;
    EXPECT_EQ(bytes.Median(nullptr), 1);
    VTNT::Array1D<double> doubles(2);
    doubles[0] = 2.0;
    doubles[1] = 1.0;
    EXPECT_DOUBLE_EQ(doubles.Median(nullptr), 1.5);
    EXPECT_EQ(doubles[0], 2.0); // not changed
    VTNT::Array1D<double> three(3);
    three[0] = 9, three[1] = -1, three[2] = 4;
    EXPECT_DOUBLE_EQ(three.Median(nullptr), 4.0);
    EXPECT_DOUBLE_EQ(VTNT::Array1D<double>().Median(nullptr), 0.0);
}

TEST(GridSmoothing, Average_TotalKeptStatisticsRefreshedFactorFollows)
{
    for (long width : {1L, 3L, 5L, 7L}) {
        fVolumeGrid g(9, 9, 9);
        g.values[4][4][4] = 50.0;
        g.values[2][3][4] = 10.0;
        g.update(0.0);
        // Both statistics are read before process, which replaces them. The total is 50 + 10 = 60,
        // so the tolerance below is 0.006.
        const double total = g.sumValue, oldMax = g.maxValue;
        ASSERT_TRUE(VolumeSmoothingAverage(g).process(width));
        double sum = 0.0;
        for (const auto& row : g.values)
            for (const auto& col : row)
                for (double v : col)
                    sum += v;
        EXPECT_NEAR(sum, total, 1e-4 * total) << width;
        EXPECT_NEAR(g.sumValue, total, 1e-4 * total) << width;
        // The factor reports how the peak changed, as new maximum over old. Averaging spreads the
        // 50 over its neighbours, so a wider window gives a smaller factor.
        EXPECT_NEAR(g.factor, g.maxValue / oldMax, 1e-6) << width;
        // A window of width 1 holds only the cell itself, so the two sources remain two. Any wider
        // window spreads them into neighbouring cells.
        if (width == 1)
            EXPECT_EQ(g.numberSource, 2u);
        else
            EXPECT_GT(g.numberSource, 2u);
    }
    // A grid of zeros has neither a total to restore nor a maximum to divide by. It is answered as
    // a success with a neutral factor of 1.
    fVolumeGrid zero(3, 3, 3);
    EXPECT_TRUE(VolumeSmoothingAverage(zero).process(3));
    EXPECT_DOUBLE_EQ(zero.factor, 1.0);
    // Stale statistics with a sum but only non-positive values: nothing is scaled by 1 / 0.
    fVolumeGrid stale(3, 3, 3);
    stale.values[1][1][1] = -2.0;
    // The statistics are set by hand, not by update, so they contradict the cells, whose sum is -2
    // and whose maximum is 0.
    stale.sumValue = 5.0;
    stale.maxValue = 2.0;
    EXPECT_TRUE(VolumeSmoothingAverage(stale).process(3));
    for (const auto& row : stale.values)
        for (const auto& col : row)
            for (double v : col)
                EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(std::isfinite(stale.factor));
}

TEST(GridSmoothing, Average_EachCellTheMeanOfItsClippedWindowBeforeRescaling)
{
    std::mt19937 oRandom(3);
    for (long width : {3L, 5L}) {
        fVolumeGrid g(6, 5, 7);
        for (auto& row : g.values)
            for (auto& col : row)
                for (double& v : col)
                    v = (oRandom() % 3 == 0) ? 0.0 : double(oRandom() % 1000) / 10.0;
        // The corner is certain to be an empty cell. Its window is clipped to 2 x 2 x 2 cells for
        // width 3 and 3 x 3 x 3 for width 5, so it checks both the clipping and that empty cells
        // receive a mean.
        g.values[0][0][0] = 0.0;
        g.update(0.0);
        // The smoother overwrites the grid, so the expected means have to be computed from a copy
        // of the original cells.
        const fVolumeGrid::Values before = g.values;
        const double total = g.sumValue;
        ASSERT_TRUE(VolumeSmoothingAverage(g).process(width));
        const long r = width / 2;
        // The means, then one scale that restores the total.
        fVolumeGrid::Values means = before;
        double meanTotal = 0.0;
        for (long i = 0; i < 6; ++i)
            for (long j = 0; j < 5; ++j)
                for (long k = 0; k < 7; ++k) {
                    double sum = 0.0;
                    int count = 0;
                    // The limits 5, 4 and 6 are the last indices of the 6 x 5 x 7 grid. The count
                    // grows with each cell visited, so the mean is taken over the cells really
                    // inside: 8 in a corner and 27 in the interior for width 3.
                    for (long a = std::max(0L, i - r); a <= std::min(5L, i + r); ++a)
                        for (long b = std::max(0L, j - r); b <= std::min(4L, j + r); ++b)
                            for (long c = std::max(0L, k - r); c <= std::min(6L, k + r); ++c, ++count)
                                sum += before[size_t(a)][size_t(b)][size_t(c)];
                    means[size_t(i)][size_t(j)][size_t(k)] = sum / count;
                    meanTotal += sum / count;
                }
        // Clipped windows give border cells more weight, so the means alone do not add up to the
        // original total. One common factor, total / meanTotal, corrects that without changing the
        // ratios between cells.
        for (long i = 0; i < 6; ++i)
            for (long j = 0; j < 5; ++j)
                for (long k = 0; k < 7; ++k)
                    EXPECT_NEAR(g.values[size_t(i)][size_t(j)][size_t(k)],
                                means[size_t(i)][size_t(j)][size_t(k)] * total / meanTotal, 1e-4)
                        << width << ": " << i << " " << j << " " << k;
    }
    // A grid without cells is a success with nothing to do, not a refusal.
    fVolumeGrid empty;
    EXPECT_TRUE(VolumeSmoothingAverage(empty).process(3));
}

// The window sums and counts of the grid average are single-precision numbers: next to 2^24 a
// value of 1 is lost in the sum, so the means (compared through their ratios, which the final
// rescaling keeps) are those of float arithmetic.
TEST(GridSmoothing, Average_WindowSumsInSinglePrecision)
{
    // From 2^24 on, neighbouring floats are 2 apart. In the first case big + 1 + 1 stays at
    // 16777216, and a third of it rounds to 5592405.5, where double arithmetic would give 5592406.
    // In the second, 16777216 + 3 lies halfway between two floats and rounds to 16777220, so the
    // last mean is 8388610.
    const double big = 16777216.0; // 2^24
    const struct {
        double values[3];
        double means[3]; // the means in float arithmetic, before the total is restored
    } cases[] = {
        {{big, 1.0, 1.0}, {8388608.0, 5592405.5, 1.0}},
        {{1.0, big, 3.0}, {8388608.0, 5592406.5, 8388610.0}},
    };
    for (const auto& c : cases) {
        fVolumeGrid g(1, 1, 3);
        for (size_t k = 0; k < 3; ++k)
            g.values[0][0][k] = c.values[k];
        g.update(0.0);
        ASSERT_TRUE(VolumeSmoothingAverage(g).process(3));
        // Cell 2 is the divisor, which cancels the common rescaling factor, so only the other two
        // cells are left to compare.
        for (size_t k = 0; k < 2; ++k)
            EXPECT_DOUBLE_EQ(g.values[0][0][k] / g.values[0][0][2], c.means[k] / c.means[2])
                << c.values[0] << " " << c.values[1] << " " << c.values[2] << ": cell " << k;
    }
}

TEST(GridSmoothing, MedianAndGaussian_RefusalsRescaleAndBorders)
{
    // The 9 is the only non-zero cell, and a window holds at least 8 cells even in a corner, so it
    // is in the minority everywhere. A result of only zeros could not be rescaled to the old
    // maximum. Both refusals must leave the cells as they were.
    fVolumeGrid g(4, 4, 4);
    g.values[1][1][1] = 9.0;
    g.update(0.0);
    const fVolumeGrid before(g);
    EXPECT_FALSE(VolumeSmoothingMedian(g).process(4)); // width not below every extent
    EXPECT_FALSE(VolumeSmoothingMedian(g).process(3)); // a lone voxel disappears: all medians 0
    EXPECT_EQ(g.values, before.values);

    // The values are 2, 3 and 4 along i. The window around (1, 1, 1) holds nine of each, so its
    // median is 3, and no other cell's median is higher. The peak of 4 checked below can therefore
    // come only from the rescaling.
    fVolumeGrid block(4, 4, 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                block.values[size_t(i)][size_t(j)][size_t(k)] = 2.0 + i;
    block.update(0.0);
    ASSERT_TRUE(VolumeSmoothingMedian(block).process(3));
    double peak = 0.0;
    for (const auto& row : block.values)
        for (const auto& col : row)
            for (double v : col)
                peak = std::max(peak, v);
    EXPECT_DOUBLE_EQ(peak, 4.0); // rescaled to the previous maximum

    // Width 5 reaches two cells to each side, so only cells with a complete window are computed.
    // In a constant field these keep their 3, which shows that the weights add up to one.
    fVolumeGrid wide(9, 9, 9);
    for (auto& row : wide.values)
        for (auto& col : row)
            std::fill(col.begin(), col.end(), 3.0);
    wide.update(0.0);
    ASSERT_TRUE(VolumeSmoothingGaussian(wide).process(5));
    EXPECT_DOUBLE_EQ(wide.values[1][4][4], 0.0); // the outer two layers stay 0
    EXPECT_NEAR(wide.values[4][4][4], 3.0, 1e-9);
    EXPECT_NEAR(wide.maxValue, 3.0, 1e-9);

    fVolumeGrid flat(9, 2, 9); // ny below the half-width: refused, never indexed backwards
    flat.values[4][1][4] = 1.0;
    flat.update(0.0);
    const fVolumeGrid flatBefore(flat);
    EXPECT_FALSE(VolumeSmoothingGaussian(flat).process(5));
    EXPECT_EQ(flat.values, flatBefore.values);
}

namespace {

/// The Gaussian smoother's definition: the full kernel exp(-(a² + b² + c²) / 2σ²) over its sum,
/// taps outside the volume skipped, the sum truncated.
std::vector<unsigned char> gaussianByDefinition(const std::vector<unsigned char>& in, int64_t nx, int64_t ny,
                                                int64_t nz, long width)
{
    // An even width is treated as the next odd one: 4 gives e = 5 and r = 2, hence 2 * 2 + 1 = 5
    // taps along each axis. Sigma follows from e, not from the width passed in.
    const int64_t e = width | 1, r = width / 2;
    const double sigma = double(e) / 4.709640090061899;
    // The total covers the whole kernel, including taps that later fall outside the volume.
    // Dividing by it, and not by the weights actually used, is what darkens voxels near the
    // border.
    double total = 0.0;
    for (int64_t a = -r; a <= r; ++a)
        for (int64_t b = -r; b <= r; ++b)
            for (int64_t c = -r; c <= r; ++c)
                total += std::exp(-double(a * a + b * b + c * c) / (2.0 * sigma * sigma));
    std::vector<unsigned char> out(in.size());
    for (int64_t z = 0; z < nz; ++z)
        for (int64_t y = 0; y < ny; ++y)
            for (int64_t x = 0; x < nx; ++x) {
                double sum = 0.0;
                for (int64_t c = -r; c <= r; ++c)
                    for (int64_t b = -r; b <= r; ++b)
                        for (int64_t a = -r; a <= r; ++a) {
                            const int64_t px = x + a, py = y + b, pz = z + c;
                            if (px < 0 || py < 0 || pz < 0 || px >= nx || py >= ny || pz >= nz)
                                continue;
                            sum += double(in[size_t(px + nx * (py + ny * pz))]) *
                                   std::exp(-double(a * a + b * b + c * c) / (2.0 * sigma * sigma)) / total;
                        }
                // The small addition keeps a sum that is a whole number but for rounding, such as
                // 99.9999999999, from being truncated to 99.
                out[size_t(x + nx * (y + ny * z))] = static_cast<unsigned char>(sum + 1e-9);
            }
    return out;
}

/// The median smoother's definition: the window sorted, the middle value (the truncated mean of
/// the two middle values for an even count).
std::vector<unsigned char> medianByDefinition(const std::vector<unsigned char>& in, int64_t nx, int64_t ny, int64_t nz,
                                              long width)
{
    const int64_t r = width / 2;
    std::vector<unsigned char> out(in.size());
    for (int64_t z = 0; z < nz; ++z)
        for (int64_t y = 0; y < ny; ++y)
            for (int64_t x = 0; x < nx; ++x) {
                std::vector<int> w;
                // Unlike the Gaussian, which loses the weight of outside taps, the median uses a
                // smaller window at the border, so its count can be even: 2 * 2 * 2 = 8 voxels in
                // a corner for width 3.
                for (int64_t c = std::max<int64_t>(0, z - r); c <= std::min(nz - 1, z + r); ++c)
                    for (int64_t b = std::max<int64_t>(0, y - r); b <= std::min(ny - 1, y + r); ++b)
                        for (int64_t a = std::max<int64_t>(0, x - r); a <= std::min(nx - 1, x + r); ++a)
                            w.push_back(in[size_t(a + nx * (b + ny * c))]);
                std::sort(w.begin(), w.end());
                // For 8 sorted values h is 4, and the middle pair is w[3] and w[4]. For 27 values
                // h is 13, which is the middle value itself.
                const size_t h = w.size() / 2;
                out[size_t(x + nx * (y + ny * z))] =
                    static_cast<unsigned char>(w.size() % 2 ? w[h] : (w[h - 1] + w[h]) / 2);
            }
    return out;
}

} // namespace

TEST(ScalarSmoothing, GaussianAndMedian_SameAsTheirDefinitionOnRandomVolumes)
{
    struct Case {
        int64_t nx, ny, nz;
        long width;
    };
    // The cases include an even width (4), extents smaller than the window (6 x 5 x 4 with width
    // 7) and a single line of voxels, so that windows are clipped on both sides at once.
    const Case aCases[] = {{9, 7, 6, 3}, {11, 8, 13, 5}, {6, 5, 4, 7}, {10, 3, 9, 4}, {1, 1, 12, 3}};
    std::mt19937 oRandom(7);
    for (const Case& c : aCases) {
        std::vector<unsigned char> in(size_t(c.nx * c.ny * c.nz));
        for (unsigned char& b : in)
            b = static_cast<unsigned char>(oRandom() % 256);
        const std::string strCase = std::to_string(c.nx) + "x" + std::to_string(c.ny) + "x" + std::to_string(c.nz) +
                                    " width " + std::to_string(c.width);

        std::vector<unsigned char> g = in;
        ScalarVolume gv(g.data(), uint64_t(c.nx), uint64_t(c.ny), uint64_t(c.nz), 1.0);
        ASSERT_TRUE(ScalarFieldSmoothingGaussian(gv).process(c.width, false)) << strCase;
        const std::vector<unsigned char> gRef = gaussianByDefinition(in, c.nx, c.ny, c.nz, c.width);
        int nOff = 0;
        // A difference of one is tolerated per voxel, but only for few of them: 9 x 7 x 6 = 378
        // voxels allow 378 / 50 + 1 = 8. The second limit is needed, since a smoother that was off
        // by one everywhere would pass the first. The median is integer work and has to match
        // exactly.
        for (size_t i = 0; i < g.size(); ++i) {
            // Sums that land next to a whole number may truncate either way in single precision.
            EXPECT_LE(std::abs(int(g[i]) - int(gRef[i])), 1) << strCase << " voxel " << i;
            nOff += g[i] != gRef[i];
        }
        EXPECT_LE(nOff, int(g.size() / 50 + 1)) << strCase;

        std::vector<unsigned char> m = in;
        ScalarVolume mv(m.data(), uint64_t(c.nx), uint64_t(c.ny), uint64_t(c.nz), 1.0);
        ASSERT_TRUE(ScalarFieldSmoothingMedian(mv).process(c.width, false)) << strCase;
        EXPECT_EQ(m, medianByDefinition(in, c.nx, c.ny, c.nz, c.width)) << strCase;
    }
}

TEST(ScalarSmoothing, AverageMedianGaussianAndDownSample)
{
    std::vector<unsigned char> constant(7 * 7 * 7, 100);
    ScalarVolume c(constant.data(), 7, 7, 7, 1.0);
    ASSERT_TRUE(ScalarFieldSmoothingGaussian(c).process(3, false));
    // The centre's weights add up to one, but in single precision the sum may end just below 100
    // and be truncated to 99.
    EXPECT_GE(constant[3 + 7 * (3 + 7 * 3)], 99);
    EXPECT_LT(constant[0], 90); // corners darker: taps outside are skipped

    std::vector<unsigned char> spike(27, 0);
    // Index 13 is the centre of the 3 x 3 x 3 volume. Its window holds all 27 voxels, and 90 / 27
    // is truncated to 3; a corner sees 8 voxels. The total is not restored here, unlike in the
    // grid average.
    spike[13] = 90;
    ScalarVolume a(spike.data(), 3, 3, 3, 1.0);
    ASSERT_TRUE(ScalarFieldSmoothingAverage(a).process(3, false));
    EXPECT_EQ(spike[13], 3);
    EXPECT_EQ(spike[0], 11); // 90 / 8 truncated

    std::vector<unsigned char> noisy(27, 10);
    noisy[13] = 250;
    ScalarVolume m(noisy.data(), 3, 3, 3, 1.0);
    ASSERT_TRUE(ScalarFieldSmoothingMedian(m).process(3, false));
    EXPECT_EQ(noisy[13], 10);

    // Halving 5 x 4 x 3 gives 2 x 2 x 1, because incomplete blocks at the end are dropped. The
    // first block holds one 1 and seven 2s, which add up to 15.
    std::vector<unsigned char> block(5 * 4 * 3, 2);
    block[0] = 1;
    ScalarVolume d(block.data(), 5, 4, 3, 1.0);
    ScalarFieldDownSample down(d);
    ASSERT_TRUE(down.downSample(2, 2, 2));
    EXPECT_EQ(d.nx, 2u);
    EXPECT_EQ(d.ny, 2u);
    EXPECT_EQ(d.nz, 1u);
    EXPECT_DOUBLE_EQ(d.dx, 2.0);
    EXPECT_EQ(d.data[0], 1); // 15 / 8 truncated
    EXPECT_EQ(d.data[3], 2);
    // After down-sampling, d.data points to a new array, which the caller has to delete. The
    // original voxels still belong to the vector, so the two must not be mixed up.
    EXPECT_NE(d.data, block.data());
    delete[] d.data;
}

TEST(ScriptVolume, Labelling_TableAndRandomAgainstBreadthFirst)
{
    // Three rows of four voxels. The voxel at (1, 2) touches (0, 1) only diagonally, which does
    // not connect under 6-connectivity, so it gets its own label 3. The right-hand group is met
    // first at (2, 0) and is label 2 throughout.
    const std::vector<unsigned char> rows{1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1};
    VTNT::volume<unsigned char> in(4, 3, 1), out(4, 3, 1);
    std::copy(rows.begin(), rows.end(), in.ptr());
    VTNT::label(in, out, true);
    const std::vector<unsigned char> expected{1, 0, 2, 2, 1, 0, 0, 2, 0, 3, 0, 2};
    EXPECT_EQ(std::vector<unsigned char>(out.ptr(), out.ptr() + 12), expected);

    std::mt19937 random(3);
    // The sequence a distribution draws may differ between standard libraries, so the result is
    // compared with bfsLabels and not with a fixed table. The volumes hold ints because a byte
    // could not number more than 255 components.
    std::bernoulli_distribution fill(0.3);
    const int64_t nx = 17, ny = 13, nz = 11;
    VTNT::volume<int> rin(nx, ny, nz), rout(nx, ny, nz);
    std::vector<unsigned char> bytes(size_t(nx * ny * nz));
    for (size_t n = 0; n < bytes.size(); ++n) {
        bytes[n] = fill(random) ? 1 : 0;
        rin.ptr()[n] = bytes[n];
    }
    VTNT::label(rin, rout, true);
    EXPECT_EQ(std::vector<int>(rout.ptr(), rout.ptr() + bytes.size()), bfsLabels(bytes, nx, ny, nz));

    // The toolkit's int arrays share the same labelling.
    IA3D::array3D<int> ain, aout;
    ain.resize(nx, ny, nz);
    aout.resize(nx, ny, nz);
    std::copy(rin.ptr(), rin.ptr() + bytes.size(), ain.data.begin());
    IA3D::label(ain, aout, true);
    EXPECT_EQ(aout.data, std::vector<int>(rout.ptr(), rout.ptr() + bytes.size()));
}

TEST(ScriptVolume, ElementsErosionDilationAgainstNaive)
{
    // Adding up the voxels counts the members only because a member is stored as 1.
    auto members = [](const VTNT::volume<unsigned char>& se) {
        int n = 0;
        for (uint64_t i = 0; i < se.size(); ++i)
            n += se.ptr()[i];
        return n;
    };
    // Side 3 leaves the centre and its six face neighbours. At side 7 the count is 7 * 7 * 7, so
    // that element is the full cube. The cross of side 5 has its centre plus two voxels in each of
    // six directions, 1 + 12 = 13.
    EXPECT_EQ(members(VTNT::se_round(3)), 7);
    EXPECT_EQ(members(VTNT::se_round(5)), 93);
    EXPECT_EQ(members(VTNT::se_round(7)), 343);
    EXPECT_EQ(members(VTNT::se_cross(5)), 13);
    EXPECT_EQ(members(VTNT::se_box(3)), 27);

    std::mt19937 random(5);
    // The fill is dense because erosion needs every member set: with 7 members, an interior voxel
    // is kept with a chance of 0.7^7, about 8 percent.
    std::bernoulli_distribution fill(0.7);
    VTNT::volume<unsigned char> in(9, 8, 7);
    for (uint64_t n = 0; n < in.size(); ++n)
        in.ptr()[n] = fill(random) ? 1 : 0;
    for (uint64_t size : {3ull, 5ull}) {
        const VTNT::volume<unsigned char> se = VTNT::se_round(size);
        VTNT::volume<unsigned char> out(in.nx, in.ny, in.nz);
        VTNT::binary_erosion(in, se, out);
        const VTNT::volume<unsigned char> naive = naiveErosion(in, se);
        EXPECT_EQ(std::vector<unsigned char>(out.ptr(), out.ptr() + out.size()),
                  std::vector<unsigned char>(naive.ptr(), naive.ptr() + naive.size()));
    }
    VTNT::volume<unsigned char> empty(4, 4, 4), grown(4, 4, 4);
    VTNT::binary_dilation(empty, VTNT::se_box(3), grown);
    // Index 21 is voxel (1, 1, 1), whose neighbours all lie inside the volume, so nothing at the
    // border can influence it.
    EXPECT_EQ(grown.ptr()[21], 0);
    // An element of side 4 has no centre voxel, so it is refused with an exception.
    VTNT::volume<unsigned char> even(4, 4, 4, 1);
    EXPECT_THROW(VTNT::binary_erosion(in, even, grown), std::runtime_error);
}

TEST(ScriptVolume, HoleClosingCropDownSampleAndPointOperations)
{
    // A 3 x 3 x 3 cube of 7s with an empty centre, kept one voxel away from the faces so that the
    // background around it is connected to the outside and only the centre is a hole.
    VTNT::volume<int> shell(5, 5, 5);
    for (uint64_t z = 1; z < 4; ++z)
        for (uint64_t y = 1; y < 4; ++y)
            for (uint64_t x = 1; x < 4; ++x)
                shell.at(x, y, z) = (x == 2 && y == 2 && z == 2) ? 0 : 7;
    VTNT::binary_close_holes(shell);
    EXPECT_EQ(shell.at(2, 2, 2), 1);
    EXPECT_EQ(shell.at(1, 1, 1), 1); // binarised
    EXPECT_EQ(shell.at(0, 0, 0), 0); // touches a face

    VTNT::volume<unsigned char> v(5, 5, 5);
    // The values equal their indices, 0 to 124, which fit into a byte. A wrong offset in a crop or
    // a down-sampling therefore shows up as a wrong value.
    for (uint64_t n = 0; n < v.size(); ++n)
        v.ptr()[n] = static_cast<unsigned char>(n);
    // Crop bounds are inclusive: 0 to 4 covers all five voxels of an axis. An upper bound of 5 is
    // past the end and yields an empty volume, not a clipped one.
    const VTNT::volume<unsigned char> whole = v.getCrop(0, 4, 0, 4, 0, 4);
    EXPECT_EQ(whole.size(), 125u);
    EXPECT_EQ(v.getCrop(0, 5, 0, 4, 0, 4).size(), 0u);
    const VTNT::volume<unsigned char> half = v.downSample(2, 2, 2, 0);
    EXPECT_EQ(half.nx, 2u);
    // The voxel is picked, not averaged: (2, 2, 2) holds 62, while the mean of its 2 x 2 x 2 block
    // would be 77.5.
    EXPECT_EQ(half.at(1, 1, 1), v.at(2, 2, 2));
    VTNT::volume<unsigned char> patch(2, 1, 1, 9);
    // The target range has to match the patch's size exactly. 0 to 2 is three voxels for a patch
    // of two and is refused; 3 to 4 is two.
    EXPECT_FALSE(v.setCrop(0, 2, 0, 0, 0, 0, patch));
    EXPECT_TRUE(v.setCrop(3, 4, 0, 0, 0, 0, patch));
    EXPECT_EQ(v.at(4, 0, 0), 9);

    VTNT::volume<unsigned char> shared = v; // assignment shares the voxels
    VTNT::threshold(shared, static_cast<unsigned char>(0));
    // Read through v although the threshold was applied to shared. The 62 is above 0 and becomes
    // 1.
    EXPECT_EQ(v.at(2, 2, 2), 1);
    VTNT::volume<unsigned char> zero(1, 1, 1);
    VTNT::invert(zero);
    // Inversion is relative to the largest value of the voxel type, so a 0 becomes 255 in a byte
    // volume and 2^31 - 1 in an int volume.
    EXPECT_EQ(zero.at(0, 0, 0), 255);
    VTNT::volume<int> izero(1, 1, 1);
    VTNT::invert(izero);
    EXPECT_EQ(izero.at(0, 0, 0), 2147483647);
}
