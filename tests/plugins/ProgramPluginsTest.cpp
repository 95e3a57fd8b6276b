// The plug-ins of the build as the program finds them: each module file in the program's plug-in
// folder (the solvers in its "Analysismethods" folder), its metadata, its root object behind the
// interface the program or a tomography palette casts it to, the menu, palette or method entry it
// answers, its widget built offscreen at its minimum size, and every connection row the program
// makes for it without a refusal.

#include "AppTestSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxcore/plugin/HXSPluginConnections.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPluginLoader>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <array>
#include <vector>

namespace {

enum class EKind { Tool, Palette, Solver };

struct PluginCase {
    const char* file; ///< below the program's plug-in folder
    const char* iid;
    const char* className;
    EKind eKind;
    const char* entry;   ///< tool: menu item; palette: palette name; solver: method name
    int location;        ///< tool: menu; palette: palette location; solver: unused
    const char* palette; ///< solver: the palette module that loads it
};

const PluginCase kCases[] = {
    {"libhxanimation.so", "okx.helvix.hx3danimation", "CHX3DAnimationPlugin", EKind::Tool, "3D Animation", 0, nullptr},
    {"libhxatlas.so", "okx.helvix.hxorganatlas", "CHXImportOrganAtlasPlugin", EKind::Tool, "Import:Organ Atlas...", 1,
     nullptr},
    {"libhxcolorize.so", "okx.helvix.hxcolorize", "CHXRealColorPlugin", EKind::Tool, "Colorize", 0, nullptr},
    {"libhxdicomexport.so", "okx.helvix.hxdcmexporter", "CHXDicom3DExporterPlugin", EKind::Tool,
     "Export:3D Scene as DICOM", 1, nullptr},
    {"libhxdicomview.so", "okx.helvix.hxdcmviewer", "CHXDicomViewerPlugin", EKind::Tool, "Volume Data Viewer...", 3,
     nullptr},
    {"libhximagemath.so", "okx.helvix.hximagemath", "CHXImageMathPlugin", EKind::Tool, "Image Math", 0, nullptr},
    {"libhxlayout.so", "okx.helvix.hxImageLayout", "CHXImageLayoutPlugin", EKind::Tool, "Image Layout Window", 3,
     nullptr},
    {"libhxlongstudy.so", "okx.helvix.hxlongitudinalstudybrowser", "CHXLongitudinalStudyBrowserPlugin", EKind::Tool,
     "Longitudinal Study", 0, nullptr},
    {"libhxoverlay.so", "okx.helvix.hximageoverlay", "CHXSeqOverlayPlugin", EKind::Tool, "Image Overlay", 0, nullptr},
    {"libhxtransillum.so", "okx.helvix.hxtransoverview", "CHXTransIllumOverviewPlugin", EKind::Tool,
     "Transillumination Overview", 0, nullptr},
    {"libhxwellplate.so", "okx.helvix.hxwellplatequant", "CHXWellPlateQuantPlugin", EKind::Tool,
     "Well Plate Quantification", 0, nullptr},
    {"libhxfluopalette.so", "okx.helvix.hxqtom", "CHXSQTOMPalettePlugin", EKind::Palette, "QTOM 3D Reconstruction", 11,
     nullptr},
    {"libhxlumpalette.so", "okx.helvix.hxbtom", "CHXSSLABTOMPalettePlugin", EKind::Palette, "BTOM 3D Reconstruction",
     12, nullptr},
    {"libhxmultimodal.so", "okx.helvix.hxvolumeviz", "CHXVolumeVizPlugin", EKind::Palette, "3D Multi-Modality Tools", 8,
     nullptr},
    {"libhxspectral.so", "okx.helvix.hxspi", "CHXSSPIPalettePlugin", EKind::Palette, "Planar Spectral Imaging", 5,
     nullptr},
    {"libhxsurfacerecon.so", "okx.helvix.hxsurface", "CHXSMeshPalettePlugin", EKind::Palette, "Surface Topography", 7,
     nullptr},
    {"libhxunmixing.so", "okx.helvix.hxspum", "CHXSSpumVyrePalettePlugin", EKind::Palette, "Spectral Unmixing and Vyre",
     6, nullptr},
    {"Analysismethods/libhxbtomart.so", "okx.helvix.btomart", "BTOMARTPlugin", EKind::Solver, "ART", 0, "BTOM_Palette"},
    {"Analysismethods/libhxbtomnnls.so", "okx.helvix.btomnnls", "BTOMNNLSPlugin", EKind::Solver, "NNLS", 0,
     "BTOM_Palette"},
    {"Analysismethods/libhxqtomart.so", "okx.helvix.qtomart", "QTOMARTPlugin", EKind::Solver, "ART", 0, "QTOM_Palette"},
    {"Analysismethods/libhxqtomnnls.so", "okx.helvix.qtomnnls", "QTOMNNLSPlugin", EKind::Solver, "NNLS", 0,
     "QTOM_Palette"},
};

/// Builds the widget at its minimum size and draws it offscreen: it must give a picture of that size.
void expectDrawnAtMinimumSize(QWidget* pWidget, const char* pszFile)
{
    ASSERT_NE(pWidget, nullptr) << pszFile;
    // The minimum as the widget has it once it has been drawn: some palettes' rows take their
    // whole texts only when their widgets are first laid out for drawing.
    pWidget->grab();
    const QSize oMinimum = pWidget->minimumSizeHint().expandedTo(pWidget->minimumSize()).expandedTo(QSize(1, 1));
    pWidget->resize(oMinimum);
    const QPixmap oPicture = pWidget->grab();
    EXPECT_FALSE(oPicture.isNull()) << pszFile;
    EXPECT_EQ(oPicture.size() / oPicture.devicePixelRatio(), pWidget->size()) << pszFile;
}

/// Every row connects; an optional row may be skipped by a root object without the slot.
template <std::size_t N>
void expectRowsConnect(const std::array<hxplugin::SPluginConnection, N>& oRows, QObject* pRoot, const char* pszFile)
{
    for (const hxplugin::SPluginConnection& oRow : oRows) {
        const hxplugin::EConnectResult eResult =
            hxplugin::connectPluginRow(oRow, pRoot, getApp(), getApp()->getMainMenu());
        if (oRow.eSlotPresence == hxplugin::ESlotPresence::Required)
            EXPECT_EQ(eResult, hxplugin::EConnectResult::Connected) << pszFile << ": " << oRow.pszSignal << " -> " << oRow.pszSlot;
        else
            EXPECT_NE(eResult, hxplugin::EConnectResult::Failed) << pszFile << ": " << oRow.pszSignal << " -> " << oRow.pszSlot;
    }
}

/// The root objects loaded by the test, released in the reverse order while the application still
/// exists (as the program releases its plug-ins): a palette's widgets need the application to go.
class LoadedRoots {
public:
    LoadedRoots() = default;
    LoadedRoots(const LoadedRoots&) = delete;
    LoadedRoots& operator=(const LoadedRoots&) = delete;
    ~LoadedRoots()
    {
        for (auto it = m_lstRoots.rbegin(); it != m_lstRoots.rend(); ++it)
            delete it->data();
    }
    void add(QObject* pRoot) { m_lstRoots.push_back(QPointer<QObject>(pRoot)); }

private:
    std::vector<QPointer<QObject>> m_lstRoots;
};

} // namespace

TEST(ProgramPluginsTest, EveryModule_ProgramPluginFolders_MetadataInterfaceEntryWidgetAndConnections)
{
    apptest::ensureProgramWindows();
    LoadedRoots oRoots;
    for (const PluginCase& c : kCases) {
        SCOPED_TRACE(c.file);
        const QString strPath = QStringLiteral(HX_PROGRAM_PLUGIN_DIR "/") + QLatin1String(c.file);
        ASSERT_TRUE(QFileInfo(strPath).isFile()) << strPath.toStdString();
        QPluginLoader oLoader(strPath);
        const QJsonObject oMeta = oLoader.metaData();
        EXPECT_EQ(oMeta.value(QStringLiteral("IID")).toString(), QLatin1String(c.iid));
        EXPECT_EQ(oMeta.value(QStringLiteral("className")).toString(), QLatin1String(c.className));
        QObject* pRoot = oLoader.instance();
        ASSERT_NE(pRoot, nullptr) << oLoader.errorString().toStdString();
        oRoots.add(pRoot);
        EXPECT_STREQ(pRoot->metaObject()->className(), c.className);
        // The program casts to the tool interface first, then to the palette one; the palettes
        // cast their solvers to the method interface.
        auto* pTool = qobject_cast<CHXToolPluginBase*>(pRoot);
        auto* pPalette = qobject_cast<CHXToolPalettePluginBase*>(pRoot);
        auto* pSolver = qobject_cast<AnalysisAlgorithmPluginBase*>(pRoot);
        EXPECT_EQ(pTool != nullptr, c.eKind == EKind::Tool);
        EXPECT_EQ(pPalette != nullptr, c.eKind == EKind::Palette);
        EXPECT_EQ(pSolver != nullptr, c.eKind == EKind::Solver);
        switch (c.eKind) {
        case EKind::Tool: {
            ASSERT_NE(pTool, nullptr);
            EXPECT_EQ(pTool->PluginMenuItem(), QLatin1String(c.entry));
            EXPECT_EQ(pTool->pluginMenu(), c.location);
            QAction* pAction = pTool->pluginAction();
            ASSERT_NE(pAction, nullptr);
            EXPECT_EQ(pAction->parent(), pRoot);
            expectRowsConnect(hxplugin::kToolPluginConnections, pRoot, c.file);
            break;
        }
        case EKind::Palette: {
            ASSERT_NE(pPalette, nullptr);
            pPalette->init();
            EXPECT_EQ(pPalette->getPaletteName(), QLatin1String(c.entry));
            EXPECT_EQ(pPalette->getPaletteLocation(), c.location);
            QWidget* pWidget = pPalette->getPalette();
            expectDrawnAtMinimumSize(pWidget, c.file);
            EXPECT_EQ(pPalette->getPalette(), pWidget) << "one palette widget per root object";
            expectRowsConnect(hxplugin::kPalettePluginConnections, pRoot, c.file);
            break;
        }
        case EKind::Solver: {
            ASSERT_NE(pSolver, nullptr);
            EXPECT_EQ(pSolver->getMethodName(), QLatin1String(c.entry));
            EXPECT_EQ(pSolver->getPaletteModuleName(), QLatin1String(c.palette));
            pSolver->init();
            ReconstructionBase* pWidget = pSolver->getAnalysisPointer();
            expectDrawnAtMinimumSize(pWidget, c.file);
            EXPECT_EQ(pSolver->getAnalysisPointer(), pWidget) << "the widget is made once, in init";
            break;
        }
        }
    }
}

// The tools that work on the active window's sequence refuse it while it still loads, with the
// message naming the tool; image math and overlay also refuse a sequence of one image, and a
// request with no active data window.
TEST(ProgramPluginsTest, ToolModules_SequenceStillLoadingOrOneImage_RefusedWithTheirMessage)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    QTemporaryDir oFolder;
    CHXSSequenceWindow* pTwo = apptest::openGeneratedSequenceRecord(
        oFolder.path(), QStringLiteral("TwoImages"), {QStringLiteral("LOADA0000000001"), QStringLiteral("LOADB0000000001")}, 16);
    ASSERT_NE(pTwo, nullptr);
    CHXSSequenceDataset* pSequence = pTwo->getSequenceDataset();
    ASSERT_NE(pSequence, nullptr);
    // The module's root object behind the tool interface, set up as the program does.
    const auto loadTool = [](const char* pszFile) -> CHXToolPluginBase* {
        QPluginLoader oLoader(QStringLiteral(HX_PROGRAM_PLUGIN_DIR "/") + QLatin1String(pszFile));
        auto* pTool = qobject_cast<CHXToolPluginBase*>(oLoader.instance());
        if (pTool)
            pTool->init();
        else
            ADD_FAILURE() << pszFile << ": " << oLoader.errorString().toStdString();
        return pTool;
    };
    const struct {
        const char* file;
        const char* tool;
    } loading[] = {
        {"libhximagemath.so", "Image Math"},
        {"libhxoverlay.so", "Image Overlay"},
        {"libhxtransillum.so", "Transillumination Overview"},
        {"libhxwellplate.so", "Well Plate Quantification"},
        {"libhxatlas.so", "Import Organ Atlas"},
    };
    for (const auto& c : loading) {
        SCOPED_TRACE(c.file);
        CHXToolPluginBase* pTool = loadTool(c.file);
        ASSERT_NE(pTool, nullptr);
        CHXSChildWindow::setActiveChildWnd(pTwo);
        CHXPreference::setIsSequenceLoading(true, pSequence);
        QString strShown;
        apptest::answerNextMessageBox(QMessageBox::Ok, &strShown);
        EXPECT_FALSE(pTool->createObject());
        CHXPreference::setIsSequenceLoading(false, pSequence);
        EXPECT_EQ(strShown, QStringLiteral("This sequence dataset is being loaded and therefore not ready for '")
                                + QLatin1String(c.tool)
                                + QStringLiteral("'. Please try again when the dataset is fully loaded."));
    }

    CHXSSequenceWindow* pOne = apptest::openGeneratedSequenceRecord(oFolder.path(), QStringLiteral("OneImage"),
                                                                   {QStringLiteral("LOADC0000000001")}, 16);
    ASSERT_NE(pOne, nullptr);
    const QString strID = pOne->getSequenceDataset()->getSequenceID();
    for (const auto& c : {loading[0], loading[1]}) {
        SCOPED_TRACE(c.file);
        CHXToolPluginBase* pTool = loadTool(c.file);
        ASSERT_NE(pTool, nullptr);
        CHXSChildWindow::setActiveChildWnd(pOne);
        QString strShown;
        apptest::answerNextMessageBox(QMessageBox::Ok, &strShown);
        EXPECT_FALSE(pTool->createObject());
        EXPECT_EQ(strShown, strID + QStringLiteral(" contains only one image.\nNeed at least two image sets to use ")
                                + QLatin1String(c.tool) + QStringLiteral(".\n"));

        // With no active data window there is nothing to open on: refused, with no message, and
        // no window is made.
        CHXSChildWindow::setActiveChildWnd(nullptr);
        bool bHanded = false;
        QObject oListening;
        QObject::connect(pTool, &CHXToolPluginBase::addWidgetToWorkspace, &oListening,
                         [&bHanded](QWidget*) { bHanded = true; });
        bool bAsked = false;
        QTimer::singleShot(0, [&bAsked] {
            if (QWidget* pModal = QApplication::activeModalWidget()) {
                bAsked = true;
                pModal->close();
            }
        });
        EXPECT_FALSE(pTool->createObject());
        QCoreApplication::processEvents();
        EXPECT_FALSE(bAsked);
        EXPECT_FALSE(bHanded);
        pTool->show();
    }
    apptest::closeAllDataWindows();
}

// The program's plug-in folder bound as at start-up: the tool items of the Tools menu stand in the
// order their files are bound ("libhxanimation.so" first), each placed before the item it names
// when that item is already in the menu, else at the menu's end (Image Math and Longitudinal
// Study name Image Overlay, which is bound after them).
TEST(ProgramPluginsTest, ToolsMenu_ProgramPluginFolder_ItemsWhereTheirBindingPutThem)
{
    apptest::ensureProgramWindows();
    CHXSMainMenu* pMenu = getApp()->getMainMenu();
    QMenu* pTools = pMenu->getMenu(QStringLiteral("Tools"));
    ASSERT_NE(pTools, nullptr);
    CHXSMainMenu::setPluginFolder(QStringLiteral(HX_PROGRAM_PLUGIN_DIR));
    pMenu->loadPlugins();
    CHXSMainMenu::setPluginFolder(QString());
    QStringList lstItems;
    for (QAction* pAction : pTools->actions()) {
        if (!pAction->isSeparator())
            lstItems << pAction->text();
    }
    EXPECT_EQ(lstItems, (QStringList {QStringLiteral("3D Animation"), QStringLiteral("Well Plate Quantification"),
                                      QStringLiteral("Image Overlay"), QStringLiteral("Colorize"),
                                      QStringLiteral("Transillumination Overview"), QStringLiteral("Image Math"),
                                      QStringLiteral("Longitudinal Study")}))
        << lstItems.join(QStringLiteral(", ")).toStdString();
}
