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

/// A window the user can move by its frame: not a pop-up (a combo box's list, a menu), tool tip
/// or splash, which Qt places beside the widget that opens them.
bool isFramedWindow(const QWidget* pWidget)
{
    const Qt::WindowType eType = pWidget->windowType();
    return eType == Qt::Window || eType == Qt::Dialog || eType == Qt::Tool || eType == Qt::Sheet || eType == Qt::Drawer;
}

/// A window the filter keeps off the main window's frame: a plain window, dialog or tool window
/// that is not maximised or full screen.
bool isPlacedWindow(const QWidget* pWidget)
{
    if (pWidget->isMaximized() || pWidget->isFullScreen())
        return false;
    // The data windows are placed by the workspace, which keeps them below the main window itself.
    if (pWidget->inherits("CHXSChildWindow"))
        return false;
    const Qt::WindowType eType = pWidget->windowType();
    return eType == Qt::Window || eType == Qt::Dialog || eType == Qt::Tool;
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
        const QRect oFrame = pWidget->frameGeometry();
        // A window that nothing has placed yet is placed as it goes on the screen: a dialog box by
        // Qt, over its parent window, when it shows itself (after this filter has seen its first
        // Move and its Show event); another window by the window manager. Its place until then,
        // the screen's top left corner, is not one the program gave: moved below the main window
        // now, it would be taken as placed and stay in the corner.
        m_oAsked.remove(pWidget);
        if (!pWidget->testAttribute(Qt::WA_Moved) && (pEvent->type() == QEvent::Show || !pWidget->isVisible())) {
            keepPlace(pWidget, oFrame.topLeft());
            return false;
        }
        const QRect oPlaced = belowMainWindow(pWidget, oFrame);
        keepPlace(pWidget, oPlaced.topLeft());
        if (oPlaced == oFrame)
            return false;
        const QWindow* pWindow = pWidget->windowHandle();
        if (pWindow && pWindow->isExposed()) {
            pWidget->move(oPlaced.topLeft());
        } else {
            // Not on the screen yet: moved again now, just before the window manager takes the
            // window on, the window would be reported with a wrong frame (Qt works it out while the
            // window manager is still putting its frame round it, and keeps it). It goes below the
            // main window once it is on the screen.
            m_oAsked.insert(pWidget, oFrame.topLeft());
        }
        return false;
    }
    if (pEvent->type() == QEvent::Move)
        windowSystemMoved(pWidget);
    return false;
}

QRect CHXSWindowTopFilter::belowMainWindow(const QWidget* pWidget, const QRect& oFrame) const
{
    if (!m_pExempt || !m_pExempt->isVisible() || m_pExempt->isMinimized() || !isPlacedWindow(pWidget))
        return oFrame;
    return placeBelowBand(oFrame, m_pExempt->frameGeometry());
}

void CHXSWindowTopFilter::keepPlace(QWidget* pWidget, const QPoint& oPlace)
{
    if (!m_oPlaces.contains(pWidget))
        connect(pWidget, &QObject::destroyed, this, [this](QObject* pGone) {
            m_oPlaces.remove(pGone);
            m_oAsked.remove(pGone);
            m_oResized.remove(pGone);
        });
    m_oPlaces.insert(pWidget, oPlace);
}

void CHXSWindowTopFilter::frameAtProgramsPlace(QWidget* pWidget)
{
    const auto it = m_oPlaces.constFind(pWidget);
    if (it == m_oPlaces.constEnd())
        return;
    const QPoint oPlace = *it;
    // Where the program asked for the window, when it is to go below the main window instead.
    const auto itAsked = m_oAsked.find(pWidget);
    const bool bAsked = itAsked != m_oAsked.end();
    const QPoint oAsked = bAsked ? *itAsked : oPlace;
    if (bAsked)
        m_oAsked.erase(itAsked);
    const QRect oFrame = pWidget->frameGeometry();
    const QPoint oInside = pWidget->geometry().topLeft();
    // A window moved while the window manager had not framed it yet lies at the program's place by
    // its inside, and the frame the window manager then puts round it reaches above the place. The
    // program's move places the frame: now that the frame is known, it goes there.
    const bool bByInside = oInside == oPlace && oFrame != pWidget->geometry();
    // One that was to go below the main window goes there also when the window manager did not
    // leave it where it was put: a window put at the screen's top edge (a box that Qt centres on
    // the main window, which is not as high as the box) is moved down by the height of its title
    // bar, which the window manager keeps on the screen, and still lies over the main window.
    const bool bAtAsked = bAsked
                          && (oInside == oAsked || oFrame.topLeft() == oAsked || belowMainWindow(pWidget, oFrame) != oFrame);
    if ((bByInside || bAtAsked) && oFrame.topLeft() != oPlace && !pWidget->isMaximized() && !pWidget->isFullScreen())
        pWidget->move(oPlace);
}

void CHXSWindowTopFilter::windowSystemMoved(QWidget* pWidget)
{
    const QRect oFrame = pWidget->frameGeometry();
    const QWindow* pWindow = pWidget->windowHandle();
    if (!pWindow || !pWindow->isExposed()) {
        // The window manager frames and places a window that is being put on the screen. A window
        // that the program placed keeps the program's place; one that it did not place takes the
        // window manager's. A dialog box that Qt placed as it showed itself counts as placed, though
        // Qt no longer marks it so once it is placed: where it is to go below the main window, it
        // keeps that place.
        if (!pWidget->testAttribute(Qt::WA_Moved) && !m_oAsked.contains(pWidget))
            keepPlace(pWidget, oFrame.topLeft());
        return;
    }
    const auto it = m_oPlaces.constFind(pWidget);
    const auto itAsked = m_oAsked.constFind(pWidget);
    const auto isAt = [&](const QPoint& oPlace) {
        return oFrame.topLeft() == oPlace || pWidget->geometry().topLeft() == oPlace;
    };
    if ((it != m_oPlaces.constEnd() && isAt(*it)) || (itAsked != m_oAsked.constEnd() && isAt(*itAsked))) {
        frameAtProgramsPlace(pWidget);
        return;
    }
    keepPlace(pWidget, oFrame.topLeft());
    // A move that goes with a resize by the top or left edge.
    if (m_oResized.contains(pWidget))
        return;
    // Moved by the user: its top at 85 or lower, and off the main window's frame.
    if (pWidget->isMaximized() || pWidget->isFullScreen() || pWidget->isMinimized())
        return;
    const QRect oClamped = belowMainWindow(pWidget, clampWindowTop(oFrame));
    if (oClamped != oFrame)
        pWidget->move(oClamped.topLeft());
}
