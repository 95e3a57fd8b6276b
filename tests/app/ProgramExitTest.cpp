// The program's exit codes: each outcome of the start-up and the event loop, through the program's
// own run with its start-up and log start replaced.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"

#include "hxtoolkit/log/CHXSLog.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>

// The fourth row shows that the event loop's own code does not become the exit code: the loop ends
// with 3 and 0 is expected. A failed log start or start-up gives -1 with a message, a quiet end
// gives 0 without one.
TEST(ProgramExitTest, RunProgram_Outcomes_ExitCodeAndMessage)
{
    struct Case {
        const char* name;
        bool logStarts;
        ESTATUS startUp;
        int loopCode;
        int exitCode;
        bool message;
    };
    const Case cases[] = {
        {"log cannot start", false, HXS_NO_PROBLEM, 0, -1, true},
        {"start-up ends quietly", true, HXS_QUIET_END, 0, 0, false},
        {"start-up fails", true, HXS_OUT_OF_MEMORY, 0, -1, true},
        {"event loop ends with 3", true, HXS_NO_PROBLEM, 3, 0, false},
    };
    for (const Case& c : cases) {
        QString shown;
        // The answer is arranged before the run, because a message box shown inside runProgram
        // holds up this thread until something closes it.
        if (c.message)
            apptest::answerNextMessageBox(QMessageBox::Ok, &shown);
        SProgramSteps steps;
        steps.beginLog = [&c]() { return c.logStarts && beginLog(QStringLiteral("test")); };
        steps.startUp = [&c]() {
            // QCoreApplication::exit has no effect before the loop runs, so the zero timer puts
            // the call off until the loop handles its first events.
            if (c.startUp == HXS_NO_PROBLEM)
                QTimer::singleShot(0, [&c]() { QCoreApplication::exit(c.loopCode); });
            return c.startUp;
        };
        EXPECT_EQ(runProgram(getApp(), steps), c.exitCode) << c.name;
        if (c.message) {
            EXPECT_TRUE(shown.contains(QLatin1String("Unable to allocate memory"))) << c.name << ": " << shown.toStdString();
        }
        EXPECT_EQ(getLogObject(), nullptr) << c.name << ": the log is closed last";
    }
}
