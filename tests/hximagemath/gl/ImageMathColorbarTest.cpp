// The image math window over a generated two-click sequence, its view drawn under the X server:
// the colour bar of A and B and the one of the result stand at the right edge of the image
// column, beside the cells they belong to, and show their colour tables.

#include "window/CHXSImageMathWnd.h"

#include "CorrectionTestSupport.h"
#include "SequenceFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace hxtest;

namespace {

/// The colours drawn in columns [x0, x0 + width) between rows y0 and y1 other than the view's
/// white background.
QSet<QRgb> coloursIn(const QImage& oFrame, int x0, int nWidth, int y0, int y1)
{
    QSet<QRgb> oColours;
    for (int y = std::max(0, y0); y < std::min(oFrame.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(oFrame.width(), x0 + nWidth); ++x) {
            const QRgb c = oFrame.pixel(x, y) | 0xFF000000u;
            if (c != 0xFFFFFFFFu)
                oColours.insert(c);
        }
    return oColours;
}

TEST(ImageMathColorbarTest, OpenedWindow_BarsOfABAndResultBesideTheirCells)
{
    corrtest::LogCapture oLog;
    QTemporaryDir oDir;
    SequenceSpec spec;
    spec.strID = QStringLiteral("ABC20250101_SEQ");
    ClickSpec a = makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("ABC20250101120000"), 32);
    ClickSpec b = makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("ABC20250101120500"), 32);
    b.lstImages[1].nSpot = 2000;
    spec.lstClicks = {a, b};
    OpenedSequence oSequence;
    ASSERT_EQ(oSequence.open(writeSequenceFolder(oDir.path(), spec)), HXS_NO_PROBLEM);

    CHXSImageMathWnd oWindow(nullptr, "Image Math Window");
    ASSERT_TRUE(oWindow.initWindow(oSequence.pSequence->getSequenceID()));
    oWindow.doSettings();
    oWindow.resize(800, 700);
    oWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oWindow, 5000));
    CHXSImageMathView* pView = oWindow.imageView();
    ASSERT_NE(pView, nullptr);
    // The view lays its colour bars out once it has its size.
    for (int i = 0; i < 100 && !pView->isColorBarShown(); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(pView->isColorBarShown()) << pView->width() << " x " << pView->height();
    const QImage oFrame = pView->grabFramebuffer();
    ASSERT_FALSE(oFrame.isNull());
    ASSERT_EQ(oWindow.images().size(), 3);
    ASSERT_NE(oWindow.images().at(2), nullptr) << "the pair was combined";

    // The bars' place in the view: the right edge of the column of cells, in window pixels.
    const tag_hxscord oColumn = pView->getGridArea();
    int nRight = 0, nTop = 0, nBottom = 0;
    pView->convertObjectToWindowCoords(oColumn.x1 + oColumn.x2, oColumn.y1, nRight, nTop);
    pView->convertObjectToWindowCoords(oColumn.x1 + oColumn.x2, oColumn.y1 + oColumn.y2, nRight, nBottom);
    ASSERT_GT(nRight, 0);
    ASSERT_LT(nRight + 30, oFrame.width()) << "the bars' room lies inside the view";
    const int nHeight = nBottom - nTop;
    ASSERT_GT(nHeight, 100);

    // Beside A and B (5 % to 61.7 % of the column) and beside the result (71.7 % to 95 %), each
    // bar shows a colour table: many colours, not a blank strip.
    const auto rowAt = [&](double dFraction) { return nTop + static_cast<int>(dFraction * nHeight); };
    const QSet<QRgb> oAB = coloursIn(oFrame, nRight, 30, rowAt(0.10), rowAt(0.57));
    const QSet<QRgb> oResult = coloursIn(oFrame, nRight, 30, rowAt(0.75), rowAt(0.92));
    EXPECT_GT(oAB.size(), 10) << "the colour bar of A and B";
    EXPECT_GT(oResult.size(), 0) << "the colour bar of the result";
    // Between the two bars the strip stays empty.
    EXPECT_TRUE(coloursIn(oFrame, nRight, 30, rowAt(0.645), rowAt(0.69)).isEmpty());

    for (CHXSDataset* pDataset : oSequence.pSequence->getDatasets())
        pDataset->setModified(false);
}

} // namespace
