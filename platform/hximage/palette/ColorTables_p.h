#pragma once
// The built-in colour tables: 256 RGBA entries per kind, generated from a few control points.

#include "hximage/ILTypes.h"

#include <vector>

namespace hximage_impl {

/// Fills \a entries with the 256 entries of \a kind (kinds without a table of their own give Grays).
void buildColorTable(HXS_COLORTABLE_TYPES kind, std::vector<IL_PALRGB>& entries);

} // namespace hximage_impl
