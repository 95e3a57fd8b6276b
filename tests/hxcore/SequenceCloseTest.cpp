// Closing a sequence window in a real event loop: the question before unsaved work is lost and
// each answer, the application's close-all mode, failed saves that keep the window, members
// freed once, and acquisition folders removed only when nobody saved elsewhere.

#include "SequenceFixture.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace hxtest;

namespace {

// Each test starts from a two-click sequence written to a temporary folder and opened in a window.
// m_oOpened is declared after m_oDir, so it is destroyed first, while the folder it was opened
// from still exists.
class SequenceClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("CLOSE_SEQ");
        spec.lstClicks = {makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("C01")),
                          makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("C02"))};
        m_strFolder = writeSequenceFolder(m_oDir.path(), spec);
        ASSERT_EQ(m_oOpened.open(m_strFolder), HXS_NO_PROBLEM);
        // Both flags are static, so the fixture sets them before and after each test; a value left
        // over would change whether the next close asks anything.
        CHXUtilityFns::setCloseAllClicked(false);
        CHXUtilityFns::setNoToAllClicked(false);
    }
    void TearDown() override
    {
        CHXUtilityFns::setCloseAllClicked(false);
        CHXUtilityFns::setNoToAllClicked(false);
        // One test installs an answer that captures its local folder by reference. That folder is
        // gone once the test body ends, so the answer must not stay installed.
        CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
    }

    QTemporaryDir m_oDir;
    QString m_strFolder;
    OpenedSequence m_oOpened;
};

} // namespace

TEST_F(SequenceClose, Unmodified_ClosesWithoutQuestionAndFreesEverything)
{
    // The spy has to be connected before the close. It keeps its own list of emissions, so the
    // count can still be read afterwards.
    QSignalSpy removed(m_oOpened.pWindow, SIGNAL(signalSeqWndDatasetRemoved(CHXSSequenceDataset*)));
    ModalBoxCloser closer;
    ASSERT_TRUE(m_oOpened.closeWindow());
    EXPECT_TRUE(closer.texts().isEmpty());
    EXPECT_EQ(removed.count(), 1);
    // The handle reads null after an accepted close; other tests use this to tell whether the
    // sequence survived.
    EXPECT_EQ(m_oOpened.pSequence, nullptr);
    EXPECT_EQ(CHXSSequenceDataset::getSequenceCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(m_strFolder + QStringLiteral("SequenceInfo.txt")));
}

TEST_F(SequenceClose, Modified_AnswersDecide)
{
    m_oOpened.pSequence->setModified(true);
    const auto before = folderSnapshot(m_strFolder);
    // Only an accepted close sends the window's dialogs away.
    QSignalSpy removeDialogs(m_oOpened.pWindow, SIGNAL(signalRemoveDialogs()));
    {
        // The inner scope ends this closer before the one answering No is created, so each
        // question meets one closer with one answer.
        ModalBoxCloser cancel; // closing the question is its Cancel
        EXPECT_FALSE(m_oOpened.closeWindow());
        EXPECT_EQ(removeDialogs.count(), 0);
        ASSERT_EQ(cancel.texts(), QStringList{QStringLiteral("Save sequence dataset \"CLOSE_SEQ\" ?")});
    }
    // A refused close must leave the window fully usable: the sequence, both members and a closing
    // flag back at false. The second close below runs on this same window.
    ASSERT_NE(m_oOpened.pSequence, nullptr);
    EXPECT_EQ(m_oOpened.pSequence->getDatasetCount(), 2);
    EXPECT_FALSE(m_oOpened.pWindow->isClosing());

    ModalBoxCloser no(QMessageBox::No);
    EXPECT_TRUE(m_oOpened.closeWindow());
    EXPECT_EQ(no.texts().size(), 1);
    EXPECT_EQ(removeDialogs.count(), 1);
    // The snapshot was taken before the first attempt, so this covers the cancelled close as well.
    EXPECT_EQ(folderSnapshot(m_strFolder), before) << "No writes nothing";
}

TEST_F(SequenceClose, CloseAllWithNoToAll_NoQuestionNoResultsRequest)
{
    // The modified mark makes a question due, so the silence checked below comes from the two
    // flags and not from a lack of changes.
    m_oOpened.pSequence->setModified(true);
    CHXUtilityFns::setCloseAllClicked(true);
    CHXUtilityFns::setNoToAllClicked(true);
    QSignalSpy results(m_oOpened.pSequence, SIGNAL(saveExistingAnalysisResult()));
    ModalBoxCloser closer;
    EXPECT_TRUE(m_oOpened.closeWindow());
    EXPECT_TRUE(closer.texts().isEmpty());
    EXPECT_EQ(results.count(), 0);
}

// While every window closes, the analysis results are offered for saving until No to All is in
// force: answered to this very question or to an earlier one, for a sequence with unsaved work or
// without, no request goes out.
TEST_F(SequenceClose, CloseAll_NoResultsRequestOnceNoToAllIsInForce)
{
    struct Case {
        const char* pszName;
        bool bModified;
        bool bNoToAllBefore;
        QMessageBox::StandardButton eAnswer;
        // Expected number of boxes shown and of saveExistingAnalysisResult emissions. No and No to
        // All both show one box, but No still lets one request out while No to All stops it within
        // the same close.
        int nQuestions;
        int nRequests;
    };
    const Case cases[] = {
        {"No to All answered here", true, false, QMessageBox::NoToAll, 1, 0},
        {"No answered here", true, false, QMessageBox::No, 1, 1},
        {"unmodified after an earlier No to All", false, true, QMessageBox::NoButton, 0, 0},
        {"unmodified, No to All not answered", false, false, QMessageBox::NoButton, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // An accepted close leaves the handle null, so every row after the first opens the folder
        // again; the first row uses the sequence opened by SetUp.
        if (!m_oOpened.pSequence) {
            m_oOpened.close();
            ASSERT_EQ(m_oOpened.open(m_strFolder), HXS_NO_PROBLEM);
        }
        m_oOpened.pSequence->setModified(c.bModified);
        // With the members cleared too, only the sequence's own flag decides whether a question is
        // due.
        for (CHXSDataset* pDataset : m_oOpened.pSequence->getDatasets())
            pDataset->setModified(false);
        CHXUtilityFns::setCloseAllClicked(true);
        CHXUtilityFns::setNoToAllClicked(c.bNoToAllBefore);
        QSignalSpy results(m_oOpened.pSequence, SIGNAL(saveExistingAnalysisResult()));
        ModalBoxCloser closer(c.eAnswer);
        EXPECT_TRUE(m_oOpened.closeWindow());
        EXPECT_EQ(closer.texts().size(), c.nQuestions);
        EXPECT_EQ(results.count(), c.nRequests);
    }
}

TEST_F(SequenceClose, YesWithFailingSave_WindowStaysFilesUnchanged)
{
    m_oOpened.pSequence->setModified(true);
    m_oOpened.pSequence->getDataset(0)->setModified(true);
    const auto before = folderSnapshot(m_strFolder);
    const auto clickBefore = folderSnapshot(m_strFolder + QStringLiteral("C01"));
    // Declared outside the scope so that the checks run after the folders are writable again. It
    // starts as true, so the expectation fails unless the close really reports a refusal.
    bool bClosed = true;
    {
        ReadOnlyFolder readOnlySequence(m_strFolder);
        ReadOnlyFolder readOnlyClick(m_strFolder + QStringLiteral("C01"));
        // If the read-only state did not take hold, for example under a privileged account, the
        // save would succeed and the test would prove nothing.
        ASSERT_TRUE(readOnlySequence.isEffective());
        ASSERT_TRUE(readOnlyClick.isEffective());
        ModalBoxCloser yes(QMessageBox::Yes); // also closes the failure message
        bClosed = m_oOpened.closeWindow();
        // At least two boxes: the save question and then a failure message.
        EXPECT_GE(yes.texts().size(), 2) << yes.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_FALSE(bClosed);
    ASSERT_NE(m_oOpened.pSequence, nullptr);
    // The flag has to survive the failed save, because an unmodified sequence closes without a
    // question and the work would be lost on the next attempt.
    EXPECT_TRUE(m_oOpened.pSequence->isModified());
    EXPECT_EQ(folderSnapshot(m_strFolder), before);
    EXPECT_EQ(folderSnapshot(m_strFolder + QStringLiteral("C01")), clickBefore);
}

TEST_F(SequenceClose, AcquiredSequence_AskedAndFolderGoesOnlyWhenNotSaved)
{
    m_oOpened.pSequence->setDatasetAcquired(true);
    {
        ModalBoxCloser cancel;
        EXPECT_FALSE(m_oOpened.closeWindow());
        EXPECT_EQ(cancel.texts().size(), 1) << "an acquired sequence is asked about even when unmodified";
    }
    EXPECT_TRUE(QFileInfo::exists(m_strFolder));

    // Yes saves elsewhere; the acquisition folder goes with the save.
    QTemporaryDir target;
    // Stands in for the folder dialog: whatever folder is proposed, the answer is the temporary
    // target.
    CHXSFileDialog::setExistingDirectoryAnswer([&target](const QString&) { return target.path(); });
    ModalBoxCloser yes(QMessageBox::Yes);
    EXPECT_TRUE(m_oOpened.closeWindow());
    EXPECT_FALSE(QFileInfo::exists(m_strFolder));
    // The chosen folder is the parent. The save makes a subfolder named after the sequence ID in
    // it, here CLOSE_SEQ.
    EXPECT_TRUE(QFileInfo::exists(target.path() + QStringLiteral("/CLOSE_SEQ/SequenceInfo.txt")));
}

TEST_F(SequenceClose, AcquiredSequence_NoRemovesTheAcquisitionFolder)
{
    m_oOpened.pSequence->setDatasetAcquired(true);
    ModalBoxCloser no(QMessageBox::No);
    EXPECT_TRUE(m_oOpened.closeWindow());
    // For an acquired sequence No discards the folder itself, whereas for an ordinary modified one
    // it leaves every file as it was.
    EXPECT_FALSE(QFileInfo::exists(m_strFolder));
}
