// Measurement weights of the fluorescence NNLS solver from mapped counts: raw-count and
// normalised-input weights, the scan-edge taper, the scaling and the minimum lift, the NTF
// override and the refusals.

#include "weights/QTOMMeasurementWeights.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/// One image: vertices at the given x (y = 0), the 3 × 3 spots of x −10 … 10, y −5 … 5.
QTOMWeightInput input(const std::vector<std::vector<float>>& fl, const std::vector<double>& xs)
{
    QTOMWeightInput in;
    in.fl = &fl;
    in.vertexX = xs;
    in.vertexY.assign(xs.size(), 0.0);
    for (double y : {-5.0, 0.0, 5.0})
        for (double x : {-10.0, 0.0, 10.0}) {
            in.sourceX.push_back(x);
            in.sourceY.push_back(y);
        }
    in.images.assign(fl.size(), QTOMWeightImage{1e6f, false, false});
    return in;
}

} // namespace

TEST(QTOMMeasurementWeights, RawCounts_SquareRootClampedScaledAndLifted)
{
    // min 10, max 8510: low bound 50, stop count 900. 400 → 20, 2500 and 8510 → 30.
    const std::vector<std::vector<float>> fl{{0.0f, 10.0f, 400.0f, 2500.0f, 8510.0f}};
    const QTOMWeightInput in = input(fl, {0, 0, 0, 0, 0});
    QTOMWeightParameters p;
    std::vector<std::vector<float>> w;
    ASSERT_TRUE(qtomMeasurementWeights(in, p, w));
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0][0], kQTOMWeightFloor);
    EXPECT_EQ(w[0][1], kQTOMWeightFloor);
    EXPECT_NEAR(w[0][2], 20.0f / 30.0f + (1.0f - 20.0f / 30.0f) * 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(w[0][3], 1.0f);
    EXPECT_FLOAT_EQ(w[0][4], 1.0f);
}

TEST(QTOMMeasurementWeights, ScanEdgeTaper_Table)
{
    struct Case {
        double d;
        double factor;
    };
    const Case cases[] = {{0.0, 1.0}, {5.0, 1.0}, {7.5, 0.75}, {10.0, 0.0}, {12.0, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(qtomEdgeTaper(c.d, 5.0, 10.0), c.factor, 1e-12) << c.d;
    EXPECT_NEAR(qtomEdgeTaper(17.5, 15.0, 20.0), 0.75, 1e-12);

    // 400 counts at 5, 7.5 and 10 mm beyond the last spot (x = 10), and a full-weight anchor.
    const std::vector<std::vector<float>> fl{{10.0f, 8510.0f, 400.0f, 400.0f, 400.0f}};
    const QTOMWeightInput in = input(fl, {0, 0, 15.0, 17.5, 20.0});
    std::vector<std::vector<float>> w;
    ASSERT_TRUE(qtomMeasurementWeights(in, QTOMWeightParameters(), w));
    // Raw 20 × 1, × 0.75, × 0: scaled by 30, lifted by 0.1.
    EXPECT_NEAR(w[0][2], 20.0f / 30.0f * 0.9f + 0.1f, 1e-5f);
    EXPECT_NEAR(w[0][3], 15.0f / 30.0f * 0.9f + 0.1f, 1e-5f);
    EXPECT_EQ(w[0][4], kQTOMWeightFloor);
}

TEST(QTOMMeasurementWeights, VertexOnTheLowerSpotBound_Flagged)
{
    // x = −10 is the ceiling of the smallest spot x: outside, distance 0 < taper start: factor 1.
    const std::vector<std::vector<float>> fl{{10.0f, 8510.0f, 400.0f}};
    QTOMWeightInput in = input(fl, {0, 0, -10.0});
    std::vector<std::vector<float>> w;
    ASSERT_TRUE(qtomMeasurementWeights(in, QTOMWeightParameters(), w));
    EXPECT_NEAR(w[0][2], 20.0f / 30.0f * 0.9f + 0.1f, 1e-5f);
}

TEST(QTOMMeasurementWeights, NormalisedInput_StartStopAndSaturation)
{
    // min 10, max 1010: n = (c − 10) / 1000. START 0.001 (c 11 → floor), STOP 0.1 (c 110 → 1).
    const std::vector<std::vector<float>> fl{{10.0f, 1010.0f, 110.0f, 60.5f, 11.0f, 990.0f, 85.0f}};
    QTOMWeightInput in = input(fl, {0, 0, 0, 0, 0, 0, 0});
    in.images[0].luminescentSaturated = true;
    QTOMWeightParameters p;
    p.normalisedInput = true;
    p.countLowBound = 0.0f;
    p.minimumWeight = 0.0f;
    std::vector<std::vector<float>> w;
    ASSERT_TRUE(qtomMeasurementWeights(in, p, w));
    EXPECT_EQ(w[0][0], kQTOMWeightFloor);   // at the low-count limit
    EXPECT_EQ(w[0][1], kQTOMWeightFloor);   // saturated: above 85 % of the maximum
    EXPECT_EQ(w[0][5], kQTOMWeightFloor);
    EXPECT_FLOAT_EQ(w[0][2], 1.0f);
    EXPECT_EQ(w[0][4], kQTOMWeightFloor);   // at the low-count limit
    // Halfway (c = 0.0505) is the smallest weight above the floor and ends there; c = 0.075
    // gives (0.075 − 0.001) / 0.099 and keeps it (no minimum lift here).
    EXPECT_EQ(w[0][3], kQTOMWeightFloor);
    EXPECT_NEAR(w[0][6], (0.075f - 0.001f) / 0.099f, 1e-4f);
}

TEST(QTOMMeasurementWeights, EfficiencyOverrideAndAllEqualCounts)
{
    // Unit 3: an image whose NTF maximum is 0.3 and minimum 1e-4 gets the weight 1 everywhere.
    const std::vector<std::vector<float>> fl{{10.0f, 8510.0f, 400.0f}};
    const std::vector<std::vector<float>> tr{{10.0f, 8510.0f, 400.0f}};
    const std::vector<std::vector<float>> ntf{{1e-4f, 0.3f, 0.1f}};
    QTOMWeightInput in = input(fl, {0, 0, 0});
    in.unit = 3;
    in.tr = &tr;
    in.ntf = &ntf;
    std::vector<std::vector<float>> w;
    ASSERT_TRUE(qtomMeasurementWeights(in, QTOMWeightParameters(), w));
    for (float v : w[0])
        EXPECT_EQ(v, 1.0f);

    // Counts all equal: no range to normalise by, no inf or nan.
    const std::vector<std::vector<float>> flat{{500.0f, 500.0f, 500.0f}};
    QTOMWeightInput same = input(flat, {0, 0, 0});
    QTOMWeightParameters p;
    p.normalisedInput = true;
    ASSERT_TRUE(qtomMeasurementWeights(same, p, w));
    for (float v : w[0])
        EXPECT_TRUE(std::isfinite(v));
}

TEST(QTOMMeasurementWeights, BrokenInput_RefusedAndUntouched)
{
    const std::vector<std::vector<float>> fl{{10.0f, 20.0f}, {1.0f}};
    std::vector<std::vector<float>> w{{7.0f}};
    EXPECT_FALSE(qtomMeasurementWeights(input(fl, {0, 0}), QTOMWeightParameters(), w));
    const std::vector<std::vector<float>> ok{{10.0f, 20.0f}};
    QTOMWeightInput noSpots = input(ok, {0, 0});
    noSpots.sourceX.clear();
    noSpots.sourceY.clear();
    EXPECT_FALSE(qtomMeasurementWeights(noSpots, QTOMWeightParameters(), w));
    QTOMWeightInput noRecords = input(ok, {0, 0});
    noRecords.images.clear();
    EXPECT_FALSE(qtomMeasurementWeights(noRecords, QTOMWeightParameters(), w));
    EXPECT_EQ(w, (std::vector<std::vector<float>>{{7.0f}}));
}
