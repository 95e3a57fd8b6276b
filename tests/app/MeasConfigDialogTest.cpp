// The "Configure Measurements" dialog opened from the ROI Measurements window: its modes, editing
// the selected columns, saving a list that the window then offers (also after a restart),
// deleting with renumbering, the name rules, and a failed write that changes nothing.

#include "AppTestSupport.h"
#include "MeasurementWindowSupport.h"

#include "measconfig/HXSGenConfigurationPalette.h"
#include "measurements/HXSMeasurementListFiles.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalSpy>

#include <algorithm>

namespace {

// Drives the configuration dialog through the real ROI window, with the list file in a folder made
// for the test's user. SetUp resets the global catalogue, activates the user and loads the window;
// open() then chooses a list and presses Configure. Edits travel from the dialog to the window by
// signals, and saving or deleting also changes the list file, so the tests compare the dialog's
// controls, the window's controls and the file. TearDown undoes the global state, since the active
// user and the catalogue outlive a test.
class MeasConfigDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRoiMeasurementCatalogue();
        m_folder = makeActiveMeasurementUser(QStringLiteral("MCD"));
        m_window = std::make_unique<TestWindow>();
        m_window->setMeasurementsDlg(QString());
        m_window->show();
    }
    void TearDown() override
    {
        // A test may end with the dialog still open, so it is closed while its window exists. The
        // user is deactivated before the folder goes, so that no active user points at a deleted
        // folder.
        if (CHXSGenConfigurationPalette* dialog = m_window->configurationDialog())
            dialog->close();
        m_window.reset();
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        QDir(m_folder).removeRecursively();
        resetRoiMeasurementCatalogue();
    }

    /// Shows \a type in the window as a user's choice would, then presses Configure.
    CHXSGenConfigurationPalette* open(const QString& type)
    {
        // QComboBox emits activated() for a user's choice, not for setCurrentIndex(), so the
        // window's slot is called by hand on the next line.
        m_window->m_pMeasurementsTypesCB->setCurrentIndex(m_window->m_pMeasurementsTypesCB->findText(type));
        m_window->onMeasurmentsTypesComboActivate(type);
        m_window->m_pConfigBtn->click();
        return m_window->configurationDialog();
    }

    // The tests read and write this file directly, which checks what is stored independently of
    // what the dialog shows.
    QString listFile() const { return m_folder + QStringLiteral("/ROIMeasurements.txt"); }

    QString m_folder;
    // Held by pointer so that a test can destroy the window and build another one for the same
    // user, as a restart would.
    std::unique_ptr<TestWindow> m_window;
};

} // namespace

// A predefined list can be viewed and used as the start of a customized one, but not renamed,
// updated or deleted; the enabled states below express that rule.
TEST_F(MeasConfigDialog, Open_OnAPredefinedList_ModesListsAndWindowSelectors)
{
    CHXSGenConfigurationPalette* dialog = open(QStringLiteral("Counts"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Configure Measurements");
    // Closing therefore destroys the dialog, and a pointer from open() must not be used after it.
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(dialog->m_pRetireListBox->isHidden());
    EXPECT_EQ(dialog->m_pSelectedLabel->text(), "Selected Items");

    // The dialog puts the unsaved entry first, ahead of the four predefined lists; the window
    // appends it as its last entry.
    EXPECT_EQ(items(dialog->m_pMeasurementTypesCB),
              QStringList({"Customized (Unsaved)", "Counts", "Radiance (Photons)", "Radiant Efficiency", "Efficiency"}));
    EXPECT_EQ(dialog->m_pMeasurementTypesCB->currentText(), "Counts");
    EXPECT_EQ(dialog->m_pUserDefListNameTextEdit->text(), "Counts");
    EXPECT_FALSE(dialog->m_pUserDefListNameTextEdit->isEnabled());
    EXPECT_EQ(dialog->m_pSaveButton->text(), "Update");
    EXPECT_FALSE(dialog->m_pSaveButton->isEnabled());
    EXPECT_FALSE(dialog->m_pDeleteButton->isEnabled());
    EXPECT_TRUE(dialog->m_pCustomizePB->isEnabled());
    EXPECT_TRUE(dialog->m_pCloseButton->isDefault());

    QStringList counts;
    for (int id = 14; id <= 18; ++id)
        counts << heading(id);
    EXPECT_EQ(items(dialog->m_pSelectListBox), counts);
    const QStringList available = items(dialog->m_pAvailableListBox);
    // A selected column leaves the available list, so one column cannot be added twice.
    EXPECT_FALSE(available.contains(heading(14)));
    EXPECT_TRUE(std::is_sorted(available.begin(), available.end(),
                               [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));

    // The window offers the unsaved choice once and locks its selectors while the dialog is open.
    EXPECT_EQ(m_window->m_pMeasurementsTypesCB->itemText(m_window->m_pMeasurementsTypesCB->count() - 1), "Customized (Unsaved)");
    EXPECT_FALSE(m_window->m_pMeasurementsTypesCB->isEnabled());
    EXPECT_FALSE(m_window->m_pROIDimensionsCB->isEnabled());
    // A second press must hand back the dialog already open, and must not append the unsaved entry
    // again.
    m_window->m_pConfigBtn->click();
    EXPECT_EQ(m_window->configurationDialog(), dialog);
    EXPECT_EQ(items(m_window->m_pMeasurementsTypesCB).count("Customized (Unsaved)"), 1);

    // Escape does not close it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent() delivers the key before it returns, so visibility can be checked at once without
    // running the event loop.
    QApplication::sendEvent(dialog, &escape);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MeasConfigDialog, CustomizeAddSaveClose_TheWindowShowsTheListAndARestartOffersIt)
{
    CHXSGenConfigurationPalette* dialog = open(QStringLiteral("Counts"));
    ASSERT_NE(dialog, nullptr);
    // The string form is matched at run time: a renamed signal would still compile, and the spy
    // would stay empty. The assertion on changes after Customize catches that.
    QSignalSpy changes(dialog, SIGNAL(userListSelectionChanged(QString, QString)));

    dialog->m_pCustomizePB->click();
    EXPECT_EQ(dialog->m_pMeasurementTypesCB->currentText(), "Customized (Unsaved)");
    EXPECT_EQ(dialog->m_pSaveButton->text(), "Save");
    EXPECT_FALSE(dialog->m_pCustomizePB->isEnabled());
    ASSERT_FALSE(changes.isEmpty());

    // Add the radiant-efficiency total: it lands at the end and reaches the window's table.
    const QList<QListWidgetItem*> found = dialog->m_pAvailableListBox->findItems(heading(24), Qt::MatchExactly);
    // Column 24 is outside the Counts columns 14 to 18, so it has to be in the available list,
    // exactly once.
    ASSERT_EQ(found.size(), 1);
    found.first()->setSelected(true);
    EXPECT_TRUE(dialog->m_pAddButton->isEnabled());
    dialog->m_pAddButton->click();
    EXPECT_EQ(items(dialog->m_pSelectListBox).last(), heading(24));
    // The window's table follows the edit before anything is saved.
    EXPECT_TRUE(visualHeaders(m_window->m_pROIMeasTW).contains(heading(24)));

    // Move it up one place.
    dialog->m_pSelectListBox->item(dialog->m_pSelectListBox->count() - 1)->setSelected(true);
    // The item is the last one, so it can move up but not down.
    ASSERT_TRUE(dialog->m_pMoveUpButton->isEnabled());
    EXPECT_FALSE(dialog->m_pMoveDownButton->isEnabled());
    dialog->m_pMoveUpButton->click();
    const QStringList selected = items(dialog->m_pSelectListBox);
    // Counts has five columns, so with the added one there are six: heading 24 moves from index 5
    // to index 4, which is size - 2.
    EXPECT_EQ(selected.at(selected.size() - 2), heading(24));

    dialog->m_pUserDefListNameTextEdit->setText(QStringLiteral("Mine"));
    EXPECT_EQ(dialog->m_pSaveButton->text(), "Save");
    EXPECT_TRUE(dialog->m_pSaveButton->isDefault());
    dialog->m_pSaveButton->click();
    EXPECT_EQ(dialog->m_pSaveButton->text(), "Update");
    EXPECT_EQ(m_window->m_pMeasurementsTypesCB->currentText(), "Mine");
    // Saved as "Mine" and looked up as "mine": list names are found regardless of letter case.
    const QList<int> ids = measlists::listIds(listFile(), QStringLiteral("mine"), giMaxMeasurementColums);
    ASSERT_EQ(ids.size(), selected.size());
    // The file keeps the order of the columns, not just which ones were chosen.
    EXPECT_EQ(ids.at(ids.size() - 2), 24);

    dialog->m_pCloseButton->click();
    // Deletion on close is deferred to the event loop, so the window's pointer becomes null a
    // little later than the click.
    EXPECT_TRUE(apptest::waitFor([&] { return m_window->configurationDialog() == nullptr; }));
    EXPECT_EQ(m_window->m_pMeasurementsTypesCB->currentText(), "Mine");
    // Closing takes the temporary entry away again and releases the selectors locked on opening.
    EXPECT_FALSE(items(m_window->m_pMeasurementsTypesCB).contains("Customized (Unsaved)"));
    EXPECT_TRUE(m_window->m_pMeasurementsTypesCB->isEnabled());
    EXPECT_TRUE(m_window->m_pClickAttributesCB->isEnabled());

    // A new window for the same user, as after a restart, offers the saved list.
    m_window->close();
    m_window = std::make_unique<TestWindow>();
    // The reset drops the columns loaded for the first window, so setMeasurementsDlg() has to load
    // them again, as at program start.
    resetRoiMeasurementCatalogue();
    m_window->setMeasurementsDlg(QString());
    EXPECT_TRUE(items(m_window->m_pMeasurementsTypesCB).contains("Mine"));
    EXPECT_EQ(m_window->m_pMeasurementsTypesCB->currentText(), "Mine");
    EXPECT_TRUE(visualHeaders(m_window->m_pROIMeasTW).contains(heading(24)));
}

TEST_F(MeasConfigDialog, Delete_RenumbersTheListsAndTellsTheWindow)
{
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        ASSERT_EQ(measlists::addUserList(listFile(), QString::fromLatin1(name), {14, 20}).status, HXS_NO_PROBLEM);
    // The three lists were written to the file after SetUp had loaded the window, so it has to
    // load again before "Beta" can be chosen.
    m_window->setMeasurementsDlg(QString());
    CHXSGenConfigurationPalette* dialog = open(QStringLiteral("Beta"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->m_pDeleteButton->isEnabled());
    EXPECT_EQ(dialog->m_pUserDefListNameTextEdit->text(), "Beta");
    EXPECT_EQ(items(dialog->m_pSelectListBox), QStringList({heading(14), heading(20)}));

    dialog->m_pDeleteButton->click();
    // Gamma moves up into the place Beta left, and the predefined lists keep their places at the
    // front.
    EXPECT_EQ(measlists::listNames(listFile()),
              QStringList({"Counts", "Radiance (Photons)", "Radiant Efficiency", "Efficiency", "Alpha", "Gamma"}));
    EXPECT_FALSE(items(m_window->m_pMeasurementsTypesCB).contains("Beta"));
    // The selection goes to the entry before the deleted one: Beta stood behind Alpha.
    EXPECT_EQ(dialog->m_pMeasurementTypesCB->currentText(), "Alpha");
}

TEST_F(MeasConfigDialog, NameChecks_RefusedNamesWarnAndClearTheField)
{
    CHXSGenConfigurationPalette* dialog = open(QStringLiteral("Counts"));
    ASSERT_NE(dialog, nullptr);
    // The result is true when the name is refused. No message box is answered here, because an
    // empty name is refused without one.
    EXPECT_TRUE(dialog->performUserNameChecks(QString()));

    // The cases sit on both sides of each rule: 31 characters are refused and 30 accepted,
    // predefined names are refused in any letter case, and accented Latin letters can be stored
    // while the three-byte characters cannot.
    const struct {
        QString name;
        const char* message; // empty: accepted
    } cases[] = {
        {"a/b", "cannot contain"},
        {"a\\b", "cannot contain"},
        {QString(31, QLatin1Char('x')), "longer than 30"},
        {"COUNTS", "List name cannot be \"COUNTS\"."},
        {"customized (unsaved)", "List name cannot be"},
        {QString::fromUtf8("\xE5\xAE\x9E\xE9\xAA\x8C"), "cannot be stored"},
        {QString(30, QLatin1Char('x')), ""},
        {QString::fromUtf8("Souris \xC3\xA9t\xC3\xA9"), ""},
    };
    for (const auto& c : cases) {
        // The field is filled first, so that finding it empty afterwards proves the refusal
        // cleared it.
        dialog->m_pUserDefListNameTextEdit->setText(c.name);
        QString text;
        // The answer is arranged before the call, since the modal box blocks until it is closed.
        // Accepted names arrange none, because no box is expected for them.
        if (*c.message)
            apptest::answerNextMessageBox(0, &text);
        EXPECT_EQ(dialog->performUserNameChecks(c.name), *c.message != 0) << c.name.toStdString();
        if (*c.message) {
            EXPECT_TRUE(text.contains(QLatin1String(c.message))) << text.toStdString();
            EXPECT_TRUE(dialog->m_pUserDefListNameTextEdit->text().isEmpty());
        }
    }
}

// The form makes its columns from the selected list to the available one: the two buttons
// outside the set tab order, Customize and Sort, are reached in that order.
TEST_F(MeasConfigDialog, Form_CustomizeBeforeSortInTheFocusChain)
{
    CHXSGenConfigurationPalette* dialog = open(QStringLiteral("Counts"));
    ASSERT_NE(dialog, nullptr);
    QList<QWidget*> chain;
    // The focus chain is a ring, so the walk ends when it comes back to the dialog.
    for (QWidget* pWidget = dialog->nextInFocusChain(); pWidget && pWidget != dialog; pWidget = pWidget->nextInFocusChain())
        chain << pWidget;
    const int nCustomize = chain.indexOf(dialog->m_pCustomizePB);
    const int nSort = chain.indexOf(dialog->m_pSortListButton);
    // indexOf() gives -1 for a missing widget, and -1 would pass the "less than" check below; both
    // positions are therefore checked first.
    ASSERT_GE(nCustomize, 0);
    ASSERT_GE(nSort, 0);
    EXPECT_LT(nCustomize, nSort);
}

// The empty-name and '#' warnings of Save carry the single button "&OK".
TEST_F(MeasConfigDialog, Save_NameWarnings_OneOKButton)
{
    CHXSGenConfigurationPalette* dialog = open(QStringLiteral("Counts"));
    ASSERT_NE(dialog, nullptr);
    dialog->m_pCustomizePB->click();
    // Three blanks count as an empty name, so they must bring up a warning just as the '#' does.
    for (const char* pszName : {"   ", "a#b"}) {
        dialog->m_pUserDefListNameTextEdit->setText(QString::fromLatin1(pszName));
        QStringList buttons;
        // The callback runs while onUserDefinedListSave() is blocked inside its message box, so it
        // has to be registered before that call.
        apptest::whenModalShown([&buttons](QWidget* pWidget) {
            auto* pBox = qobject_cast<QMessageBox*>(pWidget);
            if (!pBox)
                return;
            for (QAbstractButton* pButton : pBox->buttons())
                buttons << pButton->text();
            // Clicking closes the box and lets the save call return. The texts are collected
            // before this, while the box is still open.
            if (!pBox->buttons().isEmpty())
                pBox->buttons().first()->click();
        });
        dialog->onUserDefinedListSave();
        // Comparing the whole list fails for a second button and also when no box appeared, since
        // the list is then empty.
        EXPECT_EQ(buttons, QStringList{QStringLiteral("&OK")}) << pszName;
    }
}

// Updating the selected list under its own name typed in another letter case keeps the stored
// name as it was; only another list's update stores the typed name.
TEST_F(MeasConfigDialog, Update_SelectedListTypedInOtherCase_StoredNameKept)
{
    ASSERT_EQ(measlists::addUserList(listFile(), QStringLiteral("MyList"), {14, 20}).status, HXS_NO_PROBLEM);
    m_window->setMeasurementsDlg(QString());
    CHXSGenConfigurationPalette* dialog = open(QStringLiteral("MyList"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->m_pMeasurementTypesCB->currentText(), "MyList");
    dialog->updateUserList(QStringLiteral("mylist"));
    // contains() compares letter case, so the two checks tell the stored "MyList" from the typed
    // "mylist".
    EXPECT_TRUE(measlists::listNames(listFile()).contains("MyList"));
    EXPECT_FALSE(measlists::listNames(listFile()).contains("mylist"));
}

// Deleting while the list file has gone still takes the list out of the dialog and the window.
TEST_F(MeasConfigDialog, Delete_ListFileGone_ListLeavesTheDialogAndTheWindow)
{
    for (const char* name : {"Alpha", "Beta"})
        ASSERT_EQ(measlists::addUserList(listFile(), QString::fromLatin1(name), {14, 20}).status, HXS_NO_PROBLEM);
    m_window->setMeasurementsDlg(QString());
    CHXSGenConfigurationPalette* dialog = open(QStringLiteral("Beta"));
    ASSERT_NE(dialog, nullptr);
    // The file goes after the dialog has read it, so the dialog still offers Beta while the
    // deletion finds nothing on disk.
    ASSERT_TRUE(QFile::remove(listFile()));
    QSignalSpy removed(dialog, SIGNAL(removeUserList(QString)));
    dialog->m_pDeleteButton->click();
    // The window learns of the deletion through this signal, so it has to be sent even though the
    // file could not be changed.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(dialog->m_pMeasurementTypesCB->findText("Beta"), -1);
    EXPECT_EQ(dialog->m_pMeasurementTypesCB->currentText(), "Alpha");
    EXPECT_FALSE(items(m_window->m_pMeasurementsTypesCB).contains("Beta"));
}

TEST_F(MeasConfigDialog, Save_ListFileNotReadable_NothingAnnounced)
{
    // A folder where the list file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QFile::remove(listFile()));
    // The window loaded its lists in SetUp, before this swap, so Counts can still be opened.
    ASSERT_TRUE(QDir().mkdir(listFile()));
    CHXSGenConfigurationPalette* dialog = open(QStringLiteral("Counts"));
    ASSERT_NE(dialog, nullptr);
    dialog->m_pCustomizePB->click();
    QSignalSpy added(dialog, SIGNAL(addNewUserList(QString)));
    dialog->m_pUserDefListNameTextEdit->setText(QStringLiteral("Mine"));
    QString text;
    apptest::answerNextMessageBox(0, &text);
    // Capturing starts just before the click, so the single error expected below comes from the
    // save and not from opening the dialog.
    apptest::LogCapture log;
    dialog->m_pSaveButton->click();
    EXPECT_TRUE(text.contains(QLatin1String("could not be saved"))) << text.toStdString();
    // "See log for details": the log names the list and the file.
    const QStringList errors = log.messages(QStringLiteral("Error"));
    ASSERT_EQ(errors.size(), 1) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Saving the list Mine into ") + listFile())) << errors.first().toStdString();
    EXPECT_TRUE(added.isEmpty());
    // A successful save would have turned the button to "Update"; staying at "Save" leaves the
    // list unsaved, and the user can try again.
    EXPECT_EQ(dialog->m_pSaveButton->text(), "Save");
    EXPECT_FALSE(items(m_window->m_pMeasurementsTypesCB).contains("Mine"));
    // The failed save must leave what stands at the path as it was.
    EXPECT_TRUE(QFileInfo(listFile()).isDir());
}
