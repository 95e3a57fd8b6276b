// The picture views: a plain picture scaled into the centred square, mouse positions mapped to its
// pixels, disc-shaped pens, and painted channels read back from the frame in their own colours.

#include "GlTestSupport.h"

#include "hxcore/views/HXSQImageView.h"

using hxgltest::colourDistance;
using hxgltest::describe;
using hxgltest::sendMouse;

namespace {

QImage blackPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// The frame's colour at the centre of picture pixel (column, row) of a 50 x 50 picture shown in a
// 200 x 200 view (four frame pixels per picture pixel, rows from the top).
QColor pictureCell(const QImage& frame, int column, int row)
{
    return frame.pixelColor(column * 4 + 2, row * 4 + 2);
}

void click(QWidget& view, int column, int row, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF pos(column * 4 + 2, row * 4 + 2);
    sendMouse(view, QEvent::MouseButtonPress, pos, button, button);
    sendMouse(view, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

} // namespace

TEST(QImageView, GetImagePixel_WideWidget_SquareStretchedOverPicture)
{
    CHXSQImageView view;
    view.resize(800, 600);
    view.setImage(blackPicture(1000, 500));
    const struct {
        int x, y;
        bool inside;
        int column, row;
    } kCases[] = {
        {100, 0, true, 0, 0}, {699, 599, true, 998, 499}, {99, 10, false, -1, -1}, {700, 10, false, -1, -1},
        {400, 300, true, 500, 250},
    };
    for (const auto& c : kCases) {
        int column = 7, row = 7;
        EXPECT_EQ(view.getImagePixel(c.x, c.y, column, row), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(column, c.column) << c.x << ", " << c.y;
        EXPECT_EQ(row, c.row) << c.x << ", " << c.y;
    }
}

TEST(QImageView, Pens_SizesFromNamesAndDiscPixels)
{
    const QImage small = blackPicture(400, 300);
    PenCircleShape pen(&small);
    const struct {
        int cx, cy, size;
        std::size_t pixels;
    } kDiscs[] = {{100, 100, 5, 21}, {100, 100, 1, 1}, {100, 100, 2, 5}, {100, 100, 3, 9}, {0, 0, 5, 8}, {-1, 4, 5, 0}};
    for (const auto& d : kDiscs) {
        std::vector<std::pair<int, int>> pixels{{1, 1}};
        pen.getPixelList(d.cx, d.cy, d.size, pixels);
        EXPECT_EQ(pixels.size(), d.pixels) << d.cx << ", " << d.cy << " size " << d.size;
    }

    const struct {
        QSize picture;
        const char* name;
        int size;
    } kSizes[] = {{{400, 300}, "Thick", 5},  {{400, 300}, "a MEDIUM pen", 3}, {{400, 300}, "fine", 1},
                  {{600, 600}, "thick", 10}, {{600, 600}, "medium", 5},       {{600, 600}, "", 2}};
    for (const auto& s : kSizes) {
        CHXSPaintQImageView view;
        QString name = QString::fromLatin1(s.name);
        view.setPenSize(1, name); // no picture yet: nothing happens
        EXPECT_FALSE(view.containsChannel(1));
        view.setImage(blackPicture(s.picture.width(), s.picture.height()));
        view.setPenSize(1, name);
        EXPECT_EQ(view.penOf(1).nSize, s.size) << s.name;
    }
}

TEST(PaintQImageView, PaintedChannels_ShownInTheirColoursAndRemovedChannelRenumbered)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    CHXSPaintQImageView view;
    view.resize(200, 200);
    view.setImage(blackPicture(50, 50));
    QColor red(255, 0, 0), green(0, 255, 0);
    QString thick = QStringLiteral("thick");
    view.setPenSize(1, thick);
    view.setPenSize(2, thick);
    view.setUpChannelColor(1, red, false);
    view.setUpChannelColor(2, green, false);
    view.m_bPaintEnabled = true;

    view.m_nCurrentChannel = 1;
    click(view, 25, 10);
    view.m_nCurrentChannel = 2;
    click(view, 10, 40);
    QList<int> indices;
    view.getPaintPixelIndex(1, indices);
    EXPECT_EQ(indices.count(), 21);
    EXPECT_TRUE(indices.contains(10 * 50 + 25));
    QImage frame = view.grabFramebuffer();
    keeper.keep(QStringLiteral("painted"), frame);
    // 0.8 of the channel's colour over black, each channel in its own component.
    EXPECT_EQ(colourDistance(pictureCell(frame, 25, 10), QColor(204, 0, 0)), 0) << describe(pictureCell(frame, 25, 10));
    EXPECT_EQ(colourDistance(pictureCell(frame, 10, 40), QColor(0, 204, 0)), 0) << describe(pictureCell(frame, 10, 40));
    EXPECT_EQ(colourDistance(pictureCell(frame, 40, 40), QColor(0, 0, 0)), 0);

    // A second stroke of channel 1 replaces its first one.
    view.m_nCurrentChannel = 1;
    click(view, 40, 10);
    frame = view.grabFramebuffer();
    EXPECT_EQ(colourDistance(pictureCell(frame, 25, 10), QColor(0, 0, 0)), 0) << describe(pictureCell(frame, 25, 10));
    EXPECT_EQ(colourDistance(pictureCell(frame, 40, 10), QColor(204, 0, 0)), 0) << describe(pictureCell(frame, 40, 10));

    // Removing the red channel clears its paint; green becomes channel 1 with its pixels.
    view.removeChannelColor(1, red);
    EXPECT_FALSE(view.containsChannel(2));
    ASSERT_TRUE(view.containsChannel(1));
    EXPECT_EQ(view.penOf(1).oColor, green);
    view.getPaintPixelIndex(1, indices);
    EXPECT_EQ(indices.count(), 21);
    EXPECT_TRUE(indices.contains(40 * 50 + 10));
    view.getPaintPixelIndex(2, indices);
    EXPECT_TRUE(indices.isEmpty());
    frame = view.grabFramebuffer();
    keeper.keep(QStringLiteral("removed"), frame);
    EXPECT_EQ(colourDistance(pictureCell(frame, 40, 10), QColor(0, 0, 0)), 0) << describe(pictureCell(frame, 40, 10));
    EXPECT_EQ(colourDistance(pictureCell(frame, 10, 40), QColor(0, 204, 0)), 0) << describe(pictureCell(frame, 10, 40));

    // A right click clears every channel.
    click(view, 5, 5, Qt::RightButton);
    view.getPaintPixelIndex(1, indices);
    EXPECT_TRUE(indices.isEmpty());
    frame = view.grabFramebuffer();
    EXPECT_EQ(colourDistance(pictureCell(frame, 10, 40), QColor(0, 0, 0)), 0) << describe(pictureCell(frame, 10, 40));
}
