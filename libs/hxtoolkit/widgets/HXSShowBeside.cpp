#include "HXSShowBeside.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

void showBeside(QWidget* pWindow, const QWidget* pAnchor)
{
    if (!pWindow)
        return;
    if (!pAnchor) {
        pWindow->show();
        return;
    }
    // A window's frame as the window manager has it now: the widget keeps the frame it had at its
    // last move, which misses a frame the window manager put round it after that.
    const QWindow* pHandle = pAnchor->isWindow() ? pAnchor->windowHandle() : nullptr;
    const QRect anchor = pHandle ? pHandle->frameGeometry()
                         : pAnchor->isWindow() ? pAnchor->frameGeometry()
                                               : QRect(pAnchor->mapToGlobal(QPoint(0, 0)), pAnchor->size());
    QScreen* pScreen = QGuiApplication::screenAt(anchor.center());
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    const QRect available = pScreen ? pScreen->availableGeometry() : QRect();
    const auto place = [&] {
        // A window's position is that of its frame.
        const QRect frame = pWindow->frameGeometry();
        int x = anchor.right() + 1;
        if (available.isValid() && x + frame.width() > available.right() + 1)
            x = anchor.left() - frame.width();
        int y = anchor.top();
        if (available.isValid()) {
            x = std::max(available.left(), std::min(x, available.right() + 1 - frame.width()));
            y = std::max(available.top(), std::min(y, available.bottom() + 1 - frame.height()));
        }
        pWindow->move(x, y);
    };
    place();
    pWindow->show();
    place();
}
