#pragma once
/// \brief Rules of the application object that need no window: the default colour bar taken from
/// the 3D view preferences, the log-out entry and the reading of a second instance's message.

#include "hxtoolkit/preferences/CHXPreference.h"

#include <QString>

namespace hxapp {

/// The default colour bar that the 3D view preferences ask for: each colour-table name found in
/// its list (letter case ignored) gives its kind, an unknown name keeps the record's default.
SDefaultColorbar defaultColorBarFor(const S3DViewSettings& oSettings);

/// Whether the open windows must take a new default colour bar: a change of the volume part
/// always, a change of the image part only when \a bUpdateImages.
bool colorBarNeedsUpdate(const SDefaultColorbar& oOld, const SDefaultColorbar& oNew, bool bUpdateImages);

/// The activity-log entry of a log-out: ">>ABC Logged OUT<< Session Lasted: 01:02:03".
QString logOutEntry(const QString& strUserName, const QString& strSession);

/// The download request held by a message of a second instance, or a null text: none for a
/// message with "-bkgacquisition", else the trimmed message without the program's own path when
/// it holds "http://" (letter case ignored).
QString downloadRequestOf(const QString& strMessage, const QString& strProgramPath);

} // namespace hxapp
