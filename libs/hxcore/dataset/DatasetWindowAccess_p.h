#pragma once
// What the dataset asks of the data windows: its own image window, the active window and what it
// shows, the kinetic preview button and the non-uniformity check box of the image window.
// Every such call of the dataset code goes through these functions.

class CHXSDataset;
class FluoNonUniformityCorrectProbeSelectWnd;
class FluoNonUniformityCorrectWnd;
class QWidget;

namespace hxdataset {

/// The image window that shows the dataset, as a parent for its dialogs; null without one.
QWidget* imageWindowOf(CHXSDataset* pDataset);
/// Drops the dataset from the image windows' map (the dataset is going away).
void forgetImageWindowOf(CHXSDataset* pDataset);
/// The active data window, as a parent for dialogs; null without one.
QWidget* activeWindow();
/// Whether there is an active data window and it is a sequence window.
bool isActiveWindowSequence();
/// The dataset the active data window shows when it is an image window; null otherwise.
CHXSDataset* activeImageWindowDataset();
/// Whether the active data window is the dataset's image window.
bool isActiveImageWindowOf(CHXSDataset* pDataset);
/// Whether the preview button of the dataset's image window is on (with bCheckTimer, only while
/// its timer runs); false without a window.
bool isPreviewButtonOn(CHXSDataset* pDataset, bool bCheckTimer);
/// Lets the dialog's answer tick the non-uniformity check box of the dataset's image window;
/// nothing without a window. Exactly one of the two dialogs is given.
void connectNonUniformityCheckBox(CHXSDataset* pDataset, FluoNonUniformityCorrectWnd* pSingle,
                                  FluoNonUniformityCorrectProbeSelectWnd* pSelect);
/// Ticks or clears the non-uniformity check box of the dataset's image window; nothing without one.
void setNonUniformityCheckBox(CHXSDataset* pDataset, bool bChecked);

} // namespace hxdataset
