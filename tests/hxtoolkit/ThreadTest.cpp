// Worker-thread base: flags across start and stop, named data and pointers.

#include "hxtoolkit/thread/CHXThread.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Its loop count lets a test see that run() is executing; the count is atomic because the worker
// writes it while the test thread reads it.
class CountingThread : public CHXThread {
public:
    std::atomic<int> loops {0};

protected:
    void run() override
    {
        while (!isAborted()) {
            ++loops;
            msleep(1);
        }
        // Reached only once the abort flag has ended the loop, so success proves an orderly exit.
        setSuccess(true);
    }
};

} // namespace

TEST(ThreadTest, Flags_Lifecycle_StartClearsStopSets)
{
    CountingThread thread;
    EXPECT_TRUE(thread.isAborted());
    EXPECT_FALSE(thread.isPaused());
    thread.start();
    EXPECT_FALSE(thread.isAborted());
    // Three passes guarantee that stop() meets a running loop.
    while (thread.loops.load() < 3)
        CHXThread::msleep(1);
    thread.stop();
    ASSERT_TRUE(thread.wait(5000));
    EXPECT_TRUE(thread.isAborted());
    EXPECT_TRUE(thread.isSuccess());
    EXPECT_FALSE(thread.isPaused());
}

TEST(ThreadTest, NamedData_ValuesAndPointers_ReadBack)
{
    CHXThread thread;
    int target = 7;
    thread.addData(QStringLiteral("count"), 3);
    // Adding under a name already in use replaces the value: 3 becomes 4.
    thread.addData(QStringLiteral("count"), 4);
    thread.addData(QStringLiteral("label"), QStringLiteral("text"));
    thread.addPointer(QStringLiteral("target"), &target);
    EXPECT_EQ(thread.getData(QStringLiteral("count")).toInt(), 4);
    EXPECT_FALSE(thread.getData(QStringLiteral("missing")).isValid());
    EXPECT_EQ(thread.getPointer(QStringLiteral("target")), &target);
    // A name that holds a plain value yields null, just like an unknown name.
    EXPECT_EQ(thread.getPointer(QStringLiteral("label")), nullptr);
    EXPECT_EQ(thread.getPointer(QStringLiteral("missing")), nullptr);
}
