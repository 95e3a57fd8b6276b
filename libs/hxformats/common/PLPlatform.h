#pragma once
/// \brief Where the system keeps its files on this platform, and the checks every path goes through.
///
/// One resolver gives the application-support root under which the maker's folder ("Morvane") and
/// the program-data folder ("Morvane/Helvix") lie; tests and tools point it at a folder of their
/// own with setApplicationSupportRoot(). Nothing else in the system spells that root: the path
/// functions of the record library build every well-known folder from it.
///
/// The helpers below also carry the rules for outside text that becomes a path: a click number,
/// a menu name or an entry read from a file becomes at most one path component, and a path built
/// from it must stay inside the folder it was meant for.

#include "hxformats_export.h"

#include <QString>

#include <memory>

class QSaveFile;
class QSettings;

namespace hxformats {

/// Sets the application-support root for the whole process (an empty text goes back to the
/// default). Call it before any path is asked for; paths are resolved on first use.
HXFORMATS_EXPORT void setApplicationSupportRoot(const QString& root);

/// The application-support root: the root set at run time, else the folder given at configure
/// time, else the platform's generic data location. Never empty.
HXFORMATS_EXPORT QString applicationSupportRoot();

/// The maker's folder below the root ("<root>/Morvane").
HXFORMATS_EXPORT QString companyFolder();

/// The program-data folder ("<root>/Morvane/Helvix").
HXFORMATS_EXPORT QString programDataFolder();

/// File name of the settings store in the program-data folder ("com.morvane.Helvix.ini").
HXFORMATS_EXPORT QString settingsStoreFileName();

/// The native settings store: an INI file in the program-data folder. The machine-wide store and
/// the application's own store are the same file. Group and key names are used as the system
/// gives them.
HXFORMATS_EXPORT std::unique_ptr<QSettings> createSettingsStore();

/// Finds a file of a fixed name in \a folder without regard to letter case ("x-ray.TIF" finds
/// "x-ray.tif"). An exact match wins; otherwise the first match in name order. Returns the full
/// path, or an empty text when no entry matches.
HXFORMATS_EXPORT QString findFixedName(const QString& folder, const QString& name);

/// The path at which a fixed name should be opened, renamed or created in \a folder: the existing
/// entry when one matches without regard to case, else \a folder + "/" + \a name.
HXFORMATS_EXPORT QString fixedNamePath(const QString& folder, const QString& name);

/// True when \a name can be used as exactly one path component: not empty, not "." or "..", and
/// without '/', '\\', ':' or NUL.
HXFORMATS_EXPORT bool isSafePathComponent(const QString& name);

/// True when \a path, made canonical as far as it exists, lies inside \a folder (or is it).
/// Symbolic links are resolved, so a link that leads out of the folder is outside.
HXFORMATS_EXPORT bool isPathInside(const QString& path, const QString& folder);

/// Moves the file \a source to \a folder + "/" + \a relativePath in one step with its confinement:
/// the target's folder is opened once, component by component beneath \a folder without following
/// a link (a link on the way is refused wherever it points; ".." and absolute names are refused),
/// and the bytes go into a fresh entry of that opened folder, which is then renamed onto the last
/// name (a link there is replaced, never followed). A folder or link swapped in after an earlier check
/// cannot lead the file out of \a folder. The last name must be a safe path component. The file
/// gets permissions 0644; \a source is removed once the target is in place. False, with nothing
/// changed at the target, on any failure.
HXFORMATS_EXPORT bool moveFileInside(const QString& source, const QString& folder, const QString& relativePath);

/// Removes the entry \a folder + "/" + \a relativePath in one step with its confinement: its
/// folder is opened beneath \a folder as for moveFileInside and the last name unlinked in it (a
/// link is removed itself, never what it points to). True when the entry is gone afterwards (also
/// when it was missing); false when its folder cannot be reached beneath \a folder or the entry
/// is a folder or cannot be removed.
HXFORMATS_EXPORT bool removeFileInside(const QString& folder, const QString& relativePath);

/// Sets 0755 on a folder or 0644 on a file (0600 when \a privateFile): what the system creates is
/// never world-writable.
HXFORMATS_EXPORT bool applyStandardPermissions(const QString& path, bool privateFile = false);

/// Whether \a path is an existing file that may not be written: its mode gives its owner no write
/// permission (read-only), or the process may not write it. A save over such a file is refused
/// before anything is written, as an open for writing refuses it; the mode holds also for a
/// process that file modes do not stop (root).
HXFORMATS_EXPORT bool isReadOnlyFile(const QString& path);

/// Gives the finished file \a written, about to be renamed over \a target, the permission bits of
/// \a target when that exists (a rewritten file keeps its mode), else 0644.
HXFORMATS_EXPORT bool takeTargetMode(const QString& written, const QString& target);

/// Makes \a path and its missing parents with permissions 0755. True when the folder exists after.
HXFORMATS_EXPORT bool makeFolder(const QString& path);

/// Puts a QSaveFile in place of its target only when every byte reached the disk. Qt's own
/// commit() writes out what is still buffered but replaces the target even when that last write
/// fails (a full disk), leaving a truncated file: the buffer is flushed and checked first. On any
/// failure the writing is cancelled, the target stays as it was, and the answer is false.
HXFORMATS_EXPORT bool commitSaveFile(QSaveFile& file);

} // namespace hxformats
