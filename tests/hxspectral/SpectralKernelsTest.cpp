// The planar spectral analysis's numerical steps, from tables: the spectrum grid and its
// integral, the filter passbands, the flux deviation, the K function and the depth-and-flux fit.

#include "analysis/HXSpectralKernels.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hxspectral;

namespace {

struct Spectrum {
    QVector<double> wavelengths, flat, ramp;
    Spectrum()
    {
        for (int l = 500; l <= 800; l += 5) {
            wavelengths << l;
            flat << 1.0;
            ramp << l - 500;
        }
    }
};

} // namespace

TEST(SpectralKernels, GridAndIntegral_FiveNanometreSpectrum_LeavesFirstIntervalOut)
{
    const Spectrum s;
    const QVector<int> grid = integerGrid(s.wavelengths);
    ASSERT_EQ(grid.size(), 300);
    EXPECT_EQ(grid.first(), 500);
    EXPECT_EQ(grid.last(), 799);
    QVector<double> gw, gv;
    interpolateLinear(s.wavelengths, s.flat, grid, &gw, &gv);
    EXPECT_NEAR(integrateTrapezoidal(gw, gv), 297.99999527, 1e-7);
    interpolateLinear(s.wavelengths, s.ramp, grid, &gw, &gv);
    EXPECT_NEAR(integrateTrapezoidal(gw, gv), 44699.9987, 1e-4);
    EXPECT_NEAR(gv[3], 3.0, 1e-6);

    // A passband of 600 nm and 20 nm wide sums the grid values from 590 up to 610.
    Passband band;
    ASSERT_TRUE(parsePassband(QStringLiteral("600, 20, 0.8"), &band));
    EXPECT_EQ(band.dTransmission, 0.8);
    int start = 0, end = 0;
    passbandIndexes(gw, band, &start, &end);
    EXPECT_EQ(start, 90);
    EXPECT_EQ(end, 110);
    EXPECT_NEAR(calibrationValue(gv, start, end), 1990.0, 1e-3);
    // A passband off the grid keeps the indexes it had.
    Passband off;
    off.dCentral = 2000;
    off.dWidth = 10;
    passbandIndexes(gw, off, &start, &end);
    EXPECT_EQ(start, 90);
    EXPECT_EQ(calibrationValue(gv, 5, 5), 0.0);
    EXPECT_FALSE(parsePassband(QStringLiteral("600;20"), &band));

    // Fewer than three grid points integrate to 0; outside the spectrum the end points hold.
    EXPECT_EQ(integrateTrapezoidal({500, 501}, {1, 1}), 0.0);
    interpolateLinear(s.wavelengths, s.ramp, {400, 900}, &gw, &gv);
    EXPECT_EQ(gv, QVector<double>({0.0, 300.0}));
}

TEST(SpectralKernels, FilterLabels_Texts_Wavelengths)
{
    struct Case {
        const char* label;
        double wavelength;
        const char* kept;
    } cases[] = {{"560nm", 560, "560"}, {"580 NM", 580, "580 "}, {"600", 600, "600"}, {"Open", 0, "Open"}, {"nm560", 0, "nm560"}};
    for (const Case& c : cases) {
        QString label = QLatin1String(c.label);
        EXPECT_EQ(labelWavelength(&label), c.wavelength) << c.label;
        EXPECT_EQ(label, QLatin1String(c.kept)) << c.label;
    }
}

TEST(SpectralKernels, FluxDeviationAndK_WorkedNumbers_Match)
{
    EXPECT_NEAR(fluxDeviation(2e7, 1e5, 50, 0.5, 400), 32015.62, 1e-2);
    // Each zero factor is named, so that the run logs the one that stopped it.
    const struct {
        double radiance, ratio, transmission, pixels;
        DeviationFault fault;
    } zeros[] = {
        {1e5, 50, 0.0, 400, DeviationFault::Transmission},
        {1e5, 0.0, 0.5, 400, DeviationFault::CountsToPhotons},
        {1e5, 50, 0.5, 0, DeviationFault::Pixels},
        {0.0, 50, 0.5, 400, DeviationFault::Counts},
    };
    for (const auto& z : zeros) {
        DeviationFault fault = DeviationFault::None;
        EXPECT_LT(fluxDeviation(2e7, z.radiance, z.ratio, z.transmission, z.pixels, &fault), 0.0);
        EXPECT_EQ(fault, z.fault) << z.radiance << " " << z.ratio << " " << z.transmission << " " << z.pixels;
    }

    const double mueff = std::sqrt(3 * 0.02 * (0.02 + 0.8));
    EXPECT_NEAR(mueff, 0.22181073, 1e-8);
    const KResult k = kFunction(0.02, 0.8, mueff, 0.01, 1.4f, 1e6, 1e3);
    EXPECT_NEAR(k.dK / 2.76572108, 1.0, 1e-6);
    EXPECT_NEAR(k.dSigmaK / -0.0236568, 1.0, 1e-5);
    EXPECT_NEAR(k.fFitIntensity / 12.7982092f, 1.0f, 1e-6f);
    EXPECT_NEAR(k.fVerticalError / 0.00861183f, 1.0f, 1e-5f);
}

TEST(SpectralKernels, FitDepthAndFlux_SyntheticSource_DepthAndFluxBack)
{
    // ln(F / K) = ln(flux / I) - depth x mueff for a source 3 mm deep of 2e9 photons per second.
    const double I = 1.5e4;
    const double depth = 3.0, flux = 2e9;
    QVector<float> x, sx, y, sy;
    for (float m : {0.15f, 0.22f, 0.31f, 0.45f}) {
        x << m;
        sx << 0.001f;
        y << static_cast<float>(std::log(flux / I) - depth * m);
        sy << 0.001f;
    }
    const DepthFlux r = fitDepthAndFlux(x, sx, y, sy, I);
    ASSERT_TRUE(r.bValid);
    EXPECT_NEAR(r.dDepth, depth, 1e-3);
    EXPECT_NEAR(r.dFlux / flux, 1.0, 1e-3);
    EXPECT_GT(r.dFluxDeviation, 0.0);
    EXPECT_GE(r.dDepthDeviation, 0.0);

    // One point, or a spectrum that integrates to 0, gives no result.
    EXPECT_FALSE(fitDepthAndFlux({0.2f}, {0.001f}, {1.0f}, {0.001f}, I).bValid);
    EXPECT_FALSE(fitDepthAndFlux(x, sx, y, sy, 0.0).bValid);
}
