#pragma once
/// \brief The entry list of the volume import dialog: the item of every cell, which refers to its
/// folder's record and orders a "Date and Time" column by date and time; the tree view, which
/// reports the current row after every key press; and the list's model.

#include "browser/CVolBrowseManager.h"

#include <QDateTime>
#include <QList>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>

class QKeyEvent;

class CVolBrowseTreeItem : public QStandardItem {
public:
    explicit CVolBrowseTreeItem(CVolBrowserInfo* pInfo);
    CVolBrowseTreeItem(CVolBrowserInfo* pInfo, const QString& strText);
    CVolBrowseTreeItem(CVolBrowserInfo* pInfo, const QIcon& oIcon, const QString& strText);
    CVolBrowseTreeItem(CVolBrowserInfo* pInfo, int nRows, int nColumns);
    ~CVolBrowseTreeItem() override;

    /// The record of the row; not owned.
    CVolBrowserInfo* browseInfo() const { return m_pBrowseInfo; }
    /// The QDate ("date") or QTime ("time") format that reads \a strValue, judged by the length of
    /// its parts; a null text for any other kind or another number of parts.
    QString getDateTimeFormatOfString(QString strValue, QString strKind) const;
    /// In a column headed "Date and Time" the earlier date and time is less; elsewhere the
    /// standard ordering.
    bool operator<(const QStandardItem& other) const override;
    /// The items as one new child row after the last.
    void appendRow(QList<CVolBrowseTreeItem*>& items);

private:
    QDateTime dateTimeOf(const QString& strText) const;

    CVolBrowserInfo* m_pBrowseInfo = nullptr;
};

class CVolBrowserTree : public QTreeView {
    Q_OBJECT

public:
    explicit CVolBrowserTree(QWidget* pParent = nullptr);
    ~CVolBrowserTree() override;

signals:
    /// After every key press, with the current index (moved or not).
    void onCurrentSelectionChanged(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
};

class CVolBrowseListItemModel : public QStandardItemModel {
    Q_OBJECT

public:
    using QStandardItemModel::QStandardItemModel;
    using QStandardItemModel::appendRow;
    /// The items as one row, in their order.
    void appendRow(QList<CVolBrowseTreeItem*>& items);
};
