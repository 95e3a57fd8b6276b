// The rule for the user's input while a step works, in the program's own application object and
// through the real X server: while a step holds the input (a turn that serves its events without
// the user's input, or the input disabled while it serves every event) what the user gives is
// dropped, then and afterwards: no key reaches the focused widget, no click the widget under the
// pointer, also not once the step has ended and something else lies under the pointer; a file a
// file manager drops is refused and the file manager told so. The wait cursor shows meanwhile.
// Once the step has ended, the same input is taken.

#include "hxtest/WindowSystemInput.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>

namespace {

/// A widget that keeps the text of the keys it is given.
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

/// The two ways a step holds the user's input while it serves its events.
enum class Holding {
    /// Turns that serve every event but the user's input (a paint, a worker's wait, a load).
    TurnsWithoutInput,
    /// The input disabled for the step (the browser's Load, a palette's run), turns that serve
    /// every event.
    InputDisabled,
};

const char* holdingName(Holding eHolding)
{
    return eHolding == Holding::TurnsWithoutInput ? "TurnsWithoutInput" : "InputDisabled";
}

/// One turn of the step, as the step of \a eHolding serves it.
void stepTurn(Holding eHolding)
{
    hxtoolkit::processEvents(eHolding == Holding::TurnsWithoutInput ? hxtoolkit::ServedEvents::ExceptUserInput
                                                                    : hxtoolkit::ServedEvents::All,
                             20);
}

/// Runs a step that holds the input as \a eHolding holds it, serving its turns; at its first turn
/// \a give gives the user's input through the X server (it returns whether it was given and read);
/// \a atEnd runs as the step's last act, before it gives the input back. Whether the input was
/// given, and whether the wait cursor showed at the turn the input came.
struct StepRun {
    bool bGiven = false;
    bool bWaitCursor = false;
};
StepRun runStep(Holding eHolding, const std::function<bool()>& give, const std::function<void()>& atEnd = {})
{
    StepRun run;
    if (eHolding == Holding::InputDisabled)
        CHXProcess::disableUserInteraction(true);
    bool bDone = false;
    hxtoolkit::setEventTurnHook([&] {
        if (bDone)
            return;
        bDone = true;
        run.bGiven = give();
        const QCursor* pCursor = QApplication::overrideCursor();
        run.bWaitCursor = pCursor && pCursor->shape() == Qt::WaitCursor;
    });
    for (int n = 0; n < 5; ++n)
        stepTurn(eHolding);
    hxtoolkit::setEventTurnHook({});
    if (atEnd)
        atEnd();
    if (eHolding == Holding::InputDisabled)
        CHXProcess::disableUserInteraction(false);
    return run;
}

class InputRule : public ::testing::TestWithParam<Holding> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool (scripts/setup installs it) is needed to give input through the X server";
    }
    void TearDown() override
    {
        hxtoolkit::setEventTurnHook({});
        CHXProcess::disableUserInteraction(false);
    }
};

// Keys typed while the step works never reach the focused widget, not even once the step has ended
// and the program's loop waits for what comes next; a key typed then is taken, alone.
TEST_P(InputRule, KeysTypedWhileTheStepWorks_DroppedThenAndAfterwards_TheNextKeyIsTaken)
{
    KeyTaker oWidget;
    oWidget.resize(200, 40);
    oWidget.show();
    oWidget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&oWidget, 30000));
    oWidget.setFocus();

    const StepRun run = runStep(GetParam(), [&] { return hxtest::typeKeysAsTheUser(&oWidget, QStringLiteral("a")); });
    ASSERT_TRUE(run.bGiven) << "the keys were not typed";
    EXPECT_TRUE(run.bWaitCursor) << "no wait cursor while the step dropped the input";
    EXPECT_EQ(oWidget.m_strKeys.toStdString(), std::string()) << "a key reached the widget during the step";

    // After the step: a key typed now is taken, and nothing of the keys typed during the step
    // comes before it.
    ASSERT_TRUE(hxtest::typeKeysAsTheUser(&oWidget, QStringLiteral("c")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !oWidget.m_strKeys.isEmpty(); }, 30000)) << "the key after the step never came";
    QCoreApplication::processEvents();
    EXPECT_EQ(oWidget.m_strKeys.toStdString(), std::string("c"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stayed after the step";
}

// A click given while the step works is carried out nowhere: not on the button it was given on,
// nor, once the step has ended, on the button that lies under the pointer then (the step's end
// replaced one by the other, as a menu that closes uncovers the tool bar under it). A click given
// afterwards clicks the button under the pointer.
TEST_P(InputRule, ClickGivenWhileTheStepWorks_CarriedOutNowhereAlsoWhenItsTargetChangesAtTheEnd)
{
    QWidget oWindow;
    auto* pDuring = new QPushButton(QStringLiteral("Open"), &oWindow);
    auto* pAfter = new QPushButton(QStringLiteral("Browse"), &oWindow);
    // The button shown at the end covers the point clicked during the step; its own middle lies
    // beside it, so that the click after the step moves the pointer there first.
    pDuring->setGeometry(20, 20, 200, 40);
    pAfter->setGeometry(30, 25, 200, 40);
    pAfter->hide();
    int nDuring = 0;
    int nAfter = 0;
    QObject::connect(pDuring, &QPushButton::clicked, [&] { ++nDuring; });
    QObject::connect(pAfter, &QPushButton::clicked, [&] { ++nAfter; });
    oWindow.resize(240, 80);
    oWindow.show();
    oWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&oWindow, 30000));

    const StepRun run = runStep(
        GetParam(), [&] { return hxtest::clickAsTheUser(pDuring); },
        [&] {
            // The step's end: the other button takes the place under the pointer.
            pDuring->hide();
            pAfter->show();
        });
    ASSERT_TRUE(run.bGiven) << "the click was not given";
    EXPECT_TRUE(run.bWaitCursor) << "no wait cursor while the step dropped the input";
    ASSERT_TRUE(pAfter->isVisible() && pAfter->rect().contains(pAfter->mapFromGlobal(QCursor::pos())))
        << "the button shown at the end is not under the pointer";
    // What the program's loop takes once the step has ended: a click given now.
    ASSERT_TRUE(hxtest::clickAsTheUser(pAfter));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nAfter > 0; }, 30000)) << "the click after the step never came";
    QCoreApplication::processEvents();
    EXPECT_EQ(nDuring, 0) << "the click given during the step clicked its button";
    EXPECT_EQ(nAfter, 1) << "the click given during the step was carried out on the button shown after it";
}

// A file dropped while the step works is refused, and the file manager is told so: no status
// answer takes the drag, and the drop is finished as not taken. Nothing of it is kept for later;
// dropped again once the step has ended, it is taken.
TEST_P(InputRule, FileDroppedWhileTheStepWorks_RefusedAndTheFileManagerToldSo_TakenWhenDroppedAgainAfterIt)
{
    DropTaker oWidget;
    oWidget.resize(200, 100);
    oWidget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oWidget, 30000));
    const QPoint oAt = oWidget.mapToGlobal(QPoint(100, 50));
    const QString strFile = QStringLiteral("/tmp/CT0001.dcm");

    const Holding eHolding = GetParam();
    hxtest::DragAnswers oDuring;
    if (eHolding == Holding::InputDisabled)
        CHXProcess::disableUserInteraction(true);
    const bool bDragged =
        hxtest::dragFileAsAFileManager(&oWidget, oAt, strFile, true, [eHolding] { stepTurn(eHolding); }, &oDuring);
    if (eHolding == Holding::InputDisabled)
        CHXProcess::disableUserInteraction(false);
    ASSERT_TRUE(bDragged);
    EXPECT_EQ(oWidget.m_lstSeen.join(QLatin1Char(' ')).toStdString(), std::string());
    EXPECT_GE(oDuring.nStatus, 1) << "the file manager was told nothing of the drag";
    EXPECT_EQ(oDuring.nStatusAccepting, 0) << "the file manager was told that the drag was taken";
    EXPECT_TRUE(oDuring.bFinished) << "the drop was not finished";
    EXPECT_FALSE(oDuring.bFinishedAccepted) << "the file manager was told that the drop was taken";
    QCoreApplication::processEvents();
    EXPECT_EQ(oWidget.m_lstSeen.join(QLatin1Char(' ')).toStdString(), std::string());

    hxtest::DragAnswers oAfter;
    ASSERT_TRUE(hxtest::dragFileAsAFileManager(
        &oWidget, oAt, strFile, true, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }, &oAfter));
    EXPECT_TRUE(oWidget.m_lstSeen.contains(QStringLiteral("enter"))) << oWidget.m_lstSeen.join(' ').toStdString();
    EXPECT_EQ(oWidget.m_lstSeen.value(oWidget.m_lstSeen.size() - 1), QStringLiteral("drop"))
        << oWidget.m_lstSeen.join(' ').toStdString();
    EXPECT_GE(oAfter.nStatusAccepting, 1);
    EXPECT_TRUE(oAfter.bFinishedAccepted);
}

INSTANTIATE_TEST_SUITE_P(Steps, InputRule, ::testing::Values(Holding::TurnsWithoutInput, Holding::InputDisabled),
                         [](const ::testing::TestParamInfo<Holding>& info) { return std::string(holdingName(info.param)); });

} // namespace
