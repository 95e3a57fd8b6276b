#pragma once
/// \brief Keeps the top edge of a window that the user moves at 85 pixels from the top of the
/// screen or lower, and windows off the main window's frame.
///
/// A top-level window that the user drags so that its top edge lies above 85 pixels from the top
/// of the screen is put back at 85, its height and horizontal position kept. Windows that the user
/// resizes (also by the top edge, which moves them), maximised and full screen windows, pop-ups
/// (which Qt places beside the widget that opens them) and the exempt main window are left alone.
///
/// Here the menu bar and the tool bars are a window of their own (the exempt main window), whose
/// frame with the window manager's title bar may reach lower than the places the program gives
/// its tool windows (70 pixels down, for example), with a taller title bar, a larger font or a
/// second row of tool bars. A window that the program places or moves, or that Qt places (a dialog
/// box over its parent window), so that its frame would lie over the main window's frame goes just
/// below that frame, its height and horizontal position kept; so does one the user drags there. A
/// window placed where it does not touch that frame stays where it was put, and one that nothing
/// placed (neither the program nor Qt) keeps the place the window manager gives it. The data
/// windows, which the workspace places below the main window itself, are only kept at 85 or lower.
/// Installed as an event filter on the application.
///
/// A window that the program shows and then moves is put on the screen by the window manager
/// before the move reaches it, often where it was before; the reports of the window's place and
/// of the frame round it reach the window's widget later than its window. So the filter reads the
/// window's own place and frame, keeps the program's request until the window has been reported
/// where it was asked for, and puts the frame at the program's place then. A window that was
/// hidden while maximised and is shown normal again gets back the size the program last gave it,
/// which the window manager forgot when it was hidden. Should the window manager give it back its
/// large state as it takes it on again (on a busy machine, before it has taken in the close), of
/// which Qt does not tell a window last reported in that state, the program asks the window manager
/// for the normal state it showed the window in and leaves the window's moves to it until then.
///
/// A window manager moves a window dragged by its title bar without telling the program that a
/// mouse button is down, and reports the new place only as a move of the window. So a move is taken
/// as the user's when the window system reports a window that is on the screen at a place the
/// program did not give it, except the move that a resize by the top or left edge makes. The window
/// system reports that move together with the new size, or, on a busy machine, after it: then the
/// move keeps the size and leaves the corner of the window that the resize does not move (the
/// bottom one of a resize by the top edge) where it was before the resize. Any other move reported
/// with the size unchanged is a drag again. A window that the window manager gives back its normal
/// state after it was maximised or full screen is moved by it in steps: the state is reported
/// first, then the window moved at the large size as its frame changes, then its normal size; a
/// move at the large size after the state has become normal is such a step, not a drag. The place
/// the program gave is the one of its own moves (and of the show of a window it placed), below the
/// main window's frame where that was needed. A window that the program moved before the window
/// manager had put its frame round it lies there by its inside, its frame reaching above the place;
/// once the frame is known, the frame is put at the program's place, where the move meant it to be.

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <QWidget>

/// The frame rectangle \a oFrame with its top edge at \a nLimit when it lies above it; the height
/// and horizontal position are kept.
QRect clampWindowTop(const QRect& oFrame, int nLimit = 85);

/// The place of the window frame \a oFrame that the program put there, with the main window's
/// frame \a oBand at the top of the screen: below the band when it overlaps it, else unchanged.
QRect placeBelowBand(const QRect& oFrame, const QRect& oBand);

class CHXSWindowTopFilter : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit CHXSWindowTopFilter(QObject* pParent = nullptr);
    ~CHXSWindowTopFilter() override;
    CHXSWindowTopFilter(const CHXSWindowTopFilter&) = delete;
    CHXSWindowTopFilter& operator=(const CHXSWindowTopFilter&) = delete;

    /// The main window lives in the top band and is never moved.
    void setExemptWindow(QWidget* pWindow) { m_pExempt = pWindow; }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    /// Sees the mark that tells that the reports of a window before it have been read.
    bool nativeEventFilter(const QByteArray& eventType, void* pMessage, long* pResult) override;

private:
    /// The window system reported \a pWidget moved: puts it back below the band when the user
    /// moved it there.
    void windowSystemMoved(QWidget* pWidget);
    /// Puts the frame of \a pWidget at the place the program gave the window when its inside lies
    /// there instead, or when the window lies over the main window's frame, where the program put
    /// it before it was on the screen; \a bReported where the window system has just reported the
    /// window's place (not where the place is the one the program last asked for).
    void frameAtProgramsPlace(QWidget* pWidget, bool bReported);
    /// Follows \a pWidget into and out of the maximised or full screen state (\a eOld the state
    /// before): once it is normal again, the window manager's moves at the larger size it still
    /// has are the steps of its giving the window back its normal size, not the user's drags.
    void followLargeState(QWidget* pWidget, Qt::WindowStates eOld);
    /// Keeps the size the program gives \a pWidget, shown in its normal state.
    void keepNormalSize(QWidget* pWidget);
    /// Gives \a pWidget, hidden while it was maximised or full screen (\a eOld) and shown normal
    /// now, its normal size again, and follows it onto the screen (heldLargeByTheWindowManager).
    void restoreNormalSize(QWidget* pWidget, Qt::WindowStates eOld);
    /// Whether \a pWidget, on the screen and shown normal by the program after it was hidden
    /// maximised or full screen, is left to the window manager and to this: while the window
    /// manager keeps it in the large state, which it is then asked, once, to take off, and after
    /// that until the program has read the reports of the window from before (they follow the
    /// window manager's steps, at the large size), when it gets its normal size back and its frame
    /// at the program's place (backToNormal).
    bool heldLargeByTheWindowManager(QWidget* pWidget);
    /// Gives \a pWidget, whose reports from before the window manager gave it back its normal state
    /// have been read, its normal size and its frame at the program's place.
    void backToNormal(QWidget* pWidget);
    /// Calls backToNormal for \a pWidget once the events being handled now have been handled.
    void backToNormalLater(QWidget* pWidget);
    /// Moves the frame of \a pWidget's window to \a oPlace, the place the window is then kept at.
    void putFrameAt(QWidget* pWidget, const QPoint& oPlace);
    /// The frame \a oFrame of \a pWidget moved just below the main window's frame when it lies over
    /// it; unchanged for a window the filter does not place (a data window, a maximised one).
    QRect belowMainWindow(const QWidget* pWidget, const QRect& oFrame) const;
    /// Lets the filter forget \a pWidget once it is destroyed.
    void forgetWhenGone(QWidget* pWidget);
    /// Records \a oPlace as the place the program (or, for a window it did not place, the window
    /// manager) gave \a pWidget.
    void keepPlace(QWidget* pWidget, const QPoint& oPlace);

    QPointer<QWidget> m_pExempt;
    /// The window this filter itself is moving, whose move is not the program's.
    const QWidget* m_pPlacing = nullptr;
    /// Top-left corner of each window's frame where it was last put.
    QHash<const QObject*, QPoint> m_oPlaces;
    /// Where the program asked for a window's frame before the window was on the screen, where
    /// Qt asked the window system for its inside then, and where its inside was before that.
    struct SAsked {
        QPoint oFrame;
        QPoint oInside;
        QPoint oBefore;
        /// Whether the window system has reported the window on the screen, with its frame, since.
        bool bReported = false;
        /// Where the program last asked for the frame, or Qt for the inside: once the window system
        /// reports the window there, the window manager has carried out every request before.
        QPoint oLastFrame;
        QPoint oLastInside;
        bool lastCarriedOut(const QRect& oFrameNow, const QRect& oInsideNow) const
        {
            return oFrameNow != oInsideNow && (oFrameNow.topLeft() == oLastFrame || oInsideNow.topLeft() == oLastInside);
        }
    };
    /// Of each window that the program placed before it was on the screen: where it asked for it,
    /// until the window is on the screen with its frame known.
    QHash<const QObject*, SAsked> m_oAsked;
    /// Of a window that the window system reported resized since the program last moved it and the
    /// window system last reported it dragged: its inside as last reported with a new size, and its
    /// inside before the first of these resizes.
    struct SResized {
        QRect oInside;
        QRect oBefore;
    };
    QHash<const QObject*, SResized> m_oResized;
    /// The size the program last gave each window shown in its normal state.
    QHash<const QObject*, QSize> m_oNormalSizes;
    /// Of each shown window that is maximised or full screen: the size its inside had as its state
    /// became so.
    QHash<const QObject*, QSize> m_oSizesBeforeLarge;
    /// Of each shown window whose state has become normal again while the window system has not yet
    /// reported it at another size: the size it had in the larger state.
    QHash<const QObject*, QSize> m_oRestoring;
    /// Of each window shown normal after it was hidden maximised or full screen, until it is on the
    /// screen normal at its normal size: how far it is.
    enum class EBackToNormal {
        Shown,     ///< not yet seen on the screen
        Watching,  ///< seen normal on the screen; its first reports are being read
        Asked,     ///< kept large by the window manager, asked for the normal state
        Following, ///< normal again; the reports of it from before are being read
        Read       ///< those reports read: it gets its normal size and its place back
    };
    QHash<const QObject*, EBackToNormal> m_oShownNormalAfterLarge;
};
