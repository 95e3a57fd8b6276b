#pragma once
// What the image views ask of the data windows: the image window of the view's dataset and the
// refresh of its ROI buttons. Every such call of the view code goes through these functions.

class CHXSDataset;
class QWidget;

namespace hxviews {

/// The image window that shows the dataset; null without one.
QWidget* imageWindowOf(CHXSDataset* pDataset);
/// Lets the image window \a pWindow refresh its ROI buttons and its automatic subject ROI button.
void updateRoiButtons(QWidget* pWindow);

} // namespace hxviews
