// The micro genetic algorithm and the watershed segmentation.

#include "hxrecon3d/growth/Micro_GA.h"
#include "hxrecon3d/segmentation/WatershedSeg.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The first two points alone set the box, x −2 to 4, y −3 to 5 and z 0 to 6; the third lies inside
// it. The decoding test expects exactly these corners, so moving a point changes its numbers.
IA3D::mesh boxMesh()
{
    IA3D::mesh m;
    m.add_point(IA3D::mesh::_Point(-2, -3, 0));
    m.add_point(IA3D::mesh::_Point(4, 5, 6));
    m.add_point(IA3D::mesh::_Point(0, 0, 1));
    m.add_triangle(IA3D::mesh::_Triangle(0, 1, 2));
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

// ChromosomToSource accepts this length of 45 bits, while a string of 44 makes it throw. Bits of
// one value decode to a corner of the box.
Micro_GA::_Chromosom chromosome(bool value)
{
    Micro_GA::_Chromosom c;
    c.bits.resize(45, value);
    return c;
}

// A GA whose fitness is the negated distance to a target point plus a constant, so the search
// has a unique best.
class TargetGA : public Micro_GA {
public:
    using Micro_GA::Micro_GA;
    // The target (1, 1, 3) is the centre of the box from boxMesh. Its corners are √(9 + 16 + 9) ≈
    // 5.83 away, so fitness inside the box stays above 94 and the run can't end invalid for want
    // of a positive value.
    double costFunction(IA3D::mesh::_Point& p) override
    {
        const double dx = p.x - 1, dy = p.y - 1, dz = p.z - 3;
        return 100.0 - std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    double calculateSourcePower(IA3D::mesh::_Point&) override { return 7.0; }
};

// f takes the column first and then the row, while the pixels are stored row by row. The
// statistics are refreshed last because the pixels are written through the raw pointer.
CILImage floatImage(long W, long H, const std::function<float(long, long)>& f)
{
    CILImage image;
    image.InitWithType(HXS_DT_FLOAT, W, H);
    float* px = static_cast<float*>(image.get_data());
    for (long r = 0; r < H; ++r)
        for (long c = 0; c < W; ++c)
            px[r * W + c] = f(c, r);
    image.RefreshImageStats();
    return image;
}

} // namespace

TEST(BitString, BitsDiversityAndErrors)
{
    BitString a;
    EXPECT_FALSE(a.isBitOn());
    EXPECT_EQ(a.getNumofDiversityBits(BitString()), 0);
    a.resize(45, false);
    BitString b = a;
    for (unsigned int i : {0u, 5u, 10u, 15u, 20u, 25u, 30u, 35u, 44u})
        b.setBit(i, true);
    EXPECT_TRUE(b.isBitOn());
    EXPECT_TRUE(b.getBit(44));
    // Nine of the 45 bits were set in b, so the share is 9 / 45 = 0.2.
    EXPECT_DOUBLE_EQ(a.getPercentDiversity(b), 0.2);
    EXPECT_THROW(a.setBit(45, true), int);
    EXPECT_THROW(a.getBit(100), int);
    BitString shorter;
    shorter.resize(10);
    EXPECT_THROW(a.getNumofDiversityBits(shorter), int);
}

TEST(Micro_GA, DecodingCrossoverAndBaseEvaluation)
{
    IA3D::mesh mesh = boxMesh();
    Recon3DInfo info;
    Micro_GA ga(info, mesh, nullptr, 4);
    Micro_GA::_Chromosom zeros = chromosome(false);
    Micro_GA::_Chromosom ones = chromosome(true);
    const IA3D::mesh::_Point low = ga.ChromosomToSource(zeros);
    const IA3D::mesh::_Point high = ga.ChromosomToSource(ones);
    EXPECT_EQ(low.x, -2.0);
    EXPECT_EQ(low.y, -3.0);
    EXPECT_EQ(low.z, 0.0);
    EXPECT_EQ(high.x, 4.0);
    EXPECT_EQ(high.y, 5.0);
    EXPECT_EQ(high.z, 6.0);
    Micro_GA::_Chromosom odd;
    odd.bits.resize(44);
    EXPECT_THROW(ga.ChromosomToSource(odd), int);

    Micro_GA::_Chromosom child;
    // Equal parents make the outcome independent of the random choice: whichever parent supplies a
    // bit, the child must match.
    crossover(ones, ones, child);
    EXPECT_EQ(child.bits.getNumofDiversityBits(ones.bits), 0);
    EXPECT_THROW(crossover(ones, odd, child), int);
    // The result is the number of differing bits, here all 45, and not a plain yes or no.
    EXPECT_EQ(isXpercentDiversity(zeros, ones, 0.5), 45);

    // Every fitness 0: the run ends invalid, the result keeps only its identifier.
    ga.run_Reconstruction();
    EXPECT_FALSE(ga.isValid());
    EXPECT_EQ(ga.result().id, 4);
    EXPECT_EQ(ga.result().strength, 0.0);
    EXPECT_EQ(ga.population().size(), 50);
}

TEST(Micro_GA, Evolution_ApproachesTheBestPointAndPlacesTheResult)
{
    IA3D::mesh mesh = boxMesh();
    Recon3DInfo info;
    TargetGA ga(info, mesh, nullptr, 1);
    ga.run_Reconstruction();
    ASSERT_TRUE(ga.isValid());
    const auto& pop = ga.population();
    for (int k = 1; k < pop.size(); ++k)
        EXPECT_GE(pop[0].fitness, pop[k].fitness);
    EXPECT_GT(pop[0].fitness, 97.0); // within 3 mm of the target in a 6 × 8 × 6 box
    EXPECT_EQ(ga.result().strength, 7.0);
    Micro_GA::_Chromosom best = pop[0];
    const IA3D::mesh::_Point p = ga.ChromosomToSource(best);
    // The grid starts two voxel sizes below the best point in x, which puts the point two steps in
    // from the origin.
    EXPECT_DOUBLE_EQ(ga.result().grid.xOrigin, p.x - 2.0 * ga.result().grid.xGridsize);
}

TEST(WatershedSeg, ConstantImage_OneBasinNoWatershed)
{
    CILImage image = floatImage(6, 6, [](long, long) { return 5.0f; });
    WatershedSeg seg(&image, nullptr, 8, 0);
    ASSERT_TRUE(seg.Segment());
    EXPECT_EQ(seg.watershedCount(), 0);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(seg.pixel(x, y).label, 1);
    // Segment writes the labels back into the source image: this pixel held 5 and now holds label
    // 1.
    EXPECT_EQ(static_cast<const float*>(image.get_data())[7], 1.0f);
}

TEST(WatershedSeg, TwoSpots_TwoBasinsSeparatedByWatershed_NonSquareImage)
{
    // 21 columns × 7 rows: bright spots at columns 4 and 16 of row 3, a valley between.
    CILImage image = floatImage(21, 7, [](long c, long r) {
        // Halfway, at column 10, both spots are 6 pixels away and add about 1.1 and 1.0 to the
        // background of 1, against peaks near 101 and 91.
        const double d1 = std::hypot(c - 4.0, r - 3.0);
        const double d2 = std::hypot(c - 16.0, r - 3.0);
        return static_cast<float>(100.0 * std::exp(-d1 * d1 / 8.0) + 90.0 * std::exp(-d2 * d2 / 8.0) + 1.0);
    });
    WatershedSeg seg(&image, nullptr, 4, 0);
    ASSERT_TRUE(seg.Segment());
    const int left = seg.pixel(3, 4).label;   // row 3, column 4
    const int right = seg.pixel(3, 16).label; // row 3, column 16
    EXPECT_EQ(left, 1);  // the brighter spot is reached first
    EXPECT_EQ(right, 2);
    bool watershed = false;
    for (int y = 8; y <= 12; ++y)
        watershed = watershed || seg.pixel(3, y).label == 0;
    EXPECT_TRUE(watershed);
    std::vector<std::vector<uint8_t>> mask;
    seg.getSegementedPixles(mask);
    // The outer index is the row and the inner one the column; 7 by 21 would expose swapped axes,
    // which a square image hides.
    ASSERT_EQ(mask.size(), 7u);
    ASSERT_EQ(mask[0].size(), 21u);
    EXPECT_EQ(mask[3][16], 2);

    EXPECT_THROW(WatershedSeg(&image, nullptr, 6, 0), int);
}

TEST(WatershedSeg, MaskProjection_PointsAboveZeroAndClampedColumns)
{
    WatershedSeg seg(4, 4, 8);
    std::vector<std::vector<uint8_t>> mask(4, std::vector<uint8_t>(4, 0));
    // Here the first index is the column and the second the flipped row. With 4 units over 4
    // pixels, the point (0.5, 0.5) lands in column 2, row 1, the cell set next.
    mask[0][3] = 5; // column 0, bottom row (y flipped)
    mask[2][1] = 300 & 0xff;
    IA3D::mesh m;
    m.add_point(IA3D::mesh::_Point(-9, -1.9, 1));  // left of the square: column 0
    m.add_point(IA3D::mesh::_Point(-1.5, -1.9, -1)); // z ≤ 0: never projected
    m.add_point(IA3D::mesh::_Point(0.5, 0.5, 2));
    ASSERT_TRUE(seg.GenerateSegmentsonMesh(m, 4.0f, mask));
    ASSERT_TRUE(seg.segments().contains(5));
    EXPECT_TRUE(seg.segments()[5].contains(0));
    // Vertex 1 falls into the same pixel as vertex 0, so only its z of −1 keeps it out of the
    // segment.
    EXPECT_FALSE(seg.segments()[5].contains(1));
    EXPECT_TRUE(seg.segments().contains(300 & 0xff));
}
