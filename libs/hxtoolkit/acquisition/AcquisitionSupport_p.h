#pragma once
/// \brief What the acquisition-support functions share: the way to the activity log and the
/// setting of a record value that may be missing.
///
/// Log entries are posted (written later on the GUI thread), with an empty source name and line
/// 0, so the functions may be called from any thread. Before the activity log has started (tools,
/// tests without a log) an entry goes to Qt's message handler instead, so it is not lost.

#include <QString>

class CPLSection;

namespace hxacquisition {

/// Posts \a message with the activity-log type \a type (1 information, 2 warning, 3 error, 16
/// information that is also shown in the status bar).
void postLog(const QString& message, long type);

/// Gives \a key of \a section the value \a value: in its place (keeping a stored comment) when the
/// key is present, else added at the end.
void setOrAdd(CPLSection* section, const QString& key, const QString& value);

} // namespace hxacquisition
