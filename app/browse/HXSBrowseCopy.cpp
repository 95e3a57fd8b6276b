/*
 * Collects the labels of the shown columns in the header's visual order, then looks each label up
 * in the model again for every selected row, so fields follow the screen order. Without a view, or
 * with a model that is not a QStandardItemModel, the text is empty.
 */
#include "browse/HXSBrowseCopy.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// Compares the whole text, padding spaces included, so the label must be passed exactly as the
// header holds it.
int columnForText(QStandardItemModel* pModel, const QString& strText)
{
    for (int c = 0; c < pModel->columnCount(); ++c) {
        const QStandardItem* pItem = pModel->horizontalHeaderItem(c);
        if (pItem && pItem->text() == strText)
            return c;
    }
    return -1;
}

QString line(QStandardItemModel* pModel, const QModelIndex& oFirst, const QStringList& lstHeaders)
{
    QString strLine;
    for (const QString& strHeader : lstHeaders) {
        const int c = columnForText(pModel, strHeader);
        // The sibling keeps the parent of oFirst, so top-level rows and children are read alike; a
        // missing column still yields its tab.
        const QModelIndex oCell = c < 0 ? QModelIndex() : oFirst.sibling(oFirst.row(), c);
        strLine += (oCell.isValid() ? oCell.data(Qt::DisplayRole).toString() : QString()) + QLatin1Char('\t');
    }
    return strLine + QLatin1Char('\n');
}

} // namespace

QString browseCopyText(QTreeView* pView)
{
    auto* pModel = pView ? qobject_cast<QStandardItemModel*>(pView->model()) : nullptr;
    if (!pModel)
        return QString();
    QHeaderView* pHeader = pView->header();
    QStringList lstHeaders;
    QString strText;
    for (int v = 0; v < pModel->columnCount(); ++v) {
        // If logical column 3 was dragged to the front, v = 0 gives c = 3.
        const int c = pHeader->logicalIndex(v);
        if (c < 0 || pView->isColumnHidden(c) || pHeader->sectionSize(c) == 0)
            continue;
        const QStandardItem* pItem = pModel->horizontalHeaderItem(c);
        const QString strLabel = pItem ? pItem->text() : QString();
        lstHeaders << strLabel;
        strText += strLabel + QLatin1Char('\t');
    }
    strText += QLatin1Char('\n');
    QItemSelectionModel* pSelection = pView->selectionModel();
    for (int r = 0; r < pModel->rowCount(); ++r) {
        const QModelIndex oRow = pModel->index(r, 0);
        if (pSelection && pSelection->isSelected(oRow))
            strText += line(pModel, oRow, lstHeaders);
        // An expanded parent need not be selected itself for its selected children to be copied.
        if (pModel->hasChildren(oRow) && pView->isExpanded(oRow)) {
            for (int k = 0; k < pModel->rowCount(oRow); ++k) {
                const QModelIndex oChild = pModel->index(k, 0, oRow);
                if (pSelection && pSelection->isSelected(oChild))
                    strText += line(pModel, oChild, lstHeaders);
            }
        }
    }
    return strText;
}
