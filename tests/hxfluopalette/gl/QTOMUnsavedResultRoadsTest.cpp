// The fluorescence palette's result on the roads a user takes away from it: the sequence window
// closed and the same sequence opened again after a run, and an unsaved result offered for saving
// before its window closes (alone or with every window at File > Exit), before its sequence is
// edited, before another file opens and before the image list is rebuilt; the user's input while
// File > Exit asks; and the sequence window closed while the result is saved or loaded.

#include "GeneratedFluoSequence.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/results/CHXResultIndex.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtest/ShownBoxes.h"
#include "hxtest/WindowSystemInput.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMetaObject>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kQuestion = QStringLiteral("Save the QTOM results for sequence [QTOMSEQ]?");

/// Answers the message boxes that come up while it lives: the palette's save question with
/// \a eAnswer, any other box with No (or closes it); keeps each box's text and buttons.
class Answers {
public:
    explicit Answers(QMessageBox::StandardButton eAnswer)
    {
        QObject::connect(&m_oTimer, &QTimer::timeout, [this, eAnswer] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox)
                return;
            m_lstTexts << pBox->text();
            m_lstButtons << pBox->standardButtons();
            QAbstractButton* pButton = pBox->button(pBox->text() == kQuestion ? eAnswer : QMessageBox::No);
            if (pButton)
                pButton->click();
            else
                pBox->close();
        });
        m_oTimer.start(10);
    }
    /// The palette's questions among the boxes.
    int questions() const { return m_lstTexts.count(kQuestion); }
    /// The buttons of the first of the palette's questions.
    QMessageBox::StandardButtons offered() const
    {
        const int n = m_lstTexts.indexOf(kQuestion);
        return n < 0 ? QMessageBox::StandardButtons() : m_lstButtons.at(n);
    }
    QStringList texts() const { return m_lstTexts; }

private:
    QTimer m_oTimer;
    QStringList m_lstTexts;
    QList<QMessageBox::StandardButtons> m_lstButtons;
};

class QTOMUnsavedResultRoads : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_oDir.isValid());
        m_pSequence = std::make_unique<hxtest::OpenedSequence>();
        fluotest::openGeneratedSequence(m_oDir.path(), QStringLiteral("QTOMSEQ"), hxacqgen::FluorescenceTomographySpec(), *m_pSequence,
                                        m_strFolder);
        if (HasFatalFailure())
            return;
        m_pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        follow();
    }

    void TearDown() override
    {
        m_pPalette.reset();
        m_pSequence.reset();
        CHXUtilityFns::setCloseAllClicked(false);
        CHXUtilityFns::setNoToAllClicked(false);
        CHXSMessageBox::setCancelClicked(false);
    }

    /// The program's connections of the sequence and its window to the palette, then the
    /// sequence made current.
    void follow()
    {
        m_pPalette->onSequenceAdded(m_pSequence->pSequence);
        QObject::connect(m_pSequence->pWindow, &CHXSSequenceWindow::signalSeqWndDatasetRemoved, m_pPalette.get(),
                         &CHXSQTOMPalette::onSequenceRemoved);
        m_pPalette->onSequenceChanged(m_pSequence->pSequence);
    }

    /// The closed sequence's folder opened again with its surface, as File > Open does.
    void openAgain()
    {
        m_pSequence = std::make_unique<hxtest::OpenedSequence>();
        ASSERT_EQ(m_pSequence->open(m_strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
        hxtest::serveMemberWindows(m_pSequence->pWindow);
        C3DMesh oSurface(QStringLiteral("3DMesh"));
        ASSERT_TRUE(oSurface.loadFromASCII(QFile::encodeName(m_strFolder + QStringLiteral("/surface.xmh")).constData()));
        m_pSequence->pSequence->update3DMesh(oSurface);
        follow();
    }

    /// Reconstruct in the one-click mode, as the start button does; true with a result shown.
    bool reconstruct()
    {
        m_pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
        m_pPalette->onClickRun();
        return m_pPalette->statusHint() == QStringLiteral("QTOM reconstruction successful.")
            && m_pPalette->m_pQTOMResultsLV->topLevelItemCount() > 0 && m_pPalette->m_pResultsTabControl->getResultModifiedFlag();
    }

    int savedResults() const
    {
        return CHXResultIndex(m_strFolder + QStringLiteral("/XML"), CHXResultIndex::tomographyKind(QStringLiteral("QTOM")))
            .menuNames()
            .size();
    }

    QTemporaryDir m_oDir;
    QString m_strFolder;
    std::unique_ptr<hxtest::OpenedSequence> m_pSequence;
    std::unique_ptr<CHXSQTOMPalette> m_pPalette;
};

} // namespace

TEST_F(QTOMUnsavedResultRoads, RunCloseOpenAgain_TheSequenceOpenedAgainGetsAPreviewOfItsOwn)
{
    ASSERT_TRUE(reconstruct());
    // The one-click run closed the preview's tab; the closed window takes the preview's images
    // with it.
    {
        Answers oAnswers(QMessageBox::No);
        ASSERT_TRUE(m_pSequence->closeWindow());
        EXPECT_EQ(oAnswers.questions(), 1) << oAnswers.texts().join(QLatin1Char('|')).toStdString();
    }
    m_pSequence.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QString strId = QStringLiteral("QTOMSEQ");
    EXPECT_EQ(m_pPalette->getUniversalAnalysisInterface(strId), nullptr);

    // The same sequence opened again: its images are listed and checked without reaching the
    // closed sequence's preview.
    openAgain();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_pPalette->m_pSeqWavelengthsLV->topLevelItemCount(), 9);
    EXPECT_TRUE(m_pPalette->m_bValidData);
    EXPECT_EQ(m_pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0);

    // A check mark taken off and put back, then "Manual Recon": the preview shows the images of
    // the sequence opened now.
    QTreeWidgetItem* pSecond = m_pPalette->m_pSeqWavelengthsLV->topLevelItem(1);
    pSecond->setCheckState(0, Qt::Unchecked);
    pSecond->setCheckState(0, Qt::Checked);
    m_pPalette->onClickStartRecon(m_pPalette->m_pQTOMStartBtn->menu()->actions().at(1));
    m_pPalette->onClickRun();
    CHXSSequenceWindow* pWindow = m_pSequence->pWindow;
    ASSERT_TRUE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
    auto* pPreview = qobject_cast<CHXSAnalysisUserQTOMInterface*>(pWindow->getTab(QStringLiteral("Data Preview"))->pView);
    ASSERT_NE(pPreview, nullptr);
    EXPECT_EQ(pPreview, m_pPalette->getUniversalAnalysisInterface(strId));
    EXPECT_TRUE(pWindow->isAncestorOf(pPreview));
    EXPECT_EQ(pPreview->indexedSelection().size(), 9);
    // Its Start runs the sequence opened now.
    pPreview->m_RunButton->click();
    EXPECT_EQ(m_pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));
    Answers oAnswers(QMessageBox::No);
    EXPECT_TRUE(m_pSequence->closeWindow());
}

TEST_F(QTOMUnsavedResultRoads, UnsavedResult_OfferedForSavingOnEveryRoadThatWouldDropIt)
{
    struct Road {
        const char* name;
        std::function<void(QTOMUnsavedResultRoads&)> take;
        QMessageBox::StandardButtons offered;
        bool closesTheWindow;
    };
    const Road roads[] = {
        {"its window closed (Ctrl+W)", [](QTOMUnsavedResultRoads& t) { EXPECT_TRUE(t.m_pSequence->closeWindow()); },
         QMessageBox::Yes | QMessageBox::No, true},
        {"File > Exit",
         [](QTOMUnsavedResultRoads& t) {
             // Every window is made current, then closed.
             CHXUtilityFns::setCloseAllClicked(true);
             t.m_pPalette->onSequenceChanged(t.m_pSequence->pSequence);
             EXPECT_TRUE(t.m_pSequence->closeWindow());
             CHXUtilityFns::setCloseAllClicked(false);
         },
         QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll, true},
        {"Edit Sequence",
         [](QTOMUnsavedResultRoads& t) {
             // The sequence asks its own analyses, then the program asks every palette.
             t.m_pSequence->pSequence->signalSaveExistingAnalysisReult();
             EXPECT_TRUE(t.m_pPalette->askToSaveExistingResults(true));
         },
         QMessageBox::Yes | QMessageBox::No, false},
        {"File > Open", [](QTOMUnsavedResultRoads& t) { EXPECT_TRUE(t.m_pPalette->askToSaveExistingResults(true)); },
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, false},
        {"a click added to the sequence", [](QTOMUnsavedResultRoads& t) { emit t.m_pSequence->pSequence->updateOnChangeSequence(); },
         QMessageBox::Yes | QMessageBox::No, false},
    };
    int nSaved = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        if (!m_pSequence) {
            openAgain();
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_TRUE(reconstruct());
        // The window made current again first, as a click into it does.
        m_pPalette->onSequenceChanged(m_pSequence->pSequence);
        Answers oAnswers(QMessageBox::Yes);
        road.take(*this);
        EXPECT_EQ(oAnswers.questions(), 1) << oAnswers.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(oAnswers.offered(), road.offered);
        // Yes saved it under the next automatic name; nothing more is offered.
        EXPECT_EQ(savedResults(), ++nSaved);
        EXPECT_FALSE(m_pPalette->m_pResultsTabControl->getResultModifiedFlag());
        EXPECT_EQ(m_pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0);
        EXPECT_TRUE(m_pPalette->askToSaveExistingResults(true));
        EXPECT_EQ(oAnswers.questions(), 1);
        if (road.closesTheWindow) {
            m_pSequence.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(QTOMUnsavedResultRoads, Question_CancelKeepsTheResultNoDropsIt_NoToAllAsksNoMore)
{
    ASSERT_TRUE(reconstruct());
    const int nRows = m_pPalette->m_pQTOMResultsLV->topLevelItemCount();
    {
        // Cancel: the caller stops, the result stays unsaved and is offered again.
        Answers oAnswers(QMessageBox::Cancel);
        EXPECT_FALSE(m_pPalette->askToSaveExistingResults(true));
        EXPECT_EQ(oAnswers.questions(), 1);
    }
    EXPECT_TRUE(CHXSMessageBox::isCancelClicked());
    CHXSMessageBox::setCancelClicked(false);
    EXPECT_EQ(m_pPalette->m_pQTOMResultsLV->topLevelItemCount(), nRows);
    EXPECT_TRUE(m_pPalette->m_pResultsTabControl->getResultModifiedFlag());
    {
        // No to All while every window closes: the result goes, and later questions are not asked.
        Answers oAnswers(QMessageBox::NoToAll);
        CHXUtilityFns::setCloseAllClicked(true);
        EXPECT_TRUE(m_pPalette->askToSaveExistingResults(false));
        CHXUtilityFns::setCloseAllClicked(false);
        EXPECT_EQ(oAnswers.questions(), 1);
    }
    EXPECT_TRUE(CHXUtilityFns::getNoToAllClicked());
    EXPECT_EQ(m_pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0);
    EXPECT_EQ(m_pPalette->m_pBTOMResultsLbl->text(), QStringLiteral("QTOM Result:"));
    EXPECT_EQ(savedResults(), 0);
    ASSERT_TRUE(reconstruct());
    {
        Answers oAnswers(QMessageBox::Yes);
        EXPECT_TRUE(m_pPalette->askToSaveExistingResults(false));
        EXPECT_EQ(oAnswers.questions(), 0);
    }
    EXPECT_GT(m_pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0);
    CHXUtilityFns::setNoToAllClicked(false);
    {
        // No: the result goes unsaved.
        Answers oAnswers(QMessageBox::No);
        EXPECT_TRUE(m_pPalette->askToSaveExistingResults(true));
        EXPECT_EQ(oAnswers.questions(), 1);
    }
    EXPECT_EQ(m_pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0);
    EXPECT_FALSE(m_pPalette->m_pResultsTabControl->getResultModifiedFlag());
    EXPECT_EQ(savedResults(), 0);
}

TEST_F(QTOMUnsavedResultRoads, AnotherSequenceMadeCurrent_ThePreviewOfTheOneBeforeCloses)
{
    // "Manual Recon": the first sequence's data preview waits for its Start.
    m_pPalette->onClickStartRecon(m_pPalette->m_pQTOMStartBtn->menu()->actions().at(1));
    m_pPalette->onClickRun();
    CHXSSequenceWindow* pFirst = m_pSequence->pWindow;
    ASSERT_TRUE(pFirst->isTabPresent(QStringLiteral("Data Preview")));
    QString strFirst = QStringLiteral("QTOMSEQ");
    ASSERT_NE(m_pPalette->getUniversalAnalysisInterface(strFirst), nullptr);

    // Another sequence becomes current: the first one's preview closes, so that its Start cannot
    // run the other sequence with the first one's settings.
    hxtest::OpenedSequence oOther;
    QString strOtherFolder;
    fluotest::openGeneratedSequence(m_oDir.path(), QStringLiteral("QTOMTWO"), hxacqgen::FluorescenceTomographySpec(), oOther,
                                    strOtherFolder);
    ASSERT_FALSE(HasFatalFailure());
    m_pPalette->onSequenceAdded(oOther.pSequence);
    m_pPalette->onSequenceChanged(oOther.pSequence);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pFirst->isTabPresent(QStringLiteral("Data Preview")));
    EXPECT_EQ(m_pPalette->getUniversalAnalysisInterface(strFirst), nullptr);
    EXPECT_EQ(m_pPalette->m_strSequenceId, QStringLiteral("QTOMTWO"));
    EXPECT_EQ(m_pPalette->m_pSeqWavelengthsLV->topLevelItemCount(), 9);
    m_pPalette->onSequenceRemoved(oOther.pSequence);
}

// Another sequence made current while a step works (the notification comes in a turn that the
// step serves, and the step holds closing, as a volume run does) with the palette's result
// unsaved: following it would ask whether to save the result, a box the step did not ask. No box
// comes up while the step works and the palette keeps its sequence and result; once the step has
// ended the question comes once and the palette follows the sequence made current. When the
// palette's own sequence is made current again before the step's end, nothing is asked and the
// result stays.
TEST_F(QTOMUnsavedResultRoads, AnotherSequenceMadeCurrentWhileAStepWorks_TheQuestionAndTheFollowWaitForTheStepsEnd)
{
    hxtest::OpenedSequence oOther;
    QString strOtherFolder;
    fluotest::openGeneratedSequence(m_oDir.path(), QStringLiteral("QTOMSTEP"), hxacqgen::FluorescenceTomographySpec(), oOther,
                                    strOtherFolder);
    ASSERT_FALSE(HasFatalFailure());
    m_pPalette->onSequenceAdded(oOther.pSequence);
    const struct {
        const char* pszWhat;
        std::vector<CHXSSequenceDataset*> lstMadeCurrent; // one a turn of the step
        bool bFollows;
    } rows[] = {{"the other sequence made current", {oOther.pSequence}, true},
                {"the other sequence, then the palette's own again", {oOther.pSequence, m_pSequence->pSequence}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        ASSERT_EQ(m_pPalette->m_strSequenceId, QStringLiteral("QTOMSEQ"));
        ASSERT_TRUE(reconstruct());
        bool bStepWorks = false;
        const hxtest::ShownBoxes oBoxes([&bStepWorks] { return bStepWorks; });
        Answers oAnswers(QMessageBox::No);
        {
            const hxtoolkit::CloseBlock oStep;
            bStepWorks = true;
            for (CHXSSequenceDataset* pCurrent : row.lstMadeCurrent) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [this, pCurrent] { m_pPalette->onSequenceChanged(pCurrent); },
                    Qt::QueuedConnection);
                hxtoolkit::processEvents();
            }
            EXPECT_TRUE(oBoxes.boxes().empty()) << "a box came up while the step worked";
            EXPECT_EQ(m_pPalette->m_strSequenceId, QStringLiteral("QTOMSEQ"));
            EXPECT_GT(m_pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0);
            bStepWorks = false;
        }
        // The step has ended: what waited for it runs from the event loop.
        if (row.bFollows) {
            EXPECT_TRUE(QTest::qWaitFor([&oAnswers] { return oAnswers.questions() > 0; }, 10000)) << "the question never came";
            EXPECT_EQ(oAnswers.questions(), 1) << oAnswers.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(m_pPalette->m_strSequenceId, QStringLiteral("QTOMSTEP"));
            EXPECT_EQ(m_pPalette->m_pQTOMResultsLV->topLevelItemCount(), 0);
            m_pPalette->onSequenceChanged(m_pSequence->pSequence);
        } else {
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_TRUE(oAnswers.texts().isEmpty()) << oAnswers.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(m_pPalette->m_strSequenceId, QStringLiteral("QTOMSEQ"));
            EXPECT_TRUE(m_pPalette->m_pResultsTabControl->getResultModifiedFlag());
        }
        for (const hxtest::ShownBoxes::Box& box : oBoxes.boxes())
            EXPECT_FALSE(box.condition) << "a box came up while the step worked: " << box.text.toStdString();
    }
    m_pPalette->onSequenceRemoved(oOther.pSequence);
}

// Saving the result and loading it again run as a long process of the status bar with events
// served between their steps, while they read and fill the sequence. Its window closed at their
// first turn stays open until they have ended: nothing is stopped half-way and nothing closes
// under them. A close once they have ended closes it.
TEST_F(QTOMUnsavedResultRoads, SaveAndLoad_SequenceWindowClosedAtTheirFirstTurn_TheyEndWithTheirSequence)
{
    // The program's status bar, on which the long processes run.
    std::unique_ptr<CHXSStatusProgressBar> pBar;
    if (!CHXProcess::getStatusProgressBar()) {
        pBar = std::make_unique<CHXSStatusProgressBar>();
        CHXProcess::setProgressBar(pBar.get());
    }
    struct DropBar {
        bool bOwn;
        ~DropBar()
        {
            hxtoolkit::setEventTurnHook({});
            if (bOwn)
                CHXProcess::setProgressBar(nullptr);
        }
    } oDropBar{pBar != nullptr};
    ASSERT_TRUE(reconstruct());
    const QString strName = QStringLiteral("Kept");
    const struct {
        const char* pszStep;
        std::function<bool(QTOMUnsavedResultRoads&)> fRun;
    } steps[] = {
        {"the result saved", [&strName](QTOMUnsavedResultRoads& t) { return t.m_pPalette->saveResultsAs(strName, false); }},
        {"the saved result loaded", [&strName](QTOMUnsavedResultRoads& t) { return t.m_pPalette->loadResultsNamed(strName); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pszStep);
        CHXSSequenceWindow* pWindow = m_pSequence->pWindow;
        bool bActed = false;
        hxtoolkit::setEventTurnHook([&] {
            if (bActed)
                return;
            bActed = true;
            // Its window closed (Ctrl+W), as the user closes it.
            pWindow->close();
        });
        Answers oAnswers(QMessageBox::No);
        const bool bDone = step.fRun(*this);
        hxtoolkit::setEventTurnHook({});
        EXPECT_TRUE(bActed) << "the step served no events";
        ASSERT_NE(pWindow->getSequenceDataset(), nullptr) << "the sequence closed under the step";
        EXPECT_TRUE(bDone) << m_pPalette->statusHint().toStdString();
        EXPECT_EQ(oAnswers.questions(), 0) << oAnswers.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY));
        EXPECT_TRUE(CHXUtilityFns::canClose());
    }
    EXPECT_EQ(savedResults(), 1);
    EXPECT_TRUE(m_pSequence->closeWindow()) << "the window did not close once the steps had ended";
    m_pSequence.reset();
}

// File > Exit and Window > Close All paint the window they close before the palette asks about its
// unsaved result, with events served. The user's input given there is not taken in the middle of
// the closing: among it the program's own close, which would end the program and unload this
// palette under its own question. Here a window's close as the window manager gives it stands for
// it: it comes while closing is held back, so the program's own close would refuse it.
TEST_F(QTOMUnsavedResultRoads, ExitQuestion_UserInputGivenBeforeIt_NotTakenInTheMiddleOfTheClosing)
{
    ASSERT_TRUE(reconstruct());
    /// A window of the program that counts the closes it is given while closing is allowed, which
    /// a window of the program would carry out, and refuses them all.
    struct Counted : QWidget {
        int n = 0;
        void closeEvent(QCloseEvent* pEvent) override
        {
            if (CHXUtilityFns::canQuit())
                ++n;
            pEvent->ignore();
        }
    } oOther;
    oOther.resize(120, 60);
    oOther.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oOther));
    int nAtTheQuestion = -1;
    QTimer oQuestion;
    QObject::connect(&oQuestion, &QTimer::timeout, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox || pBox->text() != kQuestion)
            return;
        nAtTheQuestion = oOther.n;
        pBox->button(QMessageBox::No)->click();
    });
    oQuestion.start(10);
    bool bGiven = false;
    hxtoolkit::setEventTurnHook([&] {
        if (bGiven)
            return;
        bGiven = true;
        EXPECT_TRUE(hxtest::closeAsTheWindowManager(&oOther)) << "the close did not reach the program";
    });
    const auto hookOff = qScopeGuard([] { hxtoolkit::setEventTurnHook({}); });
    // Every window is made current, then closed, as File > Exit closes them.
    CHXUtilityFns::setCloseAllClicked(true);
    m_pPalette->onSequenceChanged(m_pSequence->pSequence);
    EXPECT_TRUE(m_pSequence->closeWindow());
    CHXUtilityFns::setCloseAllClicked(false);
    hxtoolkit::setEventTurnHook({});
    EXPECT_TRUE(bGiven) << "the closing served no events";
    EXPECT_EQ(nAtTheQuestion, 0) << "the user's close was taken before the question, with closing allowed";
    m_pSequence.reset();
}
