// DICOM exports of an opened sequence: every member written as DICOM beside the record and read
// back by DCMTK, a folder already named like the sequence taken as it is, the overlay files of
// every member, and cancelled or refused exports that write nothing and move no folder.

#include "SequenceFoldersFixture.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace hxtest;

namespace {

/// Rows and columns of a DICOM file read by DCMTK; false when it does not read.
bool readDicom(const QString& strFile, Uint16& nRows, Uint16& nColumns)
{
    DcmFileFormat file;
    if (!file.loadFile(QFile::encodeName(strFile).constData()).good())
        return false;
    return file.getDataset()->findAndGetUint16(DCM_Rows, nRows).good()
           && file.getDataset()->findAndGetUint16(DCM_Columns, nColumns).good();
}

class SequenceDicomExport : public SequenceFoldersFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openSequence(QStringLiteral("DCM_SEQ"), QStringLiteral("D01"), QStringLiteral("D02"),
                                             QStringLiteral("CT Data/volume.raw"), "voxels"));
    }
    /// The folders of the sequence and its members, which no export may change.
    QStringList modelFolders() const
    {
        QStringList folders{m_oOpened.pSequence->getSequenceInfoPath()};
        for (CHXSDataset* member : m_oOpened.pSequence->getDatasets())
            folders.append(member->getFolderPath());
        return folders;
    }
};

} // namespace

TEST_F(SequenceDicomExport, ExportDicom_WritesEveryMemberRecordCTDataAndSnapshot)
{
    const QStringList before = modelFolders();
    answerFolder(m_strTarget);
    ASSERT_EQ(m_oOpened.pWindow->exportDicom(), HXS_NO_PROBLEM);
    const QString target = m_strTarget + QStringLiteral("/DCM_SEQ/");
    for (const char* click : {"D01", "D02"}) {
        Uint16 rows = 0, columns = 0;
        EXPECT_TRUE(readDicom(target + QLatin1String(click) + QStringLiteral(".dcm"), rows, columns)) << click;
        EXPECT_EQ(rows, 32);
        EXPECT_EQ(columns, 32);
    }
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("SequenceInfo.txt")));
    EXPECT_EQ(readFile(target + QStringLiteral("CT Data/volume.raw")), QByteArray("voxels"));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("DCM_SEQ.PNG")));
    EXPECT_EQ(modelFolders(), before) << "the sequence stays where it was";
}

TEST_F(SequenceDicomExport, ExportDicom_IntoAFolderNamedLikeTheSequenceMakesNoSubFolder)
{
    const QString named = m_strTarget + QStringLiteral("/dcm_seq");
    QDir().mkpath(named);
    answerFolder(named);
    ASSERT_EQ(m_oOpened.pWindow->exportDicom(), HXS_NO_PROBLEM);
    EXPECT_TRUE(QFileInfo::exists(named + QStringLiteral("/D01.dcm")));
    EXPECT_FALSE(QFileInfo::exists(named + QStringLiteral("/DCM_SEQ")));
}

// The folder dialog starts in the user's current export folder, the one the image windows' save
// and export dialogs use, and the folder chosen here becomes that folder.
TEST_F(SequenceDicomExport, ExportDicom_StartsInTheUsersExportFolderAndSetsIt)
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    ASSERT_NE(pSettings, nullptr);
    const QString strKept = pSettings->getRecentFilePath();
    const QString strEarlier = m_oDir.path() + QStringLiteral("/earlier");
    QDir().mkpath(strEarlier);
    pSettings->setRecentFilePath(strEarlier);
    answerFolder(m_strTarget);
    EXPECT_EQ(m_oOpened.pWindow->exportDicom(), HXS_NO_PROBLEM);
    EXPECT_EQ(CHXSFileDialog::lastExistingDirectoryStart(), strEarlier);
    EXPECT_EQ(pSettings->getRecentFilePath(), m_strTarget);
    pSettings->setRecentFilePath(strKept);
}

// A chosen folder named like the sequence that already holds an entry of the sequence's name is
// asked about first, like any other folder.
TEST_F(SequenceDicomExport, ExportDicom_FolderNamedLikeTheSequenceHoldingTheNameIsAskedAbout)
{
    const QString named = m_strTarget + QStringLiteral("/dcm_seq");
    QDir().mkpath(named + QStringLiteral("/DCM_SEQ"));
    answerFolder(named);
    const auto before = folderSnapshot(m_strTarget);
    ModalBoxCloser cancel;
    EXPECT_EQ(m_oOpened.pWindow->exportDicom(), HXS_ABORTED_BY_USER);
    ASSERT_EQ(cancel.texts().size(), 1);
    EXPECT_TRUE(cancel.texts().first().startsWith(QStringLiteral("A sequence dataset with the name \"DCM_SEQ\"")));
    EXPECT_EQ(folderSnapshot(m_strTarget), before);
}

TEST_F(SequenceDicomExport, Exports_CancelledOrTakenNameWriteNothing)
{
    const auto before = folderSnapshot(m_strTarget);
    const QStringList folders = modelFolders();
    answerFolder(QString());
    EXPECT_EQ(m_oOpened.pWindow->exportDicom(), HXS_ABORTED_BY_USER);
    EXPECT_EQ(m_oOpened.pWindow->overlayDicom(), HXS_ABORTED_BY_USER);

    QDir().mkpath(m_strTarget + QStringLiteral("/DCM_SEQ"));
    answerFolder(m_strTarget);
    {
        ModalBoxCloser closer(QMessageBox::Cancel, true);
        EXPECT_EQ(m_oOpened.pWindow->exportDicom(), HXS_ABORTED_BY_USER);
        EXPECT_EQ(m_oOpened.pWindow->overlayDicom(), HXS_ABORTED_BY_USER);
        EXPECT_EQ(closer.texts().size(), 2);
    }
    EXPECT_TRUE(QDir(m_strTarget + QStringLiteral("/DCM_SEQ")).isEmpty());
    QDir(m_strTarget + QStringLiteral("/DCM_SEQ")).removeRecursively();
    EXPECT_EQ(folderSnapshot(m_strTarget), before);
    EXPECT_EQ(modelFolders(), folders);
}

TEST_F(SequenceDicomExport, OverlayDicom_OneFilePerMemberAndModelFoldersUnchanged)
{
    const QStringList before = modelFolders();
    answerFolder(m_strTarget);
    ASSERT_EQ(m_oOpened.pWindow->overlayDicom(), HXS_NO_PROBLEM);
    const QString target = m_strTarget + QStringLiteral("/DCM_SEQ/");
    const QStringList written = QDir(target).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{QStringLiteral("D01Overlay.dcm"), QStringLiteral("D02Overlay.dcm")}))
        << "no record, CT data or snapshot";
    Uint16 rows = 0, columns = 0;
    EXPECT_TRUE(readDicom(target + QStringLiteral("D01Overlay.dcm"), rows, columns));
    EXPECT_GT(rows, 0);
    EXPECT_EQ(modelFolders(), before);

    // A later save still writes into the sequence's own folder.
    m_oOpened.pSequence->getDataset(0)->setModified(true);
    EXPECT_EQ(m_oOpened.pWindow->saveDataset(), HXS_NO_PROBLEM);
    EXPECT_EQ(QDir(target).entryList(QDir::Files, QDir::Name), written);
}

TEST_F(SequenceDicomExport, OverlayDicom_NoKeepsTheExistingFolder)
{
    QDir().mkpath(m_strTarget + QStringLiteral("/DCM_SEQ"));
    writeFile(m_strTarget + QStringLiteral("/DCM_SEQ/keep.txt"), "kept");
    answerFolder(m_strTarget);
    ModalBoxCloser closer(QMessageBox::No, true);
    ASSERT_EQ(m_oOpened.pWindow->overlayDicom(), HXS_NO_PROBLEM);
    ASSERT_EQ(closer.texts().size(), 1);
    EXPECT_TRUE(closer.texts().first().contains(QLatin1String("\"DCM_SEQ\" already exists")));
    EXPECT_TRUE(QFileInfo::exists(m_strTarget + QStringLiteral("/DCM_SEQ/D02Overlay.dcm")));
    EXPECT_EQ(readFile(m_strTarget + QStringLiteral("/DCM_SEQ/keep.txt")), QByteArray("kept"));
}

TEST_F(SequenceDicomExport, ExportDicom_ClosingTheProgressStopsAfterTheCurrentMember)
{
    answerFolder(m_strTarget);
    {
        ModalBoxCloser closer; // closes the progress dialog as soon as it shows
        EXPECT_EQ(m_oOpened.pWindow->exportDicom(), HXS_NO_PROBLEM);
    }
    const QString target = m_strTarget + QStringLiteral("/DCM_SEQ/");
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("D02.dcm"))) << "the loop stopped";
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("SequenceInfo.txt")));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("CT Data/volume.raw")));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("DCM_SEQ.PNG")));
}
