// The fluorescence analysis's run on its own thread serves no events there: what is queued for
// objects of that thread (a solver's helpers made during the run) is not delivered in the middle
// of the run by the analysis.

#include "GeneratedFluoSequence.h"

#include "analysis/CQTOMAnalysis.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

/// Counts the events it is given.
class EventProbe : public QObject {
public:
    std::atomic<int> delivered{0};

protected:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::User) {
            ++delivered;
            return true;
        }
        return QObject::event(pEvent);
    }
};

/// A solver that queues one event for an object of the run's thread when its parameters are set
/// up, and notes at the mapping whether the event was delivered in between; the mapping fails, so
/// the run ends there.
class QueuingSolver : public ReconstructionBase {
public:
    void init() override {}
    bool setupGUIParamsters() override
    {
        m_pProbe = std::make_unique<EventProbe>();
        QCoreApplication::postEvent(m_pProbe.get(), new QEvent(QEvent::User));
        return true;
    }
    bool mapPhotonDensity() override
    {
        bMapped = true;
        nDeliveredBeforeMapping = m_pProbe ? m_pProbe->delivered.load() : -1;
        // Gone with its queued event on the thread it lives on.
        m_pProbe.reset();
        return false;
    }

    bool bMapped = false;
    int nDeliveredBeforeMapping = -1;

private:
    std::unique_ptr<EventProbe> m_pProbe;
};

} // namespace

TEST(QTOMAnalysisThread, Run_ServesNoEventsOfItsThread)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    hxtest::OpenedSequence oSequence;
    QString strFolder;
    ASSERT_NO_FATAL_FAILURE(fluotest::openGeneratedSequence(oDir.path(), QStringLiteral("QTOMThread"),
                                                            hxacqgen::FluorescenceTomographySpec(), oSequence, strFolder));
    C3DMesh* pMesh = oSequence.pSequence->get3DMesh();
    ASSERT_NE(pMesh, nullptr);

    QueuingSolver oSolver;
    CQTOMAnalysis oAnalysis;
    oAnalysis.setup3DreconPointer(&oSolver);
    bool bResult = true;
    std::unique_ptr<QThread> pRun(QThread::create([&] { bResult = oAnalysis.doReconstruction(pMesh); }));
    hxtoolkit::publishWorkerEnd(*pRun);
    pRun->start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(*pRun, QStringLiteral("Test: the worker"), 60000));

    ASSERT_TRUE(oSolver.bMapped) << "the run did not reach the mapping";
    EXPECT_EQ(oSolver.nDeliveredBeforeMapping, 0) << "the run served its thread's events";
    EXPECT_FALSE(bResult);
}
