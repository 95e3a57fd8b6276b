#pragma once
/// \brief What the optical data library needs of the rest of the system: its folder.
///
/// Kept in one place so that the reader does not spell a folder itself. The library's entries in
/// the activity log go through postLogEntry with LogFallback::MessageHandler: posted, so readers
/// on any thread may log, and handed to Qt's message handler before the log has started (the
/// packing tool, a test without a log) instead of being lost.

#include <QString>

namespace hxdatalibrary {

/// The library folder (the well-known "database" folder beside the program-data folder) with a trailing
/// separator, made when missing; an empty text when it cannot be made.
QString libraryFolder();

} // namespace hxdatalibrary
