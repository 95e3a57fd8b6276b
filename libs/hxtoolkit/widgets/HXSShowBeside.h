#pragma once
/// \brief Shows a window of its own (a floating dock, a tool window) beside another widget.

#include "hxtoolkit_export.h"

class QWidget;

/// Shows \a pWindow beside \a pAnchor, level with its top, inside the screen that shows the anchor:
/// right of it, or left of it where the screen has no room on the right. Beside the anchor's frame
/// when the anchor is a window of its own, so the two frames neither overlap nor stand at different
/// heights. The window is placed before it is shown, so that the window manager puts it there rather
/// than where it puts new windows, and placed again once shown, with its frame known.
HXTOOLKIT_EXPORT void showBeside(QWidget* pWindow, const QWidget* pAnchor);
