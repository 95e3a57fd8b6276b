#pragma once
/// \brief What the palettes use of the application shell, in one place.
///
/// The palettes act on the active data window and on the application object's graph-window
/// slots. The kinetic plot window is handed in by its owner once it exists; until then the
/// palettes treat it as absent.

#include <functional>

class CHXSApplication;
class CHXSChildWindow;
class QWidget;

namespace hxpalettes {

/// The application object, or null outside the program.
CHXSApplication* application();

/// The workspace's active data window, or null.
CHXSChildWindow* activeDataWindow();

/// Image windows that are not hidden plus sequence windows; 0 without a workspace.
int shownDataWindowCount();

/// The kinetic plot window (made on first use by whoever provides it), or null.
QWidget* kineticPlotWindow();
/// Installs the provider of the kinetic plot window; an empty function removes it.
void setKineticPlotWindowProvider(std::function<QWidget*()> provider);

} // namespace hxpalettes
