#include "windows/CHXSDistributionView.h"

#include <QMouseEvent>

CHXSDistributionView::CHXSDistributionView(QWidget* pParent, const char* pszName)
    : CHXSMultiImageView(pParent, pszName)
{
}

CHXSDistributionView::~CHXSDistributionView() = default;

void CHXSDistributionView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const int nIndex = imageIndexAtPosition(pEvent->pos().x(), pEvent->pos().y());
    if (nIndex >= 0)
        emit imageDoubleClickedSignal(nIndex);
    pEvent->accept();
}
