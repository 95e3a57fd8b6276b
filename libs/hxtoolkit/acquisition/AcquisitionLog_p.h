#pragma once
/// \brief How the acquisition-support functions reach the activity log.
///
/// Entries are posted (written later on the GUI thread), with an empty source name and line 0,
/// so the functions may be called from any thread. Before the activity log has started (tools,
/// tests without a log) an entry goes to Qt's message handler instead, so it is not lost.

#include <QString>

namespace hxacquisition {

/// Posts \a message with the activity-log type \a type (1 information, 2 warning, 3 error, 16
/// information that is also shown in the status bar).
void postLog(const QString& message, long type);

} // namespace hxacquisition
