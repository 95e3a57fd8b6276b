// The luminescence palette's run that ends without a result of its own, on the generated
// tomography sequence drawn in its window: a solver setting the run refuses, a run the solver
// fails, a run cancelled from the status bar, each over a loaded result and over a run's result
// not yet saved (its save question answered No or Yes), through Reconstruct and through the data
// preview's Start of "Manual Recon". What the window's 3D scene and slice views show and what the
// Results tab lists are compared with before the run.

#include "LumRoadFixture.h"
#include "TomoPaletteChecks.h"
#include "TomoShownResult.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtest/FolderDigests.h"
#include "hxtest/ModalBoxCloser.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/results/CHXResultIndex.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <string>

namespace {

using hxtest::changedFiles;
using hxtest::folderDigests;
using lumroad::column;
using lumroad::problems;

// The question names the result kind with two blanks before "for".
const QString kQuestion = QStringLiteral("Save the BTOM results  for sequence [Mouse1_SEQ]?");
const QString kRefused = QStringLiteral("Invalid reconstruction parameters - please verify parameters in setting tab.");

/// Whether an error entry of the log starts with \a strText.
bool errorStarts(analysistest::LogEntries& oLog, const QString& strText)
{
    for (const auto& e : oLog.entries())
        if (e.first == 3 && e.second.startsWith(strText))
            return true;
    return false;
}

using tomotest::Before;
using tomotest::Road;
using tomotest::RunEnd;
using Case = tomotest::RunCase;

/// The generated sequence in its window on the screen with the 3D view shown, its surface
/// imported, and the palette following it with real message boxes; a result of a run shown,
/// unsaved or saved and loaded.
class LumRunWithoutResult : public lumroad::LumTomographyRoad {
protected:
    void SetUp() override
    {
        LumTomographyRoad::SetUp();
        if (HasFatalFailure())
            return;
        m_pPalette->m_eTestSaveAnswer = QMessageBox::NoButton;
        m_pPalette->UpdateReconMethod(QStringLiteral("NNLS"));
        pWindow->resize(900, 700);
        pWindow->show();
        pWindow->show3DView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 5000));
    }

    void TearDown() override
    {
        if (pWindow)
            pWindow->hide();
        CHXSMessageBox::setCancelClicked(false);
        LumTomographyRoad::TearDown();
    }

    tomotest::ShownResult shown() const
    {
        const CHXSSLABTOMPalette& palette = *m_pPalette;
        return tomotest::shownResult(pWindow, {palette.m_pBTOMResultsLV, palette.m_pBTOMResultsLbl, palette.m_pSavedResultsCB,
                                               palette.m_pResultsTabControl, palette.m_pPhotonDensityMapsBtn,
                                               palette.m_pExportResultsBtn, palette.m_nResultState});
    }

    /// Reconstruct, as the start button does in its one-click mode; true with a result shown.
    bool reconstruct()
    {
        m_pPalette->onClickRun();
        return m_pPalette->statusHint() == QStringLiteral("BTOM reconstruction successful.")
            && m_pPalette->m_pBTOMResultsLV->topLevelItemCount() > 0;
    }

    /// The Name box set to the saved result \a strName and Load, as the user loads it.
    void load(const QString& strName)
    {
        CHXSSLABTOMPalette& palette = *m_pPalette;
        const int nRow = palette.m_pSavedResultsCB->findText(strName);
        ASSERT_GE(nRow, 0) << strName.toStdString();
        palette.m_pSavedResultsCB->setCurrentIndex(nRow);
        palette.onClickResultsLoad();
        ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis loaded successfully.")) << problems(*m_pLog);
    }

    /// The result shown before the run: a run's, unsaved, or that run saved as "BTOM_1" and
    /// loaded, as the Results tab's Save and Load do.
    void showResult(Before eBefore)
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
        ASSERT_TRUE(reconstruct()) << m_pPalette->statusHint().toStdString() << problems(*m_pLog);
        ASSERT_TRUE(m_pPalette->m_pResultsTabControl->getResultModifiedFlag());
        if (eBefore == Before::Loaded) {
            m_pPalette->onClickResultsSave();
            ASSERT_EQ(m_pPalette->statusHint(), QStringLiteral("BTOM Analysis saved successfully.")) << problems(*m_pLog);
            ASSERT_NO_FATAL_FAILURE(load(QStringLiteral("BTOM_1")));
            ASSERT_EQ(m_pPalette->m_pBTOMResultsLbl->text(), QStringLiteral("BTOM Results: BTOM_1 (Loaded)"));
        }
        ASSERT_EQ(oBoxes.texts(), QStringList());
    }

    /// A solver setting typed as a user types it into the settings, then Tab.
    void typeSetting(const char* pszName, const char* pszText)
    {
        tomotest::typeSolverSetting(m_pPalette->getBTOMModule()->m_p3DRecon, pszName, pszText);
    }

    /// The run request of \a eRoad: Reconstruct, or "Manual Recon" and the data preview's Start.
    void requestRun(Road eRoad)
    {
        if (eRoad == Road::Reconstruct) {
            m_pPalette->onClickRun();
            return;
        }
        ASSERT_NO_FATAL_FAILURE(chooseManualRecon());
        m_pPalette->onClickRun();
        CHXSAnalysisUserInterface* pPreview = m_pPalette->getUniversalAnalysisInterface(m_pPalette->m_strSequenceId);
        ASSERT_NE(pPreview, nullptr);
        ASSERT_TRUE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
        pPreview->m_RunButton->click();
    }

    /// The saved result \a strName, loaded, shows the source of \a oBefore.
    void expectSavedAs(const QString& strName, const tomotest::ShownResult& oBefore)
    {
        hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
        ASSERT_NO_FATAL_FAILURE(load(strName));
        const tomotest::ShownResult oLoaded = shown();
        EXPECT_EQ(oLoaded.voxels, oBefore.voxels);
        EXPECT_NEAR(oLoaded.sum, oBefore.sum, 1e-4 * std::abs(oBefore.sum));
        EXPECT_EQ(oLoaded.measuredMaps, oBefore.measuredMaps);
        // The file holds the rows of the result, with the version of the file after them.
        EXPECT_EQ(oLoaded.names.mid(0, oBefore.names.size()), oBefore.names);
        EXPECT_EQ(oLoaded.values.mid(0, oBefore.values.size()), oBefore.values);
        EXPECT_EQ(oBoxes.texts(), QStringList());
    }

    /// The menu names of the saved results of the sequence.
    QStringList savedNames() const
    {
        return CHXResultIndex(strFolder + QStringLiteral("/XML"), CHXResultIndex::tomographyKind(QStringLiteral("BTOM")))
            .menuNames();
    }
};

class LumRunWithoutResultCases : public LumRunWithoutResult, public ::testing::WithParamInterface<Case> {};

} // namespace

// A run the palette refuses for a solver setting ("nan" in "Mirror XOffset"), or one the solver
// fails (a starting grid of 1 mm holds more voxels than there are samples: "Too many initial
// unknown voxels!"), leaves the result shown before it: its source in the 3D view and the three
// slice views, drawn as before, its maps with the one the window showed on the surface, its rows,
// title and Name box in the Results tab, its saved state, and the settings of the form. A result
// that was unsaved stays unsaved and can still be saved; one the save question saved is shown as
// saved under its name. Either way the saved result is the one shown.
TEST_P(LumRunWithoutResultCases, RefusedOrFailedRun_ResultShownBeforeStaysInTheViewsAndTheTab)
{
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(showResult(c.before));
    CHXSSLABTOMPalette& palette = *m_pPalette;
    // The window shows another map of the result than its first, on the surface.
    const QStringList lstMaps = pWindow->get3DSGManager()->photonDensityMapNames(true);
    ASSERT_GE(lstMaps.size(), 2);
    pWindow->onPhotonDensityMapChange(true, lstMaps.last());
    pWindow->onToggle3DPDMappingDisplay(true, 1.0);
    const tomotest::ShownResult oBefore = shown();
    ASSERT_NO_FATAL_FAILURE(tomotest::expectResultShownWithMap(oBefore, lstMaps.last()));
    const QString strIndex = palette.m_pRefractiveIndexTxt->text();
    const QString strTissue = palette.m_pTissuePropsCB->currentText();
    const QString strSource = palette.m_pSourceModelCB->currentText();
    const QStringList lstFilterValues = column(palette.m_pSeqWavelengthsLV, 1);
    const QMap<QString, QByteArray> oFiles = folderDigests(strFolder);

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
    EXPECT_FALSE(palette.getBTOMModule()->isRunning());
    if (c.end == RunEnd::Refused) {
        // The solver names the setting, the status the refusal; the solver never started.
        EXPECT_TRUE(errorStarts(*m_pLog, QStringLiteral("Mirror XOffset:range:"))) << problems(*m_pLog);
        EXPECT_EQ(palette.statusHint(), kRefused);
        EXPECT_FALSE(m_pLog->contains(QStringLiteral("Computing measured photon density map..."), 16));
    } else {
        EXPECT_NE(problems(*m_pLog).find("Too many initial unknown voxels!"), std::string::npos) << problems(*m_pLog);
        EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction failed."));
    }

    const tomotest::ShownResult oAfter = shown();
    ASSERT_NO_FATAL_FAILURE(tomotest::expectShownAsBefore(oAfter, oBefore));
    EXPECT_TRUE(palette.m_pSLABTOMStartBtn->isEnabled());
    // The run took the settings of the form as they were; none of them is changed by its end.
    EXPECT_EQ(palette.m_pRefractiveIndexTxt->text(), strIndex);
    EXPECT_EQ(palette.m_pTissuePropsCB->currentText(), strTissue);
    EXPECT_EQ(palette.m_pSourceModelCB->currentText(), strSource);
    EXPECT_EQ(column(palette.m_pSeqWavelengthsLV, 1), lstFilterValues);

    const bool bSavedByTheQuestion = c.before == Before::Unsaved && c.answer == QMessageBox::Yes;
    if (bSavedByTheQuestion) {
        // Saved under the next automatic name before the run: shown as a saved result, as Save
        // shows it.
        EXPECT_FALSE(oAfter.unsaved);
        EXPECT_EQ(oAfter.state, oBefore.state);
        EXPECT_EQ(oAfter.label, QStringLiteral("BTOM Results: BTOM_1"));
        EXPECT_EQ(oAfter.nameBox, QStringLiteral("BTOM_1"));
        EXPECT_EQ(savedNames(), QStringList{QStringLiteral("BTOM_1")});
        expectSavedAs(QStringLiteral("BTOM_1"), oBefore);
        return;
    }
    EXPECT_EQ(oAfter.label, oBefore.label);
    EXPECT_EQ(oAfter.nameBox, oBefore.nameBox);
    EXPECT_EQ(oAfter.unsaved, oBefore.unsaved);
    EXPECT_EQ(oAfter.state, oBefore.state);
    // Nothing was written by the run.
    EXPECT_EQ(changedFiles(oFiles, folderDigests(strFolder)), "");
    if (c.before == Before::Unsaved) {
        // The result still unsaved can be saved, and what is saved is that result.
        hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
        palette.onClickResultsSave();
        EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis saved successfully.")) << problems(*m_pLog);
        EXPECT_EQ(oBoxes.texts(), QStringList());
        EXPECT_FALSE(palette.m_pResultsTabControl->getResultModifiedFlag());
        EXPECT_EQ(savedNames(), QStringList{QStringLiteral("BTOM_1")});
        expectSavedAs(QStringLiteral("BTOM_1"), oBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, LumRunWithoutResultCases, ::testing::ValuesIn(tomotest::runCases()),
                         tomotest::runCaseName);

// A run cancelled with the status bar's Cancel clears the display as a whole: no source in the
// views, no rows, the title of no result, nothing marked unsaved, nothing written; the palette
// takes the next run.
TEST_F(LumRunWithoutResult, CancelledRun_DisplayEmptiedAsAWholeNothingMarkedUnsaved)
{
    for (const Before eBefore : {Before::Loaded, Before::Unsaved}) {
        const bool bLoaded = eBefore == Before::Loaded;
        SCOPED_TRACE(bLoaded ? "a loaded result" : "an unsaved result");
        ASSERT_NO_FATAL_FAILURE(showResult(eBefore));
        CHXSSLABTOMPalette& palette = *m_pPalette;
        const tomotest::ShownResult oBefore = shown();
        ASSERT_GT(oBefore.voxels, 0u);
        const QMap<QString, QByteArray> oFiles = folderDigests(strFolder);

        tomotest::InstalledProgressBar<CHXSStatusProgressBar> oBar;
        {
            const tomotest::CancelWhenRunning oCancel(oBar.get(), [&palette]() { return palette.getBTOMModule()->isRunning(); });
            hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
            palette.onClickRun();
            EXPECT_EQ(oBoxes.texts(), bLoaded ? QStringList() : QStringList{kQuestion});
        }
        EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction canceled.")) << problems(*m_pLog);
        EXPECT_FALSE(palette.isAnalysisLocked());
        const tomotest::ShownResult oAfter = shown();
        tomotest::expectDisplayEmptied(oAfter, oBefore, QStringLiteral("BTOM Results: "));
        EXPECT_EQ(changedFiles(oFiles, folderDigests(strFolder)), "");
        // The next run takes the palette again; the next case starts without a result.
        {
            hxtest::ModalBoxCloser oBoxes(QMessageBox::No, true);
            EXPECT_TRUE(reconstruct()) << palette.statusHint().toStdString() << problems(*m_pLog);
            EXPECT_EQ(oBoxes.texts(), QStringList());
        }
        palette.clear_BTOM_AnalysisResults();
    }
}
