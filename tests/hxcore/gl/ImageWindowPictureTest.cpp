// The picture of an image window as printing and the snapshot take it: the screen grab of the
// window's central area must hold what the OpenGL view draws, read back from the view's own frame
// buffer, at the place the view sits in the window.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"

#include "../DatasetFixture.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>

using windowtest::OpenWindow;

namespace {

bool closeColours(QRgb a, QRgb b, int nTolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= nTolerance && std::abs(qGreen(a) - qGreen(b)) <= nTolerance
        && std::abs(qBlue(a) - qBlue(b)) <= nTolerance;
}

} // namespace

TEST(ImageWindowPicture, PrintPixmap_HoldsTheFrameTheViewDraws)
{
    QTemporaryDir dir;
    CHXSDataset* pDataset = windowtest::loadDataset(
        hxtest::writeClickFolder(dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("P1"))));
    ASSERT_NE(pDataset, nullptr);
    OpenWindow window(pDataset, false);
    window->resize(640, 520);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window()));
    CHXSImageView* pView = window->getImageView();
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(windowtest::waitFor([pView]() { return pView->isVisible() && pView->isValid(); }));
    QTest::qWait(100);
    QApplication::processEvents();

    const QImage oFrame = pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(oFrame.isNull());
    // The view draws the acquisition, not a plain background.
    QSet<QRgb> setColours;
    for (int y = 0; y < oFrame.height(); y += 4)
        for (int x = 0; x < oFrame.width(); x += 4)
            setColours.insert(oFrame.pixel(x, y) & 0xffffff);
    ASSERT_GT(setColours.size(), 8);

    const QPixmap oPixmap = window->getPrintImagePixmap();
    ASSERT_FALSE(oPixmap.isNull());
    QWidget* pCentral = window->centralWidget();
    ASSERT_NE(pCentral, nullptr);
    EXPECT_EQ(oPixmap.size(), pCentral->size() * oPixmap.devicePixelRatio());
    const QImage oPicture = oPixmap.toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint oOrigin = pView->mapTo(pCentral, QPoint(0, 0));
    const int nWidth = std::min(oFrame.width(), oPicture.width() - oOrigin.x());
    const int nHeight = std::min(oFrame.height(), oPicture.height() - oOrigin.y());
    ASSERT_GT(nWidth, 0);
    ASSERT_GT(nHeight, 0);
    // Child widgets laid over the view (labels, scales) are in the screen grab only, so most
    // pixels, not all, must agree.
    qint64 nSame = 0;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            if (closeColours(oFrame.pixel(x, y), oPicture.pixel(oOrigin.x() + x, oOrigin.y() + y), 6))
                ++nSame;
    EXPECT_GT(static_cast<double>(nSame) / (static_cast<double>(nWidth) * nHeight), 0.9)
        << "view at (" << oOrigin.x() << "," << oOrigin.y() << ") " << nWidth << "x" << nHeight;
}
