// The bracket of a volume step: what it opens and gives back, a step inside another one, an
// allocation failure in a step, answered as a failed step, and one while the bracket opens.

#include "hxmeshvolume/script/VolumeStep.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtest/AbortableProcess.h"
#include "hxtest/MessageCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <new>
#include <stdexcept>

namespace {

/// Nothing of a step is open.
void expectNoStep(const hxtest::AbortableProcess& process)
{
    EXPECT_FALSE(VolumeStep::isOpen());
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    EXPECT_FALSE(CHXProcess::isUserInputHeld());
    EXPECT_EQ(CHXProcess::getLongProcessIds(), 0);
    EXPECT_FALSE(process.bar()->inProgress());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(CHXUtilityFns::canClose());
}

VolumeStep::Opening surfaceRun()
{
    VolumeStep::Opening opening;
    opening.kind = HXS_LONGPROCESS_VOLUME_PROCESSING;
    opening.steps = 5;
    opening.waitCursor = true;
    opening.message = QStringLiteral("Surface run");
    return opening;
}

VolumeStep::Opening scriptRun()
{
    VolumeStep::Opening opening;
    opening.kind = HXS_LONGPROCESS_GENERAL;
    opening.steps = 3;
    opening.message = QStringLiteral("Script run");
    return opening;
}

/// The program's status progress bar, whose start or message runs out of memory once it has done
/// its own part, as the allocation of the text's layout or of the shown widget's window can.
class ExhaustedBar : public CHXSStatusProgressBar {
public:
    using CHXSStatusProgressBar::CHXSStatusProgressBar;
    bool startFails = false;
    bool messageFails = false;
    void startProgress(const QString& message, int totalSteps) override
    {
        CHXSStatusProgressBar::startProgress(message, totalSteps);
        if (startFails)
            throw std::bad_alloc();
    }
    void setProgress(const QString& message, int step) override
    {
        CHXSStatusProgressBar::setProgress(message, step);
        if (messageFails)
            throw std::bad_alloc();
    }
    using CHXSStatusProgressBar::setProgress;
};

} // namespace

// A step opens its long process on the bar, refuses and holds the input, refuses closing and
// shows the wait cursor; a step run inside it (the surface run's script) opens and closes nothing
// of that, so the outer step's long process, its bar and its refused input stand until it ends.
TEST(VolumeStep, OpenedAndClosed_AStepInsideAnotherLeavesEverythingToTheOuterOne)
{
    hxtest::AbortableProcess process;
    ASSERT_TRUE(process.shown());
    expectNoStep(process);
    {
        const VolumeStep outer(surfaceRun());
        EXPECT_TRUE(outer.isOutermost());
        EXPECT_TRUE(VolumeStep::isOpen());
        EXPECT_TRUE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_VOLUME_PROCESSING));
        EXPECT_TRUE(CHXProcess::getDisableUserInteraction());
        EXPECT_TRUE(CHXProcess::isUserInputHeld());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_FALSE(CHXUtilityFns::canClose());
        EXPECT_EQ(process.bar()->progressMessage(), QStringLiteral("Surface run"));
        for (int nRun = 0; nRun < 2; ++nRun) {
            const VolumeStep inner(scriptRun());
            EXPECT_FALSE(inner.isOutermost());
            EXPECT_EQ(process.bar()->progressMessage(), QStringLiteral("Script run"));
        }
        EXPECT_TRUE(VolumeStep::isOpen());
        EXPECT_TRUE(process.bar()->inProgress());
        EXPECT_EQ(CHXProcess::getLongProcessIds(), int(HXS_LONGPROCESS_VOLUME_PROCESSING));
        EXPECT_TRUE(CHXProcess::getDisableUserInteraction());
        EXPECT_TRUE(CHXProcess::isUserInputHeld());
        EXPECT_FALSE(CHXUtilityFns::canClose());
    }
    expectNoStep(process);

    // Without the wait cursor the cursor is not touched, and closing is refused all the same (the
    // step uses its sequence); without a kind, the bar is not touched.
    {
        VolumeStep::Opening smoothing;
        smoothing.waitCursor = false;
        const VolumeStep step(smoothing);
        EXPECT_TRUE(CHXProcess::getDisableUserInteraction());
        EXPECT_TRUE(CHXProcess::isUserInputHeld());
        EXPECT_FALSE(process.bar()->inProgress());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(CHXUtilityFns::canClose());
    }
    expectNoStep(process);
}

// An allocation failure anywhere in a step, an inner one's included, ends it as a failed step:
// logged, false, and everything given back. Another exception is not the bracket's to answer, but
// the bracket is closed all the same.
TEST(VolumeStep, Run_AllocationFailureAnsweredAsAFailedStepOtherExceptionsPassClosed)
{
    hxtest::AbortableProcess process;
    ASSERT_TRUE(process.shown());
    {
        hxtest::MessageCapture log;
        bool bInnerOpen = false;
        const bool bDone = VolumeStep::run(surfaceRun(), [&] {
            return VolumeStep::run(scriptRun(), [&]() -> bool {
                bInnerOpen = VolumeStep::isOpen();
                throw std::bad_alloc();
            });
        });
        EXPECT_TRUE(bInnerOpen);
        EXPECT_FALSE(bDone);
        EXPECT_TRUE(log.has(QStringLiteral("Low memory to process volume data..."))) << log.all().toStdString();
        expectNoStep(process);
    }
    {
        hxtest::MessageCapture log;
        EXPECT_TRUE(VolumeStep::run(scriptRun(), [] { return true; }));
        EXPECT_FALSE(VolumeStep::run(scriptRun(), [] { return false; }));
        EXPECT_FALSE(log.has(QStringLiteral("Low memory to process volume data..."))) << log.all().toStdString();
        expectNoStep(process);
    }
    EXPECT_THROW(VolumeStep::run(surfaceRun(), []() -> bool { throw std::runtime_error("not memory"); }),
                 std::runtime_error);
    expectNoStep(process);
}

// The bracket takes its holds in turn: the step counted as open, closing refused, the wait cursor,
// the long process on the bar, the input refused and held, then the step's message on the bar.
// An allocation failure while the bar starts the long process, or while it shows the message,
// fails the step before its body runs: each hold taken before it is given back (the bar's start
// too), so that closing is allowed and the next step is no step inside this one but opens and
// closes its own.
TEST(VolumeStep, AllocationFailureWhileTheBracketOpens_EveryHoldTakenBeforeGivenBack)
{
    QWidget oWindow;
    oWindow.resize(600, 40);
    auto* pBar = new ExhaustedBar(&oWindow);
    pBar->hide();
    const QPointer<CHXSStatusProgressBar> pPrevious = CHXProcess::getStatusProgressBar();
    CHXProcess::setProgressBar(pBar);
    CHXProcess::setLongProcessIds(0);
    oWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oWindow, 5000));
    const auto expectNoStepOn = [pBar] {
        EXPECT_FALSE(VolumeStep::isOpen());
        EXPECT_TRUE(CHXUtilityFns::canClose());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(CHXProcess::getLongProcessIds(), 0);
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
        EXPECT_FALSE(CHXProcess::isUserInputHeld());
        EXPECT_FALSE(pBar->inProgress());
    };
    const struct {
        const char* pszWhere;
        bool bStart;
    } rows[] = {{"the bar's start of the long process", true}, {"the step's message on the bar", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhere);
        {
            hxtest::MessageCapture log;
            pBar->startFails = row.bStart;
            pBar->messageFails = !row.bStart;
            bool bBody = false;
            EXPECT_FALSE(VolumeStep::run(surfaceRun(), [&bBody] { return bBody = true; }));
            pBar->startFails = pBar->messageFails = false;
            EXPECT_FALSE(bBody);
            EXPECT_TRUE(log.has(QStringLiteral("Low memory to process volume data..."))) << log.all().toStdString();
            expectNoStepOn();
        }
        // The next step is a step of its own: it opens and closes everything.
        {
            const VolumeStep next(surfaceRun());
            EXPECT_TRUE(next.isOutermost());
            EXPECT_FALSE(CHXUtilityFns::canClose());
            EXPECT_TRUE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_VOLUME_PROCESSING));
            EXPECT_TRUE(CHXProcess::isUserInputHeld());
            EXPECT_EQ(pBar->progressMessage(), QStringLiteral("Surface run"));
        }
        expectNoStepOn();
        // Whatever a failure left, cleaned up for the next row.
        hxtest::releaseHoldsLeftByAFailure();
        if (pBar->inProgress())
            pBar->endProgress();
    }
    CHXProcess::setProgressBar(pPrevious.data());
}
