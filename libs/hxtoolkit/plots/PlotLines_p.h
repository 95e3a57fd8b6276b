#pragma once
// The line records of the OpenGL and chart plots as the shared export sees them (plots folder only).

#include "hxtoolkit/plots/PlotRules.h"

#include <QHash>
#include <QString>

#include <vector>

namespace hxplot {

/// Every named record of \a map as an export line; \a hasErrors(record, hasX, hasY) says which
/// error columns the line gets.
template <class Record, class HasErrors>
std::vector<ExportLine> exportLinesOf(const QHash<QString, Record*>& map, HasErrors hasErrors)
{
    std::vector<ExportLine> lines;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        ExportLine line;
        line.name = it.key();
        line.values = lineValuesOf(*it.value());
        hasErrors(*it.value(), line.hasXErrors, line.hasYErrors);
        lines.push_back(line);
    }
    return lines;
}

} // namespace hxplot
