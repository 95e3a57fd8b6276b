// The workspace of data windows: creation and wiring, the registry, placement of shown windows,
// the choice of the next window, closing all windows, tiling and the holder rectangle.

#include "workspace/HXSWindowConnections.h"
#include "workspace/HXSWorkSpace.h"

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "toolpalette/HXSToolPalette.h"

#include "AppTestSupport.h"
#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxcore/windows/HXSTPDialog.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>

namespace {

/// Refuses every close of the object it watches and counts the attempts.
class CloseRefuser : public QObject {
public:
    int nAttempts = 0;
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Close) {
            ++nAttempts;
            pEvent->ignore();
            return true;
        }
        return false;
    }
};

/// Counts the events of one type its object receives and notes the active data window at the last.
class EventWatcher : public QObject {
public:
    explicit EventWatcher(QEvent::Type eType)
        : m_eType(eType)
    {
    }
    int nSeen = 0;
    CHXSChildWindow* pActiveAtLast = nullptr;
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == m_eType) {
            ++nSeen;
            pActiveAtLast = CHXSChildWindow::getActiveChildWnd();
        }
        return false;
    }

private:
    QEvent::Type m_eType;
};

class WorkSpace : public apptest::ProgramWindowsTest {
protected:
    static CHXSWorkSpace* workspace() { return getApp()->getWorkSpace(); }

    /// Loads a generated acquisition without showing it; its image window.
    CHXSImageWindow* loadHidden(const QString& strClick)
    {
        return apptest::openGeneratedAcquisition(m_oDir.path(), strClick, 16, false);
    }

    /// A registered sequence with a window and no datasets.
    CHXSSequenceWindow* sequenceWindow(const QString& strName)
    {
        auto* pSequence = new CHXSSequenceDataset();
        pSequence->getSequenceInfo()->setSeqDatasetName(strName);
        CHXSSequenceDataset::addDataset(pSequence);
        EXPECT_EQ(workspace()->createChildWindow(pSequence), HXS_NO_PROBLEM);
        return CHXSSequenceWindow::getSequenceWindow(pSequence);
    }
};

} // namespace

TEST_F(WorkSpace, CreateChildWindow_Datasets_WiredRegisteredHiddenOncePerDataset)
{
    CHXSImageWindow* window = loadHidden(QStringLiteral("WSCREATE0000000001"));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible()) << "creation does not show the window";
    EXPECT_EQ(window->objectName(), QStringLiteral("ImageWindow"));
    EXPECT_EQ(workspace()->count(false), 1);
    EXPECT_EQ(workspace()->count(true), 0);
    CHXSDataset* dataset = window->getDataset();
    EXPECT_EQ(workspace()->createChildWindow(dataset), HXS_OUT_OF_MEMORY) << "no second window for one dataset";
    EXPECT_EQ(workspace()->getImageWindow(dataset, true), window);
    EXPECT_EQ(workspace()->getImageWindowCount(false), 1);

    // Every row whose ends exist connects; none is refused.
    const hxapp::SConnectionResult rows = hxapp::makeConnections(hxapp::imageWindowConnections(), [&](int role) -> QObject* {
        switch (role) {
        case hxapp::kRoleWindow:
            return window;
        case hxapp::kRoleDataset:
            return dataset;
        case hxapp::kRoleApplication:
            return getApp();
        case hxapp::kRoleWorkSpace:
            return workspace();
        case hxapp::kRoleMainMenu:
            return getApp()->getMainMenu();
        default:
            return nullptr;
        }
    });
    EXPECT_TRUE(rows.lstFailed.isEmpty()) << rows.lstFailed.join('\n').toStdString();
    EXPECT_EQ(rows.nMade + rows.lstAbsent.size(), 41);
    EXPECT_EQ(hxapp::sequenceWindowConnections().size(), 37);
    EXPECT_EQ(hxapp::roiManagerConnections().size(), 11);
    EXPECT_EQ(hxapp::childWindowConnections().size(), 38);
}

TEST_F(WorkSpace, ShowWindow_Sequence_CascadeStepsAndWrapsPerAxis)
{
    const QRect area = CHXSWorkSpace::getWorkSpaceRect();
    const int bar = getApp()->getMacToolBarFrame()->frameGeometry().height();
    ASSERT_GT(bar, 0);
    // The first window shown while at most one is registered starts the cascade below the bar.
    CHXSImageWindow* first = loadHidden(QStringLiteral("WSSHOW000000000000"));
    workspace()->showWindow(first, true);
    EXPECT_EQ(first->pos(), QPoint(area.left(), area.top() + bar));
    CHXSImageWindow* second = loadHidden(QStringLiteral("WSSHOW000000000001"));
    workspace()->showWindow(second, true);
    EXPECT_EQ(second->pos(), QPoint(area.left() + 13, area.top() + bar + 20));
    CHXSImageWindow* third = loadHidden(QStringLiteral("WSSHOW000000000002"));
    const QPoint before = third->pos();
    const QPoint next = workspace()->nextWindowPosition();
    workspace()->showWindow(third, false);
    EXPECT_EQ(third->pos(), before) << "false shows without moving";
    EXPECT_EQ(workspace()->nextWindowPosition(), next) << "and without advancing";
    EXPECT_TRUE(third->isVisible());
    workspace()->showWindow(third, true);
    EXPECT_EQ(third->pos(), next);
}

TEST_F(WorkSpace, ShowWindow_MainWindowBelowTheTopOfTheScreen_FirstWindowBelowItsWholeFrame)
{
    // A window manager puts the main window's title bar at the top of the screen and the window
    // below it: the first data window goes below the bottom of the main window's frame, not
    // one frame height below the top of the screen.
    QWidget* frame = getApp()->getMacToolBarFrame();
    const QPoint saved = frame->pos();
    const QRect area = CHXSWorkSpace::getWorkSpaceRect();
    frame->move(area.left(), area.top() + 40);
    QCoreApplication::processEvents();
    const int bottom = frame->frameGeometry().bottom() + 1;
    ASSERT_GT(bottom, area.top() + frame->frameGeometry().height());
    EXPECT_EQ(CHXSWorkSpace::getToolBarBand(0), bottom - area.top());
    CHXSImageWindow* first = loadHidden(QStringLiteral("WSBAND000000000000"));
    workspace()->showWindow(first, true);
    EXPECT_EQ(first->pos(), QPoint(area.left(), bottom));
    frame->move(saved);
    QCoreApplication::processEvents();
}

TEST_F(WorkSpace, GetNextPossibleChildWindow_ActivationOrder_ImageBeforeSequenceWrapAround)
{
    CHXSImageWindow* b = loadHidden(QStringLiteral("WSNEXTB00000000001"));
    CHXSImageWindow* a = loadHidden(QStringLiteral("WSNEXTA00000000001"));
    CHXSSequenceWindow* s = sequenceWindow(QStringLiteral("WSNEXTS_SEQ"));
    for (CHXSChildWindow* w : {static_cast<CHXSChildWindow*>(b), static_cast<CHXSChildWindow*>(a),
                               static_cast<CHXSChildWindow*>(s)})
        workspace()->showWindow(w, true);
    // Activation order, oldest first: B, A, S. The windows activated before A: B.
    EXPECT_EQ(workspace()->getNextPossibleChildWindow(a), b);
    // Order B, S, A: before A come S and B; the image window wins over the sequence window.
    workspace()->onActivate(s);
    workspace()->onActivate(a);
    EXPECT_EQ(workspace()->getNextPossibleChildWindow(a), b);
    // Nothing was activated before B: the wrap-around pass takes the newest image window, A.
    EXPECT_EQ(workspace()->getNextPossibleChildWindow(b), a);
    // A hidden window is skipped; the sequence window is left.
    a->hide();
    EXPECT_EQ(workspace()->getNextPossibleChildWindow(b), s);
    a->show();
    // No reference: the whole list, image before sequence.
    EXPECT_EQ(workspace()->getNextPossibleChildWindow(nullptr), a);
}

TEST_F(WorkSpace, Activation_ImageAndSequenceWindows_ActiveSequenceFollowsTheWindow)
{
    CHXSImageWindow* a = loadHidden(QStringLiteral("WSSEQA000000000001"));
    CHXSSequenceWindow* s = sequenceWindow(QStringLiteral("WSSEQS_SEQ"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(s, nullptr);
    workspace()->showWindow(a, true);
    workspace()->showWindow(s, true);
    EXPECT_EQ(CHXSSequenceDataset::getActiveSequence(), s->getSequenceDataset());
    workspace()->onActivate(a);
    EXPECT_EQ(CHXSSequenceDataset::getActiveSequence(), nullptr) << "an image window clears the active sequence";
    EXPECT_EQ(CHXSDataset::getActiveDataset(), a->getDataset());

    // The window chosen to follow the image window is the sequence window: its sequence is active.
    a->hide();
    EXPECT_EQ(workspace()->getNextPossibleChildWindow(nullptr), s);
    EXPECT_EQ(CHXSSequenceDataset::getActiveSequence(), s->getSequenceDataset());

    // A closed sequence window leaves no active sequence behind.
    EXPECT_TRUE(workspace()->closeChildWindows());
    EXPECT_EQ(CHXSSequenceDataset::getActiveSequence(), nullptr);
}

TEST_F(WorkSpace, CloseChildWindows_HiddenImageWindow_ShownAndActivatedBeforeItCloses)
{
    CHXSImageWindow* hidden = loadHidden(QStringLiteral("WSCLOSEH0000000001"));
    CHXSImageWindow* shown = loadHidden(QStringLiteral("WSCLOSEV0000000001"));
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(shown, nullptr);
    workspace()->showWindow(shown, true);
    ASSERT_FALSE(hidden->isVisible());
    EventWatcher showSeen(QEvent::Show);
    EventWatcher closeSeen(QEvent::Close);
    hidden->installEventFilter(&showSeen);
    hidden->installEventFilter(&closeSeen);
    EXPECT_TRUE(workspace()->closeChildWindows());
    EXPECT_EQ(showSeen.nSeen, 1) << "the window the user is asked about is on screen";
    EXPECT_EQ(closeSeen.nSeen, 1);
    EXPECT_EQ(closeSeen.pActiveAtLast, hidden) << "and is the active data window while it closes";
}

TEST_F(WorkSpace, Remove_ActiveWindowClosed_ToolPaletteHiddenBeforeTheNextWindow)
{
    CHXSImageWindow* a = loadHidden(QStringLiteral("WSREMA000000000001"));
    CHXSImageWindow* b = loadHidden(QStringLiteral("WSREMB000000000001"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    workspace()->showWindow(b, true);
    workspace()->showWindow(a, true);
    a->activateWindow();
    ASSERT_TRUE(apptest::waitFor([&] { return a->isActiveWindow(); }));
    CHXSToolPalette* palette = getApp()->getToolPalette();
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->isVisible());
    EventWatcher hideSeen(QEvent::Hide);
    palette->installEventFilter(&hideSeen);
    a->getDataset()->setModified(false);
    ASSERT_TRUE(a->close());
    QApplication::processEvents();
    palette->removeEventFilter(&hideSeen);
    EXPECT_GE(hideSeen.nSeen, 1);
    EXPECT_EQ(workspace()->count(false), 1);
}

TEST_F(WorkSpace, CloseChildWindows_Refusal_AllStayOpenAndCloseAllFlagCleared)
{
    CHXSImageWindow* a = loadHidden(QStringLiteral("WSCLOSEA0000000001"));
    CHXSImageWindow* b = loadHidden(QStringLiteral("WSCLOSEB0000000001"));
    CHXSSequenceWindow* s = sequenceWindow(QStringLiteral("WSCLOSES_SEQ"));
    CloseRefuser refuser;
    s->installEventFilter(&refuser);
    EXPECT_FALSE(workspace()->closeChildWindows());
    EXPECT_EQ(refuser.nAttempts, 1) << "sequence windows are closed first";
    EXPECT_EQ(workspace()->count(false), 3) << "a refusal stops the closing";
    EXPECT_FALSE(CHXUtilityFns::getCloseAllClicked()) << "later save questions offer Cancel again";
    EXPECT_TRUE(s->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(s->isClosing());
    Q_UNUSED(a)
    Q_UNUSED(b)

    s->removeEventFilter(&refuser);
    EXPECT_TRUE(workspace()->closeChildWindows());
    EXPECT_EQ(workspace()->count(false), 0);
    EXPECT_FALSE(CHXUtilityFns::getCloseAllClicked());
}

TEST_F(WorkSpace, CloseChildWindows_ActiveDataset_NoLongerActive)
{
    CHXSImageWindow* a = loadHidden(QStringLiteral("WSACTA000000000001"));
    ASSERT_NE(a, nullptr);
    workspace()->showWindow(a, true);
    workspace()->onSignalActivateChildWnd(a);
    ASSERT_EQ(CHXSDataset::getActiveDataset(), a->getDataset());
    EXPECT_TRUE(workspace()->closeChildWindows());
    EXPECT_EQ(CHXSDataset::getActiveDataset(), nullptr) << "a closed window's dataset is not left active";
}

TEST_F(WorkSpace, Remove_UnknownWindow_Status28WithMessage)
{
    CHXSDataset dataset;
    CHXSImageWindow stray(&dataset, nullptr, "ImageWindow", Qt::Window);
    QString text;
    apptest::answerNextMessageBox(QMessageBox::Ok, &text);
    EXPECT_EQ(workspace()->remove(&stray), HXS_MATCH_NOT_FOUND);
    EXPECT_TRUE(text.contains(QLatin1String("Match not found"))) << text.toStdString();
    EXPECT_EQ(workspace()->remove(nullptr), HXS_INVALID_POINTER);
}

TEST_F(WorkSpace, Tile_WindowCounts_GridAndCells)
{
    const struct {
        int windows;
        int rows;
        int columns;
    } grids[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 2}, {3, 2, 2}, {5, 2, 3}, {7, 3, 3}, {10, 3, 4}};
    for (const auto& g : grids) {
        int rows = 0;
        int columns = 0;
        CHXSWorkSpace::tileGrid(g.windows, rows, columns);
        EXPECT_EQ(rows, g.rows) << g.windows;
        EXPECT_EQ(columns, g.columns) << g.windows;
    }
    QList<CHXSImageWindow*> windows;
    for (const char* click : {"WSTILEC0000000001", "WSTILEA0000000001", "WSTILEB0000000001"}) {
        windows << loadHidden(QString::fromLatin1(click));
        workspace()->showWindow(windows.last(), true);
    }
    workspace()->tile();
    const QRect area = CHXSWorkSpace::getWorkSpaceRect();
    const int bar = getApp()->getMacToolBarFrame()->frameGeometry().height();
    const int cellWidth = area.width() / 2;
    const int cellHeight = (area.height() - bar) / 2;
    // Sorted by click number: A, B, C in the cells (0,0), (0,1), (1,0).
    EXPECT_EQ(windows.at(1)->frameGeometry().topLeft(), QPoint(area.left(), area.top() + bar));
    EXPECT_EQ(windows.at(2)->frameGeometry().topLeft(), QPoint(area.left() + cellWidth, area.top() + bar));
    EXPECT_EQ(windows.at(0)->frameGeometry().topLeft(), QPoint(area.left(), area.top() + bar + cellHeight));
    EXPECT_EQ(windows.at(1)->frameGeometry().size(), QSize(cellWidth, cellHeight));
}

TEST_F(WorkSpace, Cascade_ThreeWindows_StepsBelowTheBandWithTheActiveOneLast)
{
    QList<CHXSImageWindow*> windows;
    for (const char* click : {"WSCASCC0000000001", "WSCASCA0000000001", "WSCASCB0000000001"}) {
        windows << loadHidden(QString::fromLatin1(click));
        workspace()->showWindow(windows.last(), true);
    }
    CHXSChildWindow* active = workspace()->getActiveChildWindow();
    ASSERT_TRUE(active);
    ASSERT_TRUE(windows.contains(static_cast<CHXSImageWindow*>(active)));
    // Windows of a quarter of the screen each way, so that three steps stay on the screen.
    SCustomizeInfo* info = CHXPreference::getSettings()->getCustomizeInfo();
    const int widthPercent = info->m_nWindowPrefWidthInPercent;
    const int heightPercent = info->m_nWindowPrefHeightInPercent;
    info->m_nWindowPrefWidthInPercent = 25;
    info->m_nWindowPrefHeightInPercent = 25;
    workspace()->cascade();
    const QRect area = CHXSWorkSpace::getWorkSpaceRect();
    const int bar = getApp()->getMacToolBarFrame()->frameGeometry().height();
    int width = 0;
    int height = 0;
    CHXPreference::getWindowsPreferredSize(width, height, false);
    // By click number, A, B, C, the active window left out and placed one step after the others.
    QList<CHXSImageWindow*> order = {windows.at(1), windows.at(2), windows.at(0)};
    order.removeOne(static_cast<CHXSImageWindow*>(active));
    order << static_cast<CHXSImageWindow*>(active);
    for (int i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(order.at(i)->frameGeometry().topLeft(), QPoint(area.left() + 13 * i, area.top() + bar + 20 * i));
        EXPECT_EQ(order.at(i)->geometry().size(), QSize(width, height));
    }
    EXPECT_GT(width, 100);
    EXPECT_FALSE(workspace()->signalsBlocked());
    info->m_nWindowPrefWidthInPercent = widthPercent;
    info->m_nWindowPrefHeightInPercent = heightPercent;
}

// The workspace's slots that take a sequence window are reached through queued invocation too.
TEST_F(WorkSpace, SequenceWindowSlots_QueuedInvocation_Accepted)
{
    EXPECT_TRUE(QMetaObject::invokeMethod(workspace(), "createSeqEditDlg", Qt::QueuedConnection,
                                          Q_ARG(CHXSSequenceWindow*, nullptr), Q_ARG(CHXSSequenceDataset*, nullptr)));
    QApplication::processEvents();
}

// The holder's rectangle is the tool palette's size at the workspace's right edge.
TEST_F(WorkSpace, GetTPDialogRect_FirstCall_RightEdgeBelowTheBand)
{
    CHXSToolPalette* pPalette = getApp()->getToolPalette();
    ASSERT_NE(pPalette, nullptr);
    const QSize oSaved = pPalette->size();
    pPalette->resize(oSaved.width() + 23, oSaved.height() - 23);
    const QSize oSize = pPalette->size();
    ASSERT_NE(oSize, oSaved);
    getApp()->setTPDialogRect(QRect());
    const QRect rect = getApp()->getTPDialogRect();
    pPalette->resize(oSaved);
    EXPECT_EQ(rect, QRect(CHXSWorkSpace::getWorkSpaceWidth() - oSize.width(), 80, oSize.width(), oSize.height()));
    getApp()->setTPDialogRect(QRect(1, 2, 3, 4));
    EXPECT_EQ(getApp()->getTPDialogRect(), QRect(1, 2, 3, 4)) << "later calls return the stored rectangle";
}

TEST_F(WorkSpace, Holders_EachWindowGetsHiddenHoldersAndClosingRemovesTheNewest)
{
    const int before = workspace()->getTPDlgList()->size();
    // The holders come when a window is first shown.
    CHXSImageWindow* first = apptest::openGeneratedAcquisition(m_oDir.path(), QStringLiteral("WSHOLD000000000001"), 16, true);
    CHXSImageWindow* second = apptest::openGeneratedAcquisition(m_oDir.path(), QStringLiteral("WSHOLD000000000002"), 16, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(workspace()->getTPDlgList()->size(), before + 2);
    QWidget* holder = workspace()->getTPDlgList()->last();
    EXPECT_EQ(holder->parentWidget(), second);
    EXPECT_EQ(holder->objectName(), QStringLiteral("ToolPalette Container Dialog"));
    EXPECT_EQ(holder->windowTitle(), QStringLiteral("Tool Palette"));
    EXPECT_EQ(holder->geometry(), getApp()->getTPDialogRect());
    EXPECT_FALSE(holder->isVisible());

    // The tool-bar holder is made only on request, across the work area's top.
    QMetaObject::invokeMethod(getApp(), "createMainTBDialog", Qt::DirectConnection,
                              Q_ARG(CHXSChildWindow*, second));
    ASSERT_FALSE(workspace()->getTBDlgList()->isEmpty());
    QWidget* toolBarHolder = workspace()->getTBDlgList()->last();
    EXPECT_EQ(toolBarHolder->geometry(),
              QRect(0, QGuiApplication::primaryScreen()->availableGeometry().top(), CHXSWorkSpace::getWorkSpaceWidth(), 32));
    EXPECT_FALSE(toolBarHolder->isVisible());

    // Moving a holder moves only the stored rectangle's top-left corner.
    getApp()->setTPDialogRect(QRect(890, 80, 310, 800));
    holder->move(100, 200);
    QMetaObject::invokeMethod(getApp(), "toolPalettemoveEvent", Qt::DirectConnection,
                              Q_ARG(CHXSTPDialog*, static_cast<CHXSTPDialog*>(holder)));
    EXPECT_EQ(getApp()->getTPDialogRect(), QRect(QPoint(100, 200), QPoint(1199, 879)));

    // Closing the first window removes the newest holders, not its own; a holder freed with its
    // window leaves the list too.
    QWidget* firstHolder = workspace()->getTPDlgList()->at(before);
    QPointer<QWidget> firstHolderAlive(firstHolder);
    first->close();
    EXPECT_FALSE(workspace()->getTPDlgList()->contains(holder));
    EXPECT_FALSE(workspace()->getTBDlgList()->contains(toolBarHolder));
    apptest::waitFor([] { return false; }, 100);
    EXPECT_EQ(workspace()->getTPDlgList()->contains(firstHolder), !firstHolderAlive.isNull());
    second->close();
    apptest::waitFor([] { return false; }, 100);
    if (!firstHolderAlive) {
        EXPECT_EQ(workspace()->getTPDlgList()->size(), before);
    }
    getApp()->setTPDialogRect(QRect());
}

TEST_F(WorkSpace, Visible3DScenesUpdate_SurfaceColourPreference_ReachesOpenScenesWithASurfaceOnly)
{
    // Two sequence windows: the first shows a surface in its 3D scene, the second's scene has none.
    CHXSSequenceWindow* pShown = apptest::openGeneratedSequence(m_oDir.path() + QStringLiteral("/a"), QStringLiteral("SCNA00000000000001"));
    ASSERT_NE(pShown, nullptr);
    CHXSSequenceWindow* pPlain = sequenceWindow(QStringLiteral("Plain_SEQ"));
    ASSERT_NE(pPlain, nullptr);
    ASSERT_NE(pPlain, pShown);
    pPlain->create3DScene();
    ASSERT_NE(pShown->create3DScene(), nullptr);
    const float vertices[] = {0.5f, -1.25f, 2.0f, 3.75f, -1.25f, 2.0f, 0.5f, 2.5f, 2.0f, 0.5f, -1.25f, 6.5f};
    const unsigned int triangles[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    C3DMesh* pMesh = pShown->get3DMesh();
    ASSERT_NE(pMesh, nullptr);
    ASSERT_TRUE(pMesh->loadData(vertices, 4, triangles, 4, DiffColor{1, 0, 0}));
    ASSERT_FALSE(pPlain->get3DMesh() && pPlain->get3DMesh()->isValid());

    // The 3D view preferences change the surface colour and tell the program so.
    S3DViewSettings oBefore;
    CHXPreference::get3DViewPreferences(oBefore);
    S3DViewSettings oChanged = oBefore;
    oChanged.m_o3DSurfaceColor = QColor(51, 204, 102);
    CHXPreference::setDefault3DViewSettings(oChanged);
    emit CHXPreference::getSignalHandler()->signal3DSceneUpdate();
    CHXPreference::setDefault3DViewSettings(oBefore);

    const float* pColour = pMesh->getFaceSetColor(0);
    ASSERT_NE(pColour, nullptr);
    EXPECT_FLOAT_EQ(pColour[0], 0.2f);
    EXPECT_FLOAT_EQ(pColour[1], 0.8f);
    EXPECT_FLOAT_EQ(pColour[2], 0.4f);
    EXPECT_FALSE(pPlain->get3DMesh() && pPlain->get3DMesh()->isValid());
}
