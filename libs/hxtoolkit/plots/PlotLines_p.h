#pragma once
// The line tables of the XY plots: the steps every plot takes on its named records, and the
// records as the shared export sees them (plots folder only).

#include "hxtoolkit/plots/HXSPlotSettings.h"
#include "hxtoolkit/plots/PlotRules.h"

#include <QAction>
#include <QColor>
#include <QHash>
#include <QMenu>
#include <QString>

#include <vector>

namespace hxplot {

/// Checks the entry of display mode \a nMode (0 points, 2 points and lines, else lines) in the
/// plot's pop-up menu \a pMenu and unchecks every other one.
inline void checkDisplayModeEntry(QMenu* pMenu, int nMode)
{
    const QString wanted = nMode == 0 ? QStringLiteral("Points")
                                      : (nMode == 2 ? QStringLiteral("Points and Lines") : QStringLiteral("Lines"));
    const QList<QAction*> actions = pMenu->actions();
    for (QAction* action : actions) {
        if (action->isCheckable())
            action->setChecked(false);
    }
    for (QAction* action : actions) {
        if (action->text().compare(wanted, Qt::CaseInsensitive) == 0) {
            action->setChecked(true);
            break;
        }
    }
}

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

/// Stores \a record under \a name, releasing the line it replaces.
template <class Record>
void storeLine(QHash<QString, Record*>& map, const QString& name, Record* record)
{
    delete map.value(name, nullptr);
    map.insert(name, record);
}

/// Releases the line \a name, if there is one.
template <class Record>
void dropLine(QHash<QString, Record*>& map, const QString& name)
{
    delete map.take(name);
}

/// Empties the x (\a xAxis) or y errors of the line \a name, if there is one.
template <class Record>
void dropErrors(const QHash<QString, Record*>& map, const QString& name, bool xAxis)
{
    Record* record = map.value(name, nullptr);
    if (!record)
        return;
    if (xAxis) {
        record->m_pdXErrorData.clear();
        record->m_nXErrorCount = 0;
    } else {
        record->m_pdYErrorData.clear();
        record->m_nYErrorCount = 0;
    }
}

/// Copies \a settings into the line \a name; false for an unknown name.
template <class Record>
bool storeSettings(const QHash<QString, Record*>& map, const QString& name, const DISPLAY_SETTINGS& settings)
{
    Record* record = map.value(name, nullptr);
    if (!record)
        return false;
    record->m_sDisplaySettings = settings;
    return true;
}

/// The settings of the line \a name; false, leaving \a settings, for an unknown name.
template <class Record>
bool readSettings(const QHash<QString, Record*>& map, const QString& name, DISPLAY_SETTINGS& settings)
{
    const Record* record = map.value(name, nullptr);
    if (!record)
        return false;
    settings = record->m_sDisplaySettings;
    return true;
}

/// Red, green, blue, yellow, black by position in table order, display mode 1.
template <class Record>
void applyDefaultSettings(const QHash<QString, Record*>& map)
{
    static const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::black};
    int n = 0;
    for (Record* record : map) {
        record->m_sDisplaySettings.m_oLineColor = QColor(colours[n % 5]);
        record->m_sDisplaySettings.m_nDisplayMode = 1;
        ++n;
    }
}

} // namespace hxplot
