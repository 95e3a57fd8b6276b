#pragma once
/// \brief Item and model of the dataset browser's table: rows bound to browse entries, sorted by
/// one column or, while multi-column sorting is on, by several columns each in its own order.
///
/// Cell values are texts; texts that read as numbers sort as numbers, and the column headed
/// "Date and Time" sorts by the date and time written in it. Items belong to the model; the
/// browse entries they point to are owned by the browser and outlive the items.

#include "hxtoolkit_export.h"

#include <QList>
#include <QStandardItem>
#include <QStandardItemModel>

class CPLBrowseInfo;

/// One column of the sort: model column and order.
struct _tagSortColumn {
    int column = 0;
    Qt::SortOrder order = Qt::AscendingOrder;

    bool operator==(const _tagSortColumn& other) const
    {
        return column == other.column && order == other.order;
    }
};

class HXTOOLKIT_EXPORT CHXSBrowseTreeItem : public QStandardItem {
public:
    explicit CHXSBrowseTreeItem(CPLBrowseInfo* browseInfo);
    CHXSBrowseTreeItem(CPLBrowseInfo* browseInfo, const QString& text);
    CHXSBrowseTreeItem(CPLBrowseInfo* browseInfo, const QIcon& icon, const QString& text);
    CHXSBrowseTreeItem(CPLBrowseInfo* browseInfo, int rows, int columns);
    ~CHXSBrowseTreeItem() override;

    CPLBrowseInfo* getBrowseInfo() const { return m_pBrowseInfo; }

    /// Adds the items as one new child row after the last child row.
    void appendRow(const QList<CHXSBrowseTreeItem*>& items);

    /// The date ("date") or time ("time") format of a text such as 1/5/2020 or 09:05:00; empty
    /// when the text does not fit.
    QString getDateTimeFormatOfString(const QString& value, const QString& kind) const;

    bool operator<(const QStandardItem& other) const override;

private:
    CPLBrowseInfo* m_pBrowseInfo;
};

class HXTOOLKIT_EXPORT CHXSBrowseListItemModel : public QStandardItemModel {
    Q_OBJECT
public:
    explicit CHXSBrowseListItemModel(QObject* parent = nullptr);
    ~CHXSBrowseListItemModel() override;

    /// While set, a header click adds a sort column instead of replacing the sort.
    void setEnableMultiSort(bool enable);
    bool isMultiSortEnabled() const { return m_bMultiSort; }
    QList<_tagSortColumn> sortColumns() const { return m_lstSortColumns; }

    /// Adds the items as one new top-level row.
    void appendRow(const QList<CHXSBrowseTreeItem*>& items);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    bool lessThan(const QModelIndex& left, const QModelIndex& right) const;
    bool stableLessThan(const QModelIndex& left, const QModelIndex& right) const;

private:
    bool m_bMultiSort = false;
    QList<_tagSortColumn> m_lstSortColumns;
};
