#pragma once
/// \brief The default transfer function of a loaded volume: a grey ramp whose opacity rises
/// linearly from 0 to the palette's opacity.

#include <array>

namespace volumetf {

/// 256 RGBA entries: grey level i, alpha i × opacity / 100 (opacity in percent, 1..100), colours
/// premultiplied by nothing.
std::array<unsigned char, 1024> greyRamp(int nOpacityPercent);

} // namespace volumetf
