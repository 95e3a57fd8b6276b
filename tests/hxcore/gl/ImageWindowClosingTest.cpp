// A closing image window lets go of its dataset before it is gone; the palettes' signals that
// still reach it in between (the 3D controls ask each window for its scene) find no scene instead
// of a deleted dataset; the window system's close asked again while the window's own close saves
// is refused.

#include "hxcore/windows/HXSImageWindow.h"

#include "../DatasetFixture.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

using windowtest::ModalScript;
using windowtest::OpenWindow;

TEST(ImageWindowClosing, SceneAskedAfterTheDatasetWentAway_NoSceneAndNoCrash)
{
    QTemporaryDir dir;
    const QString strFolder =
        hxtest::writeClickFolder(dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("CL1")));
    CHXSDataset* pDataset = windowtest::loadDataset(strFolder);
    ASSERT_NE(pDataset, nullptr);
    pDataset->setDatasetAcquired(true);
    OpenWindow window(pDataset);

    // The last shown window hides the graph windows after its dataset went: what a palette asks
    // at that moment is what this slot asks.
    bool bAsked = false;
    C3DSGManager* pManager = reinterpret_cast<C3DSGManager*>(1);
    C3DMesh* pMesh = reinterpret_cast<C3DMesh*>(1);
    CHXSImageWindow* pWindow = window.window();
    QObject::connect(pWindow, &CHXSChildWindow::signalHideAllGraphWindows, pWindow, [&] {
        bAsked = true;
        pManager = pWindow->get3DSGManager();
        pMesh = pWindow->get3DMesh();
        pWindow->updateLoadingStatus(nullptr, QStringLiteral("Organs"));
    });
    ModalScript script;
    pWindow->close();

    ASSERT_TRUE(bAsked);
    EXPECT_EQ(pManager, nullptr);
    EXPECT_EQ(pMesh, nullptr);
    EXPECT_TRUE(window.isGone());
}

// The window system's close of a modified image window (its close button), Yes to the save
// question, and the close asked again and again while the dataset is saved, as the close button
// clicked once more: every later request is refused, the window keeps its native window and stays
// on the screen until its own close is taken, and that close then takes the window with its saved
// dataset.
TEST(ImageWindowClosing, WindowSystemClosesAgainWhileTheSaveRuns_RefusedWindowKeptUntilItsCloseIsTaken)
{
    QTemporaryDir dir;
    const QString strFolder =
        hxtest::writeClickFolder(dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("CL2")));
    CHXSDataset* pDataset = windowtest::loadDataset(strFolder);
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset);
    CHXSImageWindow* pWindow = window.window();
    pDataset->setModified(true);
    const QPointer<QWindow> pNative = pWindow->windowHandle();
    ASSERT_FALSE(pNative.isNull());

    ModalScript script;
    script.press(QMessageBox::Yes);
    bool bInFirst = false;
    int nAgain = 0;
    int nTaken = 0;
    bool bKeptAtEach = true;
    QTimer oAgain;
    oAgain.setInterval(0);
    QObject::connect(&oAgain, &QTimer::timeout, [&] {
        // Once the question is answered, while the first close still runs (a box up holds the
        // window system's closes back by itself).
        if (!bInFirst || script.unused() > 0 || QApplication::activeModalWidget() || !pNative)
            return;
        ++nAgain;
        if (pNative->close())
            ++nTaken;
        bKeptAtEach = bKeptAtEach && pNative && pNative->handle() && pWindow->isVisible();
    });
    oAgain.start();
    bInFirst = true;
    pNative->close();
    bInFirst = false;
    oAgain.stop();

    ASSERT_GT(nAgain, 0) << "the save served no events";
    EXPECT_EQ(nTaken, 0) << "a request to close the window again was taken while its close ran";
    EXPECT_TRUE(bKeptAtEach) << "the window lost its native window or left the screen while its close ran";
    EXPECT_EQ(script.messages(), QStringList({QStringLiteral("Save Dataset CL2 ?")}));
    EXPECT_TRUE(window.isGone()) << "the window's own close was not taken";
}
