#pragma once
// Small readers of preference sections shared by the user's preference file and its ROI lists.

#include "hxformats/records/PLSection.h"

#include <QString>

namespace hxtoolkit_private {

/// The section's key; empty for a null section.
inline QString sectionKeyOf(CPLSection* section)
{
    QString key;
    if (section)
        section->getSectionKey(&key);
    return key;
}

/// The stored value of \a key, '#' comments included; empty when absent.
inline QString rawValueOf(CPLSection* section, const QString& key)
{
    QString value;
    if (section)
        section->getRawValue(key, &value);
    return value;
}

} // namespace hxtoolkit_private
