// The unmixing palette's run bracket: an unmixing or a PCA runs on the engine's thread while the
// palette is disabled, a cancellable long process is shown and a local event loop waits for the
// thread; afterwards the result or the error is shown.

#include "palette/CHXSSpumVyrePalette.h"

#include "engine/CHXSSpumVyre.h"
#include "engine/SpumVyreLog_p.h"
#include "windows/SpumVyrePCAWnd.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

using hxtoolkit::CloseBlock;

/// The progress thread of one run: handed to the engine while it lives; on every exit the
/// engine's pointer is cleared before the thread is stopped and deleted.
class RunProgress {
public:
    // Hands the engine a raw pointer to the progress object this class owns. The engine must
    // therefore outlive the RunProgress, whose destructor writes to it again.
    RunProgress(CHXSSpumVyre* pEngine, const QString& strText)
        : m_pEngine(pEngine), m_pProgress(std::make_unique<CAutoProgressUpdate>(strText))
    {
        m_pEngine->m_pProgress = m_pProgress.get();
    }
    // The body runs before the members are destroyed, so the unique_ptr deletes the object only
    // after the engine's pointer is null and stop() has returned.
    ~RunProgress()
    {
        m_pEngine->m_pProgress = nullptr;
        m_pProgress->stop();
    }
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;
    void start() { m_pProgress->start(); }
    // The run methods call this before the scope ends, and the destructor then stops the same
    // object again, so CAutoProgressUpdate::stop() has to tolerate a second call.
    void stop() { m_pProgress->stop(); }

private:
    CHXSSpumVyre* m_pEngine;
    std::unique_ptr<CAutoProgressUpdate> m_pProgress;
};

} // namespace

// Returns false only for a stopped run. A run that ended with an engine error still returns true,
// so callers must check hasError() themselves. The engine pointer is used without a null check;
// both callers test it first.
bool CHXSSpumVyrePalette::runEngineThread(const QString& strAbortText)
{
    CHXSSpumVyre* pEngine = m_pSpumVyre;
    QEventLoop oLoop;
    bool bAborted = false;
    // Connected before start() so that a very short run cannot finish unnoticed. The signal comes
    // from the worker thread, so quit() is queued to the loop and still takes effect if it is
    // posted just before exec().
    connect(pEngine, &QThread::finished, &oLoop, &QEventLoop::quit);
    QTimer oPoll;
    // An abort is noticed at the next tick: one made 120 ms into the run is seen at about 150 ms.
    // bAborted limits the stop request to one per run.
    oPoll.setInterval(50);
    connect(&oPoll, &QTimer::timeout, &oLoop, [&]() {
        if (!bAborted && CHXProcess::isProcessAborted()) {
            bAborted = true;
            pEngine->requestStop();  // the engine's stop flag: it returns at its next safe point
        }
    });
    pEngine->start(QThread::InheritPriority);
    oPoll.start();
    // A thread that has already finished skips the loop.
    if (pEngine->isRunning() || !pEngine->isFinished())
        oLoop.exec();
    oPoll.stop();
    hxtoolkit::finishWorker(*pEngine, QStringLiteral("Spectral unmixing"));
    // An abort wins even if the engine completed its work before seeing the flag.
    // isStopRequested() also covers a stop that did not come from the poll above.
    if (bAborted || pEngine->isStopRequested()) {
        pEngine->setStatus(strAbortText, hxunmix::LogStatus);
        return false;
    }
    return true;
}

void CHXSSpumVyrePalette::onRunUnmixing()
{
    // The local event loop keeps delivering events during a run, so this slot can be entered
    // again. The flag is shared with onRunPCA(), and each exit after it is set must clear it.
    if (!m_pSpumVyre || m_bRunning)
        return;
    if (!askToSaveResults(true)) {
        CHXSMessageBox::setCancelClicked(false);
        return;
    }
    // The run replaces the result the rows describe; that result is not saved.
    m_pSPUnResultsLV->clear();
    setShownResultName(QString());
    CHXSSpumVyre* pEngine = m_pSpumVyre;
    m_bRunning = true;
    setEnabled(false);
    // The two-argument arg() replaces both markers in one pass, so a "%1" inside the unmixing type
    // or sequence ID is left as it is.
    const QString strText =
        tr("Starting %1 for sequence [%2]...?").arg(pEngine->getUnmixingTypeStr(), pEngine->getSequenceID());
    const CloseBlock oCloseBlock(QStringLiteral("the spectral unmixing"));
    {
        // This inner scope ends before the final endLongProcess(), so on success the engine's
        // progress pointer is already cleared by then.
        RunProgress oProgress(pEngine, strText);
        CHXProcess::startLongProcess(0, HXS_LONGPROCESS_SPECTRAL_PCA, true, QStringLiteral("Aborting..."));
        emit restoreWindows(false);
        oProgress.start();
        const bool bFinished = runEngineThread(QStringLiteral("unmixing aborted by user."));
        if (!bFinished) {
            oProgress.stop();
            CHXProcess::endLongProcess(HXS_LONGPROCESS_SPECTRAL_PCA);
            CHXProcess::disableUserInteraction(false);
            setEnabled(true);
            m_bSequenceValid = true;
            m_bValidityKnown = true;
            m_bRunning = false;
            emit updateValidity(this, true);
            emit restoreWindows(true);
            return;
        }
        setEnabled(true);
        emit restoreWindows(true);
        pEngine->updateConsoleWndCherenkovUIStatus();
        // Tested after the abort branch, so a stopped run is reported as aborted even if the
        // engine also holds an error.
        if (pEngine->hasError()) {
            pEngine->setStatus(pEngine->getErrorMsg(), hxunmix::LogError);
            oProgress.stop();
            CHXProcess::endLongProcess(HXS_LONGPROCESS_SPECTRAL_PCA);
            m_bRunning = false;
            return;
        }
        pEngine->updateUIWithUnmixingSpectra();
        pEngine->updateUIWithUnmixingResults(true);
        pEngine->recordCherenkovSettingForSucessfulSpum();
        oProgress.stop();
    }
    CHXProcess::endLongProcess(HXS_LONGPROCESS_SPECTRAL_PCA);
    setResultModified(true);
    refillSavedResults(pEngine->getSequenceID());
    updateResults();
    tabWidget1->setCurrentIndex(1);
    // Read after refillSavedResults() and updateResults(), so it picks up the selection they leave
    // behind.
    m_strDefaultResultName = m_pSavedResultsCB->currentText();
    m_bSequenceValid = true;
    m_bValidityKnown = true;
    m_bRunning = false;
    emit updateValidity(this, true);
}

// Unlike onRunUnmixing(), this neither asks to save nor clears the result rows, because a PCA
// leaves the shown unmixing result in place.
void CHXSSpumVyrePalette::onRunPCA()
{
    if (!m_pSpumVyre || m_bRunning)
        return;
    CHXSSpumVyre* pEngine = m_pSpumVyre;
    m_bRunning = true;
    setEnabled(false);
    const QString strText =
        tr("Starting %1 for sequence [%2]...?").arg(pEngine->getUnmixingTypeStr(), pEngine->getSequenceID());
    const CloseBlock oCloseBlock;
    // Carries the outcome out of the scope below, so the window opens only once the progress
    // object is gone and the palette is enabled again.
    bool bShow = false;
    {
        RunProgress oProgress(pEngine, strText);
        CHXProcess::startLongProcess(0, HXS_LONGPROCESS_SPECTRAL_PCA, true, QStringLiteral("Aborting..."));
        oProgress.start();
        const bool bFinished = runEngineThread(QStringLiteral("PCA aborted by user."));
        oProgress.stop();
        CHXProcess::endLongProcess(HXS_LONGPROCESS_SPECTRAL_PCA);
        setEnabled(true);
        if (!bFinished) {
            CHXProcess::disableUserInteraction(false);
            m_bSequenceValid = true;
            m_bValidityKnown = true;
            m_bRunning = false;
            emit updateValidity(this, true);
            return;
        }
        if (pEngine->hasError())
            pEngine->setStatus(pEngine->getErrorMsg(), hxunmix::LogError);
        else
            bShow = true;
    }
    // Cleared before exec(), so the guard does not stay set for as long as the result window is
    // open.
    m_bRunning = false;
    if (!bShow)
        return;
    SpumVyrePCAWnd oWindow(nullptr, nullptr, true, Qt::WindowFlags());
    VTNT::Vector<double> vLatent = pEngine->m_vPCALatent;
    oWindow.setVariance(vLatent);
    oWindow.exec();
    m_bSequenceValid = true;
    m_bValidityKnown = true;
    emit updateValidity(this, true);
}
