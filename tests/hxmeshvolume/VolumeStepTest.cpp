// The bracket of a volume step: what it opens and gives back, a step inside another one, and an
// allocation failure in a step, answered as a failed step.

#include "hxmeshvolume/script/VolumeStep.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtest/AbortableProcess.h"
#include "hxtest/MessageCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>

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
    opening.lockClosing = true;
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

    // Without a lock nothing of the closing or the cursor is touched; without a kind, the bar.
    {
        VolumeStep::Opening smoothing;
        smoothing.lockClosing = false;
        const VolumeStep step(smoothing);
        EXPECT_TRUE(CHXProcess::getDisableUserInteraction());
        EXPECT_TRUE(CHXProcess::isUserInputHeld());
        EXPECT_FALSE(process.bar()->inProgress());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(CHXUtilityFns::canClose());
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
