// The outline icons of the palette stack as the user sees them on the caption button and on the
// stack's expand-all and collapse-all buttons: which way each one points.

#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/widgets/HXSScrollView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QToolButton>

namespace {

const QRgb kLit = qRgb(0xaa, 0xaa, 0xaa);
const QRgb kShade = qRgb(0x44, 0x44, 0x44);
const QRgb kClear = 0;

QImage iconImage(const QToolButton* pButton)
{
    return pButton->icon().pixmap(QSize(11, 11)).toImage().convertToFormat(QImage::Format_ARGB32);
}

struct Pixel {
    int x;
    int y;
    QRgb rgb;
};

void expectPixels(const QImage& oImage, std::initializer_list<Pixel> pixels)
{
    ASSERT_EQ(oImage.size(), QSize(11, 11));
    for (const Pixel& px : pixels) {
        const QRgb got = oImage.pixel(px.x, px.y);
        const QRgb want = px.rgb;
        if (want == kClear)
            EXPECT_EQ(qAlpha(got), 0) << px.x << "," << px.y;
        else
            EXPECT_EQ(got, want | 0xff000000u) << px.x << "," << px.y;
    }
}

} // namespace

TEST(PaletteIcons, ExpandAllAndCollapseAll_OneBoxArrowPointingDownOrUp)
{
    QWidget oDock;
    auto* pView = new CHXSScrollView(&oDock);
    ASSERT_EQ(pView->initInstance(), HXS_NO_PROBLEM);
    ASSERT_EQ(pView->createToggleButtons(), HXS_NO_PROBLEM);
    const QImage oExpand = iconImage(pView->expandAllButton());
    const QImage oCollapse = iconImage(pView->collapseAllButton());
    for (const QImage* pImage : {&oExpand, &oCollapse}) {
        SCOPED_TRACE(pImage == &oExpand ? "expand all" : "collapse all");
        // The open box (lit left and bottom, shaded right) and the stem are common to both.
        expectPixels(*pImage, {{0, 6, kLit}, {0, 10, kLit}, {5, 10, kLit}, {10, 6, kShade}, {10, 10, kShade},
                               {5, 3, kLit}, {1, 6, kClear}, {9, 8, kClear}});
    }
    // Expand all: the barbs meet at the stem's foot.
    expectPixels(oExpand, {{3, 5, kShade}, {7, 5, kShade}, {4, 6, kShade}, {6, 6, kShade}, {3, 2, kClear},
                           {7, 2, kClear}, {5, 0, kLit}});
    // Collapse all: at its top.
    expectPixels(oCollapse, {{3, 2, kShade}, {7, 2, kShade}, {4, 1, kShade}, {6, 1, kShade}, {3, 5, kClear},
                             {7, 5, kClear}, {5, 7, kLit}});
}

TEST(PaletteIcons, CaptionButton_TriangleDownWhenExpandedRightWhenCollapsed)
{
    QWidget oParent;
    auto* pContent = new QLabel(QStringLiteral("content"));
    CHXSPalette oPalette(&oParent, pContent, "IconPalette", QStringLiteral("Icons"));
    oPalette.initPalette();
    oPalette.toggle(false, false);
    const QImage oCollapsed = iconImage(oPalette.getCaptionButton());
    oPalette.toggle(true, false);
    const QImage oExpanded = iconImage(oPalette.getCaptionButton());
    // Pointing down: a lit top edge and left flank, the right flank shaded, the tip at the bottom.
    expectPixels(oExpanded, {{1, 2, kLit}, {5, 2, kLit}, {9, 2, kShade}, {5, 8, kShade}, {2, 1, kClear},
                             {2, 9, kClear}});
    // Pointing right: the same triangle turned, the tip on the right.
    expectPixels(oCollapsed, {{2, 1, kLit}, {2, 5, kLit}, {2, 9, kShade}, {8, 5, kShade}, {1, 2, kClear},
                              {9, 2, kClear}});
    // The two are mirror images across the diagonal.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(oExpanded.pixel(x, y), oCollapsed.pixel(y, x)) << x << "," << y;
}
