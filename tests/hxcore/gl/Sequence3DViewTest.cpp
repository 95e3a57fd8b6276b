// The "3D View" tab of sequence windows drawn under the X server: built once (also by a query for
// the scene) and counted once, synchronisation enabled only with two 3D views and kept in step
// across windows, the synchronised step and reset reaching shown windows only, automatic rotation
// refused during a key-frame animation, the source-transfer menu's paste entry, the camera-tool
// choice and its menu texts, the transform tool's colour, binning for every member, keys reaching
// the window while the view is shown, and closing with the tab.

#include "hxcore/scene3d/C3DSource.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/view3d/C3DSelectionTool.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/view3d/C3DTransformTool.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"

#include "../AtlasFiles.h"
#include "../BoxMeshes.h"
#include "../SequenceFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <utility>

using namespace hxtest;

namespace {

class Sequence3DView : public ::testing::Test {
protected:
    void TearDown() override
    {
        CHXProcess::set3DViewSynchronizedInAllDisplayed3DSequences(false);
        CHXSChildWindow::setActiveChildWnd(nullptr);
    }
    /// A shown window over a generated two-click sequence.
    CHXSSequenceWindow* open(const QString& strID)
    {
        SequenceSpec spec;
        spec.strID = strID;
        for (int i = 1; i <= 2; ++i)
            spec.lstClicks.append(makeClick(DatasetKind::LuminescentWithPhoto, strID + QStringLiteral("0%1").arg(i)));
        auto opened = std::make_unique<OpenedSequence>();
        EXPECT_EQ(opened->open(writeSequenceFolder(m_dir.path(), spec)), HXS_NO_PROBLEM);
        CHXSSequenceWindow* pWindow = opened->pWindow;
        pWindow->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pWindow));
        m_lstOpened.push_back(std::move(opened));
        return pWindow;
    }
    /// Two shown windows whose 3D views are both shown.
    std::pair<CHXSSequenceWindow*, CHXSSequenceWindow*> openTwoWith3DViews(const QString& strFirst,
                                                                            const QString& strSecond)
    {
        CHXSSequenceWindow* pFirst = open(strFirst);
        CHXSSequenceWindow* pSecond = open(strSecond);
        pFirst->show3DView();
        pSecond->show3DView();
        QApplication::processEvents();
        EXPECT_EQ(CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(true).size(), 2);
        return {pFirst, pSecond};
    }
    static QToolButton* button(CHXSSequenceWindow* pWindow, const char* pszName)
    {
        return pWindow->get3DToolButton(QLatin1String(pszName));
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<OpenedSequence>> m_lstOpened;
};

/// Counts the key presses each watched widget is handed.
class KeyCounter : public QObject {
public:
    QHash<QObject*, int> counts;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyPress)
            ++counts[pWatched];
        return QObject::eventFilter(pWatched, pEvent);
    }
};

/// Sends a key press to \a pTarget the way the application delivers it (ignored keys go on to
/// the parents); whether it was accepted in the end.
bool pressKey(QWidget* pTarget, int nKey, const QString& strText, Qt::KeyboardModifiers eModifiers = Qt::NoModifier)
{
    QKeyEvent oEvent(QEvent::KeyPress, nKey, eModifiers, strText);
    QApplication::sendEvent(pTarget, &oEvent);
    return oEvent.isAccepted();
}

} // namespace

TEST_F(Sequence3DView, QueriedScene_GetsItsTabOnceAndCountsOnce)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("TABS"));
    const int nCount = CHXSSequenceWindow::get3DViewSequenceCount();
    // Queries build nothing.
    EXPECT_FALSE(pWindow->is3DViewVisible());
    EXPECT_TRUE(CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(true).isEmpty());
    EXPECT_FALSE(pWindow->isTabPresent(QStringLiteral("3D View")));
    EXPECT_EQ(CHXSSequenceWindow::get3DViewSequenceCount(), nCount);

    C3DScene* pScene = pWindow->create3DScene();
    ASSERT_NE(pScene, nullptr);
    EXPECT_EQ(pWindow->create3DScene(), pScene);
    EXPECT_EQ(pWindow->get3DScene(), pScene);
    EXPECT_EQ(pWindow->getTabWidget()->count(), 2);
    EXPECT_EQ(pWindow->getTabWidget()->tabText(1), QStringLiteral("3D View"));
    EXPECT_EQ(pWindow->getCurrentTabName(), QStringLiteral("Sequence View"));
    EXPECT_FALSE(pWindow->is3DViewVisible());
    EXPECT_EQ(CHXSSequenceWindow::get3DViewSequenceCount(), nCount + 1);
    EXPECT_EQ(pWindow->getStackedWidget()->count(), pWindow->getTabWidget()->count());

    // Showing only selects the tab built before.
    pWindow->show3DView();
    QApplication::processEvents();
    EXPECT_EQ(pWindow->getCurrentTabName(), QStringLiteral("3D View"));
    EXPECT_TRUE(pWindow->is3DViewVisible());
    EXPECT_TRUE(pScene->isVisible());
    EXPECT_EQ(pWindow->getTabWidget()->count(), 2);
    EXPECT_EQ(CHXSSequenceWindow::get3DViewSequenceCount(), nCount + 1);
    EXPECT_TRUE(pWindow->getStackedWidget()->currentWidget()->isAncestorOf(pScene));
    // Only one window with a 3D view: nothing to synchronise.
    EXPECT_FALSE(button(pWindow, "m_pSynchronizationButton")->isEnabled());
}

TEST_F(Sequence3DView, SecondWindow_EnablesSynchronisationInBoth_ClosingOneDisablesIt)
{
    CHXSSequenceWindow* pFirst = open(QStringLiteral("SYNCA"));
    CHXSSequenceWindow* pSecond = open(QStringLiteral("SYNCB"));
    pFirst->show3DView();
    EXPECT_FALSE(button(pFirst, "m_pSynchronizationButton")->isEnabled());
    pSecond->show3DView();
    for (CHXSSequenceWindow* pWindow : {pFirst, pSecond}) {
        EXPECT_TRUE(button(pWindow, "m_pSynchronizationButton")->isEnabled());
        EXPECT_TRUE(button(pWindow, "m_pApplyCurrent3DViewToAll")->isEnabled());
    }
    m_lstOpened.back()->close();
    EXPECT_FALSE(button(pFirst, "m_pSynchronizationButton")->isEnabled());
    EXPECT_FALSE(button(pFirst, "m_pApplyCurrent3DViewToAll")->isEnabled());
}

TEST_F(Sequence3DView, Synchronisation_ChecksEveryShownViewAndTakesTheCamera)
{
    const auto [pFirst, pSecond] = openTwoWith3DViews(QStringLiteral("CAMA"), QStringLiteral("CAMB"));
    ASSERT_EQ(CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(true).size(), 2);

    const unitquaternion oTurn(Vec3f(0.5, 0.5, 0.5), 0.5);
    pFirst->get3DScene()->setCurrentQuaternion(oTurn);
    pFirst->get3DScene()->setTranslationVector(Vec3f(1.0, 2.0, -30.0));
    pFirst->get3DScene()->setViewDirection(2);

    // The camera goes from the active window to the others.
    CHXSChildWindow::setActiveChildWnd(pFirst);
    button(pFirst, "m_pSynchronizationButton")->click();
    EXPECT_TRUE(CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences());
    for (CHXSSequenceWindow* pWindow : {pFirst, pSecond}) {
        EXPECT_TRUE(button(pWindow, "m_pSynchronizationButton")->isChecked());
        EXPECT_FALSE(button(pWindow, "m_pApplyCurrent3DViewToAll")->isEnabled());
    }
    C3DScene* pOther = pSecond->get3DScene();
    EXPECT_DOUBLE_EQ(pOther->getCurrentQuaternion().x(), 0.5);
    EXPECT_DOUBLE_EQ(pOther->getTranslationVector().z, -30.0);
    EXPECT_EQ(pOther->getViewDirection(), 2);

    button(pFirst, "m_pSynchronizationButton")->click();
    EXPECT_FALSE(CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences());
    for (CHXSSequenceWindow* pWindow : {pFirst, pSecond}) {
        EXPECT_FALSE(button(pWindow, "m_pSynchronizationButton")->isChecked());
        EXPECT_TRUE(button(pWindow, "m_pApplyCurrent3DViewToAll")->isEnabled());
    }

    // Apply to all once, the flag unchanged.
    pSecond->get3DScene()->setTranslationVector(Vec3f(0.0, 0.0, -5.0));
    button(pFirst, "m_pApplyCurrent3DViewToAll")->click();
    EXPECT_DOUBLE_EQ(pOther->getTranslationVector().z, -30.0);
    EXPECT_FALSE(CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences());

    // The active data window alone, when its 3D view is shown.
    CHXSChildWindow::setActiveChildWnd(pSecond);
    const QList<CHXSSequenceWindow*> lstActive = CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(false);
    ASSERT_EQ(lstActive.size(), 1);
    EXPECT_EQ(lstActive.first(), pSecond);
    CHXSChildWindow::setActiveChildWnd(nullptr);
    EXPECT_TRUE(CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(false).isEmpty());
}

TEST_F(Sequence3DView, ResetKey_WhileSynchronised_PutsEverySynchronisedViewAtTheSameDistance)
{
    const auto [pFirst, pSecond] = openTwoWith3DViews(QStringLiteral("RSTA"), QStringLiteral("RSTB"));
    C3DScene* pOne = pFirst->get3DScene();
    C3DScene* pOther = pSecond->get3DScene();
    CHXSChildWindow::setActiveChildWnd(pFirst);
    CHXProcess::set3DViewSynchronizedInAllDisplayed3DSequences(true);
    const unitquaternion oTurn(Vec3f(0.5, 0.5, 0.5), 0.5);
    for (C3DScene* pScene : {pOne, pOther}) {
        pScene->setCurrentQuaternion(oTurn);
        pScene->setViewDirection(3);
    }
    pOne->setTranslationVector(Vec3f(1.0, 2.0, -30.0));
    pOther->setTranslationVector(Vec3f(4.0, 0.0, -70.0));

    // R in one view resets both: free view, rotation undone, one distance from the larger box.
    QSignalSpy buttons(pOther, &C3DView::update3DToolButtons);
    EXPECT_TRUE(pressKey(pOne, Qt::Key_R, QStringLiteral("r")));
    double d = 0.0;
    for (C3DScene* pScene : {pOne, pOther}) {
        const Coord3d a = pScene->getBoxMin(), b = pScene->getBoxMax();
        d = std::max(d, Vec3f(b.x - a.x, b.y - a.y, b.z - a.z).length());
    }
    for (C3DScene* pScene : {pOne, pOther}) {
        EXPECT_EQ(pScene->getViewDirection(), C3DView::kResetDirection);
        EXPECT_DOUBLE_EQ(pScene->getCurrentQuaternion().w(), 1.0);
        EXPECT_DOUBLE_EQ(pScene->getTranslationVector().x, 0.0);
        EXPECT_DOUBLE_EQ(pScene->getTranslationVector().z, -3.0 * d);
    }
    EXPECT_GE(buttons.count(), 1);

    // Without an active sequence window there is nothing to reset while synchronised.
    pOther->setTranslationVector(Vec3f(4.0, 0.0, -70.0));
    CHXSChildWindow::setActiveChildWnd(nullptr);
    EXPECT_TRUE(pressKey(pOne, Qt::Key_R, QStringLiteral("r")));
    EXPECT_DOUBLE_EQ(pOther->getTranslationVector().z, -70.0);
}

// The view entries with synchronisation on (step, reset) act on every sequence window whose 3D
// view is shown, as the sequence windows list them: a window hidden with its "3D View" tab still
// current keeps its view; a minimised window is neither hidden nor has its view hidden, so it
// follows the others.
TEST_F(Sequence3DView, StepAndResetSynchronised_TheShownViewsOnly)
{
    const auto [pFirst, pSecond] = openTwoWith3DViews(QStringLiteral("STPA"), QStringLiteral("STPB"));
    CHXSSequenceWindow* pHidden = open(QStringLiteral("STPC"));
    CHXSSequenceWindow* pMinimised = open(QStringLiteral("STPD"));
    pHidden->show3DView();
    pMinimised->show3DView();
    QApplication::processEvents();
    CHXSChildWindow::setActiveChildWnd(pFirst);
    button(pFirst, "m_pSynchronizationButton")->click();
    for (CHXSSequenceWindow* pWindow : {pFirst, pSecond, pHidden, pMinimised})
        ASSERT_TRUE(button(pWindow, "m_pSynchronizationButton")->isChecked());
    pHidden->hide();
    pMinimised->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pHidden->isHidden() && pMinimised->isMinimized(); }));
    ASSERT_TRUE(pHidden->is3DViewVisible()) << "the tab stays the current one";
    const QList<CHXSSequenceWindow*> lstShown = CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(true);
    ASSERT_EQ(QSet<CHXSSequenceWindow*>(lstShown.begin(), lstShown.end()),
              QSet<CHXSSequenceWindow*>({pFirst, pSecond, pMinimised}));

    for (CHXSSequenceWindow* pWindow : {pFirst, pSecond, pHidden, pMinimised})
        pWindow->get3DScene()->setViewDirection(2);
    pFirst->onToggle3DView();
    for (CHXSSequenceWindow* pWindow : {pFirst, pSecond, pMinimised})
        EXPECT_EQ(pWindow->get3DScene()->getViewDirection(), 3);
    EXPECT_EQ(pHidden->get3DScene()->getViewDirection(), 2) << "a hidden window's view was stepped";

    pHidden->get3DScene()->setTranslationVector(Vec3f(4.0, 0.0, -70.0));
    pFirst->onReset3DView();
    for (CHXSSequenceWindow* pWindow : {pFirst, pSecond, pMinimised})
        EXPECT_EQ(pWindow->get3DScene()->getViewDirection(), C3DView::kResetDirection);
    EXPECT_EQ(pHidden->get3DScene()->getViewDirection(), 2) << "a hidden window's view was reset";
    EXPECT_DOUBLE_EQ(pHidden->get3DScene()->getTranslationVector().z, -70.0);
}

// The "3D Camera View Sync" line is drawn while two or more sequence windows show their 3D view,
// counted as the synchronised step and reset count them: a window hidden with its "3D View" tab
// still current shows no view, so the one shown view draws no sync line.
TEST_F(Sequence3DView, SyncLine_DrawnOnlyWhileAnotherWindowShowsIts3DView)
{
    const auto [pFirst, pSecond] = openTwoWith3DViews(QStringLiteral("SLNA"), QStringLiteral("SLNB"));
    C3DScene* pScene = pFirst->get3DScene();
    CHXSChildWindow::setActiveChildWnd(pFirst);
    CHXProcess::set3DViewSynchronizedInAllDisplayed3DSequences(false);
    const QImage oPlain = pScene->getImage();
    ASSERT_FALSE(oPlain.isNull());
    CHXProcess::set3DViewSynchronizedInAllDisplayed3DSequences(true);
    EXPECT_NE(pScene->getImage(), oPlain) << "two shown views: the sync line is drawn";

    pSecond->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pSecond->isHidden(); }));
    ASSERT_TRUE(pSecond->is3DViewVisible()) << "the tab stays the current one";
    EXPECT_EQ(pScene->getImage(), oPlain) << "one shown view: no sync line";
    pSecond->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pSecond));
    EXPECT_NE(pScene->getImage(), oPlain);
}

// The reset entry: synchronised, every shown view goes to one distance from the largest box;
// else only the active window's view goes back to its own default distance.
TEST_F(Sequence3DView, ResetMenu_SynchronisedToOneScale_ElseTheActiveViewToItsDefault)
{
    const auto [pFirst, pSecond] = openTwoWith3DViews(QStringLiteral("RSMA"), QStringLiteral("RSMB"));
    C3DScene* pOne = pFirst->get3DScene();
    C3DScene* pOther = pSecond->get3DScene();
    // Surfaces of two sizes: the common scale comes from the larger box.
    ASSERT_NO_FATAL_FAILURE(loadBox(*pFirst->getSequenceDataset()->get3DMesh(), 2.0f));
    ASSERT_NO_FATAL_FAILURE(loadBox(*pSecond->getSequenceDataset()->get3DMesh(), 5.0f));
    pOne->updateScene();
    pOther->updateScene();
    CHXSChildWindow::setActiveChildWnd(pFirst);
    double dFull = 0.0;
    for (C3DScene* pScene : {pOne, pOther}) {
        const Coord3d a = pScene->getBoxMin(), b = pScene->getBoxMax();
        dFull = std::max(dFull, Vec3f(b.x - a.x, b.y - a.y, b.z - a.z).length());
    }
    const Coord3d a = pOne->getBoxMin(), b = pOne->getBoxMax();
    const double dOwnHalf = Vec3f(b.x - a.x, b.y - a.y, b.z - a.z).length() / 2.0;
    ASSERT_GT(dFull, 0.0);

    CHXProcess::set3DViewSynchronizedInAllDisplayed3DSequences(true);
    pOne->setTranslationVector(Vec3f(1.0, 2.0, -30.0));
    pOther->setTranslationVector(Vec3f(4.0, 0.0, -70.0));
    pFirst->onMenuReset3DViewClicked();
    for (C3DScene* pScene : {pOne, pOther})
        EXPECT_NEAR(pScene->getTranslationVector().z, -3.0 * dFull, 1e-6);

    CHXProcess::set3DViewSynchronizedInAllDisplayed3DSequences(false);
    pOne->setTranslationVector(Vec3f(1.0, 2.0, -30.0));
    pOther->setTranslationVector(Vec3f(4.0, 0.0, -70.0));
    pFirst->onMenuReset3DViewClicked();
    EXPECT_NEAR(pOne->getTranslationVector().z, -3.0 * dOwnHalf, 1e-6);
    EXPECT_DOUBLE_EQ(pOther->getTranslationVector().z, -70.0) << "an unsynchronised view was reset";
}

// Clicks in the scene and in each of its three slice views reach the window's click signal with
// the view's name; a double click in a slice view reaches its double-click signal.
TEST_F(Sequence3DView, SliceViewClicks_ReachTheWindowsSignals)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("SLCK"));
    pWindow->show3DView();
    QApplication::processEvents();
    C3DScene* pScene = pWindow->get3DScene();
    ASSERT_NE(pScene, nullptr);
    QSignalSpy clicked(pWindow, SIGNAL(mouseClickedOn(QString)));
    QSignalSpy doubleClicked(pWindow, SIGNAL(mouseDblClickedOn()));
    const struct {
        C3DScene::slice_view eView;
        const char* pszName;
    } views[] = {{C3DScene::CORONAL_VIEW, "3DSlice_X"}, {C3DScene::SAGITTAL_VIEW, "3DSlice_Y"},
                 {C3DScene::TRANSAXIAL_VIEW, "3DSlice_Z"}};
    QStringList names, expected;
    for (const auto& v : views) {
        C3DSlice* pSlice = pScene->get3DSliceView(v.eView);
        ASSERT_NE(pSlice, nullptr);
        QTest::mouseClick(pSlice, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseDClick(pSlice, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    for (const QList<QVariant>& args : clicked)
        names << args.at(0).toString();
    QStringList distinct = names;
    distinct.removeDuplicates();
    for (const auto& v : views)
        expected << QLatin1String(v.pszName);
    std::sort(distinct.begin(), distinct.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(distinct, expected);
    EXPECT_EQ(doubleClicked.count(), 3);
}

// Loading organs takes a current transform or cropping tool away while the organs change and
// gives it back afterwards.
TEST_F(Sequence3DView, OrganLoad_TransformAndCroppingToolsAwayWhileTheOrgansLoad)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("ORGL"));
    pWindow->show3DView();
    QApplication::processEvents();
    C3DScene* pScene = pWindow->get3DScene();
    ASSERT_NE(pScene, nullptr);
    const QString strAtlas = writeAtlas(m_dir, QStringLiteral("mouse"),
                                        {{QStringLiteral("implicit_mesh.xml"), QByteArray("<atlas><fit name=\"liver\"/></atlas>")},
                                         {QStringLiteral("liver.stl"), QByteArray("solid liver\nendsolid liver\n")}});
    const struct {
        const char* name;
        C3DToolBase* pTool;
    } tools[] = {{"transform", pScene->getTransformTool()}, {"cropping", pScene->getCroppingTool()}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.name);
        ASSERT_NE(t.pTool, nullptr);
        pScene->setCurrentTool(t.pTool);
        t.pTool->setShown(true);
        QList<bool> lstShownWhileLoading;
        // The load lets timers run between organs.
        QTimer::singleShot(0, pWindow, [&] { lstShownWhileLoading << t.pTool->isShown(); });
        pWindow->onLoadMeshToScene({{QStringLiteral("liver"), true}}, strAtlas);
        ASSERT_EQ(lstShownWhileLoading.size(), 1) << "the load ran no event";
        EXPECT_FALSE(lstShownWhileLoading.first()) << "the tool stayed on while the organs loaded";
        EXPECT_TRUE(t.pTool->isShown()) << "the tool did not come back";
    }
    pScene->setCurrentTool(nullptr);
}

TEST_F(Sequence3DView, KeyFrameAnimation_RefusesAutoRotationAndTheClose)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("ANIM"));
    pWindow->show3DView();
    C3DScene* pScene = pWindow->get3DScene();
    pScene->setKFAnimating(true);
    QToolButton* pRotate = button(pWindow, "m_pAutoRotateButton");
    pRotate->click();
    EXPECT_FALSE(pRotate->isChecked());
    EXPECT_FALSE(pWindow->isAutoRotationOn());
    EXPECT_FALSE(m_lstOpened.back()->closeWindow());
    EXPECT_TRUE(pWindow->isVisible());

    // Without the animation the button turns rotation on, and the status setter runs no handler.
    pScene->setKFAnimating(false);
    pRotate->click();
    EXPECT_TRUE(pWindow->isAutoRotationOn());
    pWindow->setAnimationStatus(false);
    EXPECT_FALSE(pRotate->isChecked());
}

TEST_F(Sequence3DView, SourceTransferMenu_PasteHiddenInTheCopyingSequenceOnly)
{
    CHXSSequenceWindow* pFirst = open(QStringLiteral("COPYA"));
    CHXSSequenceWindow* pSecond = open(QStringLiteral("COPYB"));
    pFirst->show3DView();
    pSecond->show3DView();
    // Sources are copied by the "SRC" in their names; the actions act on the active window.
    QList<C3DSource*> lstSources{new C3DSource(QStringLiteral("SRC 1"))};
    pFirst->getSequenceDataset()->update3DSource(lstSources);
    ASSERT_EQ(pFirst->getSequenceDataset()->get3DSource().size(), 1);

    QMenu* pMenu = button(pFirst, "m_pSourceTransferButton")->menu();
    ASSERT_NE(pMenu, nullptr);
    CHXSChildWindow::setActiveChildWnd(pFirst);
    pFirst->onSelectSourceTransferPopup(pMenu->actions().at(1)); // "Copy source surface"
    EXPECT_EQ(C3DSGManager::getClipboardContentType(), QStringLiteral("COPYA:SourceSurface"));

    const auto pasteShown = [](CHXSSequenceWindow* pWindow) {
        CHXSChildWindow::setActiveChildWnd(pWindow);
        pWindow->onShowSourceTransferPopup();
        QAction* pPaste = pWindow->get3DToolButton(QStringLiteral("m_pSourceTransferButton"))->menu()->actions().at(2);
        EXPECT_EQ(pPaste->text(), QStringLiteral("Paste source results"));
        return pPaste->isVisible();
    };
    EXPECT_FALSE(pasteShown(pFirst));
    EXPECT_TRUE(pasteShown(pSecond));
    CHXSChildWindow::setActiveChildWnd(pFirst);
    pFirst->onShowSourceTransferPopup();
    EXPECT_TRUE(pMenu->actions().at(1)->isVisible()); // the first source is shown
    EXPECT_FALSE(pMenu->actions().at(0)->isVisible()); // no valid volume to copy
    // A source the user hid is not offered for copying.
    C3DObject* pShownSource = pFirst->getSequenceDataset()->get3DSGManager()->get3DSource().value(0);
    ASSERT_NE(pShownSource, nullptr);
    pShownSource->show(false);
    pFirst->onShowSourceTransferPopup();
    EXPECT_FALSE(pMenu->actions().at(1)->isVisible());
    pShownSource->show(true);

    // Pasting into the second sequence adds the copy there.
    QMenu* pSecondMenu = button(pSecond, "m_pSourceTransferButton")->menu();
    CHXSChildWindow::setActiveChildWnd(pSecond);
    pSecond->onSelectSourceTransferPopup(pSecondMenu->actions().at(2));
    C3DSGManager* pTarget = pSecond->getSequenceDataset()->get3DSGManager();
    EXPECT_EQ(pTarget->getNumberOfPastedSources(), 1);
    pSecond->onShowSourceTransferPopup();
    EXPECT_TRUE(pSecondMenu->actions().at(3)->isVisible()); // "Clear pasted sources"
    EXPECT_FALSE(pSecondMenu->actions().at(4)->isVisible()); // nothing imported
    pSecond->onSelectSourceTransferPopup(pSecondMenu->actions().at(4)); // "Clear imported sources"
    EXPECT_EQ(pTarget->getNumberOfPastedSources(), 1);
    pSecond->onSelectSourceTransferPopup(pSecondMenu->actions().at(3));
    EXPECT_EQ(pTarget->getNumberOfPastedSources(), 0);
    C3DSGManager::copyObjectsToClipboard({}, QString(), nullptr);
}

TEST_F(Sequence3DView, CameraToolMenu_ByObjectName_IconItemsWithoutText)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("TOOLS"));
    pWindow->show3DView();
    C3DScene* pScene = pWindow->get3DScene();
    const struct {
        const char* pszName;
        C3DView::CameraTool eTool;
    } cases[] = {{"Zoom_Tool", C3DView::ZoomTool}, {"Pan_Tool", C3DView::PanTool},
                 {"No_Tool", C3DView::NoCameraTool}, {"Something_Else", C3DView::RotateTool}};
    for (const auto& c : cases) {
        QAction oAction(nullptr);
        oAction.setObjectName(QLatin1String(c.pszName));
        pWindow->onSelectCamToolPopup(&oAction);
        EXPECT_EQ(pScene->getCurrentCameraTool(), c.eTool) << c.pszName;
    }
    pWindow->onSelectCamToolPopup(nullptr);
    EXPECT_EQ(pScene->getCurrentCameraTool(), C3DView::RotateTool);

    // The menus of the tool bar hold icon items without text; the items keep their roles.
    QMenu* pTools = button(pWindow, "m_pCamToolsButton")->menu();
    QMenu* pViews = button(pWindow, "m_pViewTypeButton")->menu();
    ASSERT_TRUE(pTools && pViews);
    QStringList lstTools, lstViews;
    for (QAction* pAction : pTools->actions()) {
        lstTools << pAction->text();
        EXPECT_FALSE(pAction->icon().isNull());
    }
    for (QAction* pAction : pViews->actions()) {
        lstViews << pAction->text();
        EXPECT_FALSE(pAction->icon().isNull());
    }
    EXPECT_EQ(lstTools, (QStringList{QString(), QString(), QString(), QString()}));
    EXPECT_EQ(lstViews, (QStringList{QString(), QString()}));
    pTools->actions().at(1)->trigger();
    EXPECT_EQ(pScene->getCurrentCameraTool(), C3DView::ZoomTool);
    pScene->setViewDirection(2);
    pViews->actions().at(1)->trigger();
    EXPECT_EQ(pScene->getViewDirection(), C3DView::kResetDirection);
}

TEST_F(Sequence3DView, TransformToolColor_OnlyForTheTransformToolOfTheActiveShownView)
{
    EXPECT_EQ(CHXSSequenceWindow::getTransformtoolRGBColor(), nullptr); // no sequence window
    CHXSSequenceWindow* pWindow = open(QStringLiteral("COLOUR"));
    CHXSChildWindow::setActiveChildWnd(pWindow);
    EXPECT_EQ(CHXSSequenceWindow::getTransformtoolRGBColor(), nullptr); // no 3D view
    pWindow->show3DView();
    QApplication::processEvents();
    CHXSChildWindow::setActiveChildWnd(pWindow);
    C3DScene* pScene = pWindow->get3DScene();
    ASSERT_NE(pScene, nullptr);
    EXPECT_EQ(CHXSSequenceWindow::getTransformtoolRGBColor(), nullptr); // no current tool

    // Other tools give no colour: the selection tool and the cropping tool (a type of its own).
    C3DSelectionTool oSelection(pScene);
    C3DCroppingTool oCropping(pScene);
    EXPECT_EQ(oCropping.getToolType(), C3DToolBase::CroppingTool);
    for (C3DToolBase* pTool : {static_cast<C3DToolBase*>(&oSelection), static_cast<C3DToolBase*>(&oCropping)}) {
        pScene->setCurrentTool(pTool);
        EXPECT_EQ(CHXSSequenceWindow::getTransformtoolRGBColor(), nullptr) << pTool->getToolType();
    }

    // The scene's own transform tool, owned by the scene.
    C3DTransformTool* pTransform = pScene->getTransformTool();
    ASSERT_NE(pTransform, nullptr);
    EXPECT_EQ(pTransform->getToolType(), C3DToolBase::TransformTool);
    pScene->setCurrentTool(pTransform);
    const Vec3f* pColor = CHXSSequenceWindow::getTransformtoolRGBColor();
    ASSERT_NE(pColor, nullptr);
    EXPECT_EQ(*pColor, Vec3f(0.0, 0.0, 255.0));
    const double* pdColor = pTransform->getToolColorRGB();
    EXPECT_EQ(Vec3f(pdColor[0], pdColor[1], pdColor[2]), Vec3f(0.0, 0.0, 1.0));
    const double* pdHighlight = pTransform->getToolHighlightColorRGB();
    EXPECT_EQ(Vec3f(pdHighlight[0], pdHighlight[1], pdHighlight[2]), Vec3f(1.0, 1.0, 0.0));

    // A set colour reaches the pointer handed out before; the highlight colour is apart.
    const double adRed[3] = {1.0, 0.5, 0.0};
    pTransform->setToolColorRGB(adRed);
    const double adGreen[3] = {0.0, 1.0, 0.0};
    pTransform->setToolHighlightColorRGB(adGreen);
    EXPECT_EQ(CHXSSequenceWindow::getTransformtoolRGBColor(), pColor);
    EXPECT_EQ(*pColor, Vec3f(255.0, 127.5, 0.0));
    EXPECT_DOUBLE_EQ(pTransform->getToolColorRGB()[1], 0.5);
    EXPECT_DOUBLE_EQ(pTransform->getToolHighlightColorRGB()[1], 1.0);
    pTransform->setToolColorRGB(nullptr);
    EXPECT_EQ(*pColor, Vec3f(255.0, 127.5, 0.0));

    // Not for a window that is not active or whose 3D tab is not current.
    CHXSChildWindow::setActiveChildWnd(nullptr);
    EXPECT_EQ(CHXSSequenceWindow::getTransformtoolRGBColor(), nullptr);
    CHXSChildWindow::setActiveChildWnd(pWindow);
    pWindow->getTabWidget()->setCurrentIndex(0);
    QApplication::processEvents();
    CHXSChildWindow::setActiveChildWnd(pWindow);
    EXPECT_EQ(CHXSSequenceWindow::getTransformtoolRGBColor(), nullptr);
    pWindow->show3DView();
    QApplication::processEvents();
    CHXSChildWindow::setActiveChildWnd(pWindow);
    EXPECT_EQ(CHXSSequenceWindow::getTransformtoolRGBColor(), pColor);

    // A tool that is gone is no longer current.
    delete pTransform;
    EXPECT_EQ(CHXSSequenceWindow::getTransformtoolRGBColor(), nullptr);
}

TEST_F(Sequence3DView, Binning_EveryMemberFollows_SameValueStillSignals)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("BINS"));
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    QSignalSpy spy(pWindow, &CHXSSequenceWindow::signalBinningChanged);
    ASSERT_NE(pSequence->getDatasets().first()->getToolInfo()->getImageAdjust()->nBinning, 2);
    for (int nBinning : {2, 2}) {
        spy.clear();
        pWindow->onBinningValueChanged(nBinning);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_TRUE(spy.first().first().toBool());
        EXPECT_EQ(pSequence->getImageAdjust()->nBinning, nBinning);
        for (CHXSDataset* pDataset : pSequence->getDatasets())
            EXPECT_EQ(pDataset->getToolInfo()->getImageAdjust()->nBinning, nBinning);
    }
    pWindow->onSmoothingValueChanged(3);
    for (CHXSDataset* pDataset : pSequence->getDatasets())
        EXPECT_EQ(pDataset->getToolInfo()->getImageAdjust()->nSmoothing, 3);
}

TEST_F(Sequence3DView, Close_WithTheShownTab_FreesSceneBeforeSequence)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("CLOSE"));
    pWindow->show3DView();
    QApplication::processEvents();
    EXPECT_TRUE(m_lstOpened.back()->closeWindow());
    EXPECT_EQ(pWindow->getSequenceDataset(), nullptr);
    // Paint events after the close reach no scene.
    QApplication::processEvents();
}

TEST_F(Sequence3DView, KeyFrameAttributes_ReachTheSignalAsACopy)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("KEYS"));
    SSpKeyFrameAttributes oReceived;
    bool bFlag = false;
    QObject::connect(pWindow, &CHXSSequenceWindow::update3DToolsPalette, pWindow,
                     [&](SSpKeyFrameAttributes oAttributes, bool bOn) {
                         oReceived = oAttributes;
                         bFlag = bOn;
                     });
    SSpKeyFrameAttributes oSent;
    oSent.m_dTimeStamp = 2.5;
    oSent.m_oOrgansVisibility.insert(QStringLiteral("Liver"), true);
    oSent.m_s3DControls.m_bGridShown = true;
    oSent.m_oTranslation = Vec3f(1.0, 2.0, 3.0);
    pWindow->signalUpdate3DToolsPalette(oSent, true);
    EXPECT_TRUE(bFlag);
    EXPECT_DOUBLE_EQ(oReceived.m_dTimeStamp, 2.5);
    EXPECT_TRUE(oReceived.m_oOrgansVisibility.value(QStringLiteral("Liver")));
    EXPECT_TRUE(oReceived.m_s3DControls.m_bGridShown);
    EXPECT_DOUBLE_EQ(oReceived.m_oTranslation.z, 3.0);
}

TEST_F(Sequence3DView, OverviewButton_TriggersTheRegisteredToolOnly)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("OVERVIEW"));
    auto* pButton = pWindow->findChild<QPushButton*>(QStringLiteral("m_pOverviewButton"));
    ASSERT_NE(pButton, nullptr);
    // Without the overview tool nothing happens.
    pButton->click();
    QAction oTool(QStringLiteral("Transillumination Overview"), nullptr);
    int nTriggered = 0;
    QObject::connect(&oTool, &QAction::triggered, [&] { ++nTriggered; });
    ASSERT_TRUE(CHXUtilityFns::addAction(QStringLiteral("Tools"), &oTool));
    pButton->click();
    EXPECT_EQ(nTriggered, 1);
}

TEST_F(Sequence3DView, KeysReachingTheWindow_GoToTheShownViewOnce_TheOthersPassOnAndMenuKeysStillWork)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("KEYS"));
    pWindow->show3DView();
    QApplication::processEvents();
    C3DScene* pScene = pWindow->get3DScene();
    ASSERT_TRUE(pScene && pScene->isVisible());
    KeyCounter counter;
    pWindow->installEventFilter(&counter);
    pScene->installEventFilter(&counter);

    // The focus on the tab bar, as after a click on the window's frame: a key the view does not
    // know reaches the window once and is left unaccepted for the window's parent.
    QWidget* pTabs = pWindow->getTabWidget();
    EXPECT_FALSE(pressKey(pTabs, Qt::Key_X, QStringLiteral("x")));
    EXPECT_EQ(counter.counts.value(pWindow), 1);
    EXPECT_EQ(counter.counts.value(pScene), 0) << "the window calls the view's handler, it sends it nothing";
    EXPECT_FALSE(pressKey(pTabs, Qt::Key_W, QStringLiteral("\x17"), Qt::ControlModifier));
    EXPECT_EQ(counter.counts.value(pWindow), 2);
    // A key the view knows is taken once.
    EXPECT_FALSE(pScene->isGridShown());
    EXPECT_TRUE(pressKey(pTabs, Qt::Key_G, QStringLiteral("g")));
    EXPECT_TRUE(pScene->isGridShown());

    // The focus in the view: its own handler has seen the key; the window hands it back no more.
    QApplication::setActiveWindow(pWindow);
    pScene->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([pScene] { return pScene->hasFocus(); }, 2000));
    counter.counts.clear();
    EXPECT_FALSE(pressKey(pScene, Qt::Key_X, QStringLiteral("x")));
    EXPECT_EQ(counter.counts.value(pScene), 1);
    EXPECT_EQ(counter.counts.value(pWindow), 1);
    EXPECT_TRUE(pressKey(pScene, Qt::Key_G, QStringLiteral("g")));
    EXPECT_FALSE(pScene->isGridShown()) << "toggled once, not twice";

    // A menu command's key, from another top-level window, still reaches its command.
    QWidget oMenuWindow;
    QAction oClose(QStringLiteral("Close"), &oMenuWindow);
    oClose.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    oClose.setShortcutContext(Qt::ApplicationShortcut);
    oMenuWindow.addAction(&oClose);
    oMenuWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oMenuWindow));
    QSignalSpy oTriggered(&oClose, &QAction::triggered);
    QApplication::setActiveWindow(pWindow);
    pTabs->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(pTabs, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(oTriggered.count(), 1);
    // Disabled, the command leaves the key to the windows, which pass it on.
    oClose.setEnabled(false);
    QTest::keyClick(pTabs, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(pScene, Qt::Key_X);
    EXPECT_EQ(oTriggered.count(), 1);
    pWindow->removeEventFilter(&counter);
    pScene->removeEventFilter(&counter);
}

TEST_F(Sequence3DView, KeysReachingAMembersImageWindow_GoToItsShown3DViewOnce)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("MEMBERKEYS"));
    CHXSDataset* pMember = pWindow->getSequenceDataset()->getDataset(0);
    ASSERT_NE(pMember, nullptr);
    auto* pImage = new CHXSImageWindow(pMember, nullptr, "ImageWindow", Qt::Window);
    ASSERT_EQ(pImage->initInstance(), HXS_NO_PROBLEM);
    pImage->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pImage));
    pImage->changeView(false);
    QApplication::processEvents();
    C3DScene* pScene = pImage->existing3DScene();
    ASSERT_TRUE(pScene && pScene->isVisible());
    KeyCounter counter;
    pImage->installEventFilter(&counter);
    pScene->installEventFilter(&counter);
    QApplication::setActiveWindow(pImage);
    QWidget* pFocus = pImage->centralWidget();
    EXPECT_FALSE(pressKey(pFocus, Qt::Key_X, QStringLiteral("x")));
    EXPECT_EQ(counter.counts.value(pImage), 1);
    EXPECT_EQ(counter.counts.value(pScene), 0);
    EXPECT_FALSE(pScene->isGridShown());
    EXPECT_TRUE(pressKey(pFocus, Qt::Key_G, QStringLiteral("g"))) << "a key the view took goes on to the parent";
    EXPECT_TRUE(pScene->isGridShown());
    EXPECT_EQ(counter.counts.value(pImage), 2);
    // A Shift press reaches the window's own flag as before.
    pressKey(pFocus, Qt::Key_Shift, QString(), Qt::ShiftModifier);
    EXPECT_TRUE(pImage->isShiftKeyPressed());
    pImage->removeEventFilter(&counter);
    pScene->removeEventFilter(&counter);
    pImage->setIsClosing(true);
    delete pImage;
}

TEST_F(Sequence3DView, DepthRenderPass_EachFrameFromTheChoiceWhileTheSceneHoldsACTVolume)
{
    CHXSSequenceWindow* pWindow = open(QStringLiteral("DEPTH"));
    pWindow->show3DView();
    QApplication::processEvents();
    C3DScene* pScene = pWindow->get3DScene();
    ASSERT_NE(pScene, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pScene));
    CHXSChildWindow::setActiveChildWnd(pWindow);
    C3DVolume* pVolume = pWindow->get3DVolume();
    ASSERT_NE(pVolume, nullptr);
    C3DSGManager* pManager = pWindow->get3DSGManager();
    ASSERT_NE(pManager, nullptr);

    // Without a CT volume the pass is off, whatever the choice.
    pVolume->setDepthRender(true);
    pVolume->setDepthRenderPass(true);
    pScene->grabFramebuffer();
    EXPECT_FALSE(pVolume->isDepthRenderPass());

    // With one, the pass follows the choice at every frame.
    auto* pCT = new C3DVolumeData(QStringLiteral("GLVolume"));
    ASSERT_TRUE(pManager->addChild(pManager->getRootNode(), pCT));
    pScene->grabFramebuffer();
    EXPECT_TRUE(pVolume->isDepthRenderPass());
    pVolume->setDepthRender(false);
    pScene->grabFramebuffer();
    EXPECT_FALSE(pVolume->isDepthRenderPass());
    pVolume->setDepthRender(true);
    pScene->grabFramebuffer();
    EXPECT_TRUE(pVolume->isDepthRenderPass());
    pManager->removeChild(pManager->getRootNode(), pCT);
    pScene->grabFramebuffer();
    EXPECT_FALSE(pVolume->isDepthRenderPass());
}
