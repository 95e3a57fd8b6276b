#pragma once
/// \brief The program's entry and exit: the application pointer, `runProgram` and `closeDown`.
///
/// `main` makes the one application object, stores it with setApp and hands it to runProgram,
/// which ends a second start at once, starts the activity log, runs the start-up and the event
/// loop and turns the outcome into the exit code through closeDown, the single way out: it shows
/// the message of a failure status and always closes the activity log last.

#include "hxformats/common/HXSTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

class CHXSApplication;

/// The application object; null before main has stored it.
CHXSApplication* getApp();
void setApp(CHXSApplication* pApp);

/// Shows the standard message of a non-zero status (no parent), closes the activity log and
/// gives 0 for status 0, else -1.
int closeDown(ESTATUS eStatus);

/// Everything after the application object exists: the single-instance test, the log, the
/// resources, the start-up and the event loop. The program's exit code.
int runProgram(CHXSApplication* pApp);
/// Steps of runProgram that tests replace: the log's start and the application's start-up.
struct SProgramSteps {
    std::function<bool()> beginLog;
    std::function<ESTATUS()> startUp;
};
/// runProgram with the given steps; an empty step is the program's own.
int runProgram(CHXSApplication* pApp, const SProgramSteps& oSteps);

