// The ROI Measurements window in a real event loop: its form and connections, the set-up for a
// user (list files written, chooser filled, widths and type restored), the column choosers and
// lists, tab changes, and export and copy of tables filled from the real measurement store.

#include "AppTestSupport.h"
#include "MeasurementStoreSupport.h"
#include "MeasurementWindowSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementListFiles.h"
#include "measurements/HXSRoiMeasurementsDlg.h"

#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxformats/records/PLClickInfo.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include "hxtest/FolderDigests.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// Gives each test a logged-in user with a folder for list files and access to the program's
// measurement store. The column catalogue, the active user and the store outlive a test, so
// SetUp() and TearDown() bring them back to a known state. Tests put records into the store, hand
// it to a TestWindow and let setMeasurementsDlg() write the list files and fill the choosers and
// tables; they then compare headers, cells, files or the clipboard.
class MeasurementWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Column widths and numbers are kept in the global gsRoiMeasurements, which the windows
        // share. Without the reset a width of 300 set in one test would still be there in the
        // next.
        resetRoiMeasurementCatalogue();
        m_folder = makeActiveMeasurementUser(QStringLiteral("MWU"));
        m_store = CRoiMeasurementManager::getRoiMeasurementManager();
    }
    void TearDown() override
    {
        // A click number that is not in this list stays in the shared store after the test, so a
        // test that uses a new one has to add it here.
        for (const char* click : {"MW_C2", "MW_C10", "MW_Q1"})
            m_store->onDatasetClose(click);
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        QDir(m_folder).removeRecursively();
        resetRoiMeasurementCatalogue();
    }

    // The multi-view flag decides where the ROIs end up: false leads to the 2D table, true to the
    // QRT-2 table.
    void addClick(const QString& click, bool multiView) { addMeasuredClick(m_store, click, QStringLiteral("MWU"), multiView); }

    // The shape matters as well as the name: an ROI of shape "Grid" is kept out of the 2D table.
    void addRoi(const QString& click, const QString& roi, double total, const QString& shape = QStringLiteral("Circle"))
    {
        addMeasuredRoi(m_store, click, roi, total, shape);
    }

    /// Three measured ROIs of two ordinary acquisitions and one of a multi-view acquisition.
    void fillStore()
    {
        addClick("MW_C2", false);
        addClick("MW_C10", false);
        addClick("MW_Q1", true);
        // The records go in out of order, "ROI 10" before "ROI 9", so a table that merely kept the
        // order of insertion would fail the sorting checks. The comma in "left, upper" is there to
        // exercise the quoting in export and copy.
        addRoi("MW_C10", "left, upper", 200.0);
        addRoi("MW_C2", "ROI 10", 100.0);
        addRoi("MW_C2", "ROI 9", 12345.0);
        addRoi("MW_C2", "Grid 1 row 1 col 1", 5.0, "Grid");
        addRoi("MW_Q1", "ROI 1", 7.0);
    }

    // Built from the folder alone, independently of the window, so that userListFile() can be
    // checked against it.
    QString listFile() const { return m_folder + QStringLiteral("/ROIMeasurements.txt"); }

    // The ROI folder of the test user. TearDown() deletes it with its contents, so nothing that
    // must survive a test belongs there.
    QString m_folder;
    // The program's own store, borrowed and not deleted here; it is null until SetUp() has run.
    CRoiMeasurementManager* m_store = nullptr;
};

} // namespace

TEST_F(MeasurementWindow, Construction_FormTabsAndActions)
{
    TestWindow window;
    EXPECT_EQ(window.objectName(), "ROI Measurements Window");
    EXPECT_EQ(window.windowTitle(), "ROI Measurements");
    // These tabs are there before any set-up. The window also owns pages that are not in the tab
    // bar, such as the grid and plot pages, which later tests put in with addTab().
    EXPECT_EQ(tabTitles(window.m_pTabWidget), QStringList({"ROI Measurements", "QRT-2 Measurements"}));
    EXPECT_EQ(window.m_pTabWidget->currentWidget(), window.m_pStandardROIMeas);
    EXPECT_EQ(window.m_pWidgetStack->currentWidget(), window.m_pStandardROIMeasPage);
    EXPECT_EQ(window.m_pWidgetStack->count(), 7);
    EXPECT_GE(window.minimumWidth(), 700);
    EXPECT_EQ(window.m_pTabWidget->maximumHeight(), 73);

    // The type chooser is filled from the user's list file, so it is empty until
    // setMeasurementsDlg() runs. The other choosers checked here have their items from
    // construction.
    EXPECT_EQ(window.m_pMeasurementsTypesCB->count(), 0);
    EXPECT_EQ(window.m_pClickAttributesCB->count(), 6);
    EXPECT_EQ(window.m_pClickAttributesCB->itemText(5), "Vardel Infectious Disease");
    EXPECT_EQ(window.m_pROIDimensionsCB->itemText(2), "cm");
    EXPECT_EQ(window.m_pKineticROIMeasurementCombo_2->currentText(), "QRT-2 Angle");
    EXPECT_EQ(window.m_p3DROIDataTypesCB->itemText(1), "Source Voxels");
    EXPECT_EQ(window.get3DROIDataType(), 0);

    EXPECT_EQ(window.m_pGridTable->columnCount(), 0);
    EXPECT_FALSE(window.m_pGridTable->verticalHeader()->isHidden());
    EXPECT_TRUE(window.m_pROIMeasTW->verticalHeader()->isHidden());
    EXPECT_EQ(visualHeaders(window.m_pROIMeasTW), QStringList({"Image Number", "ROI"}));
    EXPECT_EQ(window.m_p3DROIMeasTW->columnCount(), 8);
    EXPECT_EQ(window.m_pROIMeasTW->columnWidth(0), 150);

    ASSERT_EQ(window.m_pROIMeasTW->actions().size(), 2);
    EXPECT_EQ(window.m_pROIMeasTW->actions().at(0)->text(), "Copy\tCtrl+C");
    EXPECT_EQ(window.m_pROIMeasTW->actions().at(1)->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_A));
    // The lists hold pointers, so this asks for the very same action objects on both tables, not
    // for equal copies.
    EXPECT_EQ(window.m_pVexaROIMeasTW->actions(), window.m_pROIMeasTW->actions());
    EXPECT_EQ(window.m_p3DROIMeasTW->contextMenuPolicy(), Qt::ActionsContextMenu);

    // Re-applying the texts leaves the removed tabs out.
    window.languageChange();
    EXPECT_EQ(tabTitles(window.m_pTabWidget), QStringList({"ROI Measurements", "QRT-2 Measurements"}));

    // The form builds the bottom row first and the tabs last: Tab goes from "Configure..." through
    // the lower rows before it reaches the tab bar.
    QList<QWidget*> chain;
    // Qt's focus chain is a ring, so the walk ends when it comes back to the button it started
    // from.
    for (QWidget* pWidget = window.m_pConfigBtn->nextInFocusChain(); pWidget && pWidget != window.m_pConfigBtn;
         pWidget = pWidget->nextInFocusChain())
        chain << pWidget;
    const int nTabs = chain.indexOf(window.m_pTabWidget);
    // indexOf() returns -1 for a widget that is not in the chain. The comparisons below make no
    // sense without a real position for the tab bar.
    ASSERT_GE(nTabs, 0);
    for (QWidget* pLower : {static_cast<QWidget*>(window.m_pExportBtn), static_cast<QWidget*>(window.m_pCloseBtn),
                            static_cast<QWidget*>(window.m_pMeasurementsTypesCB), static_cast<QWidget*>(window.m_pWidgetStack)})
        EXPECT_LT(chain.indexOf(pLower), nTabs) << pLower->objectName().toStdString();
}

TEST_F(MeasurementWindow, SetUp_NewUser_WritesListFilesAndShowsTheUnit)
{
    TestWindow window;
    // A new user has no remembered type, so the application's unit decides. "ntf efficiency" has
    // no list of its own and leads to "Efficiency", whatever its capitals, both in the file and in
    // the chooser.
    window.unit = QStringLiteral("ntf efficiency");
    window.setMeasurementsDlg(QString());

    EXPECT_EQ(window.userListFile(), listFile());
    const QFile::Permissions open = QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup;
    // The mask includes the write bits of group and others, but the expected value does not. The
    // folder must therefore be readable and enterable for them and must not be writable; the
    // owner's bits are left out of the check.
    EXPECT_EQ(QFileInfo(m_folder).permissions() & (open | QFile::WriteGroup | QFile::WriteOther), open);
    EXPECT_TRUE(QFileInfo::exists(window.volumetricListFile()));
    EXPECT_TRUE(QFileInfo::exists(window.sourceVoxelsListFile()));

    const QByteArray bytes = readAll(listFile());
    QList<int> order;
    for (const char* section : {"*** User List 1:", "*** User List 4:", "*** Column Widths:", "*** Measurement Controls:"})
        order << bytes.indexOf(section);
    // A missing section has the offset -1. Further down the list that breaks the ascending order,
    // but at the front it would still count as sorted, hence the second condition.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()) && order.first() >= 0) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("Measurement Type:\tEfficiency\n"));

    QStringList items;
    for (int i = 0; i < window.m_pMeasurementsTypesCB->count(); ++i)
        items << window.m_pMeasurementsTypesCB->itemText(i);
    // The four predefined lists of the file follow "_none_", which is an item of the chooser and
    // not a list.
    EXPECT_EQ(items, QStringList({"_none_", "Counts", "Radiance (Photons)", "Radiant Efficiency", "Efficiency"}));
    EXPECT_EQ(window.m_pMeasurementsTypesCB->currentText(), "Efficiency");
    EXPECT_EQ(window.m_pClickAttributesCB->currentText(), "_none_");
    // A predefined type does not count as a user list, although its columns are stored in the same
    // file.
    EXPECT_FALSE(window.isUserListActive());

    // Default columns, then the five efficiency columns in the order of the list.
    QStringList expected = {"Image Number", heading(1), heading(2)};
    for (int id = 29; id <= 33; ++id)
        expected << heading(id);
    EXPECT_EQ(visualHeaders(window.m_pROIMeasTW), expected);
}

// With nobody logged in, the set-up (an active-user change, the main menu showing the window)
// creates, verifies and repairs no list file: the files of the user set up last stay on disk as
// they are, also when they were damaged or removed meanwhile, and before any user was set up no
// file is made. Only that user's 2D file gains the widths and the remembered type when it lacks
// them, since the set-up reads and keeps them there.
TEST_F(MeasurementWindow, SetUp_NoActiveUser_NoListFileCreatedVerifiedOrRepaired)
{
    CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
    const unsigned int user = static_cast<unsigned int>(users->getUserIndex(QStringLiteral("MWU")));
    // The digests are taken one level above the ROI folder, so a file written beside that folder
    // is noticed too.
    const QString profiles = QFileInfo(m_folder).absolutePath();
    // Changes go through CPLClickInfo, so the file remains a readable record and differs only in
    // what the case removes or renames. ASSERT_EQ needs a function returning void and leaves just
    // this lambda when it fails.
    auto editRecord = [](const QString& path, const std::function<void(CPLClickInfo&)>& edit) {
        CPLClickInfo record;
        ASSERT_EQ(record.loadClickInfo(path, false), HXS_NO_PROBLEM) << path.toStdString();
        edit(record);
        ASSERT_EQ(record.saveClickInfo(path), HXS_NO_PROBLEM);
    };
    // Each change runs while the user is still logged in and, where setUpBefore is set, after the
    // list files have been written, because it edits or deletes those files.
    const struct {
        const char* name;
        bool setUpBefore; ///< the window was set up for the user before the log-out
        std::function<void(TestWindow&)> change;
    } cases[] = {
        {"never set up for a user", false, [](TestWindow&) {}},
        {"a predefined list removed from the 2D file", true,
         [&](TestWindow& w) { editRecord(w.userListFile(), [](CPLClickInfo& r) { r.removeSection("User List 3"); }); }},
        {"the 2D file removed", true, [](TestWindow& w) { ASSERT_TRUE(QFile::remove(w.userListFile())); }},
        {"a default 3D list renamed, the source-voxel file removed", true,
         [&](TestWindow& w) {
             editRecord(w.volumetricListFile(),
                        [](CPLClickInfo& r) { r.setValue(QStringLiteral("User List 2"), QStringLiteral("User List Name"), QStringLiteral("absorption")); });
             ASSERT_TRUE(QFile::remove(w.sourceVoxelsListFile()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case must not inherit files from the one before, and that one ended logged out, so the
        // folder is emptied and the user made active again.
        QDir(m_folder).removeRecursively();
        users->setActiveUser(user);
        TestWindow window;
        if (c.setUpBefore) {
            window.setMeasurementsDlg(QString());
            ASSERT_TRUE(QFileInfo::exists(listFile()));
        }
        c.change(window);
        // The order matters: the damage and the log-out come first, then the chooser items and
        // digests are taken. Taken earlier, the digests would report the test's own change as one
        // made by the window.
        users->setActiveUserToNone();
        const QStringList chooser = items(window.m_pMeasurementsTypesCB);
        const auto before = hxtest::folderDigests(profiles);

        window.setMeasurementsDlg(QString());
        EXPECT_EQ(hxtest::changedFiles(before, hxtest::folderDigests(profiles)), "");
        EXPECT_EQ(items(window.m_pMeasurementsTypesCB), chooser) << "the chooser did not keep its items";
        // The window keeps the path of the user it was last set up for, even after the log-out;
        // without an earlier set-up the path is empty.
        EXPECT_EQ(window.userListFile(), c.setUpBefore ? listFile() : QString());
    }

    // The one change: the last user's 2D file lacking the widths and the remembered type gains
    // them; its lists stay as the user left them, the missing predefined one included.
    QDir(m_folder).removeRecursively();
    users->setActiveUser(user);
    TestWindow window;
    window.setMeasurementsDlg(QString());
    // Three sections go, but only two may come back. The widths and the controls are restored,
    // while the predefined list stays away because repairing lists needs a logged-in user.
    editRecord(listFile(), [](CPLClickInfo& r) {
        r.removeSection("User List 3");
        r.removeSection("Column Widths");
        r.removeSection("Measurement Controls");
    });
    users->setActiveUserToNone();
    window.setMeasurementsDlg(QString());
    const QByteArray completed = readAll(listFile());
    // The third list was "Radiant Efficiency"; the names that remain keep their order.
    EXPECT_EQ(measlists::listNames(listFile()), QStringList({"Counts", "Radiance (Photons)", "Efficiency"}));
    EXPECT_FALSE(completed.contains("*** User List 3:"));
    EXPECT_TRUE(completed.contains("*** Column Widths:"));
    // With no remembered type left in the file, the window's unit, "Counts", is written. The bytes
    // are compared exactly: the section line ends in a carriage return and line feed, the entry
    // line in a line feed alone.
    EXPECT_TRUE(completed.contains("*** Measurement Controls:\t\r\nMeasurement Type:\tCounts\n"));
    EXPECT_FALSE(QFileInfo::exists(listFile() + QStringLiteral(".bak")));
    users->setActiveUser(user);
}

TEST_F(MeasurementWindow, CloseAndReopen_WidthsAndTypeSurvive)
{
    {
        // The inner block destroys this window before the second one is made, so the two never
        // share widgets.
        TestWindow window;
        window.setMeasurementsDlg(QString());
        window.show();
        window.m_pMeasurementsTypesCB->setCurrentText(QStringLiteral("Radiance (Photons)"));
        // QComboBox emits activated() for a choice made by the user, not for setCurrentText(), so
        // the tests call the slot themselves after setting the text.
        window.onMeasurmentsTypesComboActivate(QStringLiteral("Radiance (Photons)"));
        // Three default columns come first, so index 3 is id 19 and index 4 is id 20. That is why
        // the width of section 4 is looked up below as entry 20 of the saved list.
        ASSERT_EQ(visualHeaders(window.m_pROIMeasTW).at(3), heading(19));
        window.m_pROIMeasTW->horizontalHeader()->resizeSection(1, 300);
        // A collapsed column (narrower than the header normally allows) comes back 65 wide.
        window.m_pROIMeasTW->horizontalHeader()->setMinimumSectionSize(1);
        window.m_pROIMeasTW->horizontalHeader()->resizeSection(4, 3);
        window.close();
        EXPECT_FALSE(window.isVisible());

        // The file is read with a separate record, not through the window, which proves that
        // closing had already written it.
        CPLClickInfo record;
        ASSERT_EQ(record.loadClickInfo(listFile(), false), HXS_NO_PROBLEM);
        QString widths;
        QString maxColumns;
        QString type;
        record.getValue("Column Widths", "Widths", &widths);
        record.getValue("Column Widths", "Max Columns", &maxColumns);
        record.getValue("Measurement Controls", "Measurement Type", &type);
        const QStringList values = widths.split(',');
        EXPECT_EQ(maxColumns.toInt(), giMaxMeasurementColums);
        // The list has one width for every column of the catalogue, shown or not, and the column
        // id is the index. A shorter list would shift or lose widths when it is read back.
        ASSERT_EQ(values.size(), giMaxMeasurementColums);
        EXPECT_EQ(values.at(1), "300");
        EXPECT_EQ(values.at(20), "65");
        EXPECT_EQ(type, "Radiance (Photons)");

        // The two unsaved texts are never remembered.
        window.show();
        window.m_pMeasurementsTypesCB->setCurrentIndex(0);
        window.hide();
        // Emptying the record first makes sure that the type read next comes from the file as it
        // is now, not from the earlier load.
        record.clearData();
        ASSERT_EQ(record.loadClickInfo(listFile(), false), HXS_NO_PROBLEM);
        record.getValue("Measurement Controls", "Measurement Type", &type);
        EXPECT_EQ(type, "Radiance (Photons)");
    }
    // This forgets the widths held in memory, so the 300 found below can only have been read from
    // the file.
    resetRoiMeasurementCatalogue();
    TestWindow again;
    again.setMeasurementsDlg(QString());
    EXPECT_EQ(again.m_pMeasurementsTypesCB->currentText(), "Radiance (Photons)");
    EXPECT_EQ(gsRoiMeasurements[1].nColumnWidth, 300);
    EXPECT_EQ(again.m_pROIMeasTW->columnWidth(3), 65);
}

TEST_F(MeasurementWindow, Table_RowsByKindSortedAndExportedAsCsv)
{
    fillStore();
    TestWindow window;
    // The store is handed over before the set-up, so the records are already at hand when the
    // tables and tabs are made.
    window.setRoiMeasurementManager(m_store);
    window.setMeasurementsDlg(QString());
    window.m_pMeasurementsTypesCB->setCurrentText(QStringLiteral("Counts"));
    window.onMeasurmentsTypesComboActivate(QStringLiteral("Counts"));

    // The grid cell and the multi-view acquisition's ROI stay out of the 2D table.
    ASSERT_EQ(window.m_pROIMeasTW->rowCount(), 3);
    // The acquisitions sort as text, which puts MW_C10 before MW_C2, whereas the ROI names sort by
    // their number, which puts "ROI 9" before "ROI 10".
    EXPECT_EQ(window.m_pROIMeasTW->item(0, 0)->text(), "MW_C10");
    EXPECT_EQ(window.m_pROIMeasTW->item(1, 1)->text(), "ROI 9");
    EXPECT_EQ(window.m_pROIMeasTW->item(2, 1)->text(), "ROI 10");
    const int totalColumn = visualHeaders(window.m_pROIMeasTW).indexOf(heading(14));
    ASSERT_GT(totalColumn, 0);
    // 12345 lies exactly halfway between 1.234e+04 and 1.235e+04. The larger text is expected, so
    // a tie goes up and not to the even digit.
    EXPECT_EQ(window.m_pROIMeasTW->item(1, totalColumn)->text(), "1.235e+04");
    ASSERT_EQ(window.m_pVexaROIMeasTW->rowCount(), 1);
    EXPECT_EQ(window.m_pVexaROIMeasTW->item(0, 1)->text(), "ROI 1");
    EXPECT_TRUE(visualHeaders(window.m_pVexaROIMeasTW).contains(heading(79)));

    // The folder name has an accented letter, so the export must cope with a path beyond ASCII.
    // The literal is split because the "e" after \xA9 is itself a hex digit and would be read as
    // part of the escape.
    QTemporaryDir dir(QDir::tempPath() + QString::fromUtf8("/Donn\xC3\xA9" "es-XXXXXX"));
    // The name has no suffix, so the chosen filter has to supply it: the file is read back as
    // results.csv.
    window.exportName = dir.filePath("results");
    window.exportFilter = QStringLiteral("Csv(*.csv)");
    window.onClickExportBtn();
    const QList<QByteArray> lines = readAll(dir.filePath("results.csv")).split('\n');
    // One header line, three rows and the empty piece after the last line feed make five.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.at(0).startsWith("\"Image Number\",\"ROI\","));
    // A field that contains the separator is quoted, or its comma would split it into two columns.
    // Plain fields such as MW_C10 stay bare, while the headings are quoted regardless.
    EXPECT_TRUE(lines.at(1).startsWith("MW_C10,\"left, upper\","));
    EXPECT_TRUE(lines.at(2).startsWith("MW_C2,ROI 9,"));
    EXPECT_TRUE(lines.at(4).isEmpty());
    // A successful export remembers its folder. The tests of failing exports check that this path
    // stays as it was.
    EXPECT_EQ(CHXPreference::getSettings()->getRecentFilePath(), dir.path());

    // Tab-separated with the first filter; a name with its own suffix is kept.
    window.exportName = dir.filePath("results.TXT");
    window.exportFilter = QStringLiteral("Measurements File (*.txt)");
    window.onClickExportBtn();
    EXPECT_TRUE(readAll(dir.filePath("results.TXT")).startsWith("\"Image Number\"\t\"ROI\"\t"));
}

TEST_F(MeasurementWindow, Export_FailingWrite_ReportedAndOldFileKept)
{
    fillStore();
    TestWindow window;
    window.setRoiMeasurementManager(m_store);
    window.setMeasurementsDlg(QString());

    QTemporaryDir dir;
    // A plain file in the place of the folder makes the write fail whatever rights the account
    // running the test has.
    const QString blocker = dir.filePath("plain-file");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // A folder that is a file: nothing can be written there, and the user is told so.
    window.exportName = blocker + QStringLiteral("/results.csv");
    window.exportFilter = QStringLiteral("Csv(*.csv)");
    const QString before = CHXPreference::getSettings()->getRecentFilePath();
    QString message;
    // The answer has to be arranged before the click, because a modal message box would otherwise
    // hold up onClickExportBtn().
    apptest::answerNextMessageBox(0, &message);
    window.onClickExportBtn();
    EXPECT_TRUE(apptest::waitFor([&] { return !message.isEmpty(); }, 1000));
    EXPECT_TRUE(message.contains(QLatin1String("Write permissions"))) << message.toStdString();
    EXPECT_EQ(readAll(blocker), "old");
    EXPECT_EQ(CHXPreference::getSettings()->getRecentFilePath(), before);
}

// Export through the window's own road: into a folder that does not exist the user is told of a
// wrong path (not of permissions) and nothing is created; a table cell without an item refuses
// the export with the invalid-input message and the file written before stays byte for byte.
TEST_F(MeasurementWindow, Export_MissingFolderOrCellWithoutItem_ToldAndOldFileKept)
{
    fillStore();
    TestWindow window;
    window.setRoiMeasurementManager(m_store);
    window.setMeasurementsDlg(QString());
    window.m_pMeasurementsTypesCB->setCurrentText(QStringLiteral("Counts"));
    window.onMeasurmentsTypesComboActivate(QStringLiteral("Counts"));
    ASSERT_GT(window.m_pROIMeasTW->rowCount(), 0);

    QTemporaryDir dir;
    const QString before = CHXPreference::getSettings()->getRecentFilePath();
    window.exportName = dir.filePath("no-such-folder/results");
    window.exportFilter = QStringLiteral("Csv(*.csv)");
    QString message;
    apptest::answerNextMessageBox(0, &message);
    window.onClickExportBtn();
    EXPECT_TRUE(apptest::waitFor([&] { return !message.isEmpty(); }, 1000));
    // The blank at the start belongs to the message, and the comparison is exact.
    EXPECT_EQ(message, QStringLiteral(" Incorrect File/Dataset path specified."));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no-such-folder")));
    EXPECT_EQ(CHXPreference::getSettings()->getRecentFilePath(), before);

    window.exportName = dir.filePath("results");
    // This export succeeds. It provides the file that the refused one must leave untouched, and it
    // also moves the recent path, which is why that path is read again further down instead of
    // reusing the earlier value.
    window.onClickExportBtn();
    const QByteArray written = readAll(dir.filePath("results.csv"));
    ASSERT_FALSE(written.isEmpty());
    // takeItem() hands the item over to the caller, who has to delete it. The cell stays in the
    // table, but item() now returns null for it.
    delete window.m_pROIMeasTW->takeItem(0, 1);
    // The wait below ends as soon as the text is not empty, so the first message would satisfy it
    // at once if it were left in place.
    message.clear();
    apptest::answerNextMessageBox(0, &message);
    const QString recent = CHXPreference::getSettings()->getRecentFilePath();
    window.onClickExportBtn();
    EXPECT_TRUE(apptest::waitFor([&] { return !message.isEmpty(); }, 1000));
    EXPECT_EQ(message, QStringLiteral(" Invalid input data. Unable to continue."));
    EXPECT_EQ(readAll(dir.filePath("results.csv")), written);
    EXPECT_EQ(CHXPreference::getSettings()->getRecentFilePath(), recent);
}

TEST_F(MeasurementWindow, UserList_ColumnsInListOrderAndCopiedInVisualOrder)
{
    fillStore();
    TestWindow window;
    window.setRoiMeasurementManager(m_store);
    window.setMeasurementsDlg(QString());
    // The list is added to the file behind the window's back. The first set-up had to create that
    // file, and the second is needed before the chooser offers the new name.
    ASSERT_EQ(measlists::addUserList(listFile(), QStringLiteral("Mine"), {20, 14, 250}).status, HXS_NO_PROBLEM);
    window.setMeasurementsDlg(QString());
    ASSERT_GE(window.m_pMeasurementsTypesCB->findText("Mine"), 0);

    window.m_pMeasurementsTypesCB->setCurrentText(QStringLiteral("Mine"));
    // The slot gets "mine" for the list "Mine", so the name is matched without regard to capitals.
    window.onMeasurmentsTypesComboActivate(QStringLiteral("mine"));
    EXPECT_TRUE(window.isUserListActive());
    EXPECT_TRUE(window.userListColumn(20));
    // The columns stand in list order, 20 before 14, not in the order of their ids. Id 250 yields
    // no column, and heading 2, which the predefined types show, is absent here.
    EXPECT_EQ(visualHeaders(window.m_pROIMeasTW), QStringList({"Image Number", heading(1), heading(20), heading(14)}));
    // For a column of the list, nColumnNumber is its position counted from 1.
    EXPECT_EQ(gsRoiMeasurements[20].nColumnNumber, 1);
    EXPECT_EQ(gsRoiMeasurements[14].nColumnNumber, 2);

    // Copy: only while the window is active; the header line even without a selection.
    window.show();
    QApplication::setActiveWindow(&window);
    // The window system may grant activation later than it is asked for, and the copy does nothing
    // in an inactive window, so the test waits here.
    ASSERT_TRUE(apptest::waitFor([&] { return window.isActiveWindow(); }));
    QGuiApplication::clipboard()->clear();
    window.m_pROIMeasTW->clearSelection();
    window.onClickCopySelected();
    const QString header = "\"Image Number\"\t\"ROI\"\t\"" + heading(20) + "\"\t\"" + heading(14) + "\"\n";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), header);

    // A dragged column is copied where it now stands.
    QHeaderView* columns = window.m_pROIMeasTW->horizontalHeader();
    // moveSection() takes visual positions, so the logical column 0 is first translated. It goes
    // from the front to position 3, the last of the four.
    columns->moveSection(columns->visualIndex(0), 3);
    window.m_pROIMeasTW->selectRow(0);
    window.onClickCopySelected();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("\"ROI\"\t")) << copied.toStdString();
    // The row holds a counts record, so the radiance column 20 reads "N/A" and the total of 200
    // reads 2.000e+02. The name is quoted for its comma even though tabs separate the fields.
    EXPECT_TRUE(copied.endsWith("\"left, upper\"\tN/A\t2.000e+02\tMW_C10\n")) << copied.toStdString();

    // Select All selects every cell of the current table.
    window.onClickCopyAll();
    // Three rows of four columns give twelve cells.
    EXPECT_EQ(window.m_pROIMeasTW->selectedItems().size(), 3 * 4);
}

TEST_F(MeasurementWindow, Choosers_DimensionsAndAttributes)
{
    TestWindow window;
    window.setMeasurementsDlg(QString());
    window.m_pMeasurementsTypesCB->setCurrentText(QStringLiteral("Counts"));
    window.onMeasurmentsTypesComboActivate(QStringLiteral("Counts"));
    const QStringList counts = visualHeaders(window.m_pROIMeasTW);

    // The range 1 to 0 is empty and adds 0 - 1 + 1 = 0 columns, whereas 44 to 49 adds six. The
    // cases share one window, so each also shows that the columns of the previous choice are gone.
    const struct {
        const char* dimension;
        int first;
        int last;
    } cases[] = {{"Pixels", 44, 49}, {"CM", 50, 54}, {"_none_", 1, 0}};
    for (const auto& c : cases) {
        window.onROIDimensionComboActivate(QString::fromLatin1(c.dimension));
        const QStringList headers = visualHeaders(window.m_pROIMeasTW);
        EXPECT_EQ(headers.size(), counts.size() + (c.last - c.first + 1)) << c.dimension;
        for (int id = 44; id <= 54; ++id)
            EXPECT_EQ(headers.contains(heading(id)), id >= c.first && id <= c.last) << c.dimension << " " << id;
        // The measurement columns keep their place behind the default ones.
        EXPECT_EQ(headers.mid(0, counts.size()), counts) << c.dimension;
    }

    window.onClickAttributesComboActivate(QStringLiteral("All Possible Values"));
    EXPECT_TRUE(visualHeaders(window.m_pROIMeasTW).contains(heading(56)));
    // The choice is recognised in capitals too, and it takes away the columns that the line above
    // had added.
    window.onClickAttributesComboActivate(QStringLiteral("_NONE_"));
    EXPECT_FALSE(visualHeaders(window.m_pROIMeasTW).contains(heading(56)));
}

TEST_F(MeasurementWindow, TabChange_SharedControlsFollowTheTab)
{
    TestWindow window;
    window.show();
    // There are no records here that would bring these tabs in, so the test inserts them itself.
    window.m_pTabWidget->addTab(window.m_pPlotMeasurement, QStringLiteral("Plot QRT-2 Measurement Data"));
    window.m_pTabWidget->addTab(window.m_p3DROIMeasTab, QStringLiteral("3D ROI Measurements"));
    // Refresh is switched off by hand to show who touches it: the 3D tab leaves it off, while the
    // return to the 2D tab switches it on.
    window.m_pRefresh->setEnabled(false);

    window.m_pTabWidget->setCurrentWidget(window.m_p3DROIMeasTab);
    EXPECT_EQ(window.m_pWidgetStack->currentWidget(), window.m_p3DROIMeasPage);
    EXPECT_TRUE(window.m_pCustomizeSelectionGroupBox->isHidden());
    EXPECT_FALSE(window.m_pCopyGroup->isHidden());
    EXPECT_TRUE(window.m_pExportBtn->isEnabled());
    EXPECT_FALSE(window.m_pRefresh->isEnabled());

    window.m_pTabWidget->setCurrentWidget(window.m_pPlotMeasurement);
    EXPECT_EQ(window.m_pWidgetStack->currentWidget(), window.m_pPlotMeasurementPage);
    EXPECT_TRUE(window.m_pCopyGroup->isHidden());
    for (QPushButton* button : {window.m_pRefresh, window.m_pConfigBtn, window.m_pExportBtn})
        EXPECT_FALSE(button->isEnabled());

    window.m_pTabWidget->setCurrentWidget(window.m_pStandardROIMeas);
    EXPECT_EQ(window.m_pWidgetStack->currentWidget(), window.m_pStandardROIMeasPage);
    EXPECT_FALSE(window.m_pCustomizeSelectionGroupBox->isHidden());
    EXPECT_FALSE(window.m_pCopyGroup->isHidden());
    for (QPushButton* button : {window.m_pRefresh, window.m_pConfigBtn, window.m_pExportBtn})
        EXPECT_TRUE(button->isEnabled());
}

TEST_F(MeasurementWindow, DisplayAppropriateTab_LeavesAnEmptyTabForOneWithRows)
{
    TestWindow window;
    window.m_pTabWidget->addTab(window.m_pGridROIMeas, QStringLiteral("Grid ROI Measurements"));
    // With every table empty there is no better tab to go to, so the current one stays.
    window.displayAppropriateTab();
    EXPECT_EQ(window.m_pTabWidget->currentWidget(), window.m_pStandardROIMeas);

    // The row count alone makes a tab count as filled; these two rows have no items.
    window.m_pGridTable->setRowCount(2);
    window.displayAppropriateTab();
    EXPECT_EQ(window.m_pTabWidget->currentWidget(), window.m_pGridROIMeas);
    EXPECT_EQ(window.m_pWidgetStack->currentWidget(), window.m_pGridROIMeasPage);
}

TEST_F(MeasurementWindow, Units_FromImageWindowsAndApplication)
{
    TestWindow window;
    window.setMeasurementsDlg(QString());
    window.m_pMeasurementsTypesCB->setCurrentText(QStringLiteral("Counts"));

    window.setMeasurementWndUnit(QStringLiteral("Efficiency"));
    EXPECT_EQ(window.m_pMeasurementsTypesCB->currentText(), "Counts") << "hidden: nothing changes";

    window.show();
    // The capitals do not matter, and the NTF unit leads to the "Efficiency" list as it does in
    // the set-up.
    window.setMeasurementWndUnit(QStringLiteral("NTF EFFICIENCY"));
    EXPECT_EQ(window.m_pMeasurementsTypesCB->currentText(), "Efficiency");
    EXPECT_TRUE(visualHeaders(window.m_pROIMeasTW).contains(heading(29)));

    // The flag decides: with false the new unit leaves the type alone, with true the type follows
    // and its columns replace the old ones.
    window.onGlobalUnitsChanged(QStringLiteral("Counts"), false);
    EXPECT_EQ(window.m_pMeasurementsTypesCB->currentText(), "Efficiency");
    window.onGlobalUnitsChanged(QStringLiteral("Counts"), true);
    EXPECT_EQ(window.m_pMeasurementsTypesCB->currentText(), "Counts");
    EXPECT_TRUE(visualHeaders(window.m_pROIMeasTW).contains(heading(14)));
    EXPECT_FALSE(visualHeaders(window.m_pROIMeasTW).contains(heading(29)));
}

TEST_F(MeasurementWindow, Refresh_AsksTheApplicationAndHidesWithoutDatasets)
{
    TestWindow window;
    window.setMeasurementsDlg(QString());
    // A real click also tests that the button is connected. TestWindow counts the request instead
    // of starting a measurement.
    window.m_pRefresh->click();
    EXPECT_EQ(window.measureRequests, 1);

    window.show();
    window.hideIfNoDatasetLoaded();
    EXPECT_TRUE(window.isVisible());
    window.datasetsLoaded = false;
    window.hideIfNoDatasetLoaded();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MeasurementWindow, WindowState_SizeGripHiddenWhileMaximised)
{
    TestWindow window;
    window.show();
    // The search is limited to direct children so that a grip inside some nested widget cannot be
    // mistaken for the window's own.
    QSizeGrip* grip = window.findChild<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(grip, nullptr);
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(grip->isHidden());
    window.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(grip->isHidden());
}

TEST_F(MeasurementWindow, Application_MakesOneHiddenWindow)
{
    CHXSROIMeasurementsDlg* first = getApp()->getMeasurementsWnd();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->objectName(), "ROI Measurements Window");
    // The same pointer comes back both times, so callers share one window and its state. The
    // TestWindow objects of the other tests are separate from it.
    EXPECT_EQ(getApp()->getMeasurementsWnd(), first);
}

TEST_F(MeasurementWindow, Tabs_FollowTheKindsOfRecords)
{
    TestWindow window;
    window.setRoiMeasurementManager(m_store);

    // Ordinary acquisitions only: no multi-view tab.
    addClick("MW_C2", false);
    addRoi("MW_C2", "ROI 1", 1.0);
    window.setMeasurementsDlg(QString());
    EXPECT_EQ(tabTitles(window.m_pTabWidget), QStringList({"ROI Measurements"}));

    // Multi-view records only: the 2D tab goes, the multi-view tab comes with its Refresh.
    m_store->onDatasetClose("MW_C2");
    addClick("MW_Q1", true);
    addRoi("MW_Q1", "ROI 1", 7.0);
    // The tabs are decided anew from the records at each update, and the new records show after
    // this call without a second set-up.
    window.updateMeasurementInfo();
    EXPECT_EQ(tabTitles(window.m_pTabWidget), QStringList({"QRT-2 Measurements", "Plot QRT-2 Measurement Data"}));
    EXPECT_EQ(window.m_pVexaROIMeasTW->rowCount(), 1);
    // The plot tab gets its copy and export buttons once.
    EXPECT_EQ(window.m_pPlotMeasurement->findChildren<QToolButton*>().size(), 2);
    auto* refresh = window.m_pVexaROIMeas->findChild<QPushButton*>();
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->toolTip(), "Refresh QRT-2 ROI details.");
    refresh->click();
    // Refresh rebuilds the rows and does not append to them; otherwise the one record would now
    // fill two.
    EXPECT_EQ(window.m_pVexaROIMeasTW->rowCount(), 1);

    // Both kinds: both tabs, the 2D one first.
    addClick("MW_C10", false);
    addRoi("MW_C10", "ROI 2", 2.0);
    window.updateMeasurementInfo();
    EXPECT_EQ(tabTitles(window.m_pTabWidget),
              QStringList({"ROI Measurements", "QRT-2 Measurements", "Plot QRT-2 Measurement Data"}));
    EXPECT_EQ(window.m_pROIMeasTW->rowCount(), 1);
    EXPECT_EQ(window.m_pPlotMeasurement->findChildren<QToolButton*>().size(), 2);
}

TEST(MeasurementWindowMenu, ViewCommand_ShowsAndHidesTheWindow)
{
    // The menu, its actions and the windows used here belong to the program itself, so they have
    // to exist before the first lookup.
    apptest::ensureProgramWindows();
    CHXSMainMenu* menu = getApp()->getMainMenu();
    ASSERT_NE(menu, nullptr);
    QAction* action = CHXUtilityFns::getAction(QStringLiteral("ROI Measurements"));
    ASSERT_NE(action, nullptr);
    // Without a data window the command is off.
    emit menu->getMenu(QStringLiteral("View"))->aboutToShow();
    // The state of the command is brought up to date when the View menu is about to open, so the
    // signal is sent without opening the menu.
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(action->isChecked());

    action->setChecked(true);
    // setChecked() does not emit triggered(), so the slot is called by name. It shows or hides the
    // window according to the check mark, and invokeMethod() returns false if the menu has no slot
    // of that name.
    ASSERT_TRUE(QMetaObject::invokeMethod(menu, "measurementsWindow"));
    CHXSROIMeasurementsDlg* window = getApp()->getMeasurementsWnd();
    EXPECT_TRUE(window->isVisible());
    action->setChecked(false);
    ASSERT_TRUE(QMetaObject::invokeMethod(menu, "measurementsWindow"));
    EXPECT_FALSE(window->isVisible());

    // While user input is disabled neither this command nor ROI Properties does anything.
    QAction* properties = CHXUtilityFns::getAction(QStringLiteral("ROI Properties"));
    ASSERT_NE(properties, nullptr);
    CHXSROIPropertiesDlg* propertiesWindow = getApp()->getRoiPropertiesWnd();
    // The window is hidden first; otherwise its being invisible at the end would say nothing about
    // the disabled command.
    propertiesWindow->hide();
    CHXProcess::setDisableUserInteraction(true);
    action->setChecked(true);
    // setChecked() has no effect on an action that is not checkable, so this one is made checkable
    // before it is marked.
    properties->setCheckable(true);
    properties->setChecked(true);
    ASSERT_TRUE(QMetaObject::invokeMethod(menu, "measurementsWindow"));
    ASSERT_TRUE(QMetaObject::invokeMethod(menu, "roiProperties"));
    // The switch acts on the whole program, so it is put back as soon as both commands have been
    // tried.
    CHXProcess::setDisableUserInteraction(false);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(propertiesWindow->isVisible());
    action->setChecked(false);
    properties->setChecked(false);
}

TEST_F(MeasurementWindow, ThreeDCopy_SelectedRowsEndInATab)
{
    TestWindow window;
    window.m_pTabWidget->addTab(window.m_p3DROIMeasTab, QStringLiteral("3D ROI Measurements"));
    window.m_pTabWidget->setCurrentWidget(window.m_p3DROIMeasTab);
    QTableWidget* table = window.m_p3DROIMeasTW;
    // The table is built with eight columns. Cutting it to three keeps the first three headings,
    // which are the ones expected in the copied text.
    table->setColumnCount(3);
    table->setRowCount(2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(apptest::waitFor([&] { return window.isActiveWindow(); }));

    table->selectRow(1);
    window.m_pCopySelBtn->click();
    // In the 3D copy a tab follows every field, the last one included, and the headings are not
    // quoted. Both differ from the copy of the 2D table.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Sequence Number\tROI\tVoxels\t\nr1c0\tr1c1\tr1c2\t\n");
    window.m_pCopyAllBtn->click();
    EXPECT_EQ(table->selectedItems().size(), 6);
}

// Ctrl+C in the window copies its selected rows, also with the table focused and while the menu's
// program-wide Copy owns the same key (the menu's Copy would copy a data window's picture).
TEST_F(MeasurementWindow, CtrlC_InTheWindow_CopiesItsRowsNotTheMenusPicture)
{
    apptest::ensureProgramWindows();
    QAction* pMenuCopy = CHXUtilityFns::getAction(QStringLiteral("Copy"));
    ASSERT_NE(pMenuCopy, nullptr);
    // Without a rival for the same key the test would prove nothing, so the shortcut of the menu's
    // Copy is checked first.
    ASSERT_EQ(pMenuCopy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    fillStore();
    TestWindow window;
    window.setRoiMeasurementManager(m_store);
    window.setMeasurementsDlg(QString());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(apptest::waitFor([&] { return window.isActiveWindow(); }));
    window.m_pROIMeasTW->setFocus();
    // The current cell is set as well as the selection, because a Qt table view answers the copy
    // key by itself with the text of its current cell.
    window.m_pROIMeasTW->setCurrentCell(0, 0);
    window.m_pROIMeasTW->selectRow(0);
    // The clipboard is emptied just before the key press, so the text that the wait finds must
    // have come from it.
    QGuiApplication::clipboard()->clear();
    QSignalSpy menuCopy(pMenuCopy, &QAction::triggered);
    QTest::keyClick(window.m_pROIMeasTW, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(apptest::waitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 2000));
    const QString copied = QGuiApplication::clipboard()->text();
    // The heading line tells the two kinds of copy apart: the table view's own would put just the
    // text of the current cell, "MW_C10", on the clipboard.
    EXPECT_TRUE(copied.startsWith(QStringLiteral("\"Image Number\"\t"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("MW_C10"))) << copied.toStdString();
    EXPECT_EQ(menuCopy.count(), 0);
}
