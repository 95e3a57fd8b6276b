// The sequence window's Edit opens "Edit Sequence" through the real workspace: clicks are retired
// and reactivated back to their place, moved, and kept at least one; an unsaved sequence removes
// clicks for good; every way of closing reports the end of the edit once.

#include "dialogs/CHXSSequenceEditDlg.h"
#include "ui_CHXSSequenceEditDlg.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "ProgramWindowsTest.h"
#include "SequenceProgramSupport.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtest/HxTest.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

TEST(SequenceEditRules, OrderBrowsedClicksMovesAndFolderNames)
{
    EXPECT_EQ(hxapp::sequenceEditOrder({"C3", "C1", "C2"}, {"C2", "B9", "C3", "A0"}),
              (QStringList{"C3", "C2", "A0", "B9"}))
        << "loaded clicks keep their place, later ones follow sorted";
    EXPECT_EQ(hxapp::sequenceEditOrder({}, {"b", "B", "a"}), (QStringList{"B", "a", "b"})) << "sorted by character codes";

    EXPECT_EQ(hxapp::sequenceEditBrowsedClicks({"K2", "k1", "K3"}, {"K1"}, false), (QStringList{"K2", "K3", "k1"}));
    EXPECT_EQ(hxapp::sequenceEditBrowsedClicks({"K2", "k1", "K3"}, {"K1"}, true), (QStringList{"K2", "K3"}))
        << "an unsaved sequence hides browsed clicks equal to its own ignoring case";
    EXPECT_EQ(hxapp::sequenceEditBrowsedClicks({"a", "A"}, {"A"}, true), (QStringList{"a"}))
        << "no more keys are left out than the sequence has clicks";

    const struct {
        int rows;
        QList<int> selected;
        bool up, down;
    } moves[] = {{3, {0}, false, true}, {3, {2}, true, false}, {3, {1}, true, true},
                 {1, {0}, false, false}, {3, {}, false, false}, {3, {0, 1}, false, false}};
    for (const auto& c : moves) {
        const auto states = hxapp::sequenceEditMoveStates(c.rows, c.selected);
        EXPECT_EQ(states.first, c.up) << c.rows << " rows";
        EXPECT_EQ(states.second, c.down) << c.rows << " rows";
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(hxapp::isSequenceClickFolderName(dir.path(), QStringLiteral("CLICK20200101")));
    for (const char* bad : {"", ".", "..", "../evil", "a/b", "a\\b"})
        EXPECT_FALSE(hxapp::isSequenceClickFolderName(dir.path(), QString::fromLatin1(bad))) << bad;
}

class SequenceEditDialog : public apptest::ProgramWindowsTest {
protected:
    void TearDown() override
    {
        apptest::discardSequenceChanges();
        apptest::ProgramWindowsTest::TearDown();
    }

    /// A saved sequence of the given clicks, opened in its window.
    CHXSSequenceWindow* openSequence(const QStringList& lstClicks)
    {
        QList<hxacqgen::AcquisitionSpec> lstSpecs;
        for (const QString& strClick : lstClicks) {
            hxacqgen::AcquisitionSpec spec;
            spec.strClickNumber = strClick;
            spec.nSize = 16;
            lstSpecs.append(spec);
        }
        m_strFolder = hxacqgen::writeSequence(m_oDir.path(), QStringLiteral("EditSeq"), lstSpecs);
        return apptest::openSequenceWindow(m_strFolder + QStringLiteral("/SequenceInfo.txt"));
    }

    /// Runs the window's Edit; \a steps works on the dialog while it runs modally and then
    /// closes it. False when the dialog never came up.
    static bool edit(CHXSSequenceWindow* pWindow, const std::function<void(CHXSSequenceEditDlg*)>& steps)
    {
        bool bShown = false;
        apptest::whenModalShown([&bShown, steps](QWidget* pWidget) {
            auto* pDialog = qobject_cast<CHXSSequenceEditDlg*>(pWidget);
            if (!pDialog)
                return;
            bShown = true;
            steps(pDialog);
            if (pDialog->isVisible())
                pDialog->form()->m_pOKButton->click();
        });
        QMetaObject::invokeMethod(pWindow, "onClickEditButton", Qt::DirectConnection);
        return bShown;
    }

    static QStringList rows(QListWidget* pList)
    {
        QStringList lstTexts;
        for (int i = 0; i < pList->count(); ++i)
            lstTexts.append(pList->item(i)->text());
        return lstTexts;
    }

    static void select(QListWidget* pList, const QStringList& lstTexts)
    {
        pList->clearSelection();
        for (int i = 0; i < pList->count(); ++i) {
            if (lstTexts.contains(pList->item(i)->text()))
                pList->item(i)->setSelected(true);
        }
    }

    /// The click numbers \a pszPrefix followed by 0000000000001 to 0000000000003.
    static QStringList threeClicks(const char* pszPrefix)
    {
        QStringList clicks;
        for (int i = 1; i <= 3; ++i)
            clicks << QLatin1String(pszPrefix) + QStringLiteral("000000000000%1").arg(i);
        return clicks;
    }

    QString m_strFolder;
};

// Retire the middle click of three: it goes to the retired list, its folder stays, the sequence
// is no longer fully loaded; reactivating puts it back at its place and the flag comes back.
TEST_F(SequenceEditDialog, RetireAndReactivate_ClickReturnsToItsPlace)
{
    const QStringList clicks = threeClicks("EDT");
    CHXSSequenceWindow* pWindow = openSequence(clicks);
    ASSERT_NE(pWindow, nullptr);
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    QSignalSpy finished(pSequence, SIGNAL(sequenceEditFinished()));
    bool bRetired = false, bFlagAfterRetire = true;
    QStringList retiredRows, seqAfterRetire, seqAfterReactivate;
    const bool bShown = edit(pWindow, [&](CHXSSequenceEditDlg* pDialog) {
        Ui::CHXSSequenceEditDlg* pForm = pDialog->form();
        EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Edit Sequence"));
        EXPECT_EQ(rows(pForm->m_pSeqClicksListBox), clicks);
        EXPECT_FALSE(pForm->m_pRetireButton->isEnabled());
        EXPECT_TRUE(pForm->m_pRemoveButton->isHidden()) << "a saved sequence retires";
        EXPECT_FALSE(pForm->m_pRetiredClicksListBox->isHidden());
        select(pForm->m_pSeqClicksListBox, {clicks.at(1)});
        EXPECT_TRUE(pForm->m_pRetireButton->isEnabled());
        EXPECT_TRUE(pForm->m_pMoveUpButton->isEnabled());
        pForm->m_pRetireButton->click();
        bRetired = true;
        retiredRows = rows(pForm->m_pRetiredClicksListBox);
        seqAfterRetire = rows(pForm->m_pSeqClicksListBox);
        bFlagAfterRetire = pSequence->getSequenceLoadSuccess();
        select(pForm->m_pRetiredClicksListBox, {clicks.at(1)});
        EXPECT_TRUE(pForm->m_pReactivateButton->isEnabled());
        EXPECT_FALSE(pForm->m_pRetireButton->isEnabled()) << "selecting a retired click clears the others";
        pForm->m_pReactivateButton->click();
        seqAfterReactivate = rows(pForm->m_pSeqClicksListBox);
    });
    ASSERT_TRUE(bShown) << "Edit did not open the dialog";
    EXPECT_TRUE(bRetired);
    EXPECT_EQ(retiredRows, QStringList{clicks.at(1)});
    EXPECT_EQ(seqAfterRetire, (QStringList{clicks.at(0), clicks.at(2)}));
    EXPECT_FALSE(bFlagAfterRetire);
    EXPECT_TRUE(QDir(m_strFolder).exists(clicks.at(1))) << "retiring keeps the click's folder";
    EXPECT_EQ(seqAfterReactivate, clicks);
    EXPECT_TRUE(pSequence->getSequenceLoadSuccess());
    QStringList order;
    for (CHXSDataset* pDataset : pSequence->getDatasets())
        order.append(pDataset->getClickNumber());
    EXPECT_EQ(order, clicks);
    EXPECT_TRUE(pSequence->isModified());
    EXPECT_EQ(finished.count(), 1);
    // The edited sequence can be saved: File > Save stays on when the menu opens again, as
    // Close All's question to save it says.
    CHXSChildWindow::setActiveChildWnd(pWindow);
    emit getApp()->getMainMenu()->getMenu(QStringLiteral("File"))->aboutToShow();
    QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save"));
    ASSERT_NE(pSave, nullptr);
    EXPECT_TRUE(pSave->isEnabled()) << "Save greyed for an edited sequence";
}

// With every row selected one click stays; a single click cannot be retired at all.
TEST_F(SequenceEditDialog, RetireEverything_FirstOfSelectionStays)
{
    const QStringList clicks = threeClicks("EDA");
    CHXSSequenceWindow* pWindow = openSequence(clicks);
    ASSERT_NE(pWindow, nullptr);
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    QString warning;
    ASSERT_TRUE(edit(pWindow, [&](CHXSSequenceEditDlg* pDialog) {
        Ui::CHXSSequenceEditDlg* pForm = pDialog->form();
        select(pForm->m_pSeqClicksListBox, clicks);
        const QString first = pForm->m_pSeqClicksListBox->selectedItems().first()->text();
        pForm->m_pRetireButton->click();
        EXPECT_EQ(rows(pForm->m_pSeqClicksListBox), QStringList{first});
        select(pForm->m_pSeqClicksListBox, {first});
        apptest::answerNextMessageBox(QMessageBox::Ok, &warning);
        pForm->m_pRetireButton->click();
        EXPECT_EQ(rows(pForm->m_pSeqClicksListBox), QStringList{first});
    }));
    EXPECT_EQ(pSequence->getDatasets().size(), 1);
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Application requires atleast one image to remain in the sequence.")))
        << warning.toStdString();
}

// Move Up and Move Down change the list and the sequence's order; the ends disable their button.
TEST_F(SequenceEditDialog, MoveButtons_ReorderSequence)
{
    const QStringList clicks = threeClicks("EDM");
    CHXSSequenceWindow* pWindow = openSequence(clicks);
    ASSERT_NE(pWindow, nullptr);
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    ASSERT_TRUE(edit(pWindow, [&](CHXSSequenceEditDlg* pDialog) {
        Ui::CHXSSequenceEditDlg* pForm = pDialog->form();
        select(pForm->m_pSeqClicksListBox, {clicks.at(2)});
        EXPECT_FALSE(pForm->m_pMoveDownButton->isEnabled());
        pForm->m_pMoveUpButton->click();
        EXPECT_EQ(rows(pForm->m_pSeqClicksListBox), (QStringList{clicks.at(0), clicks.at(2), clicks.at(1)}));
        EXPECT_TRUE(pForm->m_pSeqClicksListBox->item(1)->isSelected());
        pForm->m_pMoveUpButton->click();
        EXPECT_FALSE(pForm->m_pMoveUpButton->isEnabled()) << "the first row cannot move up";
    }));
    QStringList order;
    for (CHXSDataset* pDataset : pSequence->getDatasets())
        order.append(pDataset->getClickNumber());
    EXPECT_EQ(order, (QStringList{clicks.at(2), clicks.at(0), clicks.at(1)}));
}

// Close, the window's close box and Escape each end the edit and report it once.
TEST_F(SequenceEditDialog, EveryWayOfClosing_ReportsTheEndOnce)
{
    CHXSSequenceWindow* pWindow =
        openSequence({QStringLiteral("EDC0000000000001"), QStringLiteral("EDC0000000000002")});
    ASSERT_NE(pWindow, nullptr);
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    const std::function<void(CHXSSequenceEditDlg*)> closers[] = {
        [](CHXSSequenceEditDlg* p) { p->form()->m_pOKButton->click(); },
        [](CHXSSequenceEditDlg* p) { p->close(); },
        [](CHXSSequenceEditDlg* p) { QTest::keyClick(p, Qt::Key_Escape); },
    };
    for (const auto& closer : closers) {
        QSignalSpy finished(pSequence, SIGNAL(sequenceEditFinished()));
        bool bClosed = false;
        ASSERT_TRUE(edit(pWindow, [&](CHXSSequenceEditDlg* p) {
            closer(p);
            bClosed = !p->isVisible();
        }));
        EXPECT_TRUE(bClosed);
        EXPECT_EQ(finished.count(), 1);
    }
}

// An unsaved sequence removes clicks for good after a Yes; No leaves everything as it was.
TEST_F(SequenceEditDialog, UnsavedSequence_RemoveAsksAndRemoves)
{
    QStringList records;
    for (const char* pszClick : {"EDU0000000000001", "EDU0000000000002"}) {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QString::fromLatin1(pszClick);
        spec.nSize = 16;
        records.append(hxacqgen::writeAcquisition(m_oDir.path(), spec) + QStringLiteral("/ClickInfo.txt"));
    }
    ASSERT_TRUE(getApp()->getMainMenu()->createSequence(records, false, QString()));
    const QList<CHXSSequenceDataset*> sequences = CHXSSequenceDataset::loadedSequences();
    ASSERT_EQ(sequences.size(), 1);
    CHXSSequenceDataset* pSequence = sequences.first();
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(pSequence->getSequenceInfoPath().isEmpty());
    // The dialog straight, as the workspace builds it: the window's Edit refuses a sequence that
    // was never saved.
    CHXSSequenceEditDlg dialog(pWindow, "Edit Sequence", true, Qt::Dialog);
    dialog.setSequenceDataset(pSequence);
    dialog.initializeLists();
    Ui::CHXSSequenceEditDlg* pForm = dialog.form();
    EXPECT_FALSE(pForm->m_pRemoveButton->isHidden());
    EXPECT_TRUE(pForm->m_pRetireButton->isHidden());
    EXPECT_EQ(pForm->m_pCopyButton->text(), QStringLiteral("<<&Add"));
    select(pForm->m_pSeqClicksListBox, {QStringLiteral("EDU0000000000002")});
    apptest::answerNextMessageBox(QMessageBox::No);
    pForm->m_pRemoveButton->click();
    EXPECT_EQ(pSequence->getDatasets().size(), 2);
    apptest::answerNextMessageBox(QMessageBox::Yes);
    pForm->m_pRemoveButton->click();
    EXPECT_EQ(rows(pForm->m_pSeqClicksListBox), QStringList{QStringLiteral("EDU0000000000001")});
    EXPECT_EQ(pSequence->getDatasets().size(), 1);
}

} // namespace

namespace {

// A browsed click whose number is no single folder name is refused and logged; a second Retire
// pressed while the first one lets the window repaint does nothing, and one click stays.
TEST_F(SequenceEditDialog, UnsafeCopyAndNestedRetire_Refused)
{
    const QStringList clicks = threeClicks("EDS");
    CHXSSequenceWindow* pWindow = openSequence(clicks);
    ASSERT_NE(pWindow, nullptr);
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    const QStringList before = QDir(m_strFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    apptest::LogCapture log;
    ASSERT_TRUE(edit(pWindow, [&](CHXSSequenceEditDlg* pDialog) {
        Ui::CHXSSequenceEditDlg* pForm = pDialog->form();
        pForm->m_pBrowserClicksListBox->addItem(QStringLiteral("../EDS0000000000009"));
        pForm->m_pBrowserClicksListBox->setCurrentRow(pForm->m_pBrowserClicksListBox->count() - 1);
        pForm->m_pCopyButton->setEnabled(true);
        pForm->m_pCopyButton->click();
        EXPECT_EQ(rows(pForm->m_pSeqClicksListBox), clicks);

        select(pForm->m_pSeqClicksListBox, clicks);
        // The second press comes while the first retirement processes events.
        QTimer::singleShot(0, pForm->m_pRetireButton, [pForm] { pForm->m_pRetireButton->click(); });
        pForm->m_pRetireButton->click();
    }));
    EXPECT_EQ(QDir(m_strFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before) << "nothing was copied";
    bool bLogged = false;
    for (const QString& strMessage : log.messages())
        bLogged = bLogged || strMessage.contains(QStringLiteral("../EDS0000000000009"));
    EXPECT_TRUE(bLogged);
    EXPECT_EQ(pSequence->getDatasets().size(), 1) << "one click stays in the sequence";
}

} // namespace
