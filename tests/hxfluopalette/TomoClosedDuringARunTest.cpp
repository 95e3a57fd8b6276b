// Both tomography palettes closed while a reconstruction runs on their analysis thread, for each
// of their solvers and at two moments of the run: as soon as the run started (the solver still
// asks the GUI thread for its parameters, its scene and its window) and once the solver ended its
// first pass. The close asks the run to stop and waits for it without serving events; it returns
// within the stop bound, the run has ended by then and reports no result, and nothing the close
// let go of is used afterwards (AddressSanitizer and ThreadSanitizer watch for that). The
// sequence window the run works on, closed in the middle of a pass, stays open until the run let
// go of it: the close returns at once and the run ends on its own.

#include "GeneratedFluoSequence.h"

#include "AnalysisTestSupport.h"
#include "HXTomographyGenerator.h"

#include "analysis/CBTOMAnalysis.h"
#include "analysis/CQTOMAnalysis.h"
#include "palette/CHXSQTOMPalette.h"
#include "palette/CHXSSLABTOMPalette.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtest/HeldAtLogEntry.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

enum class Palette { Fluorescence, Luminescence };

/// When in the run the palette closes.
enum class CloseMoment {
    RunStarted, ///< the first moment the analysis thread runs
    SecondPass, ///< once the solver has logged the end of its first pass
};

/// What closes.
enum class Closed { Palette, Window };

struct CloseCase {
    Palette palette;
    const char* solver;     ///< the method chosen in the palette
    const char* passLogged; ///< the start of the log entry the solver posts once a pass is done
    CloseMoment moment;
    Closed closed = Closed::Palette;
};

std::string caseName(const ::testing::TestParamInfo<CloseCase>& info)
{
    return std::string(info.param.palette == Palette::Fluorescence ? "QTOM_" : "BTOM_") + info.param.solver
        + (info.param.moment == CloseMoment::RunStarted ? "_RunStarted" : "_SecondPass")
        + (info.param.closed == Closed::Window ? "_WindowClosed" : "");
}

void PrintTo(const CloseCase& oCase, std::ostream* pOut)
{
    *pOut << (oCase.palette == Palette::Fluorescence ? "QTOM " : "BTOM ") << oCase.solver
          << (oCase.moment == CloseMoment::RunStarted ? ", run started" : ", second pass")
          << (oCase.closed == Closed::Window ? ", window closed" : "");
}

/// What the test does with either palette.
struct PaletteUnderTest {
    std::function<void()> run;            ///< starts the run and returns once it ended
    std::function<bool()> running;        ///< the analysis thread runs
    std::function<bool()> resultComputed; ///< the analysis holds a fresh result
    std::function<bool()> succeeded;      ///< the last run reported success
    std::function<void()> close;          ///< what the palette's destructor does first
    std::function<bool()> stopRequested;  ///< the analysis thread was asked to stop (any thread)
};

class TomoClosedDuringARun : public ::testing::TestWithParam<CloseCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oDir.isValid());
        m_pLog = std::make_unique<analysistest::LogEntries>();
        if (GetParam().palette == Palette::Fluorescence)
            ASSERT_NO_FATAL_FAILURE(openFluorescence());
        else
            ASSERT_NO_FATAL_FAILURE(openLuminescence());
    }

    void TearDown() override
    {
        if (m_pLumPalette && m_oSequence.pSequence)
            m_pLumPalette->onSequenceRemoved(m_oSequence.pSequence);
        m_pFluoPalette.reset();
        m_pLumPalette.reset();
        m_pLog.reset();
    }

    void openFluorescence()
    {
        QString strFolder;
        ASSERT_NO_FATAL_FAILURE(fluotest::openGeneratedSequence(m_oDir.path(), QStringLiteral("QTOMClosed"),
                                                                hxacqgen::FluorescenceTomographySpec(), m_oSequence,
                                                                strFolder));
        m_pFluoPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        CHXSQTOMPalette& palette = *m_pFluoPalette;
        palette.onSequenceAdded(m_oSequence.pSequence);
        palette.onSequenceChanged(m_oSequence.pSequence);
        QComboBox* pMethods = palette.m_QTOMmethod;
        const int nMethod = pMethods->findText(QLatin1String(GetParam().solver));
        ASSERT_NE(nMethod, -1);
        pMethods->setCurrentIndex(nMethod);
        ASSERT_NE(palette.currentSolver(), nullptr);
        ASSERT_EQ(palette.currentSolver()->m_strMethodName, QLatin1String(GetParam().solver));
        palette.m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
        m_oPalette.run = [&palette, this] {
            DataPreviewToReconParams oParams;
            m_bFluoSucceeded = palette.runReconstructionNow(oParams);
        };
        m_oPalette.running = [&palette] { return palette.m_oQTOMAnalysis.isRunning(); };
        m_oPalette.resultComputed = [&palette] { return palette.m_oQTOMAnalysis.m_bResultsComputed; };
        m_oPalette.succeeded = [this] { return m_bFluoSucceeded; };
        m_oPalette.close = [&palette] { palette.destroy(); };
        m_oPalette.stopRequested = [&palette] { return palette.m_oQTOMAnalysis.isInterruptionRequested(); };
    }

    void openLuminescence()
    {
        // The three views with a finer surface: more data, so that one pass takes a while.
        ASSERT_TRUE(hxtest::installProgramData());
        hxacqgen::TomographySpec oSpec = hxacqgen::withSideViews({});
        oSpec.dMeshStep = 1.25;
        const QString strFolder = hxacqgen::writeTomographySequence(m_oDir.path(), QStringLiteral("Mouse1_SEQ"), oSpec);
        ASSERT_FALSE(strFolder.isEmpty());
        ASSERT_EQ(m_oSequence.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
        CHXSSequenceDataset* pSequence = m_oSequence.pSequence;
        CHXSChildWindow::setActiveChildWnd(m_oSequence.pWindow);
        ASSERT_TRUE(pSequence->get3DMesh()->loadFromASCII(
            QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()));
        ASSERT_TRUE(pSequence->loadRegistrationMatrices(strFolder + QStringLiteral("/surface.xmh")));
        m_pLumPalette = std::make_unique<CHXSSLABTOMPalette>(nullptr, "", false, Qt::WindowFlags());
        CHXSSLABTOMPalette& palette = *m_pLumPalette;
        palette.loadPluginsFrom(QStringLiteral(HX_LUM_SOLVER_DIR));
        palette.m_eTestSaveAnswer = QMessageBox::No;
        palette.onSequenceAdded(pSequence);
        palette.onSequenceChanged(pSequence);
        palette.UpdateReconMethod(QLatin1String(GetParam().solver));
        ASSERT_NE(palette.getBTOMModule()->m_p3DRecon, nullptr);
        ASSERT_EQ(palette.getBTOMModule()->m_p3DRecon->m_strMethodName, QLatin1String(GetParam().solver));
        m_oPalette.run = [&palette] { palette.onClickRun(); };
        m_oPalette.running = [&palette] { return palette.getBTOMModule()->isRunning(); };
        m_oPalette.resultComputed = [&palette] { return palette.getBTOMModule()->m_bResultsComputed; };
        m_oPalette.succeeded = [&palette] {
            return palette.statusHint() == QLatin1String("BTOM reconstruction successful.");
        };
        m_oPalette.close = [&palette] { palette.destroy(); };
        m_oPalette.stopRequested = [&palette] { return palette.getBTOMModule()->isInterruptionRequested(); };
    }

    QTemporaryDir m_oDir;
    hxtest::OpenedSequence m_oSequence;
    std::unique_ptr<analysistest::LogEntries> m_pLog;
    std::unique_ptr<CHXSQTOMPalette> m_pFluoPalette;
    std::unique_ptr<CHXSSLABTOMPalette> m_pLumPalette;
    bool m_bFluoSucceeded = false;
    PaletteUnderTest m_oPalette;
};

} // namespace

TEST_P(TomoClosedDuringARun, Close_ReturnsWithinTheStopBoundWithTheRunEnded)
{
    const CloseCase& oCase = GetParam();
    analysistest::LogEntries& oLog = *m_pLog;
    const QPointer<CHXSSequenceWindow> pWindow(m_oSequence.pWindow);
    // The close comes from the run's own wait, which serves the GUI thread's events, as a close
    // by the user or by the program would.
    bool bRunningAtClose = false;
    qint64 nCloseMs = -1;
    int nEntriesAtClose = 0;
    const auto closeNow = [&]() {
        bRunningAtClose = m_oPalette.running();
        nEntriesAtClose = oLog.entries().size();
        QElapsedTimer oWatch;
        oWatch.start();
        if (oCase.closed == Closed::Window)
            pWindow->close();
        else
            m_oPalette.close();
        nCloseMs = oWatch.elapsed();
    };
    if (oCase.moment == CloseMoment::RunStarted) {
        // At the first turn of the GUI thread's events once the run is under way.
        QTimer oClose;
        oClose.setInterval(0);
        QObject::connect(&oClose, &QTimer::timeout, [&]() {
            if (!m_oPalette.running())
                return;
            oClose.stop();
            closeNow();
        });
        oClose.start();
        m_oPalette.run();
        oClose.stop();
    } else {
        // The solver is held where it logs the end of its first pass until the close has asked
        // the run to stop (a palette's close) or has returned (a window's close).
        QObject oContext;
        const std::function<bool()> released =
            oCase.closed == Closed::Window ? std::function<bool()>() : m_oPalette.stopRequested;
        hxtest::HeldAtLogEntry oHeld(&oContext, QLatin1String(oCase.passLogged), closeNow, released);
        m_oPalette.run();
        ASSERT_TRUE(oHeld.reached()) << "the solver never logged the end of its first pass";
        EXPECT_FALSE(oHeld.timedOut()) << "the solver was let go without the close";
    }

    ASSERT_TRUE(bRunningAtClose) << "the run ended before the close";
    EXPECT_FALSE(m_oPalette.running());
    EXPECT_GE(nCloseMs, 0);
    // On a failure, what the run did between the stop request and its end.
    std::string strAfterClose;
    const auto lstEntries = oLog.entries();
    for (int i = nEntriesAtClose; i < lstEntries.size(); ++i)
        strAfterClose += lstEntries.at(i).second.toStdString() + '\n';
    EXPECT_LT(nCloseMs, qint64(hxtoolkit::kWorkerStopBoundMs)) << "logged meanwhile:\n" << strAfterClose;
    if (oCase.moment == CloseMoment::RunStarted) {
        // The stop is seen where the run is, not only soon enough: no step of the run that had
        // not begun when the close came (the photon-density mapping after the input, the solver's
        // passes, the speed-of-light adjustment) begins afterwards.
        const QStringList lstSteps{QStringLiteral("Computing measured photon density map..."),
                                   QLatin1String(oCase.passLogged), QStringLiteral("Performing speed of light adjustments...")};
        const auto stepOf = [&lstSteps](const QString& strEntry) {
            for (int k = 0; k < lstSteps.size(); ++k)
                if (strEntry.startsWith(lstSteps[k]))
                    return k;
            return -1;
        };
        int nBegun = -1;
        for (int i = 0; i < nEntriesAtClose && i < lstEntries.size(); ++i)
            nBegun = std::max(nBegun, stepOf(lstEntries.at(i).second));
        for (int i = nEntriesAtClose; i < lstEntries.size(); ++i)
            EXPECT_LE(stepOf(lstEntries.at(i).second), nBegun)
                << "begun after the stop request: " << lstEntries.at(i).second.toStdString();
    }
    if (oCase.closed == Closed::Palette) {
        EXPECT_FALSE(m_oPalette.succeeded()) << "a run stopped by the close reported success";
        EXPECT_FALSE(m_oPalette.resultComputed());
    } else {
        // The window and its sequence outlived the run that read them.
        ASSERT_FALSE(pWindow.isNull());
        EXPECT_EQ(CHXSSequenceWindow::getSequenceWindow(m_oSequence.pSequence), pWindow.data());
    }
    for (const auto& e : oLog.entries())
        EXPECT_FALSE(e.second.contains(QLatin1String("did not end within"))) << e.second.toStdString();
    // What the run queued for the GUI thread on its way out is delivered while the palette's
    // widgets live; the palette goes afterwards (TearDown).
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(
    PalettesSolversAndMoments, TomoClosedDuringARun,
    ::testing::Values(
        CloseCase{Palette::Fluorescence, "NNLS", "QTOMNNLS Ensemble run 1 of", CloseMoment::RunStarted},
        CloseCase{Palette::Fluorescence, "NNLS", "QTOMNNLS Ensemble run 1 of", CloseMoment::SecondPass},
        CloseCase{Palette::Fluorescence, "ART", "ART: iter 1,", CloseMoment::RunStarted},
        CloseCase{Palette::Fluorescence, "ART", "ART: iter 1,", CloseMoment::SecondPass},
        CloseCase{Palette::Luminescence, "NNLS", "BTOMNNLS_solve_G(", CloseMoment::RunStarted},
        CloseCase{Palette::Luminescence, "NNLS", "BTOMNNLS_solve_G(", CloseMoment::SecondPass},
        CloseCase{Palette::Luminescence, "ART", "ART: iter 1,", CloseMoment::RunStarted},
        CloseCase{Palette::Luminescence, "ART", "ART: iter 1,", CloseMoment::SecondPass},
        CloseCase{Palette::Fluorescence, "NNLS", "QTOMNNLS Ensemble run 1 of", CloseMoment::SecondPass, Closed::Window},
        CloseCase{Palette::Fluorescence, "ART", "ART: iter 1,", CloseMoment::SecondPass, Closed::Window},
        CloseCase{Palette::Luminescence, "NNLS", "BTOMNNLS_solve_G(", CloseMoment::SecondPass, Closed::Window},
        CloseCase{Palette::Luminescence, "ART", "ART: iter 1,", CloseMoment::SecondPass, Closed::Window}),
    caseName);
