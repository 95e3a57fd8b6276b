// Work kept for after the steps: run at once when no step works; while one works (code run from a
// turn that a step serves, a step that holds closing or the user's input) kept, once per key, and
// run once from the event loop after the last step has ended, never between two turns of a step
// nor at its later turns.

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/process/AfterSteps.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace {

/// Posts \a fWork to the event loop: it runs at the next turn that serves events.
void post(std::function<void()> fWork)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fWork), Qt::QueuedConnection);
}

class AfterStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hxtoolkit::eventTurnDepth() == 0 && CHXUtilityFns::canClose()
                    && !CHXProcess::getDisableUserInteraction() && !CHXProcess::isUserInputHeld());
        ASSERT_FALSE(hxtoolkit::stepWorks());
    }
    void TearDown() override
    {
        for (const char* pszKey : {"a", "b", "c"})
            hxtoolkit::dropAfterSteps(QLatin1String(pszKey));
        QCoreApplication::processEvents();
    }
    /// An action that notes \a pszWhat in the list of what ran.
    std::function<void()> note(const char* pszWhat)
    {
        return [this, pszWhat] { ran << QLatin1String(pszWhat); };
    }
    QStringList ran;
};

TEST_F(AfterStepsTest, RunAfterSteps_NoStepWorks_RunsAtOnce)
{
    hxtoolkit::runAfterSteps(nullptr, QStringLiteral("a"), note("a"));
    EXPECT_EQ(ran, QStringList{"a"});
    EXPECT_FALSE(hxtoolkit::waitsAfterSteps(QStringLiteral("a")));
}

// A step that holds nothing and serves its events in three turns, with its own work between
// them (where the turn depth is 0): what the turns ask for is kept, once per key with the latest
// action, and runs neither between the turns nor at the later turns, only once the step has
// returned and the event loop serves events, in the order the keys were first asked for.
TEST_F(AfterStepsTest, RunAfterSteps_FromATurnOfAStep_RunsOnceAfterTheStepInTheOrderAsked)
{
    bool bAskedInATurn = false;
    post([this, &bAskedInATurn] {
        bAskedInATurn = hxtoolkit::eventTurnDepth() > 0 && hxtoolkit::stepWorks();
        hxtoolkit::runAfterSteps(nullptr, QStringLiteral("a"), note("a, first"));
        hxtoolkit::runAfterSteps(nullptr, QStringLiteral("b"), note("b"));
        hxtoolkit::runAfterSteps(nullptr, QStringLiteral("a"), note("a, latest"));
    });
    QStringList lstSeenByTheStep;
    const auto step = [&] {
        for (int nTurn = 0; nTurn < 3; ++nTurn) {
            hxtoolkit::processEvents();
            // The step's own work between its turns.
            lstSeenByTheStep << ran;
            // A hold taken and let go inside the step's work lets nothing run either.
            if (nTurn == 0) {
                CHXUtilityFns::setCanClose(false);
                CHXUtilityFns::setCanClose(true);
            }
        }
    };
    step();
    EXPECT_TRUE(bAskedInATurn);
    EXPECT_TRUE(lstSeenByTheStep.isEmpty()) << lstSeenByTheStep.join('|').toStdString();
    EXPECT_TRUE(ran.isEmpty()) << "ran inside the step's return";
    EXPECT_TRUE(hxtoolkit::waitsAfterSteps(QStringLiteral("a")));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList{"a, latest", "b"}));
    EXPECT_FALSE(hxtoolkit::waitsAfterSteps(QStringLiteral("a")));
    EXPECT_FALSE(hxtoolkit::waitsAfterSteps(QStringLiteral("b")));
    // Once: nothing more comes.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 2);
}

// A step that holds closing or the input (a volume run holds both, a load closing, a box of the
// program's box wrappers closing): the action waits through the event loop's turns while any hold
// is taken, and runs from the loop once the last one is let go, not inside the release.
TEST_F(AfterStepsTest, RunAfterSteps_WhileAStepHolds_WaitsUntilTheLastHoldIsLetGo)
{
    struct Hold {
        const char* pszWhat;
        std::function<void()> take;
        std::function<void()> release;
    };
    const Hold closing{"closing", [] { CHXUtilityFns::setCanClose(false); }, [] { CHXUtilityFns::setCanClose(true); }};
    const Hold command{"a command's hold on closing", [] { CHXUtilityFns::setCommandCanClose(false); },
                       [] { CHXUtilityFns::setCommandCanClose(true); }};
    const Hold disabled{"disabled input", [] { CHXProcess::disableUserInteraction(true); },
                        [] { CHXProcess::disableUserInteraction(false); }};
    const Hold held{"held input", [] { CHXProcess::holdUserInput(); }, [] { CHXProcess::releaseUserInput(); }};
    const struct {
        const char* pszWhat;
        std::vector<Hold> lstHolds; // taken in order, let go in reverse
    } rows[] = {{"closing", {closing}},
                {"a command", {command}},
                {"disabled input", {disabled}},
                {"held input", {held}},
                {"a volume run: closing, disabled and held input", {closing, disabled, held}},
                {"two steps' holds on closing", {closing, closing}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ran.clear();
        for (const Hold& hold : row.lstHolds)
            hold.take();
        ASSERT_TRUE(hxtoolkit::stepWorks());
        hxtoolkit::runAfterSteps(nullptr, QStringLiteral("a"), note("a"));
        for (size_t n = row.lstHolds.size(); n-- > 0;) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(ran.isEmpty()) << "ran while " << row.lstHolds[n].pszWhat << " was held";
            row.lstHolds[n].release();
            EXPECT_TRUE(ran.isEmpty()) << "ran inside the release of " << row.lstHolds[n].pszWhat;
        }
        ASSERT_FALSE(hxtoolkit::stepWorks());
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, QStringList{"a"});
    }
}

// Asked for while no step works, the action runs at once and takes the place of what waited under
// its key; a dropped action and one whose context is gone never run.
TEST_F(AfterStepsTest, RunAfterSteps_KeyDroppedContextGoneOrAskedAgainWhenIdle_RunsOnlyWhatStillCounts)
{
    auto pContext = std::make_unique<QObject>();
    {
        const hxtoolkit::CloseBlock oStep;
        hxtoolkit::runAfterSteps(pContext.get(), QStringLiteral("a"), note("a"));
        hxtoolkit::runAfterSteps(nullptr, QStringLiteral("b"), note("b"));
        hxtoolkit::runAfterSteps(nullptr, QStringLiteral("c"), note("c, waiting"));
        hxtoolkit::dropAfterSteps(QStringLiteral("b"));
        EXPECT_FALSE(hxtoolkit::waitsAfterSteps(QStringLiteral("b")));
        pContext.reset();
    }
    // The step has ended; before the loop's turn the same work is asked for again.
    hxtoolkit::runAfterSteps(nullptr, QStringLiteral("c"), note("c, now"));
    EXPECT_EQ(ran, QStringList{"c, now"});
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList{"c, now"});
}

// A waiting action that starts a step of its own (here it holds closing and keeps it): the next
// one waits for that step's end.
TEST_F(AfterStepsTest, RunAfterSteps_AnActionStartsAStep_TheNextWaitsForItsEnd)
{
    {
        const hxtoolkit::CloseBlock oStep;
        hxtoolkit::runAfterSteps(nullptr, QStringLiteral("a"), [this] {
            ran << QStringLiteral("a");
            CHXUtilityFns::setCanClose(false);
        });
        hxtoolkit::runAfterSteps(nullptr, QStringLiteral("b"), note("b"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList{"a"});
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList{"a"});
    CHXUtilityFns::setCanClose(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList{"a", "b"}));
}

} // namespace
