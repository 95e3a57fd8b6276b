#pragma once
/// \brief Dates, times and name helpers of the record files.
///
/// Acquisition records carry their time stamps in three forms made here: a long English date, a
/// 24-hour time and the whole seconds since 1 January 1904. Label-set names written with the
/// maker's earliest company word are read with the product name instead. The functions hold no
/// state and may be called from any thread.

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QString>

#include <ctime>

/// The long date, for example "Tuesday, March 05, 2024". Empty for a null pointer.
HXFORMATS_EXPORT QString getDateHXSFormat(tm* pTime);
/// The time of day as "HH:MM:SS" on a 24-hour clock. Empty for a null pointer.
HXFORMATS_EXPORT QString getTimeHXSFormat(tm* pTime);
/// Whole seconds since 1 January 1904 for \a dSeconds since 1 January 1970, as decimal text.
HXFORMATS_EXPORT QString getTimefrom1904(double dSeconds);
/// The label-set name with every "Vardel" replaced by "Helvix".
HXFORMATS_EXPORT QString updateLabelSetName(QString strName);
/// The display name of an image kind (17 shows as 1, 18 as 14); empty outside 0 to 18.
HXFORMATS_EXPORT QString getImageTypeString(tag_eimagetype eImageType);
/// The words of the text, separated by single blanks, each with its first letter in upper case.
HXFORMATS_EXPORT QString camelCaseString(QString const& strText);
/// The first section of a text buffer, head line included; a null text when there is none.
HXFORMATS_EXPORT QString getSectionBuffer(QString strBuffer);
