#pragma once
// The sections of a click record as the record tests compare them.

#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <QString>
#include <QStringList>

namespace recordtest {

/// The keys of the record's sections, in the record's order.
inline QStringList sectionOrder(CPLClickInfo& record)
{
    QStringList keys;
    int count = 0;
    record.getSectionCount(&count);
    for (int i = 0; i < count; ++i) {
        QString key;
        record[i]->getSectionKey(&key);
        keys << key;
    }
    return keys;
}

} // namespace recordtest
