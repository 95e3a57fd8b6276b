// Keys the user types while a step serves its events without the user's input, through the real
// X server: they wait through the step and reach the focused widget once it has ended, also when
// nothing else happens on the screen afterwards. A file a file manager drops meanwhile, which the
// window system does not hold back, is refused; dropped after the step, it is taken.

#include "hxtoolkit/process/EventServing.h"
#include "hxtest/WindowSystemInput.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdint>

namespace {

/// A widget that keeps the text of the keys it is given and never repaints by itself (no blinking
/// cursor), so that no event of its own wakes the X connection after the step.
class KeyTaker : public QWidget {
public:
    KeyTaker() { setFocusPolicy(Qt::StrongFocus); }
    QString m_strKeys;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override { m_strKeys += pEvent->text(); }
};

/// A widget that takes every drag and drop and keeps what reached it.
class DropTaker : public QWidget {
public:
    DropTaker() { setAcceptDrops(true); }
    QStringList m_lstSeen;

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override
    {
        m_lstSeen << QStringLiteral("enter");
        pEvent->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* pEvent) override
    {
        m_lstSeen << QStringLiteral("move");
        pEvent->acceptProposedAction();
    }
    void dropEvent(QDropEvent* pEvent) override
    {
        m_lstSeen << QStringLiteral("drop");
        pEvent->acceptProposedAction();
    }
};

/// Sees the X events the program takes: property changes of one window (the step's marker that
/// the keys typed before it have been read) and key presses.
class XEventWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* pMessage, long*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* pBytes = static_cast<const std::uint8_t*>(pMessage);
        const std::uint8_t nType = pBytes[0] & 0x7f;
        if (nType == 2) // KeyPress
            ++m_nKeyPresses;
        if (nType == 28) // PropertyNotify
            ++m_nPropertyChanges;
        return false;
    }
    int m_nKeyPresses = 0;
    int m_nPropertyChanges = 0;
};

TEST(EventServingInput, KeysTypedDuringAStepWithoutInput_ReachTheWidgetOnceTheStepHasEnded)
{
    const QString strXdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (strXdotool.isEmpty())
        GTEST_SKIP() << "xdotool (scripts/setup installs it) is needed to type through the X server";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    KeyTaker widget;
    widget.resize(200, 40);
    widget.show();
    widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget, 30000));
    widget.setFocus();
    QWindow marker;
    marker.create();
    XEventWatch watch;
    qApp->installNativeEventFilter(&watch);

    // The step: the keys are typed while it works, then it serves events without the user's input
    // until the X server's answer to a later change of its own (the marker) has been read, so the
    // keys typed before have been read and held back.
    ASSERT_EQ(QProcess::execute(strXdotool, {QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("b")}), 0);
    marker.setTitle(QStringLiteral("typed"));
    const int nKeysBefore = watch.m_nKeyPresses;
    while (watch.m_nPropertyChanges == 0)
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput, 20);
    EXPECT_EQ(widget.m_strKeys, QString());
    EXPECT_EQ(watch.m_nKeyPresses, nKeysBefore);

    // The step has ended: the program goes back to its event loop, which waits until something
    // comes, and nothing else happens. A timer of a minute ends the wait if the keys never come.
    QEventLoop oIdle;
    QTimer oLimit;
    oLimit.setSingleShot(true);
    QObject::connect(&oLimit, &QTimer::timeout, &oIdle, &QEventLoop::quit);
    struct KeysWatch : QObject {
        QEventLoop* pLoop = nullptr;
        KeyTaker* pTaker = nullptr;
        bool bCame = false;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::KeyRelease && pTaker->m_strKeys == QLatin1String("ab")) {
                bCame = true;
                pLoop->quit();
            }
            return false;
        }
    } oWatch;
    oWatch.pLoop = &oIdle;
    oWatch.pTaker = &widget;
    widget.installEventFilter(&oWatch);
    oLimit.start(60000);
    oIdle.exec();
    widget.removeEventFilter(&oWatch);
    EXPECT_TRUE(oWatch.bCame) << "the keys did not come while the loop waited: " << widget.m_strKeys.toStdString();
    qApp->removeNativeEventFilter(&watch);
}

// A file dropped while a step serves its events without the user's input is refused, and the file
// manager is told so: no status answer takes the drag, and the drop is finished as not taken. The
// drop is not kept for later: the user drops it again once the step has ended, and then it is taken.
TEST(EventServingInput, FileDroppedDuringAStepWithoutInput_RefusedAndTheFileManagerToldSo_TakenWhenDroppedAgainAfterIt)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    DropTaker widget;
    widget.resize(200, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, 30000));
    const QPoint oAt = widget.mapToGlobal(QPoint(100, 50));
    const QString strFile = QStringLiteral("/tmp/CT0001.dcm");

    // The step serves its events without the user's input while the file is dragged over the
    // widget and dropped.
    hxtest::DragAnswers oDuring;
    ASSERT_TRUE(hxtest::dragFileAsAFileManager(&widget, oAt, strFile, true, [] {
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput, 20);
    }, &oDuring));
    EXPECT_EQ(widget.m_lstSeen.join(QLatin1Char(' ')).toStdString(), std::string());
    EXPECT_GE(oDuring.nStatus, 1) << "the file manager was told nothing of the drag";
    EXPECT_EQ(oDuring.nStatusAccepting, 0) << "the file manager was told that the drag was taken";
    EXPECT_TRUE(oDuring.bFinished) << "the drop was not finished";
    EXPECT_FALSE(oDuring.bFinishedAccepted) << "the file manager was told that the drop was taken";
    // Nothing of it is kept for once the step has ended.
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.m_lstSeen.join(QLatin1Char(' ')).toStdString(), std::string());

    // Dropped again once the step has ended, in the program's own turns, it is taken.
    hxtest::DragAnswers oAfter;
    ASSERT_TRUE(hxtest::dragFileAsAFileManager(&widget, oAt, strFile, true, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }, &oAfter));
    EXPECT_TRUE(widget.m_lstSeen.contains(QStringLiteral("enter"))) << widget.m_lstSeen.join(' ').toStdString();
    EXPECT_EQ(widget.m_lstSeen.value(widget.m_lstSeen.size() - 1), QStringLiteral("drop"))
        << widget.m_lstSeen.join(' ').toStdString();
    EXPECT_GE(oAfter.nStatusAccepting, 1);
    EXPECT_TRUE(oAfter.bFinishedAccepted);
}

} // namespace
