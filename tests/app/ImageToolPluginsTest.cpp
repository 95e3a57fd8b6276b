// The image tool plug-ins as the program finds them in its plug-in folder: each real module's
// metadata, its root object behind the tool interface, what it answers the binding, its own
// slots in their order, and every row of the tool connections made without a refusal.

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"

#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxcore/plugin/HXSPluginConnections.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtest/MetaMethods.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QJsonObject>
#include <QMetaMethod>
#include <QPluginLoader>
#include <QTest>

namespace {

// One row of expectations for a plug-in module. The first test compares each field with what the
// loaded module reports, so a changed menu text, class name or slot in a module needs the same
// change in its row. Rows are filled by position, which makes the order of the fields part of the
// table.
struct ToolPluginCase {
    const char* file;
    const char* iid;
    const char* className;
    int menu;
    // The item text may carry a sub-menu before a colon: "Export:3D Scene as DICOM" stands for the
    // item "3D Scene as DICOM" under "Export", and the action then shows only the second part.
    const char* item;
    const char* before;
    // Compared as a whole list, so a slot that is added, dropped or moved in the class fails the
    // row. Signatures of the same name with different parameters count as separate entries.
    QStringList ownSlots; ///< the root class's own slots, in meta-object order
    // It stays null in rows that leave it out, and the item text is then expected on the action.
    // It is also set where the two texts differ in another way: the item "Volume Data Viewer..."
    // has the action "Volume Data Viewer".
    const char* action = nullptr; ///< the action's text when the item names a sub-menu too
};

} // namespace

// Each module is taken through the same steps: metadata, root object, binding answers, action,
// slots, connections. A failed EXPECT lets the remaining checks run, while a failed ASSERT leaves
// the test at once, so the modules further down the table are then not checked.
TEST(ImageToolPluginsTest, Modules_ProgramPluginFolder_MetadataBindingAndConnections)
{
    // The program's windows have to exist first, because the connection rows at the end of the
    // loop are made against the application object and its main menu.
    apptest::ensureProgramWindows();
    const ToolPluginCase cases[] = {
        {"libhximagemath.so", "okx.helvix.hximagemath", "CHXImageMathPlugin", 0, "Image Math", "Image Overlay",
         {QStringLiteral("onSignalDatasetChanged(CHXSDataset*)"), QStringLiteral("onSignalSequenceChanged(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalDatasetRemoved(CHXSDataset*)"), QStringLiteral("onSignalSequenceAdded(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalSequenceRemoved(CHXSSequenceDataset*)"), QStringLiteral("onSignalROIModified(QString)"),
          QStringLiteral("onSignalROIDeleted()"), QStringLiteral("onSignalupdateROIList()"),
          QStringLiteral("onSignalCopyToClipboard(QString)"),
          QStringLiteral("onSignalLoadImageMathResult(QString,bool,ESTATUS*,downloaded_save_data*)"),
          QStringLiteral("onSignalLoadImageMathResult(QString,bool,ESTATUS*)")}},
        {"libhxtransillum.so", "okx.helvix.hxtransoverview", "CHXTransIllumOverviewPlugin", 0, "Transillumination Overview",
         "Image Math",
         {QStringLiteral("onSignalDatasetChanged(CHXSDataset*)"), QStringLiteral("onSignalSequenceChanged(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalDatasetRemoved(CHXSDataset*)"), QStringLiteral("onSignalSequenceAdded(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalSequenceRemoved(CHXSSequenceDataset*)"), QStringLiteral("onSignalROIModified(QString)"),
          QStringLiteral("onSignalROIDeleted()"), QStringLiteral("onSignalupdateROIList()"),
          QStringLiteral("signalAddWidgetToWorkspace(QWidget*)"),
          QStringLiteral("onSignalLoadTransIllumOverviewResult(QString,bool,ESTATUS*,downloaded_save_data*)"),
          QStringLiteral("onSignalLoadTransIllumOverviewResult(QString,bool,ESTATUS*)")}},
        {"libhxcolorize.so", "okx.helvix.hxcolorize", "CHXRealColorPlugin", 0, "Colorize", "",
         {QStringLiteral("onSignalDatasetChanged(CHXSDataset*)"), QStringLiteral("onSignalSequenceChanged(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalDatasetRemoved(CHXSDataset*)"), QStringLiteral("onSignalSequenceAdded(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalSequenceRemoved(CHXSSequenceDataset*)"), QStringLiteral("onSignalROIModified(QString)"),
          QStringLiteral("onSignalROIDeleted()"), QStringLiteral("onSignalupdateROIList()"),
          QStringLiteral("signalAddWidgetToWorkspace(QWidget*)"), QStringLiteral("onAdvancedOptionChanged(bool)"),
          QStringLiteral("print(QPixmap)"), QStringLiteral("onSequencePropertyChanged(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalCopyToClipboard(QString)"), QStringLiteral("onSignalGetPrintPixmap(bool)"),
          QStringLiteral("recreateOverlayWithWL()"), QStringLiteral("signalUpdateTabChanged(QString)")}},
        {"libhxoverlay.so", "okx.helvix.hximageoverlay", "CHXSeqOverlayPlugin", 0, "Image Overlay", "Colorize",
         {QStringLiteral("onSignalSequenceChanged(CHXSSequenceDataset*)"), QStringLiteral("onSignalSequenceAdded(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalSequenceRemoved(CHXSSequenceDataset*)"), QStringLiteral("onSignalDatasetRemoved(CHXSDataset*)"),
          QStringLiteral("signalAddWidgetToWorkspace(QWidget*)"), QStringLiteral("onSignalDatasetChanged(CHXSDataset*)"),
          QStringLiteral("onSignalCopyToClipboard(QString)")}},
        {"libhxdicomexport.so", "okx.helvix.hxdcmexporter", "CHXDicom3DExporterPlugin", 1, "Export:3D Scene as DICOM",
         "Export:DICOM",
         {QStringLiteral("signalAddWidgetToWorkspace(QWidget*)"), QStringLiteral("onSignalDatasetChanged(CHXSDataset*)"),
          QStringLiteral("onSignalSequenceChanged(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalSequenceAdded(CHXSSequenceDataset*)"), QStringLiteral("onAdvancedOptionChanged(bool)"),
          QStringLiteral("onSignalUpdatePluginMenu(QString)"), QStringLiteral("onSignalPlugin3DViewChanged(bool)")},
         "3D Scene as DICOM"},
        {"libhxatlas.so", "okx.helvix.hxorganatlas", "CHXImportOrganAtlasPlugin", 1, "Import:Organ Atlas...",
         "Import:DICOM",
         {QStringLiteral("onSignalDatasetChanged(CHXSDataset*)"), QStringLiteral("onSignalSequenceAdded(CHXSSequenceDataset*)"),
          QStringLiteral("signalAddWidgetToWorkspace(QWidget*)"),
          QStringLiteral("onSignalSequenceChanged(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalSequenceRemoved(CHXSSequenceDataset*)"), QStringLiteral("onSignalUpdatePluginMenu(QString)")},
         "Organ Atlas..."},
        {"libhxlayout.so", "okx.helvix.hxImageLayout", "CHXImageLayoutPlugin", 3, "Image Layout Window", "",
         {QStringLiteral("onSignalDatasetChanged(CHXSDataset*)"), QStringLiteral("onSignalSequenceChanged(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalDatasetRemoved(CHXSDataset*)"), QStringLiteral("onSignalSequenceAdded(CHXSSequenceDataset*)"),
          QStringLiteral("onSignalSequenceRemoved(CHXSSequenceDataset*)"), QStringLiteral("signalAddWidgetToWorkspace(QWidget*)"),
          QStringLiteral("onSignalCopyContentToClipBoard(QString)"), QStringLiteral("onSignalCopyToClipboard(QString)")}},
        {"libhxdicomview.so", "okx.helvix.hxdcmviewer", "CHXDicomViewerPlugin", 3, "Volume Data Viewer...",
         "Image Layout Window",
         {QStringLiteral("signalAddWidgetToWorkspace(QWidget*)"), QStringLiteral("onAdvancedOptionChanged(bool)")},
         "Volume Data Viewer"},
    };
    for (const ToolPluginCase& c : cases) {
        // The folder macro is joined to "/" by the compiler, so it must expand to a plain string
        // literal.
        QPluginLoader loader(QStringLiteral(HX_PROGRAM_PLUGIN_DIR "/") + QLatin1String(c.file));
        // Qt reads the metadata from the library file without creating the root object, so a wrong
        // identifier or class name is reported even when the module then fails to load.
        const QJsonObject metaData = loader.metaData();
        EXPECT_EQ(metaData.value(QStringLiteral("IID")).toString(), QLatin1String(c.iid)) << c.file;
        EXPECT_EQ(metaData.value(QStringLiteral("className")).toString(), QLatin1String(c.className)) << c.file;
        // The first call loads the library and creates the root object. It gives null on failure,
        // and the loader's error string then tells why, for instance an unresolved symbol.
        QObject* root = loader.instance();
        ASSERT_NE(root, nullptr) << c.file << ": " << loader.errorString().toStdString();
        EXPECT_EQ(loader.instance(), root) << "one root object per process";
        // The cast gives null when the root object does not derive from the tool interface, so a
        // module that loads but has the wrong kind of root stops here.
        auto* tool = qobject_cast<CHXToolPluginBase*>(root);
        ASSERT_NE(tool, nullptr) << c.file;
        EXPECT_EQ(tool->pluginMenu(), c.menu) << c.file;
        EXPECT_EQ(tool->PluginMenuItem(), QLatin1String(c.item)) << c.file;
        EXPECT_EQ(tool->MenuItemBefore(), QLatin1String(c.before)) << c.file;
        EXPECT_TRUE(tool->pluginIcon().isNull()) << c.file;
        // The action is created once and belongs to the root object through its parent. Callers
        // share the same pointer and must not delete it.
        QAction* action = tool->pluginAction();
        ASSERT_NE(action, nullptr) << c.file;
        EXPECT_EQ(tool->pluginAction(), action) << "made once";
        EXPECT_EQ(action->text(), QLatin1String(c.action ? c.action : c.item));
        EXPECT_EQ(action->objectName(), QLatin1String(c.action ? c.action : c.item));
        EXPECT_EQ(action->parent(), root);
        EXPECT_EQ(hxtest::ownSlots(root->metaObject()), c.ownSlots) << c.file;
        // Rows name their signal and slot as text, so the compiler cannot notice a renamed slot or
        // a changed parameter. Making every row against every module brings such a mismatch out
        // here, with the file and both names in the message.
        for (const hxplugin::SPluginConnection& row : hxplugin::kToolPluginConnections)
            EXPECT_EQ(hxplugin::connectPluginRow(row, root, getApp(), getApp()->getMainMenu()),
                      hxplugin::EConnectResult::Connected)
                << c.file << ": " << row.pszSignal << " -> " << row.pszSlot;
    }
}

TEST(ImageToolPluginsTest, LoadPlugins_ImageTools_ToolsMenuWhereTheirBindingPutThem)
{
    apptest::ensureProgramWindows();
    // Holds copies of just the four modules under test, so loadPlugins() meets no other module
    // there. The folder is deleted when the test returns.
    QTemporaryDir folder;
    // Loaded in file-name order (colorize, image math, overlay, trans-illumination), each item
    // goes before the item it names when that item is already in the menu, else at the end:
    // Image Math names Image Overlay, which comes later, and stays where it was put.
    for (const char* file : {"libhxcolorize.so", "libhximagemath.so", "libhxoverlay.so", "libhxtransillum.so"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(HX_PROGRAM_PLUGIN_DIR "/") + QLatin1String(file),
                                folder.path() + QLatin1Char('/') + QLatin1String(file)));
    // The plug-in folder is a static setting shared by the whole process, so it must be set before
    // loadPlugins() and taken back afterwards. Otherwise a later load would look in a folder that
    // no longer exists.
    CHXSMainMenu::setPluginFolder(folder.path());
    getApp()->getMainMenu()->loadPlugins();
    CHXSMainMenu::setPluginFolder(QString());
    QMenu* tools = getApp()->getMainMenu()->getMenu(QStringLiteral("Tools"));
    ASSERT_NE(tools, nullptr);
    const QList<QAction*> actions = tools->actions();
    // Starts at -1 so that an item at index 0 passes. An action missing from the Tools menu gets
    // index -1 from indexOf(), which is never greater than the previous index, so it fails the
    // same check.
    int previous = -1;
    // The expected order follows from the loading steps: Colorize; then Colorize, Image Math; then
    // Image Overlay goes before Colorize; then Transillumination Overview goes before Image Math.
    // Only the relative order is checked, so other items may stand between these four.
    for (const char* item : {"Image Overlay", "Colorize", "Transillumination Overview", "Image Math"}) {
        QAction* action = CHXUtilityFns::getAction(QLatin1String(item));
        ASSERT_NE(action, nullptr) << item;
        const int index = actions.indexOf(action);
        EXPECT_GT(index, previous) << item;
        previous = index;
    }
    // The loop has already asserted that this action exists, so the pointer can be used without
    // another check.
    EXPECT_TRUE(CHXUtilityFns::getAction(QStringLiteral("Colorize"))->isCheckable());
}

// The layout module's root object through the tool interface: one window, handed to the
// workspace under its menu item's name; notices before the window exists change nothing; the
// host's copy request for that name, in any case, copies the canvas and no other name does; the
// window's request for another window's content goes on to the host.
TEST(ImageToolPluginsTest, LayoutModule_OneWindowCopyRequestsAndRelay)
{
    apptest::ensureProgramWindows();
    QPluginLoader loader(QStringLiteral(HX_PROGRAM_PLUGIN_DIR "/libhxlayout.so"));
    // A failed load gives a null instance, and the cast passes null through, so the single
    // assertion below covers both a module that does not load and a root of the wrong type.
    auto* tool = qobject_cast<CHXToolPluginBase*>(loader.instance());
    ASSERT_NE(tool, nullptr) << loader.errorString().toStdString();
    tool->init();
    // Both notices carry a null pointer and arrive before createObject(), so the handlers must
    // cope with having neither a window nor a dataset.
    tool->onSignalDatasetChanged(nullptr);
    tool->onSignalSequenceRemoved(nullptr);
    QList<QWidget*> handed;
    // Connected before createObject(), because the window is handed over during that call. A
    // lambda without a receiver object is called directly, so the list is already filled when
    // createObject() returns.
    QObject::connect(tool, &CHXToolPluginBase::addWidgetToWorkspace, [&handed](QWidget* w) { handed << w; });
    EXPECT_TRUE(tool->createObject());
    // The repeated call still reports success but hands nothing over, which is why the list must
    // hold exactly one window.
    EXPECT_TRUE(tool->createObject());
    ASSERT_EQ(handed.size(), 1) << "a second call makes no second window";
    QWidget* window = handed.first();
    EXPECT_EQ(window->objectName(), QStringLiteral("Image Layout Window"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Image Layout Window"));
    EXPECT_TRUE(tool->isVisible());
    EXPECT_TRUE(tool->defaultVisibilityForPluggin());

    // The text is a marker: it survives a request for another window's name. It also leaves the
    // clipboard without an image, so an image found after the second request can only come from
    // the canvas copy.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    tool->onSignalCopyToClipboard(QStringLiteral("Image Overlay Window"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    tool->onSignalCopyToClipboard(QStringLiteral("image layout window"));
    EXPECT_FALSE(QApplication::clipboard()->image().isNull()) << "the canvas was not copied";

    QString asked;
    QObject::connect(tool, &CHXToolPluginBase::shootCopyToClipBoard, [&asked](QString s) { asked = s; });
    // The test holds the window as a plain QWidget, so the method is called by name. The call
    // returns false if the window has no such invokable method, and it runs directly in this
    // thread, so the relayed name can be read straight after it.
    EXPECT_TRUE(QMetaObject::invokeMethod(window, "copyToClipBoard", Q_ARG(QString, QStringLiteral("Spectral Unmixing"))));
    EXPECT_EQ(asked, QStringLiteral("Spectral Unmixing"));
    window->close();
}

// Tools > Image Math on a sequence of two acquisitions: the window opens with its A, B and
// result views in a column wide enough to show them, not squeezed beside the controls.
TEST(ImageToolPluginsTest, ImageMathModule_ViewsOpenAtAUsableWidth)
{
    apptest::ensureProgramWindows();
    // Data windows left open by earlier tests are closed, so the generated sequence is the only
    // data the tool can meet.
    apptest::closeAllDataWindows();
    QPluginLoader loader(QStringLiteral(HX_PROGRAM_PLUGIN_DIR "/libhximagemath.so"));
    auto* tool = qobject_cast<CHXToolPluginBase*>(loader.instance());
    ASSERT_NE(tool, nullptr) << loader.errorString().toStdString();
    tool->init();
    QTemporaryDir dir;
    CHXSSequenceWindow* pSequenceWindow = apptest::openGeneratedSequenceRecord(
        dir.path(), QStringLiteral("MathSequence"), {QStringLiteral("IMATHA0000000001"), QStringLiteral("IMATHB0000000001")}, 32);
    ASSERT_NE(pSequenceWindow, nullptr);
    // The sequence window is made the active one before the tool's window is created, as it would
    // be when the user picks the menu item.
    CHXSChildWindow::setActiveChildWnd(pSequenceWindow);
    QList<QWidget*> handed;
    QObject::connect(tool, &CHXToolPluginBase::addWidgetToWorkspace, [&handed](QWidget* w) { handed << w; });
    ASSERT_TRUE(tool->createObject());
    ASSERT_FALSE(handed.isEmpty());
    QWidget* window = handed.first();
    tool->show();
    // Sizes are only meaningful once the window is on screen and laid out, so the test waits up to
    // five seconds for it and then handles the pending events before measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    QApplication::processEvents();
    QWidget* view = window->findChild<QWidget*>(QStringLiteral("m_pGLFrame"));
    ASSERT_NE(view, nullptr);
    EXPECT_GE(view->width(), 200) << "the views are squeezed into a column " << view->width() << " pixels wide";
    // The lower bound of 300 pixels leaves 100 for each of the three views, A, B and result.
    EXPECT_GE(view->height(), 3 * 100);
    // The window draws with GL: it goes while the program's GL contexts are still there, not
    // with the plug-in when the test program ends.
    delete window;
    // The data windows go before the function returns, since the temporary folder holding their
    // files is deleted at that point.
    apptest::closeAllDataWindows();
}
