// The fluorescence palette's run that ends without a result of its own, on the generated slab
// sequence drawn in its window: a solver setting the run refuses, a run the solver fails, a run
// cancelled from the status bar, each over a loaded result and over a run's result not yet saved,
// through Reconstruct and through the data preview's Start of "Manual Recon". What the window's
// 3D scene and slice views show and what the Results tab lists are compared with before the run.

#include "GeneratedFluoSequence.h"
#include "RecordingProgressBar.h"
#include "TomoPaletteChecks.h"
#include "TomoShownResult.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxformats/constants/PLConstants.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtest/FolderDigests.h"
#include "hxtest/ModalBoxCloser.h"
#include "hxtest/PostedLogEntries.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/results/CHXResultIndex.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <ostream>
#include <string>

namespace {

using hxtest::changedFiles;
using hxtest::folderDigests;

const QString kQuestion = QStringLiteral("Save the QTOM results for sequence [QTOMSEQ]?");

using Shown = tomotest::ShownResult;

Shown shown(CHXSQTOMPalette& palette, CHXSSequenceWindow* pWindow)
{
    return tomotest::shownResult(pWindow, {palette.m_pQTOMResultsLV, palette.m_pBTOMResultsLbl, palette.m_pSavedResultsCB,
                                           palette.m_pResultsTabControl, palette.m_pPhotonDensityMapsBtn,
                                           palette.m_pExportResultsBtn, palette.m_nResultState});
}

std::string problems(hxtest::PostedLogEntries& oLog)
{
    std::string s;
    for (const auto& e : oLog.entries())
        if (e.first == 2 || e.first == 3)
            s += e.second.toStdString() + "\n";
    return s;
}

/// Whether an error entry of the log holds \a strText.
bool errorMentions(hxtest::PostedLogEntries& oLog, const QString& strText)
{
    for (const auto& e : oLog.entries())
        if (e.first == 3 && e.second.contains(strText))
            return true;
    return false;
}

using tomotest::Before;
using tomotest::Road;
using tomotest::RunEnd;
using Case = tomotest::RunCase;

/// The generated sequence in its window on the screen with the 3D view shown, its surface
/// imported, and a palette that follows it; a result of a run shown, unsaved or saved and loaded.
class QTOMRunWithoutResult : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pLog = std::make_unique<hxtest::PostedLogEntries>();
        ASSERT_TRUE(m_oDir.isValid());
        fluotest::openGeneratedSequence(m_oDir.path(), QStringLiteral("QTOMSEQ"), hxacqgen::FluorescenceTomographySpec(),
                                        m_oSequence, m_strFolder);
        if (HasFatalFailure())
            return;
        m_pWindow = m_oSequence.pWindow;
        CHXSChildWindow::setActiveChildWnd(m_pWindow);
        m_pWindow->resize(900, 700);
        m_pWindow->show();
        m_pWindow->show3DView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow, 5000));
        m_pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        m_pPalette->onSequenceAdded(m_oSequence.pSequence);
        m_pPalette->onSequenceChanged(m_oSequence.pSequence);
        ASSERT_NE(m_pPalette->currentSolver(), nullptr) << "the NNLS solver was not found";
        m_pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    }

    void TearDown() override
    {
        m_pPalette.reset();
        if (m_pWindow)
            m_pWindow->hide();
        CHXSChildWindow::setActiveChildWnd(nullptr);
        CHXSMessageBox::setCancelClicked(false);
    }

    /// Reconstruct, as the start button does in its one-click mode; true with a result shown.
    bool reconstruct()
    {
        m_pPalette->onClickRun();
        return m_pPalette->statusHint() == QStringLiteral("QTOM reconstruction successful.")
            && m_pPalette->m_pQTOMResultsLV->topLevelItemCount() > 0;
    }

    /// The result shown before the run: a run's, unsaved, or that run saved as "QTOM_1" and
    /// loaded, as the Results tab's Save and Load do.
    void showResult(Before eBefore)
    {
        ASSERT_TRUE(reconstruct()) << m_pPalette->statusHint().toStdString() << problems(*m_pLog);
        ASSERT_TRUE(m_pPalette->m_pResultsTabControl->getResultModifiedFlag());
        if (eBefore == Before::Unsaved)
            return;
        m_pPalette->onClickResultsSave();
        ASSERT_EQ(m_pPalette->statusHint(), QStringLiteral("QTOM Analysis saved successfully."));
        m_pPalette->m_pSavedResultsCB->setCurrentIndex(m_pPalette->m_pSavedResultsCB->findText(QStringLiteral("QTOM_1")));
        m_pPalette->onClickResultsLoad();
        ASSERT_EQ(m_pPalette->statusHint(), QStringLiteral("QTOM Analysis loaded successfully."));
        ASSERT_EQ(m_pPalette->m_pBTOMResultsLbl->text(), QStringLiteral("QTOM Results: QTOM_1 (Loaded)"));
    }

    /// A solver setting typed as a user types it into the settings, then Tab.
    void typeSetting(const char* pszName, const char* pszText)
    {
        tomotest::typeSolverSetting(m_pPalette->currentSolver(), pszName, pszText);
    }

    /// The run request of \a eRoad: Reconstruct, or "Manual Recon" and the data preview's Start.
    void requestRun(Road eRoad)
    {
        if (eRoad == Road::Reconstruct) {
            m_pPalette->onClickRun();
            return;
        }
        QAction* pManual = nullptr;
        for (QAction* pAction : m_pPalette->m_pQTOMStartBtn->menu()->actions())
            if (pAction->text() == QLatin1String("Manual Recon"))
                pManual = pAction;
        ASSERT_NE(pManual, nullptr);
        m_pPalette->onClickStartRecon(pManual);
        m_pPalette->onClickRun();
        SSequenceTab* pTab = m_pWindow->getTab(QStringLiteral("Data Preview"));
        ASSERT_TRUE(pTab);
        auto* pPreview = qobject_cast<CHXSAnalysisUserInterface*>(pTab->pView);
        ASSERT_NE(pPreview, nullptr);
        pPreview->m_RunButton->click();
    }

    std::unique_ptr<hxtest::PostedLogEntries> m_pLog;
    QTemporaryDir m_oDir;
    QString m_strFolder;
    hxtest::OpenedSequence m_oSequence;
    CHXSSequenceWindow* m_pWindow = nullptr;
    std::unique_ptr<CHXSQTOMPalette> m_pPalette;
};

class QTOMRunWithoutResultCases : public QTOMRunWithoutResult, public ::testing::WithParamInterface<Case> {};

} // namespace

// A run the palette refuses for a solver setting ("nan" in "Mirror XOffset"), or one the solver
// fails (a starting grid of 1 mm holds more voxels than the solver takes), leaves the result shown
// before it: its source in the 3D view and the three slice views, drawn as before, its maps on the
// surface, its rows and title in the Results tab, its saved state. A result that was unsaved
// stays unsaved, and can still be saved; one the save question saved is shown as saved.
TEST_P(QTOMRunWithoutResultCases, RefusedOrFailedRun_ResultShownBeforeStaysInTheViewsAndTheTab)
{
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(showResult(c.before));
    CHXSQTOMPalette& palette = *m_pPalette;
    // The window shows another map of the result than its first, on the surface.
    const QStringList lstMaps = m_pWindow->get3DSGManager()->photonDensityMapNames(true);
    ASSERT_GE(lstMaps.size(), 3);
    m_pWindow->onPhotonDensityMapChange(true, lstMaps.at(2));
    m_pWindow->onToggle3DPDMappingDisplay(true, 1.0);
    const Shown oBefore = shown(palette, m_pWindow);
    ASSERT_NO_FATAL_FAILURE(tomotest::expectResultShownWithMap(oBefore, lstMaps.at(2)));
    const QMap<QString, QByteArray> oFiles = folderDigests(m_strFolder);

    if (c.end == RunEnd::Refused)
        typeSetting("MirrorXOffset", "nan");
    else
        typeSetting("StartVsize", "1");
    m_pLog->clear();
    {
        hxtest::ModalBoxCloser oBoxes(c.answer, true);
        ASSERT_NO_FATAL_FAILURE(requestRun(c.road));
        // Over an unsaved result the run asks first; nothing else comes up.
        EXPECT_EQ(oBoxes.texts(), c.before == Before::Unsaved ? QStringList{kQuestion} : QStringList());
    }
    EXPECT_FALSE(palette.isAnalysisLocked());
    EXPECT_FALSE(palette.m_oQTOMAnalysis.isRunning());
    if (c.end == RunEnd::Refused) {
        // The solver names the setting, the status the refusal; the solver never started.
        EXPECT_TRUE(errorMentions(*m_pLog, QStringLiteral("Mirror XOffset:range:"))) << problems(*m_pLog);
        EXPECT_EQ(palette.statusHint(), QStringLiteral("Invalid reconstruction parameters - please verify parameters in setting tab."));
        EXPECT_FALSE(m_pLog->contains(QStringLiteral("Computing measured photon density map..."), 16));
    } else {
        EXPECT_TRUE(m_pLog->contains(QStringLiteral("Computing measured photon density map..."), 16));
        EXPECT_NE(palette.statusHint(), QStringLiteral("QTOM reconstruction successful."));
    }

    const Shown oAfter = shown(palette, m_pWindow);
    ASSERT_NO_FATAL_FAILURE(tomotest::expectShownAsBefore(oAfter, oBefore));
    EXPECT_TRUE(palette.m_pQTOMStartBtn->isEnabled());

    const bool bSavedByTheQuestion = c.before == Before::Unsaved && c.answer == QMessageBox::Yes;
    if (bSavedByTheQuestion) {
        // Saved as the next automatic name before the run: shown as a saved result.
        EXPECT_FALSE(oAfter.unsaved);
        EXPECT_EQ(oAfter.state, 1);
        EXPECT_EQ(oAfter.label, QStringLiteral("QTOM Results: "));
        EXPECT_EQ(oAfter.nameBox, QStringLiteral("QTOM_1"));
        EXPECT_EQ(CHXResultIndex(m_strFolder + QStringLiteral("/XML"), CHXResultIndex::tomographyKind(QStringLiteral("QTOM")))
                      .menuNames(),
                  QStringList{QStringLiteral("QTOM_1")});
        return;
    }
    EXPECT_EQ(oAfter.label, oBefore.label);
    EXPECT_EQ(oAfter.nameBox, oBefore.nameBox);
    EXPECT_EQ(oAfter.unsaved, oBefore.unsaved);
    EXPECT_EQ(oAfter.state, oBefore.state);
    // Nothing was written by the run.
    EXPECT_EQ(changedFiles(oFiles, folderDigests(m_strFolder)), "");
    if (c.before == Before::Unsaved) {
        // The result still unsaved can be saved: the file holds its rows.
        palette.onClickResultsSave();
        EXPECT_EQ(palette.statusHint(), QStringLiteral("QTOM Analysis saved successfully.")) << problems(*m_pLog);
        QString strError;
        const QString strFile = CHXResultIndex(m_strFolder + QStringLiteral("/XML"), CHXResultIndex::tomographyKind(QStringLiteral("QTOM")))
                                    .resultPath(QStringLiteral("QTOM_1"), strError);
        QFile oFile(strFile);
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly)) << strError.toStdString();
        const QByteArray oSaved = oFile.readAll();
        EXPECT_TRUE(oSaved.contains("Final voxel size (mm)"));
        EXPECT_FALSE(palette.m_pResultsTabControl->getResultModifiedFlag());
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, QTOMRunWithoutResultCases, ::testing::ValuesIn(tomotest::runCases()),
                         tomotest::runCaseName);

// A run cancelled with the status bar's Cancel clears the display as a whole: no source in the
// views, no rows, the label of no result, nothing marked unsaved, nothing written; the palette
// takes the next run.
TEST_F(QTOMRunWithoutResult, CancelledRun_DisplayEmptiedAsAWholeNothingMarkedUnsaved)
{
    for (const Before eBefore : {Before::Loaded, Before::Unsaved}) {
        const bool bLoaded = eBefore == Before::Loaded;
        SCOPED_TRACE(bLoaded ? "a loaded result" : "an unsaved result");
        ASSERT_NO_FATAL_FAILURE(showResult(eBefore));
        CHXSQTOMPalette& palette = *m_pPalette;
        const Shown oBefore = shown(palette, m_pWindow);
        ASSERT_GT(oBefore.voxels, 0u);
        const QMap<QString, QByteArray> oFiles = folderDigests(m_strFolder);

        tomotest::InstalledProgressBar<CHXSStatusProgressBar> oBar;
        {
            const tomotest::CancelWhenRunning oCancel(oBar.get(), [&palette]() { return palette.m_oQTOMAnalysis.isRunning(); });
            hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
            palette.onClickRun();
            EXPECT_EQ(oBoxes.texts(), bLoaded ? QStringList() : QStringList{kQuestion});
        }
        EXPECT_EQ(palette.statusHint(), QStringLiteral("QTOM reconstruction canceled.")) << problems(*m_pLog);
        EXPECT_FALSE(palette.isAnalysisLocked());
        const Shown oAfter = shown(palette, m_pWindow);
        tomotest::expectDisplayEmptied(oAfter, oBefore, QStringLiteral("QTOM Result:"));
        EXPECT_EQ(oAfter.state, 0);
        EXPECT_EQ(palette.m_pShownRecord, nullptr);
        EXPECT_EQ(changedFiles(oFiles, folderDigests(m_strFolder)), "");
        // The next run takes the palette again; the next case starts without a result.
        EXPECT_TRUE(reconstruct()) << palette.statusHint().toStdString() << problems(*m_pLog);
        palette.clearQTOM_AnalysisResults();
    }
}
