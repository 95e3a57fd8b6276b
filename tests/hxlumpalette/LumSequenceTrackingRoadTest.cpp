// The luminescence palette following its sequences on a generated tomography sequence: an edit of
// the sequence (an acquisition moved, retired or added) offers an unsaved result for saving
// before the filter list is refilled, and another sequence made current cancels the data preview
// of the one before.

#if defined(HX_HAVE_TOMO_TABLE) && defined(HX_HAVE_TOMO_GENERATOR)

#include "LumRoadFixture.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxtest/ModalBoxCloser.h"
#include "hxtest/ShownBoxes.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/process/AfterSteps.h"
#include "hxtoolkit/process/EventServing.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

using namespace lumroad;

namespace {

QString textOf(const QString& strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

TEST_F(LumTomographyRoad, SequenceEdited_UnsavedResultOfferedBeforeTheListIsRefilled)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.m_eTestSaveAnswer = QMessageBox::NoButton;
    // An acquisition of another sequence, to be added to this one.
    hxacqgen::TomographySpec oOther = oSpec;
    oOther.strClickPrefix = QStringLiteral("TOM2026050599");
    QTemporaryDir oOtherDir;
    const QString strOther = hxacqgen::writeTomographySequence(oOtherDir.path(), QStringLiteral("Other_SEQ"), oOther);
    ASSERT_FALSE(strOther.isEmpty());
    const QString strAdded = oOther.strClickPrefix + QStringLiteral("01");
    ASSERT_TRUE(QFile::exists(strOther + QLatin1Char('/') + strAdded + QStringLiteral("/ClickInfo.txt")));

    const QString strFirst = oSpec.strClickPrefix + QStringLiteral("01");
    const QString strSecond = oSpec.strClickPrefix + QStringLiteral("02");
    const struct {
        const char* edit;
        QMessageBox::StandardButton answer;
        std::function<bool()> apply;
    } edits[] = {
        {"moved", QMessageBox::Yes, [&]() {
             pSequence->rearrangeDataset(strSecond, true);
             return true;
         }},
        {"retired", QMessageBox::No, [&]() { return pSequence->retireSelectedClick(strFirst, 0); }},
        {"added", QMessageBox::Yes, [&]() {
             QString strClick = strAdded;
             return pSequence->copySelectedBrowsedClick(strClick, strOther + QLatin1Char('/') + strAdded);
         }},
    };
    const QString strIndex = strFolder + QStringLiteral("/XML/BTOM.txt");
    int nSaved = 0;
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edit);
        palette.onClickRun();
        ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(*m_pLog);
        ASSERT_TRUE(palette.m_pResultsTabControl->getResultModifiedFlag());
        Shown oShown;
        answerNextBox(e.answer, oShown);
        ASSERT_TRUE(e.apply());
        EXPECT_EQ(oShown.strText, QStringLiteral("Save the BTOM results  for sequence [%1]?").arg(palette.m_strSequenceId));
        EXPECT_EQ(oShown.eButtons, QMessageBox::Yes | QMessageBox::No);
        // Yes kept the result under the next automatic name; either way the list was refilled
        // and no result is shown any more.
        if (e.answer == QMessageBox::Yes)
            ++nSaved;
        EXPECT_EQ(textOf(strIndex).count(QStringLiteral("BTOM_")), nSaved) << textOf(strIndex).toStdString();
        EXPECT_EQ(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
        EXPECT_FALSE(palette.m_pResultsTabControl->getResultModifiedFlag());
        EXPECT_GE(palette.m_pSeqWavelengthsLV->topLevelItemCount(), 2);
    }
}

TEST_F(LumTomographyRoad, AnotherSequenceMadeCurrent_PreviewOfTheOneBeforeCancelled)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    ASSERT_NO_FATAL_FAILURE(chooseManualRecon());
    palette.onClickRun();
    ASSERT_TRUE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
    QString strFirst = palette.m_strSequenceId;
    QPointer<CHXSAnalysisUserInterface> pPreview = palette.getUniversalAnalysisInterface(strFirst);
    ASSERT_FALSE(pPreview.isNull());

    hxacqgen::TomographySpec oSecond = oSpec;
    const QString strSecond = hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("Mouse2_SEQ"), oSecond);
    ASSERT_FALSE(strSecond.isEmpty());
    hxtest::OpenedSequence oOther;
    ASSERT_EQ(oOther.open(strSecond + QLatin1Char('/')), HXS_NO_PROBLEM);
    CHXSChildWindow::setActiveChildWnd(oOther.pWindow);
    palette.onSequenceAdded(oOther.pSequence);
    palette.onSequenceChanged(oOther.pSequence);
    ASSERT_EQ(palette.m_strSequenceId, oOther.pSequence->getSequenceID());
    // The first sequence's preview closed and went: its Start cannot run the new sequence.
    EXPECT_FALSE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pPreview.isNull());
    EXPECT_EQ(palette.getUniversalAnalysisInterface(strFirst), nullptr);
    palette.onSequenceRemoved(oOther.pSequence);
    CHXSChildWindow::setActiveChildWnd(pWindow);
}

// Another sequence made current while a step works (the notification comes in a turn that the
// step serves, and the step holds closing, as a volume run does) while the palette shows its
// reconstruction unsaved: following it asks whether to save that result, a box the step did not
// ask. No box comes up while the step works, and the palette stays on its sequence with the
// result; once the step has ended the question comes once and the palette follows the sequence
// made current. When the palette's own sequence is made current again before the step's end, that
// one counts: nothing is asked, and the result stays shown and unsaved.
TEST_F(LumTomographyRoad, AnotherSequenceMadeCurrentWhileAStepWorks_TheQuestionAndTheFollowWaitForTheStepsEnd)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.m_eTestSaveAnswer = QMessageBox::NoButton;
    const QString strSecond = hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("Mouse3_SEQ"), oSpec);
    ASSERT_FALSE(strSecond.isEmpty());
    hxtest::OpenedSequence oOther;
    ASSERT_EQ(oOther.open(strSecond + QLatin1Char('/')), HXS_NO_PROBLEM);
    palette.onSequenceAdded(oOther.pSequence);
    const QString strOwn = palette.m_strSequenceId;
    const struct {
        const char* pszWhat;
        std::vector<CHXSSequenceDataset*> lstMadeCurrent; // one a turn of the step
        bool bFollows;
    } rows[] = {{"the other sequence made current", {oOther.pSequence}, true},
                {"the other sequence, then the palette's own again", {oOther.pSequence, pSequence}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ASSERT_EQ(palette.m_strSequenceId, strOwn);
        palette.onClickRun();
        ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(*m_pLog);
        ASSERT_TRUE(palette.m_pResultsTabControl->getResultModifiedFlag());
        bool bStepWorks = false;
        const hxtest::ShownBoxes oBoxes([&bStepWorks] { return bStepWorks; });
        Shown oShown;
        // A box where none should come is answered No all the same, so that nothing waits.
        std::unique_ptr<hxtest::ModalBoxCloser> pCloser;
        if (row.bFollows)
            answerNextBox(QMessageBox::No, oShown);
        else
            pCloser = std::make_unique<hxtest::ModalBoxCloser>(QMessageBox::No);
        {
            const hxtoolkit::CloseBlock oStep;
            bStepWorks = true;
            for (CHXSSequenceDataset* pCurrent : row.lstMadeCurrent) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [&palette, pCurrent] { palette.onSequenceChanged(pCurrent); },
                    Qt::QueuedConnection);
                hxtoolkit::processEvents();
            }
            EXPECT_TRUE(oBoxes.boxes().empty()) << "a box came up while the step worked";
            EXPECT_EQ(palette.m_strSequenceId, strOwn);
            EXPECT_GT(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
            bStepWorks = false;
        }
        // The step has ended: what waited for it runs from the event loop.
        QApplication::processEvents();
        QApplication::processEvents();
        if (row.bFollows) {
            ASSERT_EQ(oBoxes.boxes().size(), 1u);
            EXPECT_FALSE(oBoxes.boxes().front().condition);
            EXPECT_EQ(oShown.strText, QStringLiteral("Save the BTOM results  for sequence [%1]?").arg(strOwn));
            EXPECT_EQ(palette.m_strSequenceId, oOther.pSequence->getSequenceID());
            EXPECT_EQ(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
            // Back on the palette's own sequence for the next row: nothing to ask about now.
            palette.onSequenceChanged(pSequence);
        } else {
            EXPECT_TRUE(oBoxes.boxes().empty());
            EXPECT_EQ(palette.m_strSequenceId, strOwn);
            EXPECT_GT(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
            EXPECT_TRUE(palette.m_pResultsTabControl->getResultModifiedFlag());
            palette.m_eTestSaveAnswer = QMessageBox::No;
        }
    }
    palette.onSequenceRemoved(oOther.pSequence);
}

#endif
