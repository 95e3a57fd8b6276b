#pragma once
/// \brief The export dialog flow that the histogram and line-profile windows share.
///
/// It asks for a file name (recent folder, CSV or text filter, no overwrite question of its own),
/// refuses a folder that cannot be written, remembers the folder, completes the extension, refuses
/// a file name that is too long and asks before overwriting (both offering the dialog again), then
/// writes through the window's writer and reports a failure. The export button is disabled and
/// closing the application forbidden only while needed, on every path.

#include <QString>

#include <functional>

class QWidget;

namespace hxgraph {

struct GraphExportRequest {
    QWidget* window = nullptr;  ///< parent of the dialogs
    QWidget* button = nullptr;  ///< the export button, disabled during the export
    QString caption;            ///< "Export Histogram Data As.." / "Export Line Profile Data As.."
    QString filters;            ///< "... (*.csv);;Text (*.txt)"
    /// Also refuse an existing file that cannot be written (the line-profile export).
    bool refuseUnwritableFile = false;
    /// Report a failed write as a warning with one "&Ok" button (line profile) instead of an error
    /// box with the standard OK button (histogram).
    bool warningWithOkText = false;
    /// Writes the file with the separator; false on any failure.
    std::function<bool(const QString& separator, const QString& path)> writer;
    /// Asks for the dialog again (the window's export signal, connected directly to its slot).
    std::function<void()> reopen;
};

/// Runs one export. Returns the path written, or an empty string when nothing was written.
QString runGraphExport(const GraphExportRequest& request);

} // namespace hxgraph
