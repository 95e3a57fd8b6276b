// The browser's preview drawn under the X server and read back: a picture scaled into its black
// outline, a message in place of a picture, and the signals of a double click and a key.

#include "browse/HXSThumbnailView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

struct LayoutCase {
    QSize view;
    QSize image;
    QRect outline;  // corners as (left, bottom)-(right, top) in GL coordinates
    QRect viewport; // x, y, width, height
};

TEST(BrowseThumbnailView, PictureLayout_Table)
{
    const LayoutCase cases[] = {
        {{300, 200}, {400, 300}, QRect(QPoint(21, 3), QPoint(279, 197)), QRect(23, 5, 253, 190)},
        {{200, 300}, {400, 300}, QRect(QPoint(2, 76), QPoint(198, 223)), QRect(4, 78, 190, 143)},
        {{300, 200}, {0, 300}, QRect(), QRect()},
    };
    for (const LayoutCase& c : cases) {
        QRect outline;
        QRect viewport;
        CHXSThumbnailView::pictureLayout(c.view.width(), c.view.height(), c.image.width(), c.image.height(), &outline,
                                         &viewport);
        EXPECT_EQ(outline, c.outline) << c.view.width() << "x" << c.view.height();
        EXPECT_EQ(viewport, c.viewport) << c.view.width() << "x" << c.view.height();
    }
}

/// The pixel at GL position (x, y) (origin bottom left) of a grabbed frame.
QRgb glPixel(const QImage& frame, int x, int y)
{
    return frame.pixel(x, frame.height() - 1 - y);
}

TEST(BrowseThumbnailView, Paint_PictureInsideABlackOutlineOnWhite)
{
    CHXSThumbnailView view;
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QImage picture(400, 300, QImage::Format_RGBA8888);
    picture.fill(QColor(255, 0, 0));
    QImage glPicture = picture.mirrored();
    view.setImage(&glPicture);
    const QImage frame = view.grabFramebuffer();
    ASSERT_EQ(frame.size(), QSize(300, 200));
    EXPECT_EQ(glPixel(frame, 5, 100), qRgb(255, 255, 255)) << "background";
    EXPECT_EQ(qRed(glPixel(frame, 150, 100)), 255) << "picture";
    EXPECT_EQ(qGreen(glPixel(frame, 150, 100)), 0) << "picture";
    // The outline runs along x = 21 from y = 3 to 197 (one pixel either way).
    bool outline = false;
    for (int x = 20; x <= 22; ++x)
        outline = outline || glPixel(frame, x, 100) == qRgb(0, 0, 0);
    EXPECT_TRUE(outline);
    EXPECT_EQ(glPixel(frame, 290, 100), qRgb(255, 255, 255));

    // The next pictures, of the same size and of another size, replace it whole.
    for (const QSize& size : {QSize(400, 300), QSize(200, 300)}) {
        QImage next(size, QImage::Format_RGBA8888);
        next.fill(QColor(0, 0, 255));
        view.setImage(&next);
        next.fill(QColor(0, 255, 0)); // the view keeps its own copy
        const QImage again = view.grabFramebuffer();
        EXPECT_EQ(glPixel(again, 150, 100), qRgb(0, 0, 255)) << size.width();
    }

    // A double click loads while a picture is shown; with no picture it does nothing, and a null
    // image leaves a message as it is.
    QSignalSpy doubleClicks(&view, &CHXSThumbnailView::doubleClicked);
    QTest::mouseDClick(&view, Qt::LeftButton);
    EXPECT_EQ(doubleClicks.count(), 1);
    view.setImage(nullptr);
    QTest::mouseDClick(&view, Qt::LeftButton);
    EXPECT_EQ(doubleClicks.count(), 1) << "no picture held";
    EXPECT_EQ(qGray(glPixel(view.grabFramebuffer(), 150, 100)), 255) << "nothing drawn without a picture";
    view.showMessage(QStringLiteral("No Preview available"));
    view.setImage(nullptr);
    const QImage message = view.grabFramebuffer();
    bool bText = false;
    for (int y = 0; y < message.height() && !bText; ++y)
        for (int x = 0; x < message.width() && !bText; ++x)
            bText = qGray(message.pixel(x, y)) < 100;
    EXPECT_TRUE(bText) << "the message stays after a null image";
}

TEST(BrowseThumbnailView, Paint_MessageCentredInBlackAndNoDoubleClickSignal)
{
    CHXSThumbnailView view;
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.showMessage(QStringLiteral("No Preview available"));
    const QImage frame = view.grabFramebuffer();
    int darkLeft = frame.width();
    int darkRight = -1;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (qGray(frame.pixel(x, y)) < 100) {
                darkLeft = qMin(darkLeft, x);
                darkRight = qMax(darkRight, x);
            }
        }
    }
    ASSERT_GE(darkRight, 0) << "no text drawn";
    EXPECT_NEAR((darkLeft + darkRight) / 2, 150, 6);

    QSignalSpy doubleClicks(&view, &CHXSThumbnailView::doubleClicked);
    QSignalSpy keys(&view, &CHXSThumbnailView::keyPressed);
    QTest::mouseDClick(&view, Qt::LeftButton);
    EXPECT_EQ(doubleClicks.count(), 0);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(keys.count(), 1);
}

} // namespace
