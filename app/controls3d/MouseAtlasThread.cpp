/*
 * Runs the atlas registration on a worker thread and hands its result over in a second step. The
 * run takes surface, atlas path and organs from the scene manager and collects fitted vertices
 * without changing the organs. applyFit then writes them into the scene, provided the exit status
 * is 0, and so belongs after the end of the run.
 */
#include "controls3d/MouseAtlasThread.h"

#include "controls3d/HXS3DControlsRules.h"
#include "controls3d/MouseAtlasFit.h"

#include "vtnt/vtnt_stopwatch.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QMutexLocker>

#include <exception>

namespace {

/// Log types: information shown in the status bar, and error.
constexpr long kLogStatus = 16;
constexpr long kLogError = 3;

/// Thrown between steps when the caller asked the fit to stop.
struct FitStopped {};

} // namespace

CMouseAtlasFitThread::CMouseAtlasFitThread(C3DSGManager* pManager) : QThread(nullptr), m_pManager(pManager)
{
    hxtoolkit::publishWorkerEnd(*this);
}

CMouseAtlasFitThread::~CMouseAtlasFitThread()
{
    // The fit reads the scene of its manager: it ends before the thread object goes.
    requestStop();
    hxtoolkit::finishWorker(*this, QStringLiteral("Organ atlas fit"));
}

void CMouseAtlasFitThread::setStatus(const QString& strText)
{
    // Without a progress object the text is not logged either.
    if (!m_pProgress)
        return;
    const QString strMessage = QStringLiteral("Mouse atlas fit: ") + strText;
    m_pProgress->setStatusMessage(strMessage);
    controls3d::logActivity(strText, kLogStatus);
}

void CMouseAtlasFitThread::run()
{
    C3DMesh oTarget{QString()};
    std::vector<double> vOffset;
    IA3D::CMouseAtlasFit oFit;
    oFit.SetRigidRegistration(m_bRigid);
    // Preset to failure, so that every early return, stop or exception below leaves a non-zero
    // status and applyFit refuses the result.
    m_nExitStatus = 73;
    m_vFitted.clear();
    VTNT::Stopwatch oWatch;
    oWatch.start();
    // Stopping takes effect between steps and between organs; a step already running is finished
    // first. The exception also releases the mutex on its way out.
    auto checkStop = [this]() {
        if (isStopRequested())
            throw FitStopped();
    };
    try {
        C3DMesh* pSurface = m_pManager ? m_pManager->get3DMesh() : nullptr;
        if (pSurface && pSurface->isValid()) {
            setStatus(QStringLiteral("Creating the polynomial mesh representation for the target mesh..."));
            if (!oFit.GetPolynomialFittedTarget(*pSurface, oTarget, vOffset))
                return;
            checkStop();
            const QString strAtlas = pSurface->getOrganDBName();
            setStatus(QStringLiteral("Setting polynomial fitted atlas..."));
            if (!oFit.SetPolynomialFittedAtlas(strAtlas, m_pTransformation))
                return;
            checkStop();
            setStatus(QStringLiteral("Finding fit..."));
            oFit.FindFit(oTarget, vOffset, m_pTransformation);
            checkStop();
            setStatus(QStringLiteral("Fitting organs..."));
            // Held until all organs are fitted; applyFit takes the same mutex before it changes
            // their vertices.
            QMutexLocker oLock(&m_oMutex);
            const QList<C3DMesh*> lstOrgans = m_pManager ? m_pManager->getLoadedOrgans() : QList<C3DMesh*>();
            if (lstOrgans.isEmpty()) {
                // Tells "no organs loaded" apart from the general 73.
                m_nExitStatus = 75;
                return;
            }
            for (C3DMesh* pOrgan : lstOrgans) {
                checkStop();
                std::vector<Coord3d> vPoints;
                oFit.FitOrgan(*pOrgan, vPoints, m_pTransformation);
                // QPointer becomes null when the organ is deleted, so applyFit can skip it.
                m_vFitted.emplace_back(QPointer<C3DMesh>(pOrgan), std::move(vPoints));
            }
            // Set after the last organ, so a partly fitted list never counts as success.
            m_nExitStatus = 0;
        }
    } catch (const FitStopped&) {
        m_vFitted.clear();
    } catch (...) {
        m_vFitted.clear();
        controls3d::logActivity(
            QStringLiteral("Registration failed. Either mouse surface or mouse atlas has invalid data..."), kLogError);
    }
    // Also reached after a stop or a failure, but not after the early returns above.
    const double dSeconds = oWatch.stop();
    setStatus(QStringLiteral("duration of atlas registration: ") + QString::asprintf("%.2f ", dSeconds));
}

bool CMouseAtlasFitThread::applyFit()
{
    if (m_nExitStatus != 0 || m_vFitted.empty())
        return false;
    QMutexLocker oLock(&m_oMutex);
    for (auto& oEntry : m_vFitted)
        if (C3DMesh* pOrgan = oEntry.first.data())
            pOrgan->setVertexInfo(oEntry.second);
    // Emptying the list makes a second call return false instead of applying the same fit again.
    m_vFitted.clear();
    setStatus(QStringLiteral("Resetting existing transformations..."));
    if (m_pManager)
        m_pManager->resetOrganTransformation();
    return true;
}
