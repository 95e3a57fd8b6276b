#pragma once
/// \brief Tag names as this system spells them.
///
/// Names come from DCMTK's data dictionary, except that the patient's name and birth date are
/// called "PatientsName" and "PatientsBirthDate": the header palettes select entries by those
/// spellings, while the dictionary says "PatientName" and "PatientBirthDate".

#include "hxdicom_export.h"

#include <QString>

namespace hxdicom {

/// Name of the tag (\a group, \a element); "Unknown Tag & Data" when the dictionary does not know it.
HXDICOM_EXPORT QString tagName(quint16 group, quint16 element);

/// The system's spelling of a dictionary name (the two renames above; every other name unchanged).
HXDICOM_EXPORT QString systemTagName(const QString& dictionaryName);

} // namespace hxdicom
