/*
 * Opens a long process of the result kind on the status bar, lets tomoProgressStep() move its line
 * on and report an abort, and closes it once through finish().
 */
#include "tomopalette/TomoProgress.h"

#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>

namespace {

/// The long-process kind of the result operations.
constexpr auto kResultKind = static_cast<tag_eLongProcessTypes>(1);

} // namespace

bool tomoProgressStep(const QString& strText, int nStep, int nTotal)
{
    bool bAborted = false;
    CHXProcess::setProcessMessage(strText, nStep, nTotal, &bAborted);
    return !bAborted;
}

CTomoResultProgress::CTomoResultProgress(const QString& strText, int nSteps, bool bAbortable) : m_oThread(strText)
{
    CHXProcess::startLongProcess(nSteps, kResultKind, bAbortable, QStringLiteral("Aborting..."));
    // Serves pending events before the thread starts.
    hxtoolkit::processEvents();
    m_oThread.start(QThread::InheritPriority);
}

CTomoResultProgress::~CTomoResultProgress()
{
    finish(QString(), 0);
}

void CTomoResultProgress::finish(const QString& strMessage, int nShownMs)
{
    // The destructor calls finish() as well, so after an explicit call this keeps the process from
    // being ended twice.
    if (m_bEnded)
        return;
    m_bEnded = true;
    m_oThread.stop();
    if (strMessage.isEmpty())
        CHXProcess::endLongProcess(kResultKind);
    else
        CHXProcess::endLongProcess(strMessage, nShownMs, kResultKind);
}
