#pragma once
/// \brief Keeps windows out of the band at the top of the screen that the main window holds.
///
/// While a mouse button is down, a top-level window that moves so that its top edge lies above
/// 85 pixels from the top of the screen is put back at 85, its height and horizontal position
/// kept. Here the menu bar and the tool bars are a window of their own (the exempt main window),
/// whose frame with the window manager's title bar may reach lower: a window that the program
/// shows or moves, or the user drags, over that frame is put just below it. Maximised and full
/// screen windows, pop-ups, the data windows (which the workspace places) and the main window
/// itself are left alone. Installed as an event
/// filter on the application.

#include <QObject>
#include <QPointer>
#include <QRect>

#include <QWidget>

/// The frame rectangle \a oFrame with its top edge at \a nLimit when it lies above it; the height
/// and horizontal position are kept.
QRect clampWindowTop(const QRect& oFrame, int nLimit = 85);

/// The place of the window frame \a oFrame that the program put there, with the main window's
/// frame \a oBand at the top of the screen: below the band when it overlaps it, else unchanged.
QRect placeBelowBand(const QRect& oFrame, const QRect& oBand);

class CHXSWindowTopFilter : public QObject {
    Q_OBJECT

public:
    explicit CHXSWindowTopFilter(QObject* pParent = nullptr);

    /// The main window lives in the top band and is never moved.
    void setExemptWindow(QWidget* pWindow) { m_pExempt = pWindow; }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    /// Puts the window \a pWidget where the rules above want it (\a bDragged: moved by the user).
    void place(QWidget* pWidget, bool bDragged);

    QPointer<QWidget> m_pExempt;
};
