#pragma once
// Helpers of the GL suite: frames read back from the views, pixel look-ups in window coordinates
// (origin bottom-left, as GL gives them), and grabs kept on disk when a test fails.

#include "../ViewTestSupport.h"

#include "hxtest/ModalBoxCloser.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>

namespace hxgltest {

/// Pixels of \a frame inside \a rect (widget coordinates, y from the top) that satisfy \a test.
inline int countPixels(const QImage& frame, const QRect& rect, const std::function<bool(const QColor&)>& test)
{
    int n = 0;
    const QRect r = rect.intersected(frame.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(frame.pixelColor(x, y)) ? 1 : 0;
    return n;
}

/// The colour of the frame's pixel at window position (wx, wy) (y from the bottom).
inline QColor windowPixel(const QImage& frame, double wx, double wy)
{
    const int x = int(wx);
    const int y = frame.height() - 1 - int(wy);
    if (x < 0 || y < 0 || x >= frame.width() || y >= frame.height())
        return QColor();
    return frame.pixelColor(x, y);
}

/// Largest difference of the three channels.
inline int colourDistance(const QColor& a, const QColor& b)
{
    return std::max(std::abs(a.red() - b.red()), std::max(std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())));
}

inline std::string describe(const QColor& c)
{
    return "(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " + std::to_string(c.blue()) + ")";
}

inline QColor toColor(const IL_PALRGB& c)
{
    return QColor(c.red, c.green, c.blue);
}

/// Keeps the frames a test grabbed; when the test has failed they are written into a temporary
/// folder that is left on disk, and its path is printed.
class GrabKeeper {
public:
    void keep(const QString& strName, const QImage& frame) { m_frames.append({strName, frame}); }
    ~GrabKeeper()
    {
        if (!::testing::Test::HasFailure() || m_frames.isEmpty())
            return;
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/hxcore_gl_XXXXXX"));
        dir.setAutoRemove(false);
        for (const auto& f : qAsConst(m_frames))
            f.second.save(dir.filePath(f.first + QStringLiteral(".png")));
        std::cerr << "grabs of the failed test kept in " << dir.path().toStdString() << std::endl;
    }

private:
    QList<QPair<QString, QImage>> m_frames;
};

/// Shows a widget and waits until it is exposed (at most a few seconds).
inline bool showAndWait(QWidget& widget)
{
    widget.show();
    return QTest::qWaitForWindowExposed(&widget, 5000);
}

} // namespace hxgltest

namespace hxgltest {

/// Sends a mouse event at widget position \a pos (y from the top) straight to \a widget.
inline void sendMouse(QWidget& widget, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, widget.mapToGlobal(pos.toPoint()), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

/// A left-button drag from \a from to \a to in \a nSteps moves (the pointer hovers at \a from first).
inline void drag(QWidget& widget, QPointF from, QPointF to, int nSteps = 4)
{
    sendMouse(widget, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= nSteps; ++i)
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * i / nSteps, Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

/// A click of \a button at \a pos with the pointer hovering there first; a context menu \a pMenu
/// that comes up is closed with Escape before the release, as a user would. Whether it came up.
inline bool clickClosingMenu(QWidget& widget, QPointF pos, Qt::MouseButton button, QMenu* pMenu)
{
    sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
    sendMouse(widget, QEvent::MouseButtonPress, pos, button, button);
    const bool bShown = pMenu->isVisible();
    if (bShown)
        QTest::keyClick(pMenu, Qt::Key_Escape);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    return bShown;
}

inline void sendKey(QWidget& widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

/// Answers every modal message box that comes up while it lives with its button (closes other
/// modal widgets) and records the texts; a test that waits for a box never hangs.
using ModalAnswer = hxtest::ModalBoxCloser;

/// The 3D views draw on a solid black ground (and in \a oText, when given) while the object
/// lives; the earlier 3D view preferences come back with it.
class Black3DViewGround {
public:
    explicit Black3DViewGround(const QColor& oText = QColor())
        : m_oSaved(CHXPreference::getDefault3DViewSettings())
    {
        S3DViewSettings settings = m_oSaved;
        settings.m_bBkgColorType = true;
        settings.m_oBkgSolidColor = QColor(0, 0, 0);
        if (oText.isValid())
            settings.m_o3DViewTextColor = oText;
        CHXPreference::setDefault3DViewSettings(settings);
    }
    ~Black3DViewGround() { CHXPreference::setDefault3DViewSettings(m_oSaved); }
    Black3DViewGround(const Black3DViewGround&) = delete;
    Black3DViewGround& operator=(const Black3DViewGround&) = delete;

private:
    S3DViewSettings m_oSaved;
};

} // namespace hxgltest
