// A click already open in its own shown image window joins a sequence that lists it: the dataset
// is adopted without reading it again and the shown window goes back to the overlay of the
// default layers.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"

#include "../SequenceFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

using namespace hxtest;

TEST(SequenceAdoption, ShownStandAloneWindow_BackToTheDefaultOverlay)
{
    QTemporaryDir dir;
    SequenceSpec spec;
    spec.strID = QStringLiteral("ADOPT");
    spec.lstClicks = {makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("ADP01")),
                      makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("ADP02"))};
    const QString strFolder = writeSequenceFolder(dir.path(), spec);

    auto standAlone = loadClick(strFolder + QStringLiteral("ADP01/"));
    ASSERT_NE(standAlone, nullptr);
    CHXSDataset* pDataset = standAlone.release();
    ASSERT_TRUE(CHXSDataset::addDataset(pDataset));
    auto* pWindow = new CHXSImageWindow(pDataset, nullptr, "ImageWindow", Qt::Window);
    pWindow->initInstance();
    CHXSImageWindow::m_oDatasetWindowMap.insert(pDataset, pWindow);
    pWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    // The user looks at the luminescent image alone.
    pDataset->setActiveImage(HXS_IMAGE_LUMINESCENT);

    OpenedSequence opened;
    ASSERT_EQ(opened.open(strFolder), HXS_NO_PROBLEM);
    ASSERT_EQ(opened.pSequence->getDataset(0), pDataset);
    EXPECT_EQ(pDataset->getActiveImage(), HXS_IMAGE_OVERLAY);
    EXPECT_FALSE(pWindow->getBlockToolpaletteUpdate());

    pWindow->setIsClosing(true);
    delete pWindow;
}
