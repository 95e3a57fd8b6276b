// Labels of the film-strip layout on screen: each thumbnail of the strip and the large picture
// above it carry their label on a black backdrop, at the top left, or centred above the bottom
// edge while the range is shown; a label wider than its box is left out.

#include "GlTestSupport.h"

#include "hxcore/views/HXSMultiImageView.h"
#include "hximage/CILPalette.h"

using hxgltest::countPixels;

namespace {

CILImage* constantImage(float v)
{
    auto* p = new CILImage(hxviewtest::floatImage(16, 16, [v](int, int) { return v; }));
    p->setColorTable(HXS_CT_RAINBOW, 0.0, 100.0);
    return p;
}

QImage filmStrip(const QString& strLabel, bool bShowMinMax)
{
    CHXSMultiImageView view;
    view.resize(420, 420);
    view.m_bShowMinMax = bShowMinMax;
    for (float v : {20.0f, 50.0f, 80.0f})
        view.addImage(constantImage(v), true, strLabel, 0);
    view.setLayout(CHXSMultiImageView::LAYOUT_FILMSTRIP);
    return view.grabFramebuffer();
}

bool isBlack(const QColor& c) { return c.red() == 0 && c.green() == 0 && c.blue() == 0; }
bool isWhite(const QColor& c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; }

// The rows of the frame (from the top) that hold black backdrop pixels, as bands of rows.
QList<QPair<int, int>> blackBands(const QImage& frame)
{
    QList<QPair<int, int>> bands;
    for (int y = 0; y < frame.height(); ++y) {
        if (countPixels(frame, QRect(0, y, frame.width(), 1), isBlack) == 0)
            continue;
        if (!bands.isEmpty() && bands.last().second == y - 1)
            bands.last().second = y;
        else
            bands.append({y, y});
    }
    return bands;
}

} // namespace

TEST(MultiImageViewLabels, FilmStrip_LabelsInStripAndLargePicture_MovedWithTheRange)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    const QImage none = filmStrip(QString(), false);
    const QImage plain = filmStrip(QStringLiteral("M12"), false);
    const QImage noneWithRange = filmStrip(QString(), true);
    const QImage centred = filmStrip(QStringLiteral("Mouse 12"), true);
    const QImage tooWide = filmStrip(QStringLiteral("A label far wider than any thumbnail of the strip"), true);
    keeper.keep(QStringLiteral("plain labels"), plain);
    keeper.keep(QStringLiteral("centred labels"), centred);

    const QRect all = none.rect();
    EXPECT_EQ(countPixels(none, all, isBlack), 0) << "no label, no backdrop";
    // Top left: in the strip's thumbnails and in the large picture, at two heights at least.
    EXPECT_GE(blackBands(plain).size(), 2);
    EXPECT_GT(countPixels(plain, all, isWhite), countPixels(none, all, isWhite)) << "white text on the backdrop";
    // With the range shown: the label centred, the picture changes beside the range texts.
    EXPECT_NE(centred, noneWithRange);
    EXPECT_GT(countPixels(centred, all, isWhite), countPixels(noneWithRange, all, isWhite));
    EXPECT_NE(blackBands(centred), blackBands(noneWithRange));
    // A label wider than every box: nothing of it.
    EXPECT_EQ(tooWide, noneWithRange);
}
