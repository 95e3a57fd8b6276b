#pragma once
/// \brief The display settings a dataset of a sequence takes from the sequence's image-adjust
/// record: one step that the sequence window and the member's image window both run.

#include "hxcore_export.h"

#include "hxcore/dataset/HXSToolInfo.h"

class CHXSDataset;

namespace hxsequence {

/// Gives \a pDataset the sequence's brightness, gamma and blend fraction \a fBlend (each caller
/// computes it by its own opacity rule), with \a bColours also the colour table, reverse and
/// log scale, and copies them into the dataset's own image-adjust record. With an individual
/// scale the dataset measures its own range in the sequence's full or automatic mode; with the
/// common scale its record is marked manual and, when \a bCommonRange, takes the sequence's
/// range. Finally the active image is prepared for display.
HXCORE_EXPORT void applySequenceDisplaySettings(CHXSDataset* pDataset, const SImageAdjust& seq, float fBlend,
                                                bool bColours, bool bCommonRange);

} // namespace hxsequence
