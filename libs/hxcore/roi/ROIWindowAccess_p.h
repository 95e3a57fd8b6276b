#pragma once
// What the ROI code asks of the data windows: the active window and its dataset, the image window
// of a dataset and its view, buttons and kinetic controls, and the sequence window's export menu.
// Every such call of the ROI code goes through these functions.

class CHXSDataset;
class CHXSSequenceDataset;

namespace hxroi {

/// Redraws the image view of the dataset's image window; nothing when it has none.
void refreshDatasetView(CHXSDataset* pDataset);
/// Lets the dataset's image window refresh its ROI buttons (subject-dependent and automatic
/// subject buttons).
void updateImageWindowButtons(CHXSDataset* pDataset);
/// Rebuilds the export menu of the sequence's open window.
void rebuildSequenceExportMenu(CHXSSequenceDataset* pSequence);
/// Whether there is an active data window and it is a sequence window.
bool isActiveWindowSequence();
/// The dataset the active data window shows; null without one.
CHXSDataset* activeWindowDataset();
/// The auto-ROI seed mode of the active window's dataset; -1 without one.
long long activeWindowAutoROIMode();
/// Redraws the image view of the active data window unless it is a sequence window.
void refreshActiveWindowView();
/// Shows or hides the Auto 1 cross-hair of the active image window.
void showActiveAuto1CrossHair(bool bShow);

} // namespace hxroi
