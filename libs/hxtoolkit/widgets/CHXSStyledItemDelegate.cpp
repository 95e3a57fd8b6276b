#include "hxtoolkit/widgets/CHXSStyledItemDelegate.h"

#include <QColor>
#include <QPainter>

CHXSStyledItemDelegate::CHXSStyledItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

CHXSStyledItemDelegate::~CHXSStyledItemDelegate() = default;

void CHXSStyledItemDelegate::setCustomBackColor(const QString& colorName)
{
    m_oCustomBackBrush = QBrush(QColor(colorName), Qt::SolidPattern);
}

void CHXSStyledItemDelegate::setEnableGridLines(bool enable)
{
    m_bEnableGridLines = enable;
}

void CHXSStyledItemDelegate::pruneLapsed()
{
    for (int i = m_oCustomColorIndexList.size() - 1; i >= 0; --i) {
        if (!m_oCustomColorIndexList.at(i).isValid())
            m_oCustomColorIndexList.removeAt(i);
    }
}

void CHXSStyledItemDelegate::addToCustomColorIndexList(const QList<QModelIndex>& indexes)
{
    for (const QModelIndex& index : indexes)
        addToCustomColorIndexList(index);
}

void CHXSStyledItemDelegate::addToCustomColorIndexList(const QModelIndex& index)
{
    if (!index.isValid() || isCustomColorIndexListContains(index))
        return;
    pruneLapsed();
    m_oCustomColorIndexList.append(QPersistentModelIndex(index));
}

void CHXSStyledItemDelegate::removeFromCustomColorIndexList(const QList<QModelIndex>& indexes)
{
    for (const QModelIndex& index : indexes)
        m_oCustomColorIndexList.removeAll(QPersistentModelIndex(index));
    pruneLapsed();
}

bool CHXSStyledItemDelegate::isCustomColorIndexListContains(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    for (const QPersistentModelIndex& mark : m_oCustomColorIndexList) {
        if (mark.isValid() && mark == index)
            return true;
    }
    return false;
}

void CHXSStyledItemDelegate::clearCustomColorIndexList()
{
    m_oCustomColorIndexList.clear();
}

int CHXSStyledItemDelegate::customColorIndexCount() const
{
    int count = 0;
    for (const QPersistentModelIndex& mark : m_oCustomColorIndexList)
        count += mark.isValid() ? 1 : 0;
    return count;
}

void CHXSStyledItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (isCustomColorIndexListContains(index))
        option->backgroundBrush = m_oCustomBackBrush;
}

void CHXSStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_bEnableGridLines)
        return;
    const int left = option.rect.x();
    const int top = option.rect.y();
    const int right = left + option.rect.width();
    const int bottom = top + option.rect.height();
    for (int x = left; x < right; x += 3) {
        painter->drawPoint(x, top);
        painter->drawPoint(x, bottom);
    }
    for (int y = top; y < bottom; y += 3) {
        painter->drawPoint(left, y);
        painter->drawPoint(right, y);
    }
}
