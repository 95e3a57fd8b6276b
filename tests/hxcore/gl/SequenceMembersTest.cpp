// The image windows of a sequence's members, opened and hidden from the sequence window the way
// the workspace answers its requests: "Display All" in plain string order, "Hide" and its state,
// the graph windows going with the last image window, unknown click numbers, the edit request of
// a partly loaded sequence, tab queries and the list of recently used files.

#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "../SequenceFixture.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace hxtest;

namespace {

// Scans the whole recent-files list and matches by exact string, so the path must be spelled just
// as updateMRUList() stores it; an empty list gives false.
bool inRecentFiles(CHXSSettings* pSettings, const QString& strPath)
{
    for (int i = 0; i < pSettings->getMRUCount(); ++i)
        if (pSettings->getMRUString(unsigned(i)) == strPath)
            return true;
    return false;
}

// Every test gets its own folder with three members and stands in for the workspace: the sequence
// window asks for member windows, and the handlers connected in SetUp() make, show or hide them.
// Without those handlers a display request would have nobody to answer it.
class SequenceMembers : public ::testing::Test {
protected:
    void SetUp() override
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("MEMBERS");
        // The listing order differs from plain string order (A10, A9, B2) and from numeric order
        // (A9, A10, B2), so the order test can tell the three apart.
        for (const char* click : {"B2", "A10", "A9"})
            spec.lstClicks.append(makeClick(DatasetKind::LuminescentWithPhoto, QLatin1String(click)));
        ASSERT_EQ(m_opened.open(writeSequenceFolder(m_dir.path(), spec)), HXS_NO_PROBLEM);
        m_pWindow = m_opened.pWindow;
        // The workspace's side: make, show and hide member windows on request.
        serveMemberWindows(m_pWindow, [this](CHXSDataset* pDataset) { m_lstCreated.append(pDataset->getClickNumber()); });
        // A member whose image window was never made has nothing to look up, hence the null check.
        // With m_pWindow as context object the connection ends when that window does.
        QObject::connect(m_pWindow, &CHXSSequenceWindow::hideImgWnd, m_pWindow, [](CHXSDataset* pDataset) {
            if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
                pWindow->hide();
        });
    }
    // Runs before the fixture's fields are destroyed, so the datasets used to look up the windows
    // still exist.
    void TearDown() override
    {
        // The sequence window closes the member windows with the sequence.
        for (CHXSDataset* pDataset : m_opened.pSequence->getDatasets())
            if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset)) {
                pWindow->setIsClosing(true);
                // A member window survives a plain close(), which only hides it, so the delete is
                // what ends it.
                delete pWindow;
            }
    }
    // Looked up by object name on each call and null when no such child exists; tests that use the
    // button assert it first.
    QToolButton* hideButton() const { return m_pWindow->findChild<QToolButton*>(QStringLiteral("m_pHideButton")); }

    // Declared before m_opened, so it is destroyed after it and the folder outlasts the opened
    // sequence.
    QTemporaryDir m_dir;
    OpenedSequence m_opened;
    CHXSSequenceWindow* m_pWindow = nullptr;
    // Click numbers in the order their windows were made. An empty list after a display request
    // means an existing window was reused.
    QStringList m_lstCreated;
};

} // namespace

TEST_F(SequenceMembers, DisplayAllThenHide_OrderButtonAndGraphWindows)
{
    ASSERT_NE(hideButton(), nullptr);
    QSignalSpy graphs(m_pWindow, SIGNAL(signalHideAllGraphWindows()));
    m_pWindow->onClickHideButton();
    EXPECT_TRUE(m_lstCreated.isEmpty()) << "nothing open, nothing to hide";

    // Invoked by name through the meta-object; the direct connection runs the slot before the call
    // returns, so the results can be checked on the next line.
    QMetaObject::invokeMethod(m_pWindow, "onClickDisplayButton", Qt::DirectConnection);
    // Strings are compared character by character: '1' sorts before '9', which puts A10 ahead of
    // A9.
    EXPECT_EQ(m_lstCreated, (QStringList{QStringLiteral("A10"), QStringLiteral("A9"), QStringLiteral("B2")}));
    for (const char* click : {"A10", "A9", "B2"})
        EXPECT_TRUE(m_pWindow->isImageWindowVisible(QLatin1String(click))) << click;
    EXPECT_TRUE(hideButton()->isEnabled());
    // Drops whatever was signalled so far, so the count checked below belongs to the hide alone.
    graphs.clear();

    m_pWindow->onClickHideButton();
    for (const char* click : {"A10", "A9", "B2"})
        EXPECT_FALSE(m_pWindow->isImageWindowVisible(QLatin1String(click))) << click;
    EXPECT_FALSE(hideButton()->isEnabled());
    EXPECT_GE(graphs.count(), 1) << "no image window is open anywhere";

    // Showing again reuses the windows.
    m_lstCreated.clear();
    // A9 was hidden above, not destroyed, so the request must show the same window and leave
    // m_lstCreated empty.
    EXPECT_EQ(m_pWindow->displayChildWindow(QStringLiteral("A9")), HXS_NO_PROBLEM);
    EXPECT_TRUE(m_lstCreated.isEmpty());
    EXPECT_TRUE(m_pWindow->isImageWindowVisible(QStringLiteral("A9")));
    EXPECT_TRUE(hideButton()->isEnabled());
}

// Closing a member's image window only hides it and tells the sequence window: its Hide button
// follows, the tool palette hears of the sequence window, and the graph windows go with the last
// image window. With Shift held, the close hides every member window of the sequence.
TEST_F(SequenceMembers, CloseMemberWindow_SequenceWindowToldAndShiftHidesAll)
{
    ASSERT_NE(hideButton(), nullptr);
    for (const char* click : {"A10", "B2"})
        ASSERT_EQ(m_pWindow->displayChildWindow(QLatin1String(click)), HXS_NO_PROBLEM) << click;
    // Both pointers stay usable through the whole test, because closing hides the windows without
    // deleting them.
    CHXSImageWindow* pFirst = CHXSImageWindow::getImageWindow(m_opened.pSequence->getDataset(QStringLiteral("A10")));
    CHXSImageWindow* pSecond = CHXSImageWindow::getImageWindow(m_opened.pSequence->getDataset(QStringLiteral("B2")));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_TRUE(hideButton()->isEnabled());
    QSignalSpy graphs(m_pWindow, SIGNAL(signalHideAllGraphWindows()));
    QSignalSpy palette(pFirst, SIGNAL(updateToolPaletteOnHide(CHXSChildWindow*)));

    // QWidget::close() returns false when the close event is ignored, which is how the window
    // refuses to go away.
    EXPECT_FALSE(pFirst->close()) << "a member window survives its close";
    EXPECT_TRUE(pFirst->isHidden());
    EXPECT_TRUE(hideButton()->isEnabled()) << "one member window is still open";
    ASSERT_EQ(palette.count(), 1);
    EXPECT_EQ(palette.first().first().value<CHXSChildWindow*>(), m_pWindow);
    EXPECT_EQ(graphs.count(), 0);

    EXPECT_FALSE(pSecond->close());
    EXPECT_TRUE(pSecond->isHidden());
    EXPECT_FALSE(hideButton()->isEnabled()) << "the last member window closed";
    EXPECT_GE(graphs.count(), 1) << "no image window is open anywhere: the graph windows go";

    // Shift held in one member window: its close hides them all.
    for (const char* click : {"A10", "A9", "B2"})
        ASSERT_EQ(m_pWindow->displayChildWindow(QLatin1String(click)), HXS_NO_PROBLEM) << click;
    ASSERT_TRUE(hideButton()->isEnabled());
    // close() takes no modifiers, so the window has to know about Shift from its own key events.
    // The key goes to pFirst alone, yet its close must also hide A9 and B2.
    QTest::keyPress(pFirst, Qt::Key_Shift);
    ASSERT_TRUE(pFirst->isShiftKeyPressed());
    EXPECT_FALSE(pFirst->close());
    QTest::keyRelease(pFirst, Qt::Key_Shift);
    for (const char* click : {"A10", "A9", "B2"})
        EXPECT_FALSE(m_pWindow->isImageWindowVisible(QLatin1String(click))) << click;
    EXPECT_FALSE(hideButton()->isEnabled());
}

TEST_F(SequenceMembers, UnknownClickNumber_NothingAndCursorAsBefore)
{
    // Gives the baseline for the check after the failed requests: a wait cursor left behind on an
    // error path would show up there.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(m_pWindow->displayChildWindow(QStringLiteral("NOPE")), HXS_NO_PROBLEM);
    // Three members give the indexes 0 to 2, so 7 and -1 fall outside on either side.
    EXPECT_NE(m_pWindow->displayChildWindow(7), HXS_NO_PROBLEM);
    EXPECT_NE(m_pWindow->displayChildWindow(-1), HXS_NO_PROBLEM);
    m_pWindow->hideChildWindow(QString());
    m_pWindow->hideChildWindow(QStringLiteral("NOPE"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(m_lstCreated.isEmpty());

    // The index form opens the thumbnail's dataset.
    const QString click = m_pWindow->getSequenceView()->getThumbnailImage(1)->pDataset->getClickNumber();
    // The expected click number is read from thumbnail 1 itself, so this check does not depend on
    // how the view orders its thumbnails.
    EXPECT_EQ(m_pWindow->displayChildWindow(1), HXS_NO_PROBLEM);
    EXPECT_EQ(m_lstCreated, QStringList{click});
}

TEST_F(SequenceMembers, Edit_PartlyLoadedSequenceIsRefused)
{
    QSignalSpy edit(m_pWindow, SIGNAL(signalCreateSeqEditDlg(CHXSSequenceWindow*, CHXSSequenceDataset*)));
    QMetaObject::invokeMethod(m_pWindow, "onClickEditButton", Qt::DirectConnection);
    EXPECT_EQ(edit.count(), 1);

    m_opened.pSequence->setSequenceInfoLoaded(false);
    windowtest::ModalScript script;
    // The step is queued before the click because the message box is modal: the slot does not
    // return until something presses its button.
    script.then([](QWidget* pWidget) { // the box's only button, "&OK"
        auto* pBox = qobject_cast<QMessageBox*>(pWidget);
        ASSERT_NE(pBox, nullptr);
        ASSERT_FALSE(pBox->buttons().isEmpty());
        pBox->buttons().first()->click();
    });
    QMetaObject::invokeMethod(m_pWindow, "onClickEditButton", Qt::DirectConnection);
    // Still 1, the count from the fully loaded case: the refused click sent no request.
    EXPECT_EQ(edit.count(), 1);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages().first().startsWith(QLatin1String("Editing a partially loaded or acquired sequence")));
}

TEST_F(SequenceMembers, TabsAndRearrangement)
{
    EXPECT_TRUE(m_pWindow->isTabPresent(QStringLiteral("sequence view")));
    // This test never calls create3DScene(), so the tab is absent.
    EXPECT_FALSE(m_pWindow->isTabPresent(QStringLiteral("3D View")));
    EXPECT_TRUE(m_pWindow->isThumbnailsRearrangementAllowed());
    QAction* time = nullptr;
    for (QAction* action : m_pWindow->getSortMenu()->actions())
        if (action->text() == QLatin1String("Time Stamp"))
            time = action;
    ASSERT_NE(time, nullptr);
    // Emits the menu's signal directly, which reaches the handlers connected to the menu without
    // triggering the action itself.
    m_pWindow->getSortMenu()->triggered(time);
    EXPECT_FALSE(m_pWindow->isThumbnailsRearrangementAllowed());
}

TEST_F(SequenceMembers, RecentFiles_OnlyWhenTheUserKeepsThem)
{
    CHXSSettings* settings = CHXPreference::getSettings();
    ASSERT_NE(settings, nullptr) << "the preferences hold no user settings";
    // The settings object is shared beyond this test, so both values are kept and put back at the
    // end. The checks in between are EXPECTs, which do not leave the function on failure, so the
    // restoring lines are still reached.
    const bool kept = settings->getCustomizeInfo()->m_bSaveFileList;
    const int keptSize = settings->getCustomizeInfo()->m_nMRUSize;
    // Leaves room for an entry whatever size the user had set.
    settings->getCustomizeInfo()->m_nMRUSize = 4;
    const QString expected = m_opened.pSequence->getSequenceInfoPath() + QStringLiteral("SequenceInfo.txt");
    // The switched-off case comes first: the path lies in a fresh temporary folder, so it cannot
    // be in the list until the second update adds it.
    settings->getCustomizeInfo()->m_bSaveFileList = false;
    m_pWindow->updateMRUList();
    EXPECT_FALSE(inRecentFiles(settings, expected));
    settings->getCustomizeInfo()->m_bSaveFileList = true;
    m_pWindow->updateMRUList();
    EXPECT_TRUE(inRecentFiles(settings, expected));
    // Takes the entry out again, since its folder disappears with the fixture.
    settings->removeMRUString(expected);
    settings->getCustomizeInfo()->m_bSaveFileList = kept;
    settings->getCustomizeInfo()->m_nMRUSize = keptSize;
}
