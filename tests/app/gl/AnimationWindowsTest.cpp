// The 3D Animation dialog among the program's windows under a window manager, with the program's
// own plug-in loaded and the windows driven by real clicks through the X server: its key-frame
// list as it is drawn on the screen after the user goes from one 3D window to another by a click
// into a view, where its message boxes open, and the window it plays on kept while the user closes
// it.

#include "ProgramWithPluginsTest.h"

#include "HXAcquisitionGenerator.h"
#include "hxtest/WindowManager.h"

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "hxcore/plugin/CHXToolPluginBase.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtest/WindowSystemInput.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class AnimationWindows : public apptest::ProgramWithPluginsTest {
protected:
    void SetUp() override
    {
        if (!m_oManager.isRunning())
            GTEST_SKIP() << m_oManager.reason().toStdString();
        apptest::ProgramWithPluginsTest::SetUp();
        loadProgramPlugins({QStringLiteral("libhxanimation.so")});
        m_pMain = getApp()->getMacToolBarFrame();
        m_pMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pMain, 5000));
    }
    void TearDown() override
    {
        if (QWidget* pDialog = dialog())
            pDialog->hide();
        apptest::ProgramWithPluginsTest::TearDown();
    }

    /// The plug-in's menu item Tools > 3D Animation.
    static QAction* menuItem()
    {
        for (QPluginLoader* pLoader : getApp()->getMainMenu()->getPluginLoaders())
            if (auto* pTool = qobject_cast<CHXToolPluginBase*>(pLoader->instance()))
                if (pTool->PluginMenuItem() == QLatin1String("3D Animation") && pTool->pluginAction())
                    return pTool->pluginAction();
        return nullptr;
    }
    /// Tools > 3D Animation: the plug-in's menu item; the dialog once it is shown.
    QDialog* openDialog()
    {
        if (QAction* pItem = menuItem())
            pItem->trigger();
        return shownDialog();
    }
    /// Tools > 3D Animation chosen as the user chooses it, by clicks on the main window's menu bar
    /// and then on the item: the main window is then the active window, which the dialog belongs
    /// to. The dialog once it is shown.
    QDialog* openDialogFromTheMenuBar()
    {
        QAction* pItem = menuItem();
        QMenu* pMenu = nullptr;
        for (QWidget* pWidget : pItem ? pItem->associatedWidgets() : QList<QWidget*>())
            if (auto* pOwner = qobject_cast<QMenu*>(pWidget))
                pMenu = pOwner;
        CHXSMainMenu* pBar = getApp()->getMainMenu();
        const QRect oTitle = pMenu ? pBar->actionGeometry(pMenu->menuAction()) : QRect();
        if (oTitle.isEmpty() || !hxtest::clickAt(pBar->mapToGlobal(oTitle.center())))
            return nullptr;
        const bool bOpen = apptest::waitFor(
            [&] { return pMenu->isVisible() && pMenu->windowHandle() && pMenu->windowHandle()->isExposed(); }, 30000);
        if (!bOpen || !hxtest::waitUntilPlacedOnServer(pMenu))
            return nullptr;
        if (!hxtest::clickAt(pMenu->mapToGlobal(pMenu->actionGeometry(pItem).center())))
            return nullptr;
        return shownDialog();
    }
    /// The dialog once it is shown, framed and placed.
    QDialog* shownDialog()
    {
        (void)apptest::waitFor([] { return dialog() != nullptr; }, 30000);
        QDialog* pDialog = dialog();
        if (!pDialog || !QTest::qWaitForWindowExposed(pDialog, 5000))
            return nullptr;
        // Framed by the window manager where the plug-in put it, below the main window's frame:
        // where it stays.
        const bool bPlaced = apptest::waitFor(
            [&] {
                return pDialog->frameGeometry() != pDialog->geometry()
                       && pDialog->frameGeometry().top() > m_pMain->frameGeometry().bottom();
            },
            30000);
        return bPlaced ? pDialog : nullptr;
    }
    static QDialog* dialog()
    {
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (pWidget->objectName() == QLatin1String("3D Animation"))
                return qobject_cast<QDialog*>(pWidget);
        return nullptr;
    }
    /// A generated 3D-scene sequence opened as File > Open opens it, its window at \a oPlace.
    CHXSSequenceWindow* open(const QString& strName, const QRect& oPlace)
    {
        CHXSSequenceWindow* pWindow =
            CHXSSequenceWindow::getSequenceWindow(openRecord(hxacqgen::write3DSceneSequence(m_oDir.path(), strName)));
        if (!pWindow)
            return nullptr;
        pWindow->setGeometry(oPlace);
        pWindow->show();
        return QTest::qWaitForWindowExposed(pWindow, 5000) ? pWindow : nullptr;
    }
    /// A click into the middle of the window's 3D view, as the user makes it.
    static bool clickInto3DView(CHXSSequenceWindow* pWindow)
    {
        C3DScene* pScene = pWindow->get3DScene();
        return pScene && hxtest::clickAt(pScene->mapToGlobal(pScene->rect().center()));
    }
    static bool clickOn(QWidget* pButton) { return hxtest::clickAt(pButton->mapToGlobal(pButton->rect().center())); }

    /// A box of the dialog as the user saw it: its text and its frame on the screen.
    struct Box {
        QString strText;
        QRect oFrame;
    };
    /// Clicks \a pButton and answers what comes up as the user does: the file dialog by the name
    /// \a strFile typed into it and Return, the box after it (or the box alone) by OK once the
    /// window manager has framed it and carried out the program's last move of it.
    static Box clickAndAnswer(QWidget* pButton, const QString& strFile)
    {
        Box oBox;
        QString strSeen = QStringLiteral("nothing modal");
        bool bNamed = false;
        QTimer oWatch;
        oWatch.setInterval(20);
        QObject::connect(&oWatch, &QTimer::timeout, [&] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (!pModal || !pModal->windowHandle() || !pModal->windowHandle()->isExposed())
                return;
            strSeen = QString::fromLatin1(pModal->metaObject()->className());
            if (auto* pFiles = qobject_cast<QFileDialog*>(pModal)) {
                auto* pName = pFiles->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (bNamed || !pName)
                    return;
                bNamed = true;
                pName->clear();
                QTest::keyClicks(pName, strFile);
                QTest::keyClick(pName, Qt::Key_Return);
                return;
            }
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            if (!pBox || pBox->frameGeometry() == pBox->geometry())
                return;
            oWatch.stop();
            (void)hxtest::waitUntilPlacedOnServer(pBox);
            oBox = {pBox->text(), pBox->frameGeometry()};
            pBox->accept();
        });
        oWatch.start();
        EXPECT_TRUE(clickOn(pButton));
        EXPECT_TRUE(apptest::waitFor([&] { return !oBox.strText.isEmpty(); }, 60000))
            << "no box came up: " << strSeen.toStdString() << (bNamed ? ", the file named" : "");
        return oBox;
    }

    hxtest::WindowManager m_oManager;
    QWidget* m_pMain = nullptr;
};

/// Pixels of the key-frame list, as the screen shows them, darker than the list's white ground:
/// the names drawn in it.
int drawnTextPixels(QListWidget* pList)
{
    QWidget* pView = pList->viewport();
    const QPoint oAt = pView->mapToGlobal(QPoint(0, 0));
    const QImage oPicture =
        QGuiApplication::primaryScreen()->grabWindow(0, oAt.x(), oAt.y(), pView->width(), pView->height()).toImage();
    int n = 0;
    for (int y = 0; y < oPicture.height(); ++y)
        for (int x = 0; x < oPicture.width(); ++x)
            n += qGray(oPicture.pixel(x, y)) < 96 ? 1 : 0;
    return n;
}

} // namespace

// The user goes from one 3D window to the other and back by clicks into their views: each time
// the list shows the key frames of the window clicked into, drawn on the screen.
TEST_F(AnimationWindows, SwitchByAClickIntoAView_ListDrawnWithTheWindowsKeyFrames)
{
    CHXSSequenceWindow* pA = open(QStringLiteral("ABC20250707_SEQ"), QRect(300, 120, 620, 420));
    ASSERT_NE(pA, nullptr);
    CHXSSequenceWindow* pB = open(QStringLiteral("ABC20250708_SEQ"), QRect(300, 570, 620, 420));
    ASSERT_NE(pB, nullptr);
    QDialog* pDialog = openDialog();
    ASSERT_NE(pDialog, nullptr);
    auto* pList = pDialog->findChild<QListWidget*>(QStringLiteral("m_pKeyFrameListBox"));
    auto* pAdd = pDialog->findChild<QToolButton*>(QStringLiteral("m_pAddKeyframeButton"));
    ASSERT_NE(pList, nullptr);
    ASSERT_NE(pAdd, nullptr);
    // The dialog sits beside the windows; three key frames for A, none for B.
    ASSERT_TRUE(clickInto3DView(pA));
    ASSERT_TRUE(apptest::waitFor([&] { return getApp()->getActiveChildWindow() == pA; }, 5000));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(clickOn(pAdd));
        ASSERT_TRUE(apptest::waitFor([&] { return pList->count() == i; }, 5000)) << pList->count() << " key frames";
    }
    ASSERT_TRUE(apptest::waitFor([&] { return drawnTextPixels(pList) > 0; }, 5000)) << "A's key frames are not drawn";
    const int nDrawnForA = drawnTextPixels(pList);
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound + 1));
        ASSERT_TRUE(clickInto3DView(pB));
        ASSERT_TRUE(apptest::waitFor([&] { return getApp()->getActiveChildWindow() == pB && pList->count() == 0; }, 5000));
        EXPECT_TRUE(apptest::waitFor([&] { return drawnTextPixels(pList) == 0; }, 5000))
            << "B has no key frames, yet names are drawn";
        ASSERT_TRUE(clickInto3DView(pA));
        ASSERT_TRUE(apptest::waitFor([&] { return getApp()->getActiveChildWindow() == pA && pList->count() == 3; }, 5000));
        EXPECT_TRUE(apptest::waitFor([&] { return drawnTextPixels(pList) >= nDrawnForA; }, 5000))
            << "A's three key frames are listed but " << drawnTextPixels(pList) << " pixels of names are drawn, "
            << nDrawnForA << " before";
    }
}

// Play without key frames: "Animation requires two or more keyframes." opens over the program's
// window (centred on it, below its menu and tool bars), not in the screen's corner where the
// dialog sits. Also when the main window reaches lower down the screen (a second row of tool bars,
// a larger font or a taller title bar makes it so), over the place the box had: the box then opens
// just below the main window's frame.
TEST_F(AnimationWindows, PlayWithoutKeyFrames_BoxOpensOverTheProgramsWindow)
{
    CHXSSequenceWindow* pA = open(QStringLiteral("ABC20250709_SEQ"), QRect(300, 120, 620, 420));
    ASSERT_NE(pA, nullptr);
    QDialog* pDialog = openDialog();
    ASSERT_NE(pDialog, nullptr);
    auto* pPlay = pDialog->findChild<QPushButton*>(QStringLiteral("m_pPlayButton"));
    auto* pList = pDialog->findChild<QListWidget*>(QStringLiteral("m_pKeyFrameListBox"));
    ASSERT_NE(pPlay, nullptr);
    ASSERT_NE(pList, nullptr);
    ASSERT_TRUE(clickInto3DView(pA));
    ASSERT_TRUE(apptest::waitFor([&] { return getApp()->getActiveChildWindow() == pA && pList->count() == 0; }, 5000));

    std::unique_ptr<apptest::TallerMainWindow> pTaller;
    QRect oFirstBox;
    for (int nRound = 1; nRound <= 2; ++nRound) {
        SCOPED_TRACE(nRound == 1 ? "the main window as it is" : "the main window reaching over the box's first place");
        if (nRound == 2) {
            pTaller = std::make_unique<apptest::TallerMainWindow>(m_pMain,
                                                                  oFirstBox.bottom() - m_pMain->frameGeometry().bottom());
            ASSERT_TRUE(pTaller->isReady()) << "main window frame ends at " << m_pMain->frameGeometry().bottom();
        }
        QString strText;
        QString strSeen = QStringLiteral("nothing modal");
        QRect oBox;
        QTimer oWatch;
        oWatch.setInterval(20);
        QObject::connect(&oWatch, &QTimer::timeout, [&] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (QWidget* pModal = QApplication::activeModalWidget())
                strSeen = QStringLiteral("%1 frame %2,%3 inside %4,%5").arg(QString::fromLatin1(pModal->metaObject()->className())).arg(pModal->frameGeometry().x()).arg(pModal->frameGeometry().y()).arg(pModal->geometry().x()).arg(pModal->geometry().y());
            if (!pBox || !pBox->windowHandle() || !pBox->windowHandle()->isExposed())
                return;
            // Its place once the window manager has framed it.
            if (pBox->frameGeometry() == pBox->geometry())
                return;
            strText = pBox->text();
            oBox = pBox->frameGeometry();
            oWatch.stop();
            pBox->accept();
        });
        oWatch.start();
        QTest::mouseClick(pPlay, Qt::LeftButton);
        ASSERT_TRUE(apptest::waitFor([&] { return !strText.isEmpty(); }, 10000)) << "no box came up: " << strSeen.toStdString() << ", " << pList->count() << " key frames";
        EXPECT_EQ(strText, QStringLiteral("Animation requires two or more keyframes."));
        const QRect oMain = m_pMain->frameGeometry();
        EXPECT_LE(std::abs(oBox.center().x() - oMain.center().x()), oMain.width() / 8)
            << "box at " << oBox.x() << ", " << oBox.y() << " (" << oBox.width() << " wide), the program's window spans "
            << oMain.left() << " to " << oMain.right();
        EXPECT_GT(oBox.top(), oMain.bottom()) << "the box lies over the menu and tool bars: box at " << oBox.x() << ", "
                                               << oBox.y() << ", the main window's frame ends at " << oMain.bottom();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(oBox));
        if (nRound == 2) {
            EXPECT_EQ(oBox.topLeft(), QPoint(oFirstBox.left(), oMain.bottom() + 1))
                << "box at " << oBox.x() << ", " << oBox.y() << ", first at " << oFirstBox.x() << ", " << oFirstBox.y()
                << ": not just below the main window's frame with its horizontal place kept";
        }
        oFirstBox = oBox;
    }
}

// Tools > 3D Animation chosen from the main window's menu bar, as the user chooses it: the dialog
// belongs to the main window, and its boxes open over it, centred on it. The main window is less
// high than a box, so Qt puts such a box at the screen's top edge; it opens with its frame just
// below the main window's frame, not over the menu and tool bars: "Animation requires two or more
// keyframes." (no file dialog before it), "Key frame animation saved." after the file dialog of
// Save, where the key frames are saved to the file named, and "Error. Couldn't load file." after
// the file dialog of Load, given a file that holds no key frames.
TEST_F(AnimationWindows, BoxesOfTheDialogFromTheMenuBar_FrameJustBelowTheMainWindowsFrame)
{
    CHXSSequenceWindow* pA = open(QStringLiteral("ABC20250710_SEQ"), QRect(300, 120, 620, 420));
    ASSERT_NE(pA, nullptr);
    QDialog* pDialog = openDialogFromTheMenuBar();
    ASSERT_NE(pDialog, nullptr);
    ASSERT_EQ(pDialog->parentWidget(), m_pMain);
    auto* pList = pDialog->findChild<QListWidget*>(QStringLiteral("m_pKeyFrameListBox"));
    auto* pAdd = pDialog->findChild<QToolButton*>(QStringLiteral("m_pAddKeyframeButton"));
    ASSERT_NE(pList, nullptr);
    ASSERT_NE(pAdd, nullptr);
    ASSERT_TRUE(clickInto3DView(pA));
    ASSERT_TRUE(apptest::waitFor([&] { return getApp()->getActiveChildWindow() == pA && pList->count() == 0; }, 5000));

    const QString strSaved = m_oDir.filePath(QStringLiteral("Saved"));
    const QString strNotKeyFrames = m_oDir.filePath(QStringLiteral("NotKeyFrames.xkf"));
    QFile oNot(strNotKeyFrames);
    ASSERT_TRUE(oNot.open(QIODevice::WriteOnly));
    oNot.write("no key frames here\n");
    oNot.close();
    const struct {
        const char* button;
        int nKeyFrames; // in the list when the button is clicked
        QString strFile;
        QString strText;
    } kBoxes[] = {
        {"m_pPlayButton", 0, QString(), QStringLiteral("Animation requires two or more keyframes.")},
        {"m_pSaveAnimButton", 2, strSaved, QStringLiteral("Key frame animation saved.")},
        {"m_pLoadAnimButton", 2, strNotKeyFrames, QStringLiteral("Error. Couldn't load file.")},
    };
    for (const auto& c : kBoxes) {
        SCOPED_TRACE(c.strText.toStdString());
        while (pList->count() < c.nKeyFrames) {
            const int nBefore = pList->count();
            ASSERT_TRUE(clickOn(pAdd));
            ASSERT_TRUE(apptest::waitFor([&] { return pList->count() == nBefore + 1; }, 5000));
        }
        auto* pButton = pDialog->findChild<QWidget*>(QString::fromLatin1(c.button));
        ASSERT_NE(pButton, nullptr);
        const Box oBox = clickAndAnswer(pButton, c.strFile);
        EXPECT_EQ(oBox.strText, c.strText);
        const QRect oMain = m_pMain->frameGeometry();
        EXPECT_EQ(oBox.oFrame.top(), oMain.bottom() + 1)
            << "box at " << oBox.oFrame.x() << ", " << oBox.oFrame.y() << ", the main window's frame ends at "
            << oMain.bottom();
        EXPECT_LE(std::abs(oBox.oFrame.center().x() - oMain.center().x()), 2)
            << "box at " << oBox.oFrame.x() << ", " << oBox.oFrame.y() << " (" << oBox.oFrame.width()
            << " wide), the main window spans " << oMain.left() << " to " << oMain.right();
    }
    QFile oSaved(strSaved + QStringLiteral(".xkf"));
    ASSERT_TRUE(oSaved.open(QIODevice::ReadOnly)) << "nothing saved";
    EXPECT_EQ(oSaved.readAll().count("<KeyFrame "), 2);
    EXPECT_EQ(pList->count(), 2) << "the file that holds no key frames changed the list";
}

// A preset of two key frames (a zoom-in) played on a shown sequence window's 3D view serves every
// event between its frames and leaves closing and the user's input to the user meanwhile, with its
// long process on the program's status bar. Every few turns while it plays, from its first turn
// on, the user closes the window, by one road in each round: the window manager's close and
// Window > Close by its key, both given through the X server, and Window > Close All clicked in
// the menu bar. No close is taken while it plays: the window and its sequence are there at every
// turn and when it ends, and the play runs to its last frame; then the same close is taken.
TEST_F(AnimationWindows, PlayWindowClosedEveryFewTurns_NoCloseTakenWhileItPlays_ThenTheCloseIs)
{
    // The program's status progress bar, which the play's long process runs on.
    const QPointer<CHXSStatusProgressBar> pPreviousBar = CHXProcess::getStatusProgressBar();
    ASSERT_TRUE(getApp()->initStatusProgressBar());
    const QPointer<CHXSStatusProgressBar> pBar = CHXProcess::getStatusProgressBar();
    const auto restoreBar = qScopeGuard([&] {
        hxtoolkit::setEventTurnHook({});
        CHXProcess::setProcessEndingState(-1);
        CHXProcess::setProgressBar(pPreviousBar.data());
        delete pBar.data();
    });
    // A close that is taken asks whether to save before it frees the sequence: answered No, kept.
    QStringList lstAsked;
    QTimer oQuestions;
    oQuestions.setInterval(5);
    QObject::connect(&oQuestions, &QTimer::timeout, [&lstAsked] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox || !pBox->isVisible())
            return;
        lstAsked << pBox->text();
        if (QAbstractButton* pNo = pBox->button(QMessageBox::No))
            pNo->click();
        else
            pBox->close();
    });
    oQuestions.start();

    enum class Road { WindowManager, WindowClose, CloseAll };
    const struct {
        const char* pszName;
        Road eRoad;
    } kRoads[] = {
        {"the window manager's close", Road::WindowManager},
        {"Window > Close by its key", Road::WindowClose},
        {"Window > Close All in the menu bar", Road::CloseAll},
    };
    // The road's close of \a pWindow, as the user gives it.
    const auto closeBy = [](Road eRoad, QWidget* pWindow) {
        switch (eRoad) {
        case Road::WindowManager:
            EXPECT_TRUE(hxtest::closeAsTheWindowManager(pWindow)) << "the close did not reach the program";
            break;
        case Road::WindowClose:
            EXPECT_TRUE(hxtest::typeKeysAsTheUser(pWindow, QStringLiteral("ctrl+w"))) << "the key did not reach the program";
            break;
        case Road::CloseAll: {
            // The menu's title, then its item, clicked through the main window as the window system
            // hands the clicks over.
            QMenuBar* pMenuBar = getApp()->getMainMenu();
            QMenu* pMenu = getApp()->getMainMenu()->getMenu(QStringLiteral("Window"));
            QAction* pItem = CHXUtilityFns::getAction(QStringLiteral("Close All"));
            ASSERT_TRUE(pMenuBar && pMenu && pItem);
            const auto clickThrough = [](QWidget* pWidget, const QPoint& oAt) {
                QWidget* pTop = pWidget->window();
                const QPoint oInTop = pWidget->mapTo(pTop, oAt);
                QTest::mouseMove(pTop->windowHandle(), oInTop);
                QTest::mouseClick(pTop->windowHandle(), Qt::LeftButton, Qt::NoModifier, oInTop);
            };
            clickThrough(pMenuBar, pMenuBar->actionGeometry(pMenu->menuAction()).center());
            ASSERT_TRUE(pMenu->isVisible()) << "the Window menu did not open";
            ASSERT_TRUE(pItem->isEnabled()) << "Close All is greyed";
            clickThrough(pMenu, pMenu->actionGeometry(pItem).center());
            if (pMenu->isVisible())
                pMenu->hide();
            break;
        }
        }
    };

    // Tools > 3D Animation, chosen in the menu bar: the dialog belongs to the main window.
    QPointer<QDialog> pDialog;
    int nRound = 0;
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.pszName);
        const QString strName = QStringLiteral("ABC2025072%1_SEQ").arg(++nRound);
        const QPointer<CHXSSequenceWindow> pWindow = open(strName, QRect(300, 120, 620, 420));
        ASSERT_FALSE(pWindow.isNull());
        const auto sequenceOpen = [&strName] {
            for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
                if (pSequence->getSequenceName() == strName)
                    return true;
            return false;
        };
        ASSERT_TRUE(sequenceOpen());
        if (!pDialog)
            pDialog = openDialogFromTheMenuBar();
        ASSERT_FALSE(pDialog.isNull());
        auto* pPresets = pDialog->findChild<QComboBox*>(QStringLiteral("m_pAnimationsCB"));
        auto* pList = pDialog->findChild<QListWidget*>(QStringLiteral("m_pKeyFrameListBox"));
        auto* pPlay = pDialog->findChild<QPushButton*>(QStringLiteral("m_pPlayButton"));
        ASSERT_TRUE(pPresets && pList && pPlay);
        // The window made the active one by a click into its view; the preset chosen for it.
        ASSERT_TRUE(clickInto3DView(pWindow));
        ASSERT_TRUE(apptest::waitFor([&] { return getApp()->getActiveChildWindow() == pWindow; }, 10000));
        const int nPreset = pPresets->findText(QStringLiteral("Zoomin from Top-Left"));
        ASSERT_GE(nPreset, 0);
        pPresets->setCurrentIndex(nPreset);
        emit pPresets->activated(nPreset);
        ASSERT_EQ(pList->count(), 2);
        // The zoom ends at the view as it is now; it starts far out in front of it.
        const Vec3f oEnd = pWindow->get3DScene()->getTranslationVector();

        int nTurns = 0;
        int nCloses = 0;
        QString strLost;
        hxtoolkit::setEventTurnHook([&] {
            if (!pPlay->text().contains(QLatin1String("Stop")))
                return;
            if (strLost.isEmpty() && (!pWindow || !sequenceOpen()))
                strLost = QStringLiteral("gone at turn %1").arg(nTurns + 1);
            else if (strLost.isEmpty() && !pWindow->isVisible())
                strLost = QStringLiteral("hidden at turn %1").arg(nTurns + 1);
            // Every sixth turn, from the first: the one before the play makes its frames too.
            if (++nTurns % 6 != 1 || !pWindow)
                return;
            ++nCloses;
            closeBy(road.eRoad, pWindow);
        });
        QTest::mouseClick(pPlay, Qt::LeftButton);
        hxtoolkit::setEventTurnHook({});

        EXPECT_EQ(strLost, QString()) << "the window or its sequence went while the animation played";
        ASSERT_FALSE(pWindow.isNull()) << "the window was freed while the animation played";
        ASSERT_TRUE(sequenceOpen()) << "the sequence was freed while the animation played";
        EXPECT_TRUE(pWindow->isVisible());
        EXPECT_GE(nCloses, 8) << "the play served " << nTurns << " turns";
        EXPECT_EQ(pPlay->text(), QStringLiteral("   Play"));
        EXPECT_NEAR(pWindow->get3DScene()->getTranslationVector().z, oEnd.z, 20.0) << "the play stopped before its end";
        EXPECT_TRUE(lstAsked.isEmpty()) << "a close was taken while it played, which asked: "
                                        << lstAsked.join(QLatin1Char('|')).toStdString();

        // Now that the play has ended, the same close is taken.
        closeBy(road.eRoad, pWindow);
        EXPECT_TRUE(apptest::waitFor([&] { return !sequenceOpen() && (!pWindow || !pWindow->isVisible()); }, 30000))
            << "the close was not taken once the play had ended";
        lstAsked.clear();
    }
}
