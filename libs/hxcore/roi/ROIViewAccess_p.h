#pragma once
// What the ROI code asks of the image view an ROI or a manager draws in: its view ratio, tool zoom
// factors, visible area, image rectangle and redraws. Without a view the answers are those of an
// unzoomed view of the whole ROI space: ratio (1, 1), zoom (1, 1), visible area (0, 362, 362, 0).
// Every query of the ROI code about its view goes through these functions.

#include "hxformats/common/HXSTypes.h"

#include <QVector>

class CHXSImageView;

namespace hxroi {

/// The view ratio (x, y) of \a pView; (1, 1) without one.
QVector<double> viewRatio(CHXSImageView* pView);
/// The tool zoom factors (x, y) of \a pView; (1, 1) without one.
QVector<double> toolZoomFactor(CHXSImageView* pView);
/// The visible part of the image in object units (left, top, right, bottom); (0, 362, 362, 0)
/// without a view.
HXSCORD zoomCoords(CHXSImageView* pView);
/// The image rectangle of \a pView in view pixels (x, y, width, height); (0, 0, 362, 362)
/// without one, so that view units are object units.
HXSCORD imageRect(CHXSImageView* pView);
/// Whether the view reports the Shift key held.
bool isShiftKeyPressed(CHXSImageView* pView);
/// Redraws \a pView when there is one.
void refreshView(CHXSImageView* pView);
/// Widens the visible area of \a pView one step; false without a view or when it cannot.
bool zoomOutView(CHXSImageView* pView);
/// Zoom factors back to 1 and the whole image visible.
void resetView(CHXSImageView* pView);
/// Shows or hides the Auto 1 cross-hair of \a pView.
void showHideAuto1CrossHair(CHXSImageView* pView, bool bShow);

} // namespace hxroi
