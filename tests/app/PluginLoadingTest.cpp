// Plug-ins of the plug-in folder: which files are loaded and in which order, how each kind is
// bound (menu action, records, connections), the placement rules of their menu actions, running a
// plug-in, validity updates and the plug-in information dialog. Real plug-in files are copied
// into a folder of the test's own.

#include "mainmenu/HXSMainMenu.h"
#include "plugins/HXPluginDialog.h"
#include "plugins/HXSPluginFiles.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxcore/plugin/HXSPluginConnections.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "toolpalette/HXSToolPalette.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "palettes/HXSAdjustPalette.h"
#include "palettes/HXSCorrectionPalette.h"
#include "palettes/HXSImageInfoPalette.h"
#include "roitools/HXSROIToolsMain.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/widgets/HXSScrollView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// Loads real shared libraries through the main menu and checks what they leave behind: file names,
// records, registered actions, menu positions and palette widgets. A test first sets application
// properties that steer the test plug-ins, then fills a PluginFolder and calls loadPlugins(). The
// menu, its records and the action registry are shared and grow from test to test, so the tests
// use file and item names of their own and measure from counts or positions taken beforehand. The
// PluginFolder clears the steering properties when it goes out of scope, so they have to be set
// again for the next load.
QString builtPlugin(const char* pszName)
{
    // The directory is a string macro that the build must define; it is joined with "/lib" at
    // compile time. The name "hxapptesttool" gives a path ending in /libhxapptesttool.so.
    return QStringLiteral(HX_APP_TEST_PLUGIN_DIR "/lib") + QLatin1String(pszName) + QStringLiteral(".so");
}

QString otherPlugin()
{
    // A library that Qt can load but whose root object has another interface: its file is listed
    // as loaded, yet it gets no record.
    return QStringLiteral(HX_OTHER_TEST_PLUGIN_DIR "/libhxtestotherplugin.so");
}

/// A plug-in folder of the test's own, filled with copies under the given names.
class PluginFolder {
public:
    // Each pair is the source path and the name of the copy. Copying one library under two names
    // gives the loader two separate files to bind.
    explicit PluginFolder(const QList<QPair<QString, QString>>& lstFiles)
    {
        // The main menu that will read the folder has to exist before a test calls loadPlugins()
        // on it.
        apptest::ensureProgramWindows();
        // QFile::copy() does not overwrite an existing file, so the target names in one list must
        // differ.
        for (const auto& oFile : lstFiles)
            QFile::copy(oFile.first, m_oDir.path() + QLatin1Char('/') + oFile.second);
        CHXSMainMenu::setPluginFolder(m_oDir.path());
    }
    // The body runs before m_oDir is destroyed, so the menu is turned away from the folder before
    // its files are deleted. Libraries already loaded stay mapped on Linux after that.
    ~PluginFolder()
    {
        CHXSMainMenu::setPluginFolder(QString());
        // Setting an invalid QVariant removes a dynamic property, so one test's settings do not
        // steer the plug-ins of the next. The counters "apptest.tool.shown" and
        // "apptest.palette.executed" are not in this list, which is why tests compare them with an
        // earlier reading.
        for (const char* pszProperty : {"apptest.tool.menu", "apptest.tool.item", "apptest.tool.before", "apptest.tool.icon",
                                        "apptest.palette.name", "apptest.palette.menuaction", "apptest.palette.menu",
                                        "apptest.palette.item", "apptest.palette.before", "apptest.palette.icon"})
            qApp->setProperty(pszProperty, QVariant());
    }
    QString path() const { return m_oDir.path(); }

private:
    QTemporaryDir m_oDir;
};

CHXSMainMenu* menu()
{
    return getApp()->getMainMenu();
}

// Returns the first record with this name, or null. The result points at one static copy, so it
// stays valid after the list is gone, but the next successful call overwrites it. It does not
// follow later changes either: look the record up again after an update.
const pluginInfo* recordOf(const QString& strName)
{
    static pluginInfo oCopy;
    for (const pluginInfo& oInfo : menu()->getPluginInfoList()) {
        if (oInfo.strPluginName == strName) {
            oCopy = oInfo;
            return &oCopy;
        }
    }
    return nullptr;
}

} // namespace

TEST(PluginLoadingTest, LoadPlugins_Folder_OrderKindsAndFailures)
{
    // Starts before the loading so that the warnings about the two unusable files are captured.
    apptest::LogCapture log;
    // The plug-ins take their item text and palette name from these properties, so they must be
    // set before loadPlugins().
    qApp->setProperty("apptest.tool.item", QStringLiteral("Order Tool"));
    qApp->setProperty("apptest.palette.name", QStringLiteral("Order Palette"));
    // The files are listed out of order on purpose. Upper case sorts before lower case, so
    // libOrderB.so comes ahead of libOrdera.so. The name libOrdertool.sav does not contain ".so"
    // and is passed over, although the library behind it is a valid plug-in.
    PluginFolder folder({{builtPlugin("hxapptestpalette"), QStringLiteral("libOrderB.so")},
                         {builtPlugin("hxapptesttool"), QStringLiteral("libOrdera.so")},
                         {builtPlugin("hxapptestnotaplugin"), QStringLiteral("libOrderbackup.so.old")},
                         {builtPlugin("hxapptesttool"), QStringLiteral("libOrdertool.sav")},
                         {builtPlugin("hxapptestnotaplugin"), QStringLiteral("libOrdernot.so")},
                         {otherPlugin(), QStringLiteral("libOrderother.so")}});
    const int nRecordsBefore = menu()->getPluginInfoList().size();
    menu()->loadPlugins();

    const QStringList loaded = menu()->getLoadedPluginFiles();
    // Files loaded by earlier tests may stand in front, so the comparison starts at the first file
    // of this test and covers the rest of the list.
    const int nFirst = loaded.indexOf(QStringLiteral("libOrderB.so"));
    ASSERT_GE(nFirst, 0);
    EXPECT_EQ(loaded.mid(nFirst), (QStringList {QStringLiteral("libOrderB.so"), QStringLiteral("libOrdera.so"),
                                                QStringLiteral("libOrderother.so")}))
        << "B sorts before a; the files without plug-in are not recorded, and a name without \".so\" is not loaded";
    const QList<pluginInfo> records = menu()->getPluginInfoList().mid(nRecordsBefore);
    ASSERT_EQ(records.size(), 2) << "the root object of another interface gets no record";
    // Records follow the order in which the files were bound, not the kind of plug-in: the palette
    // is first because its file name sorts first.
    EXPECT_EQ(records.at(0).strPluginName, QStringLiteral("Order Palette"));
    EXPECT_EQ(records.at(0).strPluginType, QStringLiteral("ToolPalette Plugin"));
    EXPECT_EQ(records.at(1).strPluginName, QStringLiteral("Order Tool"));
    EXPECT_EQ(records.at(1).strPluginType, QStringLiteral("ToolPlugin"));
    EXPECT_NE(CHXUtilityFns::getAction(QStringLiteral("Order Tool")), nullptr);
    // A name holding ".so" anywhere is taken: the backup is tried and fails as the other file
    // without a plug-in does.
    EXPECT_EQ(log.messages(QStringLiteral("Warning")).size(), 2) << log.messages().join('\n').toStdString();

    // A second call binds nothing new; only the file that failed is tried again.
    const int nLoaders = menu()->getPluginLoaders().size();
    menu()->loadPlugins();
    EXPECT_EQ(menu()->getPluginLoaders().size(), nLoaders);
    EXPECT_EQ(menu()->getPluginInfoList().size(), nRecordsBefore + 2);
}

TEST(PluginLoadingTest, LoadPlugins_MissingOrEmptyFolder_WarningOnlyWhenMissing)
{
    apptest::ensureProgramWindows();
    QTemporaryDir empty;
    {
        // The capture has a scope of its own, so the warning about the missing folder cannot show
        // up in the check of the empty one.
        apptest::LogCapture log;
        CHXSMainMenu::setPluginFolder(empty.path() + QStringLiteral("/missing"));
        menu()->loadPlugins();
        const QStringList warnings = log.messages(QStringLiteral("Warning"));
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().startsWith(QLatin1String("Could not find '"))) << warnings.first().toStdString();
    }
    {
        apptest::LogCapture log;
        CHXSMainMenu::setPluginFolder(empty.path());
        const int nLoaders = menu()->getPluginLoaders().size();
        menu()->loadPlugins();
        EXPECT_EQ(menu()->getPluginLoaders().size(), nLoaders);
        // An empty folder is a normal state: it must leave no message of whatever level, not
        // merely no warning.
        EXPECT_TRUE(log.messages().isEmpty());
    }
    // No PluginFolder is used here, so the folder setting has to be reset by hand before the
    // temporary folder disappears.
    CHXSMainMenu::setPluginFolder(QString());
}

// Connects the rows of both tables to real plug-in objects, which brings out a signal or slot
// whose signature has drifted from its table row. The libraries are loaded with QPluginLoader
// directly, so no menu action or record is made.
TEST(PluginLoadingTest, ConnectionTables_RealPlugins_EveryRowConnects)
{
    apptest::ensureProgramWindows();
    QPluginLoader tool(builtPlugin("hxapptesttool"));
    QPluginLoader palette(builtPlugin("hxapptestpalette"));
    // instance() loads the library and returns null on failure, and the loops below need the
    // object.
    ASSERT_NE(tool.instance(), nullptr) << tool.errorString().toStdString();
    ASSERT_NE(palette.instance(), nullptr) << palette.errorString().toStdString();
    for (const hxplugin::SPluginConnection& row : hxplugin::kToolPluginConnections)
        EXPECT_EQ(hxplugin::connectPluginRow(row, tool.instance(), getApp(), menu()), hxplugin::EConnectResult::Connected)
            << row.pszSignal << " -> " << row.pszSlot;
    for (const hxplugin::SPluginConnection& row : hxplugin::kPalettePluginConnections) {
        const hxplugin::EConnectResult result = hxplugin::connectPluginRow(row, palette.instance(), getApp(), menu());
        // An optional slot may be absent, so such a row may report a result other than Connected
        // as long as it is not Failed. For the other rows nothing but Connected will do.
        if (row.eSlotPresence == hxplugin::ESlotPresence::Optional)
            EXPECT_NE(result, hxplugin::EConnectResult::Failed) << row.pszSignal << " -> " << row.pszSlot;
        else
            EXPECT_EQ(result, hxplugin::EConnectResult::Connected) << row.pszSignal << " -> " << row.pszSlot;
    }
}

TEST(PluginLoadingTest, Placement_MenuValuesAndForms_ActionWhereTheRulesPutIt)
{
    apptest::LogCapture log;
    struct Case {
        const char* file;
        int menuValue;
        const char* item;
        const char* before;
        bool icon;
        const char* expectedMenu; // null: no menu
        const char* recordName;
    };
    // In the first case the text before the colon names the menu and the text after it the record.
    // Value 0 puts the item in Tools, value 5 makes a new menu titled with the item text, and
    // value 4 gives the action no menu, though its record and registration still exist.
    const Case cases[] = {
        {"libPlaceColon.so", 1, "Export:3D Scene as DICOM", "Export:DICOM", false, "Export", "3D Scene as DICOM"},
        {"libPlaceTools.so", 0, "Placed Tool", "", true, "Tools", "Placed Tool"},
        {"libPlaceNew.so", 5, "Placed New Menu", "No Such Menu", false, "Placed New Menu", "Placed New Menu"},
        {"libPlaceNone.so", 4, "Placed Nowhere", "", false, nullptr, "Placed Nowhere"},
    };
    for (const Case& c : cases) {
        qApp->setProperty("apptest.tool.menu", c.menuValue);
        qApp->setProperty("apptest.tool.item", QString::fromLatin1(c.item));
        qApp->setProperty("apptest.tool.before", QString::fromLatin1(c.before));
        qApp->setProperty("apptest.tool.icon", c.icon);
        // Made anew in each round. Its destructor clears the properties at the end of the round,
        // which is why the loop sets all four again at the top.
        PluginFolder folder({{builtPlugin("hxapptesttool"), QString::fromLatin1(c.file)}});
        menu()->loadPlugins();
        const pluginInfo* record = recordOf(QString::fromLatin1(c.recordName));
        ASSERT_NE(record, nullptr) << c.file;
        // The action is registered under its own text.
        QAction* action = CHXUtilityFns::getAction(QString::fromLatin1(c.item));
        ASSERT_NE(action, nullptr) << c.file;
        QMenu* holder = nullptr;
        // Finds the menu that holds the action by searching the menu bar's descendants. The menus
        // hanging off the bar's own actions are searched as well, since a menu can be shown there
        // without being its child.
        for (QMenu* candidate : menu()->findChildren<QMenu*>()) {
            if (candidate->actions().contains(action))
                holder = candidate;
        }
        for (QAction* top : menu()->actions()) {
            if (top->menu() && top->menu()->actions().contains(action))
                holder = top->menu();
        }
        if (c.expectedMenu) {
            ASSERT_NE(holder, nullptr) << c.file;
            // Both titles go through the same normalisation, so whatever it strips from a title
            // cannot cause a mismatch.
            EXPECT_EQ(CHXUtilityFns::normalizeActionName(holder->title()),
                      CHXUtilityFns::normalizeActionName(QString::fromLatin1(c.expectedMenu)))
                << c.file;
        } else {
            EXPECT_EQ(holder, nullptr) << c.file;
        }
        // Tool plug-ins never go on the tool bar.
        EXPECT_FALSE(getApp()->getToolBar()->actions().contains(action)) << c.file;
    }
    // The capture spans the whole loop, so the warning is picked out by the item's name.
    EXPECT_FALSE(log.messages(QStringLiteral("Warning")).filter(QStringLiteral("Placed Nowhere")).isEmpty());
    // A new menu whose before-menu does not exist stands before Help.
    const QList<QAction*> bar = menu()->actions();
    const int nHelp = bar.indexOf(menu()->getMenu(QStringLiteral("Help"))->menuAction());
    // Above 0 and not merely found, because the entry to the left of Help is read next.
    ASSERT_GT(nHelp, 0);
    EXPECT_EQ(bar.at(nHelp - 1)->text(), QStringLiteral("Placed New Menu"));
}

// Covers what a palette plug-in's action can do beyond a tool's: join a group above a separator,
// go on the tool bar when it has an icon, and run the plug-in when chosen.
TEST(PluginLoadingTest, PalettePlacement_SeparatorAndIcon_AboveSeparatorAndOnToolBar)
{
    qApp->setProperty("apptest.palette.name", QStringLiteral("Separator Palette"));
    qApp->setProperty("apptest.palette.menuaction", true);
    qApp->setProperty("apptest.palette.menu", 1);
    qApp->setProperty("apptest.palette.item", QStringLiteral("Separator Item"));
    qApp->setProperty("apptest.palette.before", QStringLiteral("Save"));
    qApp->setProperty("apptest.palette.icon", true);
    PluginFolder folder({{builtPlugin("hxapptestpalette"), QStringLiteral("libSeparatorPalette.so")}});
    menu()->loadPlugins();
    QAction* action = CHXUtilityFns::getAction(QStringLiteral("Separator Item"));
    ASSERT_NE(action, nullptr);
    QMenu* file = menu()->getMenu(QStringLiteral("File"));
    const QList<QAction*> actions = file->actions();
    const int nAction = actions.indexOf(action);
    const int nSave = actions.indexOf(CHXUtilityFns::getAction(QStringLiteral("Save")));
    ASSERT_GE(nAction, 0);
    // With the action at position 3, the separator is at 4 and Save at 5. If Save were not found
    // its index would be -1, and the comparison would fail as well.
    EXPECT_EQ(nAction + 2, nSave) << "the action joins the group above the separator before Save";
    EXPECT_TRUE(actions.at(nAction + 1)->isSeparator());
    EXPECT_TRUE(getApp()->getToolBar()->actions().contains(action)) << "a palette action with an icon";
    const pluginInfo* record = recordOf(QStringLiteral("Separator Palette"));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->bHasMenuBasedOption);
    EXPECT_EQ(record->strMenuOptionName, QStringLiteral("Separator Item"));

    // Choosing the action runs the palette plug-in.
    const int nBefore = qApp->property("apptest.palette.executed").toInt();
    // trigger() calls directly connected slots before it returns, so the counter can be read
    // without running the event loop.
    action->trigger();
    EXPECT_EQ(qApp->property("apptest.palette.executed").toInt(), nBefore + 1);
}

TEST(PluginLoadingTest, ToolPlugin_ActionAndValidity_OpensWindowAndUpdatesRecordByName)
{
    qApp->setProperty("apptest.tool.item", QStringLiteral("Validity Tool"));
    PluginFolder folder({{builtPlugin("hxapptesttool"), QStringLiteral("libValidityTool.so")},
                         {builtPlugin("hxapptestacquisition"), QStringLiteral("libValidityAcq.so")}});
    menu()->loadPlugins();
    QAction* action = CHXUtilityFns::getAction(QStringLiteral("Validity Tool"));
    ASSERT_NE(action, nullptr);
    const int nShown = qApp->property("apptest.tool.shown").toInt();
    action->trigger();
    EXPECT_EQ(qApp->property("apptest.tool.shown").toInt(), nShown + 1) << "the tool's window was made and shown";

    // The arguments after the action are the validity and whether the sequence name is to be
    // appended. The report names an action, and the record is found by that action's name.
    menu()->onSignalUpdateToolPluginValidity(action, false, true);
    // Looked up after the report, since recordOf() returns a copy that would not show the change.
    const pluginInfo* record = recordOf(QStringLiteral("Validity Tool"));
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->bIsValid);
    EXPECT_TRUE(record->bAppendSeqID);
    // Stands in for the menu about to open. The action's enabled state and text are checked after
    // this call, which brings them in line with the last report.
    menu()->abouToShowToolPluginMenuItem();
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(action->text(), QStringLiteral("Validity Tool")) << "no sequence: the bare item text";

    // With a sequence active the text names it while the last report asks for that, and is the
    // bare item text again after a report that does not.
    QTemporaryDir dir;
    // Declared in the same scope as dir, whose files belong to the open sequence; the windows are
    // closed further down, before the folder is removed.
    CHXSSequenceWindow* pSequenceWindow = apptest::openGeneratedSequence(dir.path(), QStringLiteral("VALSEQ01"));
    ASSERT_NE(pSequenceWindow, nullptr);
    const QString strSequence = pSequenceWindow->getSequenceDataset()->getSequenceID();
    menu()->onSignalUpdateToolPluginValidity(action, true, true);
    menu()->abouToShowToolPluginMenuItem();
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(action->text(), QStringLiteral("Validity Tool for ") + strSequence);
    // Without the append flag the text must go back to the bare item, so the suffix of the
    // previous round may not stick or pile up.
    menu()->onSignalUpdateToolPluginValidity(action, true, false);
    menu()->abouToShowToolPluginMenuItem();
    EXPECT_EQ(action->text(), QStringLiteral("Validity Tool"));
    apptest::closeAllDataWindows();

    // This lookup overwrites the static copy that the earlier record pointer refers to, so that
    // pointer must not be used as the validity tool's record from here on.
    const pluginInfo* acquisition = recordOf(QStringLiteral("App Test Acquisition"));
    ASSERT_NE(acquisition, nullptr);
    EXPECT_EQ(acquisition->strPluginType, QStringLiteral("Acquisition Plugins"));
}

// Fills the dialog's tree from hand-made records, without loading a plug-in or showing the dialog.
TEST(PluginLoadingTest, PluginDialog_Records_PalettesFirstThenToolsThenAcquisition)
{
    QList<pluginInfo> records;
    // The kinds are mixed on purpose: the tree groups them, while Tool A stays ahead of Tool B as
    // in the list. The record of unknown type gets no row, so five records give four rows.
    const struct {
        const char* name;
        const char* type;
    } entries[] = {{"Tool A", "ToolPlugin"},
                   {"Acq", "Acquisition Plugins"},
                   {"Palette Z", "ToolPalette Plugin"},
                   {"Odd", "Something Else"},
                   {"Tool B", "ToolPlugin"}};
    for (const auto& e : entries) {
        pluginInfo info;
        info.strPluginName = QString::fromLatin1(e.name);
        info.strPluginType = QString::fromLatin1(e.type);
        records << info;
    }
    CHXPluginDialog dialog;
    hxapp::fillPluginTree(dialog.getTreeView(), records);
    QTreeWidget* tree = dialog.getTreeView();
    // Fatal, because topLevelItem() returns null for a row that does not exist and the loop below
    // uses the result directly.
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    const char* const expected[][2] = {{"Palette Z", "Tool Palette Plug-in"},
                                       {"Tool A", "Tool Plug-in"},
                                       {"Tool B", "Tool Plug-in"},
                                       {"Acq", "Acquisition Plug-in"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tree->topLevelItem(i)->text(0), QString::fromLatin1(expected[i][0]));
        EXPECT_EQ(tree->topLevelItem(i)->text(1), QString::fromLatin1(expected[i][1]));
        // The records leave their validity at its default, and that is listed as Active.
        EXPECT_EQ(tree->topLevelItem(i)->text(2), QStringLiteral("Active"));
    }
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Plug-in Information"));
    EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("Plug-in Type"));
}

TEST(PluginLoadingTest, PalettePlugin_InTheToolPalette_ValidityShowsOrHidesAndReleaseRemovesIt)
{
    qApp->setProperty("apptest.palette.name", QStringLiteral("Stacked Palette"));
    PluginFolder folder({{builtPlugin("hxapptestpalette"), QStringLiteral("libStackedPalette.so")}});
    menu()->loadPlugins();
    ASSERT_FALSE(getApp()->getPluginPalettes().isEmpty());
    // The palette just loaded is the last in the list. QPointer turns null when its widget is
    // deleted, which is how the release is verified at the end.
    QPointer<QWidget> content = getApp()->getPluginPalettes().last();
    ASSERT_FALSE(content.isNull());
    CHXSScrollView* stack = getApp()->getToolPalette()->getScrollView();
    QPointer<CHXSPalette> frame;
    // Climbs from the content to the nearest enclosing palette frame; the loop ends as soon as one
    // is found.
    for (QWidget* parent = content->parentWidget(); parent && !frame; parent = parent->parentWidget())
        frame = qobject_cast<CHXSPalette*>(parent);
    ASSERT_FALSE(frame.isNull()) << "the plug-in palette is wrapped by the tool palette's stack";

    // Placed, the palette follows the plug-in's validity.
    if (!stack->getChildList().contains(frame.data())) {
        // Content that is still waiting outside the stack is moved into it at position 0. It has
        // to leave the old frame before that frame is deleted, because a widget deletes its
        // children with it.
        stack->removePalette(content);
        ASSERT_EQ(stack->insertPalette(content, QStringLiteral("Stacked Palette"), 0), HXS_NO_PROBLEM);
        // The deletion also turns the QPointer null, and the loop below depends on that: its
        // condition lets it search for the new frame only while none is set.
        delete frame.data(); // the frame it waited in
        for (QWidget* parent = content->parentWidget(); parent && !frame; parent = parent->parentWidget())
            frame = qobject_cast<CHXSPalette*>(parent);
        ASSERT_FALSE(frame.isNull());
    }
    ASSERT_TRUE(stack->getChildList().contains(frame.data()));
    // The report carries the plug-in's own widget, but it is the surrounding frame that must hide,
    // or an empty titled frame would be left in the stack.
    getApp()->onSignalUpdateValidity(content, false);
    EXPECT_TRUE(frame->isHidden());
    getApp()->onSignalUpdateValidity(content, true);
    EXPECT_FALSE(frame->isHidden());

    // Released before its code is unloaded: out of the stack, and gone with its frame.
    getApp()->releasePluginWidgets();
    EXPECT_TRUE(content.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(getApp()->getPluginPalettes().isEmpty());
    stack->updatePalettes(); // nothing deleted is placed again
    for (CHXSPalette* rest : stack->getChildList())
        EXPECT_NE(rest->getContent(), nullptr);
}

// The before-item is looked up when the action is placed: an item whose before-item comes with a
// plug-in bound after it stays at the end of its menu, wherever the later item goes.
TEST(PluginLoadingTest, Placement_BeforeTextRegisteredLater_ItemStaysAtTheEnd)
{
    // Needed here because the Tools menu is fetched before the first PluginFolder is made.
    apptest::ensureProgramWindows();
    qApp->setProperty("apptest.tool.menu", 0);
    QMenu* tools = menu()->getMenu(QStringLiteral("Tools"));
    ASSERT_NE(tools, nullptr);
    // An item already in Tools, for the later item to go before.
    qApp->setProperty("apptest.tool.item", QStringLiteral("Anchor Placed Item"));
    qApp->setProperty("apptest.tool.before", QString());
    {
        PluginFolder folder({{builtPlugin("hxapptesttool"), QStringLiteral("libAnchorPlaced.so")}});
        menu()->loadPlugins();
    }
    // Set again because the previous folder cleared them on leaving its scope. "Early Placed Item"
    // does not exist yet, so the late item has nothing to go before.
    qApp->setProperty("apptest.tool.item", QStringLiteral("Late Placed Item"));
    qApp->setProperty("apptest.tool.before", QStringLiteral("Early Placed Item"));
    {
        PluginFolder folder({{builtPlugin("hxapptesttool"), QStringLiteral("libLatePlaced.so")}});
        menu()->loadPlugins();
    }
    QAction* late = CHXUtilityFns::getAction(QStringLiteral("Late Placed Item"));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(tools->actions().last(), late);
    // The named item comes with a later plug-in file and goes before the item bound first.
    QAction* first = CHXUtilityFns::getAction(QStringLiteral("Anchor Placed Item"));
    ASSERT_NE(first, nullptr);
    qApp->setProperty("apptest.tool.item", QStringLiteral("Early Placed Item"));
    qApp->setProperty("apptest.tool.before", QStringLiteral("Anchor Placed Item"));
    {
        PluginFolder folder({{builtPlugin("hxapptesttool"), QStringLiteral("libEarlyPlaced.so")}});
        menu()->loadPlugins();
        QAction* early = CHXUtilityFns::getAction(QStringLiteral("Early Placed Item"));
        ASSERT_NE(early, nullptr);
        const QList<QAction*> actions = tools->actions();
        // If the anchor is at position 7 before this load, the early item takes 7 and the anchor
        // moves to 8.
        EXPECT_EQ(actions.indexOf(early), actions.indexOf(first) - 1);
        EXPECT_EQ(actions.last(), late) << "the item placed first stays at the end";
        // Loading the same folder once more must neither add a second action nor move the existing
        // ones, even though the late item's before-item can be found by now.
        menu()->loadPlugins();
        EXPECT_EQ(tools->actions(), actions);
    }
}

TEST(PluginLoadingTest, ToolPaletteStack_AfterLoading_AllHiddenAnd3DToolsPlacedAlsoWithoutPluginFolder)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    CHXSToolPalette* dock = getApp()->getToolPalette();
    ASSERT_NE(dock, nullptr);
    CHXSScrollView* stack = dock->getScrollView();
    // Takes the content widget and looks up its frame. A content without a frame in the stack
    // counts as not shown.
    auto shown = [stack](QWidget* content) {
        CHXSPalette* palette = stack->paletteOf(content);
        return palette && !palette->isHidden();
    };
    QTemporaryDir missing;
    // An empty strFolder keeps the temporary folder that PluginFolder has just made; a filled one
    // replaces it after the fact.
    struct Case {
        const char* pszName;
        QString strFolder;
        QList<QPair<QString, QString>> lstFiles;
    };
    // The missing folder comes first: on a fresh start it is the only loading.
    const Case cases[] = {
        {"no plug-in folder", missing.path() + QStringLiteral("/plugins"), {}},
        {"folder with a palette plug-in", QString(), {{builtPlugin("hxapptestpalette"), QStringLiteral("libStackPalette.so")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Made in both rounds, even with no files, so that its destructor resets the folder
        // setting in either case.
        PluginFolder folder(c.lstFiles);
        if (!c.strFolder.isEmpty())
            CHXSMainMenu::setPluginFolder(c.strFolder);
        menu()->loadPlugins();

        CHXSPalette* controls = stack->paletteOf(dock->get3DControlsPalette());
        ASSERT_NE(controls, nullptr) << "\"3D Optical Tools\" takes its place after the four built-in palettes";
        // Indexes start at 0, so 4 is the fifth place, behind the built-in palettes at 0 to 3. The
        // place must be the same whether or not a plug-in palette was loaded.
        EXPECT_EQ(stack->getIndex(dock->get3DControlsPalette()), 4);
        // The first round ends with palettes switched on, so in the second round this fails unless
        // they have been hidden again by the time loading is done.
        for (CHXSPalette* palette : stack->getChildList())
            EXPECT_TRUE(palette->isHidden()) << palette->windowTitle().toStdString();

        // The first choice takes the full path: the 3D view keeps only ROI Tools and 3D Optical Tools.
        dock->showPalettes(false, false);
        EXPECT_FALSE(shown(dock->getImageAdjustPalette()));
        EXPECT_TRUE(shown(dock->getROIToolPalette()));
        EXPECT_FALSE(shown(dock->getCorrectionPalette()));
        EXPECT_FALSE(shown(dock->getImageInfoPalette()));
        EXPECT_TRUE(shown(dock->get3DControlsPalette()));
        // And the 2D view of an image window the four others.
        dock->showPalettes(true, false);
        EXPECT_TRUE(shown(dock->getImageAdjustPalette()));
        EXPECT_TRUE(shown(dock->getROIToolPalette()));
        EXPECT_TRUE(shown(dock->getCorrectionPalette()));
        EXPECT_TRUE(shown(dock->getImageInfoPalette()));
        EXPECT_FALSE(shown(dock->get3DControlsPalette()));
    }
}
