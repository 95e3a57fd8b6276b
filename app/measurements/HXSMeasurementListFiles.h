#pragma once
/// \brief The per-user column-list file of the 2D measurement tables ("ROIMeasurements.txt").
///
/// The file is a sectioned record: the lists "User List 1" to "User List N" (keys "User List Name"
/// and "List"), "Column Widths" (keys "Max Columns" and "Widths") and "Measurement Controls" (key
/// "Measurement Type"). Every user has the four predefined lists first. A file that exists but
/// cannot be read is never rewritten (the user's lists may be in it); a readable file that lacks a
/// predefined list is first copied to "<name>.bak", then only the missing sections are added, so
/// no user list, width or remembered type is lost. Writes are whole or nothing.

#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class CPLClickInfo;

namespace measlists {

/// "User List <k>".
QString listSectionKey(int k);
/// Column ids joined by "," without spaces or a trailing comma.
QString joinIds(const QList<int>& lstIds);
/// The valid ids (0 to \a nCount - 1) of a "List" value, in order; a part that is no number
/// reads as 0, and numbers outside that range are skipped.
QList<int> parseIds(const QString& strList, int nCount);
/// The widths of a "Widths" value; a value that is no number gives 0.
QList<int> parseWidths(const QString& strWidths);

/// The four predefined lists as (name, ids).
QList<QPair<QString, QList<int>>> predefinedLists();
/// A record with the four predefined lists.
void addPredefinedLists(CPLClickInfo& oRecord);

/// What ensureUserListFile found.
enum class EListFile { Created, Valid, Repaired, Unreadable, Failed, Absent };

/// Makes sure the file at \a strPath holds the predefined lists, "Column Widths" (with
/// \a nMaxColumns widths of 65) and "Measurement Controls" (with \a strType), creating, repairing
/// or completing it as described above. The folder is created 0755 when missing.
EListFile ensureUserListFile(const QString& strPath, int nMaxColumns, const QString& strType);
/// Adds only what the window's set-up itself needs, "Column Widths" and "Measurement Controls",
/// to the existing file at \a strPath when it lacks them; its lists are not verified or repaired,
/// and a missing file is not created (Absent). Valid when the file holds both afterwards.
EListFile completeUserListFile(const QString& strPath, int nMaxColumns, const QString& strType);

/// The default lists of a 3D list file: volumetric data (\a bSourceVoxels false) or source voxels.
QList<QPair<QString, QList<int>>> default3DLists(bool bSourceVoxels);
/// Makes sure a 3D list file holds its default lists (names exactly as given) and "Column Info"
/// with "Max Columns" 24 (volumetric) or 30 (source voxels). A file failing that is copied to
/// "<name>.bak" and rewritten with the defaults; an unreadable file is left alone.
EListFile ensure3DListFile(const QString& strPath, bool bSourceVoxels);
/// Writes the default 3D list file, replacing what the file held; false (logged) when it could
/// not be written.
bool write3DListFile(const QString& strPath, bool bSourceVoxels);
/// The (name, "List" text) of every "User List N" of a 3D list file that has a name, N from 1 to
/// one past the file's section count; empty when the file cannot be read.
QList<QPair<QString, QString>> read3DLists(const QString& strPath);
/// The ids of a 3D "List" text: split at "," keeping empty parts, each converted to a number
/// (a part that is no number gives 0).
QList<int> parse3DIds(const QString& strList);

/// The list names of the file, "User List 1" onward up to its section count; empty when the file
/// cannot be read.
QStringList listNames(const QString& strPath);
/// The ids of the list named \a strName (ignoring case; every section of that name applies, read
/// from the last id to the first as the tables select them).
QList<int> listIds(const QString& strPath, const QString& strName, int nCount);
/// The ids of each section of the list named \a strName (ignoring case), one entry per section
/// in file order.
QList<QList<int>> listIdsBySection(const QString& strPath, const QString& strName, int nCount);

/// Outcome of a change of a list file.
struct SListChange {
    ESTATUS status = HXS_NO_PROBLEM; ///< 0 written; 28 no list of that name; 11 unreadable; the write failure
    QString strKey;                  ///< the section the change wrote
};

/// Appends a new list under the smallest free "User List n" (checked against the file itself).
/// A file that exists but cannot be read is left alone (status 11).
SListChange addUserList(const QString& strPath, const QString& strName, const QList<int>& lstIds);
/// Replaces the columns of the list named \a strName (ignoring case); with \a bStoreName the
/// name is stored as given as well (its letter case may change).
SListChange updateUserList(const QString& strPath, const QString& strName, const QList<int>& lstIds,
                           bool bStoreName = true);
/// Removes the list named \a strName (ignoring case) and renumbers the lists after it, building a
/// fresh record from re-keyed copies of the sections in their order. A missing file holds no list
/// of that name (status 28).
SListChange deleteUserList(const QString& strPath, const QString& strName);
/// Whether the file can be read and holds at least one section.
bool hasSections(const QString& strPath);

} // namespace measlists
