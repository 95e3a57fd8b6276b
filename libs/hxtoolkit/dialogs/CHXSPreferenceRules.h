#pragma once
/// \brief The rules of the Preferences dialog that need no widget: reading the general settings
/// of a user's section, the stored forms of colours, the 3D colour presets with their customised
/// mark, and comparing two 3D view records field by field.

#include "hxtoolkit_export.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <QColor>
#include <QString>

class CPLSection;
class QComboBox;

namespace hxprefs {

/// The four choices of when the activity window shows, in combo order.
HXTOOLKIT_EXPORT const QStringList& activityWindowStates();

/// Fills \a info from the section "General User Setting" (\a pSection; null when the user has
/// none): flags are true for "yes" in any case, counts read 0 when not a number, missing entries
/// take their defaults; docking always ends off and an MRU size above 10 reads as 5.
HXTOOLKIT_EXPORT void readGeneralSettings(CPLSection* pSection, SCustomizeInfo& info);

/// The combo index of an activity-window text: its exact position, else 2 ("Warnings / Errors").
HXTOOLKIT_EXPORT int activityWindowIndex(const QString& strText);

/// The item text of a default unit: lower-cased, then the first character upper-cased.
HXTOOLKIT_EXPORT QString unitItemText(const QString& strEntry);

/// A colour as stored: red, green and blue in decimal separated by single blanks.
HXTOOLKIT_EXPORT QString colorText(const QColor& oColor);

/// The values one 3D colour preset sets.
struct HXTOOLKIT_EXPORT SColorPreset {
    QString strVolumeTable;
    QColor oTextColor;
    QColor oGradientTop;
    QColor oGradientBottom;
    QColor oSurface;
};

/// The preset at \a nIndex ("Midnight", "Daylight", "Dusk"); false outside 0 to 2.
HXTOOLKIT_EXPORT bool colorPreset(int nIndex, SColorPreset* pPreset);

/// \a strText with the customised mark "*" appended, unless it holds one already.
HXTOOLKIT_EXPORT QString withCustomMark(const QString& strText);

/// A stored volume colour-table name without the "White" / "Black" prefixes of older files.
HXTOOLKIT_EXPORT QString normaliseVolumeTableName(const QString& strName);

/// The colour-table type a volume preview draws for the combo position \a nIndex (8 outside the
/// list).
HXTOOLKIT_EXPORT int volumeTableType(int nIndex);

/// The preset item that a stored, marked preset name stands for: 0, 1 or 2 (0 when none).
HXTOOLKIT_EXPORT int presetIndexOfMarkedName(const QString& strName);

/// Whether every one of the 21 stored fields of the two records is equal.
HXTOOLKIT_EXPORT bool same3DViewSettings(const S3DViewSettings& a, const S3DViewSettings& b);

/// Selects the item whose text equals \a strText exactly (letter case counting); no such item
/// leaves the combo as it was.
HXTOOLKIT_EXPORT void selectExactText(QComboBox* pCombo, const QString& strText);

/// Writes the 21 fields of \a s into \a pSection in their stored order and forms.
HXTOOLKIT_EXPORT void write3DViewSettings(const S3DViewSettings& s, CPLSection* pSection);

} // namespace hxprefs
