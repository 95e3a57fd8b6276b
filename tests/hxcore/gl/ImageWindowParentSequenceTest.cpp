// A member's image window opened by a double click on its thumbnail in the sequence window: on
// every show it takes the image type its thumbnail shows and the sequence's colour settings, and,
// over the sequence's common scale, the sequence's range when the layer it shows on top calls for it.

#include "GlTestSupport.h"

#include "../SequenceFixture.h"

#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILPalette.h"

#include <QComboBox>
#include <QMenu>
#include <QToolButton>

using namespace hxtest;

namespace {

// Frees the member windows that serveMemberWindows made for the sequence's datasets.
void freeMemberWindows(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    for (CHXSDataset* pDataset : pSequence->getDatasets())
        if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset)) {
            CHXSImageWindow::m_oDatasetWindowMap.remove(pDataset);
            pWindow->setIsClosing(true);
            delete pWindow;
        }
}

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
    void TearDown() override { freeMemberWindows(m_opened.pSequence); }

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

// ---- The sequence's common range ------------------------------------------------------------------

namespace {

// The click of \a eKind with an X-ray image besides its own.
ClickSpec withXrayImage(DatasetKind eKind, const QString& strClickNumber)
{
    ClickSpec click = makeClick(eKind, strClickNumber);
    click.lstImages.append(makeClick(DatasetKind::Xray, strClickNumber).lstImages.last());
    return click;
}

// The display range of the layer the member's overlay shows on top.
QPair<double, double> topLayerRange(CHXSDataset* pDataset)
{
    CHXSImageDetails* pDetails = pDataset->getActiveImageDetails();
    auto* pOverlay = pDetails ? dynamic_cast<CHXSOverlayImage*>(pDetails->getImage()) : nullptr;
    if (!pOverlay || !pOverlay->getForegroundImage())
        return {-1.0, -1.0};
    const CILPalette* pPalette = pOverlay->getForegroundImage()->getPalette();
    return {pPalette->getDisplayMin(), pPalette->getDisplayMax()};
}

} // namespace

// A member holding a luminescent (or fluorescent) and an X-ray image, shown again over the
// sequence's common scale while its window shows the photograph over the X-ray image: an X-ray
// sequence gives it the sequence's range; a sequence with both luminescent and fluorescent
// members is of no kind, and the member keeps its own range. With the X-ray image on top it keeps
// its own range in an X-ray sequence too.
TEST(MemberCommonRange, ShowAgain_TopLayerNeitherLuminescentNorXray_SequenceRangeOnlyInAnXraySequence)
{
    const struct Case {
        const char* name;
        DatasetKind eMember; ///< the member shown: this kind with an X-ray image
        DatasetKind eOther;  ///< the sequence's other member
        const char* top;     ///< the layer the member window shows on top
        bool bXraySequence;
        bool bSequenceRange;
    } cases[] = {
        {"luminescent member, fluorescent member", DatasetKind::LuminescentWithPhoto, DatasetKind::Fluorescent,
         "Photograph", false, false},
        {"fluorescent member, luminescent member", DatasetKind::Fluorescent, DatasetKind::LuminescentWithPhoto,
         "Photograph", false, false},
        {"luminescent members", DatasetKind::LuminescentWithPhoto, DatasetKind::LuminescentWithPhoto, "Photograph",
         true, true},
        {"fluorescent members", DatasetKind::Fluorescent, DatasetKind::Fluorescent, "Photograph", true, true},
        {"luminescent members, X-ray on top", DatasetKind::LuminescentWithPhoto, DatasetKind::LuminescentWithPhoto,
         "X-Ray", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        OpenedSequence opened;
        SequenceSpec spec;
        spec.strID = QStringLiteral("XRM");
        spec.lstClicks = {withXrayImage(c.eMember, QStringLiteral("XRM01")), makeClick(c.eOther, QStringLiteral("XRM02"))};
        ASSERT_EQ(opened.open(writeSequenceFolder(dir.path(), spec)), HXS_NO_PROBLEM);
        CHXSSequenceDataset* pSequence = opened.pSequence;
        ASSERT_EQ(pSequence->isXraySequence(), c.bXraySequence);
        CHXSSequenceView* pView = opened.pWindow->getSequenceView();
        ASSERT_NE(pView, nullptr);
        serveMemberWindows(opened.pWindow);
        opened.pWindow->resize(700, 500);
        ASSERT_TRUE(hxgltest::showAndWait(*opened.pWindow));
        struct WindowsScope {
            CHXSSequenceDataset* pSequence;
            ~WindowsScope() { freeMemberWindows(pSequence); }
        } windows{pSequence};

        CHXSDataset* pMember = pSequence->getDataset(0);
        const QPoint point = pointOnThumbnail(pView, 0);
        ASSERT_GE(point.x(), 0);
        QTest::mouseDClick(pView, Qt::LeftButton, Qt::NoModifier, point);
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pMember);
        ASSERT_NE(pWindow, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
        ASSERT_EQ(pMember->getActiveImage(), HXS_IMAGE_OVERLAY);

        // The user puts the chosen layer on top: the photograph over the X-ray image, or the X-ray
        // image over the photograph.
        if (QLatin1String(c.top) == QLatin1String("Photograph"))
            pWindow->getBackgroundButton()->click();
        for (int n = pWindow->getForegroundMenu()->actions().count();
             n > 0 && pWindow->SelectedDisplayButton() != QLatin1String(c.top); --n)
            pWindow->getForegroundButton()->click();
        ASSERT_EQ(pWindow->SelectedDisplayButton(), QLatin1String(c.top));
        const SImageAdjust* pOwn = pMember->getToolInfo()->getImageAdjust();
        const double dOwnMin = pOwn->dScaleMin;
        const double dOwnMax = pOwn->dScaleMax;
        const bool bOwnAuto = pOwn->bAutoScale;
        const QPair<double, double> ownDrawn = topLayerRange(pMember);

        SImageAdjust* pCommon = pSequence->getImageAdjust();
        pCommon->bIndividualScale = false;
        pCommon->dScaleMin = 1234.0;
        pCommon->dScaleMax = 2345.0;
        ASSERT_NE(dOwnMin, pCommon->dScaleMin);
        ASSERT_NE(ownDrawn.first, pCommon->dScaleMin);

        // Closed, the member window only hides; a double click on its thumbnail shows it again.
        EXPECT_FALSE(pWindow->close());
        ASSERT_TRUE(pWindow->isHidden());
        QTest::mouseDClick(pView, Qt::LeftButton, Qt::NoModifier, point);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
        ASSERT_EQ(pWindow->SelectedDisplayButton(), QLatin1String(c.top));

        EXPECT_TRUE(pOwn->bManualScale);
        const QPair<double, double> drawn = topLayerRange(pMember);
        if (c.bSequenceRange) {
            EXPECT_FALSE(pOwn->bAutoScale);
            EXPECT_EQ(pOwn->dScaleMin, 1234.0);
            EXPECT_EQ(pOwn->dScaleMax, 2345.0);
            EXPECT_EQ(drawn.first, 1234.0);
            EXPECT_EQ(drawn.second, 2345.0);
        } else {
            EXPECT_EQ(pOwn->bAutoScale, bOwnAuto);
            EXPECT_EQ(pOwn->dScaleMin, dOwnMin);
            EXPECT_EQ(pOwn->dScaleMax, dOwnMax);
            EXPECT_EQ(drawn.first, ownDrawn.first);
            EXPECT_EQ(drawn.second, ownDrawn.second);
        }
    }
}
