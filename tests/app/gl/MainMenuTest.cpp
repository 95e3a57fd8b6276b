// The main menu bar: its menus and entries, the registry of names, the entries that follow the
// open data windows, the refresh before a menu opens, the recent files and the Window menu.

#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "hxtest/WindowManager.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QDir>
#include <QMenu>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QTemporaryDir>

namespace {

// The lookup goes by registered name, not by position in a menu, so a test reaches an entry
// without knowing its menu. Most callers use the result at once; where a missing name should be
// reported as a failure, the pointer is checked first with ASSERT_NE.
QAction* action(const char* name)
{
    return CHXUtilityFns::getAction(QString::fromLatin1(name));
}

/// The entry texts of a menu, a separator as an empty text.
QStringList texts(QMenu* menu)
{
    // The order and length match menu->actions(), separators included, so an index into this list
    // is also an index into the menu's actions.
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QString() : a->text());
    return out;
}

// The menu bar belongs to the application and outlives a single test. Each test therefore starts
// and ends with no data windows open and no active child window, or the state of its entries would
// leak into the next test.
class MainMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's windows have to exist first: menu() reaches the menu bar through the
        // application object.
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
        menu()->showChildMenu(false);
    }
    void TearDown() override
    {
        // Tests set the active child window by hand. It is cleared before the windows close, so
        // that the active window is not one that is being closed.
        CHXSChildWindow::setActiveChildWnd(nullptr);
        apptest::closeAllDataWindows();
        menu()->showChildMenu(false);
    }

    static CHXSMainMenu* menu() { return getApp()->getMainMenu(); }

    // Writes a small acquisition into the test's temporary folder and returns the folder's path.
    // Nothing is loaded; callers append "/ClickInfo.txt" to get the file that loadFile() takes.
    QString acquisition(const QString& click)
    {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = click;
        spec.nSize = 16;
        return hxacqgen::writeAcquisition(m_oDir.path(), spec);
    }

    // Writes an acquisition, loads it through the menu and finds its window by way of the dataset
    // registered under the click number. Two acquisitions open at once therefore need different
    // numbers.
    CHXSImageWindow* open(const QString& click)
    {
        const QString folder = acquisition(click);
        // EXPECT and not ASSERT: the ASSERT macros of GoogleTest return without a value and cannot
        // be used in a function that returns a pointer. After a failed load the lookup still runs,
        // so callers check the window for null.
        EXPECT_EQ(menu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
        return CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(click));
    }

    // Destroyed with the fixture object, which happens after TearDown(), so the files are still on
    // disk while the windows that loaded them are closed.
    QTemporaryDir m_oDir;
};

/// An active user for the life of the object, with a recent-file list of five entries.
class ScopedUser {
public:
    // The order matters: the preferences are loaded, the user is added and made active, and only
    // then are the settings fetched and changed.
    ScopedUser()
    {
        CHXPreference::loadPreferences();
        CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
        users->addUser(QStringLiteral("TST"), QString());
        users->setActiveUser(static_cast<unsigned int>(users->getUserIndex(QStringLiteral("TST"))));
        CHXPreference::getSettings()->getCustomizeInfo()->m_bSaveFileList = true;
        // The recent-files test adds three paths, so a limit of five drops none of them.
        CHXPreference::getSettings()->getCustomizeInfo()->m_nMRUSize = 5;
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, so no active
    // user is left behind for the next test.
    ~ScopedUser() { CHXPreference::getPreferenceManager()->setActiveUserToNone(); }
};

} // namespace

TEST_F(MainMenu, Menus_TitlesEntriesShortcutsAndNames)
{
    QStringList titles;
    for (QAction* a : menu()->actions())
        titles << a->text();
    const QStringList expected = {" &File ", " &Edit ", " &View ", " &Tools ", " &Window ", " &Help "};
    // Checks order, not adjacency: each title must stand further right than the one before, and
    // other menus may lie between. A missing title gives index -1, which is not greater than any
    // earlier position, nor than this starting value, so it fails too.
    int last = -1;
    for (const QString& title : expected) {
        const int at = titles.indexOf(title);
        EXPECT_GT(at, last) << title.toStdString() << " in " << titles.join('|').toStdString();
        last = at;
    }

    EXPECT_EQ(texts(menu()->getMenu(QStringLiteral("File"))),
              QStringList({"&Open...", "&Browse...", "", "&Save", "Save &As...", "", "&Import", "&Export", "",
                           "&Print...", "Print Preview", "", "Recent Files", "&Logout", "&Multiple Display Support",
                           "", "E&xit"}));
    EXPECT_EQ(texts(menu()->getMenu(QStringLiteral("Import"))), QStringList({"3D Surface...", "3D Voxels..."}));
    EXPECT_EQ(texts(menu()->getMenu(QStringLiteral("Export"))),
              QStringList({"Image/Sequence As DICOM...", "3D Surface....", "3D Voxels..."}));
    EXPECT_EQ(texts(menu()->getMenu(QStringLiteral("View"))),
              QStringList({"Tool Bar", "Tool Palette", "Activity Window", "", "Image Information...",
                           "&ROI Properties...", "&3D ROI Properties...", "ROI &Measurements..."}));
    // The first six items are the fixed ones, with the separator at index 5 closing them. The list
    // of open windows follows from index 6 and varies, so it is left out here.
    EXPECT_EQ(texts(menu()->getMenu(QStringLiteral("Window"))).mid(0, 6),
              QStringList({"Close", "Close All", "", "Casca&de", "&Tile", ""}));
    EXPECT_EQ(texts(menu()->getMenu(QStringLiteral("Help"))).last(), QStringLiteral("&About Helvix\u2122"));

    const struct {
        const char* name;
        QKeySequence keys;
    } shortcuts[] = {
        {"Open", QKeySequence(Qt::CTRL | Qt::Key_O)},    {"Browse", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"Save", QKeySequence(Qt::CTRL | Qt::Key_S)},    {"Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},    {"Close", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"Cascade", QKeySequence(Qt::CTRL | Qt::Key_D)}, {"Tile", QKeySequence(Qt::CTRL | Qt::Key_T)},
    };
    for (const auto& s : shortcuts) {
        // ASSERT, because the next lines dereference the action.
        ASSERT_NE(action(s.name), nullptr) << s.name;
        EXPECT_EQ(action(s.name)->shortcut(), s.keys) << s.name;
        // The menu bar is the program's only one: its keys work from every window.
        EXPECT_EQ(action(s.name)->shortcutContext(), Qt::ApplicationShortcut) << s.name;
    }

    // One name, however it is written.
    QAction* print = menu()->getMenu(QStringLiteral("File"))->actions().at(9);
    // Index 9 counts the separators: Open 0, Browse 1, separator 2, Save 3, Save As 4, separator
    // 5, Import 6, Export 7, separator 8, Print 9. An entry added above Print moves this index.
    EXPECT_EQ(action("Print"), print);
    // Mnemonic marks, trailing dots, letter case and surrounding blanks do not count in a name, so
    // these spellings all lead to the entry registered for "Print".
    EXPECT_EQ(action("&Print..."), print);
    EXPECT_EQ(action(" print "), print);
    // "3D Surface..." in Import and "3D Surface...." in Export come down to the same name once the
    // dots are dropped. The name has to lead to one of them, and it is the import entry.
    EXPECT_TRUE(menu()->getMenu(QStringLiteral("Import"))->actions().contains(action("3D Surface")))
        << "the import entry keeps the name, not the export entry";
    // The count is taken before the call, to show that asking for an existing menu under another
    // spelling hands back that menu and puts no second one on the bar.
    const int before = menu()->actions().size();
    EXPECT_EQ(menu()->addMenu(QStringLiteral(" &FILE. "), nullptr), menu()->getMenu(QStringLiteral("File")));
    EXPECT_EQ(menu()->actions().size(), before);
}

TEST_F(MainMenu, AddMenu_MenuDestroyedElsewhere_MadeAgainUnderTheNewParent)
{
    // Has no parent, so the test owns it and must delete it itself.
    auto* first = new QMenu;
    QMenu* made = menu()->addMenu(QStringLiteral("Scratch Entries"), first);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(menu()->getMenu(QStringLiteral("scratch entries")), made);
    delete first; // takes its submenu along
    EXPECT_EQ(menu()->getMenu(QStringLiteral("Scratch Entries")), nullptr) << "no stale menu is handed out";
    // Lives on the stack, so the menu made under it goes away at the end of the test.
    QMenu second;
    QMenu* again = menu()->addMenu(QStringLiteral("Scratch Entries"), &second);
    ASSERT_NE(again, nullptr);
    // The new menu is recognised by its entry in the second parent. Comparing its address with the
    // old one would prove nothing, since the allocator may reuse the address of the deleted menu.
    EXPECT_TRUE(second.actions().contains(again->menuAction()));
}

TEST_F(MainMenu, WindowDependentEntries_FollowTheOpenWindows)
{
    // Tools is hidden as a whole when no data window is open, while the entries below stay visible
    // and are greyed.
    EXPECT_FALSE(action("Tools")->isVisible());
    for (const char* name : {"Save", "Save As", "Print", "Copy", "Close", "Tile", "Import", "Export"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;

    CHXSImageWindow* window = open(QStringLiteral("MENU00000000000001"));
    ASSERT_NE(window, nullptr);
    // No aboutToShow is emitted in this test, so the changes must come from the opening and
    // closing of windows alone.
    EXPECT_TRUE(action("Tools")->isVisible());
    for (const char* name : {"Save As", "Print", "Copy", "Close", "Tile", "Import", "Export"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    // Save stands apart from the list above because an open window is not enough for it: there
    // must also be something to save.
    EXPECT_FALSE(action("Save")->isEnabled()) << "a freshly loaded acquisition has nothing to save";
    for (const char* name : {"Print Preview", "User settings", "Preferences", "Image Labels"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    // "3D ROI Properties" needs a 3D ROI under the transform tool of a sequence's 3D view.
    EXPECT_FALSE(action("3D ROI Properties")->isEnabled());
    EXPECT_TRUE(action("Browse")->isEnabled()) << "the dataset browser is there";

    apptest::closeAllDataWindows();
    EXPECT_FALSE(action("Tools")->isVisible());
    EXPECT_FALSE(action("Print")->isEnabled());
}

TEST_F(MainMenu, Refresh_WithoutWindows_SaveThreeDAndViewEntriesOff)
{
    // Emitting aboutToShow runs the refresh that precedes an opening without putting a popup on
    // the screen, where it would grab the input.
    for (const char* name : {"File", "Edit", "View", "Import", "Export"})
        emit menu()->getMenu(QString::fromLatin1(name))->aboutToShow();
    EXPECT_FALSE(action("Save")->isEnabled());
    EXPECT_FALSE(action("Save As")->isEnabled());
    for (QAction* a : menu()->getMenu(QStringLiteral("Import"))->actions())
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    for (QAction* a : menu()->getMenu(QStringLiteral("Export"))->actions()) {
        // The DICOM entry is the one Export item whose text does not start with "3D"; its state is
        // not checked here.
        if (a->text().startsWith(QLatin1String("3D"))) {
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    }
    EXPECT_FALSE(action("Image Labels")->isEnabled());
    for (const char* name : {"Tool Palette", "ROI Measurements", "ROI Properties"}) {
        EXPECT_FALSE(action(name)->isEnabled()) << name;
        // These entries also carry a check mark, and with no window there is nothing it could
        // stand for, so it must be off as well as the entry greyed.
        EXPECT_FALSE(action(name)->isChecked()) << name;
    }
    EXPECT_FALSE(action("3D ROI Properties")->isEnabled());
}

TEST_F(MainMenu, ExportMenu_DicomEntryHiddenForAnOverviewResultSequence)
{
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("OVERVIEW0000000001");
    spec.nSize = 16;
    const QString folder = hxacqgen::writeSequence(m_oDir.path(), QStringLiteral("OVSEQ"), {spec});
    ASSERT_EQ(menu()->loadFile(folder + QStringLiteral("/SequenceInfo.txt"), false, nullptr), HXS_NO_PROBLEM);
    CHXSSequenceDataset* seq = CHXSSequenceDataset::getSequenceDataset(QStringLiteral("OVSEQ"));
    ASSERT_NE(seq, nullptr);
    // Set by hand, so that the refresh below finds this sequence's window as the active one
    // whatever the load activated.
    CHXSChildWindow::setActiveChildWnd(CHXSSequenceWindow::getSequenceWindow(seq));
    QMenu* exportMenu = menu()->getMenu(QStringLiteral("Export"));
    ASSERT_NE(exportMenu, nullptr);
    QAction* dicom = nullptr;
    // Searched by its text; the pointer stays null if no entry matches, which the check after the
    // loop catches.
    for (QAction* a : exportMenu->actions())
        if (a->text().contains(QLatin1String("Image/Sequence As DICOM"), Qt::CaseInsensitive))
            dicom = a;
    ASSERT_NE(dicom, nullptr);
    // The visible state is checked first, so that the hidden state further down can only come from
    // the changed sequence type.
    emit exportMenu->aboutToShow();
    EXPECT_TRUE(dicom->isVisible()) << "an ordinary sequence exports as DICOM";

    CPLSection* section = (*seq->getSequenceInfo())[QStringLiteral("Sequence")];
    ASSERT_NE(section, nullptr);
    // Changes the loaded section in memory; the file written above stays as it was. The next line
    // confirms that the dataset reads the new type before the menu is asked about it.
    section->addKeyValue(QStringLiteral("Sequence Type"), QStringLiteral("Overview Sequence"));
    ASSERT_TRUE(seq->isTransIllumOverviewResultSequence());
    // The type alone does not move the menu: the entry is judged again when the menu is about to
    // open.
    emit exportMenu->aboutToShow();
    EXPECT_FALSE(dicom->isVisible()) << "a trans-illumination overview result does not";
    // The modified flag is cleared so that TearDown() closes the sequence as one without changes.
    seq->setModified(false);
}

TEST_F(MainMenu, ActiveWindowOfASequenceBeingAcquired)
{
    // The lambda is called on the spot, which lets the const list be built in one expression
    // although the specification is filled in field by field.
    const QList<hxacqgen::AcquisitionSpec> one = {[] {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QStringLiteral("ACQSEQ000000000001");
        spec.nSize = 16;
        return spec;
    }()};
    // A sequence being acquired is written into a folder named TempSequence.
    const QString acquiring = hxacqgen::writeSequence(m_oDir.path(), QStringLiteral("TempSequence"), one);
    ASSERT_EQ(menu()->loadFile(acquiring + QStringLiteral("/SequenceInfo.txt"), false, nullptr), HXS_NO_PROBLEM);
    // With exactly one sequence loaded, first() below is certain to be the one just written. It is
    // taken from the list and not looked up by name.
    ASSERT_EQ(CHXSSequenceDataset::loadedSequences().size(), 1);
    CHXSSequenceDataset* seq = CHXSSequenceDataset::loadedSequences().first();
    CHXSChildWindow::setActiveChildWnd(CHXSSequenceWindow::getSequenceWindow(seq));
    EXPECT_TRUE(menu()->isActiveWindowBeingAcquired());
    // The folder's name tells the menu; the sequence itself reports no acquisition of its own.
    EXPECT_FALSE(seq->isDatasetAcquisitionInProgress());
    // The sequence is closed before the counter-example, so the second check sees a lone dataset
    // and no sequence at all.
    CHXSChildWindow::setActiveChildWnd(nullptr);
    apptest::closeAllDataWindows();

    CHXSImageWindow* plain = open(QStringLiteral("ACQPLAIN0000000001"));
    CHXSChildWindow::setActiveChildWnd(plain);
    EXPECT_FALSE(menu()->isActiveWindowBeingAcquired()) << "a dataset outside any sequence";
}

TEST_F(MainMenu, RecentFiles_NoneThenNumberedPaths_DeletedFileDropped)
{
    // Must come before the settings are fetched, and lives to the end of the test, so the whole
    // test works with this user's recent files.
    ScopedUser user;
    CHXSSettings* settings = CHXPreference::getSettings();
    // Entry 0 is removed each time, because the list closes up behind it. The loop leaves an empty
    // list whatever the preferences had stored.
    while (settings->getMRUCount() > 0)
        settings->removeMRUString(settings->getMRUString(0));
    QMenu* recent = action("Recent Files")->menu();
    ASSERT_NE(recent, nullptr);
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions().first()->text(), QStringLiteral("None"));
    // The placeholder is told apart from a real file entry by having a submenu of its own.
    EXPECT_NE(recent->actions().first()->menu(), nullptr);

    QStringList paths;
    for (const char* click : {"MRU000000000000001", "MRU000000000000002", "MRU000000000000003"}) {
        paths << acquisition(QString::fromLatin1(click)) + QStringLiteral("/ClickInfo.txt");
        // Added from oldest to newest, so paths[2] is the latest and must be listed as number 1,
        // with paths[0] as number 3.
        settings->addMRUString(paths.last());
    }
    emit recent->aboutToShow();
    EXPECT_EQ(texts(recent), QStringList({"&1 " + paths[2], "&2 " + paths[1], "&3 " + paths[0]}));

    // The newest file is deleted: choosing it reports the missing file and drops the entry.
    ASSERT_TRUE(QFile::remove(paths[2]));
    QString message;
    // The answer is set up before the trigger, because the message box is expected to come up
    // while trigger() is still running.
    apptest::answerNextMessageBox(QMessageBox::Ok, &message);
    recent->actions().first()->trigger();
    EXPECT_FALSE(message.isEmpty()) << "the missing file is reported";
    emit recent->aboutToShow();
    // The remaining files move up: paths[1] goes from number 2 to number 1 and paths[0] from 3 to
    // 2.
    EXPECT_EQ(texts(recent), QStringList({"&1 " + paths[1], "&2 " + paths[0]}));

    // An entry that still exists opens its acquisition.
    recent->actions().first()->trigger();
    // After the renumbering the first entry is paths[1], which was written for the click number
    // ending in 2.
    EXPECT_NE(CHXSDataset::getDataset(QStringLiteral("MRU000000000000002")), nullptr);
}

TEST_F(MainMenu, WindowMenu_SequencesFirstThenImageCaptionsInCodeOrder)
{
    // Opened before the capital one, so that the expected order can come neither from the order of
    // opening nor from a sort that ignores case: 'Z' is 0x5A and 'a' is 0x61.
    open(QStringLiteral("a1WIN0000000000001"));
    CHXSImageWindow* z = open(QStringLiteral("Z9WIN0000000000001"));
    ASSERT_NE(z, nullptr);
    CHXSChildWindow::setActiveChildWnd(z);
    emit menu()->getMenu(QStringLiteral("Window"))->aboutToShow();
    const QStringList entries = menu()->windowMenuEntryTexts();
    ASSERT_GE(entries.size(), 3);
    // With no sequence open the image windows start the numbering at 1, and the empty text is the
    // separator that ends their group.
    EXPECT_EQ(entries.mid(0, 3), QStringList({"1. Z9WIN0000000000001", "2. a1WIN0000000000001", ""}))
        << "capitals sort first";
    // The active window's entry is checked.
    QMenu* window = menu()->getMenu(QStringLiteral("Window"));
    // The six fixed items take indices 0 to 5, so index 6 is the first window, the active Z9 one,
    // and index 7 is the a1 one.
    EXPECT_TRUE(window->actions().at(6)->isChecked());
    EXPECT_FALSE(window->actions().at(7)->isChecked());
}

TEST_F(MainMenu, ToolBarIcons_EachCommandHasAPictureOfItsOwn)
{
    // The pictures of the tool bar's commands: drawn, and no two alike (a user tells Open from
    // Save by its picture).
    QList<QImage> lstPictures;
    for (const char* pszName : {"Open", "Browse", "Save", "Copy", "Image Labels", "Print Preview", "Print", "Logout",
                                "User settings"}) {
        ASSERT_NE(action(pszName), nullptr) << pszName;
        // One common format for all pictures: qAlpha() then reads a real alpha channel, and the
        // comparison below is not swayed by how each icon stores its pixels.
        const QImage oPicture = action(pszName)->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(oPicture.isNull()) << pszName;
        // Counts the pixels that are not fully transparent. More than 20 must be drawn, out of 256
        // when the pixmap is 16 by 16, so a blank or nearly blank icon fails.
        int nDrawn = 0;
        for (int y = 0; y < oPicture.height(); ++y)
            for (int x = 0; x < oPicture.width(); ++x)
                nDrawn += qAlpha(oPicture.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(nDrawn, 20) << pszName;
        // Each picture is compared with those already accepted, so the nine commands give 36 pairs
        // in all and no pair is compared twice.
        for (int i = 0; i < lstPictures.size(); ++i)
            EXPECT_NE(lstPictures.at(i), oPicture) << pszName << " looks like an earlier command's picture";
        lstPictures.append(oPicture);
    }
}

TEST_F(MainMenu, WindowKeys_AWindowBindingAMenuKey_KeepsItWhileActive)
{
    // A window of its own with Print (Ctrl+P) on its tool bar and a Copy button (Ctrl+C), as the
    // layout and graph windows have, and a Save key (Ctrl+S) only in a context menu that is closed.
    QMainWindow oWindow;
    QToolBar* pBar = oWindow.addToolBar(QStringLiteral("Tools"));
    QAction* pOwnPrint = pBar->addAction(QStringLiteral("Print"));
    pOwnPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    QWidget* pCentral = new QWidget(&oWindow);
    auto* pLayout = new QVBoxLayout(pCentral);
    auto* pOwnCopy = new QPushButton(QStringLiteral("Copy"), pCentral);
    pOwnCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    pLayout->addWidget(pOwnCopy);
    oWindow.setCentralWidget(pCentral);
    // This menu is not opened in the test. Its Ctrl+S must not count as a binding of the window,
    // which is why Save is expected to keep its program-wide key further down.
    QMenu* pContext = new QMenu(&oWindow);
    pContext->addAction(QStringLiteral("Save"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    // Both sides are watched, the window's own commands and the menu's, to show that a key press
    // reached the one and not the other.
    QSignalSpy oOwnPrint(pOwnPrint, &QAction::triggered);
    QSignalSpy oOwnCopy(pOwnCopy, &QPushButton::clicked);
    QSignalSpy oMenuPrint(action("Print"), &QAction::triggered);
    QSignalSpy oMenuCopy(action("Copy"), &QAction::triggered);

    oWindow.show();
    oWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&oWindow));
    // Activation is handled through events; those still queued are served here, so that the menu
    // has adapted its shortcuts before they are read.
    QApplication::processEvents();
    // With the context narrowed to the window, the menu's key works only in the main window and no
    // longer competes with the same key in this one.
    EXPECT_EQ(action("Print")->shortcutContext(), Qt::WindowShortcut);
    EXPECT_EQ(action("Copy")->shortcutContext(), Qt::WindowShortcut);
    // Keys that the window does not bind in reach of the user stay valid across the program, so
    // Ctrl+O still works from here.
    for (const char* pszName : {"Open", "Save", "Close"})
        EXPECT_EQ(action(pszName)->shortcutContext(), Qt::ApplicationShortcut) << pszName;

    // Both bindings of one key would cancel each other: the window's own commands answer.
    QTest::keyClick(pOwnCopy, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(oOwnPrint.count(), 1);
    QTest::keyClick(pOwnCopy, Qt::Key_C, Qt::ControlModifier);
    // A push button answers its shortcut with an animated click, so clicked() arrives a moment
    // later and has to be waited for. The action's triggered() above comes at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return oOwnCopy.count() == 1; }, 2000));
    EXPECT_EQ(oMenuPrint.count(), 0);
    EXPECT_EQ(oMenuCopy.count(), 0);

    // Back in the main window, the menu's keys are the whole program's again.
    QWidget* pMain = menu()->window();
    pMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pMain));
    QApplication::processEvents();
    // Print and Copy must have their wide context back; Open did not change and is the control.
    for (const char* pszName : {"Print", "Copy", "Open"})
        EXPECT_EQ(action(pszName)->shortcutContext(), Qt::ApplicationShortcut) << pszName;
}

namespace {

/// Chooses the entry \a strText of the Window menu as the user does: Alt+W in the main window,
/// the entry made current, Return.
bool chooseWindowEntry(CHXSMainMenu* pMenuBar, const QString& strText)
{
    // Each step waits for its effect before the next key is sent, because activation and popup are
    // asynchronous. A timeout returns false, and the caller's ASSERT reports it.
    QWidget* pMain = pMenuBar->window();
    pMain->activateWindow();
    if (!apptest::waitFor([&] { return QApplication::activeWindow() == pMain; }, 5000))
        return false;
    // Opens the menu by the mnemonic in its title " &Window ", which is why the main window has to
    // be active first.
    QTest::keyClick(pMenuBar, Qt::Key_W, Qt::AltModifier);
    QMenu* pWindowMenu = pMenuBar->getMenu(QStringLiteral("Window"));
    if (!apptest::waitFor([&] { return QApplication::activePopupWidget() == pWindowMenu; }, 5000))
        return false;
    for (QAction* pAction : pWindowMenu->actions()) {
        // The text must match exactly, including the number before a window's name or the mnemonic
        // mark, as in "&Tile".
        if (pAction->text() == strText) {
            pWindowMenu->setActiveAction(pAction);
            QTest::keyClick(pWindowMenu, Qt::Key_Return);
            return true;
        }
    }
    // No entry matched: the popup is closed, as an open one would keep taking the keys and clicks
    // of whatever runs next.
    pWindowMenu->hide();
    return false;
}

// The stacking list runs from bottom to top, so the higher window has the larger index. Both must
// be present: a missing lower window would give index -1, and every listed window would then seem
// to lie above it.
bool isAbove(unsigned long nUpper, unsigned long nLower)
{
    const QList<unsigned long> lstStack = hxtest::WindowManager::stacking();
    return lstStack.contains(nUpper) && lstStack.contains(nLower) && lstStack.indexOf(nUpper) > lstStack.indexOf(nLower);
}

} // namespace

// Under a window manager, choosing a window's entry makes it the active window, raises it above
// the window that covered it and brings a minimised one back; choosing a fixed item leaves no
// check box on it.
TEST_F(MainMenu, WindowMenu_ChosenEntry_ActivatesRaisesAndRestoresTheWindow)
{
    // Has to live to the end of the test, since the activation, stacking and minimising checked
    // below are asked of this manager.
    hxtest::WindowManager oManager;
    if (!oManager.isRunning())
        GTEST_SKIP() << oManager.reason().toStdString();
    CHXSImageWindow* a = open(QStringLiteral("A1ACT0000000000001"));
    CHXSImageWindow* b = open(QStringLiteral("B1ACT0000000000001"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both windows get the same size and place, so that whichever is on top covers the other.
    for (CHXSImageWindow* w : {a, b}) {
        w->show();
        w->resize(300, 300);
        w->move(40, 200);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 5000));
    }
    // The identifiers under which the manager knows the windows are taken after both have been
    // exposed.
    const unsigned long nA = hxtest::managedWindowOf(a);
    const unsigned long nB = hxtest::managedWindowOf(b);
    b->raise();
    b->activateWindow();
    // Establishes the start: B is active and covers A. Without it the checks after choosing A
    // could hold although the menu did nothing.
    ASSERT_TRUE(apptest::waitFor([&] { return hxtest::WindowManager::activeWindow() == nB && isAbove(nB, nA); }, 10000));

    ASSERT_TRUE(chooseWindowEntry(menu(), QStringLiteral("1. A1ACT0000000000001")));
    EXPECT_TRUE(apptest::waitFor([&] { return hxtest::WindowManager::activeWindow() == nA; }, 10000))
        << "the chosen window is not the active one";
    EXPECT_TRUE(apptest::waitFor([&] { return isAbove(nA, nB); }, 10000)) << "the chosen window was not raised";

    a->showMinimized();
    // The minimising must have reached the window manager first, or the later wait for a normal
    // window could succeed at once on the old state.
    ASSERT_TRUE(apptest::waitFor([&] { return !hxtest::WindowManager::isShownNormally(nA); }, 10000));
    ASSERT_TRUE(chooseWindowEntry(menu(), QStringLiteral("1. A1ACT0000000000001")));
    EXPECT_TRUE(apptest::waitFor([&] { return hxtest::WindowManager::isShownNormally(nA); }, 10000))
        << "the minimised window stayed minimised";
    EXPECT_TRUE(apptest::waitFor([&] { return hxtest::WindowManager::activeWindow() == nA; }, 10000));

    // A fixed item chosen through the menu runs its command and is unticked at the next opening.
    ASSERT_TRUE(chooseWindowEntry(menu(), QStringLiteral("&Tile")));
    QApplication::processEvents();
    // The refresh before an opening is what takes the tick off, so it is run once more before the
    // items are looked at.
    emit menu()->getMenu(QStringLiteral("Window"))->aboutToShow();
    for (QAction* pFixed : menu()->getMenu(QStringLiteral("Window"))->actions().mid(0, 6))
        EXPECT_FALSE(pFixed->isChecked()) << pFixed->text().toStdString();
    // Unticked only: the item the choice made checkable stays so.
    QAction* pTile = CHXUtilityFns::getAction(QStringLiteral("Tile"));
    ASSERT_NE(pTile, nullptr);
    EXPECT_TRUE(pTile->isCheckable());
}

// A Window menu that is open while a step holds closing back (the ROI tools' three new ROIs, which
// serve events between them): Close and Close All are greyed at every turn of the step, whether the
// menu opened before the step or at its first turn, and once the step has ended the menu, still
// open, shows them enabled, as they are then.
TEST_F(MainMenu, WindowMenu_OpenWhileAStepHoldsClosing_CloseItemsAsTheyAreAtEveryTurnAndAfterIt)
{
    constexpr long kMeasurementCircle = 0x10000001L;
    QMenu* pWindowMenu = menu()->getMenu(QStringLiteral("Window"));
    QAction* pClose = action("Close");
    QAction* pCloseAll = action("Close All");
    ASSERT_TRUE(pWindowMenu && pClose && pCloseAll);
    const struct {
        const char* pszWhen;
        bool bOpenedBefore;
    } rows[] = {{"opened at the step's first turn", false}, {"opened before the step", true}};
    int nRow = 0;
    // Each row works with a window and dataset of its own and closes them at the end, so the ROI
    // count of three is not added to by the row before.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhen);
        CHXSImageWindow* pWindow = open(QStringLiteral("WMENUSTEP00000000%1").arg(++nRow));
        ASSERT_NE(pWindow, nullptr);
        pWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow, 10000));
        getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        // popup() returns at once, unlike exec(), so the test can run the step while the menu
        // stays open.
        const auto popUp = [pWindowMenu, pWindow] { pWindowMenu->popup(pWindow->mapToGlobal(QPoint(10, 10))); };
        if (row.bOpenedBefore) {
            popUp();
            ASSERT_TRUE(pWindowMenu->isVisible());
            EXPECT_TRUE(pClose->isEnabled() && pCloseAll->isEnabled()) << "greyed with nothing holding closing";
        }
        int nTurns = 0;
        int nGreyed = 0;
        bool bShownAtEveryTurn = true;
        // Called at the turns in which the step serves events. It holds references to the local
        // counters, so it must be taken out before they go out of scope.
        hxtoolkit::setEventTurnHook([&] {
            // The counter comes first in the condition so that it advances at every turn in both
            // rows; the menu is opened here just at turn 1 of the row that did not open it before.
            if (++nTurns == 1 && !row.bOpenedBefore)
                popUp();
            bShownAtEveryTurn = bShownAtEveryTurn && pWindowMenu->isVisible();
            // A turn counts when both items are greyed, so a count equal to nTurns means that
            // neither was shown enabled at any turn.
            if (!pClose->isEnabled() && !pCloseAll->isEnabled())
                ++nGreyed;
        });
        pWindow->createROIObjects(kMeasurementCircle, 3);
        hxtoolkit::setEventTurnHook({});
        EXPECT_EQ(pWindow->getDataset()->roiManager()->getROIObjectList().size(), 3);
        // With no turns at all, nGreyed and nTurns would both be 0 and the comparison below would
        // pass without having tested anything.
        ASSERT_GT(nTurns, 0) << "the step served no events";
        EXPECT_TRUE(bShownAtEveryTurn) << "the menu closed during the step";
        EXPECT_EQ(nGreyed, nTurns) << "Close and Close All shown enabled while the step held closing";
        // Closing must be possible again before the items are expected to be enabled; otherwise
        // greyed items would be correct.
        ASSERT_TRUE(CHXUtilityFns::canClose());
        // The menu has not been opened again since the step, so the enabled items below must come
        // from an update of the open menu and not from the refresh before an opening.
        EXPECT_TRUE(pWindowMenu->isVisible()) << "the menu closed with the step";
        EXPECT_TRUE(pClose->isEnabled()) << "Close still greyed in the open menu after the step";
        EXPECT_TRUE(pCloseAll->isEnabled()) << "Close All still greyed in the open menu after the step";
        pWindowMenu->hide();
        apptest::closeAllDataWindows();
    }
}
