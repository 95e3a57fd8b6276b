#pragma once
// What the ROI code asks of the image view an ROI or a manager draws in: its view ratio, tool zoom
// factors, visible area, image rectangle, quadric, key state and redraws. Without a view the
// answers are those of an unzoomed view of the whole ROI space: ratio (1, 1), zoom (1, 1), visible
// area (0, 362, 362, 0), image rectangle (0, 0, 362, 362). Every query of the ROI code about its
// view goes through these functions.

#include "hxformats/common/HXSTypes.h"

#include <QString>
#include <QVector>

class CHXSImageView;
class CHXSSimpleImageView;
class QFont;
class QOpenGLWidget;
class GLUquadric;

namespace hxroi {

/// The geometry services of the dataset image view \a pView (the simple view it is built on);
/// null without a view.
CHXSSimpleImageView* simpleView(CHXSImageView* pView);
/// The view as the OpenGL widget the ROI code draws into; null without one.
QOpenGLWidget* viewWidget(CHXSImageView* pView);
/// The view ratio (x, y) of \a pView; (1, 1) without one.
QVector<double> viewRatio(CHXSImageView* pView);
/// The tool zoom factors (x, y) of \a pView; (1, 1) without one.
QVector<double> toolZoomFactor(CHXSImageView* pView);
/// The visible part of the image in view units (left, top, right, bottom); (0, 362, 362, 0)
/// without a view.
HXSCORD zoomCoords(CHXSImageView* pView);
/// The image rectangle of \a pView in window pixels (x, y, width, height); (0, 0, 362, 362)
/// without one, so that view units are object units.
HXSCORD imageRect(CHXSImageView* pView);
/// The view's quadric; null without a view.
GLUquadric* quadric(CHXSImageView* pView);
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
/// Whether the thumbnail view \a pWidget reports the Control key held.
bool isThumbnailControlKeyPressed(QOpenGLWidget* pWidget);
/// Draws a label text through the text drawing of a single-image view, in the current OpenGL
/// colour; nothing when \a pWidget is no such view.
void renderImageViewText(QOpenGLWidget* pWidget, double x, double y, double z, const QString& str,
                         const QFont& font);
/// Draws a label text through the text drawing of a multi-image or sequence thumbnail view.
void renderThumbnailText(QOpenGLWidget* pWidget, double x, double y, double z, const QString& str,
                         const QFont& font);

} // namespace hxroi
