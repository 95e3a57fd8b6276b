#pragma once
/// \brief Set-up of the program-data folder at start: the defaults that come with the program and
/// the user profiles of the installation made under the earlier company name.
///
/// The program's content folder ("<prefix>/share/Helvix") holds the default folders and files;
/// each is copied into the program-data folder when missing there, and nothing the user already
/// has is ever replaced. The result databases ("database") and the temporary kinetic folder
/// ("W9TempFolder") go where the path functions look for them, in the company folder. The
/// functions report nothing: what cannot be copied is tried again at the next start.

#include <QString>
#include <QStringList>

namespace hxapp {

/// The default folders copied at start, in order.
QStringList baseFolderNames();
/// The default files copied at start, in order.
QStringList baseFileNames();

/// Where the default folder \a strName is copied to.
QString baseFolderDestination(const QString& strName);

/// Makes the company and program-data folders (0755) when missing; true when both exist after.
bool makeProgramDataFolders();

/// Copies the default folder \a strName from \a strContentFolder into the program data.
void copyBaseFolder(const QString& strContentFolder, const QString& strName);
/// Copies the default file \a strName when the program data lacks it.
void copyBaseFile(const QString& strContentFolder, const QString& strName);
/// Every default folder and file.
void copyAppPathFolders(const QString& strContentFolder);

/// Carries "<root>/Brennock Life Sciences/Helvix/profiles" over into the program data's
/// "profiles": files the new folder lacks are copied; the old folder stays.
void copyBrennockFolders();

/// The content folder of a program whose executable lies in \a strExecutableFolder:
/// "<executable folder>/../share/Helvix" in canonical form (empty when it does not exist).
QString contentFolderFor(const QString& strExecutableFolder);

/// The plug-in folder "<executable folder>/../plugins" (not checked for existence).
QString pluginFolderFor(const QString& strExecutableFolder);

} // namespace hxapp
