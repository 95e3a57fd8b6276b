#pragma once
// What the ROI code asks of the data windows: the active window and its dataset, the image window
// of a dataset and its view, buttons and kinetic controls, the sequence window's export menu, and
// the conflict dialog of master backgrounds. Every such call of the ROI code goes through these
// functions.

#include "hxcore/roi/ROIManager.h"

#include <QString>
#include <QStringList>

class CHXSDataset;
class CHXSImageView;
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
/// Fills and runs the conflict dialog of master backgrounds over \a pView (through \a hook when
/// one is set, else modally): the chosen solution (0 or 1), or -1 when it was rejected.
int runFutureBkgConflictDialog(CHXSImageView* pView, const QString& strSituation, const QString& strProblem,
                               const QStringList& lstConflicting, const QString& strSolution0,
                               const CROIManager::FutureBkgDialogHook& hook);

} // namespace hxroi
