// Labels of the film-strip layout on screen: each thumbnail of the strip and the large picture
// above it carry their label on a black backdrop, at the top left, or centred above the bottom
// edge while the range is shown; a label wider than its box is left out. In the large picture the
// saturation warning is drawn after the label, so the label's backdrop never covers it.

#include "GlTestSupport.h"

#include "../DatasetFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/views/HXSMultiImageView.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILPalette.h"

#include <algorithm>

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

bool isRed(const QColor& c) { return c.red() >= 200 && c.green() <= 60 && c.blue() <= 60; }

/// A thumbnail view that keeps the texts it draws, in drawing order, and draws them.
class TextRecordingView : public CHXSMultiImageView {
public:
    QStringList lstTexts;
    void renderText(double x, double y, double z, const QString& str, const QFont& font, int listBase) override
    {
        lstTexts << str;
        CHXSMultiImageView::renderText(x, y, z, str, font, listBase);
    }
};

/// A luminescent acquisition whose luminescent image is saturated (a 5 x 5 block at 65535).
void makeSaturatedLuminescent(CHXSDataset& d)
{
    auto* pSection = new CPLSection(QStringLiteral("luminescent image"), QString());
    d.getClickInfo()->addSection(pSection);
    auto* pImage = new CILImage(hxtest::makeImage(100, 100, 0, 0));
    auto* p = static_cast<uint16_t*>(pImage->get_data());
    std::fill(p, p + 100 * 100, uint16_t(1000));
    for (int y = 10; y < 15; ++y)
        for (int x = 10; x < 15; ++x)
            p[y * 100 + x] = 65535;
    pImage->RefreshImageStats();
    d.getImageList()->addNewImage(HXS_IMAGE_LUMINESCENT, pImage, QString());
    d.checkAndUpdateDatasetType();
    d.checkLuminescentImageSaturation();
}

} // namespace

// The large picture of the film strip with a centred label on its white backdrop, the red
// saturation warning below it and the display range: every text is drawn once, the label before
// the warning, so where the warning reaches into the label's backdrop it stays red.
TEST(MultiImageViewLabels, FilmStrip_LargePictureLabelOnceBeforeTheWarning)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    CHXSDataset dataset;
    ASSERT_NO_FATAL_FAILURE(makeSaturatedLuminescent(dataset));
    ASSERT_TRUE(dataset.isLuminescentDataset());
    ASSERT_TRUE(dataset.isLuminescentImageSaturated());

    TextRecordingView view;
    view.resize(420, 420);
    view.m_bShowMinMax = true;
    const QString strLabel = QStringLiteral("Mouse 12");
    view.addImage(constantImage(50.0f), true, strLabel, 0);
    ASSERT_TRUE(view.setImageDataset(0, &dataset));
    view.setLayout(CHXSMultiImageView::LAYOUT_FILMSTRIP);
    const QImage frame = view.grabFramebuffer();
    keeper.keep(QStringLiteral("large picture with warning"), frame);

    // The strip's thumbnail draws its label and range; the large picture its label, the warning
    // and its range, in that order.
    const QString strWarning = QStringLiteral("  WARNING : Saturated Luminescent Image");
    const QStringList& lst = view.lstTexts;
    const int nWarning = int(lst.lastIndexOf(strWarning));
    ASSERT_GE(nWarning, 0) << lst.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(lst.count(strWarning), 1);
    EXPECT_EQ(lst.count(strLabel), 2) << lst.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(lst.lastIndexOf(strLabel), nWarning - 1) << "the large picture's label comes right before its warning";
    EXPECT_EQ(lst.mid(nWarning + 1).filter(QStringLiteral("Min= ")).size(), 1);
    EXPECT_EQ(lst.mid(nWarning + 1).filter(QStringLiteral("Max= ")).size(), 1);

    // The label's white backdrop in the large picture (the upper half of the frame holds only it
    // and the warning): the warning's red letters reach into it and stay red there.
    QRect backdrop;
    const int nHalf = frame.height() / 2;
    for (int y = 0; y < nHalf; ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (isWhite(frame.pixelColor(x, y)))
                backdrop |= QRect(x, y, 1, 1);
    ASSERT_FALSE(backdrop.isEmpty()) << "no label backdrop in the large picture";
    EXPECT_GT(countPixels(frame, QRect(0, 0, frame.width(), nHalf), isRed), 0) << "no warning";
    EXPECT_GT(countPixels(frame, backdrop, isRed), 0) << "the label's backdrop covers the warning";
}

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
