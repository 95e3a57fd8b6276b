// A member's image window opened by a double click on its thumbnail in the sequence window: on
// every show it takes the image type its thumbnail shows and the sequence's colour settings.

#include "GlTestSupport.h"

#include "../SequenceFixture.h"

#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"

#include <QComboBox>

using namespace hxtest;

namespace {

// An opened sequence of three luminescent clicks with photographs (overlay thumbnails), its window
// shown, and the workspace's side of the member windows: made, shown and hidden on request.
class MemberFromThumbnail : public ::testing::Test {
protected:
    void SetUp() override
    {
        SequenceSpec spec;
        spec.strID = QStringLiteral("PARENT");
        for (const char* click : {"PAR01", "PAR02", "PAR03"})
            spec.lstClicks.append(makeClick(DatasetKind::LuminescentWithPhoto, QLatin1String(click)));
        ASSERT_EQ(m_opened.open(writeSequenceFolder(m_dir.path(), spec)), HXS_NO_PROBLEM);
        m_pWindow = m_opened.pWindow;
        m_pView = m_pWindow->getSequenceView();
        ASSERT_NE(m_pView, nullptr);
        serveMemberWindows(m_pWindow);
        m_pWindow->resize(700, 500);
        ASSERT_TRUE(hxgltest::showAndWait(*m_pWindow));
    }
    void TearDown() override
    {
        if (!m_opened.pSequence)
            return;
        for (CHXSDataset* pDataset : m_opened.pSequence->getDatasets())
            if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset)) {
                CHXSImageWindow::m_oDatasetWindowMap.remove(pDataset);
                pWindow->setIsClosing(true);
                delete pWindow;
            }
    }

    QTemporaryDir m_dir;
    OpenedSequence m_opened;
    CHXSSequenceWindow* m_pWindow = nullptr;
    CHXSSequenceView* m_pView = nullptr;
};

// What the member shows and the colours it holds, against the sequence's.
void expectShowsThumbnailTypeWithSequenceColours(CHXSImageWindow* pWindow, CHXSSequenceDataset* pSequence)
{
    CHXSDataset* pDataset = pWindow->getDataset();
    EXPECT_EQ(pDataset->getActiveImage(), HXS_IMAGE_OVERLAY);
    ASSERT_NE(pWindow->getDisplayBox(), nullptr);
    EXPECT_EQ(pWindow->getDisplayBox()->currentIndex(), pWindow->mapTypeToIndex(HXS_IMAGE_OVERLAY, true));
    const SImageAdjust* pSeqAdjust = pSequence->getImageAdjust();
    const SImageAdjust* pAdjust = pDataset->getToolInfo()->getImageAdjust();
    EXPECT_EQ(pAdjust->nColorTable, pSeqAdjust->nColorTable);
    EXPECT_EQ(pAdjust->bReverse, pSeqAdjust->bReverse);
    CHXSImageDetails* pDetails = pDataset->getActiveImageDetails();
    ASSERT_NE(pDetails, nullptr);
    EXPECT_EQ(pDetails->getImageType(), HXS_IMAGE_OVERLAY);
    EXPECT_EQ(int(pDetails->getColorTable()), pSeqAdjust->nColorTable);
}

} // namespace

TEST_F(MemberFromThumbnail, ShowAgain_KeepsThumbnailTypeAndTakesSequenceColours)
{
    CHXSDataset* pSecond = m_opened.pSequence->getDataset(1);
    tagSThumbnailImage* pThumbnail = m_pView->getThumbnailImage(pSecond);
    ASSERT_NE(pThumbnail, nullptr);
    ASSERT_EQ(pThumbnail->eImageType, HXS_IMAGE_OVERLAY);
    m_pWindow->updateColorSettingsToSequence(int(HXS_CLUT_YELLOWHOT), false, false);

    const QPoint p2 = pointOnThumbnail(m_pView, 1);
    ASSERT_GE(p2.x(), 0);
    QTest::mouseDClick(m_pView, Qt::LeftButton, Qt::NoModifier, p2);
    CHXSImageWindow* pMember = CHXSImageWindow::getImageWindow(pSecond);
    ASSERT_NE(pMember, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pMember));
    ASSERT_EQ(pMember->getParentSeqDataset(), m_opened.pSequence);
    {
        SCOPED_TRACE("opened by the double click");
        expectShowsThumbnailTypeWithSequenceColours(pMember, m_opened.pSequence);
    }

    // Hidden, the sequence's colours change (its thumbnails only), then the window shows again.
    pMember->hide();
    m_pWindow->updateColorSettingsToSequence(int(HXS_CLUT_BLUEHOT), true, false);
    pMember->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pMember));
    {
        SCOPED_TRACE("shown again");
        expectShowsThumbnailTypeWithSequenceColours(pMember, m_opened.pSequence);
    }
}
