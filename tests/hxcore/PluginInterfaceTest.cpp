// The two plug-in interfaces: their meta-objects, the casts of real plug-in files, the connection
// tables against the plug-ins, and a palette plug-in going through the palette stack and unloading.

#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/plugin/HXSPluginConnections.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxtest/MetaMethods.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMetaMethod>
#include <QMutex>
#include <QPluginLoader>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace {

// Builds the full path from the directory macro, which must be a string literal, and the Linux
// library name: "hxtesttoolplugin" becomes "libhxtesttoolplugin.so".
QString pluginPath(const char* pszName)
{
    return QDir(QStringLiteral(HX_TEST_PLUGIN_DIR)).filePath(QStringLiteral("lib%1.so").arg(QLatin1String(pszName)));
}

// The application's and the main menu's ends of every connection, declared in the spelling the
// application uses, so that each table row can be connected in both directions.
class HostEnds : public QObject {
    Q_OBJECT
public:
    // Raised by onSignalUpdateToolPluginValidity, so a test can tell one delivery from none or
    // from a doubled connection.
    int nUpdateValidity = 0;
    // The last scene name that passed through signal3DSceneChanged on its way back to the plug-in.
    QString strLastScene;
signals:
    void datasetChanged(CHXSDataset*);
    void sequenceChanged(CHXSSequenceDataset*);
    void datasetRemoved(CHXSDataset*);
    void sequenceAdded(CHXSSequenceDataset*);
    void sequenceRemoved(CHXSSequenceDataset*);
    void databaseChanged();
    void advancedOptionChanged(bool);
    void updateVisiblePalette(QString);
    void toolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER);
    void binningChanged(bool);
    void roiResizedSignal(QString);
    void roiMovedSignal(QString);
    void roiChanged();
    void updateSPUMTools(SSpecUnmixControls*);
    void copyToClipboard(QString);
    void askToSaveExistingResults();
    void shoot3DViewChanged(bool);
    void shootApplyQuantificationResult(RECONTYPE);
    void getPrintPixmap(bool);
    void hideGraphWindows();
    void shoot3DSceneChanged(QString);
    void transformObjectChanged(QString);
    void saveToTessaly();
    void shootLoadResultsSignal(QString, QString);
    void shootDatasetSaveSignal();
    void signalLoadUnmix();
    void signalStartUnmixing();
    void signalDisableSpumBatchProcessing();
public slots:
    // One of the few slots here with an effect. The empty ones exist so that moc lists their
    // signatures and the table rows find an end to connect to.
    void onSignalUpdateToolPluginValidity(QAction*, bool, bool) { ++nUpdateValidity; }
    // Answers through the caller's pointer, as a load request has no return value. The pointer may
    // be null, so it is checked before the write.
    void onSignalLoadFile(QString, bool, ESTATUS* pStatus, downloaded_save_data*)
    {
        if (pStatus)
            *pStatus = HXS_INVALID_FILE_TYPE;
    }
    void onSignalAddWidgetToWorkspace(QWidget*) {}
    void printResult(QPixmap, bool) {}
    void signalDatabaseChanged() {}
    void onSignalPrintPreview(QPixmap&, bool) {}
    void signalCopyToClipboard(QString) {}
    void makeMeasurements(bool, bool) {}
    void onSignalUpdateValidity(QWidget*, bool) {}
    void onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER) {}
    void select3DOrganDatabase(QString&, QMutex&) {}
    // Qt normalises a const reference to the plain type, so this matches a signal that carries
    // QString. A non-const reference such as QPixmap& is kept in the signature and has to match
    // exactly.
    void changeSeqWindowUnit(const QString&, EDISPLAYUNIT) {}
    void onSignalCreateSequence(QStringList, bool) {}
    // Stores the name and then announces it again as shoot3DSceneChanged. This closes the loop
    // from the plug-in through the host back to the plug-in.
    void signal3DSceneChanged(QString strName)
    {
        strLastScene = strName;
        emit shoot3DSceneChanged(strName);
    }
    void create3DSceneSequence(QString) {}
    void onSignalloadingFailed() {}
    void onSetEnabledWindows(bool) {}
    void onLoadBrowseDlg(QList<QString>, QList<QString>) {}
};

// The one slot that only the unmixing plug-in declares.
class UnmixingEnd : public QObject {
    Q_OBJECT
public:
    // Number of calls that reached onStartUnmixing, read after the signal is emitted.
    int nStarts = 0;
public slots:
    void onStartUnmixing() { ++nStarts; }
};

// Loads a plug-in file and unloads it at the end of the test.
struct LoadedPlugin {
    explicit LoadedPlugin(const char* pszName)
        : oLoader(pluginPath(pszName))
    {
        // instance() loads the library and returns its root object, or null on failure. The
        // constructor does not check this, so each test asserts pRoot or the cast pointer before
        // using it.
        pRoot = oLoader.instance();
    }
    // Unloading destroys the root object as well, so no pointer to it may be used afterwards.
    // Objects a test declares after this one are destroyed first, while the plug-in's code is
    // still loaded.
    ~LoadedPlugin() { oLoader.unload(); }
    QPluginLoader oLoader;
    // Owned by the loader, so it must not be deleted by a test.
    QObject* pRoot = nullptr;
};

} // namespace

TEST(PluginInterface, MetaObjects_ListSignalsAndSlotsInInterfaceOrder)
{
    // signalLoadFile stands here twice, with and without its last argument, which is how moc lists
    // a signal with a default argument. The table strings must name one of these exact signatures.
    const QStringList toolSignals = {
        "addWidgetToWorkspace(QWidget*)",
        "signalLoadFile(QString,bool,ESTATUS*,downloaded_save_data*)",
        "signalLoadFile(QString,bool,ESTATUS*)",
        "updateToolPluginValidity(QAction*,bool,bool)",
        "printPixmap(QPixmap,bool)",
        "databaseChanged()",
        "printPreview(QPixmap&,bool)",
        "shootCopyToClipBoard(QString)",
        "makeMeasurement(bool,bool)"};
    const QStringList toolSlots = {
        "onSignalDatasetChanged(CHXSDataset*)", "onSignalSequenceChanged(CHXSSequenceDataset*)",
        "onSignalDatasetRemoved(CHXSDataset*)", "onSignalSequenceAdded(CHXSSequenceDataset*)",
        "onSignalSequenceRemoved(CHXSSequenceDataset*)", "onSignalROIModified(QString)", "onSignalROIDeleted()",
        "onSignalupdateROIList()", "onAdvancedOptionChanged(bool)", "onSignalCopyToClipboard(QString)",
        "onSignalGetPrintPixmap(bool)", "onSignalSaveToTessaly()", "onSignalPlugin3DViewChanged(bool)",
        "onSignalUpdatePluginMenu(QString)"};
    // Whole lists are compared, so a method that is added, dropped, renamed or merely moved makes
    // the test fail.
    EXPECT_EQ(hxtest::ownMethods(&CHXToolPluginBase::staticMetaObject, QMetaMethod::Signal), toolSignals);
    EXPECT_EQ(hxtest::ownMethods(&CHXToolPluginBase::staticMetaObject, QMetaMethod::Slot), toolSlots);

    const QStringList paletteSignals = {
        "updatePluginValidity(QWidget*,bool)",
        "ask3DPletteLoadOrgan(QString&,QMutex&)",
        "signalLoadFile(QString,bool,ESTATUS*,downloaded_save_data*)",
        "signalLoadFile(QString,bool,ESTATUS*)",
        "changeSeqWndUnit(QString,EDISPLAYUNIT)",
        "createSequence(QStringList,bool)",
        "addWidgetToWorkspace(QWidget*)",
        "makeMeasurement(bool,bool)",
        "printPixmap(QPixmap,bool)",
        "printPreview(QPixmap&,bool)",
        "shoot3DSceneChanged(QString)",
        "signalCreate3DSceneSequence(QString)",
        "signalToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER)",
        "loadingFailed()",
        "restoreWindowsToMain(bool)",
        "signalLoadBrowseWindow(QList<QString>,QList<QString>)"};
    // The order counts here too. Each entry is the normalised signature, without spaces, const
    // references or parameter names, as a string-based connection looks it up.
    const QStringList paletteSlots = {
        "onSignalDatasetChanged(CHXSDataset*)",
        "onSignalSequenceChanged(CHXSSequenceDataset*)",
        "onSignalDatasetRemoved(CHXSDataset*)",
        "onSignalSequenceAdded(CHXSSequenceDataset*)",
        "onSignalSequenceRemoved(CHXSSequenceDataset*)",
        "onSignalROIModified(QString)",
        "onSignalROIDeleted()",
        "onSignalupdateROIList()",
        "onSignalUpdatePluginPalette(QString)",
        "onAdvancedOptionChanged(bool)",
        "onSignalUpdateValidity(QWidget*,bool)",
        "onSignalSelectOrganDatabase(QString&,QMutex&)",
        "onSignalAskToSaveResults()",
        "onSignalLoadFile(QString,bool,ESTATUS*,downloaded_save_data*)",
        "onSignalLoadFile(QString,bool,ESTATUS*)",
        "signalChangeSeqWndUnit(QString,EDISPLAYUNIT)",
        "signalCreateSequence(QString,bool)",
        "onSignalBinningChanged(bool)",
        "onSignalUpdateSPUMTools(SSpecUnmixControls*)",
        "onSignalAddWidgetToWorkspace(QWidget*)",
        "onSignalMakeMeasurement(bool,bool)",
        "onSignalCopyToClipboard(QString)",
        "onSignal3DViewChanged(bool)",
        "onSignalApplyQuantificationResult(RECONTYPE)",
        "onSignalDatabaseChanged()",
        "onSignalGetPrintPixmap(bool)",
        "onHideAllGraphWindows()",
        "onSignal3DSceneChanged(QString)",
        "onSignalTransformObjectChanged(QString)",
        "onRestoreWindows(bool)",
        "onLoadUnmixDlg()",
        "onDatasetSavedSignal()",
        "onLoadResultsSignal(QString,QString)",
        "onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER)"};
    EXPECT_EQ(hxtest::ownMethods(&CHXToolPalettePluginBase::staticMetaObject, QMetaMethod::Signal), paletteSignals);
    EXPECT_EQ(hxtest::ownMethods(&CHXToolPalettePluginBase::staticMetaObject, QMetaMethod::Slot), paletteSlots);
}

TEST(PluginInterface, Load_CastsToOwnInterfaceOnly)
{
    // The third plug-in loads properly but implements neither interface. It shows that a
    // successful load alone does not make a cast succeed.
    const struct {
        const char* name;
        bool tool;
        bool palette;
    } kCases[] = {{"hxtesttoolplugin", true, false},
                  {"hxtestpaletteplugin", false, true},
                  {"hxtestotherplugin", false, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each file is unloaded before the next one is loaded.
        LoadedPlugin plugin(c.name);
        // A null root means that the file did not load. Stopping here with the loader's message
        // keeps it apart from a failed cast.
        ASSERT_NE(plugin.pRoot, nullptr) << plugin.oLoader.errorString().toStdString();
        EXPECT_EQ(qobject_cast<CHXToolPluginBase*>(plugin.pRoot) != nullptr, c.tool);
        EXPECT_EQ(qobject_cast<CHXToolPalettePluginBase*>(plugin.pRoot) != nullptr, c.palette);
    }
}

TEST(PluginInterface, ToolTable_EveryRowConnects_AndReachesDerivedSlot)
{
    LoadedPlugin plugin("hxtesttoolplugin");
    auto* pTool = qobject_cast<CHXToolPluginBase*>(plugin.pRoot);
    ASSERT_NE(pTool, nullptr);
    // Declared after the plug-in, so the host and its connections are gone before the library is
    // unloaded.
    HostEnds host;
    for (const hxplugin::SPluginConnection& row : hxplugin::kToolPluginConnections) {
        SCOPED_TRACE(row.pszSignal);
        // The host is passed twice because it plays both other ends, the application and the main
        // menu. Tool rows have no optional slots to skip in this test, so Connected is the only
        // accepted result.
        EXPECT_EQ(hxplugin::connectPluginRow(row, pTool, &host, &host), hxplugin::EConnectResult::Connected);
    }

    // The 3D-view notification reaches the plug-in's own slot, which is not virtual in the base.
    emit host.shoot3DViewChanged(true);
    // The plug-in reports what it received through properties, so the test needs no declaration of
    // its class. A count of 1 also rules out a duplicate connection. The slot is found by name in
    // the object's own meta-object, which is why it need not be virtual.
    EXPECT_EQ(pTool->property("threeDViewCalls").toInt(), 1);
    EXPECT_TRUE(pTool->property("threeDViewValue").toBool());

    // The load request gets its status filled before the emit returns.
    ESTATUS eStatus = HXS_NO_PROBLEM;
    emit pTool->signalLoadFile(QStringLiteral("/nowhere"), false, &eStatus);
    // The signal carries a pointer to a local variable. Sender and receiver live in one thread, so
    // the slot runs inside the emit and the pointer is still valid.
    EXPECT_EQ(eStatus, HXS_INVALID_FILE_TYPE);

    // The method emits updateToolPluginValidity, and the table row carries that to the counter in
    // the host.
    pTool->signalUpdateToolPluginValidity(pTool->pluginAction(), true, false);
    EXPECT_EQ(host.nUpdateValidity, 1);
    // As a child of the plug-in, the action is deleted together with it and needs no clean-up of
    // its own.
    EXPECT_EQ(pTool->pluginAction()->parent(), pTool);
    EXPECT_EQ(pTool->pluginAction()->objectName(), pTool->PluginMenuItem());
}

TEST(PluginInterface, PaletteTable_EveryRowConnectsOrIsSkipped)
{
    LoadedPlugin plugin("hxtestpaletteplugin");
    auto* pPalette = qobject_cast<CHXToolPalettePluginBase*>(plugin.pRoot);
    ASSERT_NE(pPalette, nullptr);
    HostEnds host;
    // Counts the optional rows, so the test notices when a row changes from required to optional
    // or the other way round.
    int nSkipped = 0;
    for (const hxplugin::SPluginConnection& row : hxplugin::kPalettePluginConnections) {
        SCOPED_TRACE(row.pszSlot);
        const hxplugin::EConnectResult eResult = hxplugin::connectPluginRow(row, pPalette, &host, &host);
        // This plug-in declares none of the optional slots, so such a row must be reported as
        // Skipped and not as Failed.
        if (row.eSlotPresence == hxplugin::ESlotPresence::Optional) {
            EXPECT_EQ(eResult, hxplugin::EConnectResult::Skipped);
            ++nSkipped;
        } else {
            EXPECT_EQ(eResult, hxplugin::EConnectResult::Connected);
        }
    }
    EXPECT_EQ(nSkipped, 2);

    // A scene change announced by the palette comes back to the same palette through the host.
    emit pPalette->shoot3DSceneChanged(QStringLiteral("Test Palette"));
    EXPECT_EQ(host.strLastScene, QStringLiteral("Test Palette"));
    // The path is the palette's signal, the host's signal3DSceneChanged, the host's
    // shoot3DSceneChanged and then the palette's slot. The check above covers the first half and
    // this one the second.
    EXPECT_EQ(pPalette->property("last3DScene").toString(), QStringLiteral("Test Palette"));
    emit host.toolPalettePluginStatusModified(HXS_TPSTATUS_3DSOURCES_ADDED);
    // The status is compared as a plain number, so this also pins the numeric value of the
    // enumerator.
    EXPECT_EQ(pPalette->property("lastStatus").toInt(), 5);
    emit host.updateVisiblePalette(QStringLiteral("Unmixed Images"));
    EXPECT_EQ(pPalette->property("lastPaletteName").toString(), QStringLiteral("Unmixed Images"));
}

TEST(PluginInterface, ConnectRow_OptionalSlot_ConnectedOnlyWhereDeclared)
{
    HostEnds host;
    // The row is taken by its index, so a row inserted before it in the table shifts it. The
    // string check on the next line stops the test in that case.
    const hxplugin::SPluginConnection& row = hxplugin::kPalettePluginConnections[40];
    ASSERT_STREQ(row.pszSlot, "onStartUnmixing()");
    // A bare QObject lacks the slot, which for an optional row means Skipped. UnmixingEnd below
    // declares it and gets a working connection from the same row.
    QObject plain;
    EXPECT_EQ(hxplugin::connectPluginRow(row, &plain, &host, &host), hxplugin::EConnectResult::Skipped);
    UnmixingEnd unmixing;
    EXPECT_EQ(hxplugin::connectPluginRow(row, &unmixing, &host, &host), hxplugin::EConnectResult::Connected);
    emit host.signalStartUnmixing();
    EXPECT_EQ(unmixing.nStarts, 1);
    // A row whose end is missing connects nothing.
    EXPECT_EQ(hxplugin::connectPluginRow(hxplugin::kToolPluginConnections[0], nullptr, &host, &host),
              hxplugin::EConnectResult::Failed);
}

TEST(PluginInterface, PalettePlugin_PlacedAtItsPosition_RemovedDeletedAndUnloaded)
{
    // Declared first, so it outlives the loader. It owns the scroll view, and through it the
    // palettes that remain in the stack.
    QWidget oDock;
    auto* pView = new CHXSScrollView(&oDock);
    ASSERT_EQ(pView->initInstance(), HXS_NO_PROBLEM);
    // Four palettes added without a position fill positions 1 to 4, so the plug-in's palette can
    // follow at once.
    const QStringList builtIn = {"Image Adjust", "ROI Tools", "Corrections", "Image Information"};
    for (const QString& strCaption : builtIn) {
        auto* pContent = new QWidget(pView->getScrollAreaWidget());
        pContent->setObjectName(strCaption);
        ASSERT_EQ(pView->addPalette(pContent, strCaption), HXS_NO_PROBLEM);
    }
    auto* p3D = new QWidget(pView->getScrollAreaWidget());
    // The stack has only reached position 4, so a palette for 9 is accepted but waits. The status
    // tells that it was taken, not that it is visible in the stack.
    ASSERT_EQ(pView->insertPalette(p3D, QStringLiteral("3D Optical Tools"), 9), HXS_NO_PROBLEM);

    auto loader = std::make_unique<QPluginLoader>(pluginPath("hxtestpaletteplugin"));
    auto* pPlugin = qobject_cast<CHXToolPalettePluginBase*>(loader->instance());
    ASSERT_NE(pPlugin, nullptr);
    // Called before getPalette, so the plug-in can prepare itself before its widget is asked for.
    pPlugin->init();
    // The guarded pointer turns null when the widget is deleted, which is checked near the end of
    // the test.
    QPointer<QWidget> pContent = pPlugin->getPalette();
    ASSERT_EQ(pView->insertPalette(pContent, pPlugin->getPaletteName(), pPlugin->getPaletteLocation()),
              HXS_NO_PROBLEM);
    // Indexes count from 0 and positions from 1, so position 5 is index 4.
    EXPECT_EQ(pView->getIndex(pContent), 4); // the stack has reached position 5
    EXPECT_EQ(pView->getIndex(p3D), -1);      // 9 still waits for 6 to 8
    // The final placement skips the unused positions 6 to 8, so the palette waiting for 9 lands
    // directly behind the plug-in's, at index 5.
    pView->updatePalettes();
    EXPECT_EQ(pView->getIndex(pContent), 4);
    EXPECT_EQ(pView->getIndex(p3D), 5);
    for (CHXSPalette* pPalette : pView->getChildList())
        EXPECT_TRUE(pPalette->isHidden());

    // Shutdown order: the palette leaves the stack and is deleted with its wrapper before the
    // plug-in's code goes.
    QPointer<CHXSPalette> pWrapper = pView->paletteOf(pContent);
    // The wrapper is looked up while the palette is still in the stack, because it has to be
    // deleted after the removal.
    ASSERT_FALSE(pWrapper.isNull());
    EXPECT_EQ(pView->removePalette(pContent), HXS_NO_PROBLEM);
    EXPECT_EQ(pView->getIndex(pContent), -1);
    // Removal only takes the palette out of the stack. Deleting the wrapper deletes the plug-in's
    // widget inside it, while the library that holds the widget's code is still loaded.
    delete pWrapper;
    EXPECT_TRUE(pContent.isNull());
    // Unloading destroys the root object, so pPlugin is dangling from here on.
    EXPECT_TRUE(loader->unload());
    loader.reset();
    // The four built-in palettes and the 3D one remain.
    EXPECT_EQ(pView->getChildList().size(), 5);
}

#include "PluginInterfaceTest.moc"
