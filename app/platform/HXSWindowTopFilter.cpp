#include "platform/HXSWindowTopFilter.h"

#include "platform/HXSWindowManagerState.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWindowStateChangeEvent>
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
    if (QCoreApplication* pApp = QCoreApplication::instance())
        pApp->installNativeEventFilter(this);
}

CHXSWindowTopFilter::~CHXSWindowTopFilter()
{
    if (QCoreApplication* pApp = QCoreApplication::instance())
        pApp->removeNativeEventFilter(this);
}

bool CHXSWindowTopFilter::nativeEventFilter(const QByteArray& eventType, void* pMessage, long*)
{
    if (const unsigned long nStatesGone = statesDeletedWindowOf(eventType, pMessage)) {
        // The window manager took the last state off a window by deleting the property, of which
        // Qt tells no window: one maximised or full screen in the program's eyes would stay so,
        // though normal on the screen, and the user's drags of it would never be put back. The
        // X server is made to report the property again, now empty, which Qt reads.
        QWidget* pWidget = QWidget::find(static_cast<WId>(nStatesGone));
        const QWindow* pWindow = pWidget ? pWidget->windowHandle() : nullptr;
        if (pWidget && pWidget->isWindow() && pWidget->isVisible() && pWindow && pWindow->isExposed()
            && (pWidget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            (void)reportStatesAgain(pWidget);
        return false;
    }
    // Only a window followed back to its normal state has a mark on its way.
    if (m_oShownNormalAfterLarge.isEmpty())
        return false;
    const unsigned long nWindow = markedWindowOf(eventType, pMessage);
    if (!nWindow)
        return false;
    QWidget* pWidget = QWidget::find(static_cast<WId>(nWindow));
    const auto it = m_oShownNormalAfterLarge.find(pWidget);
    if (it == m_oShownNormalAfterLarge.end())
        return false;
    if (*it == EBackToNormal::Watching) {
        // Shown normal, and the window manager did not give it back the large state as it took
        // it on.
        m_oShownNormalAfterLarge.erase(it);
        return false;
    }
    if (*it != EBackToNormal::Following)
        return false;
    // The reports read before the mark reach the widget as the window system's events, before
    // the program's posted calls.
    *it = EBackToNormal::Read;
    backToNormalLater(pWidget);
    return false;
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

/// The frame and the inside of \a pWidget's window as the window system last reported them or
/// was last asked for them. A widget learns of its window's place, and of the frame round it, only
/// when the reports reach it: until then it may still give an earlier place or no frame at all.
QRect frameOnScreen(const QWidget* pWidget)
{
    const QWindow* pWindow = pWidget->windowHandle();
    return pWindow ? pWindow->frameGeometry() : pWidget->frameGeometry();
}

QRect insideOnScreen(const QWidget* pWidget)
{
    const QWindow* pWindow = pWidget->windowHandle();
    return pWindow ? pWindow->geometry() : pWidget->geometry();
}

} // namespace

bool CHXSWindowTopFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Expose) {
        // Once a window is on the screen the window manager's frame round it is known.
        auto* pWindow = qobject_cast<QWindow*>(pWatched);
        if (pWindow && pWindow->isExposed())
            if (QWidget* pWidget = QWidget::find(pWindow->winId()))
                if (pWidget->isWindow() && pWidget != m_pExempt && isFramedWindow(pWidget)
                    && !heldLargeByTheWindowManager(pWidget))
                    frameAtProgramsPlace(pWidget, false);
        return false;
    }
    if (pEvent->type() == QEvent::WindowStateChange) {
        if (auto* pWidget = qobject_cast<QWidget*>(pWatched)) {
            const Qt::WindowStates eOld = static_cast<QWindowStateChangeEvent*>(pEvent)->oldState();
            // Made large by the program itself: no longer shown normal.
            if (!pEvent->spontaneous() && (pWidget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                m_oShownNormalAfterLarge.remove(pWidget);
            followLargeState(pWidget, eOld);
            restoreNormalSize(pWidget, eOld);
        }
        return false;
    }
    if (pEvent->type() != QEvent::Move && pEvent->type() != QEvent::Show && pEvent->type() != QEvent::Resize)
        return false;
    auto* pWidget = qobject_cast<QWidget*>(pWatched);
    if (!pWidget || !pWidget->isWindow() || pWidget == m_pExempt || !isFramedWindow(pWidget))
        return false;
    if (pEvent->type() == QEvent::Resize) {
        // Resized by the user or the window manager: a resize by the top or left edge also moves
        // the window, and the window system reports the new size before the move that goes with
        // it, in the same report of the window's place and size or, on a busy machine, in a later
        // one.
        if (pEvent->spontaneous()) {
            // The widget has its new size here and gets the place that goes with it in the Move
            // that follows.
            const auto itResized = m_oResized.constFind(pWidget);
            const QRect oBefore = itResized != m_oResized.constEnd()
                                      ? itResized->oBefore
                                      : QRect(pWidget->geometry().topLeft(), static_cast<QResizeEvent*>(pEvent)->oldSize());
            m_oResized.insert(pWidget, {insideOnScreen(pWidget), oBefore});
            if (pWidget->windowHandle() && pWidget->windowHandle()->isExposed())
                (void)heldLargeByTheWindowManager(pWidget);
            // The window manager has given the window back its normal size.
            const auto itRestoring = m_oRestoring.find(pWidget);
            if (itRestoring != m_oRestoring.end() && *itRestoring != pWidget->size())
                m_oRestoring.erase(itRestoring);
        } else {
            keepNormalSize(pWidget);
        }
        return false;
    }
    if (pEvent->type() == QEvent::Show && !pEvent->spontaneous())
        keepNormalSize(pWidget);
    if (pWidget == m_pPlacing)
        return false;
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
        const QWindow* pWindow = pWidget->windowHandle();
        if (pWindow && pWindow->isExposed()) {
            if (oPlaced != oFrame)
                putFrameAt(pWidget, oPlaced.topLeft());
        } else {
            // Not on the screen yet: Qt places the window by the frame it last knew round it, none
            // or that of another state (a maximised window has no border), and the window manager
            // may put the inside there. Moved again now, just before the window manager takes the
            // window on, the window would be reported with a wrong frame (Qt works it out while the
            // window manager is still putting its frame round it, and keeps it). Its frame goes to
            // its place once it is on the screen and the frame round it is known.
            // The window manager may take it on where it was before the move, and carry the move
            // out after that (fluxbox).
            QPoint oBefore = pWidget->geometry().topLeft();
            if (pEvent->type() == QEvent::Move)
                oBefore += static_cast<QMoveEvent*>(pEvent)->oldPos() - pWidget->pos();
            const QPoint oInside = pWidget->geometry().topLeft();
            m_oAsked.insert(pWidget, {oFrame.topLeft(), oInside, oBefore, false, oFrame.topLeft(), oInside});
        }
        return false;
    }
    if (pEvent->type() == QEvent::Move)
        windowSystemMoved(pWidget);
    return false;
}

void CHXSWindowTopFilter::keepNormalSize(QWidget* pWidget)
{
    // Only the sizes the program gives: while the window manager maximises a window, it may report
    // the screen's size before the window's state has become maximised.
    constexpr Qt::WindowStates eNotNormal = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
    if (!pWidget->isVisible() || (pWidget->windowState() & eNotNormal))
        return;
    forgetWhenGone(pWidget);
    m_oNormalSizes.insert(pWidget, pWidget->size());
}

void CHXSWindowTopFilter::followLargeState(QWidget* pWidget, Qt::WindowStates eOld)
{
    // A window manager that maximises a window or lets it go again announces the new state first
    // and then carries it out in steps: it puts its frame round the window as the new state has it
    // (a border or none), which moves the window at the size it still has, and then gives it its new
    // size. A move at the large size after the state has become normal again is such a step, not the
    // user's drag, which keeps the window's size: taken for a drag, the window would be put back
    // at 85 pixels at the size it had while maximised, which it would then keep.
    const Qt::WindowStates eLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!pWidget->isWindow() || pWidget == m_pExempt || !isFramedWindow(pWidget))
        return;
    const Qt::WindowStates eNow = pWidget->windowState();
    if (!pWidget->isVisible() || (eNow & eLarge) || (eNow & Qt::WindowMinimized)) {
        m_oRestoring.remove(pWidget);
        if (pWidget->isVisible() && (eNow & eLarge) && !(eOld & eLarge)) {
            forgetWhenGone(pWidget);
            m_oSizesBeforeLarge.insert(pWidget, pWidget->size());
        }
        return;
    }
    if (!(eOld & eLarge))
        return;
    // Normal again. Window managers differ in the order of their reports: one announces each state
    // first and gives the window its new size after it (openbox), another gives the new size first
    // and announces the state after it (IceWM). So the size the window had as its state became
    // large is its normal size or already the large one, and its size now the large one or already
    // the normal one. A maximised or full screen window is given the room of the screen, more than
    // a tool window has, also in steps (a size as large as the screen before the one within its
    // work area). Where the window now is smaller than it was as its state became large, one way
    // at least and larger neither way, it already has its normal size back: the window manager's
    // steps have all been reported, and every later move at that size is a drag. (A window as wide
    // or as high as the work area is as wide, or as high, in both states.) Otherwise they are still
    // to come at the size it has now.
    const QSize oSize = pWidget->size();
    const auto itBefore = m_oSizesBeforeLarge.constFind(pWidget);
    const bool bSmallerNow = itBefore != m_oSizesBeforeLarge.constEnd() && oSize != *itBefore
                             && oSize.width() <= itBefore->width() && oSize.height() <= itBefore->height();
    if (itBefore != m_oSizesBeforeLarge.constEnd() && *itBefore != oSize && !bSmallerNow) {
        forgetWhenGone(pWidget);
        m_oRestoring.insert(pWidget, oSize);
    }
    m_oSizesBeforeLarge.remove(pWidget);
}

void CHXSWindowTopFilter::restoreNormalSize(QWidget* pWidget, Qt::WindowStates eOld)
{
    // A window that was maximised or full screen when it was hidden and is normal now (shown
    // normal by the program, or let go by the window manager as it was hidden): the window
    // manager kept its normal size only while it was on the screen, and it would come back as
    // large as the screen, too large to stay where it is put.
    const Qt::WindowStates eLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!pWidget->isWindow() || pWidget == m_pExempt || !isFramedWindow(pWidget) || pWidget->isVisible()
        || !(eOld & eLarge) || (pWidget->windowState() & (eLarge | Qt::WindowMinimized)))
        return;
    forgetWhenGone(pWidget);
    m_oShownNormalAfterLarge.insert(pWidget, EBackToNormal::Shown);
    if (pWidget->inherits("CHXSChildWindow"))
        return;
    const auto it = m_oNormalSizes.constFind(pWidget);
    if (it != m_oNormalSizes.constEnd() && *it != pWidget->size())
        pWidget->resize(*it);
}

bool CHXSWindowTopFilter::heldLargeByTheWindowManager(QWidget* pWidget)
{
    // Qt reports a state only where it differs from the last one it reported, which for a window
    // hidden maximised is the maximised state. Given that state back by the window manager as it
    // takes the window on again, the window, as large as the screen, would be normal in the
    // program's eyes, and the window manager's moves of it would be taken for the user's drags,
    // put back below the main window and moved back by the window manager, over and over.
    const auto it = m_oShownNormalAfterLarge.find(pWidget);
    if (it == m_oShownNormalAfterLarge.end())
        return false;
    // A large state the program is told of while the window comes on the screen, before the reports
    // of it from then have been read, is the one the window manager gave back as it took the window
    // on (Qt does tell of it where its last report of the window was of the normal state); after
    // the window manager is asked for the normal state, it is a report from before that state,
    // which follows. A window minimised meanwhile is the user's.
    const bool bAsked = *it != EBackToNormal::Shown && *it != EBackToNormal::Watching;
    if (!pWidget->isVisible() || ((pWidget->windowState() & Qt::WindowMinimized) && !bAsked)) {
        m_oShownNormalAfterLarge.erase(it);
        return false;
    }
    switch (*it) {
    case EBackToNormal::Shown:
    case EBackToNormal::Watching:
        if (!largeOnWindowServer(pWidget)) {
            // Normal on the screen, as the program showed it, at least as far as the window
            // system's reports of the window up to the mark go. Where no mark can be put (off the
            // X window system), nothing more is known of it, and it is no longer followed.
            if (*it == EBackToNormal::Shown) {
                if (markWindowReports(pWidget))
                    *it = EBackToNormal::Watching;
                else
                    m_oShownNormalAfterLarge.erase(it);
            }
            return false;
        }
        askWindowManagerForNormalState(pWidget);
        *it = EBackToNormal::Asked;
        return true;
    case EBackToNormal::Asked:
        if (largeOnWindowServer(pWidget))
            return true;
        // Normal again. The window system's reports of the window at the large size, and of the
        // window manager's steps back, may still be on their way, which the mark follows. Where
        // it cannot be put, the window gets its normal size and place back once these events are
        // handled.
        if (markWindowReports(pWidget)) {
            *it = EBackToNormal::Following;
        } else {
            *it = EBackToNormal::Read;
            backToNormalLater(pWidget);
        }
        return true;
    case EBackToNormal::Following:
    case EBackToNormal::Read:
        return true;
    }
    return false;
}

void CHXSWindowTopFilter::backToNormalLater(QWidget* pWidget)
{
    QPointer<QWidget> pKept(pWidget);
    QMetaObject::invokeMethod(
        this, [this, pKept] { if (pKept) backToNormal(pKept); }, Qt::QueuedConnection);
}

void CHXSWindowTopFilter::backToNormal(QWidget* pWidget)
{
    const auto it = m_oShownNormalAfterLarge.find(pWidget);
    if (it == m_oShownNormalAfterLarge.end() || *it != EBackToNormal::Read)
        return;
    m_oShownNormalAfterLarge.erase(it);
    // Normal on the X server; Qt may not have read that yet (the report of a deleted list of states
    // is made again, and comes after the mark).
    if (!pWidget->isVisible() || pWidget->isMinimized() || largeOnWindowServer(pWidget))
        return;
    // The window manager gives the window back the size it had as it took it on, which may be the
    // large one.
    const auto itSize = m_oNormalSizes.constFind(pWidget);
    if (itSize != m_oNormalSizes.constEnd() && pWidget->size() != *itSize)
        pWidget->resize(*itSize);
    const auto itPlace = m_oPlaces.constFind(pWidget);
    if (itPlace != m_oPlaces.constEnd() && frameOnScreen(pWidget).topLeft() != *itPlace)
        putFrameAt(pWidget, *itPlace);
}

void CHXSWindowTopFilter::putFrameAt(QWidget* pWidget, const QPoint& oPlace)
{
    // A widget's move places its window's frame by the frame the widget knows of, which may not
    // yet be the one the window system has put round the window now; and the widget may not know
    // yet where the window is now either: a move to where it takes itself to be does nothing.
    const QPoint oKnown = pWidget->geometry().topLeft() - pWidget->frameGeometry().topLeft();
    const QPoint oInside = oPlace + insideOnScreen(pWidget).topLeft() - frameOnScreen(pWidget).topLeft();
    QWindow* pWindow = pWidget->windowHandle();
    // A request still on its way is followed by this one.
    const auto itAsked = m_oAsked.find(pWidget);
    if (itAsked != m_oAsked.end()) {
        itAsked->oLastFrame = oPlace;
        itAsked->oLastInside = oInside;
    }
    m_pPlacing = pWidget;
    if (pWindow && pWidget->geometry().topLeft() == oInside)
        pWindow->setPosition(oInside);
    else
        pWidget->move(oInside - oKnown);
    m_pPlacing = nullptr;
    m_oResized.remove(pWidget);
    keepPlace(pWidget, oPlace);
}

QRect CHXSWindowTopFilter::belowMainWindow(const QWidget* pWidget, const QRect& oFrame) const
{
    if (!m_pExempt || !m_pExempt->isVisible() || m_pExempt->isMinimized() || !isPlacedWindow(pWidget))
        return oFrame;
    return placeBelowBand(oFrame, m_pExempt->frameGeometry());
}

void CHXSWindowTopFilter::forgetWhenGone(QWidget* pWidget)
{
    if (m_oPlaces.contains(pWidget) || m_oNormalSizes.contains(pWidget) || m_oSizesBeforeLarge.contains(pWidget)
        || m_oRestoring.contains(pWidget) || m_oShownNormalAfterLarge.contains(pWidget))
        return;
    connect(pWidget, &QObject::destroyed, this, [this](QObject* pGone) {
        m_oPlaces.remove(pGone);
        m_oAsked.remove(pGone);
        m_oResized.remove(pGone);
        m_oNormalSizes.remove(pGone);
        m_oSizesBeforeLarge.remove(pGone);
        m_oRestoring.remove(pGone);
        m_oShownNormalAfterLarge.remove(pGone);
    });
}

void CHXSWindowTopFilter::keepPlace(QWidget* pWidget, const QPoint& oPlace)
{
    forgetWhenGone(pWidget);
    m_oPlaces.insert(pWidget, oPlace);
}

void CHXSWindowTopFilter::frameAtProgramsPlace(QWidget* pWidget, bool bReported)
{
    const auto it = m_oPlaces.constFind(pWidget);
    if (it == m_oPlaces.constEnd())
        return;
    const QPoint oPlace = *it;
    const QRect oFrame = frameOnScreen(pWidget);
    const QRect oInsideRect = insideOnScreen(pWidget);
    const QPoint oInside = oInsideRect.topLeft();
    // A window moved while the window manager had not framed it yet lies at the program's place by
    // its inside, and the frame the window manager then puts round it reaches above the place. The
    // program's move places the frame: now that the frame is known, it goes there.
    const bool bByInside = oInside == oPlace && oFrame != oInsideRect;
    // So does a window that the program placed before it was on the screen, once the frame round
    // it is known: when the window manager put its inside where Qt asked for it (Qt asks by the
    // frame it last knew, none or the borderless one of a maximised window), or its frame where
    // the program asked for the frame, while the program's place is another (below the main
    // window). It goes below the main window also when the window manager did not leave it where
    // it was put but it still lies over the main window: a window put at the screen's top edge (a
    // box that Qt centres on the main window, which is not as high as the box) is moved down by
    // the height of its title bar, which the window manager keeps on the screen. Until the window
    // lies so, the request is kept: a window shown and then moved may be put on the screen where
    // it was before, and moved only after. The window manager may also take a window on where it
    // was before the program's move, or where its own placement puts a window that was not placed
    // when it was shown, and carry the move out after that, or drop it (fluxbox does either):
    // reported there, by its inside or its frame, or elsewhere in the first report of the window on
    // the screen at the size the program gave it, it goes to the program's place too. The request
    // is kept until the window system reports the window where the program last asked for it, at
    // the program's place: the window manager carries out the requests in turn, and the reports of
    // those before come first.
    const auto itAsked = m_oAsked.find(pWidget);
    bool bAtAsked = false;
    if (itAsked != m_oAsked.end()) {
        if (bReported && oFrame.topLeft() == oPlace && itAsked->lastCarriedOut(oFrame, oInsideRect)) {
            m_oAsked.erase(itAsked);
            return;
        }
        if (oFrame == oInsideRect)
            return;
        const bool bWhereItWas = itAsked->oBefore != itAsked->oInside
                                 && (oInside == itAsked->oBefore || oFrame.topLeft() == itAsked->oBefore);
        const bool bTakenOn = bReported && !itAsked->bReported && !m_oResized.contains(pWidget);
        itAsked->bReported = itAsked->bReported || bReported;
        bAtAsked = oInside == itAsked->oInside || oInside == itAsked->oFrame || oFrame.topLeft() == itAsked->oFrame
                   || bWhereItWas || bTakenOn || belowMainWindow(pWidget, oFrame) != oFrame;
        if (!bAtAsked && !bByInside)
            return;
    }
    if ((bByInside || bAtAsked) && oFrame.topLeft() != oPlace && !pWidget->isMaximized() && !pWidget->isFullScreen())
        putFrameAt(pWidget, oPlace);
}

void CHXSWindowTopFilter::windowSystemMoved(QWidget* pWidget)
{
    const QRect oFrame = frameOnScreen(pWidget);
    const QWindow* pWindow = pWidget->windowHandle();
    if (!pWindow || !pWindow->isExposed()) {
        // The window manager frames and places a window that is being put on the screen. A window
        // that the program placed keeps the program's place; one that it did not place takes the
        // window manager's. A dialog box that Qt placed as it showed itself counts as placed, though
        // Qt no longer marks it so once it is placed: where it is to go below the main window, it
        // keeps that place.
        if (!pWidget->testAttribute(Qt::WA_Moved) && !m_oAsked.contains(pWidget))
            keepPlace(pWidget, oFrame.topLeft());
        // Framed at the program's place already, where the program last asked for it: its requests
        // are carried out.
        const auto itPlace = m_oPlaces.constFind(pWidget);
        const auto itAsked = m_oAsked.constFind(pWidget);
        if (itAsked != m_oAsked.constEnd() && itPlace != m_oPlaces.constEnd() && oFrame.topLeft() == *itPlace
            && itAsked->lastCarriedOut(oFrame, insideOnScreen(pWidget)))
            m_oAsked.remove(pWidget);
        return;
    }
    // A report that a later one, or a move the program asked for since, has overtaken: the window
    // is no longer there, and what the later report gives is seen when it comes.
    if (pWidget->geometry() != insideOnScreen(pWidget))
        return;
    // Moved by the window manager, which keeps it maximised or full screen.
    if (heldLargeByTheWindowManager(pWidget))
        return;
    const auto it = m_oPlaces.constFind(pWidget);
    const auto isAt = [&](const QPoint& oPlace) {
        return oFrame.topLeft() == oPlace || pWidget->geometry().topLeft() == oPlace;
    };
    // A window the program placed before it was on the screen, reported on the screen elsewhere:
    // the window manager's own answer to the program's move.
    const auto itAsked = m_oAsked.find(pWidget);
    const bool bAtAsked = itAsked != m_oAsked.end() && (isAt(itAsked->oFrame) || isAt(itAsked->oInside));
    // So is one reported where it was before the program moved it, or elsewhere for the first time
    // on the screen, where the window manager took it on (frameAtProgramsPlace); not one the window
    // manager has resized, which it does not as it takes a window on.
    const bool bWhereItWas =
        itAsked != m_oAsked.end()
        && ((itAsked->oBefore != itAsked->oInside && isAt(itAsked->oBefore))
            || (!itAsked->bReported && !m_oResized.contains(pWidget)));
    if (itAsked != m_oAsked.end() && !bAtAsked && !bWhereItWas)
        m_oAsked.erase(itAsked);
    if ((it != m_oPlaces.constEnd() && isAt(*it)) || bAtAsked || bWhereItWas) {
        frameAtProgramsPlace(pWidget, true);
        return;
    }
    keepPlace(pWidget, oFrame.topLeft());
    // A step of the window manager's giving the window back its normal state: moved at the size it
    // had while maximised or full screen.
    const auto itRestoring = m_oRestoring.constFind(pWidget);
    if (itRestoring != m_oRestoring.constEnd() && *itRestoring == pWidget->size())
        return;
    // A move that goes with a resize by the top or left edge: the window lies where the window
    // system reported it with its new size. A later move that leaves its size as it is, is the
    // user's drag, also right after a resize: the window maximised and restored by double clicks
    // on its title bar, or resized by an edge and then dragged by its title bar, both of which
    // belong to the window manager, so that the program sees the pointer not in between.
    const auto itResized = m_oResized.find(pWidget);
    if (itResized != m_oResized.end()) {
        const QRect oInside = insideOnScreen(pWidget);
        if (itResized->oInside == oInside)
            return;
        // On a busy machine the window system reports the new size of a resize by the top or left
        // edge first, at the place from before (Qt asks for the place, which the window manager
        // changes only after the size), and the move to the place that goes with it after that.
        // The move keeps the new size and the corner that the resize does not move; a drag moves
        // every corner. Taken for a drag, the window would be put back at 85 pixels in the middle
        // of the resize, its bottom edge moved with it.
        const QRect& oBefore = itResized->oBefore;
        if (oInside.size() == itResized->oInside.size()
            && (oInside.bottomRight() == oBefore.bottomRight() || oInside.bottomLeft() == oBefore.bottomLeft()
                || oInside.topRight() == oBefore.topRight())) {
            itResized->oInside = oInside;
            return;
        }
        m_oResized.erase(itResized);
    }
    // Moved by the user: its top at 85 or lower, and off the main window's frame.
    if (pWidget->isMaximized() || pWidget->isFullScreen() || pWidget->isMinimized())
        return;
    const QRect oClamped = belowMainWindow(pWidget, clampWindowTop(oFrame));
    if (oClamped != oFrame)
        putFrameAt(pWidget, oClamped.topLeft());
}
