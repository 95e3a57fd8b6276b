#pragma once
/// \brief What every graph window does with its picture: put it on the clipboard, print it, and
/// log its errors the way the graph windows report them.

#include <QImage>
#include <QString>

namespace hxgraph {

/// Puts the picture on the system clipboard (clipboard mode).
void copyImageToClipboard(const QImage& image);
/// Prints the picture through the main window's print function, fitted to the page; false when
/// there is no main window or nothing was printed.
bool printGraphImage(const QImage& image);
/// An activity-log entry with an empty source file and line 0: 3 error, 2 warning, 1 or 16
/// information (16 also on the status bar).
void logGraphMessage(const QString& message, long type);

} // namespace hxgraph
