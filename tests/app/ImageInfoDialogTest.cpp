// Edit > Image Labels on acquisitions and sequences opened in the program: the dialog shows the
// record's user, label set, values and ticks; OK writes the edits into the record (and into every
// acquisition of the sequence with "Apply To Sequence"), Save writes them to disk and the reopened
// acquisition shows them; presets of label values live in "PresetImageLabels.txt" for everyone.

#include "dialogs/CHXSImageInfoDialog.h"
#include "ui_CHXSImageInfoDialog.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "MeasurementWindowSupport.h"
#include "ProgramWindowsTest.h"
#include "SequenceProgramSupport.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Tests the text rules behind the dialog without opening it: how a long value is shortened for a
// menu, how the list of displayed labels is split and joined, and which labels count as comments.
TEST(ImageInfoRules, MenuTextSplitAndDisplayedList_FollowTheirRules)
{
    // A value of 20 characters is kept whole; one of 25 is cut to its first 20 and gets "...". A
    // "+" or a line break ends the text earlier, whichever comes first: "line one\nline+two" stops
    // at the line break and gives "line one...".
    const struct {
        QString value, text;
    } menu[] = {
        {QStringLiteral("Twenty characters ok"), QStringLiteral("Twenty characters ok")},
        {QStringLiteral("Twenty-five characters!!!"), QStringLiteral("Twenty-five characte...")},
        {QStringLiteral("first+second"), QStringLiteral("first...")},
        {QStringLiteral("line one\nline+two"), QStringLiteral("line one...")},
        {QString(), QString()},
    };
    for (const auto& c : menu)
        EXPECT_EQ(hxapp::imageLabelMenuText(c.value), c.text) << c.value.toStdString();

    EXPECT_EQ(hxapp::splitDisplayedKeys(QStringLiteral("User;Group"), 5),
              (QStringList{QStringLiteral("User"), QStringLiteral("Group")}))
        << "a text without a final ';' still counts its last name";
    // The number is an upper limit on the names taken: with 2, the third name "C" is dropped,
    // while the 5 above does not pad the list.
    EXPECT_EQ(hxapp::splitDisplayedKeys(QStringLiteral("A;B;C;"), 2), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(hxapp::splitDisplayedKeys(QString(), 3).isEmpty());
    // Every ticked name is followed by ";", the last one too, so User and View give "User;View;"
    // and the unticked Group leaves no gap.
    EXPECT_EQ(hxapp::displayedKeyText({QStringLiteral("User"), QStringLiteral("Group"), QStringLiteral("View")},
                                      {true, false, true}),
              QStringLiteral("User;View;"));
    EXPECT_TRUE(hxapp::displayedKeyText({QStringLiteral("User")}, {false}).isEmpty());
    // The name is compared without regard to case, but only the two comment labels match; a third
    // one is treated as an ordinary label.
    EXPECT_TRUE(hxapp::isCommentLabelKey(QStringLiteral("comment2")));
    EXPECT_FALSE(hxapp::isCommentLabelKey(QStringLiteral("Comment3")));
}

// Opens generated acquisitions in the running program and drives the dialog as the Edit menu does.
// The dialog, the logged-on user and the preset file outlive a single test, so SetUp and TearDown
// bring them back to a known state.
class ImageInfoDialog : public apptest::ProgramWindowsTest {
protected:
    void SetUp() override
    {
        apptest::ProgramWindowsTest::SetUp();
        // The user the generated acquisitions are filed under is logged on.
        makeActiveMeasurementUser(QStringLiteral("ABC"));
        // Presets left behind by an interrupted run would change the names and numbers that the
        // preset test expects.
        QFile::remove(presetFile());
    }
    void TearDown() override
    {
        // A test that stopped at a failed ASSERT may leave the modal dialog open, where it would
        // block the windows of the next test. It is hidden before the data windows are dealt with.
        if (CHXSImageInfoDialog* pDialog = dialog())
            pDialog->hide();
        apptest::discardSequenceChanges();
        apptest::ProgramWindowsTest::TearDown();
        // The user is logged off only after the base class has finished, so the program's windows
        // are taken down with the same user they were opened under.
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        QFile::remove(presetFile());
    }

    static CHXSImageInfoDialog* dialog() { return getApp()->getMainMenu()->getImageInfoDlg(); }
    static QString presetFile() { return CHXPreference::getUserProfileDirPath() + QStringLiteral("/PresetImageLabels.txt"); }

    /// Opens a generated acquisition and makes its window the active data window.
    CHXSImageWindow* open(const QString& strClick, const QString& strComment = QString())
    {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 16;
        const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
        if (!strComment.isEmpty()) {
            QByteArray text = hxtest::readFile(folder + QStringLiteral("/ClickInfo.txt"));
            // The replacement relies on the generated record holding exactly this tab-separated
            // line. If the text differs, nothing is replaced and the acquisition keeps its
            // generated comment.
            text.replace("Comment1:\tLuminescent", "Comment1:\t" + strComment.toUtf8());
            // The file object ends with this block, which closes the file and writes out its
            // buffer before loadFile() reads it.
            QFile record(folder + QStringLiteral("/ClickInfo.txt"));
            if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate) || record.write(text) != text.size())
                return nullptr;
        }
        // Kept so that a test can reopen the same acquisition from disk after closing its window.
        m_strFolder = folder;
        if (getApp()->getMainMenu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr) != HXS_NO_PROBLEM)
            return nullptr;
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
        if (pWindow)
            getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
        QApplication::processEvents();
        return pWindow;
    }

    /// Edit > Image Labels, as the menu entry runs it; the shown dialog or null.
    static CHXSImageInfoDialog* openLabels()
    {
        QAction* pEntry = CHXUtilityFns::getAction(QStringLiteral("Image Labels"));
        // Runs the slot that renews the entries when the menu opens. Without it isEnabled() would
        // tell the state from before the data window was made active.
        QMetaObject::invokeMethod(getApp()->getMainMenu(), "onShowEditMenu", Qt::DirectConnection);
        if (!pEntry || !pEntry->isEnabled())
            return nullptr;
        pEntry->trigger();
        CHXSImageInfoDialog* pDialog = dialog();
        if (!pDialog || !apptest::waitFor([pDialog] { return pDialog->isVisible(); }, 5000))
            return nullptr;
        return pDialog;
    }

    // Finds a label by its exact name. The index holds for labelCheckBoxes() and labelWidgets()
    // alike, since both lists have one element per label in the same order. Returns -1 for an
    // unknown name, which must not be passed on to at().
    static int row(CHXSImageInfoDialog* pDialog, const QString& strKey)
    {
        const QList<CHXSCheckBox*> lstBoxes = pDialog->labelCheckBoxes();
        for (int i = 0; i < lstBoxes.size(); ++i) {
            if (lstBoxes.at(i)->text() == strKey)
                return i;
        }
        return -1;
    }

    // Reads a raw value from the analyzed record, the one that OK writes to. A missing section
    // gives an empty text just as an empty value does, so a test for emptiness cannot tell the two
    // apart.
    static QString stored(CHXSDataset* pDataset, const char* pszSection, const char* pszKey)
    {
        CPLSection* pSection = (*pDataset->getAnalyzedClickInfo())[QString::fromLatin1(pszSection)];
        QString strValue;
        if (pSection)
            pSection->getRawValue(QString::fromLatin1(pszKey), &strValue);
        return strValue;
    }

    QString m_strFolder;
};

// The whole road: the entry is enabled, the dialog shows the record, an edit and a tick go into the
// record with OK, Save writes them and the reopened acquisition shows them in the dialog again.
TEST_F(ImageInfoDialog, EditedLabels_WrittenSavedAndShownAgain)
{
    const QString click = QStringLiteral("LBLDLG00000000001");
    CHXSImageWindow* pWindow = open(click);
    ASSERT_NE(pWindow, nullptr);
    CHXSImageInfoDialog* pDialog = openLabels();
    ASSERT_NE(pDialog, nullptr) << "Edit > Image Labels did not open the dialog";
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Edit Image Labels "));
    EXPECT_TRUE(pDialog->isModal());
    Ui::CHXSImageInfoDialog* pForm = pDialog->form();
    EXPECT_EQ(pForm->m_pUserIDCombo->currentText(), QStringLiteral("ABC"));
    EXPECT_EQ(pForm->m_pLabelSetText->text(), QStringLiteral("Helvix Universal"));
    ASSERT_EQ(pDialog->labelCheckBoxes().size(), 16);
    // The rows are found by name, so the test depends on the labels being there but not on their
    // order.
    const int comment = row(pDialog, QStringLiteral("Comment1"));
    const int group = row(pDialog, QStringLiteral("Group"));
    ASSERT_GE(comment, 0);
    ASSERT_GE(group, 0);
    auto* pComment = qobject_cast<QTextEdit*>(pDialog->labelWidgets().at(comment));
    ASSERT_NE(pComment, nullptr);
    EXPECT_EQ(pComment->toPlainText(), QStringLiteral("Luminescent"));
    auto* pGroup = qobject_cast<QComboBox*>(pDialog->labelWidgets().at(group));
    ASSERT_NE(pGroup, nullptr);
    EXPECT_TRUE(pGroup->isEditable());

    // Comment values keep line breaks as "+" in the record.
    pComment->setPlainText(QStringLiteral("left flank\nday 3"));
    pGroup->setEditText(QStringLiteral("Cohort B"));
    pDialog->labelCheckBoxes().at(group)->setChecked(true);
    CHXSDataset* pDataset = pWindow->getDataset();
    // Clears the flag after loading, so that finding it set later can only come from the OK click.
    pDataset->setModified(false);
    // A real mouse click on the button also tests that the button is connected, which a direct
    // call of onOK() would not.
    QTest::mouseClick(pForm->m_pOKButton, Qt::LeftButton);
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_FALSE(pDialog->isDialogInSession());
    EXPECT_TRUE(pDataset->isModified());
    EXPECT_EQ(stored(pDataset, "User Label Name Set", "Group"), QStringLiteral("Cohort B"));
    // The line break typed into the box is stored as "+", so the value stays on one line of the
    // record.
    EXPECT_EQ(stored(pDataset, "User Label Name Set", "Comment1"), QStringLiteral("left flank+day 3"));
    EXPECT_EQ(stored(pDataset, "User Input", "User ID"), QStringLiteral("ABC"));
    EXPECT_TRUE(stored(pDataset, "User Input", "Displayed Key Choices").contains(QStringLiteral("Group;")));

    // Calls the slot by its name; invokeMethod() returns false when there is no such slot, which
    // the ASSERT turns into a failure instead of a save that silently never ran.
    ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "save", Qt::DirectConnection));
    EXPECT_FALSE(pDataset->isModified());
    apptest::closeAllDataWindows();
    // The edit is written to AnalyzedClickInfo.txt. The acquisition is still opened through
    // ClickInfo.txt below, so loading has to pick up the analyzed record beside it.
    EXPECT_TRUE(hxtest::readFile(m_strFolder + QStringLiteral("/AnalyzedClickInfo.txt")).contains("Cohort B"));

    // The dataset must be gone from memory, or the labels shown afterwards might come from there
    // and say nothing about the files.
    ASSERT_EQ(CHXSDataset::getDataset(click), nullptr);
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(m_strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
              HXS_NO_PROBLEM);
    getApp()->getWorkSpace()->setActiveChildWindow(CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(click)));
    pDialog = openLabels();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(qobject_cast<QComboBox*>(pDialog->labelWidgets().at(row(pDialog, QStringLiteral("Group"))))->currentText(),
              QStringLiteral("Cohort B"));
    EXPECT_TRUE(pDialog->labelCheckBoxes().at(row(pDialog, QStringLiteral("Group")))->isChecked());
    // The stored "left flank+day 3" has to be turned back into two lines on the way into the box.
    EXPECT_EQ(qobject_cast<QTextEdit*>(pDialog->labelWidgets().at(row(pDialog, QStringLiteral("Comment1"))))->toPlainText(),
              QStringLiteral("left flank\nday 3"));
    pDialog->onCancel();
}

// Labels never edited survive the road open, save, open again, save: the reopened acquisition
// still shows the labels its record was acquired with.
TEST_F(ImageInfoDialog, NeverEdited_SaveReopenSave_AcquiredLabelsShownAgain)
{
    const QString click = QStringLiteral("LBLDLG00000000009");
    ASSERT_NE(open(click), nullptr);
    // Round 0 saves the acquisition opened above; round 1 first loads it from the files that round
    // 0 wrote.
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        if (nRound > 0) {
            ASSERT_EQ(getApp()->getMainMenu()->loadFile(m_strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr),
                      HXS_NO_PROBLEM);
            getApp()->getWorkSpace()->setActiveChildWindow(CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(click)));
        }
        CHXSDataset* pDataset = CHXSDataset::getDataset(click);
        ASSERT_NE(pDataset, nullptr);
        // Nothing has been edited, so the dataset is marked by hand to give the save something to
        // write.
        pDataset->setModified(true);
        ASSERT_TRUE(QMetaObject::invokeMethod(getApp()->getMainMenu(), "save", Qt::DirectConnection));
        EXPECT_FALSE(pDataset->isModified());
        apptest::closeAllDataWindows();
        // Checked in both rounds, so each load starts from disk and not from a dataset still in
        // memory.
        ASSERT_EQ(CHXSDataset::getDataset(click), nullptr);
    }
    ASSERT_EQ(getApp()->getMainMenu()->loadFile(m_strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    getApp()->getWorkSpace()->setActiveChildWindow(CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(click)));
    CHXSImageInfoDialog* pDialog = openLabels();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->form()->m_pUserIDCombo->currentText(), QStringLiteral("ABC"));
    const int comment = row(pDialog, QStringLiteral("Comment1"));
    const int experiment = row(pDialog, QStringLiteral("Experiment"));
    ASSERT_GE(comment, 0);
    ASSERT_GE(experiment, 0);
    EXPECT_EQ(qobject_cast<QTextEdit*>(pDialog->labelWidgets().at(comment))->toPlainText(), QStringLiteral("Luminescent"));
    EXPECT_EQ(qobject_cast<QComboBox*>(pDialog->labelWidgets().at(experiment))->currentText(), QStringLiteral("Generated sample"));
    pDialog->onCancel();
}

// OK without a change writes nothing and marks nothing; Escape and the close box act as Cancel;
// a dialog shown while its result is Rejected closes itself.
TEST_F(ImageInfoDialog, UnchangedOkEscapeAndRejectedShow_WriteNothing)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("LBLDLG00000000002"));
    ASSERT_NE(pWindow, nullptr);
    CHXSDataset* pDataset = pWindow->getDataset();
    pDataset->setModified(false);
    CHXSImageInfoDialog* pDialog = openLabels();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_FALSE(pDialog->isImageInfoChanged());
    pDialog->onOK();
    EXPECT_FALSE(pDataset->isModified()) << "nothing changed, nothing is written";

    pDialog = openLabels();
    ASSERT_NE(pDialog, nullptr);
    qobject_cast<QComboBox*>(pDialog->labelWidgets().at(row(pDialog, QStringLiteral("Group"))))
        ->setEditText(QStringLiteral("never kept"));
    // Makes sure the edit was noticed before Escape is pressed; otherwise an unchanged record
    // would not show that the edit had been thrown away.
    EXPECT_TRUE(pDialog->isImageInfoChanged());
    QTest::keyClick(pDialog, Qt::Key_Escape);
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_FALSE(pDialog->isDialogInSession());
    EXPECT_FALSE(pDataset->isModified());
    // The generated record has no group, so an empty value means that "never kept" did not get
    // through.
    EXPECT_TRUE(stored(pDataset, "User Label Name Set", "Group").isEmpty());

    // Sets up the state by hand: the result is put to Rejected before the dialog is shown, and the
    // dialog has to notice this itself.
    pDialog->setResult(QDialog::Rejected);
    pDialog->show();
    // The dialog may close only after show() has returned, so the test waits for up to 2 seconds
    // while events are processed.
    EXPECT_TRUE(apptest::waitFor([pDialog] { return !pDialog->isVisible(); }, 2000))
        << "a dialog shown while rejected closes again";
}

// A label differing only in letter case is no change; another user differing only in case is a
// change that keeps the record's "User Input"; a stored value that is not remembered is offered.
TEST_F(ImageInfoDialog, CaseRules_ChangeTestAndUserInputKept)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("LBLDLG00000000003"));
    ASSERT_NE(pWindow, nullptr);
    CHXSDataset* pDataset = pWindow->getDataset();
    CPLSection* pInput = (*pDataset->getClickInfo())[QStringLiteral("User Input")];
    ASSERT_NE(pInput, nullptr);
    // A key the dialog knows nothing about serves as a marker: if OK emptied the section before
    // writing, it would be missing afterwards.
    pInput->addKeyValue(QStringLiteral("Extra"), QStringLiteral("kept"));
    CHXSImageInfoDialog* pDialog = openLabels();
    ASSERT_NE(pDialog, nullptr);
    const int experiment = row(pDialog, QStringLiteral("Experiment"));
    auto* pExperiment = qobject_cast<QComboBox*>(pDialog->labelWidgets().at(experiment));
    ASSERT_NE(pExperiment, nullptr);
    EXPECT_EQ(pExperiment->currentText(), QStringLiteral("Generated sample"))
        << "the stored value is offered even though the user never typed it";
    // Differs from "Generated sample" in case only, so the dialog must still report no change. The
    // check has to come before the user ID is altered, which counts as a change by itself.
    pExperiment->setEditText(QStringLiteral("GENERATED SAMPLE"));
    EXPECT_FALSE(pDialog->isImageInfoChanged());

    QComboBox* pUsers = pDialog->form()->m_pUserIDCombo;
    // Renames the selected entry instead of choosing another one, so the current index stays the
    // same and only the text differs.
    pUsers->setItemText(pUsers->currentIndex(), QStringLiteral("abc"));
    EXPECT_TRUE(pDialog->isImageInfoChanged()) << "the user ID is compared exactly";
    pDialog->onOK();
    EXPECT_EQ(stored(pDataset, "User Input", "User ID"), QStringLiteral("abc"));
    EXPECT_EQ(stored(pDataset, "User Input", "Extra"), QStringLiteral("kept"))
        << "a user ID differing only in case does not clear the user input";
}

// A click filed under an ID that is no user here is shown under that ID, with its own set.
TEST_F(ImageInfoDialog, ClickOfUnknownUser_ListedAsExtraUser)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("LBLDLG00000000004"));
    ASSERT_NE(pWindow, nullptr);
    CPLSection* pInput = (*pWindow->getDataset()->getClickInfo())[QStringLiteral("User Input")];
    ASSERT_NE(pInput, nullptr);
    // Set before the dialog opens, because the list of users is filled and the user chosen at that
    // point.
    pInput->addKeyValue(QStringLiteral("User ID"), QStringLiteral("ZQW"));
    CHXSImageInfoDialog* pDialog = openLabels();
    ASSERT_NE(pDialog, nullptr);
    QComboBox* pUsers = pDialog->form()->m_pUserIDCombo;
    EXPECT_EQ(pUsers->itemText(pUsers->count() - 1), QStringLiteral("ZQW"));
    // The added entry stands last and is the selected one, so OK would keep the acquisition under
    // its own ID and not move it to the logged-on user.
    EXPECT_EQ(pUsers->currentIndex(), pUsers->count() - 1);
    EXPECT_EQ(pDialog->labelCheckBoxes().size(), 16);
    pDialog->onCancel();
}

// Comment rows: a stored "+" shows as a line break; the remembered comment's menu entry stops at
// the "+" and puts the whole text back, marking the labels as changed for the presets.
TEST_F(ImageInfoDialog, CommentMenu_ShowsShortTextAndSetsWholeComment)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("LBLDLG00000000005"), QStringLiteral("first line+second line"));
    ASSERT_NE(pWindow, nullptr);
    CHXSImageInfoDialog* pDialog = openLabels();
    ASSERT_NE(pDialog, nullptr);
    auto* pComment = qobject_cast<QTextEdit*>(pDialog->labelWidgets().at(row(pDialog, QStringLiteral("Comment1"))));
    ASSERT_NE(pComment, nullptr);
    EXPECT_EQ(pComment->toPlainText(), QStringLiteral("first line\nsecond line"));
    // One menu button for each of the two comment labels; the other labels have none.
    EXPECT_EQ(pDialog->commentButtons().size(), 2);
    const QList<QAction*> lstActions = pDialog->commentsMenu(1)->actions();
    ASSERT_EQ(lstActions.size(), 1);
    EXPECT_EQ(lstActions.first()->text(), QStringLiteral("first line..."));
    // The box is emptied first and the flag cleared second. Emptying is an edit too, and in the
    // other order it would leave the flag set before the menu entry is used.
    pComment->clear();
    pDialog->presetLabelsControl()->setResultModifiedFlag(false);
    lstActions.first()->trigger();
    EXPECT_EQ(pComment->toPlainText(), QStringLiteral("first line\nsecond line"));
    // The flag was cleared just before, so the enabled Save button is the work of the menu entry
    // alone.
    EXPECT_TRUE(pDialog->form()->m_pSaveLabelName->isEnabled()) << "the edited labels can be saved as a preset";
    pDialog->onCancel();
}

// "Apply To Sequence" writes the labels into every acquisition of the sequence.
TEST_F(ImageInfoDialog, ApplyToSequence_EveryAcquisitionWritten)
{
    QList<hxacqgen::AcquisitionSpec> lstSpecs;
    for (const char* pszClick : {"LBLSEQ00000000001", "LBLSEQ00000000002", "LBLSEQ00000000003"}) {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QString::fromLatin1(pszClick);
        spec.nSize = 16;
        lstSpecs.append(spec);
    }
    const QString folder = hxacqgen::writeSequence(m_oDir.path(), QStringLiteral("LabelSeq"), lstSpecs);
    CHXSSequenceWindow* pWindow = apptest::openSequenceWindow(folder + QStringLiteral("/SequenceInfo.txt"));
    ASSERT_NE(pWindow, nullptr);
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    ASSERT_EQ(pSequence->getDatasets().size(), 3);
    // All three flags are cleared, so each one found set later shows that its own dataset was
    // written.
    for (CHXSDataset* pDataset : pSequence->getDatasets())
        pDataset->setModified(false);
    CHXSImageInfoDialog* pDialog = openLabels();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->form()->m_pApplyToSeqCheck->isChecked()) << "a sequence window ticks Apply To Sequence";
    qobject_cast<QComboBox*>(pDialog->labelWidgets().at(row(pDialog, QStringLiteral("Treatment"))))
        ->setEditText(QStringLiteral("Drug X"));
    pDialog->onOK();
    for (CHXSDataset* pDataset : pSequence->getDatasets()) {
        // The click number is added to the message because the loop would otherwise not tell which
        // of the three acquisitions was left out.
        EXPECT_TRUE(pDataset->isModified()) << pDataset->getClickNumber().toStdString();
        EXPECT_EQ(stored(pDataset, "User Label Name Set", "Treatment"), QStringLiteral("Drug X"))
            << pDataset->getClickNumber().toStdString();
    }
}

// Records without the label-set section, and a missing click number: nothing is shown.
TEST_F(ImageInfoDialog, RecordWithoutLabels_DialogNotShown)
{
    const QString click = QStringLiteral("LBLDLG00000000006");
    CHXSImageWindow* pWindow = open(click);
    ASSERT_NE(pWindow, nullptr);
    CHXSDataset* pDataset = pWindow->getDataset();
    // Taken out of both records, so the labels cannot be found in one of them when the other has
    // none.
    for (CPLClickInfo* pRecord : {pDataset->getClickInfo(), pDataset->getAnalyzedClickInfo()})
        pRecord->removeSection(QStringLiteral("User Label Name Set"));
    // Called directly and not through openLabels(), which would wait out its 5 seconds for a
    // dialog that must not come.
    getApp()->getMainMenu()->imageInfo();
    CHXSImageInfoDialog* pDialog = dialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->initDialog(click), HXS_SECTION_NOT_FOUND);
    EXPECT_EQ(pDialog->initDialog(QString()), HXS_INVALID_POINTER);
    // Lets events run for a moment, so that a dialog shown with a delay would be caught by the
    // checks below.
    QTest::qWait(50);
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_FALSE(pDialog->isDialogInSession());
}

// Presets: a fresh installation offers "LABELS_1"; Save writes "LABELS 1"; a value with '#'
// comes back whole; No to the overwrite question leaves the file as it was; after deleting the
// second of three presets, a new one takes key "LABELS 2" at the end of the file.
TEST_F(ImageInfoDialog, Presets_SavedLoadedOverwrittenAndDeleted)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("LBLDLG00000000007"));
    ASSERT_NE(pWindow, nullptr);
    CHXSImageInfoDialog* pDialog = openLabels();
    ASSERT_NE(pDialog, nullptr);
    Ui::CHXSImageInfoDialog* pForm = pDialog->form();
    QComboBox* pNames = pForm->m_pPresetLabelNamesCombo;
    pDialog->populateSavedPresetLabelSettings();
    ASSERT_EQ(pNames->count(), 1);
    // The list marks a name not yet saved with "(new)", while the edit field holds the bare name
    // that will be stored.
    EXPECT_EQ(pNames->itemText(0), QStringLiteral("LABELS_1(new)"));
    EXPECT_EQ(pNames->currentText(), QStringLiteral("LABELS_1"));

    auto* pGroup = qobject_cast<QComboBox*>(pDialog->labelWidgets().at(row(pDialog, QStringLiteral("Group"))));
    ASSERT_NE(pGroup, nullptr);
    // The "#" is there to show that it is kept as part of the value and does not cut the text off
    // at "Cage ".
    pGroup->setEditText(QStringLiteral("Cage #3"));
    pDialog->labelCheckBoxes().at(row(pDialog, QStringLiteral("Group")))->setChecked(true);
    pDialog->onClickSave();
    // Kept as raw bytes, so that the file can later be compared as a whole and not just searched
    // for a name.
    const QByteArray first = hxtest::readFile(presetFile());
    EXPECT_TRUE(first.contains("LABELS 1")) << first.constData();
    EXPECT_EQ(pNames->currentText(), QStringLiteral("LABELS_1"));
    EXPECT_TRUE(pForm->m_pAddLabelName->isEnabled());
    EXPECT_FALSE(pForm->m_pSaveLabelName->isEnabled());

    // Text and tick are both undone, so that Load has to bring back each of them.
    pGroup->setEditText(QString());
    pDialog->labelCheckBoxes().at(row(pDialog, QStringLiteral("Group")))->setChecked(false);
    pDialog->onClickLoad();
    EXPECT_EQ(pGroup->currentText(), QStringLiteral("Cage #3"));
    EXPECT_TRUE(pDialog->labelCheckBoxes().at(row(pDialog, QStringLiteral("Group")))->isChecked());

    // Saving under the name picked from the list asks; No keeps the file.
    pGroup->setEditText(QStringLiteral("other"));
    // The answer has to be arranged before the call, because the question is asked inside
    // onClickSave(), which does not return until it is answered.
    apptest::answerNextMessageBox(QMessageBox::No);
    pDialog->onClickSave();
    EXPECT_EQ(hxtest::readFile(presetFile()), first);

    // New names typed into the field are saved without a question, so no answer is prepared here.
    // Afterwards the file holds three presets: LABELS_1, second and third.
    for (const char* pszName : {"second", "third"}) {
        pNames->setEditText(QString::fromLatin1(pszName));
        pDialog->onClickSave();
    }
    // Delete works on the name in the field, so typing it is enough to pick the middle preset.
    pNames->setEditText(QStringLiteral("second"));
    pDialog->onClickDelete();
    EXPECT_FALSE(hxtest::readFile(presetFile()).contains("second"));
    EXPECT_FALSE(pForm->m_pDeleteLabelName->isEnabled());
    pNames->setEditText(QStringLiteral("fourth"));
    pDialog->onClickSave();
    const QByteArray last = hxtest::readFile(presetFile());
    // Deleting "second" left the numbers 1 and 3 in use. The new preset takes the free number 2
    // but is added at the end, so the order in the file becomes 1, 3, 2.
    const int at = last.indexOf("LABELS 2");
    ASSERT_GE(at, 0) << last.constData();
    EXPECT_GT(at, last.indexOf("third")) << "the new preset goes to the end of the file";
    // The name "fourth" follows the key, which shows that it belongs to the reused number and not
    // to an entry before it.
    EXPECT_GT(last.indexOf("fourth"), at);
    pDialog->onCancel();
}

} // namespace

// The Edit menu before it opens: a label dialog in use for labelling takes no second command, and a
// program started for a background acquisition offers no Preferences.
TEST_F(ImageInfoDialog, EditMenu_LabelsOffWhileInSession_PreferencesOffForBackgroundAcquisition)
{
    CHXSImageWindow* pWindow = open(QStringLiteral("LBLDLG00000000009"));
    ASSERT_NE(pWindow, nullptr);
    CHXSImageInfoDialog* pDialog = openLabels();
    ASSERT_NE(pDialog, nullptr);
    // Opening and cancelling once makes sure the dialog exists and is not in use, before its
    // session flag is set by hand.
    pDialog->onCancel();
    QAction* pLabels = CHXUtilityFns::getAction(QStringLiteral("Image Labels"));
    QAction* pPreferences = CHXUtilityFns::getAction(QStringLiteral("Preferences"));
    ASSERT_NE(pLabels, nullptr);
    ASSERT_NE(pPreferences, nullptr);
    // The entries are brought up to date only when this slot runs, so it is needed after every
    // change of a flag and before reading isEnabled().
    const auto refresh = [] {
        QMetaObject::invokeMethod(getApp()->getMainMenu(), "onShowEditMenu", Qt::DirectConnection);
    };
    // The first row is the ordinary state with both entries on. The second has a dialog in session
    // and turns off only the labels; the third has a background launch and turns off only the
    // preferences.
    const struct {
        bool inSession;
        bool background;
        bool labels;
        bool preferences;
    } cases[] = {{false, false, true, true}, {true, false, false, true}, {false, true, true, false}};
    for (const auto& c : cases) {
        pDialog->setDialogInSession(c.inSession);
        CHXPreference::setLaunchForBackgroundAcquisition(c.background);
        refresh();
        EXPECT_EQ(pLabels->isEnabled(), c.labels) << c.inSession << c.background;
        EXPECT_EQ(pPreferences->isEnabled(), c.preferences) << c.inSession << c.background;
    }
    // The dialog and the launch setting are shared by the whole program. Left as the last row set
    // them, they would keep Preferences disabled for the tests that run after this one.
    pDialog->setDialogInSession(false);
    CHXPreference::setLaunchForBackgroundAcquisition(false);
    refresh();
}
