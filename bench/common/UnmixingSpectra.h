#pragma once
/// \brief The spectra of the unmixing benchmarks: three Gaussian emission peaks (560, 680 and
/// 800 nm, width 55 nm) sampled at 20 channels from 500 nm in steps of 20 nm.

#include "numerics/VtntTypes.h"

#include <cmath>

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

} // namespace hxbench
