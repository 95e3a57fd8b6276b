#pragma once
/// \brief What the acquisition-support functions share: the setting of a record value that may
/// be missing.
///
/// Their log entries go through postLogEntry with LogFallback::MessageHandler: posted (written
/// later on the GUI thread), so the functions may be called from any thread, and before the
/// activity log has started (tools, tests without a log) handed to Qt's message handler instead,
/// so they are not lost.

#include <QString>

class CPLSection;

namespace hxacquisition {

/// Gives \a key of \a section the value \a value: in its place (keeping a stored comment) when the
/// key is present, else added at the end.
void setOrAdd(CPLSection* section, const QString& key, const QString& value);

} // namespace hxacquisition
