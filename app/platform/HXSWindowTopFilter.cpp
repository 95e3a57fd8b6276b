#include "platform/HXSWindowTopFilter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

QRect clampWindowTop(const QRect& oFrame, int nLimit)
{
    if (oFrame.top() >= nLimit)
        return oFrame;
    QRect oClamped = oFrame;
    oClamped.moveTop(nLimit);
    return oClamped;
}

CHXSWindowTopFilter::CHXSWindowTopFilter(QObject* pParent)
    : QObject(pParent)
{
}

bool CHXSWindowTopFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::Move || QGuiApplication::mouseButtons() == Qt::NoButton)
        return false;
    auto* pWidget = qobject_cast<QWidget*>(pWatched);
    if (!pWidget || !pWidget->isWindow() || pWidget == m_pExempt)
        return false;
    const QRect oFrame = pWidget->frameGeometry();
    const QRect oClamped = clampWindowTop(oFrame);
    if (oClamped != oFrame)
        pWidget->move(oClamped.topLeft());
    return false;
}
