// Saving opened sequences: save as into a chosen folder that reopens, cancelled and refused
// folders, names already taken, saves in place that report their failures and leave the files
// as they were, and acquired sequences whose acquisition folder goes only after a good save.

#include "SequenceFoldersFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace hxtest;

namespace {

// Each test starts from a sequence SAVE_SEQ with the clicks S01 and S02 and one extra file,
// XML/result.xml, that belongs to no click.
class SequenceSave : public SequenceFoldersFixture {
protected:
    void SetUp() override
    {
        // A fatal failure inside the helper only leaves the helper. googletest skips the test body
        // when SetUp has failed fatally, so m_oOpened is not used half opened.
        ASSERT_NO_FATAL_FAILURE(openSequence(QStringLiteral("SAVE_SEQ"), QStringLiteral("S01"), QStringLiteral("S02"),
                                             QStringLiteral("XML/result.xml"), "<result/>"));
    }
};

} // namespace

TEST_F(SequenceSave, SaveAs_WritesAFolderThatReopens)
{
    CHXSSequenceWindow* window = m_oOpened.pWindow;
    // Marked as modified first, so that finding the mark gone after the save means something.
    m_oOpened.pSequence->setModified(true);
    // The answer for the folder question has to be in place before the save asks for it.
    answerFolder(m_strTarget);
    ASSERT_EQ(window->saveDatasetAs(), HXS_NO_PROBLEM);
    const QString saved = m_strTarget + QStringLiteral("/SAVE_SEQ/");
    // Save as moves the open sequence over to the copy: its own path and the paths of its members
    // point into the new folder from now on.
    EXPECT_EQ(m_oOpened.pSequence->getSequenceInfoPath(), saved);
    EXPECT_FALSE(m_oOpened.pSequence->isModified());
    EXPECT_TRUE(QFileInfo::exists(saved + QStringLiteral("XML/result.xml")));
    EXPECT_EQ(m_oOpened.pSequence->getDataset(0)->getFolderPath(), saved + QStringLiteral("S01/"));

    // The copy opens like the original.
    m_oOpened.close();
    OpenedSequence again;
    ASSERT_EQ(again.open(saved), HXS_NO_PROBLEM);
    EXPECT_EQ(again.clickStatus(), (QList<ESTATUS>{HXS_NO_PROBLEM, HXS_NO_PROBLEM}));
    EXPECT_EQ(again.pSequence->getClickNumbers(), (QStringList{QStringLiteral("S01"), QStringLiteral("S02")}));
    EXPECT_EQ(again.pSequence->getSequenceID(), QStringLiteral("SAVE_SEQ"));
}

TEST_F(SequenceSave, SaveAs_CancelledRefusedOrTakenNameWritesNothing)
{
    CHXSSequenceWindow* window = m_oOpened.pWindow;
    // Taken while the target holds no SAVE_SEQ folder. The folder made below must be removed again
    // before the final comparison, or the two snapshots would differ.
    const auto before = folderSnapshot(m_strTarget);

    answerFolder(QString());
    EXPECT_EQ(window->saveDatasetAs(), HXS_ABORTED_BY_USER);

    QDir().mkpath(m_strTarget + QStringLiteral("/SAVE_SEQ"));
    answerFolder(m_strTarget);
    {
        ModalBoxCloser closer; // closing the question is its Cancel
        EXPECT_EQ(window->saveDatasetAs(), HXS_ABORTED_BY_USER);
        ASSERT_EQ(closer.texts().size(), 1);
        EXPECT_TRUE(closer.texts().first().contains(QLatin1String("\"SAVE_SEQ\" already exists")));
    }
    // The cancelled question must leave the folder that took the name as empty as it was.
    EXPECT_TRUE(QDir(m_strTarget + QStringLiteral("/SAVE_SEQ")).isEmpty());
    QDir(m_strTarget + QStringLiteral("/SAVE_SEQ")).removeRecursively();

    {
        ReadOnlyFolder readOnly(m_strTarget);
        // An account such as root can write in spite of folder permissions, and then the refusal
        // below could not be tested.
        ASSERT_TRUE(readOnly.isEffective());
        EXPECT_EQ(window->saveDatasetAs(), HXS_NO_WRITE_PERMISSION);
    }
    EXPECT_EQ(folderSnapshot(m_strTarget), before);
    EXPECT_EQ(m_oOpened.pSequence->getSequenceInfoPath(), m_strFolder);
}

TEST_F(SequenceSave, SaveInPlace_UnmodifiedRecordStillSavesModifiedDatasets)
{
    const QByteArray record = readFile(m_strFolder + QStringLiteral("SequenceInfo.txt"));
    CHXSDataset* member = m_oOpened.pSequence->getDataset(1);
    member->setModified(true);
    // Marking a member does not mark its sequence. The save therefore has to look at the members
    // even when the record itself needs no writing.
    ASSERT_FALSE(m_oOpened.pSequence->isModified());
    EXPECT_EQ(m_oOpened.pWindow->saveDataset(), HXS_NO_PROBLEM);
    EXPECT_FALSE(member->isModified());
    EXPECT_EQ(readFile(m_strFolder + QStringLiteral("SequenceInfo.txt")), record) << "an unmodified record is not written";
}

TEST_F(SequenceSave, SaveInPlace_FailureReportedAndFilesUnchanged)
{
    CHXSDataset* member = m_oOpened.pSequence->getDataset(0);
    member->setModified(true);
    m_oOpened.pSequence->setModified(true);
    const QString clickFolder = m_strFolder + QStringLiteral("S01");
    const auto clickBefore = folderSnapshot(clickFolder);
    const auto sequenceBefore = folderSnapshot(m_strFolder);
    // Declared outside the block so that the status outlives the read-only guards; the snapshots
    // below are compared with the permissions restored.
    ESTATUS status = HXS_NO_PROBLEM;
    {
        // Both folders need their own guard: on Unix-like systems a read-only sequence folder
        // alone would still let files inside S01 be rewritten.
        ReadOnlyFolder readOnlyClick(clickFolder);
        ReadOnlyFolder readOnlySequence(m_strFolder);
        ASSERT_TRUE(readOnlyClick.isEffective());
        ASSERT_TRUE(readOnlySequence.isEffective());
        status = m_oOpened.pWindow->saveDataset();
    }
    EXPECT_NE(status, HXS_NO_PROBLEM);
    EXPECT_TRUE(m_oOpened.pSequence->isModified()) << "the sequence still needs saving";
    EXPECT_EQ(folderSnapshot(clickFolder), clickBefore);
    EXPECT_EQ(folderSnapshot(m_strFolder), sequenceBefore);
}

TEST_F(SequenceSave, AcquiredSequence_FolderRemovedOnlyAfterAGoodSave)
{
    // For an acquired sequence the plain save asks for a folder as save as does. Cancelling must
    // leave the acquisition folder and the acquired mark as they are, so that it can be tried
    // again.
    m_oOpened.pSequence->setDatasetAcquired(true);
    answerFolder(QString());
    EXPECT_EQ(m_oOpened.pWindow->saveDataset(), HXS_ABORTED_BY_USER);
    EXPECT_TRUE(QFileInfo::exists(m_strFolder + QStringLiteral("SequenceInfo.txt")));
    EXPECT_TRUE(m_oOpened.pSequence->isDatasetAcquired());

    answerFolder(m_strTarget);
    ASSERT_EQ(m_oOpened.pWindow->saveDataset(), HXS_NO_PROBLEM);
    EXPECT_FALSE(m_oOpened.pSequence->isDatasetAcquired());
    EXPECT_FALSE(QFileInfo::exists(m_strFolder)) << "the acquisition folder goes once the sequence lies elsewhere";
    // The original folder is gone by now, so the last click must be found in the copy.
    EXPECT_TRUE(QFileInfo::exists(m_strTarget + QStringLiteral("/SAVE_SEQ/S02/ClickInfo.txt")));
}
