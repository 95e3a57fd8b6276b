// Editing opened sequences: copying a browsed click in (saved and unsaved sequences, clicks
// already open, duplicates, unreadable sources), retiring and moving clicks, the retired-click
// list and the record sections brought in line before a save.

#include "SequenceFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace hxtest;

namespace {

// Leaves lstListed empty, so the record lists the clicks in the order given here; the expected
// orders in the tests start from that.
SequenceSpec sequenceOf(const QString& strID, const QStringList& clicks)
{
    SequenceSpec spec;
    spec.strID = strID;
    for (const QString& click : clicks)
        spec.lstClicks.append(makeClick(DatasetKind::LuminescentWithPhoto, click));
    return spec;
}

class SequenceEdit : public ::testing::Test {
protected:
    /// A saved sequence of three clicks and a browsed click outside it.
    void SetUp() override
    {
        // The returned path ends in "/", so the tests append click and file names to it directly.
        m_strFolder = writeSequenceFolder(
            m_oDir.path(), sequenceOf(QStringLiteral("EDIT_SEQ"), {QStringLiteral("E01"), QStringLiteral("E02"), QStringLiteral("E03")}));
        // The browsed click lies beside EDIT_SEQ, not inside it, so a copy in the sequence folder
        // can be told from its source.
        QDir().mkpath(m_oDir.path() + QStringLiteral("/browse"));
        m_strBrowsed = writeClickFolder(m_oDir.path() + QStringLiteral("/browse"),
                                        makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("B01")));
        ASSERT_EQ(m_oOpened.open(m_strFolder), HXS_NO_PROBLEM);
        seq = m_oOpened.pSequence;
    }

    // Declared before m_oOpened, so the folder is deleted only after the sequence and its window
    // are gone.
    QTemporaryDir m_oDir;
    QString m_strFolder;
    QString m_strBrowsed;
    OpenedSequence m_oOpened;
    // Borrowed from m_oOpened, which frees it.
    CHXSSequenceDataset* seq = nullptr;
};

} // namespace

TEST_F(SequenceEdit, CopyBrowsedClick_CopiedIntoTheSequenceFolder)
{
    QSignalSpy changed(seq, SIGNAL(updateOnChangeSequence()));
    // The number is passed as a variable because the call may write a different one back; here B01
    // is free and comes back unchanged.
    QString click = QStringLiteral("B01");
    ASSERT_TRUE(seq->copySelectedBrowsedClick(click, m_strBrowsed));
    EXPECT_EQ(click, QStringLiteral("B01"));
    EXPECT_TRUE(QFileInfo::exists(m_strFolder + QStringLiteral("B01/ClickInfo.txt")));
    EXPECT_EQ(readFile(m_strFolder + QStringLiteral("B01/luminescent.TIF")), readFile(m_strBrowsed + QStringLiteral("luminescent.TIF")));
    ASSERT_EQ(seq->getDatasetCount(), 4);
    // With three members loaded, the new one joins at index 3, and its path must be that of the
    // copy, not the browsed folder.
    EXPECT_EQ(seq->getDataset(3)->getFolderPath(), m_strFolder + QStringLiteral("B01/"));
    EXPECT_EQ(seq->getClickNumbers().last(), QStringLiteral("B01"));
    EXPECT_TRUE(seq->isModified());
    EXPECT_GE(changed.count(), 1);

    // The same click again: refused with the user told.
    ModalBoxCloser closer;
    EXPECT_FALSE(seq->copySelectedBrowsedClick(click, m_strBrowsed));
    // Comparing the whole list also proves that exactly one box appeared.
    EXPECT_EQ(closer.texts(), QStringList{QStringLiteral("B01 is already present in the Sequence Image list.")});
    QString none;
    // An empty click number is refused too.
    EXPECT_FALSE(seq->copySelectedBrowsedClick(none, m_strBrowsed));
}

// A click that is already open elsewhere is not refused but copied under a new number, which the
// caller gets back through the argument.
TEST_F(SequenceEdit, CopyOpenClick_JoinsUnderANewNumber)
{
    auto standAlone = loadClick(m_strBrowsed);
    ASSERT_NE(standAlone, nullptr);
    // Registers the click as open, which is what makes B01 count as taken. The registry gets a
    // plain pointer; standAlone stays the owner.
    ASSERT_TRUE(CHXSDataset::addDataset(standAlone.get()));
    QString click = QStringLiteral("B01");
    ASSERT_TRUE(seq->copySelectedBrowsedClick(click, m_strBrowsed));
    // The free number is made by adding a letter: B01 becomes B01A, for the folder as well as the
    // member.
    EXPECT_EQ(click, QStringLiteral("B01A"));
    EXPECT_TRUE(QFileInfo::exists(m_strFolder + QStringLiteral("B01A/ClickInfo.txt")));
    EXPECT_EQ(seq->getDataset(3)->getClickNumber(), QStringLiteral("B01A"));
    // Taken out of the registry while the dataset still exists, before standAlone frees it at the
    // end of the test.
    CHXSDataset::removeDataset(standAlone.get());
}

TEST_F(SequenceEdit, CopyIntoUnsavedSequence_LoadsFromTheBrowsedFolder)
{
    // An empty record path makes the sequence count as unsaved. There is then no folder to copy
    // into, and the new member keeps working from the browsed one.
    seq->setSequenceInfoPath(QString());
    QString click = QStringLiteral("B01");
    ASSERT_TRUE(seq->copySelectedBrowsedClick(click, m_strBrowsed));
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + QStringLiteral("B01")));
    EXPECT_EQ(seq->getDataset(3)->getFolderPath(), m_strBrowsed);
}

TEST_F(SequenceEdit, CopyUnreadableSource_RefusedAndNothingLeft)
{
    ReadOnlyFolder guard(m_strBrowsed);
    const QString file = m_strBrowsed + QStringLiteral("luminescent.TIF");
    ::chmod(QFile::encodeName(file).constData(), 0);
    QFile probe(file);
    // Confirms that the file really cannot be read. A superuser ignores the mode bits, and the
    // refusal below would then not be tested.
    ASSERT_FALSE(probe.open(QIODevice::ReadOnly));
    QString click = QStringLiteral("B01");
    EXPECT_FALSE(seq->copySelectedBrowsedClick(click, m_strBrowsed));
    // The refused copy must leave no partly filled click folder behind.
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + QStringLiteral("B01")));
    EXPECT_EQ(seq->getDatasetCount(), 3);
    ::chmod(QFile::encodeName(file).constData(), 0644);
}

// Appended to the sequence folder, "../outside" would lead to a folder beside EDIT_SEQ, which is
// the path checked here. The number has to be refused before anything is created.
TEST_F(SequenceEdit, CopyTraversingClickNumber_Refused)
{
    QString click = QStringLiteral("../outside");
    EXPECT_FALSE(seq->copySelectedBrowsedClick(click, m_strBrowsed));
    EXPECT_FALSE(QFileInfo::exists(m_oDir.path() + QStringLiteral("/outside")));
    EXPECT_EQ(seq->getDatasetCount(), 3);
}

TEST_F(SequenceEdit, Retire_SavedSequenceListsIt_UnsavedDoesNot)
{
    QSignalSpy removed(seq, SIGNAL(informDatasetRemoved(CHXSDataset*)));
    // The number is matched without regard to case: "e02" retires E02, and the retired list first
    // keeps the spelling that was passed.
    ASSERT_TRUE(seq->retireSelectedClick(QStringLiteral("e02"), 0));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(seq->getDatasetCount(), 2) << "the dataset without window is freed (ASan checks it is freed once)";
    EXPECT_EQ(seq->getClickNumbers(), (QStringList{QStringLiteral("E01"), QStringLiteral("E03")}));
    EXPECT_EQ(seq->getRetiredClickList(), QStringList{QStringLiteral("e02")});
    EXPECT_TRUE(seq->isModified());
    EXPECT_TRUE(QFileInfo::exists(m_strFolder + QStringLiteral("E02/ClickInfo.txt"))) << "its folder stays";
    // Rebuilding the list replaces the passed spelling with that of the click's folder, so "e02"
    // becomes "E02".
    seq->createRetiredDatasetFolderNameList();
    EXPECT_EQ(seq->getRetiredClickList(), QStringList{QStringLiteral("E02")});

    // Reactivated: it joins again and leaves the retired list.
    QString click = QStringLiteral("E02");
    ASSERT_EQ(seq->loadDatasetsToSequenceWindow(click), HXS_NO_PROBLEM);
    EXPECT_TRUE(seq->getRetiredClickList().isEmpty());
    // A reactivated click joins at the end rather than in its old place, giving E01, E03, E02.
    EXPECT_EQ(seq->getClickNumbers().last(), QStringLiteral("E02"));

    // Without a record path, retiring still removes the member but adds nothing to the retired
    // list.
    seq->setSequenceInfoPath(QString());
    ASSERT_TRUE(seq->retireSelectedClick(QStringLiteral("E01"), 0));
    EXPECT_TRUE(seq->getRetiredClickList().isEmpty());
    EXPECT_FALSE(seq->retireSelectedClick(QStringLiteral("E99"), 0));
    EXPECT_FALSE(seq->retireSelectedClick(QString(), 0));
}

// True moves a click one place towards the front, false one place towards the back. A move past
// either end, or of an unknown number, changes nothing.
TEST_F(SequenceEdit, Rearrange_EndsStayMiddleMoves)
{
    const QStringList start = {QStringLiteral("E01"), QStringLiteral("E02"), QStringLiteral("E03")};
    seq->rearrangeDataset(QStringLiteral("E01"), true);
    seq->rearrangeDataset(QStringLiteral("E03"), false);
    seq->rearrangeDataset(QStringLiteral("E77"), false);
    EXPECT_EQ(seq->getClickNumbers(), start);
    seq->rearrangeDataset(QStringLiteral("E02"), true);
    EXPECT_EQ(seq->getClickNumbers(), (QStringList{QStringLiteral("E02"), QStringLiteral("E01"), QStringLiteral("E03")}));
    // From E02, E01, E03 the first call gives E01, E02, E03 and the second E01, E03, E02.
    seq->rearrangeDataset(QStringLiteral("E02"), false);
    seq->rearrangeDataset(QStringLiteral("E02"), false);
    EXPECT_EQ(seq->getClickNumbers(), (QStringList{QStringLiteral("E01"), QStringLiteral("E03"), QStringLiteral("E02")}));
    EXPECT_FALSE(seq->isModified()) << "the editor marks the change";
}

TEST_F(SequenceEdit, BeforeSave_RecordSectionsFollowTheMembers)
{
    seq->setSequenceDatasetName(QStringLiteral("RENAMED_SEQ"));
    // An empty name is ignored, so RENAMED_SEQ must still be found in the section below.
    seq->setSequenceDatasetName(QString());
    // Moves E03 from third to second place, giving the order E01, E03, E02 expected from here on.
    seq->rearrangeDataset(QStringLiteral("E03"), true);
    // Brings the record's sections and the list of initially loaded clicks in line with the
    // members; the rename and the move above are checked in the record only after this call.
    ASSERT_EQ(seq->updateClickNumbersAndSequenceSection(), HXS_NO_PROBLEM);
    EXPECT_EQ(seq->getInitialLoadedClicks(), (QStringList{QStringLiteral("E01"), QStringLiteral("E03"), QStringLiteral("E02")}));
    QString name;
    (*seq->getSequenceInfo())[QStringLiteral("Sequence")]->getSectionName(&name, false);
    EXPECT_EQ(name, QStringLiteral("RENAMED_SEQ"));
    // The keys count from 1, so "ClickNumber 2" names the second member.
    EXPECT_EQ((*(*seq->getSequenceInfo())[QStringLiteral("ClickNumbers")])[QStringLiteral("ClickNumber 2")], QStringLiteral("E03"));

    // Written and read back: the new order and name.
    const QString path = m_strFolder + QStringLiteral("SequenceInfo.txt");
    ASSERT_EQ(seq->getSequenceInfo()->saveFile(path), HXS_NO_PROBLEM);
    // A fresh object is loaded, so the checks see what the file holds and not what the sequence
    // keeps in memory.
    CPLSequenceInfo again;
    ASSERT_EQ(again.loadFile(path), HXS_NO_PROBLEM);
    EXPECT_EQ(again.getDatasetName(), QStringLiteral("RENAMED_SEQ"));
    EXPECT_EQ(again.getClickNumberList(), (QStringList{QStringLiteral("E01"), QStringLiteral("E03"), QStringLiteral("E02")}));

    seq->addRestoreResult(QStringLiteral("Volume"), QStringLiteral("vol.dcm"));
    seq->addRestoreResult(QString(), QStringLiteral("x"));
    ASSERT_NE((*seq->getSequenceInfo())[QStringLiteral("Restore Results")], nullptr);
    // The entry with an empty key was dropped, leaving just "Volume".
    EXPECT_EQ((*seq->getSequenceInfo())[QStringLiteral("Restore Results")]->count(), 1);

    // Done last, since the checks above need this section. Without it the update does not create a
    // new one but reports a failure status.
    seq->getSequenceInfo()->removeSection(QStringLiteral("Sequence"));
    EXPECT_EQ(seq->updateClickNumbersAndSequenceSection(), HXS_OUT_OF_MEMORY);
}
