#pragma once
// What the sequence model asks of the data windows: the sequence's own window (its thumbnails,
// sequence view, hide buttons, ROI tool states and trans-illumination check box), the image
// window of a member and the image views that show members. Every such call of the sequence
// model goes through these functions; a window is passed as the QWidget these give.

#include "hxformats/common/HXSTypes.h"

#include <QList>

class CHXSDataset;
class CHXSSequenceDataset;
class QCheckBox;
class QWidget;

namespace hxsequence {

/// The window that shows the sequence; null without one.
QWidget* sequenceWindowOf(CHXSSequenceDataset* pSequence);
/// The image window that shows the dataset; null without one.
QWidget* imageWindowOf(CHXSDataset* pDataset);

/// Adds the member's thumbnail to the sequence window \a pWindow.
ESTATUS addThumbnailImage(QWidget* pWindow, CHXSDataset* pDataset);
/// Takes the member's thumbnail out of the sequence window \a pWindow.
ESTATUS removeThumbnailImage(QWidget* pWindow, CHXSDataset* pDataset);
/// Swaps two thumbnails of the sequence window \a pWindow.
void swapThumbnails(QWidget* pWindow, int nFirst, int nSecond);
/// Redraws the sequence view of the sequence window \a pWindow.
void updateSequenceView(QWidget* pWindow);
/// Refreshes the hide buttons of the sequence window \a pWindow (thumbnails and 3D view).
void updateHideButtons(QWidget* pWindow);
/// Whether the sequence window \a pWindow shows a 3D scene only.
bool is3DSceneOnlySequence(QWidget* pWindow);
/// Refreshes the ROI tool states of the sequence window \a pWindow.
void setROIToolStates(QWidget* pWindow);
/// The trans-illumination check box of the sequence window \a pWindow; null without one.
QCheckBox* transIllumCheckBox(QWidget* pWindow);

/// Puts the image window \a pImageWindow back to its default overlay layers without updating the
/// tool palettes meanwhile.
void resetOverlayQuietly(QWidget* pImageWindow);
/// After a crop applied to every member: each image view that shows one of \a lstMembers takes
/// the crop (\a bSet) or drops its crop menu, lays itself out again and redraws.
void refreshMemberViewsAfterCrop(const QList<CHXSDataset*>& lstMembers, bool bSet);

} // namespace hxsequence
