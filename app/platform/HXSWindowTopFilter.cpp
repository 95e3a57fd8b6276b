#include "platform/HXSWindowTopFilter.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

QRect clampWindowTop(const QRect& oFrame, int nLimit)
{
    if (oFrame.top() >= nLimit)
        return oFrame;
    QRect oClamped = oFrame;
    oClamped.moveTop(nLimit);
    return oClamped;
}

QRect placeBelowBand(const QRect& oFrame, const QRect& oBand)
{
    if (!oBand.isValid() || !oFrame.intersects(oBand))
        return oFrame;
    return clampWindowTop(oFrame, oBand.bottom() + 1);
}

CHXSWindowTopFilter::CHXSWindowTopFilter(QObject* pParent)
    : QObject(pParent)
{
}

namespace {

/// A window the filter places: a plain window or dialog, not a pop-up, tool tip or splash.
bool isPlacedWindow(const QWidget* pWidget)
{
    if (!pWidget->isWindow() || pWidget->isMaximized() || pWidget->isFullScreen())
        return false;
    // The data windows are placed by the workspace, which keeps them below the main window itself.
    if (pWidget->inherits("CHXSChildWindow"))
        return false;
    const Qt::WindowType eType = pWidget->windowType();
    return eType == Qt::Window || eType == Qt::Dialog || eType == Qt::Tool;
}

/// A window the user can drag by its frame: not a pop-up (a combo box's list, a menu), tool tip
/// or splash, which Qt places beside the widget that opens them, while the pressed button that
/// opens them is still down.
bool isFramedWindow(const QWidget* pWidget)
{
    const Qt::WindowType eType = pWidget->windowType();
    return eType == Qt::Window || eType == Qt::Dialog || eType == Qt::Tool || eType == Qt::Sheet || eType == Qt::Drawer;
}

} // namespace

bool CHXSWindowTopFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Expose) {
        // A window whose native window existed before it was first shown is placed by its inside
        // until the window manager has put its frame round it: the frame then reaches above the
        // place. Once the window is on the screen its frame is known, and it is placed again.
        auto* pWindow = qobject_cast<QWindow*>(pWatched);
        if (pWindow && pWindow->isExposed())
            if (QWidget* pWidget = QWidget::find(pWindow->winId()))
                place(pWidget, false);
        return false;
    }
    if (pEvent->type() != QEvent::Move && pEvent->type() != QEvent::Show)
        return false;
    // A dialog box that nothing has placed yet is put over its parent window when it shows itself,
    // after this filter has seen its first Move and its Show event: placed here, at its first
    // place (the screen's top left corner, over the main window), it would be taken as placed and
    // stay in the corner. Its move over the parent comes back here as a Move and is placed then.
    // Windows made of dialogs (the plug-ins' tool windows) are placed by the program itself.
    if (auto* pDialog = qobject_cast<QDialog*>(pWatched))
        if (pDialog->windowType() == Qt::Dialog && !pDialog->testAttribute(Qt::WA_Moved) && !pEvent->spontaneous()
            && (pEvent->type() == QEvent::Show || !pDialog->isVisible()))
            return false;
    if (auto* pWidget = qobject_cast<QWidget*>(pWatched))
        place(pWidget, pEvent->type() == QEvent::Move && QGuiApplication::mouseButtons() != Qt::NoButton);
    return false;
}

void CHXSWindowTopFilter::place(QWidget* pWidget, bool bDragged)
{
    if (pWidget == m_pExempt || !pWidget->isWindow() || !isFramedWindow(pWidget))
        return;
    const QRect oFrame = pWidget->frameGeometry();
    QRect oPlaced = bDragged ? clampWindowTop(oFrame) : oFrame;
    if (isPlacedWindow(pWidget) && m_pExempt && m_pExempt->isVisible() && !m_pExempt->isMinimized())
        oPlaced = placeBelowBand(oPlaced, m_pExempt->frameGeometry());
    if (oPlaced != oFrame)
        pWidget->move(oPlaced.topLeft());
}
