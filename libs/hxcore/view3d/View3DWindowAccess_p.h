#pragma once
// What the 3D scene and its views ask of the data windows: the active window and the sequence
// windows that show a 3D view, each window's scene, scene graph, volume and tool state, its 3D
// tool buttons, colour-scale controls and auto-rotation. Every such call of the view3d code goes
// through these functions; the windows stay incomplete types here.

#include "hxcore/dataset/HXSToolInfo.h"

#include <QList>

class C3DSGManager;
class C3DScene;
class C3DVolume;
class CHXSChildWindow;
class CHXSSequenceDataset;
class CHXSSequenceWindow;
class QMainWindow;
class QWidget;

namespace hxview3d {

// ---- Data windows ------------------------------------------------------------------------------

/// The active data window; null without one.
CHXSChildWindow* activeWindow();
/// The data window \a pWindow is; null when it is none.
CHXSChildWindow* childWindowOf(QMainWindow* pWindow);
/// Whether \a pWindow is a sequence window.
bool isSequenceWindow(CHXSChildWindow* pWindow);
/// \a pWindow, a sequence window, as one.
CHXSSequenceWindow* asSequenceWindow(CHXSChildWindow* pWindow);
/// The sequence \a pWindow shows; null for an image window.
CHXSSequenceDataset* sequenceOf(CHXSChildWindow* pWindow);
/// The tool state of \a pWindow; null without one.
CHXSToolInfo* toolInfo(CHXSChildWindow* pWindow);
/// Tells the window's 3D volume tools to update.
void signalUpdate3DVolumeTools(CHXSChildWindow* pWindow);
/// Refreshes the window's 3D tool buttons.
void set3DToolButtonsStates(CHXSChildWindow* pWindow);
/// How many sequence windows show a 3D view.
int countVisible3DViews();
/// The window's source volume; null without one.
C3DVolume* volume(CHXSChildWindow* pWindow);
/// The window's scene graph; null without one.
C3DSGManager* sceneGraph(CHXSChildWindow* pWindow);

// ---- Sequence windows --------------------------------------------------------------------------

/// Every sequence window, in the order of their sequences.
QList<CHXSSequenceWindow*> sequenceWindows();
/// The sequence windows with a visible 3D view (with \a bAll, every shown one).
QList<CHXSSequenceWindow*> sequenceWindowsWithVisible3DView(bool bAll);
/// Whether \a pWidget lies inside the sequence window.
bool holds(CHXSSequenceWindow* pWindow, const QWidget* pWidget);
/// The sequence window's 3D scene; null without one.
C3DScene* scene(CHXSSequenceWindow* pWindow);
/// The sequence window's scene graph; null without one.
C3DSGManager* sceneGraph(CHXSSequenceWindow* pWindow);
/// The sequence window's source volume; null without one.
C3DVolume* volume(CHXSSequenceWindow* pWindow);
/// The sequence window's tool state; null without one.
CHXSToolInfo* toolInfo(CHXSSequenceWindow* pWindow);
/// Refreshes the sequence window's 3D volume controls.
void set3DVolumeStates(CHXSSequenceWindow* pWindow);
/// Whether the sequence window's auto-rotation is on.
bool isAutoRotationOn(CHXSSequenceWindow* pWindow);
/// Sets the sequence window's auto-rotation button.
void setAnimationStatus(CHXSSequenceWindow* pWindow, bool bOn);
/// The sequence window's colour-scale controls, as if the user had set them.
void onClickReverseColorMapCheck(CHXSSequenceWindow* pWindow, bool bOn);
void onSelChangeColorTableCombo(CHXSSequenceWindow* pWindow, int nColorTable, float fLow, float fHigh);
void onClick3DLogScaleCheckBox(CHXSSequenceWindow* pWindow, bool bOn);
/// Makes the sequence window the active one.
void setActivated(CHXSSequenceWindow* pWindow);
/// Lets the sequence window store its sequence's record.
void updateDatabase(CHXSSequenceWindow* pWindow);
/// Refreshes the sequence window's 3D tool buttons from \a pControls.
void update3DToolButtonsStates(CHXSSequenceWindow* pWindow, S3DControls* pControls);

} // namespace hxview3d
