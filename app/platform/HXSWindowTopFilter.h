#pragma once
/// \brief Keeps windows that the user drags from going above the top band of the screen.
///
/// While a mouse button is down, a top-level window that moves so that its top edge lies above
/// 85 pixels from the top of the screen is put back at 85, its height and horizontal position
/// kept. Windows moved by the program (no button down) and the exempt main window are left alone.
/// Installed as an event filter on the application.

#include <QObject>
#include <QPointer>
#include <QRect>

#include <QWidget>

/// The frame rectangle \a oFrame with its top edge at \a nLimit when it lies above it; the height
/// and horizontal position are kept.
QRect clampWindowTop(const QRect& oFrame, int nLimit = 85);

class CHXSWindowTopFilter : public QObject {
    Q_OBJECT

public:
    explicit CHXSWindowTopFilter(QObject* pParent = nullptr);

    /// The main window lives in the top band and is never moved.
    void setExemptWindow(QWidget* pWindow) { m_pExempt = pWindow; }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QPointer<QWidget> m_pExempt;
};
