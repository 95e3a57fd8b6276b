#pragma once
/// \brief What the optical data library needs of the rest of the system: its folder and the
/// activity log.
///
/// Kept in one place so that the reader does not spell a folder or reach the log itself.

#include <QString>

namespace hxdatalibrary {

/// Level of an activity-log entry (the low four bits of the log's type).
enum class LogLevel { Information = 1, Warning = 2, Error = 3 };

/// The library folder (the well-known "database" folder beside the program-data folder) with a trailing
/// separator, made when missing; an empty text when it cannot be made.
QString libraryFolder();

/// Posts \a message to the activity log with an empty source name and line 0.
void postLog(const QString& message, LogLevel level);

} // namespace hxdatalibrary
