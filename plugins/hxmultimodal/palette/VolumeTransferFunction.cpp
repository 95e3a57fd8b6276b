#include "palette/VolumeTransferFunction.h"

#include <algorithm>
#include <cmath>

namespace volumetf {

std::array<unsigned char, 1024> greyRamp(int nOpacityPercent)
{
    const double opacity = std::clamp(nOpacityPercent, 0, 100) / 100.0;
    std::array<unsigned char, 1024> table{};
    for (int i = 0; i < 256; ++i) {
        table[size_t(4 * i)] = table[size_t(4 * i + 1)] = table[size_t(4 * i + 2)] = static_cast<unsigned char>(i);
        table[size_t(4 * i + 3)] = static_cast<unsigned char>(std::lround(i * opacity));
    }
    return table;
}

} // namespace volumetf
