/*
 * Turns model indexes into row and column signals; an invalid index, such as a missing previous
 * cell, is reported as row -1, column -1.
 */
#include "hxtoolkit/camera/CHXSTableView.h"

CHXSTableView::CHXSTableView(QWidget* parent) : QTableView(parent) {}

CHXSTableView::~CHXSTableView() = default;

void CHXSTableView::emitCurrentItemChanged(const QModelIndex& current, const QModelIndex& previous)
{
    emit currentCellChanged(current.row(), current.column(), previous.row(), previous.column());
}

void CHXSTableView::emitItemChanged(const QModelIndex& index)
{
    emit cellChanged(index.row(), index.column());
}
