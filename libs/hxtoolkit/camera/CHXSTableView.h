#pragma once
/// \brief A table view that reports cell-level changes as row and column numbers.
///
/// Set-up screens connect the selection model's current-changed notification to
/// emitCurrentItemChanged and the model's item-changed notification to emitItemChanged, and
/// listen to the row/column signals instead of model indexes.

#include "hxtoolkit_export.h"

#include <QTableView>

class HXTOOLKIT_EXPORT CHXSTableView : public QTableView {
    Q_OBJECT
public:
    explicit CHXSTableView(QWidget* parent = nullptr);
    ~CHXSTableView() override;

signals:
    void itemSelectionChanged();
    void currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void cellChanged(int row, int column);

public slots:
    void emitCurrentItemChanged(const QModelIndex& current, const QModelIndex& previous);
    void emitItemChanged(const QModelIndex& index);
};
