// The subject-ROI export of a sequence window in the running program: the export menu's ROI entry
// cuts the ROI out of every member's image window and writes one file per image or all side by
// side in one file, into a folder named like the sequence inside the chosen folder; a taken
// folder name, the overwrite question and a file that cannot be written end as the user and the
// log expect.

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "SequenceProgramSupport.h"

#include "../../hxcore/gl/WindowTestSupport.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dialogs/HXSExportOptionDialog.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>

using windowtest::ModalScript;

namespace {

constexpr long kSubjectRect = 0x01000002L;

// Answers the export options: one file per image or the entire sequence, as PNG.
ModalScript::Step exportOptions(bool bOneFilePerImage)
{
    return [bOneFilePerImage](QWidget* pWidget) {
        auto* pDialog = qobject_cast<CHXSExportOptionDialog*>(pWidget);
        ASSERT_NE(pDialog, nullptr) << "expected the export options, got " << pWidget->metaObject()->className();
        (bOneFilePerImage ? pDialog->oneFilePerImageButton() : pDialog->entireSequenceButton())->setChecked(true);
        QComboBox* pFormats = pDialog->formatComboBox();
        const int nPng = pFormats->findText(QStringLiteral("PNG Image (*.png)"));
        ASSERT_GE(nPng, 0);
        pFormats->setCurrentIndex(nPng);
        pDialog->accept();
    };
}

QImage readImage(const QString& strFile)
{
    QImageReader reader(strFile);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

class SequenceSubjectRoiExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        QList<hxacqgen::AcquisitionSpec> specs;
        for (int i = 1; i <= 2; ++i) {
            hxacqgen::AcquisitionSpec spec;
            spec.strClickNumber = QStringLiteral("SRX0%1").arg(i);
            spec.nSize = 64;
            specs << spec;
        }
        const QString strFolder = hxacqgen::writeSequence(m_data.path(), QStringLiteral("SEQSUBJEXP"), specs);
        ASSERT_FALSE(strFolder.isEmpty());
        m_pWindow = apptest::openSequenceWindow(strFolder + QStringLiteral("/SequenceInfo.txt"));
        ASSERT_NE(m_pWindow, nullptr);
        m_pSequence = m_pWindow->getSequenceDataset();

        // The same subject ROI drawn on each member by hand (this member only each time).
        for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
            CROIManager* pManager = pDataset->roiManager();
            pManager->setApplyToSequence(false);
            pManager->createFreeHandCircleRectROI(kSubjectRect, 90, 120, 230, 260);
            QStringList lstSubjects;
            pManager->getAllSubjectROINames(&lstSubjects);
            ASSERT_EQ(lstSubjects.size(), 1);
            m_strROI = lstSubjects.first();
        }
        CHXSFileDialog::setExistingDirectoryAnswer([this](const QString& strCaption) {
            m_lstCaptions << strCaption;
            return m_lstFolders.isEmpty() ? QString() : m_lstFolders.takeFirst();
        });
    }
    void TearDown() override
    {
        CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
        apptest::discardSequenceChanges();
        apptest::closeAllDataWindows();
    }
    // Chooses the subject ROI's entry of the export menu.
    void exportRoi()
    {
        QMenu* pMenu = m_pWindow->getExportMenu();
        QAction* pEntry = nullptr;
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == m_strROI)
                pEntry = pAction;
        ASSERT_NE(pEntry, nullptr) << "the export menu lists the subject ROI";
        pEntry->trigger();
        QApplication::processEvents();
    }
    QString fileOf(int nMember) const
    {
        return m_pSequence->getDatasets().at(nMember)->getClickNumber() + m_strROI + QStringLiteral(".png");
    }
    static QStringList filesIn(const QString& strFolder)
    {
        return QDir(strFolder).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir m_data;
    QTemporaryDir m_target;
    CHXSSequenceDataset* m_pSequence = nullptr;
    CHXSSequenceWindow* m_pWindow = nullptr;
    QString m_strROI;
    QStringList m_lstFolders;
    QStringList m_lstCaptions;
};

} // namespace

TEST_F(SequenceSubjectRoiExport, OneFilePerImageThenEntireSequence_CutOutsWrittenAndJoined)
{
    apptest::LogCapture log;
    const QString strOut = m_target.path() + QStringLiteral("/SEQSUBJEXP/");
    m_lstFolders << m_target.path();
    {
        ModalScript script;
        script.then(exportOptions(true));
        exportRoi();
        EXPECT_EQ(script.unused(), 0);
    }
    ASSERT_EQ(m_lstCaptions, QStringList{QStringLiteral("Export ROI ") + m_strROI + QStringLiteral(" where ?")});
    ASSERT_EQ(filesIn(strOut), (QStringList{fileOf(0), fileOf(1)}));
    const QImage first = readImage(strOut + fileOf(0));
    const QImage second = readImage(strOut + fileOf(1));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // The cut-out is the ROI's part of the view, not the whole picture.
    EXPECT_LT(first.width(), m_pWindow->width());
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Exporting Subject ROI To .. ") + strOut + fileOf(1)));

    // The folder is kept for the window: the whole sequence goes into the same folder, unasked.
    {
        ModalScript script;
        script.then(exportOptions(false));
        exportRoi();
        EXPECT_EQ(script.unused(), 0);
    }
    EXPECT_EQ(m_lstCaptions.size(), 1);
    const QImage joined = readImage(strOut + m_strROI + QStringLiteral(".png"));
    ASSERT_FALSE(joined.isNull());
    ASSERT_EQ(joined.width(), first.width() + second.width());
    ASSERT_EQ(joined.height(), std::max(first.height(), second.height()));
    EXPECT_EQ(joined.copy(0, 0, first.width(), first.height()), first);
    EXPECT_EQ(joined.copy(first.width(), 0, second.width(), second.height()), second);
}

TEST_F(SequenceSubjectRoiExport, TakenFolderOverwriteAndFailedSave_AsAnsweredAndLogged)
{
    apptest::LogCapture log;
    const QString strCancelled = QStringLiteral("Exporting of ") + m_strROI + QStringLiteral(" cancelled.");
    QTemporaryDir taken, chosen, fresh;
    ASSERT_TRUE(QDir(taken.path()).mkdir(QStringLiteral("SEQSUBJEXP")));

    // A folder already holding the sequence's name: No cancels, nothing is written.
    m_lstFolders << taken.path();
    {
        ModalScript script;
        script.then(exportOptions(true)).press(QMessageBox::No);
        exportRoi();
        EXPECT_EQ(script.unused(), 0);
    }
    EXPECT_TRUE(filesIn(taken.path() + QStringLiteral("/SEQSUBJEXP")).isEmpty());
    EXPECT_TRUE(log.messages().contains(strCancelled));

    // Yes asks for another folder, which takes the files.
    m_lstFolders << taken.path() << chosen.path();
    {
        ModalScript script;
        script.then(exportOptions(true)).press(QMessageBox::Yes);
        exportRoi();
        EXPECT_EQ(script.unused(), 0);
    }
    const QString strChosen = chosen.path() + QStringLiteral("/SEQSUBJEXP/");
    ASSERT_EQ(filesIn(strChosen), (QStringList{fileOf(0), fileOf(1)}));
    EXPECT_TRUE(filesIn(taken.path() + QStringLiteral("/SEQSUBJEXP")).isEmpty());

    // The files are there: Cancel keeps them, No writes once into a newly chosen folder.
    QFile::resize(strChosen + fileOf(0), 0);
    {
        ModalScript script;
        script.then(exportOptions(true)).press(QMessageBox::Cancel);
        exportRoi();
        EXPECT_EQ(script.unused(), 0);
    }
    EXPECT_EQ(QFileInfo(strChosen + fileOf(0)).size(), 0);
    m_lstFolders << fresh.path();
    {
        ModalScript script;
        script.then(exportOptions(true)).press(QMessageBox::No);
        exportRoi();
        EXPECT_EQ(script.unused(), 0);
    }
    const QString strFresh = fresh.path() + QStringLiteral("/SEQSUBJEXP/");
    EXPECT_EQ(filesIn(strFresh), (QStringList{fileOf(0), fileOf(1)}));
    EXPECT_EQ(QFileInfo(strChosen + fileOf(0)).size(), 0) << "the first folder is left alone";

    // A file that cannot be written ends the export there, logged as failed: the first member's
    // name is taken by a folder, so the second member's file is not written again either.
    ASSERT_TRUE(QFile::remove(strFresh + fileOf(0)));
    ASSERT_TRUE(QFile::remove(strFresh + fileOf(1)));
    ASSERT_TRUE(QDir(strFresh).mkdir(fileOf(0)));
    const QString strDone = QStringLiteral("Exporting Subject ROI To .. ") + strFresh + fileOf(1);
    const int nDone = log.messages().count(strDone);
    {
        ModalScript script;
        script.then(exportOptions(true));
        exportRoi();
        EXPECT_EQ(script.unused(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(strFresh + fileOf(1)));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Exporting ") + m_strROI + QStringLiteral(" failed.")));
    EXPECT_EQ(log.messages().count(strDone), nDone) << "no success is reported";
}

TEST_F(SequenceSubjectRoiExport, RoiOutsideThePicture_ThatMemberIsLeftOut)
{
    QList<CROIBase*> lstROIs;
    m_pSequence->getDatasets().at(1)->roiManager()->getROIs(QStringList{m_strROI}, lstROIs);
    ASSERT_EQ(lstROIs.size(), 1);
    lstROIs.first()->moveObject(2000.0, 0.0);
    m_lstFolders << m_target.path();
    {
        ModalScript script;
        script.then(exportOptions(true));
        exportRoi();
        EXPECT_EQ(script.unused(), 0);
    }
    EXPECT_EQ(filesIn(m_target.path() + QStringLiteral("/SEQSUBJEXP/")), QStringList{fileOf(0)});
}
