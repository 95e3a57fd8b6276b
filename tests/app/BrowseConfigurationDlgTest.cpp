// The "Configure Browser" dialog: its form, the list moves and the signals they send, the name
// checks of a save, deleting stored lists, and the whole chain from the browser's Configure
// button (choose columns, save, reopen after a restart: the columns shown).

#include "AppTestSupport.h"
#include "GraphTestSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "browse/HXSBrowseColumnLists.h"
#include "browse/HXSBrowseConfigurationDlg.h"
#include "browse/HXSBrowseDlg.h"

#include "HXAcquisitionGenerator.h"

#include "hxformats/records/PLSection.h"
#include "hxtest/HxTest.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

// Drives the configuration dialog through its widgets and slots, then checks the list contents,
// the signals caught by spies and the lists stored for the user. The fixture gives each test its
// own support folder and loads the preferences there; tests that save or delete also make a user
// active, since the column lists belong to a user. A message box blocks the call that opens it, so
// a ModalScript with the answer is set up before that call. The delete test also compares the
// bytes of the preference file, to tell a change in memory from one on disk.
QStringList listTexts(QListWidget* pList)
{
    QStringList lstTexts;
    for (int n = 0; n < pList->count(); ++n)
        lstTexts << pList->item(n)->text();
    return lstTexts;
}

QStringList selectorTexts(QComboBox* pCombo)
{
    QStringList lstTexts;
    for (int n = 0; n < pCombo->count(); ++n)
        lstTexts << pCombo->itemText(n);
    return lstTexts;
}

// Makes the given rows the whole selection, as earlier ones are cleared first. Each row must
// exist: item() returns null outside the list and is used here unchecked. Selecting also lets the
// dialog enable or disable its buttons, which the tests rely on.
void selectRows(QListWidget* pList, std::initializer_list<int> lstRows)
{
    pList->clearSelection();
    for (int nRow : lstRows)
        pList->item(nRow)->setSelected(true);
}

/// A fresh user of the given name made the active one.
CPLPreferenceUser* activateUser(const QString& strName)
{
    CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
    // A negative index means the name is not known yet; a known user is taken as it is, not added
    // twice.
    if (pUsers->getUserIndex(strName) < 0)
        pUsers->addUser(strName, QString());
    // The index is looked up again after the add. The earlier -1 cast to unsigned would become a
    // huge index.
    pUsers->setActiveUser(static_cast<unsigned>(pUsers->getUserIndex(strName)));
    return CHXPreference::getActiveUser();
}

// GoogleTest builds a new fixture object for each test. The folder member is constructed before
// SetUp and destroyed after TearDown, so it covers both the loading of the preferences and the
// reset of the active user.
class BrowseConfigurationDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        CHXPreference::loadPreferences();
    }
    // The preference manager is reached through a static call and outlives the test, so a user
    // left active would carry over into the next one.
    void TearDown() override { CHXPreference::getPreferenceManager()->setActiveUserToNone(); }
    apptest::ScopedSupportRoot m_oRoot;
};

} // namespace

TEST_F(BrowseConfigurationDlg, Form_TextsSizesAndStartState)
{
    // No list is set and nothing is filled in, so the checks below see the state the constructor
    // leaves.
    CHXSBrowseConfigurationDlg oDialog;
    EXPECT_EQ(oDialog.objectName(), QStringLiteral("CHXSBrowseConfigurationDlg"));
    EXPECT_EQ(oDialog.windowTitle(), QStringLiteral("Configure Browser"));
    EXPECT_TRUE(oDialog.isModal());
    EXPECT_EQ(oDialog.m_pAddButton->width(), 90);
    EXPECT_EQ(oDialog.m_pRemoveButton->maximumWidth(), 90);
    EXPECT_EQ(oDialog.m_pAddButton->text(), QStringLiteral("Add    -->"));
    EXPECT_EQ(oDialog.m_pMoveUpButton->text(), QStringLiteral("Move  Up"));
    EXPECT_EQ(oDialog.m_pAvailableListBox->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The casts give the braced list one element type; without them the mix of button and text
    // field pointers would not compile in this loop.
    for (QWidget* pOff : {static_cast<QWidget*>(oDialog.m_pAddButton), static_cast<QWidget*>(oDialog.m_pRemoveButton),
                          static_cast<QWidget*>(oDialog.m_pMoveUpButton), static_cast<QWidget*>(oDialog.m_pMoveDownButton),
                          static_cast<QWidget*>(oDialog.m_pSaveButton), static_cast<QWidget*>(oDialog.m_pDeleteButton),
                          static_cast<QWidget*>(oDialog.m_pUserDefListNameTextEdit)})
        EXPECT_FALSE(pOff->isEnabled()) << pOff->objectName().toStdString();
    EXPECT_TRUE(oDialog.m_pMeasurementTypesCB->isEnabled());
    // This is the direction of the next sort. In the sort test below, filling the list gives
    // ascending order and the first click descending.
    EXPECT_TRUE(oDialog.isNextSortAscending());
    // A name given to the constructor replaces the class name used as the default object name.
    CHXSBrowseConfigurationDlg oNamed(nullptr, "Mine");
    EXPECT_EQ(oNamed.objectName(), QStringLiteral("Mine"));
}

TEST_F(BrowseConfigurationDlg, AvailableList_DuplicatesOutShownOutSortAlternates)
{
    CHXSBrowseConfigurationDlg oDialog;
    oDialog.setConfigDlg(QStringLiteral("Customized (Unsaved)"));
    // The second list holds the columns already shown. It takes out " C ", matched by its trimmed
    // text, and "Delta"; with both "Time" entries gone too, four of the eight names remain.
    oDialog.populateAvailableListBox({"bravo", "Alpha", "Time", "Time", "time", " C ", "c", "Delta"}, {"C", "Delta"});
    // "Time" twice is no single column; "time" then stands alone. " C " is shown as "C"; "c" differs in case.
    EXPECT_EQ(listTexts(oDialog.m_pAvailableListBox), QStringList({"Alpha", "bravo", "c", "time"}));
    oDialog.m_pSortListButton->click();
    EXPECT_EQ(listTexts(oDialog.m_pAvailableListBox), QStringList({"time", "c", "bravo", "Alpha"}));
    // A further click returns to ascending order, so each click reverses the sort before it.
    oDialog.m_pSortListButton->click();
    EXPECT_EQ(listTexts(oDialog.m_pAvailableListBox), QStringList({"Alpha", "bravo", "c", "time"}));
}

TEST_F(BrowseConfigurationDlg, AddRemoveAndDoubleClick_MoveEntriesAndSendOneSignalEach)
{
    CHXSBrowseConfigurationDlg oDialog;
    oDialog.setConfigDlg(QStringLiteral("Default"));
    oDialog.populateSelectedListBox({"Group", "User"}, {});
    // Filling sorts this list to Dose, Sex, View; the row numbers selected below count in that
    // order, not in the order given here.
    oDialog.populateAvailableListBox({"Sex", "View", "Dose"}, {});
    // The SIGNAL text is matched at run time. If the signature changes, the code still compiles,
    // but the spy catches nothing and the counts below fail.
    QSignalSpy oAdded(&oDialog, SIGNAL(signalAddColumn(QString)));
    QSignalSpy oRemoved(&oDialog, SIGNAL(signalRemoveColumn(QString)));

    // Add from "Default" switches to "Customized (Unsaved)" and opens the name field.
    selectRows(oDialog.m_pAvailableListBox, {0, 2});
    EXPECT_TRUE(oDialog.m_pAddButton->isEnabled());
    oDialog.m_pAddButton->click();
    EXPECT_EQ(oDialog.m_pMeasurementTypesCB->currentText(), QStringLiteral("Customized (Unsaved)"));
    EXPECT_EQ(listTexts(oDialog.m_pSelectListBox), QStringList({"Group", "User", "Dose", "View"}));
    EXPECT_EQ(listTexts(oDialog.m_pAvailableListBox), QStringList({"Sex"}));
    // One signal is sent per column, in list order. The ASSERT stops the test before at() could
    // reach past the end.
    ASSERT_EQ(oAdded.count(), 2);
    EXPECT_EQ(oAdded.at(0).at(0).toString(), QStringLiteral("Dose"));
    EXPECT_EQ(oAdded.at(1).at(0).toString(), QStringLiteral("View"));
    EXPECT_TRUE(oDialog.m_pUserDefListNameTextEdit->isEnabled());
    // The selection is gone after the move, so another Add cannot act on leftover rows.
    EXPECT_TRUE(oDialog.m_pAvailableListBox->selectedItems().isEmpty());

    // Row 1 is "User". Selecting in this list turns Remove on while Add stays off.
    selectRows(oDialog.m_pSelectListBox, {1});
    EXPECT_TRUE(oDialog.m_pRemoveButton->isEnabled());
    EXPECT_FALSE(oDialog.m_pAddButton->isEnabled());
    oDialog.m_pRemoveButton->click();
    ASSERT_EQ(oRemoved.count(), 1);
    EXPECT_EQ(oRemoved.at(0).at(0).toString(), QStringLiteral("User"));
    EXPECT_EQ(listTexts(oDialog.m_pAvailableListBox), QStringList({"Sex", "User"})) << "appended, not sorted";

    // The list's own signal is emitted directly, so no mouse event or visible window is needed.
    // Row 0 is "Sex", which goes to the end of the shown columns.
    emit oDialog.m_pAvailableListBox->itemDoubleClicked(oDialog.m_pAvailableListBox->item(0));
    EXPECT_EQ(listTexts(oDialog.m_pSelectListBox), QStringList({"Group", "Dose", "View", "Sex"}));
    EXPECT_EQ(oAdded.count(), 3);
    // Row 0 is "Group" here; it is appended after "User", as Remove does it.
    emit oDialog.m_pSelectListBox->itemDoubleClicked(oDialog.m_pSelectListBox->item(0));
    EXPECT_EQ(listTexts(oDialog.m_pAvailableListBox), QStringList({"User", "Group"}));
    EXPECT_EQ(oRemoved.count(), 2);

    // Nothing selected: Add does nothing.
    oDialog.m_pAvailableListBox->clearSelection();
    // The slot is called directly because click() does nothing on a disabled button, and the
    // slot's own handling of an empty selection is what counts here.
    oDialog.onAddButtonClicked();
    EXPECT_EQ(oAdded.count(), 3);
}

TEST_F(BrowseConfigurationDlg, MoveUpAndDown_BlocksEndsAndNamesTheDisplacedEntryFirst)
{
    CHXSBrowseConfigurationDlg oDialog;
    oDialog.setConfigDlg(QStringLiteral("Customized (Unsaved)"));
    oDialog.populateSelectedListBox({"A", "B", "C", "D"}, {});
    QSignalSpy oMoved(&oDialog, SIGNAL(signalRepositionColumn(QString, QString)));

    selectRows(oDialog.m_pSelectListBox, {1, 2});
    // The block moves entry by entry from the top: B changes places with A, giving B, A, C, D,
    // then C with A, giving B, C, A, D. Each exchange sends one signal, with the displaced A first
    // and the moved entry second.
    oDialog.onMoveUPButtonClicked();
    EXPECT_EQ(listTexts(oDialog.m_pSelectListBox), QStringList({"B", "C", "A", "D"}));
    ASSERT_EQ(oMoved.count(), 2);
    EXPECT_EQ(oMoved.at(0), QVariantList({"A", "B"}));
    EXPECT_EQ(oMoved.at(1), QVariantList({"A", "C"}));
    // The selection follows the moved entries, from rows 1 and 2 to rows 0 and 1, so pressing the
    // button again would act on the same columns.
    EXPECT_TRUE(oDialog.m_pSelectListBox->item(0)->isSelected());
    EXPECT_TRUE(oDialog.m_pSelectListBox->item(1)->isSelected());
    EXPECT_FALSE(oDialog.m_pSelectListBox->item(2)->isSelected());

    // A block that touches the end it should move towards stays whole: with rows 0 and 1 selected,
    // row 1 does not move up into row 0 either. The list order and the signal count stay as they
    // were.
    const struct {
        std::initializer_list<int> rows;
        bool up;
    } stuck[] = {{{0, 1}, true}, {{0}, true}, {{3}, false}, {{2, 3}, false}};
    for (const auto& c : stuck) {
        selectRows(oDialog.m_pSelectListBox, c.rows);
        c.up ? oDialog.onMoveUPButtonClicked() : oDialog.onMoveDownButtonClicked();
        EXPECT_EQ(listTexts(oDialog.m_pSelectListBox), QStringList({"B", "C", "A", "D"}));
        EXPECT_EQ(oMoved.count(), 2);
    }
    // This looks at the state after the last row of the table, where rows 2 and 3 were selected
    // and could not move down.
    EXPECT_TRUE(oDialog.m_pSelectListBox->item(3)->isSelected()) << "the last entry stays selected";

    selectRows(oDialog.m_pSelectListBox, {0});
    oDialog.onMoveDownButtonClicked();
    EXPECT_EQ(listTexts(oDialog.m_pSelectListBox), QStringList({"C", "B", "A", "D"}));
    // Moving B down displaces C, so C is named first here too; the order of the two arguments does
    // not depend on the direction.
    EXPECT_EQ(oMoved.at(2), QVariantList({"C", "B"}));

    // One entry alone moves nowhere.
    oDialog.populateSelectedListBox({"A"}, {});
    selectRows(oDialog.m_pSelectListBox, {0});
    oDialog.onMoveUPButtonClicked();
    oDialog.onMoveDownButtonClicked();
    // The count of 3 comes from the moves above; the two calls on the single entry added none.
    EXPECT_EQ(oMoved.count(), 3);
}

TEST_F(BrowseConfigurationDlg, Save_NameChecksTable)
{
    // Saved lists belong to a user, so the save runs with one active.
    activateUser(QStringLiteral("BCN"));
    // The limit is inclusive: 30 characters pass and 31 do not. Blanks around a name are trimmed
    // before it is compared with the fixed entries, and the message quotes the trimmed name. No
    // two rows share a name, so no row asks about updating a list saved by another.
    const struct {
        QString name;
        QString message; // empty: saved
        // Tells whether a refusal empties the name field; it is not looked at for rows that are
        // saved.
        bool cleared;
    } cases[] = {
        {QString(30, QLatin1Char('n')), QString(), false},
        {QString(31, QLatin1Char('n')), QStringLiteral("Name cannot be longer than 30 characters."), true},
        {QStringLiteral("   "), QStringLiteral("List name cannot be empty.\n Please enter list name."), false},
        {QStringLiteral("a#b"), QStringLiteral("Name cannot contain '#'s.\n Please change the name."), false},
        {QStringLiteral("a/b"), QStringLiteral("Your list name cannot contain \"\\\" or \"/\""), true},
        {QStringLiteral("a\\b"), QStringLiteral("Your list name cannot contain \"\\\" or \"/\""), true},
        {QStringLiteral("DeFault"), QStringLiteral("List name cannot be \"DeFault\"."), true},
        {QStringLiteral(" customized (UNSAVED) "), QStringLiteral("List name cannot be \"customized (UNSAVED)\"."), true},
        {QString::fromUtf8("\xE5\xAE\x9E\xE9\xAA\x8C"), QStringLiteral("The list name can hold only Western European characters."), false},
        {QStringLiteral("  Mouse  "), QString(), false},
    };
    for (const auto& c : cases) {
        // A new dialog for each row keeps the text, button state and signal count of one name out
        // of the next.
        CHXSBrowseConfigurationDlg oDialog;
        oDialog.populateSelectedListBox({"Group"}, {});
        oDialog.setConfigDlg(QStringLiteral("Customized (Unsaved)"));
        QSignalSpy oSaved(&oDialog, SIGNAL(signalSaveConfigDlg(QStringList, QString)));
        oDialog.m_pUserDefListNameTextEdit->setEnabled(true);
        oDialog.m_pUserDefListNameTextEdit->setText(c.name);
        // The opening quote in the prefix matters: it picks the fixed names and leaves out "List
        // name cannot be empty.", where the button state is not checked.
        if (c.message.startsWith(QLatin1String("List name cannot be \""))) {
            EXPECT_FALSE(oDialog.m_pSaveButton->isEnabled()) << "a fixed entry's name cannot be saved";
        }
        QString strShown;
        {
            // The script must exist before the slot is called, since the box holds that call until
            // it is answered.
            graphtest::ModalScript oScript;
            // The button is found by its exact text. The boxes for a name that is too long or
            // fixed label it "&Ok", the others "&OK", so a changed label needs a change here too.
            if (!c.message.isEmpty())
                oScript.answerBoxText(c.message.contains(QLatin1String("longer")) || c.message.contains(QLatin1String("cannot be \""))
                                          ? QStringLiteral("&Ok")
                                          : QStringLiteral("&OK"),
                                      &strShown);
            // Called directly, because the Save button is disabled for some of these names and
            // would ignore a click.
            oDialog.onUserDefinedListSave();
            EXPECT_TRUE(oScript.done()) << c.name.toStdString();
        }
        // For a saved name no answer was scripted, so strShown is still empty and equals the empty
        // message.
        EXPECT_EQ(strShown, c.message) << c.name.toStdString();
        if (c.message.isEmpty()) {
            ASSERT_EQ(oSaved.count(), 1) << c.name.toStdString();
            // The signal carries the trimmed name: "  Mouse  " arrives as "Mouse".
            EXPECT_EQ(oSaved.at(0).at(1).toString(), c.name.trimmed());
            EXPECT_EQ(oSaved.at(0).at(0).toStringList(), QStringList({"Group"}));
        } else {
            EXPECT_EQ(oSaved.count(), 0) << c.name.toStdString();
            EXPECT_EQ(oDialog.m_pUserDefListNameTextEdit->text().isEmpty(), c.cleared) << c.name.toStdString();
        }
    }
}

TEST_F(BrowseConfigurationDlg, Save_ExistingNameInAnotherCaseAsksAndNoChangesNothing)
{
    CPLPreferenceUser* pUser = activateUser(QStringLiteral("BCQ"));
    // The list is stored before the dialog is built, so that its selector already holds "Mouse" as
    // an entry.
    ASSERT_EQ(browsecolumns::saveList(pUser, {"Group"}, QStringLiteral("Mouse")), HXS_NO_PROBLEM);
    CHXSBrowseConfigurationDlg oDialog;
    oDialog.setConfigDlg(QStringLiteral("Customized (Unsaved)"));
    oDialog.populateSelectedListBox({"Sex", "View"}, {});
    QSignalSpy oSaved(&oDialog, SIGNAL(signalSaveConfigDlg(QStringList, QString)));
    oDialog.m_pUserDefListNameTextEdit->setEnabled(true);
    // Typed with a leading blank the text matches no selector entry: a new name, whose trimmed form is taken.
    oDialog.m_pUserDefListNameTextEdit->setText(QStringLiteral(" MOUSE"));
    EXPECT_EQ(oDialog.m_pSaveButton->text(), QStringLiteral("Save"));
    QString strAsked;
    {
        graphtest::ModalScript oScript;
        oScript.answerBoxText(QStringLiteral("&No"), &strAsked);
        oDialog.onUserDefinedListSave();
        EXPECT_TRUE(oScript.done());
    }
    // " MOUSE" is trimmed and then compared without regard to case, so it meets the stored
    // "Mouse".
    EXPECT_EQ(strAsked, QStringLiteral("A List with the following name already exists. \n Do you want to update?"));
    EXPECT_EQ(oSaved.count(), 0);
    EXPECT_EQ(selectorTexts(oDialog.m_pMeasurementTypesCB), QStringList({"Customized (Unsaved)", "Default", "Mouse"}));

    {
        // After the No the field still holds the typed name, so the same save can run again with
        // the other answer.
        graphtest::ModalScript oScript;
        oScript.answerBoxText(QStringLiteral("&Yes"));
        oDialog.onUserDefinedListSave();
        EXPECT_TRUE(oScript.done());
    }
    ASSERT_EQ(oSaved.count(), 1);
    // The signal passes on the name as typed, in capitals, while the selector below goes to the
    // existing "Mouse" entry and gets no second one.
    EXPECT_EQ(oSaved.at(0).at(1).toString(), QStringLiteral("MOUSE"));
    EXPECT_EQ(oDialog.m_pMeasurementTypesCB->currentText(), QStringLiteral("Mouse"));
    EXPECT_EQ(oDialog.m_pSaveButton->text(), QStringLiteral("Update"));
}

// A delete changes the user's preferences in memory at once and writes no file; the program's
// own log-out saves the user's preferences, and with them the lists as the deletes left them.
TEST_F(BrowseConfigurationDlg, Delete_RenumbersInMemoryAndFallsBackToTheListBefore_InTheFileAtLogOut)
{
    CPLPreferenceUser* pUser = activateUser(QStringLiteral("BCD"));
    // The lists are numbered in the order they are saved, and this numbering is what the deletes
    // below have to close up. Their columns Group, Sex and View have the numbers 3, 17 and 18.
    ASSERT_EQ(browsecolumns::saveList(pUser, {"Group"}, QStringLiteral("One")), HXS_NO_PROBLEM);
    ASSERT_EQ(browsecolumns::saveList(pUser, {"Sex"}, QStringLiteral("Two")), HXS_NO_PROBLEM);
    ASSERT_EQ(browsecolumns::saveList(pUser, {"View"}, QStringLiteral("Three")), HXS_NO_PROBLEM);
    // The three lists in the preference file, as an earlier session left them.
    ASSERT_EQ(pUser->saveData(), HXS_NO_PROBLEM);
    const QString strFile = pUser->getUserFilePath();
    ASSERT_TRUE(strFile.startsWith(m_oRoot.path())) << strFile.toStdString();
    // Kept as the reference for the checks after each delete: equal bytes show that the file was
    // left alone.
    const QByteArray written = hxtest::readFile(strFile);
    ASSERT_TRUE(written.contains("User List Name 1:\tOne\nList 1:\t3\nUser List Name 2:\tTwo\nList 2:\t17\n"
                                 "User List Name 3:\tThree\nList 3:\t18\n"));
    CHXSBrowseConfigurationDlg oDialog;
    QSignalSpy oRemoved(&oDialog, SIGNAL(removedUserList(QString)));
    QSignalSpy oRearranged(&oDialog, SIGNAL(signalRearrangeColumnsAccordingToUserList(QString, bool)));
    QSignalSpy oChosen(&oDialog, SIGNAL(userListSelectionChanged(QString)));

    // The last of three: the one before it is applied again.
    oDialog.setConfigDlg(QStringLiteral("Three"));
    // The slot is called by hand to apply the list; its signal carries the list text "18", not the
    // column label.
    oDialog.onUserListTypeChange(QStringLiteral("Three"));
    ASSERT_EQ(oRearranged.count(), 1);
    EXPECT_EQ(oRearranged.at(0), QVariantList({"18", true}));
    EXPECT_TRUE(oDialog.m_pDeleteButton->isEnabled());
    oDialog.m_pDeleteButton->click();
    EXPECT_EQ(oRemoved.at(0).at(0).toString(), QStringLiteral("Three"));
    ASSERT_EQ(oRearranged.count(), 2);
    // "17" is the text of "Two", the neighbour that takes over.
    EXPECT_EQ(oRearranged.at(1), QVariantList({"17", true}));
    EXPECT_EQ(oDialog.m_pMeasurementTypesCB->currentText(), QStringLiteral("Two"));
    EXPECT_EQ(browsecolumns::savedNames(pUser), QStringList({"One", "Two"}));
    EXPECT_EQ(hxtest::readFile(strFile), written) << "the delete wrote the preference file";

    // The first of two: renumbered, nothing applied, the selector on the former second list.
    oDialog.setConfigDlg(QStringLiteral("one"));
    // Enabled by hand so that the click goes through whatever state the selection left the button
    // in. The lower-case "one" above still finds the entry "One".
    oDialog.m_pDeleteButton->setEnabled(true);
    oDialog.m_pDeleteButton->click();
    // The count stays at 2: the selector and the name field go to "Two", but no rearranging is
    // asked for.
    EXPECT_EQ(oRearranged.count(), 2);
    EXPECT_EQ(oDialog.m_pMeasurementTypesCB->currentText(), QStringLiteral("Two"));
    EXPECT_EQ(oDialog.m_pUserDefListNameTextEdit->text(), QStringLiteral("Two"));
    EXPECT_EQ(browsecolumns::savedNames(pUser), QStringList({"Two"}));
    // Entry 1 now holds the columns that were stored under number 2; names and column lists have
    // to move together.
    EXPECT_EQ(browsecolumns::listTextOfEntry(pUser, 1), QStringLiteral("17"));
    EXPECT_EQ(hxtest::readFile(strFile), written) << "the delete wrote the preference file";

    // The program's log-out writes the lists as they are now; the user chosen again at the log-in
    // prompt, and a session that reads the file, have the one list left under number 1.
    ASSERT_TRUE(apptest::logOutAndChoose(QStringLiteral("BCD")));
    ASSERT_EQ(CHXPreference::getActiveUserName(), QStringLiteral("BCD"));
    // The user is fetched again, because the log-out and new log-in can leave the earlier pointer
    // out of date.
    pUser = CHXPreference::getActiveUser();
    const QByteArray loggedOut = hxtest::readFile(strFile);
    EXPECT_TRUE(loggedOut.contains("*** User Saved Browse List:\t\r\nUser List Name 1:\tTwo\nList 1:\t17\n"))
        << loggedOut.toStdString();
    // Closing the gap must also drop the old highest number, or a stale second entry would come
    // back at the next load.
    EXPECT_FALSE(loggedOut.contains("User List Name 2")) << loggedOut.toStdString();
    EXPECT_FALSE(loggedOut.contains("\tOne\n") || loggedOut.contains("\tThree\n")) << loggedOut.toStdString();
    EXPECT_EQ(browsecolumns::savedNames(pUser), QStringList({"Two"}));
    {
        // A separate user object, filled from the file alone, shows that the result does not rest
        // on what is still in memory.
        CPLPreferenceUser oRead(QStringLiteral("BCD"), QString());
        ASSERT_EQ(oRead.loadData(strFile), HXS_NO_PROBLEM);
        EXPECT_EQ(browsecolumns::savedNames(&oRead), QStringList({"Two"}));
        EXPECT_EQ(browsecolumns::listTextOfEntry(&oRead, 1), QStringLiteral("17"));
    }

    // The only one: back to the default columns; gone from the file at the next log-out.
    oChosen.clear();
    oDialog.setConfigDlg(QStringLiteral("Two"));
    oDialog.m_pDeleteButton->setEnabled(true);
    oDialog.m_pDeleteButton->click();
    EXPECT_EQ(oRemoved.count(), 3);
    EXPECT_EQ(oChosen.count(), 1);
    // With no list left to fall back on, the dialog announces "Default" through this signal.
    EXPECT_EQ(oChosen.at(0).at(0).toString(), QStringLiteral("Default"));
    EXPECT_FALSE(oDialog.m_pDeleteButton->isEnabled());
    EXPECT_TRUE(browsecolumns::savedNames(pUser).isEmpty());
    // Compared with the bytes after the log-out, not with the first snapshot, since the log-out
    // rewrote the file.
    EXPECT_EQ(hxtest::readFile(strFile), loggedOut) << "the delete wrote the preference file";
    ASSERT_TRUE(apptest::logOutAndChoose(QStringLiteral("BCD")));
    // Number 1 is the lowest a list can have here, so its absence after the second log-out shows
    // that none was written.
    EXPECT_FALSE(hxtest::readFile(strFile).contains("User List Name 1"));
}
