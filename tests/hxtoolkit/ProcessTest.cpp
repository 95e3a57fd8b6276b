// Long-process bracket and status progress bar: kinds, refusal of a running kind, input-blocking
// kinds, abort, the bar's limits and the guarded pointer.

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Tests the process bracket that CHXProcess keeps as shared state, together with the one progress
// bar registered with it. A process starts by setting the bit of its kind and showing the bar, may
// post messages and poll for an abort, and clears its bit when it ends or aborts. The ending state
// tells how far it got: -1 idle, 0 running, 1 aborted, 2 ended normally. As this state outlives a
// test, the fixture resets it and gives each test a new bar.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(600, 40);
        // A child widget counts as visible only while its ancestors are shown, so the isVisible()
        // checks on the bar need a shown parent.
        m_parent->show();
        // The parent owns the bar: m_bar must not be deleted by hand, nor used once m_parent is
        // reset.
        m_bar = new CHXSStatusProgressBar(m_parent.get());
        CHXProcess::setProgressBar(m_bar);
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        CHXProcess::setProcessEndingState(-1);
    }
    void TearDown() override
    {
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        // Deletes the bar along with its parent. In the test without a bar the parent is already
        // gone and this does nothing.
        m_parent.reset();
        CHXProcess::setProgressBar(nullptr);
    }
    // These lookups go by object name, so renaming a widget of the bar makes them return null; the
    // form test asserts on all three.
    QLabel* label() const { return m_bar->findChild<QLabel*>(QStringLiteral("m_pLblMsg")); }
    QProgressBar* progress() const { return m_bar->findChild<QProgressBar*>(QStringLiteral("m_pProgress")); }
    QPushButton* cancel() const { return m_bar->findChild<QPushButton*>(QStringLiteral("m_pCancel")); }

    std::unique_ptr<QWidget> m_parent;
    CHXSStatusProgressBar* m_bar = nullptr;
};

} // namespace

TEST_F(ProcessTest, Form_Constructed_ObjectsAndTexts)
{
    ASSERT_NE(label(), nullptr);
    ASSERT_NE(progress(), nullptr);
    ASSERT_NE(cancel(), nullptr);
    EXPECT_EQ(label()->text(), QStringLiteral("Message string"));
    EXPECT_EQ(cancel()->text(), QStringLiteral("Abort"));
    EXPECT_EQ(m_bar->windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(progress()->maximum(), 0);
    EXPECT_FALSE(m_bar->inProgress());
}

TEST_F(ProcessTest, StartLongProcess_KindTable_BitsAndInputBlocking)
{
    const struct {
        tag_eLongProcessTypes kind;
        bool blocksInput;
    } kinds[] = {
        {HXS_LONGPROCESS_GENERAL, false},          {HXS_LONGPROCESS_SURFACE_MESH, true},
        {HXS_LONGPROCESS_SPECTRAL_ROI, true},      {HXS_LONGPROCESS_AUTO_ROI, false},
        {HXS_LONGPROCESS_ATLAS_FIT, true},         {HXS_LONGPROCESS_ATLAS_IMPORT, true},
        {HXS_LONGPROCESS_MOVIE_RECORDING, false},  {HXS_LONGPROCESS_SPECTRAL_PCA, true},
        {HXS_LONGPROCESS_KINETIC_ROI, false},      {HXS_LONGPROCESS_VOLUME_PROCESSING, true},
    };
    // Each round must end with no kind registered and input free again, or the next kind would
    // start from the leftovers of the one before.
    for (const auto& k : kinds) {
        EXPECT_TRUE(CHXProcess::startLongProcess(10, k.kind, true, QStringLiteral("Stopping")));
        EXPECT_EQ(CHXProcess::getDisableUserInteraction(), k.blocksInput) << k.kind;
        EXPECT_TRUE(CHXProcess::isProcessInProgress(k.kind));
        EXPECT_TRUE(CHXProcess::endLongProcess(k.kind));
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
        EXPECT_EQ(CHXProcess::getLongProcessIds(), 0);
        EXPECT_EQ(CHXProcess::getProcessEndingState(), 2);
    }
}

TEST_F(ProcessTest, StartLongProcess_SameKindTwice_RefusedAndInputStaysBlocked)
{
    EXPECT_TRUE(CHXProcess::startLongProcess(5, HXS_LONGPROCESS_SURFACE_MESH, false, QString()));
    // The refusal must leave the first run as it was: its bar, its bit and its input block stay
    // until the matching end call.
    EXPECT_FALSE(CHXProcess::startLongProcess(5, HXS_LONGPROCESS_SURFACE_MESH, false, QString()));
    EXPECT_TRUE(m_bar->inProgress());
    EXPECT_TRUE(CHXProcess::getDisableUserInteraction());
    EXPECT_TRUE(CHXProcess::endLongProcess(HXS_LONGPROCESS_SURFACE_MESH));
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
}

TEST_F(ProcessTest, StartLongProcess_TwoKinds_EndingOneLeavesOther)
{
    EXPECT_TRUE(CHXProcess::startLongProcess(5, HXS_LONGPROCESS_GENERAL, false, QString()));
    EXPECT_TRUE(CHXProcess::startLongProcess(5, HXS_LONGPROCESS_AUTO_ROI, false, QString()));
    // The ids are a bit mask: 1 for the general kind plus 16 for the auto ROI kind.
    EXPECT_EQ(CHXProcess::getLongProcessIds(), 17);
    EXPECT_TRUE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY));
    // Neither running kind blocks input by itself, so the flag is set by hand to show what ending
    // a kind does to it.
    CHXProcess::setDisableUserInteraction(true);
    EXPECT_TRUE(CHXProcess::endLongProcess(HXS_LONGPROCESS_AUTO_ROI));
    EXPECT_EQ(CHXProcess::getLongProcessIds(), 1);
    // Ending one kind lifts the input block even though the general process still runs; the block
    // is one flag, not a count per kind.
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
}

TEST_F(ProcessTest, StartLongProcess_KindZero_BarShownNothingRegistered)
{
    // False here does not mean that nothing happened: the bar is started although no kind is
    // registered, so it still needs an end call.
    EXPECT_FALSE(CHXProcess::startLongProcess(5, HXS_LONGPROCESS_NONE, false, QString()));
    EXPECT_TRUE(m_bar->inProgress());
    EXPECT_TRUE(m_bar->isVisible());
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY));
    // This kind was never started, yet the call succeeds and hides the bar, because the bar itself
    // was in progress.
    EXPECT_TRUE(CHXProcess::endLongProcess(HXS_LONGPROCESS_SPECTRAL_ROI));
    EXPECT_FALSE(m_bar->isVisible());
}

TEST_F(ProcessTest, AbortButton_InProgress_NextCheckAbortsAndClears)
{
    ASSERT_TRUE(CHXProcess::startLongProcess(5, HXS_LONGPROCESS_SURFACE_MESH, true, QStringLiteral("Aborting...")));
    QSignalSpy spy(m_bar, SIGNAL(cancelClicked()));
    ASSERT_TRUE(cancel()->isEnabled());
    QTest::mouseClick(cancel(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(m_bar->isAborted());
    EXPECT_EQ(label()->text(), QStringLiteral("Aborting..."));
    // The click marks only the bar as aborted. This poll on the GUI thread carries the abort over
    // into the shared state: it clears the kinds and the input block and sets the ending state to
    // 1.
    EXPECT_TRUE(CHXProcess::isProcessAborted());
    EXPECT_EQ(CHXProcess::getLongProcessIds(), 0);
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    EXPECT_EQ(CHXProcess::getProcessEndingState(), 1);
    EXPECT_TRUE(CHXProcess::isProcessEnding());
}

TEST_F(ProcessTest, IsProcessAborted_NotAborted_RunningState)
{
    ASSERT_TRUE(CHXProcess::startLongProcess(5, HXS_LONGPROCESS_GENERAL, true, QString()));
    EXPECT_FALSE(CHXProcess::isProcessAborted());
    EXPECT_EQ(CHXProcess::getProcessEndingState(), 0);
    // Aborts from code, without the button or a poll: the kinds are cleared and the ending state
    // is 1 at once.
    CHXProcess::abortProcess();
    EXPECT_EQ(CHXProcess::getLongProcessIds(), 0);
    EXPECT_EQ(CHXProcess::getProcessEndingState(), 1);
}

TEST_F(ProcessTest, IsProcessAborted_AppClosing_Aborts)
{
    ASSERT_TRUE(CHXProcess::startLongProcess(5, HXS_LONGPROCESS_GENERAL, true, QString()));
    CHXProcess::getHXPrefenceSignal()->onAppClosing(true);
    EXPECT_TRUE(CHXProcess::isProcessAbortedCheckFor3DPlotWindow());
    // The fixture does not reset the closing flag, so the test switches it off itself to keep it
    // from later tests.
    CHXProcess::getHXPrefenceSignal()->onAppClosing(false);
    EXPECT_EQ(CHXProcess::getLongProcessIds(), 0);
}

TEST_F(ProcessTest, NoBar_Operations_HarmlessAndEndingStateIdle)
{
    m_parent.reset(); // destroys the bar; the guarded pointer goes null
    EXPECT_TRUE(CHXProcess::getStatusProgressBar().isNull());
    // SetUp left -1 here, so 0 is set first to show that the calls below bring the state back to
    // idle.
    CHXProcess::setProcessEndingState(0);
    EXPECT_FALSE(CHXProcess::startLongProcess(5, HXS_LONGPROCESS_GENERAL, true, QString()));
    EXPECT_FALSE(CHXProcess::isProcessAborted());
    EXPECT_EQ(CHXProcess::getProcessEndingState(), -1);
    EXPECT_FALSE(CHXProcess::setProcessMessage(QStringLiteral("x"), nullptr));
    EXPECT_FALSE(CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL));
    // Unlike 0, an ending state of 1 is kept when there is no bar, though the poll still answers
    // false.
    CHXProcess::setProcessEndingState(1);
    EXPECT_FALSE(CHXProcess::isProcessAborted());
    EXPECT_EQ(CHXProcess::getProcessEndingState(), 1);
}

TEST_F(ProcessTest, SetProcessMessage_InProgressOrNot_ShownOrRefused)
{
    EXPECT_FALSE(CHXProcess::setProcessMessage(QStringLiteral("idle"), nullptr));
    ASSERT_TRUE(CHXProcess::startLongProcess(10, HXS_LONGPROCESS_GENERAL, true, QString()));
    // Starts as true so that the false below proves the call wrote to it.
    bool aborted = true;
    EXPECT_TRUE(CHXProcess::setProcessMessage(QStringLiteral("Step"), 3, &aborted));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(label()->text(), QStringLiteral("Step"));
    EXPECT_EQ(progress()->value(), 3);
    // nullptr does not convert to int, so this picks the overload without a progress value, and
    // the bar stays at 3.
    EXPECT_TRUE(CHXProcess::setProcessMessage(QStringLiteral("Again"), nullptr));
    EXPECT_EQ(progress()->value(), 3);
    EXPECT_TRUE(CHXProcess::setProcessMessage(QStringLiteral("Total"), 4, 20, nullptr));
    EXPECT_EQ(progress()->maximum(), 20);
}

TEST_F(ProcessTest, SetProcessMessage_Reentrant_InnerMessageDropped)
{
    ASSERT_TRUE(CHXProcess::startLongProcess(10, HXS_LONGPROCESS_GENERAL, true, QString()));
    // Starts as true: false later shows both that the posted call ran inside the outer one and
    // that its message was refused.
    bool innerShown = true;
    // A posted call that runs while the outer message processes pending events.
    QMetaObject::invokeMethod(
        m_bar, [&innerShown]() { innerShown = CHXProcess::setProcessMessage(QStringLiteral("inner"), nullptr); },
        Qt::QueuedConnection);
    bool aborted = false;
    EXPECT_TRUE(CHXProcess::setProcessMessage(QStringLiteral("outer"), &aborted));
    EXPECT_FALSE(innerShown);
    EXPECT_EQ(label()->text(), QStringLiteral("outer"));
}

TEST_F(ProcessTest, ProgressLimits_LargeValues_Clamped)
{
    m_bar->setTotalSteps(70000);
    EXPECT_EQ(progress()->maximum(), 65530);
    m_bar->setProgress(70000);
    // QProgressBar ignores a value above its maximum, so 70000 has to be cut to 65530 before it is
    // passed on, or the old value would stay.
    EXPECT_EQ(progress()->value(), 65530);
    m_bar->setProgress(70000, 70000);
    // The overload with a total has wider limits, 65535 for the value and 65537 for the maximum,
    // so at the limit the value stays two short of the end.
    EXPECT_EQ(progress()->value(), 65535);
    EXPECT_EQ(progress()->maximum(), 65537);
}

TEST_F(ProcessTest, EndLongProcess_WithMessageAndDelay_HidesLater)
{
    ASSERT_TRUE(CHXProcess::startLongProcess(10, HXS_LONGPROCESS_GENERAL, true, QString()));
    ASSERT_TRUE(m_bar->isVisible());
    EXPECT_TRUE(CHXProcess::endLongProcess(QStringLiteral("Done"), 200, HXS_LONGPROCESS_GENERAL));
    // The process is over at once, with the abort button disabled, but the bar stays up with its
    // last message until the delay has passed.
    EXPECT_TRUE(m_bar->isVisible());
    EXPECT_EQ(label()->text(), QStringLiteral("Done"));
    EXPECT_FALSE(cancel()->isEnabled());
    EXPECT_FALSE(m_bar->inProgress());
    // Runs the event loop so that the delayed hide can happen, and returns as soon as it does; the
    // long limit only matters on failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_bar->isVisible(); }, 30000));
}

TEST_F(ProcessTest, Bar_Shown_RightAlignedInParent)
{
    m_parent->show();
    m_bar->startProgress(QStringLiteral("Working"), 10);
    // With a parent 600 wide, a bar 400 wide would have to sit at x = 200.
    EXPECT_EQ(m_bar->x() + m_bar->width(), m_parent->width());
}

TEST_F(ProcessTest, AbortAndCancelCaption_NotInProgress_NoAbort)
{
    EXPECT_FALSE(m_bar->abort());
    QSignalSpy spy(m_bar, SIGNAL(cancelClicked()));
    m_bar->onClickCancel();
    EXPECT_EQ(spy.count(), 0);
    // The label changes even with nothing in progress; only the signal is held back.
    EXPECT_EQ(label()->text(), QStringLiteral("Aborting..."));
    m_bar->setCancelCaption(QStringLiteral("Stop"));
    EXPECT_EQ(m_bar->cancelCaption(), QStringLiteral("Stop"));
    // A language change puts the standard caption back, so a caption of the caller's own has to be
    // set again afterwards.
    m_bar->languageChange();
    EXPECT_EQ(m_bar->cancelCaption(), QStringLiteral("Abort"));
}

TEST_F(ProcessTest, IsProcessAborted_WorkerThread_ReadsEndingStateWithoutEvents)
{
    ASSERT_TRUE(CHXProcess::startLongProcess(5, HXS_LONGPROCESS_GENERAL, true, QString()));
    EXPECT_FALSE(CHXProcess::isProcessAborted());
    // A worker asks while the process runs, then after the cancel button was pressed but before
    // the GUI thread looked: only what the GUI thread recorded counts, and no event is processed.
    int posted = 0;
    // Lives in the GUI thread, so calls queued to it run there, and posted is changed by that
    // thread alone.
    QObject receiver;
    auto askFromWorker = [&]() {
        bool answer = true;
        std::unique_ptr<QThread> worker(QThread::create([&answer, &receiver, &posted] {
            QMetaObject::invokeMethod(&receiver, [&posted] { ++posted; }, Qt::QueuedConnection);
            answer = CHXProcess::isProcessAborted();
        }));
        worker->start();
        // Blocks the GUI thread without running its events, and keeps answer and the thread object
        // alive until the worker has finished with them.
        EXPECT_TRUE(worker->wait(5000));
        return answer;
    };
    EXPECT_FALSE(askFromWorker());
    QTest::mouseClick(cancel(), Qt::LeftButton);
    EXPECT_FALSE(askFromWorker());
    EXPECT_EQ(posted, 0); // the worker processed none of the GUI thread's events
    // Only this poll on the GUI thread records the abort, which is why the same question from a
    // worker gives false before it and true after it.
    EXPECT_TRUE(CHXProcess::isProcessAborted());
    EXPECT_TRUE(askFromWorker());
    QCoreApplication::processEvents();
    // One queued call for each of the three workers: none was lost, they were only held until the
    // GUI thread ran its events.
    EXPECT_EQ(posted, 3);
}
