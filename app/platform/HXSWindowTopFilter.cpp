#include "platform/HXSWindowTopFilter.h"

#include <QEvent>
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

CHXSWindowTopFilter::CHXSWindowTopFilter(QObject* pParent)
    : QObject(pParent)
{
}

namespace {

/// A window the user can move by its frame: not a pop-up (a combo box's list, a menu), tool tip
/// or splash, which Qt places beside the widget that opens them.
bool isFramedWindow(const QWidget* pWidget)
{
    const Qt::WindowType eType = pWidget->windowType();
    return eType == Qt::Window || eType == Qt::Dialog || eType == Qt::Tool || eType == Qt::Sheet || eType == Qt::Drawer;
}

} // namespace

bool CHXSWindowTopFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (!m_oResized.isEmpty()
        && (pEvent->type() == QEvent::Enter || pEvent->type() == QEvent::MouseMove
            || pEvent->type() == QEvent::MouseButtonPress)) {
        // The pointer reaches the program again: the window manager's resize, which holds the
        // pointer while it lasts, is over.
        if (auto* pWidget = qobject_cast<QWidget*>(pWatched))
            m_oResized.remove(pWidget->window());
        return false;
    }
    if (pEvent->type() == QEvent::Expose) {
        // Once a window is on the screen the window manager's frame round it is known.
        auto* pWindow = qobject_cast<QWindow*>(pWatched);
        if (pWindow && pWindow->isExposed())
            if (QWidget* pWidget = QWidget::find(pWindow->winId()))
                if (pWidget->isWindow() && pWidget != m_pExempt && isFramedWindow(pWidget))
                    frameAtProgramsPlace(pWidget);
        return false;
    }
    if (pEvent->type() != QEvent::Move && pEvent->type() != QEvent::Show && pEvent->type() != QEvent::Resize)
        return false;
    auto* pWidget = qobject_cast<QWidget*>(pWatched);
    if (!pWidget || !pWidget->isWindow() || pWidget == m_pExempt || !isFramedWindow(pWidget))
        return false;
    if (pEvent->type() == QEvent::Resize) {
        // Resized by the user or the window manager: a resize by the top or left edge also moves
        // the window, and the window system reports the new size before the moves that go with it.
        if (pEvent->spontaneous())
            m_oResized.insert(pWidget);
        return false;
    }
    if (!pEvent->spontaneous()) {
        // The program's own move or show of the window.
        m_oResized.remove(pWidget);
        keepPlace(pWidget, pWidget->frameGeometry().topLeft());
        return false;
    }
    if (pEvent->type() == QEvent::Move)
        windowSystemMoved(pWidget);
    return false;
}

void CHXSWindowTopFilter::keepPlace(QWidget* pWidget, const QPoint& oPlace)
{
    if (!m_oPlaces.contains(pWidget))
        connect(pWidget, &QObject::destroyed, this, [this](QObject* pGone) {
            m_oPlaces.remove(pGone);
            m_oResized.remove(pGone);
        });
    m_oPlaces.insert(pWidget, oPlace);
}

void CHXSWindowTopFilter::frameAtProgramsPlace(QWidget* pWidget)
{
    const auto it = m_oPlaces.constFind(pWidget);
    const QRect oFrame = pWidget->frameGeometry();
    // A window moved while the window manager had not framed it yet lies at the program's place by
    // its inside, and the frame the window manager then puts round it reaches above the place. The
    // program's move places the frame: now that the frame is known, it goes there.
    if (it != m_oPlaces.constEnd() && pWidget->geometry().topLeft() == *it && oFrame != pWidget->geometry()
        && oFrame.topLeft() != *it && !pWidget->isMaximized() && !pWidget->isFullScreen())
        pWidget->move(*it);
}

void CHXSWindowTopFilter::windowSystemMoved(QWidget* pWidget)
{
    const QRect oFrame = pWidget->frameGeometry();
    const QWindow* pWindow = pWidget->windowHandle();
    if (!pWindow || !pWindow->isExposed()) {
        // The window manager frames and places a window that is being put on the screen. A window
        // that the program placed keeps the program's place; one that it did not place takes the
        // window manager's.
        if (!pWidget->testAttribute(Qt::WA_Moved))
            keepPlace(pWidget, oFrame.topLeft());
        return;
    }
    const auto it = m_oPlaces.constFind(pWidget);
    if (it != m_oPlaces.constEnd() && (oFrame.topLeft() == *it || pWidget->geometry().topLeft() == *it)) {
        frameAtProgramsPlace(pWidget);
        return;
    }
    keepPlace(pWidget, oFrame.topLeft());
    // A move that goes with a resize by the top or left edge.
    if (m_oResized.contains(pWidget))
        return;
    // Moved by the user.
    if (pWidget->isMaximized() || pWidget->isFullScreen() || pWidget->isMinimized())
        return;
    const QRect oClamped = clampWindowTop(oFrame);
    if (oClamped != oFrame)
        pWidget->move(oClamped.topLeft());
}
