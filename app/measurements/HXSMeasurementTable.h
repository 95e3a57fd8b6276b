#pragma once
/// \brief Filling a 2D (or multi-view) ROI measurement table from the measurement store.
///
/// The columns are the selected entries of the 2D column catalogue in ascending id order, after
/// the image number; each row is one measured ROI of the store that is not a grid cell, not
/// removed and of the table's kind (multi-view acquisitions on the multi-view table, all others on
/// the 2D table). The table is filled with sorting and updates off and its row count set once, and
/// is then sorted stably by its first column.

#include <functional>

#include <QList>
#include <QString>

class CRoiMeasurementManager;
class QTableWidget;

/// The catalogue ids shown, in column order: 0, then every selected id from 1 below the count.
QList<int> measShownColumnIds();
/// Gives the table one column per shown id with the catalogue's heading and width (a width below 6
/// is shown as 65).
void measLoadColumns(QTableWidget* pTable);
/// Fills the table's rows from the store; returns the number of rows. \a fnEmGain gives the "EM
/// Gain" of a loaded acquisition by click number (a null text when unavailable); may be empty.
int measLoadRows(QTableWidget* pTable, CRoiMeasurementManager* pManager, bool bMultiView,
                 const std::function<QString(const QString&)>& fnEmGain = {});
