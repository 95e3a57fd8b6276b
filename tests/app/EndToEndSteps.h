#pragma once
/// \brief Steps of the end-to-end tests that every program run takes the same way, through the
/// program's own windows and keys.

#include "ProgramProcess.h"

#include <QString>

namespace apptest {

/// Logs in as the user the "Select/Add User ID" box offers (Return, retried until the box is
/// gone) and returns the main window, or 0 when either window does not come.
unsigned long logIn(ProgramProcess& program, qint64 pid);

/// File > Open by Ctrl+O on \a main: types \a path into "Choose a file to open" and presses
/// Return (again while the dialog stays); true once the dialog is gone.
bool openFile(ProgramProcess& program, unsigned long main, qint64 pid, const QString& path);

/// A left click at (\a x, \a y) of \a window.
bool clickIn(ProgramProcess& program, unsigned long window, int x, int y);

} // namespace apptest
