#pragma once
// What the source files of the ROI tools palette share: the active data window and its ROI tools
// record, and the grid menu's texts.

#include "hxcore/dataset/HXSToolInfo.h"

class CHXSChildWindow;
class CHXSDataset;
class CHXSSequenceDataset;

namespace hxroitools {

/// The grid sizes of the grid menu; the position + 1 is the grid size number of the type code.
inline constexpr const char* kGridDimensions[] = {"3 x 2", "4 x 3", "6 x 4", "8 x 6", "12 x 8", "24 x 16", "48 x 32"};

/// The application's active data window, or null.
CHXSChildWindow* activeWindow();
/// The dataset of an image window (null for a sequence window or no window).
CHXSDataset* imageWindowDataset(CHXSChildWindow* pWindow);
/// The sequence of a sequence window (null otherwise).
CHXSSequenceDataset* sequenceOfWindow(CHXSChildWindow* pWindow);
/// The ROI tools record of the window: its dataset's, or its sequence's; null without either.
SRoiToolsControl* recordOf(CHXSChildWindow* pWindow);

} // namespace hxroitools
