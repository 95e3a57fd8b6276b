// Merging the overlapping curves of a layer into one curve, on generated arcs and circles.

#include "stitching/CombineLines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A curve on the circle of radius r about (cx, cy), from angle a0 by the step (degrees), n points.
Curve arc(double cx, double cy, double r, double a0, double step, int n)
{
    Curve c;
    for (int i = 0; i < n; ++i) {
        const double a = (a0 + step * i) * M_PI / 180;
        c.addPoint(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return c;
}

struct Combined {
    AllTheCurves out;
    CombineLines combiner;
};

void combineLayer(std::vector<Curve> curves, Combined& result)
{
    AllTheCurves in(0, 1, 1);
    for (Curve& c : curves)
        in.layer(0).push_back(c);
    result.out.setParameters(0, 1, 1);
    testing::internal::CaptureStdout();
    result.combiner.combine(in, result.out);
    testing::internal::GetCapturedStdout();
}

} // namespace

TEST(CombineLines, Combine_TwoOverlappingArcs_OneCurveOnTheCircle)
{
    Combined r;
    // Two halves of a circle of radius 20 about (2, 3), overlapping by 20 degrees at each end.
    combineLayer({arc(2, 3, 20, -100, 5, 41), arc(2, 3, 20, 80, 5, 41)}, r);
    EXPECT_NEAR(r.combiner.layerCenters()[0].x, 2.0, 1e-9);
    EXPECT_NEAR(r.combiner.layerCenters()[0].y, 3.0, 1e-9);
    ASSERT_EQ(r.out.layer(0).size(), 1u);
    const Curve& c = r.out.layer(0).front();
    EXPECT_EQ(c.sourceIndex(), Curve::kNoSource);
    ASSERT_GE(c.size(), 70u);
    double prevAngle = -10;
    for (const Point2D& p : c.pts) {
        EXPECT_NEAR(std::hypot(p.x - 2, p.y - 3), 20.0, 1e-6);
        const double a = std::atan2(p.y - 3, p.x - 2);
        EXPECT_GT(a, prevAngle); // one point per angle, in angle order
        prevAngle = a;
    }
}

TEST(CombineLines, Combine_ShortCurvesOnly_GiveOneEmptyCurve)
{
    Combined r;
    combineLayer({arc(0, 0, 1, 0, 10, 5), arc(0, 0, 1, 100, 10, 5)}, r); // each about 0.7 long
    ASSERT_EQ(r.out.layer(0).size(), 1u);
    EXPECT_EQ(r.out.layer(0).front().size(), 0u);
    EXPECT_DOUBLE_EQ(r.combiner.layerCenters()[0].x, 0.0);
}

TEST(CombineLines, RadiusTable_GapFilling_FollowsDistanceAndDirection)
{
    // Two full circles whose points interleave (0, 10, 20 … and 5, 15, 25 … degrees): every step of
    // one curve passes over one angle of the other, which it fills when the step is short enough
    // and runs in increasing angle.
    const struct {
        double dRadius;
        bool bSecondReversed;
        size_t nEntries;
    } aCases[] = {
        {2, false, 36 + 35 + 36 + 35}, // chords of 0.35: both curves fill
        {2, true, 36 + 35 + 36},       // the reversed curve fills nothing
        {10, false, 36 + 35 + 36 + 35}, // chords of 1.74: filled, damped
        {20, false, 36 + 36},          // chords of 3.5: nothing filled
    };
    for (const auto& c : aCases) {
        Combined r;
        Curve second = c.bSecondReversed ? arc(0, 0, c.dRadius, 355, -10, 36) : arc(0, 0, c.dRadius, 5, 10, 36);
        combineLayer({arc(0, 0, c.dRadius, 0, 10, 36), second}, r);
        size_t nEntries = 0;
        double dMaxWeight = 0.0;
        for (const auto& bin : r.combiner.radiusTable()) {
            nEntries += bin.size();
            for (const auto& rw : bin) {
                EXPECT_NEAR(rw.radius, c.dRadius, c.dRadius * 0.01);
                dMaxWeight = std::max(dMaxWeight, rw.weight);
            }
        }
        EXPECT_EQ(r.combiner.angleBins().size(), 72u);
        EXPECT_EQ(nEntries, c.nEntries) << c.dRadius << " " << c.bSecondReversed;
        EXPECT_LE(dMaxWeight, 1.0 + 1e-12);
    }
}

TEST(CombineLines, ReduceResolution_TenOrMorePoints_ThinnedToOneApart)
{
    Combined dense;
    combineLayer({arc(0, 0, 2, 0, 10, 36)}, dense); // 0.35 apart
    const Curve& c = dense.out.layer(0).front();
    ASSERT_GE(c.size(), 5u);
    EXPECT_LT(c.size(), 20u);
    for (size_t k = 1; k < c.size(); ++k)
        EXPECT_GT(c.pointDistanceFromPrecedingPoint(k), 1.0);

    Combined few;
    combineLayer({arc(0, 0, 5, 0, 10, 9)}, few); // 0.87 apart; the two weightless ends give no point
    EXPECT_EQ(few.out.layer(0).front().size(), 7u);
}
