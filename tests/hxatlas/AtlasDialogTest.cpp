// The organ-atlas import dialog on a generated sequence window: organ files chosen through the
// file dialog's answer, the skin preselected, the fit run, the atlas saved into the sequence's
// "organs" folder and read back; refusals of unsafe names and unsaved sequences; a failed save
// that leaves the old atlas as it was.

#include "CHXSImportOrganAtlas.h"

#include "AtlasTestMeshes.h"

#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "SequenceFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDomDocument>
#include <QFileDialog>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace hxtest;

namespace {

// Sets up what the dialog's tests share: a sequence saved on disk, opened and made the active
// window, plus two mesh files to import. Tests drive the dialog by calling its slots directly,
// while a ModalBoxCloser answers the boxes that would otherwise block. The file choice comes from
// a callback that reads m_lstChosen, so a test changes its next choice by changing that list. The
// active window and the callback are global state, which TearDown resets. A save needs the earlier
// steps in order: add files, generate coefficients, enter a name.
class AtlasDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("ATL01");
        spec.lstClicks = {makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("ATL0101"))};
        m_strSequence = writeSequenceFolder(m_dir.path(), spec);
        ASSERT_EQ(m_opened.open(m_strSequence), HXS_NO_PROBLEM);
        CHXSChildWindow::setActiveChildWnd(m_opened.pWindow);
        m_strMeshes = m_dir.filePath(QStringLiteral("meshes"));
        QDir().mkpath(m_strMeshes);
        ASSERT_TRUE(atlastest::writeBinaryStl(m_strMeshes + QStringLiteral("/liver.stl"), atlastest::box(5.0f)));
        ASSERT_TRUE(atlastest::writeBinaryStl(m_strMeshes + QStringLiteral("/skin.stl"), atlastest::ellipsoid(50, 30, 20)));
        m_lstChosen = QStringList{m_strMeshes + QStringLiteral("/liver.stl"), m_strMeshes + QStringLiteral("/skin.stl")};
        // The lambda reads m_lstChosen at each call instead of holding a copy, so a list changed
        // later in a test takes effect at the next onClickAddFiles().
        CHXSFileDialog::setOpenFilesAnswer([this](const QString&, const QString&) { return m_lstChosen; });
    }
    void TearDown() override
    {
        // The callback holds this fixture's pointer and is stored outside it, so it has to go
        // before the fixture is destroyed.
        CHXSFileDialog::setOpenFilesAnswer(nullptr);
        CHXSChildWindow::setActiveChildWnd(nullptr);
    }
    // Nothing is put between the two parts, so m_strSequence has to end with a slash.
    QString atlas(const QString& strName) const { return m_strSequence + QStringLiteral("organs/") + strName; }
    /// Adds the files and generates the coefficients, answering the success box.
    void generate(CHXSImportOrganAtlas& dialog)
    {
        // After a successful choice Add is disabled, so a second call in the same test skips this
        // and generates again from the files already listed.
        if (dialog.m_pAddIVFilesButton->isEnabled())
            dialog.onClickAddFiles();
        dialog.m_pCalculateButton->setEnabled(true);
        // Has to exist before the slot runs, because a modal box blocks the caller until something
        // answers it.
        ModalBoxCloser closer(QMessageBox::Ok);
        dialog.onClickCalculate();
        QTest::qWait(10);
        EXPECT_EQ(closer.texts(), QStringList{QStringLiteral("Mesh coefficients generated successfully.")});
    }

    // Declared first and therefore destroyed last: the folder is still on disk while m_opened is
    // torn down.
    QTemporaryDir m_dir;
    QString m_strSequence;
    QString m_strMeshes;
    QStringList m_lstChosen;
    OpenedSequence m_opened;
};

} // namespace

TEST_F(AtlasDialog, AddFiles_SkinPreselectedAndButtonsFollow)
{
    CHXSImportOrganAtlas dialog(nullptr, QStringLiteral("Import Organ Atlas"), true, Qt::Dialog);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Import Organ Atlas"));
    EXPECT_FALSE(dialog.m_pCalculateButton->isEnabled());
    EXPECT_FALSE(dialog.m_pSaveButton->isEnabled());
    // An empty list stands for a cancelled file dialog.
    m_lstChosen.clear();
    dialog.onClickAddFiles();
    EXPECT_TRUE(dialog.m_pAddIVFilesButton->isEnabled()) << "a cancelled choice keeps Add";
    // Two names contain "skin", one at each end of the list, so picking the first match would fail
    // the check below. Neither of these two files is ever written, so adding works from the names
    // alone.
    m_lstChosen = QStringList{m_strMeshes + QStringLiteral("/Skin_a.stl"), m_strMeshes + QStringLiteral("/liver.stl"),
                   m_strMeshes + QStringLiteral("/skin_b.stl")};
    dialog.onClickAddFiles();
    EXPECT_EQ(dialog.m_pSkinFileCB->currentText(), QStringLiteral("skin_b.stl")) << "the last skin name";
    EXPECT_EQ(dialog.m_pFilesList->count(), 3);
    EXPECT_FALSE(dialog.m_pAddIVFilesButton->isEnabled());
    EXPECT_TRUE(dialog.m_pCalculateButton->isEnabled());
    EXPECT_EQ(dialog.atlasEntries(), m_lstChosen);

    // A name without "skin": declining inserts "-Not Found-" in the combo.
    dialog.m_pSkinFileCB->setCurrentIndex(1);
    {
        ModalBoxCloser closer(QMessageBox::No);
        // QComboBox does not emit activated() when the index is changed from code, so the slot is
        // called by hand.
        dialog.onActivateSkinFileCombo();
    }
    EXPECT_EQ(dialog.m_pSkinFileCB->currentText(), QStringLiteral("-Not Found-"));
    // Three files plus the inserted entry.
    EXPECT_EQ(dialog.m_pSkinFileCB->count(), 4);
    EXPECT_FALSE(dialog.m_pCalculateButton->isEnabled());
    // Closing with unsaved work asks; No keeps the dialog.
    dialog.show();
    {
        ModalBoxCloser closer(QMessageBox::No);
        dialog.onClickClose();
        EXPECT_EQ(closer.texts(), QStringList{QStringLiteral("Do you want to close Organ Atlas Import?")});
    }
    EXPECT_TRUE(dialog.isVisible());
}

// "Add Organ Files" asks through Qt's own dialog, which does not start in the remembered open
// folder, and the folder of the organ files chosen does not become the remembered one.
TEST_F(AtlasDialog, AddFiles_RealDialog_NoStartFolderOpenPathKept)
{
    // Removes the answer installed by SetUp, so that a real dialog opens.
    CHXSFileDialog::setOpenFilesAnswer(nullptr);
    CHXSSettings* settings = CHXPreference::getSettings();
    // The preference outlives this test, so its value is kept for putting back.
    const bool bSaveDiskPaths = settings->getCustomizeInfo()->m_bSaveDiskPaths;
    settings->getCustomizeInfo()->m_bSaveDiskPaths = true;
    const QString remembered = m_dir.filePath(QStringLiteral("remembered"));
    QDir().mkpath(remembered);
    settings->setOpenPath(remembered);
    ASSERT_EQ(settings->getOpenPath(), remembered);

    CHXSImportOrganAtlas dialog(nullptr, QStringLiteral("Import Organ Atlas"), true, Qt::Dialog);
    QString seen;
    QString caption;
    bool bAnswered = false;
    QTimer answer;
    // click() below does not return while the dialog is open, so the answer has to come from a
    // timer running in the dialog's own event loop. It fires repeatedly until a QFileDialog is the
    // active modal widget, then answers once.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* pFiles = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!pFiles || bAnswered)
            return;
        bAnswered = true;
        // Read before setDirectory() below replaces the folder the dialog started in.
        seen = pFiles->directory().absolutePath();
        caption = pFiles->windowTitle();
        pFiles->setDirectory(m_strMeshes);
        // Several files are given to QFileDialog as quoted names separated by a blank, relative to
        // the directory set just before.
        pFiles->selectFile(QStringLiteral("\"liver.stl\" \"skin.stl\""));
        // accept() is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(pFiles, "accept");
    });
    answer.start(0);
    dialog.m_pAddIVFilesButton->click();
    answer.stop();
    // Read while m_bSaveDiskPaths is still on, so the value is the one that applied during the
    // choice.
    const QString stored = settings->getOpenPath();
    settings->getCustomizeInfo()->m_bSaveDiskPaths = bSaveDiskPaths;

    ASSERT_TRUE(bAnswered) << "no file dialog came up";
    EXPECT_EQ(caption, QStringLiteral("Select Organ Files"));
    EXPECT_NE(seen, remembered) << "the dialog started in the remembered open folder";
    EXPECT_EQ(stored, remembered) << "the organ files' folder was remembered";
    EXPECT_EQ(dialog.m_pFilesList->count(), 2);
    EXPECT_EQ(dialog.m_pSkinFileCB->currentText(), QStringLiteral("skin.stl"));
}

TEST_F(AtlasDialog, GenerateAndSave_AtlasHoldsOrgansAndOneImplicitMesh)
{
    CHXSImportOrganAtlas dialog(nullptr, QStringLiteral("Import Organ Atlas"), true, Qt::Dialog);
    generate(dialog);
    ASSERT_TRUE(dialog.m_bCoefficientsGenerated);
    EXPECT_EQ(dialog.implicitMeshPath(), m_strMeshes + QStringLiteral("/implicit_mesh.xml"));
    const QByteArray first = readFile(dialog.implicitMeshPath());
    // A second generation replaces the entry: the atlas holds one document, the second one.
    ASSERT_TRUE(atlastest::writeBinaryStl(m_strMeshes + QStringLiteral("/skin.stl"), atlastest::ellipsoid(40, 30, 20)));
    generate(dialog);
    const QByteArray second = readFile(dialog.implicitMeshPath());
    // Shortening the skin's first semi-axis from 50 to 40 must change the document; equal bytes
    // would mean the second run had not rewritten it.
    EXPECT_NE(first, second);
    // Two organ files and one document; appending instead of replacing would give four.
    EXPECT_EQ(dialog.atlasEntries().size(), 3);

    // "../x" and an empty name are refused with the name warning; nothing is written.
    for (const char* name : {"../x", "  "}) {
        dialog.m_pOrganAtlasName->setText(QLatin1String(name));
        ModalBoxCloser closer;
        dialog.onClickSave();
        QTest::qWait(10);
        EXPECT_EQ(closer.texts(), QStringList{QStringLiteral("Please enter a valid organ atlas name and continue.")}) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("x.atlas"))));

    // The capitals and the trailing blank are there on purpose: the file expected below is "mouse
    // atlas.atlas".
    dialog.m_pOrganAtlasName->setText(QStringLiteral("Mouse Atlas "));
    {
        ModalBoxCloser closer(QMessageBox::Ok);
        dialog.onClickSave();
    }
    ASSERT_TRUE(dialog.m_bAtlasSaved);
    const QString path = atlas(QStringLiteral("mouse atlas.atlas"));
    ASSERT_TRUE(QFileInfo::exists(path));
    CHXSDatabaseFileReader reader;
    ASSERT_TRUE(reader.openFile(path));
    QStringList names;
    reader.getFileNameList(names);
    // Entries are stored under bare file names without their folders, organs in the order chosen
    // and the generated document last.
    EXPECT_EQ(names, (QStringList{QStringLiteral("liver.stl"), QStringLiteral("skin.stl"), QStringLiteral("implicit_mesh.xml")}));
    QString xml;
    ASSERT_TRUE(reader.readFileBuffer(QStringLiteral("implicit_mesh.xml"), xml));
    EXPECT_EQ(xml.toUtf8(), second);
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(xml));
    // The third child holds the coefficients. A polynomial of degree 6 in three variables has 9 *
    // 8 * 7 / 6 = 84 terms.
    EXPECT_EQ(dom.documentElement().childNodes().at(2).childNodes().size(), 84);
    QString stl;
    ASSERT_TRUE(reader.readFileBuffer(QStringLiteral("liver.stl"), stl));
    // The STL header is 80 zero bytes, so storing or reading the mesh as zero-terminated text
    // would lose all of it. toLatin1() turns each character back into one byte for the comparison.
    EXPECT_EQ(stl.toLatin1(), readFile(m_strMeshes + QStringLiteral("/liver.stl"))) << "binary STL stored as it is";
    reader.closeFile();
}

TEST_F(AtlasDialog, Save_FailuresLeaveTheOldAtlasAndUnsavedSequencesAreRefused)
{
    const QString path = atlas(QStringLiteral("kept.atlas"));
    QDir().mkpath(m_strSequence + QStringLiteral("organs"));
    writeFile(path, "old atlas bytes");
    CHXSImportOrganAtlas dialog(nullptr, QStringLiteral("Import Organ Atlas"), true, Qt::Dialog);
    generate(dialog);
    // Removed only after the coefficients exist, so generation succeeds and the failure comes from
    // the save.
    ASSERT_TRUE(QFile::remove(m_strMeshes + QStringLiteral("/liver.stl")));
    // Becomes "kept.atlas", the name of the file written above, so this save is aimed at an
    // existing atlas.
    dialog.m_pOrganAtlasName->setText(QStringLiteral("Kept"));
    {
        ModalBoxCloser closer(QMessageBox::Yes);
        dialog.onClickSave();
        QTest::qWait(10);
        // Both boxes are answered with Yes; the second has to name the organ file that is gone.
        ASSERT_EQ(closer.texts().size(), 2) << closer.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(closer.texts().at(1).contains(QLatin1String("liver.stl")));
    }
    EXPECT_FALSE(dialog.m_bAtlasSaved);
    EXPECT_EQ(readFile(path), QByteArray("old atlas bytes"));

    // A sequence that was never saved has no folder to hold "organs".
    CHXSSequenceDataset unsaved;
    CHXSSequenceWindow window(&unsaved, nullptr, "unsaved", Qt::WindowFlags());
    // The same dialog is used again: onClickSave() has to go by the window active at the time of
    // the click, not the one active when the dialog was created.
    CHXSChildWindow::setActiveChildWnd(&window);
    ModalBoxCloser closer;
    dialog.onClickSave();
    QTest::qWait(10);
    EXPECT_EQ(closer.texts(),
              QStringList{QStringLiteral("This sequence dataset need to be saved to the disk before using 'Import Organ Atlas' on it.")});
    // The window is a local of this test and is destroyed before TearDown runs, so the global
    // pointer is cleared here.
    CHXSChildWindow::setActiveChildWnd(nullptr);
}

TEST_F(AtlasDialog, PluginModule_RefusesWithoutASequenceWindowAndWhileLoading)
{
    static QPluginLoader loader(QStringLiteral(HX_PLUGIN_DIR "/libhxatlas.so"));
    auto* pTool = qobject_cast<CHXToolPluginBase*>(loader.instance());
    ASSERT_NE(pTool, nullptr) << loader.errorString().toStdString();
    // QSignalSpy can record an argument only if its type is known to the meta-type system.
    qRegisterMetaType<QAction*>();
    QSignalSpy validity(pTool, SIGNAL(updateToolPluginValidity(QAction*, bool, bool)));
    pTool->onSignalSequenceChanged(m_opened.pSequence);
    // One sequence change gives exactly one signal; argument 1 of it is the first bool.
    ASSERT_EQ(validity.size(), 1);
    EXPECT_FALSE(validity.at(0).at(1).toBool()) << "a luminescent sequence takes no atlas";
    pTool->onSignalSequenceChanged(nullptr);
    EXPECT_FALSE(validity.at(1).at(1).toBool());

    CHXSChildWindow::setActiveChildWnd(nullptr);
    EXPECT_FALSE(pTool->createObject());
    CHXSChildWindow::setActiveChildWnd(m_opened.pWindow);
    CHXPreference::setIsSequenceLoading(true, m_opened.pSequence);
    {
        ModalBoxCloser closer;
        EXPECT_FALSE(pTool->createObject());
        QTest::qWait(10);
        EXPECT_EQ(closer.texts(), QStringList{QStringLiteral("This sequence dataset is being loaded and therefore not ready "
                                                             "for 'Import Organ Atlas'. Please try again when the dataset "
                                                             "is fully loaded.")});
    }
    // The loading state is global, and the last createObject() below would be refused if it stayed
    // on.
    CHXPreference::setIsSequenceLoading(false, nullptr);
    // A chosen item runs the dialog modally; closing it (nothing added) asks nothing.
    ModalBoxCloser closer;
    EXPECT_TRUE(pTool->createObject());
    // The single text is the dialog's own title; a question on closing would have added a second
    // one.
    EXPECT_EQ(closer.texts(), QStringList{QStringLiteral("Import Organ Atlas")});
}
