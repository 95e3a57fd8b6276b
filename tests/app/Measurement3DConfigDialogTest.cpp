// The "Configure 3D ROI Measurements" dialog opened from the 3D tab of the ROI Measurements window:
// its modes, editing the columns that the window's 3D table then shows, saving a list that a new
// window offers, deleting with renumbering, the source-voxel list names, the name rules shared by
// both data types, and a dialog without a data type that changes nothing.

#include "AppTestSupport.h"
#include "MeasurementWindowSupport.h"

#include "measconfig/HXS3DROIConfigurationDialog.h"
#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementListFiles.h"

#include "hxcore/scene3d/C3DROIMeasurementManager.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalSpy>

#include <algorithm>

namespace {

// The bytes C2 B9 are UTF-8 for a superscript one, so the text reads "pmol M-¹ cm-¹" whatever
// encoding the compiler assumes for the source. The combo boxes must show exactly this text.
const QString kPmolM = QString::fromUtf8("pmol M-\xC2\xB9 cm-\xC2\xB9");

// Both ends are inclusive, so names(table, 9, 14) gives six texts. The index into the table is the
// column id, the same number that the list files store. simplified() trims the names and folds
// inner white space, because the list widgets are compared with the folded form.
QStringList names(const sColumnInfo* table, int first, int last)
{
    QStringList texts;
    for (int id = first; id <= last; ++id)
        texts << table[id].strColumnName.simplified();
    return texts;
}

// The comparison is a strict "less", so neighbours that differ only in case pass, and an empty
// list counts as sorted.
bool sortedIgnoringCase(const QStringList& texts)
{
    return std::is_sorted(texts.begin(), texts.end(),
                          [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// The text must match exactly one item. A failed ASSERT returns from this helper alone, so the
// calling test goes on with nothing selected. Calls add up: two calls in a row leave both items
// selected.
void select(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    found.first()->setSelected(true);
}

// Each test gets a user of its own, one 3D record and a shown window. The column tables and the
// record store outlive a window, so both SetUp and TearDown have to put them back.
class Measurement3DConfigDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bSelected flags live in global tables. Without the reset, columns chosen by a test
        // that ran earlier in this process would show up in this one.
        resetRoiMeasurementCatalogue();
        reset3DColumnCatalogue();
        m_folder = makeActiveMeasurementUser(QStringLiteral("M3C"));
        m_store = C3DROIMeasurementManager::get3DROIMeasurementManager();
        auto* record = new C3DROIMeasurementRecord;
        record->sInfo.strSequenceID = QStringLiteral("SEQ_C");
        record->sInfo.strROIName = QStringLiteral("Box 1");
        record->sMeasurements.nCount = 8;
        // The record goes into the store before the window is made, because the 3D tab exists only
        // while the store holds records, and makeWindow() makes that tab current.
        m_store->add3DROIMeasurementRecord(record);
        makeWindow();
    }
    void TearDown() override
    {
        // An assertion can end a test with the dialog still open, so it is closed here while the
        // window that tracks it still exists. The window goes next, and only then the records, the
        // active user and the folder that it worked with.
        if (CHXS3DROIConfigurationDialog* dialog = m_window->configuration3DDialog())
            dialog->close();
        m_window.reset();
        m_store->deleteAll3DROIMeasurementRecords("SEQ_C");
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        QDir(m_folder).removeRecursively();
        resetRoiMeasurementCatalogue();
        reset3DColumnCatalogue();
    }

    void makeWindow()
    {
        // The assignment builds the new window first and destroys the old one afterwards, so for a
        // moment both exist when a test calls this a second time.
        m_window = std::make_unique<TestWindow>();
        m_window->set3DROIMeasurementManager(m_store);
        m_window->setMeasurementsDlg(QString());
        m_window->show();
        m_window->m_pTabWidget->setCurrentWidget(m_window->m_p3DROIMeasTab);
    }

    /// Shows data type \a type and list \a list on the 3D tab as a user's choice would, then
    /// presses Configure.
    CHXS3DROIConfigurationDialog* open(int type, const QString& list)
    {
        // One Configure button serves both dialogs: on the standard tab it opens the 2D one. The
        // 3D tab therefore has to be current before the click, also when a test has switched tabs
        // in between.
        m_window->m_pTabWidget->setCurrentWidget(m_window->m_p3DROIMeasTab);
        // The data type constant doubles as the index in the combo box. This has to come first,
        // since changing the type refills the list chooser, and the findText() on the next line
        // must search the new entries.
        m_window->m_p3DROIDataTypesCB->setCurrentIndex(type);
        m_window->m_p3DROIMeasurementsTypesCB->setCurrentIndex(m_window->m_p3DROIMeasurementsTypesCB->findText(list));
        // Setting a combo box index from code does not emit activated(), so the handler for a
        // user's choice is called by hand.
        m_window->on3DROIMeasurementTypesCBChanged(list);
        // click() works from code even while the modal dialog is up, because modality holds back
        // only user input. That lets a test press Configure again with the dialog open.
        m_window->m_pConfigBtn->click();
        // The result is null when no 3D dialog is open, so callers check it with ASSERT_NE before
        // using it.
        return m_window->configuration3DDialog();
    }

    QString m_folder;
    C3DROIMeasurementManager* m_store = nullptr;
    // Held by pointer so that a test can replace the window halfway through, as after a restart of
    // the application.
    std::unique_ptr<TestWindow> m_window;
};

} // namespace

TEST_F(Measurement3DConfigDialog, Open_OnAPredefinedList_ModesAndLists)
{
    CHXS3DROIConfigurationDialog* dialog = open(VOLUMETRIC_DATA, QStringLiteral("Absorption"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(m_window->configurationDialog(), nullptr) << "not the 2D dialog";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Configure 3D ROI Measurements");
    EXPECT_EQ(dialog->m_pSelectedLabel->text(), "Selected Items");
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog->dataType(), VOLUMETRIC_DATA);
    // The dialog works on the same file as the window. That is why a test can check a save by
    // reading volumetricListFile().
    EXPECT_EQ(dialog->listFilePath(), m_window->volumetricListFile());

    // In the dialog the unsaved entry stands first, while the window's own chooser has it last. An
    // index taken from one box does not fit the other.
    EXPECT_EQ(items(dialog->m_pUserListsCB), QStringList({"Customized (Unsaved)", "Counts", "Absorption", "Hounsfield"}));
    EXPECT_EQ(dialog->m_pUserListsCB->currentText(), "Absorption");
    EXPECT_EQ(dialog->m_pUserListNameLE->text(), "Absorption");
    EXPECT_FALSE(dialog->m_pUserListNameLE->isEnabled());
    EXPECT_EQ(dialog->m_pSaveButton->text(), "Update");
    // A predefined list can be neither updated nor deleted, and its name is locked. Customize is
    // the way to start an editable list from it.
    EXPECT_FALSE(dialog->m_pSaveButton->isEnabled());
    EXPECT_FALSE(dialog->m_pDeleteButton->isEnabled());
    EXPECT_TRUE(dialog->m_pCustomizePB->isEnabled());
    EXPECT_TRUE(dialog->m_pCloseButton->isDefault());

    // The stored absorption columns in their order; the rest offered from the first value column on.
    EXPECT_EQ(items(dialog->m_pSelectedLW), names(oVolumetricDataColumnInfo, 9, 14));
    const QStringList available = items(dialog->m_pAvailableLW);
    // The table has 24 columns. The first three (sequence number, ROI, voxels) are not offered for
    // a predefined list and six are already selected, which leaves 15.
    EXPECT_EQ(available.size(), 24 - 3 - 6);
    EXPECT_FALSE(available.contains("ROI"));
    EXPECT_TRUE(available.contains("ROI Width [mm]"));
    EXPECT_TRUE(sortedIgnoringCase(available));

    // On a predefined list nothing can be added or removed.
    const QList<QListWidgetItem*> total = dialog->m_pAvailableLW->findItems(QStringLiteral("Total Counts"), Qt::MatchExactly);
    ASSERT_EQ(total.size(), 1);
    total.first()->setSelected(true);
    EXPECT_FALSE(dialog->m_pAddButton->isEnabled());
    QSignalSpy edits(dialog, SIGNAL(columnSelectionChanged(QString)));
    // The slot is called directly, past the disabled Add button, so it has to refuse the edit by
    // itself. No signal and an unchanged selected list show that it does.
    dialog->onDoubleClickAddSlot(total.first());
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(items(dialog->m_pSelectedLW), names(oVolumetricDataColumnInfo, 9, 14));

    // The window offers the unsaved choice once; a second Configure keeps the dialog.
    QComboBox* chooser = m_window->m_p3DROIMeasurementsTypesCB;
    EXPECT_EQ(chooser->itemText(chooser->count() - 1), "Customized (Unsaved)");
    // The second press must find the dialog that is already open. A new dialog would change the
    // pointer, and filling the boxes again without clearing them would double their entries.
    m_window->m_pConfigBtn->click();
    EXPECT_EQ(m_window->configuration3DDialog(), dialog);
    EXPECT_EQ(items(chooser).count("Customized (Unsaved)"), 1);
    EXPECT_EQ(items(dialog->m_pUserListsCB).size(), 4);

    // QDialog by default treats Escape as a rejection and hides itself. sendEvent() delivers the
    // key before it returns, so the visibility can be checked at once.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &escape);
    EXPECT_TRUE(dialog->isVisible());
}

// A click on Configure sets the open dialog up again: after the 3D data type changed it shows the
// lists of the new data type's file, and however often it is set up, each list once.
TEST_F(Measurement3DConfigDialog, ConfigureAgain_AfterADataTypeChange_TheNewFilesListsEachOnce)
{
    CHXS3DROIConfigurationDialog* dialog = open(VOLUMETRIC_DATA, QStringLiteral("Absorption"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(items(dialog->m_pUserListsCB), QStringList({"Customized (Unsaved)", "Counts", "Absorption", "Hounsfield"}));
    ASSERT_TRUE(dialog->isVisible());

    const QStringList sourceLists = {"Customized (Unsaved)", "photons/sec", "cells", kPmolM, "pmol"};
    // The first round changes the data type, the second repeats the same choice. Entries left over
    // from the volumetric file would fail round one, and entries appended twice would fail round
    // two.
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        EXPECT_EQ(open(SOURCE_VOXELS, QStringLiteral("cells")), dialog) << "a second dialog was made";
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->dataType(), SOURCE_VOXELS);
        EXPECT_EQ(dialog->listFilePath(), m_window->sourceVoxelsListFile());
        EXPECT_EQ(items(dialog->m_pUserListsCB), sourceLists);
        EXPECT_EQ(dialog->m_pUserListsCB->currentText(), "cells");
        // "cells" is the second source-voxel list and covers ids 8 to 12. The selected columns
        // must be replaced along with the names of the lists.
        EXPECT_EQ(items(dialog->m_pSelectedLW), names(oSourceVoxelsColumnInfo, 8, 12));
        EXPECT_EQ(items(m_window->m_p3DROIMeasurementsTypesCB).count("Customized (Unsaved)"), 1);
    }
}

TEST_F(Measurement3DConfigDialog, CustomizeAddMoveSaveClose_TheTableFollowsAndANewWindowOffersTheList)
{
    CHXS3DROIConfigurationDialog* dialog = open(VOLUMETRIC_DATA, QStringLiteral("Counts"));
    ASSERT_NE(dialog, nullptr);
    // Adding or removing a column and moving one are reported by different signals, so each has a
    // spy of its own.
    QSignalSpy added(dialog, SIGNAL(columnSelectionChanged(QString)));
    QSignalSpy moved(dialog, SIGNAL(columnPositionChanged(QString)));

    dialog->m_pCustomizePB->click();
    EXPECT_EQ(dialog->m_pUserListsCB->currentText(), "Customized (Unsaved)");
    EXPECT_EQ(m_window->m_p3DROIMeasurementsTypesCB->currentText(), "Customized (Unsaved)");
    EXPECT_EQ(items(dialog->m_pSelectedLW), names(oVolumetricDataColumnInfo, 3, 8)) << "the counts columns kept";

    // Two columns added land at the end, in the available list's order, and reach the table.
    select(dialog->m_pAvailableLW, QStringLiteral("ROI Depth [mm]"));
    select(dialog->m_pAvailableLW, QStringLiteral("Max Value"));
    ASSERT_TRUE(dialog->m_pAddButton->isEnabled());
    dialog->m_pAddButton->click();
    ASSERT_EQ(added.count(), 1);
    const QStringList selected = items(dialog->m_pSelectedLW);
    EXPECT_EQ(selected.mid(selected.size() - 2), QStringList({"Max Value", "ROI Depth [mm]"}));
    // The signal carries the column names, each followed by a comma, so the text ends in one. It
    // holds the whole selection in its order, not only the columns just added.
    EXPECT_EQ(added.first().first().toString(), selected.join(',') + ',');
    // Id 23 is "ROI Depth [mm]". The dialog writes its choice into the shared table, and the
    // window reads its columns from there.
    EXPECT_TRUE(oVolumetricDataColumnInfo[23].bSelected);
    // An unsaved list orders the table from its second column: the dialog's columns in its order.
    QStringList headers = visualHeaders(m_window->m_p3DROIMeasTW);
    EXPECT_EQ(headers.mid(1, selected.size()), selected);
    EXPECT_TRUE(sortedIgnoringCase(items(dialog->m_pAvailableLW)));

    // The depth moved up one place: the table's columns follow.
    dialog->m_pSelectedLW->clearSelection();
    dialog->m_pSelectedLW->item(dialog->m_pSelectedLW->count() - 1)->setSelected(true);
    ASSERT_TRUE(dialog->m_pMoveUpButton->isEnabled());
    dialog->m_pMoveUpButton->click();
    ASSERT_EQ(moved.count(), 1);
    const QStringList reordered = items(dialog->m_pSelectedLW);
    EXPECT_EQ(reordered.mid(reordered.size() - 2), QStringList({"ROI Depth [mm]", "Max Value"}));
    EXPECT_EQ(moved.first().first().toString(), reordered.join(',') + ',');
    EXPECT_EQ(visualHeaders(m_window->m_p3DROIMeasTW).mid(1, reordered.size()), reordered);

    // Saved under a name of the user's own: the first free number after the three standard lists.
    dialog->m_pUserListNameLE->setText(QStringLiteral("  Depth first "));
    EXPECT_EQ(dialog->m_pSaveButton->text(), "Save");
    dialog->m_pSaveButton->click();
    EXPECT_EQ(dialog->m_pUserListNameLE->text(), "Depth first");
    EXPECT_EQ(dialog->m_pSaveButton->text(), "Update");
    EXPECT_TRUE(dialog->m_pDeleteButton->isEnabled());
    CPLClickInfo record;
    // The file is read afresh from disk, so the checks below see what was really stored and not
    // the state of the dialog.
    ASSERT_EQ(record.loadClickInfo(m_window->volumetricListFile(), false), HXS_NO_PROBLEM);
    QString name, list;
    record.getValue(QStringLiteral("User List 4"), QStringLiteral("User List Name"), &name);
    record.getValue(QStringLiteral("User List 4"), QStringLiteral("List"), &list);
    EXPECT_EQ(name, "Depth first");
    // Ids are stored in display order: 3 to 8 are the counts columns kept from the start, then 23
    // for the depth that was moved up, then 14 for "Max Value".
    EXPECT_EQ(list, "3,4,5,6,7,8,23,14");
    EXPECT_EQ(m_window->m_p3DROIMeasurementsTypesCB->currentText(), "Depth first");

    dialog->m_pCloseButton->click();
    // With WA_DeleteOnClose the dialog is deleted later by the event loop, so the window's pointer
    // turns null only after some events have run.
    EXPECT_TRUE(apptest::waitFor([&] { return m_window->configuration3DDialog() == nullptr; }));
    EXPECT_EQ(m_window->m_p3DROIMeasurementsTypesCB->currentText(), "Depth first");
    EXPECT_FALSE(items(m_window->m_p3DROIMeasurementsTypesCB).contains("Customized (Unsaved)"));

    // A new window for the same user, as after a restart, shows the list in its order.
    m_window->close();
    // Clearing the global column flags makes sure that the new window takes its columns from the
    // file and not from what the old window left in memory.
    reset3DColumnCatalogue();
    makeWindow();
    QComboBox* chooser = m_window->m_p3DROIMeasurementsTypesCB;
    ASSERT_TRUE(items(chooser).contains("Depth first"));
    chooser->setCurrentText(QStringLiteral("Depth first"));
    m_window->on3DROIMeasurementTypesCBChanged(QStringLiteral("Depth first"));
    headers = visualHeaders(m_window->m_p3DROIMeasTW);
    EXPECT_EQ(headers.mid(headers.size() - 2), QStringList({"ROI Depth [mm]", "Max Value"}));
}

TEST_F(Measurement3DConfigDialog, Delete_RenumbersTheUserListsAndTellsTheWindow)
{
    const QString file = m_window->volumetricListFile();
    // The three standard lists have numbers 1 to 3, so Alpha, Beta and Gamma become 4, 5 and 6.
    // Each holds ids 4 and 21, "Total Counts" and "ROI Width [mm]".
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        ASSERT_EQ(measlists::addUserList(file, QString::fromLatin1(name), {4, 21}).status, HXS_NO_PROBLEM);
    // The lists were written to the file directly, so the window has to load it again before its
    // chooser can offer Beta.
    m_window->load3DROIMeasurementTypesFromFile(file);
    CHXS3DROIConfigurationDialog* dialog = open(VOLUMETRIC_DATA, QStringLiteral("Beta"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_pUserListNameLE->text(), "Beta");
    EXPECT_TRUE(dialog->m_pSaveButton->isDefault());
    EXPECT_EQ(items(dialog->m_pSelectedLW), QStringList({"Total Counts", "ROI Width [mm]"}));
    // A user list offers every column after the sequence number, the ROI and its voxels included.
    EXPECT_TRUE(items(dialog->m_pAvailableLW).contains("Voxels"));

    // A 3D double-click remove appends the column to the available list instead of rebuilding it.
    QSignalSpy edits(dialog, SIGNAL(columnSelectionChanged(QString)));
    dialog->onDoubleClickRemoveSlot(dialog->m_pSelectedLW->item(0));
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.first().first().toString(), "ROI Width [mm],");
    // "Total Counts" standing last shows the append, since in a sorted list names such as "Voxels"
    // would come after it.
    EXPECT_EQ(items(dialog->m_pAvailableLW).last(), "Total Counts");
    EXPECT_FALSE(oVolumetricDataColumnInfo[4].bSelected);

    dialog->m_pDeleteButton->click();
    const QList<QPair<QString, QString>> lists = measlists::read3DLists(file);
    QStringList stored;
    for (const auto& l : lists)
        stored << l.first;
    EXPECT_EQ(stored, QStringList({"Counts", "Absorption", "Hounsfield", "Alpha", "Gamma"}));
    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(file, false), HXS_NO_PROBLEM);
    QString name;
    // Deleting number 5 moves Gamma from 6 to 5, so the numbers stay without a gap. The "Column
    // Info" section is not a list and has to survive the renumbering.
    record.getValue(QStringLiteral("User List 5"), QStringLiteral("User List Name"), &name);
    EXPECT_EQ(name, "Gamma");
    EXPECT_TRUE(record.isSectionPresent(QStringLiteral("Column Info")));
    EXPECT_FALSE(items(m_window->m_p3DROIMeasurementsTypesCB).contains("Beta"));
    // After the delete the dialog goes to the list that stood before the deleted one.
    EXPECT_EQ(dialog->m_pUserListsCB->currentText(), "Alpha");
}

TEST_F(Measurement3DConfigDialog, SourceVoxels_MolarListFoundByItsStem_NewListNumberedAfterFour)
{
    // The stored name of the molar list without its superscripts, as older files hold it.
    const QString file = m_window->sourceVoxelsListFile();
    {
        CPLClickInfo record;
        // The file is changed while the window still shows volumetric lists. The later switch to
        // source voxels in open() then reads the altered name.
        ASSERT_EQ(record.loadClickInfo(file, false), HXS_NO_PROBLEM);
        ASSERT_EQ(record.setValue(QStringLiteral("User List 3"), QStringLiteral("User List Name"), QStringLiteral("pmol M-1 cm-1")),
                  HXS_NO_PROBLEM);
        ASSERT_EQ(record.saveClickInfo(file), HXS_NO_PROBLEM);
    }
    CHXS3DROIConfigurationDialog* dialog = open(SOURCE_VOXELS, QStringLiteral("cells"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->dataType(), SOURCE_VOXELS);
    EXPECT_EQ(items(dialog->m_pUserListsCB), QStringList({"Customized (Unsaved)", "photons/sec", "cells", kPmolM, "pmol"}));
    EXPECT_EQ(items(dialog->m_pSelectedLW), names(oSourceVoxelsColumnInfo, 8, 12));

    // Index 3 is the molar list: the unsaved entry is 0, "photons/sec" 1 and "cells" 2. The slot
    // is called by hand, as setting the index does not count as a user's choice.
    dialog->m_pUserListsCB->setCurrentIndex(3);
    dialog->onUserListTypeChange(kPmolM);
    EXPECT_EQ(items(dialog->m_pSelectedLW), names(oSourceVoxelsColumnInfo, 13, 17));

    dialog->m_pCustomizePB->click();
    dialog->m_pUserListNameLE->setText(QStringLiteral("Molar"));
    dialog->m_pSaveButton->click();
    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(file, false), HXS_NO_PROBLEM);
    QString name;
    // The source-voxel file has four standard lists where the volumetric one has three, so the
    // first list of the user's own is number 5 here.
    record.getValue(QStringLiteral("User List 5"), QStringLiteral("User List Name"), &name);
    EXPECT_EQ(name, "Molar");
}

TEST_F(Measurement3DConfigDialog, NameChecks_StandardNamesOfBothDataTypesAndMolarLookalikesAreRefused)
{
    CHXS3DROIConfigurationDialog* dialog = open(VOLUMETRIC_DATA, QStringLiteral("Counts"));
    ASSERT_NE(dialog, nullptr);
    // The result of performUserNameChecks() is true when the name is refused. "cells" and "PMOL"
    // belong to the source voxels but are refused in this volumetric dialog too, whatever their
    // case. Names of 30 characters pass and 31 are too many. "pmol m 2" passes because the molar
    // stem is matched with its capital M.
    const struct {
        QString name;
        bool refused;
    } cases[] = {
        {"cells", true}, {"PMOL", true}, {kPmolM, true}, {"hounsfield", true},
        {"Customized (unsaved)", true}, {"a/b", true}, {QString(31, QLatin1Char('x')), true},
        // A name holding "pmol M" would be shown and found as the molar list.
        {"my pmol M list", true}, {"pmol m 2", false},
        {"cells 2", false}, {QString(30, QLatin1Char('x')), false},
    };
    for (const auto& c : cases) {
        dialog->m_pUserListNameLE->setText(c.name);
        if (c.refused)
            apptest::answerNextMessageBox(0);
        EXPECT_EQ(dialog->performUserNameChecks(c.name), c.refused) << c.name.toStdString();
    }
}

TEST_F(Measurement3DConfigDialog, NoDataType_ListWorkChangesNothing)
{
    // Before a data type arrives with a list file the dialog has no table to work on.
    CHXS3DROIConfigurationDialog dialog(m_window.get(), "", false, Qt::WindowFlags());
    // The list file path is empty, so the call is ignored as a whole: the data type stays
    // DATA_TYPE_NONE although SOURCE_VOXELS is passed.
    dialog.setConfigDilg(QString(), QStringLiteral("Counts"), 3, SOURCE_VOXELS);
    EXPECT_EQ(dialog.dataType(), DATA_TYPE_NONE);
    // The dialog has no table to fill its lists from, so the test puts in a real column name and
    // selects it. The slots then have something they could act on.
    dialog.m_pAvailableLW->addItem(QStringLiteral("Total Counts"));
    dialog.m_pAvailableLW->item(0)->setSelected(true);
    QSignalSpy edits(&dialog, SIGNAL(columnSelectionChanged(QString)));
    dialog.onAddButtonClicked();
    dialog.onUserListTypeChange(QStringLiteral("Counts"));
    dialog.m_pUserListNameLE->setText(QStringLiteral("Mine"));
    dialog.onUserDefinedListSave();
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(dialog.m_pSelectedLW->count(), 0);
    // In the volumetric table id 4 is "Total Counts", the item selected above. The source table is
    // checked as well, since that was the type passed in.
    EXPECT_FALSE(oVolumetricDataColumnInfo[4].bSelected);
    EXPECT_FALSE(oSourceVoxelsColumnInfo[4].bSelected);
}

TEST_F(Measurement3DConfigDialog, Remove_AdjacentRowsGoTogetherPastANamelessRowAndTheTableFollows)
{
    const QString file = m_window->volumetricListFile();
    ASSERT_EQ(measlists::addUserList(file, QStringLiteral("Three"), {4, 5, 21}).status, HXS_NO_PROBLEM);
    m_window->load3DROIMeasurementTypesFromFile(file);
    CHXS3DROIConfigurationDialog* dialog = open(VOLUMETRIC_DATA, QStringLiteral("Three"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(items(dialog->m_pSelectedLW), QStringList({"Total Counts", "Average Counts", "ROI Width [mm]"}));
    QSignalSpy edits(dialog, SIGNAL(columnSelectionChanged(QString)));

    // A selected row without a name between them is passed over; the press still ends with the
    // refresh that tells the window.
    dialog->m_pSelectedLW->insertItem(1, QString());
    for (int row = 0; row < 3; ++row)
        dialog->m_pSelectedLW->item(row)->setSelected(true);
    ASSERT_TRUE(dialog->m_pRemoveButton->isEnabled());
    EXPECT_FALSE(dialog->m_pMoveUpButton->isEnabled()) << "several rows selected";
    dialog->m_pRemoveButton->click();
    EXPECT_EQ(items(dialog->m_pSelectedLW), QStringList({"", "ROI Width [mm]"}));
    // takeItem() gives the item to the caller, hence the delete. The nameless row has to go before
    // Update is pressed below, so that only a real column is saved.
    delete dialog->m_pSelectedLW->takeItem(0);
    ASSERT_EQ(edits.count(), 1);
    // The text was sent while the nameless row was still in the list. Its empty name adds just its
    // comma, which is the one in front.
    EXPECT_EQ(edits.first().first().toString(), ",ROI Width [mm],");
    EXPECT_FALSE(oVolumetricDataColumnInfo[4].bSelected);
    EXPECT_FALSE(oVolumetricDataColumnInfo[5].bSelected);
    EXPECT_TRUE(items(dialog->m_pAvailableLW).contains("Average Counts"));
    EXPECT_TRUE(sortedIgnoringCase(items(dialog->m_pAvailableLW)));
    EXPECT_FALSE(dialog->m_pRemoveButton->isEnabled());
    const QStringList headers = visualHeaders(m_window->m_p3DROIMeasTW);
    EXPECT_FALSE(headers.contains("Total Counts"));
    EXPECT_TRUE(headers.contains("ROI Width [mm]"));

    // Update writes the columns shown into the list.
    EXPECT_EQ(dialog->m_pSaveButton->text(), "Update");
    dialog->m_pSaveButton->click();
    EXPECT_EQ(measlists::listIds(file, QStringLiteral("Three"), kVolumetricColumnCount), QList<int>({21}));
}

TEST_F(Measurement3DConfigDialog, WhileThe2DDialogIsOpen_The3DOneOpensAndClosesOnItsOwn)
{
    m_window->m_pTabWidget->setCurrentWidget(m_window->m_pStandardROIMeas);
    m_window->m_pConfigBtn->click();
    CHXSGenConfigurationPalette* twoD = m_window->configurationDialog();
    ASSERT_NE(twoD, nullptr);
    ASSERT_TRUE(twoD->isVisible());

    CHXS3DROIConfigurationDialog* threeD = open(VOLUMETRIC_DATA, QStringLiteral("Counts"));
    ASSERT_NE(threeD, nullptr);
    EXPECT_EQ(m_window->configurationDialog(), twoD);
    EXPECT_EQ(items(threeD->m_pSelectedLW), names(oVolumetricDataColumnInfo, 3, 8));
    threeD->m_pCloseButton->click();
    EXPECT_TRUE(apptest::waitFor([&] { return m_window->configuration3DDialog() == nullptr; }));
    EXPECT_EQ(m_window->configurationDialog(), twoD);
    EXPECT_TRUE(twoD->isVisible());
    // TearDown closes only the 3D dialog, so the test closes this one itself.
    twoD->close();
}
