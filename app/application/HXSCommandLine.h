#pragma once
/// \brief The program's command line: an existing path, or "-sla" and a path, or "-plugin",
/// "-sla" and a path (plug-in mode).
///
/// Switches compare without regard to letter case; in every argument backslashes become slashes
/// and double quotes are removed. The path must name an existing file or folder; one that names
/// nothing gives status 62, which the start-up shows once the main window is up. The path is only
/// stored: nothing opens it.

#include "hxformats/common/HXSTypes.h"

#include <QString>
#include <QStringList>

namespace hxapp {

struct SCommandLine {
    /// 0, or 62 for a switch followed by a path that names nothing.
    ESTATUS eStatus = HXS_NO_PROBLEM;
    QString strPath;
    bool bPluginMode = false;
};

/// Argument \a nPosition of \a lstArguments (0 is the program) with backslashes turned into
/// slashes and double quotes removed; a null text when there is no such argument.
QString commandLineArgument(const QStringList& lstArguments, int nPosition);

/// True when \a strPath names an existing file or folder.
bool isExistingPath(const QString& strPath);

/// The switches "-sla" and "-plugin" "-sla": 1 when one was recognised with a valid path, 62 when
/// its path names nothing, 0 when no switch applies (the record then holds nothing).
int parseSwitches(const QStringList& lstArguments, SCommandLine& oResult);

/// The whole command line: a path of any form that names nothing gives 62; an unknown switch is
/// ignored.
SCommandLine parseCommandLine(const QStringList& lstArguments);

/// Milliseconds the splash still stays up after \a nElapsedMs of start-up (it stays one second).
int splashRemainingMs(qint64 nElapsedMs);

} // namespace hxapp
