#pragma once
/// \brief Pictures with structure in them for the benchmarks that write click folders: a smooth
/// wave with a fine repeating ripple, so that compression and statistics meet real variation.

#include "hximage/CILImage.h"

#include <cmath>
#include <cstdint>

namespace hxbench {

/// A \a size x \a size 16-bit picture around \a base, its statistics refreshed.
inline CILImage wavyPicture(long size, double base)
{
    CILImage img;
    img.InitWithType(HXS_DT_UINT16, size, size);
    auto* p = static_cast<uint16_t*>(img.get_data());
    for (long y = 0; y < size; ++y)
        for (long x = 0; x < size; ++x)
            p[y * size + x] = static_cast<uint16_t>(base + 300.0 * std::sin(x * 0.01) * std::cos(y * 0.013) + (x * 7 + y * 13) % 97);
    img.RefreshImageStats();
    return img;
}

} // namespace hxbench
