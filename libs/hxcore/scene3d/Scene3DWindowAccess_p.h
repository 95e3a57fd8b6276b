#pragma once
// What the 3D scene graph asks of the data windows: the colour of the object under the transform
// tool, the scene graphs of the sequence windows that show a 3D view, and the tool state of the
// active window. Every such call of the scene3d code goes through these functions.

#include "hxcore/scene3d/3DMath.h"

#include <QList>

class C3DSGManager;
class CHXSToolInfo;

namespace hxscene3d {

/// The colour in which the object under the transform tool is drawn; null when none is set.
const Vec3f* transformToolColor();
/// The scene graphs of the sequence windows with a visible 3D view (with \a bAll, of every shown
/// one), in the windows' order; a window without a scene graph gives null.
QList<C3DSGManager*> sceneGraphsOfVisible3DViews(bool bAll);
/// The tool state of the active data window; null without one.
CHXSToolInfo* activeWindowToolInfo();

} // namespace hxscene3d
