#pragma once
/// \brief What the acquisition-support functions share: the setting of a record value that may
/// be missing, and the file names of a new record's images.
///
/// Their log entries go through postLogEntry with LogFallback::MessageHandler: posted (written
/// later on the GUI thread), so the functions may be called from any thread, and before the
/// activity log has started (tools, tests without a log) handed to Qt's message handler instead,
/// so they are not lost.

#include "hxformats/common/HXSTypes.h"

#include <QString>

class CPLSection;

namespace hxacquisition {

/// Gives \a key of \a section the value \a value: in its place (keeping a stored comment) when the
/// key is present, else added at the end.
void setOrAdd(CPLSection* section, const QString& key, const QString& value);

/// The file name of an image of \a type in a new record ("luminescent.TIF", "photograph.TIF", ...);
/// "photograph.TIF" for a type without a name of its own.
QString imageFileName(tag_eimagetype type);

} // namespace hxacquisition
