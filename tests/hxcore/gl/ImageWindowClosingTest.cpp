// A closing image window lets go of its dataset before it is gone; the palettes' signals that
// still reach it in between (the 3D controls ask each window for its scene) find no scene instead
// of a deleted dataset.

#include "hxcore/windows/HXSImageWindow.h"

#include "../DatasetFixture.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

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
