#pragma once
/// \brief The browse list's columns and the user's saved column lists.
///
/// A saved list names columns by their column numbers (0 to 46, the browse-list column
/// enumeration) joined by ","; the lists live in the active user's preferences, in the custom
/// section "User Saved Browse List" as "User List Name N" / "List N" pairs, shared by both browse
/// dialogs. A save and a removal change the section in memory only; the preference file follows
/// with the rest of the user's preferences, as when the user logs out or the program exits.

#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class CPLPreferenceUser;
class CPLSection;

namespace browsecolumns {

constexpr int kColumnCount = 47;

/// The label of column number \a n; empty outside 0 to 46.
QString columnLabel(int n);
/// The fields of a list text: none for an empty text, else one per comma-separated part, a part
/// that is no number reading as 0.
QList<int> listFields(const QString& strListText);
/// The labels of the valid fields of a list text ("Click Number" for a field 0).
QStringList labelsForListText(const QString& strListText);
/// The list text of labels: each label's column number (exact match), unknown labels left out.
QString listTextForLabels(const QStringList& lstLabels);

/// The "User Saved Browse List" section of a user; null without one.
CPLSection* savedListSection(CPLPreferenceUser* pUser);
/// The list text stored under \a strName (ignoring case); empty when there is none.
QString listTextForName(CPLPreferenceUser* pUser, const QString& strName);
/// The stored names in entry order ("User List Name 1", 2, ... while present).
QStringList savedNames(CPLPreferenceUser* pUser);
/// Stores the labels under the name in the user's preferences in memory (an entry of the same
/// name in any case, or an empty one, is reused, else the next number). 0; 16 without a user.
ESTATUS saveList(CPLPreferenceUser* pUser, const QStringList& lstLabels, const QString& strName);

/// Removes every stored list named \a strName (ignoring case) from the user's preferences in
/// memory and numbers the others 1, 2, ... again. The entry number just before the last removed
/// one (0 when none was removed or it was the first).
int removeList(CPLPreferenceUser* pUser, const QString& strName);
/// The list text stored as entry \a n; empty when absent.
QString listTextOfEntry(CPLPreferenceUser* pUser, int n);

/// Whether the user's Latin-1 preference file can hold \a strName unchanged.
bool fitsPreferenceFile(const QString& strName);

/// The configuration dialog's check of a new list name: empty text when acceptable, else the
/// warning to show. Names longer than 30 characters, with '/', '\\' or '#', the fixed entries and
/// names that the user's Latin-1 preference file cannot hold are refused.
QString newListNameProblem(const QString& strName);

} // namespace browsecolumns
