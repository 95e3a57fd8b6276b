#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <QHideEvent>
#include <QShowEvent>

CHXSSortingTable::CHXSSortingTable(QWidget* pParent)
    : QTableWidget(pParent)
{
}

CHXSSortingTable::~CHXSSortingTable() = default;

void CHXSSortingTable::setSortingEnabled(bool bEnable)
{
    m_bSortingRequested = bEnable;
    if (m_bSortingAllowed)
        QTableWidget::setSortingEnabled(bEnable);
}

void CHXSSortingTable::showEvent(QShowEvent* pEvent)
{
    m_bSortingAllowed = true;
    QTableWidget::setSortingEnabled(m_bSortingRequested);
    if (m_bFirstShow && m_bSortingRequested && columnCount() > 1)
        sortByColumn(1, Qt::AscendingOrder);
    m_bFirstShow = false;
    QTableWidget::showEvent(pEvent);
}

void CHXSSortingTable::hideEvent(QHideEvent* pEvent)
{
    m_bSortingAllowed = false;
    QTableWidget::setSortingEnabled(false);
    QTableWidget::hideEvent(pEvent);
}
