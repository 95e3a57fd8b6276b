// The kinetic profile: each luminescent frame's peak against its time, computed on a worker
// thread while the GUI thread polls, reports progress and lets the user abort.

#include "hxcore/windows/HXSImageWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxcore/windows/KineticProfileDataThread.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPointer>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

int CHXSImageWindow::savedStartFrame()
{
    int nSavedStart = 0;
    if (m_pDataset->getClickInfo()->getValue(QStringLiteral("Kinetic Info"), QStringLiteral("Saved Start Frame"),
                                             &nSavedStart)
        != HXS_NO_PROBLEM)
        nSavedStart = 0;
    // A failed read counts as a start frame of 0, whatever the call left in the variable.
    return nSavedStart;
}

// Adds the peak of one frame to the profile. The minimum and maximum are worked out before the
// mutex is taken, so readers wait only for the insertion. The map is keyed by time, so a frame
// added again replaces its earlier point instead of adding a second one.
bool CHXSImageWindow::addTimePoint(int nIndex, CILImage* pImage)
{
    if (nIndex < 0 || !pImage)
        return false;
    double dMin = 0.0, dMax = 0.0, dMean = 0.0;
    pImage->getMinMax(dMin, dMax, dMean);
    const float fTime = HXSWindowRules::kineticFrameTime(nIndex, m_nProfileSavedStart, m_nProfilePeriod);
    QMutexLocker lock(&m_oProfileMutex);
    m_mapKineticProfile.insert(fTime, float(dMax));
    return true;
}

int CHXSImageWindow::kineticProfileSize()
{
    QMutexLocker lock(&m_oProfileMutex);
    return m_mapKineticProfile.count();
}

QMap<float, float> CHXSImageWindow::getKineticLinePlot()
{
    // The caller gets its own copy, taken under the mutex; points the worker adds later do not
    // appear in it.
    QMutexLocker lock(&m_oProfileMutex);
    return m_mapKineticProfile;
}

void CHXSImageWindow::clearKineticPlotData()
{
    QMutexLocker lock(&m_oProfileMutex);
    m_mapKineticProfile.clear();
}

bool CHXSImageWindow::isKineticProfileCalculationInProcess()
{
    return m_pDataset && m_pDataset->IsKineticData() && m_pProfileThread && m_pProfileThread->isRunning();
}

// Runs the worker to its end while serving events, so other handlers of this window can run before
// it returns. True means the worker ended without a stop. False covers data that is not kinetic, a
// refused or postponed request, and an abort.
bool CHXSImageWindow::generateKineticPlot(bool bReload, CHXSProgressBar* pProgressBar)
{
    if (!m_pDataset->IsKineticData())
        return false;
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY)) {
        // A running profile or general process, or a process that is already ending, gives way: it
        // is aborted if need be and this request is tried again 10 ms later. Any other long
        // process wins, and the request is dropped with a log entry.
        if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_KINETIC_PROFILE | HXS_LONGPROCESS_GENERAL)
            || CHXProcess::isProcessEnding()) {
            if (!CHXProcess::isProcessEnding())
                CHXProcess::abortProcess();
            // The flag tells a request made without a bar from one whose bar was deleted during
            // the wait; the second kind is dropped. Passing this as the timer's context cancels
            // the retry if the window is destroyed first.
            QPointer<CHXSProgressBar> pBar(pProgressBar);
            const bool bHadBar = pProgressBar != nullptr;
            QTimer::singleShot(10, this, [this, bReload, pBar, bHadBar]() {
                if (bHadBar && !pBar)
                    return;
                // The request that asked for the profile held the user's input and closing back
                // while it worked; the profile computed now, from the event loop, holds them as
                // that request did, on every way out.
                const bool bWasDisabled = CHXProcess::getDisableUserInteraction();
                CHXProcess::disableUserInteraction(true);
                const auto oInputBack =
                    qScopeGuard([bWasDisabled] { CHXProcess::disableUserInteraction(bWasDisabled); });
                const hxtoolkit::CloseBlock oBlock;
                // The retry passes the same checks again, so while the old process is still ending
                // it is put off by another 10 ms each time.
                generateKineticPlot(bReload, pBar.data());
            });
            return false;
        }
        postLogEntry(QStringLiteral("Unable to proceed with kinetic line profile calculation as another long process is "
                                    "in progress"),
                     2);
        return false;
    }
    setPreviewButtonOn(false, false);
    setDisableKineticControls(true);

    // These members are a snapshot for the worker and are set before it starts. addTimePoint reads
    // the saved start and the period without the mutex, so they must not change while the thread
    // runs.
    const SKineticDataInfo info = m_pDataset->getKineticDataInfo();
    m_nProfileSpanStart = info.iSpanFirst;
    m_nProfileSpanFrames = m_pDataset->getTotalKineticFrames(true);
    m_bProfileOverlay = isKineticOverlay();
    m_nProfilePeriod = m_pDataset->getKineticFrequency();
    m_nProfileSavedStart = savedStartFrame();
    if (!m_pProfileThread)
        m_pProfileThread = new CKineticProfileDataThread(this);
    int nStart = 0;
    if (bReload) {
        clearKineticPlotData();
    } else {
        // Without a reload the stored points are kept, and the resume frame is worked out from the
        // earliest and latest stored times. An empty profile starts at frame 0.
        const QMap<float, float> profile = getKineticLinePlot();
        if (!profile.isEmpty())
            nStart = HXSWindowRules::kineticProfileResumeFrame(profile.firstKey(), profile.lastKey(), m_nProfilePeriod,
                                                               info.iSpanFirst, info.iSpanLast);
    }
    m_pProfileThread->startFrame(nStart);

    const int nSteps = m_pDataset->getTotalLuminKineticFrames(true);
    // The process has to be registered before the polling loop, which treats its absence as a
    // request to stop.
    CHXProcess::startLongProcess(nSteps, HXS_LONGPROCESS_KINETIC_PROFILE, pProgressBar == nullptr,
                                 QStringLiteral("Calculating Kinetic profile..."));
    m_pProfileThread->start(QThread::InheritPriority);

    // A resumed profile already holds points, and progress counts only the new ones: 40 stored at
    // the start and 65 now make 25 done.
    const int nInitial = kineticProfileSize();
    const QString strClickNumber = m_pDataset->getClickNumber();
    if (!pProgressBar)
        CHXProcess::setProcessMessage(QStringLiteral("  Generating kinetic profile for %3 [%1 of %2].")
                                          .arg(0)
                                          .arg(nSteps)
                                          .arg(strClickNumber),
                                      nInitial, nullptr);
    // Serving events can delete the bar, so from here on it is reached only through the guarded
    // pointer.
    QPointer<CHXSProgressBar> pBar(pProgressBar);
    QElapsedTimer oStopwatch;
    oStopwatch.start();
    bool bFirst = true;
    bool bStop = false;
    // A nested request may replace or delete the thread: the member is read on every pass.
    while (m_pProfileThread && m_pProfileThread->isRunning() && !bStop) {
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::All, 20);
        QThread::msleep(2);
        // A bar that was closed or hidden counts as the user's wish to abort.
        if (pProgressBar && (!pBar || !pBar->isVisible()))
            CHXProcess::abortProcess();
        // The process can also be ended from elsewhere, for example when another window aborts its
        // own profile, and that stops this run as well.
        if (CHXProcess::isProcessAborted() || !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_KINETIC_PROFILE)) {
            bStop = true;
            continue;
        }
        // The first pass reports at once, later ones only after more than 2.5 seconds, which keeps
        // plot refreshes rare.
        if (bFirst || oStopwatch.elapsed() > 2500) {
            bFirst = false;
            emit signalRefreshKineticPlotData();
            const int nDone = kineticProfileSize() - nInitial;
            if (pBar)
                pBar->setProgress(nSteps > 0 ? nDone * 100 / nSteps : 100);
            else
                CHXProcess::setProcessMessage(QStringLiteral("Generating kinetic profile for %3 [%1 of %2].")
                                                  .arg(nDone)
                                                  .arg(nSteps)
                                                  .arg(strClickNumber),
                                              kineticProfileSize(), nullptr);
            oStopwatch.restart();
        }
    }
    closeKineticProfileCalcThread(bStop);
    // Remembered for getKineticPlotData, which would otherwise find too few points and start the
    // calculation again right after the user stopped it.
    m_bProfileAborted = bStop;
    emit signalRefreshKineticPlotData();
    CHXProcess::endLongProcess(QString(), 1000, HXS_LONGPROCESS_KINETIC_PROFILE);
    m_pDataset->displayKineticFrame(m_pDataset->currentLuminKineticFrame() + 1);
    setDisableKineticControls(false);
    return !bStop;
}

// Stops this window's worker if it is running and deletes it. With bAborted set it also stops the
// workers of all other loaded kinetic datasets' windows and ends the shared long process.
void CHXSImageWindow::closeKineticProfileCalcThread(bool bAborted)
{
    if (m_pProfileThread) {
        if (bAborted || m_pProfileThread->isRunning()) {
            m_pProfileThread->requestStop();
            // Waits in slices of 5 ms and serves events in between, so the GUI stays responsive
            // until the worker has noticed the request.
            while (m_pProfileThread->isRunning()) {
                hxtoolkit::processEvents(hxtoolkit::ServedEvents::All, 20);
                m_pProfileThread->wait(5);
            }
        }
        hxtoolkit::acceptIfEnded(*m_pProfileThread);
        // The thread is deleted only once it has stopped, as destroying a running QThread is
        // fatal. The null pointer ends the polling loop in generateKineticPlot and lets the next
        // request create a new thread.
        delete m_pProfileThread;
        m_pProfileThread = nullptr;
    }
    if (!bAborted)
        return;
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : lstDatasets) {
        if (!pDataset || !pDataset->IsKineticData())
            continue;
        CHXSImageWindow* pWindow = getImageWindow(pDataset);
        // The other windows are closed with false, which still stops a running worker but returns
        // before this loop, so the windows do not call each other in turn.
        if (pWindow && pWindow != this && pWindow->isKineticProfileCalculationInProcess())
            pWindow->closeKineticProfileCalcThread(false);
    }
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_KINETIC_PROFILE))
        CHXProcess::endLongProcess(QString(), 1000, HXS_LONGPROCESS_KINETIC_PROFILE);
}

// Hands out the profile as two vectors, either of which may be declined with null. With bUpdate
// set it may first calculate the profile and so block until that ends. The result is false only
// when the filter reports failure, and the values are handed out even then.
bool CHXSImageWindow::getKineticPlotData(QVector<float>* pMaxValues, QVector<float>* pTimeValues, bool bUpdate,
                                         bool bFilteredPlot)
{
    if (bUpdate && !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_KINETIC_PROFILE)) {
        // The profile is made again while it holds fewer points than the dataset's file has
        // frames (half of them in an overlay dataset, whose odd frames are photographs).
        const int nSize = kineticProfileSize();
        // An empty profile is made from scratch, even after an abort. A partial one is resumed
        // unless it was aborted: an overlay file of 120 frames calls for 60 points, so 45 points
        // lead to another run.
        if (nSize == 0) {
            generateKineticPlot(true);
        } else if (!m_bProfileAborted) {
            const CDicomImporter* pFile = m_pDataset->getDicomImporter();
            int nFileFrames = pFile ? pFile->getTotalFrames() : 0;
            if (m_pDataset->isKineticOverlayDataset())
                nFileFrames /= 2;
            if (nSize < nFileFrames)
                generateKineticPlot(false);
        }
    }
    // The abort holds back one call only. With the flag cleared here, the next update may resume
    // the partial profile.
    if (m_bProfileAborted) {
        m_bProfileAborted = false;
        m_pDataset->displayKineticFrame(m_pDataset->currentLuminKineticFrame() + 1);
    }
    // Peaks and times come from one copy and both follow the map's ascending keys, so equal
    // indexes belong to the same frame even if the worker adds points meanwhile.
    const QMap<float, float> profile = getKineticLinePlot();
    QVector<float> vecPeaks = profile.values().toVector();
    if (pTimeValues)
        *pTimeValues = profile.keys().toVector();
    if (!bFilteredPlot) {
        if (pMaxValues)
            *pMaxValues = vecPeaks;
        return true;
    }
    // The filter works on the local vector, so the stored profile keeps its unfiltered peaks.
    const bool bOk = HXSWindowRules::filterKineticPeaks(vecPeaks);
    if (pMaxValues)
        *pMaxValues = vecPeaks;
    return bOk;
}

// Turns the start and end spin box values into times for the plot's reference marks; a missing box
// counts as 1. The result tells whether the edit button is checked, not whether the times were
// filled in.
bool CHXSImageWindow::getKineticPlotReferencePoints(float* pLowerRef, float* pUpperRef)
{
    const bool bOverlay = isKineticOverlay();
    const int nSavedStart = savedStartFrame();
    const int nPeriod = m_pDataset->getKineticFrequency();
    if (pLowerRef)
        *pLowerRef = HXSWindowRules::kineticTimePointTime(m_pStartSpinBox ? m_pStartSpinBox->value() : 1, bOverlay,
                                                          nSavedStart, nPeriod);
    if (pUpperRef)
        *pUpperRef = HXSWindowRules::kineticTimePointTime(m_pEndSpinBox ? m_pEndSpinBox->value() : 1, bOverlay,
                                                          nSavedStart, nPeriod);
    return m_pEditButton && m_pEditButton->isChecked();
}

void CHXSImageWindow::refreshKineticPlotView()
{
    if (kineticProfileSize() > 0)
        emit signalRefreshKineticWnd();
}
