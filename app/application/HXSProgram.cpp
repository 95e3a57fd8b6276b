/*
 * Holds the application pointer and runs the program from the single-instance test to the exit
 * code. The paths out of runProgram end in closeDown, which reports a failure, closes the log and
 * gives the instance lock back. setApp must have stored the pointer before closeDown can release
 * that lock.
 */
#include "application/HXSProgram.h"

#include "application/HXSApplication.h"

#include "hxcore/numeric/BlasInfo.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QString>

namespace {
CHXSApplication* appPtr = nullptr;
}

CHXSApplication* getApp()
{
    return appPtr;
}

void setApp(CHXSApplication* pApp)
{
    appPtr = pApp;
}

int closeDown(ESTATUS eStatus)
{
    int nResult = 0;
    if (eStatus != HXS_NO_PROBLEM) {
        CHXSErrorHandler::errorMessage(nullptr, eStatus, QString());
        nResult = -1;
    }
    closeLog();
    // The application object is never destroyed; the single-instance lock is given back here.
    if (appPtr)
        appPtr->releaseInstance();
    return nResult;
}

int runProgram(CHXSApplication* pApp)
{
    return runProgram(pApp, SProgramSteps());
}

int runProgram(CHXSApplication* pApp, const SProgramSteps& oSteps)
{
    // A second start only asks the running instance to show itself and ends with 0; it never
    // begins a log or initializes.
    if (pApp->isRunning()) {
        pApp->sendMessage(QStringLiteral("activatewindow"), 5000);
        return closeDown(HXS_NO_PROBLEM);
    }
    pApp->initialize(true);
    const bool bLogStarted = oSteps.beginLog ? oSteps.beginLog() : beginLog(CHXPreference::getVerString());
    if (!bLogStarted)
        return closeDown(HXS_OUT_OF_MEMORY);
    postLogEntry(hxcore::blasDescription(), 1);
    Q_INIT_RESOURCE(IconResource);
    const ESTATUS eStatus = oSteps.startUp ? oSteps.startUp() : pApp->initInstance();
    // A quiet end is a wanted exit, so it is mapped to status 0: no message, and exit code 0
    // instead of -1.
    if (eStatus == HXS_QUIET_END)
        return closeDown(HXS_NO_PROBLEM);
    if (eStatus != HXS_NO_PROBLEM)
        return closeDown(eStatus);
    QApplication::exec();
    return closeDown(HXS_NO_PROBLEM);
}
