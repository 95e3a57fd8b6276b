// Lens-distortion resampling: identity, a known radial distortion undone, count conservation of the
// Jacobian form, and refusal of unusable arguments.

#include "hxreconmath/lens/OpticalCorrection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

using Coefficients = std::vector<double>;

Coefficients identityX()
{
    return {0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
}

Coefficients identityY()
{
    return {0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
}

/// Radial distortion r' = r (1 + k r²): x' = x + k x³ + k x y², y' = y + k x² y + k y³.
Coefficients radialX(double k)
{
    return {0, 1, 0, 0, 0, 0, k, 0, k, 0};
}

Coefficients radialY(double k)
{
    return {0, 0, 1, 0, 0, 0, 0, k, 0, k};
}

struct Image {
    int width;
    int height;
    std::vector<double> pixels;
    double at(int i, int j) const { return pixels[static_cast<std::size_t>(j) * width + i]; }
};

double total(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0);
}

/// Adds a Gaussian spot of the given width centred at column u, row v.
void addSpot(Image& image, double u, double v, double sigma, double amplitude)
{
    for (int j = 0; j < image.height; ++j)
        for (int i = 0; i < image.width; ++i) {
            const double d2 = (i - u) * (i - u) + (j - v) * (j - v);
            image.pixels[static_cast<std::size_t>(j) * image.width + i] +=
                amplitude * std::exp(-d2 / (2 * sigma * sigma));
        }
}

/// Intensity-weighted centre of the pixels within \a radius of (u, v).
void centroid(const std::vector<double>& pixels, int width, int height, double u, double v, double radius,
              double& cu, double& cv)
{
    double s = 0, su = 0, sv = 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            if ((i - u) * (i - u) + (j - v) * (j - v) > radius * radius)
                continue;
            const double p = pixels[static_cast<std::size_t>(j) * width + i];
            s += p;
            su += p * i;
            sv += p * j;
        }
    cu = su / s;
    cv = sv / s;
}

TEST(OpticalCorrection, Interp_IdentityMapping_ReturnsInputUnchanged)
{
    Image image{7, 5, {}};
    for (int k = 0; k < 35; ++k)
        image.pixels.push_back(k * 1.5 - 3.0);
    const Coefficients cx = identityX();
    const Coefficients cy = identityY();
    // Both forms, with the centre anywhere: the identity mapping has a Jacobian of 1.
    for (const bool jacobian : {false, true}) {
        const auto out = jacobian
                             ? VTNT::opticalCorrectionInterpJacobian(image.pixels.data(), 7, 5, cx.data(),
                                                                     cy.data(), 0.13, 3.0, 2.0)
                             : VTNT::opticalCorrectionInterp(image.pixels.data(), 7, 5, cx.data(), cy.data(),
                                                             0.13, 1.0, 4.5);
        ASSERT_EQ(out.size(), image.pixels.size());
        for (std::size_t k = 0; k < out.size(); ++k)
            EXPECT_DOUBLE_EQ(out[k], image.pixels[k]) << "pixel " << k << (jacobian ? " jacobian" : " plain");
    }
}

TEST(OpticalCorrection, Interp_ShiftAndScale_SamplesTheMappedPoint)
{
    // Source x = 2 + 0.5 x, y = y - 1 with 0.5 units per pixel: column i reads the input at column
    // 0.5 (i - c) + 4 + c and row j at row j - 2. On a linear ramp bilinear sampling is exact, so the
    // output shows the sampled positions; sources more than half a pixel outside the input give 0.
    const int w = 9, h = 6;
    Image ramp{w, h, std::vector<double>(w * h)};
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            ramp.pixels[j * w + i] = 10.0 * i + 1000.0 * j;
    const Coefficients cx{2, 0.5, 0, 0, 0, 0, 0, 0, 0, 0};
    const Coefficients cy{-1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    const double s = 0.5, c = 4.0;
    const auto out = VTNT::opticalCorrectionInterp(ramp.pixels.data(), w, h, cx.data(), cy.data(), s, c, c);
    ASSERT_EQ(out.size(), ramp.pixels.size());
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const double u = 0.5 * (i - c) + 2.0 / s + c;
            const double v = j - 1.0 / s;
            const bool inside = u <= w - 0.5 && v >= -0.5;
            const double expected = inside ? 10.0 * std::min(u, w - 1.0) + 1000.0 * v : 0.0;
            EXPECT_NEAR(out[j * w + i], expected, 1e-9) << i << "," << j;
        }
}

TEST(OpticalCorrection, Interp_KnownRadialDistortion_PutsSpotsBackOnTheGrid)
{
    // The lens images a true point at radius r at r (1 + k r²). The observed image therefore holds
    // spots at the distorted positions of a regular grid; correcting with the same mapping must put
    // every spot back on its grid position.
    const int n = 121;
    const double c = 60.0, s = 0.1, k = -2.0e-3; // mm per pixel, per mm²
    Image observed{n, n, std::vector<double>(n * n, 0.0)};
    std::vector<std::pair<double, double>> truth;
    for (int gy = -2; gy <= 2; ++gy)
        for (int gx = -2; gx <= 2; ++gx) {
            const double x = gx * 2.0, y = gy * 2.0; // mm
            const double f = 1.0 + k * (x * x + y * y);
            addSpot(observed, x * f / s + c, y * f / s + c, 1.5, 100.0);
            truth.emplace_back(x / s + c, y / s + c);
        }
    const Coefficients cx = radialX(k), cy = radialY(k);
    const auto out = VTNT::opticalCorrectionInterp(observed.pixels.data(), n, n, cx.data(), cy.data(), s, c, c);
    ASSERT_EQ(out.size(), observed.pixels.size());
    double worstBefore = 0, worstAfter = 0;
    for (const auto& [u, v] : truth) {
        double bu, bv, au, av;
        centroid(observed.pixels, n, n, u, v, 6.0, bu, bv);
        centroid(out, n, n, u, v, 6.0, au, av);
        worstBefore = std::max(worstBefore, std::hypot(bu - u, bv - v));
        worstAfter = std::max(worstAfter, std::hypot(au - u, av - v));
        EXPECT_NEAR(au, u, 0.1);
        EXPECT_NEAR(av, v, 0.1);
    }
    // The fixture really is distorted: the corner spots sit about 2.6 pixels off before correction.
    EXPECT_GT(worstBefore, 2.0);
    EXPECT_LT(worstAfter, 0.1);
}

TEST(OpticalCorrection, InterpJacobian_Distortion_ConservesTotalCounts)
{
    // A smooth blob well inside the field, corrected through a magnifying radial distortion and a
    // decentred quadratic term: the plain form changes the total by the area ratio, the Jacobian
    // form keeps it.
    const int n = 160;
    const double c = 80.0, s = 0.05;
    Image image{n, n, std::vector<double>(n * n, 0.0)};
    addSpot(image, 70.0, 88.0, 9.0, 50.0);
    addSpot(image, 95.0, 75.0, 6.0, 30.0);
    const Coefficients cx{0.01, 0.85, 0.01, -0.004, 0.002, 0.0, -3e-4, 0.0, -3e-4, 0.0};
    const Coefficients cy{-0.02, 0.0, 0.85, 0.0, -0.003, 0.001, 0.0, -3e-4, 0.0, -3e-4};
    const double before = total(image.pixels);
    const auto plain = VTNT::opticalCorrectionInterp(image.pixels.data(), n, n, cx.data(), cy.data(), s, c, c);
    const auto jac =
        VTNT::opticalCorrectionInterpJacobian(image.pixels.data(), n, n, cx.data(), cy.data(), s, c, c);
    ASSERT_EQ(jac.size(), image.pixels.size());
    EXPECT_NEAR(total(jac) / before, 1.0, 2e-3);
    EXPECT_GT(std::fabs(total(plain) / before - 1.0), 0.2);
}

TEST(OpticalCorrection, InterpJacobian_InstrumentCoefficients_ConservesCountsAndKeepsTheCentre)
{
    // The coefficients of one instrument field of view (a few pixels of barrel distortion at the
    // corners of a 12 cm field), on a binned 240 × 240 image.
    const double first[10] = {0.013699, 1.0087, 0.00031254, -3.6206e-05, 2.4029e-06,
                              -1.8335e-06, -6.5412e-06, 2.0195e-08, -6.5979e-06, -3.0807e-08};
    const double second[10] = {-0.0039002, -0.00014409, 1.0086, -7.7915e-06, -3.0278e-05,
                               -6.8921e-06, -2.6401e-08, -6.633e-06, -1.3743e-08, -6.5466e-06};
    const int n = 240;
    const double s = 12.0 * 10.0 / n, c = 960.0 / 8.0;
    Image image{n, n, std::vector<double>(n * n, 0.0)};
    addSpot(image, 120.0, 120.0, 30.0, 10.0);
    const auto jac = VTNT::opticalCorrectionInterpJacobian(image.pixels.data(), n, n, first, second, s, c, c);
    const auto plain = VTNT::opticalCorrectionInterp(image.pixels.data(), n, n, first, second, s, c, c);
    ASSERT_EQ(jac.size(), image.pixels.size());
    ASSERT_EQ(plain.size(), image.pixels.size());
    EXPECT_NEAR(total(jac) / total(image.pixels), 1.0, 2e-3);
    for (const double p : jac)
        ASSERT_TRUE(std::isfinite(p));
    // Near the centre the mapping is almost the identity.
    EXPECT_NEAR(plain[120 * n + 120], image.at(120, 120), 0.01 * image.at(120, 120));
}

TEST(OpticalCorrection, Interp_UnusableArguments_ReturnEmpty)
{
    const std::vector<double> pixels(12, 1.0);
    const Coefficients cx = identityX(), cy = identityY();
    Coefficients badX = cx;
    badX[4] = std::numeric_limits<double>::quiet_NaN();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        const double* image;
        int width, height;
        const double* first;
        const double* second;
        double pixelSize, centreX, centreY;
    };
    const Case cases[] = {
        {"no image", nullptr, 4, 3, cx.data(), cy.data(), 1.0, 0, 0},
        {"zero width", pixels.data(), 0, 3, cx.data(), cy.data(), 1.0, 0, 0},
        {"negative height", pixels.data(), 4, -3, cx.data(), cy.data(), 1.0, 0, 0},
        {"too many pixels", pixels.data(), 65536, 65536, cx.data(), cy.data(), 1.0, 0, 0},
        {"no first coefficients", pixels.data(), 4, 3, nullptr, cy.data(), 1.0, 0, 0},
        {"no second coefficients", pixels.data(), 4, 3, cx.data(), nullptr, 1.0, 0, 0},
        {"coefficient not a number", pixels.data(), 4, 3, badX.data(), cy.data(), 1.0, 0, 0},
        {"zero pixel size", pixels.data(), 4, 3, cx.data(), cy.data(), 0.0, 0, 0},
        {"negative pixel size", pixels.data(), 4, 3, cx.data(), cy.data(), -0.1, 0, 0},
        {"pixel size not a number", pixels.data(), 4, 3, cx.data(), cy.data(), nan, 0, 0},
        {"centre not a number", pixels.data(), 4, 3, cx.data(), cy.data(), 1.0, nan, 0},
    };
    for (const Case& t : cases) {
        EXPECT_TRUE(VTNT::opticalCorrectionInterp(t.image, t.width, t.height, t.first, t.second, t.pixelSize,
                                                  t.centreX, t.centreY)
                        .empty())
            << t.what;
        EXPECT_TRUE(VTNT::opticalCorrectionInterpJacobian(t.image, t.width, t.height, t.first, t.second,
                                                          t.pixelSize, t.centreX, t.centreY)
                        .empty())
            << t.what;
    }
}

} // namespace
