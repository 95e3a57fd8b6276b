#pragma once
/// \brief The spectra of the unmixing benchmarks: three Gaussian emission peaks (560, 680 and
/// 800 nm, width 55 nm) sampled at 20 channels from 500 nm in steps of 20 nm; and MCR set up as
/// the unmixing engine sets it up.

#include "numerics/MCR.h"
#include "numerics/VtntTypes.h"

#include <cmath>
#include <random>

namespace hxbench {

constexpr int kUnmixChannels = 20;
constexpr int kUnmixComponents = 3;

/// One row per component, one column per channel.
inline VTNT::Matrix<double> unmixingSpectra()
{
    VTNT::Matrix<double> S(kUnmixComponents, kUnmixChannels);
    const double peaks[kUnmixComponents] = {560, 680, 800};
    for (int k = 0; k < kUnmixComponents; ++k)
        for (int j = 0; j < kUnmixChannels; ++j) {
            const double d = (500 + 20 * j - peaks[k]) / 55.0;
            S[k][j] = std::exp(-0.5 * d * d);
        }
    return S;
}

/// The abundances of the three components in pixel \a p of a benchmark cube: one pure component
/// (p % 4 = 0, 1, 2) between 0.5 and 1.5, or every fourth pixel a mix of all three below 1.
inline void pixelAbundances(long p, std::mt19937& r, double a[kUnmixComponents])
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k < kUnmixComponents; ++k)
        a[k] = 0.0;
    const int nKind = static_cast<int>(p % 4);
    if (nKind < kUnmixComponents)
        a[nKind] = 0.5 + u(r);
    else
        for (int k = 0; k < kUnmixComponents; ++k)
            a[k] = u(r);
}

/// Sets up \a mcr on \a D as CHXSSpumVyre::unmixingMCR does with the default parameters: the
/// components, unit normalisation, no weighting, non-negative least squares on both sides, 5 %
/// unimodality tolerance, PCA denoising, one band of all channels, automatic sorting and no forced
/// autofluorescence (MCR's own default forces it; the engine turns it off).
inline void setUpLikeTheEngine(MCR& mcr, VTNT::Matrix<double>& D, int nComponents, int nMaxIterations)
{
    mcr.Initialize(D);
    mcr.SetNumberComponents(nComponents);
    mcr.normalization = 1;
    mcr.maxIterations = nMaxIterations;
    mcr.SetWeightingMode(0);
    mcr.SetNonnegConstraint(MCR_CONC, 2);
    mcr.SetNonnegConstraint(MCR_SPEC, 2);
    mcr.SetUnimodalityTolerance(1.05);
    mcr.denoisePCA = 1;
    mcr.SetWavelengthTable(VTNT::Matrix<int>(1, static_cast<int>(D.num_cols()), 1));
    mcr.forceAF = false;
    mcr.autoSorting = true;
}

} // namespace hxbench
