#pragma once
/// \brief The acquisition-attribute columns of the 2D measurement catalogue and the grid fill.
///
/// The attribute columns are the 25 standard click-information columns (ids 56 to 80) followed
/// by every label name of the user's label sets not already among them; the label-set map marks
/// which columns belong to which set. Only the 200 catalogue ids and 200 label-set rows are ever
/// addressed, and the catalogue never shrinks below its 56 fixed columns.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CRoiMeasurementManager;

/// Rebuilds the attribute lists, the label-set map and the catalogue's attribute entries from the
/// user's label sets (name, labels), in order. Without a user (\a bHasUser false) only the
/// selector list is reset. When the user's set names could not be read (\a bNamesRead false) the
/// lists and the map are emptied and the catalogue ends at its fixed columns.
void measLoadClickAttributes(const QList<QPair<QString, QStringList>>& lstLabelSets, bool bHasUser,
                             bool bNamesRead = true);

/// The grid table's cell texts for one column id: rows × columns, each cell taken from the
/// non-removed store row of the click (ignoring case) named exactly "<grid> row r col c" (1-based),
/// "N/A" when there is none. A null or non-grid ROI has \a nRows and \a nColumns 0.
QList<QStringList> measGridCells(CRoiMeasurementManager* pManager, const QString& strClickNumber,
                                 const QString& strGridName, int nRows, int nColumns, int nId);
