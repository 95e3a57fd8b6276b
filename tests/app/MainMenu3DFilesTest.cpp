// File > Import and File > Export of 3D surfaces and source volumes from the main menu: the
// window each command goes to, the folder the export dialogs start in, the files written through
// the menu and read back into a sequence's scene, and the controls an imported source volume has
// in the 3D controls palette.

#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "toolpalette/HXSToolPalette.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "GraphTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtest/ModalBoxCloser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>

#include <vector>

namespace {

// Four points as x, y, z triples: a tetrahedron with three corners in the plane z = 2 and its tip
// at z = 6.5. No value occurs on two axes, and one is negative, so an export that swaps axes or
// loses a sign shows up in the comparison.
const float kVertices[] = {0.5f, -1.25f, 2.0f, 3.75f, -1.25f, 2.0f, 0.5f, 2.5f, 2.0f, 0.5f, -1.25f, 6.5f};
// Three vertex indices per triangle, wound so that each normal points outward; 0, 2, 1 is the
// base, facing down and away from the tip.
const unsigned int kTriangles[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};

// The corners of every triangle in order, whether the file shares vertices or not.
std::vector<double> cornersOf(C3DMesh* mesh)
{
    std::vector<double> out;
    // Going through the triangles rather than the vertex list makes the result independent of
    // vertex sharing: four triangles give 4 * 3 * 3 = 36 numbers whether the mesh holds 4 shared
    // vertices or 12 separate ones. The order of triangles and of their corners still counts.
    for (unsigned long t = 0; t < mesh->getNumOfTriangles(); ++t) {
        unsigned int v[3] = {};
        mesh->getTriangle(t, v[0], v[1], v[2]);
        for (unsigned int i : v) {
            double x = 0, y = 0, z = 0;
            mesh->getVertex(i, x, y, z);
            out.insert(out.end(), {x, y, z});
        }
    }
    return out;
}

// Records the title of a file dialog that comes up within half a second and cancels it.
QString titleOfDialogDuring(const std::function<void()>& command)
{
    QString title;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    // A modal dialog blocks the command in its own event loop, and this timer keeps firing inside
    // that loop, which is the only way to reach the dialog before the command returns.
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->reject();
        }
        // The timer goes on after a dialog was cancelled, so a second one would be cancelled too
        // and its title would replace the first. It stops on the 51st tick, about 510 ms after the
        // start.
        if (++ticks > 50)
            timer.stop();
    });
    timer.start();
    command();
    // A command that opens nothing returns at once; waiting here for the timer to run out also
    // catches a dialog that opens late. An empty title therefore means that none came up in the
    // whole period.
    apptest::waitFor([&]() { return !timer.isActive(); }, 2000);
    return title;
}

class MainMenu3DFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        // Cleared before the preferences are loaded, so that a factory left by another test is not
        // in force during the load.
        CPLPreferenceManager::setUserSelectionPromptFactory(nullptr);
        CHXPreference::loadPreferences();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // folder.
        ASSERT_TRUE(m_dir.isValid());
    }
    // Runs before the fixture's members are destroyed, so the data windows are closed while the
    // temporary folder and its files still exist.
    void TearDown() override { apptest::closeAllDataWindows(); }

    static CHXSMainMenu* menu() { return getApp()->getMainMenu(); }
    // Calls a menu slot by its name. The direct connection makes the call return only when the
    // command is finished, modal dialogs included, so whatever answers a dialog must be set up
    // beforehand. An unknown name fails here, but the assertion only leaves this helper; the
    // calling test goes on.
    static void run(const char* slot)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(menu(), slot, Qt::DirectConnection)) << slot;
    }

    QString acquisition(const QString& click)
    {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = click;
        spec.nSize = 16;
        return hxacqgen::writeAcquisition(m_dir.path(), spec) + QStringLiteral("/ClickInfo.txt");
    }

    /// A built sequence of one generated acquisition, its window active.
    CHXSSequenceWindow* sequenceWindow()
    {
        return apptest::openGeneratedSequence(m_dir.path(), QStringLiteral("MSHA00000000000001"));
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(MainMenu3DFiles, SurfaceExportThenImport_TheSequenceGetsTheSameMesh)
{
    CHXSSequenceWindow* window = sequenceWindow();
    ASSERT_NE(window, nullptr);
    CHXSSequenceDataset* sequence = window->getSequenceDataset();
    ASSERT_TRUE(sequence->get3DMesh()->loadData(kVertices, 4, kTriangles, 4, DiffColor{1, 0, 0}));
    // The reference is read back from the mesh, not taken from the arrays, so both sides of the
    // later comparison pass through the same accessor.
    const std::vector<double> expected = cornersOf(sequence->get3DMesh());

    struct Case {
        const char* file;
        const char* filter;
    };
    // The formats run one after the other on the same sequence: from the second pass on, the
    // exported mesh is the one the previous import left. Every pass is still compared with the
    // first mesh, so rounding may not build up beyond the tolerance.
    for (const Case& c : {Case{"surface.xmh", "Surface Mesh (*.xmh)"}, Case{"surface.stl", "STL (*.stl)"},
                          Case{"surface.dxf", "AutoCAD DXF (*.dxf)"}, Case{"surface.iv", "Open Inventor (*.iv)"}}) {
        SCOPED_TRACE(c.file);
        apptest::LogCapture log;
        const QString path = m_dir.filePath(QString::fromLatin1(c.file));
        {
            // The script has to exist before the command, because run() does not return while the
            // dialog is open. done() afterwards tells that the dialog really came up and was
            // answered.
            graphtest::ModalScript script;
            script.saveAs(path, QString::fromLatin1(c.filter));
            run("save3DMesh");
            EXPECT_TRUE(script.done());
        }
        ASSERT_TRUE(QFileInfo::exists(path));

        // Without emptying the mesh, an import that did nothing would pass the comparison below.
        sequence->get3DMesh()->clearMeshData();
        // Set to true so that the false expected after the import can only come from the import
        // itself.
        sequence->get3DVolume()->setResultLoadedStatus(true);
        {
            graphtest::ModalScript script;
            script.saveAs(path, QString::fromLatin1(c.filter));
            run("load3DMesh");
            EXPECT_TRUE(script.done());
        }
        EXPECT_FALSE(sequence->get3DVolume()->getResultLoadedStatus());
        C3DMesh* loaded = sequence->get3DMesh();
        ASSERT_EQ(loaded->getNumOfTriangles(), 4u);
        const std::vector<double> coordinates = cornersOf(loaded);
        // Guards the indexing in the loop below.
        ASSERT_EQ(coordinates.size(), expected.size());
        // The tolerance leaves room for formats that write rounded numbers: -1.25 may come back as
        // -1.254, but not as -1.256.
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(coordinates[i], expected[i], 0.005) << i;
        // A good file of any format loads without a complaint in the activity log (only the text
        // mesh file carries registration matrices to look for).
        EXPECT_EQ(log.messages(QStringLiteral("Error")), QStringList());
        for (const QString& message : log.messages())
            EXPECT_FALSE(message.contains(QLatin1String("Invalid mesh file"))) << message.toStdString();
    }
}

// An Open Inventor surface with more points than a mesh may take, whether the reader takes the
// file (above the mesh's vertex limit) or refuses it (above the reader's own point limit): the
// import names the cause in the activity log, shows no failure box and leaves the surface as it
// was. A file that cannot be read at all still gets the failure box.
TEST_F(MainMenu3DFiles, SurfaceImport_InventorFileAboveTheLimits_DecimateAdviceInTheLogNoBox)
{
    CHXSSequenceWindow* window = sequenceWindow();
    ASSERT_NE(window, nullptr);
    CHXSSequenceDataset* sequence = window->getSequenceDataset();
    ASSERT_TRUE(sequence->get3DMesh()->loadData(kVertices, 4, kTriangles, 4, DiffColor{1, 0, 0}));
    const QString strAdvice =
        QStringLiteral("The saved file has too many vertices or trangles. Please decimate saved mesh and try again..");
    const struct {
        const char* what;
        int nPoints; // 0: a file that is no Inventor file
        // Decides two expectations at once: with true the advice must be in the log and no box may
        // appear, with false it is the other way round.
        bool bAdvice;
    } cases[] = {{"above the vertex limit", 200001, true}, {"above the reader's point limit", 800001, true},
                 {"not an Inventor file", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray oText;
        if (c.nPoints == 0) {
            oText = "no scene here\n";
        } else {
            // A minimal scene with one point list and a single face, so that the number of points
            // is the only thing out of the ordinary.
            oText = "#Inventor V2.1 ascii\n\nSeparator {\nCoordinate3 {\npoint [\n";
            // Only spares reallocations while the text grows; the array still expands by itself
            // when the lines turn out longer than 8 bytes.
            oText.reserve(oText.size() + 8 * c.nPoints + 100);
            // Lays the points on a grid 97 wide, so that no two coincide and a reader that merges
            // equal points cannot bring the count down. Point 200, for instance, becomes "6 0 2,".
            for (int i = 0; i < c.nPoints; ++i)
                oText += QByteArray::number(i % 97) + " 0 " + QByteArray::number(i / 97) + ",\n";
            oText += "]\n}\nIndexedFaceSet {\ncoordIndex [ 0, 1, 2, -1 ]\n}\n}\n";
        }
        const QString path = m_dir.filePath(QStringLiteral("big.iv"));
        QFile file(path);
        // The cases share one file name; truncating matters for the last one, whose 14 bytes would
        // otherwise be followed by the remains of the large file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(oText), oText.size());
        // Closing flushes the buffered text, so the import reads the complete file.
        file.close();

        apptest::LogCapture log;
        // Like the log capture, in place before the command so that it covers everything the
        // import shows.
        hxtest::ModalBoxCloser boxes(QMessageBox::NoButton, true);
        {
            graphtest::ModalScript script;
            script.saveAs(path, QStringLiteral("Open Inventor (*.iv)"));
            run("load3DMesh");
            EXPECT_TRUE(script.done());
        }
        // Lets events posted during the import run before the log and the boxes are looked at.
        QApplication::processEvents();
        EXPECT_EQ(log.messages(QStringLiteral("Error")).contains(strAdvice), c.bAdvice)
            << log.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxes.texts().isEmpty(), c.bAdvice) << boxes.texts().join(QLatin1Char('\n')).toStdString();
        // The tetrahedron must survive each case, which also gives the next case the same starting
        // point.
        EXPECT_EQ(sequence->get3DMesh()->getNumOfVertices(), 4u);
        EXPECT_EQ(sequence->get3DMesh()->getNumOfTriangles(), 4u);
    }
}

TEST_F(MainMenu3DFiles, VolumeExportThenImport_TheSceneGetsTheVoxelsAsAnImportedSource)
{
    CHXSSequenceWindow* window = sequenceWindow();
    ASSERT_NE(window, nullptr);
    CHXSSequenceDataset* sequence = window->getSequenceDataset();
    const std::vector<C3DVolume::Voxel> voxels = {{1.5f, -2.25f, 3.0f, 1, 12.5f}, {2.5f, -2.25f, 3.0f, 2, 40.0f}};
    sequence->get3DVolume()->setVoxels(voxels, 0.5f);
    // Given without an extension on purpose: the export has to add it, while the import below
    // names the complete file.
    const QString path = m_dir.filePath(QStringLiteral("brain"));
    {
        graphtest::ModalScript script;
        script.saveAs(path, QStringLiteral("Source Volume (*.xsc)"));
        run("save3DVolume");
        EXPECT_TRUE(script.done());
    }
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".xsc"))) << "the extension is added";
    {
        graphtest::ModalScript script;
        script.saveAs(path + QStringLiteral(".xsc"), QStringLiteral("Source Volume (*.xsc)"));
        run("load3DVolume");
        EXPECT_TRUE(script.done());
    }
    // The import does not go into the sequence's own volume but becomes a scene node of its own,
    // named after the file without its extension: brain.xsc gives "brain-Import:SourceVoxels". A
    // missing node, or one of another type, gives null here.
    auto* imported = qobject_cast<C3DVolume*>(sequence->get3DSGManager()->getNode(QStringLiteral("brain-Import:SourceVoxels")));
    ASSERT_NE(imported, nullptr);
    ASSERT_EQ(imported->voxels().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(imported->voxels()[i].x, voxels[i].x);
        EXPECT_FLOAT_EQ(imported->voxels()[i].y, voxels[i].y);
        EXPECT_FLOAT_EQ(imported->voxels()[i].intensity, voxels[i].intensity);
    }
    EXPECT_FLOAT_EQ(imported->getVoxelSize(), 0.5f);
}

TEST_F(MainMenu3DFiles, ExportDialogs_RememberedFolderGone_StartInTheNearestFolderWithNoNameProposed)
{
    CHXSSequenceWindow* window = sequenceWindow();
    ASSERT_NE(window, nullptr);
    window->getSequenceDataset()->get3DVolume()->setVoxels({{1.0f, 1.0f, 1.0f, 1, 5.0f}}, 0.5f);
    // This folder is never created, so the nearest existing one is its parent, the temporary
    // folder.
    const QString gone = m_dir.filePath(QStringLiteral("Desktop"));
    ASSERT_FALSE(QFileInfo::exists(gone));
    for (const char* slot : {"save3DMesh", "save3DVolume"}) {
        SCOPED_TRACE(slot);
        // Set anew for each command, so that the second does not depend on what the first one did
        // to the remembered path.
        CHXPreference::getSettings()->setRecentFilePath(gone);
        // The placeholder keeps "no dialog" apart from "dialog with an empty name": if nothing
        // opens, or the name field is not found, the text stays and the check below fails.
        QString folder, name = QStringLiteral("<no dialog>");
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&]() {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                folder = dialog->directory().absolutePath();
                // The object name of the file name field in Qt's own, non-native file dialog.
                if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name = edit->text();
                dialog->reject();
                timer.stop();
            }
        });
        timer.start();
        run(slot);
        EXPECT_EQ(folder, QDir(m_dir.path()).absolutePath());
        EXPECT_EQ(name, QString()) << "the missing folder's name is not proposed as the file name";
    }
}

TEST_F(MainMenu3DFiles, ImportedSourceVolume_PaletteOffersItsOwnVoxelControls)
{
    CHXSSequenceWindow* window = sequenceWindow();
    ASSERT_NE(window, nullptr);
    CHXSSequenceDataset* sequence = window->getSequenceDataset();
    const QString path = m_dir.filePath(QStringLiteral("tumour.xsc"));
    {
        // Written directly through the volume class, so this test does not depend on the menu's
        // export. The three intensities 10, 30 and 50 are what the checks on the range and the
        // threshold below build on.
        C3DVolume source{QString()};
        source.setVoxels({{1.0f, 1.0f, 1.0f, 1, 10.0f}, {2.0f, 1.0f, 1.0f, 2, 30.0f}, {3.0f, 1.0f, 1.0f, 3, 50.0f}}, 1.0f);
        ASSERT_TRUE(source.saveData(QFile::encodeName(path).constData()));
    }
    {
        graphtest::ModalScript script;
        script.saveAs(path, QStringLiteral("Source Volume (*.xsc)"));
        run("load3DVolume");
        EXPECT_TRUE(script.done());
    }
    const QString name = QStringLiteral("tumour-Import:SourceVoxels");
    auto* imported = qobject_cast<C3DVolume*>(sequence->get3DSGManager()->getNode(name));
    ASSERT_NE(imported, nullptr);
    S3DControls* record = sequence->getToolInfo()->get3DControls();
    // The import also makes the new volume the current source in the sequence's record, which is
    // what the palette is given below.
    ASSERT_EQ(record->m_strCurrentSource, name);
    CHXS3DCtrlsPalette* palette = getApp()->getToolPalette()->get3DControlsPalette();
    window->set3DVolumeStates();
    palette->setStatus(record);
    EXPECT_EQ(palette->m_pCurrentSource->currentText(), name);
    EXPECT_TRUE(palette->m_pDeleteSourceButton->isEnabled());
    // The imported voxels are shown, thresholded and coloured on their own: these controls work.
    EXPECT_TRUE(palette->m_pVolumeButtonGroup->isEnabled());
    EXPECT_TRUE(palette->m_pIntensitySpinBox->isEnabled());
    EXPECT_TRUE(palette->m_pIntensitySlider->isEnabled());
    EXPECT_TRUE(palette->m_pColorTableCombo->isEnabled());
    // The upper end of the range is the strongest imported voxel, 50.
    EXPECT_DOUBLE_EQ(palette->m_pIntensitySpinBox->maximum(), 50.0);
    // Voxel size and smoothing re-sample the sequence's own reconstruction, and an imported
    // volume brings no source surface: those controls stay off for it.
    EXPECT_FALSE(palette->m_pVoxelSizeComboBox->isEnabled());
    EXPECT_FALSE(palette->m_pSmoothingComboBox->isEnabled());
    EXPECT_FALSE(palette->m_pSourceSurfaceGroupBox->isEnabled());
    // The threshold typed for it applies to the imported voxels, not to the sequence's own.
    const float ownThreshold = sequence->get3DVolume()->getThreshold();
    // Calls the handler directly with the value, in place of typing into the spin box.
    palette->onReleaseIntensitySpinBox(35.0);
    EXPECT_FLOAT_EQ(imported->getThreshold(), 35.0f);
    // Of the intensities 10, 30 and 50 only 50 reaches the threshold of 35.
    EXPECT_EQ(imported->getSegmentedVoxelCount(), 1);
    EXPECT_FLOAT_EQ(sequence->get3DVolume()->getThreshold(), ownThreshold);
}

TEST_F(MainMenu3DFiles, Targets_ImportsGoToTheSequenceWindowExportsStayWithTheActiveWindow)
{
    // A single dataset's image window: imports do nothing, the export runs the window's own save.
    CHXSImageWindow* single = apptest::openGeneratedAcquisition(m_dir.path(), QStringLiteral("MSHB00000000000001"), 16, true);
    ASSERT_NE(single, nullptr);
    // The active child window decides where a menu command goes, so it is set explicitly before
    // the commands run.
    CHXSChildWindow::setActiveChildWnd(single);
    EXPECT_EQ(titleOfDialogDuring([] { run("load3DMesh"); }), QString());
    EXPECT_EQ(titleOfDialogDuring([] { run("load3DVolume"); }), QString());
    EXPECT_EQ(titleOfDialogDuring([] { run("save3DMesh"); }), QStringLiteral("Save Mesh"));
    EXPECT_EQ(titleOfDialogDuring([] { run("save3DVolume"); }), QStringLiteral("Save Volume"));

    // An image window of a sequence's dataset: the import goes to the sequence window, whose
    // surface import also empties the sequence's source volume.
    CHXSSequenceWindow* window = sequenceWindow();
    ASSERT_NE(window, nullptr);
    CHXSSequenceDataset* sequence = window->getSequenceDataset();
    ASSERT_TRUE(sequence->get3DMesh()->loadData(kVertices, 4, kTriangles, 4, DiffColor{1, 0, 0}));
    const QString file = m_dir.filePath(QStringLiteral("surface.xmh"));
    // The file is written without the menu, since only the import's target is of interest here.
    ASSERT_TRUE(sequence->get3DMesh()->export2ASCII(QFile::encodeName(file).constData()));
    sequence->get3DMesh()->clearMeshData();
    // With the mesh emptied and the volume filled, both results checked at the end, four triangles
    // and no valid volume, can only come from the import.
    sequence->get3DVolume()->setVoxels({{1.0f, 1.0f, 1.0f, 1, 5.0f}}, 1.0f);
    CHXSDataset* member = sequence->getDatasets().first();
    ASSERT_EQ(getApp()->getWorkSpace()->createChildWindow(member), HXS_NO_PROBLEM);
    CHXSImageWindow* memberWindow = CHXSImageWindow::getImageWindow(member);
    ASSERT_NE(memberWindow, nullptr);
    getApp()->getWorkSpace()->showWindow(memberWindow, false);
    // Must come after the sequence window was opened, which left that window active; otherwise the
    // import would reach the sequence directly and the redirection would go untested.
    CHXSChildWindow::setActiveChildWnd(memberWindow);
    {
        graphtest::ModalScript script;
        script.saveAs(file, QStringLiteral("Surface Mesh (*.xmh)"));
        run("load3DMesh");
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(sequence->get3DMesh()->getNumOfTriangles(), 4u);
    EXPECT_FALSE(sequence->get3DVolume()->isValid()) << "the sequence window's import ran";
}
