#pragma once
/// \brief Set-up of the program-data folder at start: the defaults that come with the program and
/// the user profiles of the installation made under the earlier company name.
///
/// The program's content folder ("<prefix>/share/Helvix") holds the default folders and files;
/// each is copied into the program-data folder when missing there, and nothing the user already
/// has is ever replaced. The result databases ("database") and the temporary kinetic folder
/// ("W9TempFolder") go where the path functions look for them, in the company folder. The
/// functions report nothing: what cannot be copied is tried again at the next start.
///
/// The program runs this at every start; the sample generator and the tests install the same
/// defaults into an application-support root of their own through installProgramData().

#include "hxtoolkit_export.h"

#include <QString>
#include <QStringList>

namespace hxtoolkit {

/// The default folders copied at start, in order.
HXTOOLKIT_EXPORT QStringList baseFolderNames();
/// The default files copied at start, in order.
HXTOOLKIT_EXPORT QStringList baseFileNames();

/// Where the default folder \a strName is copied to.
HXTOOLKIT_EXPORT QString baseFolderDestination(const QString& strName);

/// Makes the company and program-data folders (0755) when missing; true when both exist after.
HXTOOLKIT_EXPORT bool makeProgramDataFolders();

/// Copies the default folder \a strName from \a strContentFolder into the program data.
HXTOOLKIT_EXPORT void copyBaseFolder(const QString& strContentFolder, const QString& strName);
/// Copies the default file \a strName when the program data lacks it.
HXTOOLKIT_EXPORT void copyBaseFile(const QString& strContentFolder, const QString& strName);
/// Every default folder and file.
HXTOOLKIT_EXPORT void copyAppPathFolders(const QString& strContentFolder);

/// Carries "<root>/Brennock Life Sciences/Helvix/profiles" over into the program data's
/// "profiles": files the new folder lacks are copied; the old folder stays.
HXTOOLKIT_EXPORT void copyBrennockFolders();

/// The content folder of a program whose executable lies in \a strExecutableFolder:
/// "<executable folder>/../share/Helvix" in canonical form (empty when it does not exist).
HXTOOLKIT_EXPORT QString contentFolderFor(const QString& strExecutableFolder);

/// The plug-in folder "<executable folder>/../plugins" (not checked for existence).
HXTOOLKIT_EXPORT QString pluginFolderFor(const QString& strExecutableFolder);

/// Installs the defaults of the program whose executable lies in \a strExecutableFolder (its
/// content folder "<executable folder>/../share/Helvix") into the program-data folder of the
/// current application-support root, as a first start of the program does. True when the content
/// folder exists and the optical data library is in place afterwards.
HXTOOLKIT_EXPORT bool installProgramData(const QString& strExecutableFolder);

} // namespace hxtoolkit
