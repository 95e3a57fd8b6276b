/*
 * Reads the frames of a window's kinetic span one after another and hands those that hold data to
 * the window as time points. The span, period and overlay settings are copied from the window
 * before the first frame, so a change made there later does not reach a run in progress. Frames
 * already plotted are recognised by their computed time, not by their index.
 */
#include "hxcore/windows/KineticProfileDataThread.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/thread/ThreadOrder.h"

CKineticProfileDataThread::CKineticProfileDataThread(CHXSImageWindow* pWindow)
    : m_pWindow(pWindow)
{
    hxtoolkit::publishWorkerEnd(*this);
}

CKineticProfileDataThread::~CKineticProfileDataThread() = default;

void CKineticProfileDataThread::run()
{
    CHXSDataset* pDataset = m_pWindow ? m_pWindow->getDataset() : nullptr;
    if (!pDataset)
        return;
    const int n = m_pWindow->m_nProfileSpanFrames;
    const bool bOverlay = m_pWindow->m_bProfileOverlay;
    const int nSpanStart = m_pWindow->m_nProfileSpanStart;
    const int nPeriod = m_pWindow->m_nProfilePeriod;
    const int nSavedStart = m_pWindow->m_nProfileSavedStart;
    for (int i = m_nStartFrame; i < n; ++i) {
        // Overlay mode takes even offsets only: from start frame 0 with n = 5, offsets 0, 2 and 4.
        if (bOverlay && (i % 2) != 0)
            continue;
        const int nIndex = nSpanStart + i;
        if (m_pWindow->getKineticLinePlot().contains(HXSWindowRules::kineticFrameTime(nIndex, nSavedStart, nPeriod)))
            continue;
        CILImage oFrame;
        pDataset->getKineticFrame(&oFrame, HXS_IMAGE_LUMINESCENT, nIndex, false);
        // A frame that cannot be read adds no point; the frames after it are still plotted.
        if (oFrame.hasData())
            m_pWindow->addTimePoint(nIndex, &oFrame);
        if (m_bStop.load())
            return;
    }
}
