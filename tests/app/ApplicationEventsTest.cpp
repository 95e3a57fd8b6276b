// The application's own event handling: user input blocked while a long process runs (except the
// progress bar's Cancel), close and quit requests refused while closing is blocked, posted log
// entries written on the GUI thread and dropped while the program closes, and logging out.

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"
#include "clickinfo/HXSClickPalette.h"
#include "dialogs/CHXSImageInfoDialog.h"
#include "mainmenu/HXSMainMenu.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "HXSSourceRevision.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/log/CHXSLogEvent.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGestureEvent>
#include <QHoverEvent>
#include <QInputMethodEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QShortcutEvent>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTouchDevice>
#include <QTouchEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <memory>

namespace {

/// Counts the events of each type that reach the object it watches.
class EventCounter : public QObject {
public:
    QMap<int, int> counts;
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        ++counts[static_cast<int>(pEvent->type())];
        return false;
    }
};

/// A button that takes every drag and drop it is offered, as a drop target of the program does.
class DropTakingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override { pEvent->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* pEvent) override { pEvent->acceptProposedAction(); }
    void dropEvent(QDropEvent* pEvent) override { pEvent->acceptProposedAction(); }
};

/// User input switched off for the life of the object.
class InputDisabled {
public:
    InputDisabled() { CHXProcess::setDisableUserInteraction(true); }
    ~InputDisabled() { CHXProcess::setDisableUserInteraction(false); }
};

/// One event of each kind the application filters or lets pass, made fresh for every delivery, as
/// the window system or Qt makes it.
std::unique_ptr<QEvent> makeEvent(QEvent::Type eType)
{
    const QPointF at(2, 2);
    const QPoint atPixel(2, 2);
    static QTouchDevice s_oTouchScreen;
    switch (eType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return std::make_unique<QMouseEvent>(eType, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    case QEvent::MouseMove: // a drag: a move without a button reaches only tracking widgets
        return std::make_unique<QMouseEvent>(eType, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    case QEvent::Enter:
        return std::make_unique<QEnterEvent>(at, at, at);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return std::make_unique<QKeyEvent>(eType, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    case QEvent::Wheel:
        return std::make_unique<QWheelEvent>(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                             Qt::NoScrollPhase, false);
    case QEvent::ContextMenu:
        return std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, atPixel, atPixel);
    case QEvent::TabletPress:
        return std::make_unique<QTabletEvent>(eType, at, at, int(QTabletEvent::Stylus), int(QTabletEvent::Pen), 0.5, 0, 0,
                                              0.0, 0.0, 0, Qt::NoModifier, qint64(1), Qt::LeftButton, Qt::LeftButton);
    case QEvent::TouchBegin: {
        s_oTouchScreen.setType(QTouchDevice::TouchScreen);
        QTouchEvent::TouchPoint oPoint(1);
        oPoint.setPos(at);
        oPoint.setState(Qt::TouchPointPressed);
        return std::make_unique<QTouchEvent>(eType, &s_oTouchScreen, Qt::NoModifier, Qt::TouchPointPressed,
                                             QList<QTouchEvent::TouchPoint>{oPoint});
    }
    case QEvent::NativeGesture:
        return std::make_unique<QNativeGestureEvent>(Qt::ZoomNativeGesture, &s_oTouchScreen, at, at, at, 0.1, 0UL, 0ULL);
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        return std::make_unique<QHoverEvent>(eType, at, at);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // A file from the file manager, as a drop of it brings it.
        static QMimeData s_oFiles;
        s_oFiles.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/CT0001.dcm"))});
        if (eType == QEvent::Drop)
            return std::make_unique<QDropEvent>(at, Qt::CopyAction, &s_oFiles, Qt::LeftButton, Qt::NoModifier);
        if (eType == QEvent::DragMove)
            return std::make_unique<QDragMoveEvent>(atPixel, Qt::CopyAction, &s_oFiles, Qt::LeftButton, Qt::NoModifier);
        return std::make_unique<QDragEnterEvent>(atPixel, Qt::CopyAction, &s_oFiles, Qt::LeftButton, Qt::NoModifier);
    }
    case QEvent::Gesture:
    case QEvent::GestureOverride: {
        // A tap, which Qt hands only to a widget that asked for taps (the test's widget does);
        // the override is Qt's question, before the gesture itself, whether a widget takes it over.
        static QTapGesture s_oTap;
        struct TapEvent : QGestureEvent {
            explicit TapEvent(QEvent::Type eKind)
                : QGestureEvent(QList<QGesture*>{&s_oTap})
            {
                t = eKind;
            }
        };
        return std::make_unique<TapEvent>(eType);
    }
    case QEvent::Shortcut:
        return std::make_unique<QShortcutEvent>(QKeySequence(Qt::CTRL + Qt::Key_B), 1);
    case QEvent::InputMethod: {
        auto oText = std::make_unique<QInputMethodEvent>();
        oText->setCommitString(QStringLiteral("ä"));
        return oText;
    }
    case QEvent::Resize:
        return std::make_unique<QResizeEvent>(QSize(60, 20), QSize(50, 20));
    case QEvent::FocusIn:
        return std::make_unique<QFocusEvent>(eType, Qt::OtherFocusReason);
    default:
        return std::make_unique<QEvent>(eType);
    }
}

/// The kinds of the user's input, each held from the program's widgets while a step holds (or
/// has disabled) the input: the mouse, the pointer coming in, keys, the wheel, context menus,
/// tablet, touch and native gestures, hover, drag and drop, gestures and the question before them,
/// shortcuts, the keys that come before them, and the input method's text.
const QEvent::Type kBlocked[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseMove,
                                 QEvent::MouseButtonDblClick, QEvent::Enter, QEvent::KeyPress,
                                 QEvent::KeyRelease, QEvent::Wheel, QEvent::ContextMenu, QEvent::TabletPress,
                                 QEvent::TouchBegin, QEvent::NativeGesture, QEvent::HoverEnter, QEvent::HoverMove,
                                 QEvent::DragEnter, QEvent::DragMove, QEvent::Drop,
                                 QEvent::Gesture, QEvent::GestureOverride, QEvent::Shortcut, QEvent::ShortcutOverride, QEvent::InputMethod};
/// What is no input and is delivered as usual meanwhile: the pointer leaving (the widget learns
/// that it is gone), the focus, a new size and the program's own events.
const QEvent::Type kDelivered[] = {QEvent::Leave, QEvent::HoverLeave, QEvent::FocusIn, QEvent::Resize, QEvent::User};

/// The status progress bar that the program's start-up makes in the main window (the suite's
/// windows are made without the start-up).
void ensureStatusProgressBar()
{
    if (!CHXProcess::getStatusProgressBar())
        CHXProcess::setProgressBar(new CHXSStatusProgressBar(getApp()->getMacToolBarFrame()));
}

/// The program's own status progress bar at the right end of the main window's bar row, connected
/// to the application's abort, with another button and a line edit beside it in that row; the
/// main window shown and active, the line edit focused. At the end the bar made before is in
/// charge again.
struct BarRow {
    void setUp()
    {
        app = getApp();
        frame = app->getMacToolBarFrame();
        ASSERT_NE(frame, nullptr);
        previous = CHXProcess::getStatusProgressBar();
        ASSERT_TRUE(app->initStatusProgressBar());
        bar = CHXProcess::getStatusProgressBar();
        ASSERT_FALSE(bar.isNull());
        cancel = bar->findChild<QPushButton*>(QStringLiteral("m_pCancel"));
        ASSERT_NE(cancel, nullptr);
        other = new QPushButton(QStringLiteral("Other"), frame);
        edit = new QLineEdit(frame);
        other->setGeometry(4, bar->y(), 60, 24);
        edit->setGeometry(70, bar->y(), 60, 24);
        other->show();
        edit->show();
        other->raise();
        edit->raise();
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, 5000));
        QApplication::setActiveWindow(frame);
        edit->setFocus();
        window = frame->windowHandle();
        ASSERT_NE(window, nullptr);
    }
    ~BarRow()
    {
        CHXProcess::setProcessEndingState(-1);
        if (bar)
            CHXProcess::setProgressBar(previous.data());
        delete other;
        delete edit;
        delete bar.data();
    }
    /// The point of the main window at the centre of \a pWidget.
    QPoint at(const QWidget* pWidget) const { return pWidget->mapTo(frame, pWidget->rect().center()); }

    CHXSApplication* app = nullptr;
    CHXSMainWindow* frame = nullptr;
    QPointer<CHXSStatusProgressBar> previous;
    QPointer<CHXSStatusProgressBar> bar;
    QPushButton* cancel = nullptr;
    QPushButton* other = nullptr;
    QLineEdit* edit = nullptr;
    QWindow* window = nullptr;
};

class ApplicationEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        ensureStatusProgressBar();
    }
    void TearDown() override
    {
        CHXProcess::setDisableUserInteraction(false);
        apptest::closeAllDataWindows();
    }
};

} // namespace

// Every kind of the user's input, sent as Qt sends it to a widget: with the input on, it reaches
// the widget; while a step has the input disabled, or holds it after its Abort gave it back, none
// of it reaches any widget but the bar's Abort, and a click on another button does nothing. What
// is no input (the pointer leaving, the focus, a resize, the program's own events) is delivered
// meanwhile.
TEST_F(ApplicationEvents, Notify_InputDisabledOrHeld_NoKindOfInputReachesAnyWidgetButTheAbort)
{
    DropTakingButton other(QStringLiteral("Other"));
    // It would take touches and drops: only the filter can keep them from it.
    other.setAttribute(Qt::WA_AcceptTouchEvents);
    other.setAcceptDrops(true);
    other.grabGesture(Qt::TapGesture);
    other.show();
    const QPointer<CHXSStatusProgressBar> bar = CHXProcess::getStatusProgressBar();
    ASSERT_FALSE(bar.isNull());
    auto* cancel = bar->findChild<QWidget*>(QStringLiteral("m_pCancel"));
    ASSERT_NE(cancel, nullptr);

    EventCounter otherSeen;
    EventCounter cancelSeen;
    other.installEventFilter(&otherSeen);
    cancel->installEventFilter(&cancelSeen);
    const auto send = [](QWidget* pTo, QEvent::Type eType) {
        auto oEvent = makeEvent(eType);
        QApplication::sendEvent(pTo, oEvent.get());
    };
    // With the input on, every kind reaches the widget (the pointer's moves also bring hover).
    for (QEvent::Type eType : kBlocked) {
        const int nBefore = otherSeen.counts.value(eType);
        send(&other, eType);
        ASSERT_GT(otherSeen.counts.value(eType), nBefore) << "type " << eType << " does not reach a widget at all";
    }
    const struct {
        const char* pszWhat;
        bool bDisabled;
        bool bHeld;
    } rows[] = {{"input disabled", true, false}, {"input held after the Abort", false, true},
                {"input disabled and held", true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        otherSeen.counts.clear();
        cancelSeen.counts.clear();
        CHXProcess::setDisableUserInteraction(row.bDisabled);
        if (row.bHeld)
            CHXProcess::holdUserInput();
        for (QEvent::Type eType : kBlocked) {
            send(&other, eType);
            EXPECT_EQ(otherSeen.counts.value(eType), 0) << "type " << eType << " reached another widget";
        }
        // The Abort takes the pointer and the keys it answers to.
        for (QEvent::Type eType : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseMove,
                                   QEvent::MouseButtonDblClick, QEvent::Enter, QEvent::KeyPress, QEvent::KeyRelease}) {
            send(cancel, eType);
            EXPECT_EQ(cancelSeen.counts.value(eType), 1) << "type " << eType << " did not reach the Abort";
        }
        for (QEvent::Type eType : kDelivered) {
            send(&other, eType);
            EXPECT_EQ(otherSeen.counts.value(eType), 1) << "type " << eType << " must pass";
        }
        // A click on another button does nothing.
        QSignalSpy clicked(&other, &QPushButton::clicked);
        send(&other, QEvent::MouseButtonPress);
        send(&other, QEvent::MouseButtonRelease);
        EXPECT_EQ(clicked.count(), 0);
        if (row.bHeld)
            CHXProcess::releaseUserInput();
        CHXProcess::setDisableUserInteraction(false);
    }
    // Input on again: everything arrives.
    for (QEvent::Type eType : kBlocked) {
        const int nBefore = otherSeen.counts.value(eType);
        send(&other, eType);
        EXPECT_GT(otherSeen.counts.value(eType), nBefore) << "type " << eType;
    }
}

// A long process that disabled input, and the pointer and keys of the window system, which reach
// the main window before Qt hands them to its widgets: a click at the right end of the bar row, on
// the status progress bar's Abort, reaches it (hover included), says "Aborting..." and aborts the
// process. A click on another button of the same window, the pointer over it and a key typed into
// a line edit of it reach nothing.
TEST_F(ApplicationEvents, Notify_InputDisabled_WindowSystemClickOnTheAbortReachesItAndNothingElse)
{
    BarRow row;
    ASSERT_NO_FATAL_FAILURE(row.setUp());
    CHXSMainWindow* frame = row.frame;
    const QPointer<CHXSStatusProgressBar>& bar = row.bar;
    QPushButton* cancel = row.cancel;
    QPushButton* other = row.other;
    QLineEdit* edit = row.edit;
    QWindow* window = row.window;
    // The pointer rests on the line edit when the process starts, as it rests somewhere.
    QTest::mouseMove(window, other->mapTo(frame, other->rect().center()));
    QTest::mouseMove(window, edit->mapTo(frame, edit->rect().center()));
    ASSERT_TRUE(edit->underMouse());

    CHXProcess::setLongProcessIds(0);
    ASSERT_TRUE(CHXProcess::startLongProcess(0, HXS_LONGPROCESS_VOLUME_PROCESSING, true, QStringLiteral("Aborting...")));
    CHXProcess::setProcessMessage(QStringLiteral("Working..."), nullptr);
    ASSERT_TRUE(CHXProcess::getDisableUserInteraction());
    ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled());
    const QPoint atCancel = cancel->mapTo(frame, cancel->rect().center());
    const QPoint atOther = other->mapTo(frame, other->rect().center());
    ASSERT_EQ(frame->childAt(atCancel), cancel);
    ASSERT_EQ(frame->childAt(atOther), other);

    QSignalSpy aborted(bar.data(), SIGNAL(cancelClicked()));
    QSignalSpy otherClicked(other, &QPushButton::clicked);
    QTest::mouseMove(window, atOther);
    EXPECT_FALSE(other->underMouse());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, atOther);
    EXPECT_EQ(otherClicked.count(), 0);
    QTest::keyClick(window, Qt::Key_A);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(aborted.count(), 0);
    EXPECT_FALSE(CHXProcess::isProcessAborted());

    // The pointer over the Abort and away again: it is hovered, then left.
    QTest::mouseMove(window, atCancel);
    EXPECT_TRUE(cancel->underMouse());
    QTest::mouseMove(window, atOther);
    EXPECT_FALSE(cancel->underMouse());
    EXPECT_FALSE(other->underMouse());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, atCancel);
    EXPECT_EQ(aborted.count(), 1);
    EXPECT_EQ(bar->progressMessage(), QStringLiteral("Aborting..."));
    EXPECT_TRUE(CHXProcess::isProcessAborted());
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    EXPECT_EQ(otherClicked.count(), 0);

    CHXProcess::endLongProcess(HXS_LONGPROCESS_VOLUME_PROCESSING);
}

// A run that holds the input while its worker computes a step that does not look for the Abort:
// the Abort, clicked through the window system, reaches the bar and gives the input back, but the
// hold keeps every other click and key from the program's widgets until the run releases it. A box
// that comes up meanwhile (a window that the user closed asks whether to save) takes its answer.
TEST_F(ApplicationEvents, Notify_InputHeldAfterTheAbort_OnlyTheAbortAndABoxThatComesUpGetInput)
{
    BarRow row;
    ASSERT_NO_FATAL_FAILURE(row.setUp());
    CHXSApplication* app = row.app;
    CHXSMainWindow* frame = row.frame;
    QWindow* window = row.window;
    const QPoint atOther = row.at(row.other);

    CHXProcess::setLongProcessIds(0);
    ASSERT_TRUE(CHXProcess::startLongProcess(0, HXS_LONGPROCESS_GENERAL, true, QStringLiteral("Aborting...")));
    CHXProcess::disableUserInteraction(true);
    CHXProcess::holdUserInput();
    CHXProcess::setProcessMessage(QStringLiteral("Working..."), nullptr);
    const QPoint atCancel = row.at(row.cancel);
    ASSERT_EQ(frame->childAt(atCancel), row.cancel);
    QSignalSpy aborted(row.bar.data(), SIGNAL(cancelClicked()));
    QSignalSpy otherClicked(row.other, &QPushButton::clicked);
    QTest::mouseMove(window, atCancel);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, atCancel);
    EXPECT_EQ(aborted.count(), 1);
    EXPECT_TRUE(CHXProcess::isProcessAborted());
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    ASSERT_TRUE(CHXProcess::isUserInputHeld());
    QTest::mouseMove(window, atOther);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, atOther);
    QTest::keyClick(window, Qt::Key_A);
    EXPECT_EQ(otherClicked.count(), 0);
    EXPECT_TRUE(row.edit->text().isEmpty());
    // A menu command's shortcut, which reaches the program from any of its windows, starts
    // nothing either.
    QAction command(QStringLiteral("Command"), frame);
    command.setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_F11));
    command.setShortcutContext(Qt::ApplicationShortcut);
    frame->addAction(&command);
    QSignalSpy commanded(&command, &QAction::triggered);
    QTest::keyClick(window, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(commanded.count(), 0);
    // Quitting waits for the run too.
    QEvent quit(QEvent::Quit);
    quit.accept();
    QApplication::sendEvent(app, &quit);
    EXPECT_FALSE(quit.isAccepted());

    // A box that comes up now is answered by a click on its button.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Helvix"), QStringLiteral("Save?"),
                    QMessageBox::Yes | QMessageBox::No);
    QSignalSpy answered(&box, &QMessageBox::finished);
    box.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, 5000));
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    QAbstractButton* yes = box.button(QMessageBox::Yes);
    const QPoint atYes = yes->mapTo(&box, yes->rect().center());
    QTest::mouseMove(box.windowHandle(), atYes);
    QTest::mouseClick(box.windowHandle(), Qt::LeftButton, Qt::NoModifier, atYes);
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(answered.at(0).at(0).toInt(), int(QMessageBox::Yes));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, atOther);
    EXPECT_EQ(otherClicked.count(), 0);

    // The run ends: its hold goes, and the input comes back.
    CHXProcess::releaseUserInput();
    CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
    EXPECT_FALSE(CHXProcess::isUserInputHeld());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, atOther);
    EXPECT_EQ(otherClicked.count(), 1);
    QTest::keyClick(window, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(commanded.count(), 1);
}

// A run that disabled the input (no Abort yet) while a box was up: that box keeps no input. A box
// that comes up during the run (a window made active meanwhile asks which rendering mode to use)
// is answered by a click on its button, and its answer ends it; the run's wait, under which it
// runs, could not end otherwise. The other widgets still get nothing, and after the run
// everything gets its input again.
TEST_F(ApplicationEvents, Notify_InputDisabled_ABoxThatComesUpDuringTheRunIsAnsweredOneUpBeforeIsNot)
{
    BarRow row;
    ASSERT_NO_FATAL_FAILURE(row.setUp());
    QWindow* window = row.window;
    const QPoint atOther = row.at(row.other);
    const auto clickButton = [](QMessageBox& box, QMessageBox::StandardButton eButton) {
        QAbstractButton* button = box.button(eButton);
        const QPoint at = button->mapTo(&box, button->rect().center());
        QTest::mouseMove(box.windowHandle(), at);
        QTest::mouseClick(box.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    };

    QMessageBox before(QMessageBox::Question, QStringLiteral("Helvix"), QStringLiteral("Up before the run"),
                       QMessageBox::Yes | QMessageBox::No);
    QSignalSpy beforeAnswered(&before, &QMessageBox::finished);
    before.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&before, 5000));
    ASSERT_EQ(QApplication::activeModalWidget(), &before);

    CHXProcess::setLongProcessIds(0);
    ASSERT_TRUE(CHXProcess::startLongProcess(0, HXS_LONGPROCESS_GENERAL, true, QStringLiteral("Aborting...")));
    CHXProcess::disableUserInteraction(true);
    CHXProcess::holdUserInput();
    CHXProcess::setProcessMessage(QStringLiteral("Working..."), nullptr);
    QSignalSpy otherClicked(row.other, &QPushButton::clicked);
    clickButton(before, QMessageBox::Yes);
    EXPECT_EQ(beforeAnswered.count(), 0) << "the box that was up before the run took input";

    QMessageBox asked(QMessageBox::Warning, QStringLiteral("Choose 3D Rendering Mode: Performance/Quality"),
                      QStringLiteral("Select Yes to render in Quality Mode, select No to render in Performance Mode."),
                      QMessageBox::Yes | QMessageBox::No);
    QSignalSpy askedAnswered(&asked, &QMessageBox::finished);
    asked.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&asked, 5000));
    ASSERT_EQ(QApplication::activeModalWidget(), &asked);
    clickButton(asked, QMessageBox::No);
    ASSERT_EQ(askedAnswered.count(), 1) << "the box asked during the run cannot be answered";
    EXPECT_EQ(askedAnswered.at(0).at(0).toInt(), int(QMessageBox::No));
    EXPECT_TRUE(CHXProcess::getDisableUserInteraction());
    // Back to the box that was up before: still nothing for it, nor for the other widgets.
    ASSERT_TRUE(apptest::waitFor([&] { return QApplication::activeModalWidget() == &before; }, 5000));
    clickButton(before, QMessageBox::Yes);
    EXPECT_EQ(beforeAnswered.count(), 0) << "the box that was up before the run took input";
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, atOther);
    EXPECT_EQ(otherClicked.count(), 0);

    // The run ends, and its box takes its answer again.
    CHXProcess::releaseUserInput();
    CHXProcess::disableUserInteraction(false);
    CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
    clickButton(before, QMessageBox::Yes);
    ASSERT_EQ(beforeAnswered.count(), 1);
    EXPECT_EQ(beforeAnswered.at(0).at(0).toInt(), int(QMessageBox::Yes));
}

// The status progress bar the start-up makes sits at the right end of the main window, in the bar
// row just below the menu bar (not over the menu bar's right end), and stays hidden, with its
// Abort, until a long process reports progress.
TEST_F(ApplicationEvents, InitStatusProgressBar_BelowTheMenuBarAndHiddenUntilALongProcess)
{
    CHXSApplication* app = getApp();
    CHXSMainWindow* frame = app->getMacToolBarFrame();
    ASSERT_NE(frame, nullptr);
    QWidget* pMenuBar = frame->menuWidget();
    ASSERT_NE(pMenuBar, nullptr);
    const QPointer<CHXSStatusProgressBar> previous = CHXProcess::getStatusProgressBar();
    // Made while the main window is hidden, as at start-up, and then the window shown.
    const bool bWasVisible = frame->isVisible();
    frame->hide();
    ASSERT_TRUE(app->initStatusProgressBar());
    const QPointer<CHXSStatusProgressBar> bar = CHXProcess::getStatusProgressBar();
    ASSERT_FALSE(bar.isNull());
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, 5000));
    ASSERT_GT(pMenuBar->height(), 0);
    EXPECT_FALSE(bar->isVisible()) << "a bar with its Abort stands over the bar row while nothing runs";
    EXPECT_EQ(bar->y(), pMenuBar->geometry().bottom() + 1);
    EXPECT_FALSE(bar->geometry().intersects(pMenuBar->geometry()));
    EXPECT_EQ(bar->geometry().right(), frame->width() - 1);

    CHXProcess::setLongProcessIds(0);
    ASSERT_TRUE(CHXProcess::startLongProcess(0, HXS_LONGPROCESS_VOLUME_PROCESSING, true, QStringLiteral("Aborting...")));
    CHXProcess::setProcessMessage(QStringLiteral("Working..."), nullptr);
    EXPECT_TRUE(bar->isVisible());
    CHXProcess::endLongProcess(HXS_LONGPROCESS_VOLUME_PROCESSING);
    CHXProcess::setProcessEndingState(-1);
    CHXProcess::setProgressBar(previous.data());
    delete bar.data();
    if (!bWasVisible)
        frame->hide();
}

TEST_F(ApplicationEvents, Notify_InputDisabledWithoutProgressBar_AllInputSwallowed)
{
    const QPointer<CHXSStatusProgressBar> bar = CHXProcess::getStatusProgressBar();
    CHXProcess::setProgressBar(nullptr);
    QPushButton other(QStringLiteral("Other"));
    EventCounter seen;
    other.installEventFilter(&seen);
    {
        InputDisabled off;
        for (QEvent::Type eType : kBlocked) {
            auto oEvent = makeEvent(eType);
            QApplication::sendEvent(&other, oEvent.get());
        }
    }
    CHXProcess::setProgressBar(bar.data());
    for (QEvent::Type eType : kBlocked)
        EXPECT_EQ(seen.counts.value(eType), 0) << "type " << eType;
}

TEST_F(ApplicationEvents, QuitRequest_ClosingBlockedOrInputDisabled_RefusedAndStillIdle)
{
    CHXSApplication* app = getApp();
    QSignalSpy status(app, &CHXSApplication::updateAppClosingStatus);
    struct Case {
        const char* name;
        bool bCanClose;
        bool bInputDisabled;
    } cases[] = {
        {"a message box or a load is open", false, false},
        {"a long process disabled input", true, true},
    };
    for (const Case& c : cases) {
        status.clear();
        CHXUtilityFns::setCanClose(c.bCanClose);
        CHXProcess::setDisableUserInteraction(c.bInputDisabled);
        for (QEvent::Type eType : {QEvent::Quit, QEvent::Close}) {
            QEvent request(eType);
            request.accept();
            QApplication::sendEvent(app, &request);
            EXPECT_FALSE(request.isAccepted()) << c.name;
        }
        CHXUtilityFns::setCanClose(true);
        CHXProcess::setDisableUserInteraction(false);
        EXPECT_FALSE(app->getAppClosing()) << c.name;
        EXPECT_FALSE(app->isAppClosingStarted()) << c.name;
        ASSERT_EQ(status.count(), 2) << c.name;
        EXPECT_FALSE(status.at(0).at(0).toBool()) << c.name;
    }
    EXPECT_NE(app->getMainMenu(), nullptr) << "the program is still there";
}

TEST_F(ApplicationEvents, QuitRequest_UnderARealMessageBox_Refused)
{
    CHXSApplication* app = getApp();
    bool accepted = true;
    apptest::whenModalShown([&](QWidget*) {
        QEvent quit(QEvent::Quit);
        quit.accept();
        QApplication::sendEvent(app, &quit);
        accepted = quit.isAccepted();
        apptest::answerNextMessageBox(QMessageBox::Ok);
    });
    CHXSMessageBox::information(nullptr, QStringLiteral("Title"), QStringLiteral("Text"), QMessageBox::Ok);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(app->getAppClosing());
    EXPECT_TRUE(CHXUtilityFns::canClose()) << "the box's bracket ends with the box";
}

TEST_F(ApplicationEvents, PostedLogEntry_WrittenOnTheGuiThread_DroppedWhileClosing)
{
    apptest::LogCapture log;
    postLogEntry(QStringLiteral("posted before the loop runs"), 2);
    EXPECT_TRUE(log.messages(QStringLiteral("Warning")).contains(QStringLiteral("posted before the loop runs")));

    // A close of the program that one data window refuses: while the program is closing, a posted
    // entry is dropped; the refusal ends the closing and later entries are written again.
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("EVCLOSE00000000001");
    spec.nSize = 16;
    QTemporaryDir dir;
    const QString folder = hxacqgen::writeAcquisition(dir.path(), spec);
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    CHXSImageWindow* window = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(spec.strClickNumber));
    ASSERT_NE(window, nullptr);

    struct Refuser : QObject {
        bool bClosingSeen = false;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() != QEvent::Close)
                return false;
            bClosingSeen = getApp()->getAppClosing();
            postLogEntry(QStringLiteral("posted while closing"), 2);
            QCoreApplication::sendPostedEvents(getApp(), CHXSLogEvent::EventType);
            pEvent->ignore();
            return true;
        }
    } refuser;
    window->installEventFilter(&refuser);
    QEvent quit(QEvent::Quit);
    QApplication::sendEvent(getApp(), &quit);
    window->removeEventFilter(&refuser);

    EXPECT_TRUE(refuser.bClosingSeen) << "the window was asked while the program was closing";
    EXPECT_FALSE(quit.isAccepted());
    EXPECT_FALSE(getApp()->getAppClosing()) << "a refused close ends the closing";
    EXPECT_FALSE(log.messages().contains(QStringLiteral("posted while closing")));
    postLogEntry(QStringLiteral("posted after the refusal"), 2);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("posted after the refusal")));
    EXPECT_NE(CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(spec.strClickNumber)), nullptr);
    // The closing-started mark stays for the rest of a real run; later tests start from idle.
    getApp()->setAppClosingStarted(false);
}

// A quit request refused while the program is already closing (a close-blocking bracket, such
// as a data window's save question, is open) ends the closing: the mark is cleared at once.
TEST_F(ApplicationEvents, QuitRequestRefusedWhileClosing_ClosingMarkCleared)
{
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("EVNEST00000000001");
    spec.nSize = 16;
    QTemporaryDir dir;
    const QString folder = hxacqgen::writeAcquisition(dir.path(), spec);
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    CHXSImageWindow* window = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(spec.strClickNumber));
    ASSERT_NE(window, nullptr);

    struct NestedQuit : QObject {
        bool bClosingBefore = false;
        bool bNestedAccepted = true;
        bool bClosingAfter = true;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() != QEvent::Close)
                return false;
            bClosingBefore = getApp()->getAppClosing();
            CHXUtilityFns::setCanClose(false);
            QEvent quit(QEvent::Quit);
            quit.accept();
            QApplication::sendEvent(getApp(), &quit);
            bNestedAccepted = quit.isAccepted();
            bClosingAfter = getApp()->getAppClosing();
            CHXUtilityFns::setCanClose(true);
            pEvent->ignore();
            return true;
        }
    } nested;
    window->installEventFilter(&nested);
    QEvent quit(QEvent::Quit);
    QApplication::sendEvent(getApp(), &quit);
    window->removeEventFilter(&nested);

    EXPECT_TRUE(nested.bClosingBefore) << "the window was asked while the program was closing";
    EXPECT_FALSE(nested.bNestedAccepted);
    EXPECT_FALSE(nested.bClosingAfter) << "the refused request left the program closing";
    EXPECT_FALSE(quit.isAccepted());
    EXPECT_FALSE(getApp()->getAppClosing());
    getApp()->setAppClosingStarted(false);
}

// A second request to close the program that comes while the main window's close is under way
// (its close of the data windows serves events: the window manager's close given twice, a posted
// quit) is refused, with closing not held back by anything else: no second shut-down runs inside
// the first, and no other data window is asked while the first one's close is being answered.
TEST_F(ApplicationEvents, QuitRequestWhileTheCloseIsUnderWay_RefusedAndNoOtherWindowAskedMeanwhile)
{
    QTemporaryDir dir;
    QList<CHXSImageWindow*> lstWindows;
    for (const QString& strClick : {QStringLiteral("EVTWICE0000000001"), QStringLiteral("EVTWICE0000000002")}) {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 16;
        const QString folder = hxacqgen::writeAcquisition(dir.path(), spec);
        ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
                  HXS_NO_PROBLEM);
        lstWindows << CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
        ASSERT_NE(lstWindows.last(), nullptr);
    }
    ASSERT_TRUE(CHXUtilityFns::canClose());

    // Every close is refused, so the program goes on: the first window asked sends the second
    // request while its own close is being answered.
    struct SecondQuit : QObject {
        QObject* pFirst = nullptr;
        bool bInFirst = false;
        int nOthersAskedInFirst = 0;
        bool bSecondAccepted = true;
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override
        {
            if (pEvent->type() != QEvent::Close)
                return false;
            if (bInFirst && pWatched != pFirst)
                ++nOthersAskedInFirst;
            if (!pFirst) {
                pFirst = pWatched;
                bInFirst = true;
                QEvent quit(QEvent::Quit);
                quit.accept();
                QApplication::sendEvent(getApp(), &quit);
                bSecondAccepted = quit.isAccepted();
                bInFirst = false;
            }
            pEvent->ignore();
            return true;
        }
    } second;
    for (CHXSImageWindow* pWindow : lstWindows)
        pWindow->installEventFilter(&second);
    QEvent quit(QEvent::Quit);
    QApplication::sendEvent(getApp(), &quit);
    for (CHXSImageWindow* pWindow : lstWindows)
        pWindow->removeEventFilter(&second);

    ASSERT_NE(second.pFirst, nullptr) << "the close asked no window";
    EXPECT_FALSE(second.bSecondAccepted) << "a second shut-down was accepted inside the first";
    EXPECT_EQ(second.nOthersAskedInFirst, 0) << "a second shut-down asked the other window meanwhile";
    EXPECT_FALSE(quit.isAccepted());
    EXPECT_TRUE(CHXUtilityFns::canClose());
    getApp()->setAppClosingStarted(false);
}

// The window system's close of the main window given again while the main window's close runs,
// as the close button clicked twice: the second click comes while the close of the data windows
// serves events. It is refused at the main window's native window, so the main window stays on the
// screen with its native window; and when the first close is refused as well (a data window
// refuses to close), the program runs on with its main window as it was.
TEST_F(ApplicationEvents, MainWindowClosedAgainByTheWindowSystemWhileItsCloseRuns_RefusedAndTheWindowStays)
{
    CHXSMainWindow* pFrame = getApp()->getMacToolBarFrame();
    ASSERT_NE(pFrame, nullptr);
    const bool bWasVisible = pFrame->isVisible();
    pFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFrame, 10000));
    const QPointer<QWindow> pNative = pFrame->windowHandle();
    ASSERT_FALSE(pNative.isNull());
    ASSERT_NE(pNative->handle(), nullptr);

    QTemporaryDir dir;
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("MAINTWICE00000001");
    spec.nSize = 16;
    const QString folder = hxacqgen::writeAcquisition(dir.path(), spec);
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(spec.strClickNumber));
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(CHXUtilityFns::canClose());

    // The data window asked by the first close: the window system's second close of the main
    // window comes while it is asked, and then the data window refuses to close.
    struct SecondClose : QObject {
        QPointer<QWindow> pNative;
        QWidget* pFrame = nullptr;
        int nAsked = 0;
        bool bSecondTaken = true;
        bool bNativeKept = false;
        bool bShownMeanwhile = false;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() != QEvent::Close)
                return false;
            if (++nAsked == 1 && pNative) {
                bSecondTaken = pNative->close();
                bNativeKept = pNative && pNative->handle() != nullptr;
                bShownMeanwhile = pFrame->isVisible();
            }
            pEvent->ignore();
            return true;
        }
    } second;
    second.pNative = pNative;
    second.pFrame = pFrame;
    pWindow->installEventFilter(&second);
    const bool bFirstTaken = pNative->close();
    pWindow->removeEventFilter(&second);

    EXPECT_EQ(second.nAsked, 1) << "the data window was asked again";
    EXPECT_FALSE(second.bSecondTaken) << "the second close was taken while the first ran";
    EXPECT_TRUE(second.bNativeKept) << "the second close freed the main window's native window";
    EXPECT_TRUE(second.bShownMeanwhile) << "the main window left the screen while its close ran";
    EXPECT_FALSE(bFirstTaken);
    ASSERT_FALSE(pNative.isNull());
    EXPECT_NE(pNative->handle(), nullptr);
    EXPECT_TRUE(pFrame->isVisible()) << "the main window went although its close was refused";
    EXPECT_TRUE(CHXUtilityFns::canClose());
    getApp()->setAppClosingStarted(false);
    if (!bWasVisible)
        pFrame->hide();
}

TEST_F(ApplicationEvents, LogOut_ProcessRunning_RefusedWithError_ElseEntryAndNextUserChosen)
{
    CHXPreference::loadPreferences();
    CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
    users->addUser(QStringLiteral("LGA"), QString());
    users->addUser(QStringLiteral("LGB"), QString());
    users->setActiveUser(static_cast<unsigned int>(users->getUserIndex(QStringLiteral("LGA"))));
    apptest::LogCapture log;

    ASSERT_TRUE(CHXProcess::startLongProcess(3, HXS_LONGPROCESS_GENERAL, false, QString()));
    getApp()->logOut();
    CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
    CHXProcess::setDisableUserInteraction(false);
    EXPECT_EQ(CHXPreference::getActiveUserName(), QStringLiteral("LGA")) << "nobody is logged out";
    EXPECT_TRUE(log.messages(QStringLiteral("Error"))
                    .contains(QStringLiteral("Please stop all the running processes before logging out.")));

    // No process: the session is logged and the log-in prompt chooses the next user.
    EXPECT_TRUE(apptest::logOutAndChoose(QStringLiteral("LGB")));
    EXPECT_EQ(CHXPreference::getActiveUserName(), QStringLiteral("LGB"));
    bool found = false;
    for (const QString& message : log.messages(QStringLiteral("Information")))
        found = found || QRegularExpression(QStringLiteral("^>>LGA Logged OUT<< Session Lasted: \\d\\d:\\d\\d:\\d\\d$"))
                             .match(message)
                             .hasMatch();
    EXPECT_TRUE(found) << log.messages().join('|').toStdString();
    users->setActiveUserToNone();
}

// Before a tool or a properties dialog comes up, a maximised image information window goes back
// to normal at (0, 70); with it not maximised, a maximised active data window takes its preferred
// size instead.
TEST_F(ApplicationEvents, RestoreActiveWindowIfMaximized_InformationWindowFirstThenDataWindow)
{
    CHXSClickPalette* info = getApp()->getClickInfoBrowser();
    ASSERT_NE(info, nullptr);
    info->showMaximized();
    info->activateWindow();
    ASSERT_TRUE(apptest::waitFor([&] { return info->isActiveWindow() && info->isMaximized(); }));
    getApp()->restoreActiveWindowIfMaximized();
    EXPECT_FALSE(info->isMaximized());
    EXPECT_EQ(info->pos(), QPoint(0, 70));

    // Not maximised: the active data window is the one resized, to the logged-in user's
    // preferred size.
    apptest::ScopedSupportRoot root;
    CHXPreference::loadPreferences();
    CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
    users->addUser(QStringLiteral("RST"), QString());
    users->setActiveUser(static_cast<unsigned int>(users->getUserIndex(QStringLiteral("RST"))));
    CHXPreference::readUserTxtFile();
    QTemporaryDir dir;
    CHXSImageWindow* window = apptest::openGeneratedAcquisition(dir.path(), QStringLiteral("RESTORE00000000001"), 16, true);
    ASSERT_NE(window, nullptr);
    getApp()->getWorkSpace()->setActiveChildWindow(window);
    window->showMaximized();
    ASSERT_TRUE(apptest::waitFor([&] { return window->isMaximized(); }));
    info->activateWindow();
    ASSERT_TRUE(apptest::waitFor([&] { return info->isActiveWindow(); }));
    getApp()->restoreActiveWindowIfMaximized();
    int width = 0;
    int height = 0;
    CHXPreference::getWindowsPreferredSize(width, height, false);
    ASSERT_GT(width, 0);
    EXPECT_EQ(window->size(), QSize(width, height));
    info->hide();
    apptest::closeAllDataWindows();
    users->setActiveUserToNone();
}

// A palette plug-in that holds the windows back disables the tool palette with the main windows,
// and enables it again with them.
TEST_F(ApplicationEvents, SetEnabledWindows_ToolPaletteFollowsTheMainWindows)
{
    CHXSToolPalette* palette = getApp()->getToolPalette();
    ASSERT_NE(palette, nullptr);
    QWidget* menu = getApp()->getMainMenu();
    for (const bool enabled : {false, true}) {
        getApp()->onSetEnabledWindows(enabled);
        EXPECT_EQ(palette->isEnabled(), enabled);
        EXPECT_EQ(menu->isEnabled(), enabled);
    }
}

// Switching to a background acquisition with nobody logged in: the user "BKG" takes over at once,
// and only on the retry ten seconds later is the acquisition asked for, the image information
// dialog that came up meanwhile closed first.
TEST_F(ApplicationEvents, SwitchToBackgroundAcquisition_NoUser_BkgLogsInAndTheRetryStartsIt)
{
    apptest::ScopedSupportRoot root;
    CHXPreference::loadPreferences();
    CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
    ASSERT_NE(users, nullptr);
    users->setActiveUserToNone();
    QTemporaryDir dir;
    CHXSImageWindow* window = apptest::openGeneratedAcquisition(dir.path(), QStringLiteral("BKGSWITCH000000001"), 16, true);
    ASSERT_NE(window, nullptr);
    getApp()->getWorkSpace()->setActiveChildWindow(window);
    QSignalSpy started(getApp(), &CHXSApplication::signalStartBackgroundAcquisition);
    apptest::LogCapture log;

    getApp()->switchToBackgroundAcquisition();
    EXPECT_EQ(CHXPreference::getActiveUserName().toUpper(), QStringLiteral("BKG"));
    EXPECT_TRUE(log.messages().contains(QStringLiteral(">>BKG Logged IN<<"))) << log.messages().join('|').toStdString();
    EXPECT_EQ(started.count(), 0) << "nothing starts before the retry";

    getApp()->getMainMenu()->imageInfo(false, false, QString(), 0);
    CHXSImageInfoDialog* dialog = getApp()->getMainMenu()->getImageInfoDlg();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(apptest::waitFor([&] { return dialog->isVisible(); }));
    ASSERT_TRUE(started.wait(15000));
    ASSERT_EQ(started.count(), 1);
    EXPECT_FALSE(started.first().first().toBool());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    users->setActiveUserToNone();
}

TEST(ApplicationVersion, VersionText_EndsInTheRevisionOfTheCheckoutItWasBuiltFrom)
{
    // "<product version>.<build date>.<revision>": the revision is the one the build wrote for the
    // commit the sources were at when the program was built (a later commit changes nothing
    // until the next build).
    const QString strVersion = getApp()->getVersionNumber();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^4\\.8\\.4\\.(\\d{8})\\.([0-9a-f]{8})$")).match(strVersion);
    ASSERT_TRUE(m.hasMatch()) << strVersion.toStdString();
    EXPECT_EQ(CHXPreference::getAppVersion(), strVersion);
    EXPECT_EQ(m.captured(2), QStringLiteral(HX_SOURCE_REVISION));
    // In a checkout, that revision names one of its commits.
    QProcess git;
    git.start(QStringLiteral("git"), {QStringLiteral("-C"), QStringLiteral(HX_TEST_SOURCE_DIR),
                                      QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree")});
    if (!git.waitForFinished(60000) || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0)
        GTEST_SKIP() << "the sources are not a git checkout here";
    git.start(QStringLiteral("git"), {QStringLiteral("-C"), QStringLiteral(HX_TEST_SOURCE_DIR),
                                      QStringLiteral("cat-file"), QStringLiteral("-e"),
                                      m.captured(2) + QStringLiteral("^{commit}")});
    ASSERT_TRUE(git.waitForFinished(60000));
    EXPECT_EQ(git.exitCode(), 0) << m.captured(2).toStdString() << " is no commit of the checkout";
}
