#pragma once
/// \brief Item delegate that paints marked cells in a custom back colour and can draw dotted grid
/// lines around every cell.
///
/// Views whose rows stand for loaded datasets mark those rows' cells. Marks are persistent model
/// indexes: they follow their cells when rows are sorted or moved and lapse when the cells go, so
/// a mark never lands on another row. Marking a cell twice marks it once.

#include "hxtoolkit_export.h"

#include <QBrush>
#include <QList>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class HXTOOLKIT_EXPORT CHXSStyledItemDelegate : public QStyledItemDelegate {
public:
    explicit CHXSStyledItemDelegate(QObject* parent = nullptr);
    ~CHXSStyledItemDelegate() override;

    /// The back colour of marked cells, by any name QColor accepts ("lightgreen").
    void setCustomBackColor(const QString& colorName);
    void setEnableGridLines(bool enable);

    void addToCustomColorIndexList(const QList<QModelIndex>& indexes);
    void addToCustomColorIndexList(const QModelIndex& index);
    void removeFromCustomColorIndexList(const QList<QModelIndex>& indexes);
    bool isCustomColorIndexListContains(const QModelIndex& index) const;
    /// Removes every mark (the view's model was rebuilt).
    void clearCustomColorIndexList();
    int customColorIndexCount() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    void pruneLapsed();

    QBrush m_oCustomBackBrush;
    QList<QPersistentModelIndex> m_oCustomColorIndexList;
    bool m_bEnableGridLines = false;
};
