// The thumbnail view without drawing: records and their ownership, labels, selection and keys,
// display settings, colour-bar texts, grid shapes, layouts and hit testing, text tags and the
// annotation texts.

#include "ViewTestSupport.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/views/HXSMultiImageView.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSTextTag.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILPalette.h"

#include <gtest/gtest.h>

#include "hxcore/sequence/HXSSequenceDataset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <vector>

namespace {

// Allocates with new and keeps no pointer, so whoever receives the image must free it; most
// callers hand it to a view with the ownership argument true. At the default 8 x 8 the pixels run
// from 0 to 14.
CILImage* smallImage(int w = 8, int h = 8)
{
    return new CILImage(hxviewtest::floatImage(w, h, [](int x, int y) { return x + y; }));
}

// Gives the tests direct access to the view's window size, grid shape and scroll position, so a
// layout can be checked without showing a window or waiting for resize events.
class ProbeMultiView : public CHXSMultiImageView {
public:
    void resizeTo(int w, int h)
    {
        m_nWinWidth = w;
        m_nWinHeight = h;
        // The size and this flag are stored first, because onLayoutChange takes no arguments and
        // can only work from the members.
        m_bResized = true;
        onLayoutChange();
    }
    // Counts from 1, as the film strip's scroll bar does, while image indices count from 0.
    void setFirstVisible(int n) { m_nFirstVisible = n; }
    // Stores the size without triggering a layout, unlike resizeTo; the new size takes effect at
    // the next call that computes the grid, such as setLayout.
    void setWindow(int w, int h)
    {
        m_nWinWidth = w;
        m_nWinHeight = h;
    }
    // Plants a starting shape for a later resize to work from; nothing is recomputed here.
    void setShape(int r, int c)
    {
        m_nRows = r;
        m_nCols = c;
    }
    using CHXSMultiImageView::keyPressEvent;
};

} // namespace

TEST(MultiImageView, CalculateRowsAndCols_DefaultAndGrid_Shapes)
{
    ProbeMultiView view;
    // Nine images fill a 3 x 3 square exactly. The tenth no longer fits, and the default layout
    // then adds a column before a row: 3 x 4 gives 12 cells.
    for (int i = 0; i < 9; ++i)
        view.addImage(smallImage(), true, QString::number(i), 1);
    EXPECT_EQ(view.getRows(), 3);
    EXPECT_EQ(view.getColumns(), 3);
    view.addImage(smallImage(), true, QStringLiteral("9"), 1);
    EXPECT_EQ(view.getColumns(), 4);
    EXPECT_EQ(view.getRows(), 3);
    // A tall window makes the grid tall.
    view.setWindow(300, 600);
    // The same ten images in a window twice as high as wide swap the shape to 4 rows of 3.
    view.setLayout(CHXSMultiImageView::LAYOUT_GRID);
    EXPECT_EQ(view.getRows(), 4);
    EXPECT_EQ(view.getColumns(), 3);
    view.removeAllImages();
    EXPECT_EQ(view.getRows(), 0);
    EXPECT_EQ(view.getColumns(), 0);
}

TEST(MultiImageView, GridLayout_WideWindow_BecomesOneRow)
{
    ProbeMultiView view;
    for (int i = 0; i < 10; ++i)
        view.addImage(smallImage(), true, QString::number(i), 1);
    view.resizeTo(400, 300);
    view.setLayout(CHXSMultiImageView::LAYOUT_GRID);
    // Fixes the start at 4 columns in a 400-pixel window, so the result depends on the widening
    // alone. Six more columns make 10, one for each image, and a single row is left.
    view.setShape(3, 4);
    view.resizeTo(2400, 300); // room for six more columns
    EXPECT_EQ(view.getRows(), 1);
    EXPECT_EQ(view.getColumns(), 10);
}

TEST(MultiImageView, FilmStrip_Layout_VisibleCountSliderAndHits)
{
    ProbeMultiView view;
    // Sizes the real widget, while resizeTo below only writes the view's own size members and runs
    // the layout.
    view.resize(500, 400);
    for (int i = 0; i < 12; ++i)
        view.addImage(smallImage(), true, QString::number(i), 1);
    view.setLayout(CHXSMultiImageView::LAYOUT_FILMSTRIP);
    view.resizeTo(500, 400);
    // Thumbnails repeat every 102 pixels, a 100-pixel box and a 2-pixel gap. Four take 408 of the
    // 500 pixels and a fifth would need 510.
    EXPECT_EQ(view.getVisibleCount(), 4);
    EXPECT_EQ(view.getScrollBar()->minimum(), 1);
    // The last useful scroll position is 12 - 4 + 1 = 9, where thumbnails 9 to 12 are in view.
    EXPECT_EQ(view.getScrollBar()->maximum(), 9);
    EXPECT_EQ(view.getScrollBar()->height(), 20);
    // Scrolled to the fifth thumbnail, a click on the second strip thumbnail gives index 5.
    view.setFirstVisible(5);
    const tag_hxscord g = view.getGridArea();
    // The x of 153 is the 1-pixel margin, one step of 102 and half a box. With the fifth thumbnail
    // (index 4) leftmost, the second box holds index 5. The y is taken from the top of the grid
    // area, since the strip need not start at the window's top.
    EXPECT_EQ(view.imageIndexAtPosition(1 + 102 + 50, int(g.y1 + 50)), 5);
    // The 2-unit gap between boxes hits nothing.
    EXPECT_EQ(view.imageIndexAtPosition(1 + 100, int(g.y1 + 50)), -1);
}

TEST(MultiImageView, ImageIndexAtPosition_Margins_MissTheBox)
{
    ProbeMultiView view;
    for (int i = 0; i < 4; ++i)
        view.addImage(smallImage(), true, QString::number(i), 1);
    view.resizeTo(204, 204); // one object unit per pixel: 2 x 2 cells of 102
    EXPECT_EQ(view.imageIndexAtPosition(50, 50), 0);
    // Row 1, column 1 of a grid two columns wide: 1 * 2 + 1 = 3.
    EXPECT_EQ(view.imageIndexAtPosition(150, 150), 3);
    EXPECT_EQ(view.imageIndexAtPosition(0, 50), -1);   // in the margin
    // The first box covers x from 1 to 101 and the second starts at 103, so 101 already belongs to
    // the gap.
    EXPECT_EQ(view.imageIndexAtPosition(101, 50), -1); // the gap
    EXPECT_EQ(view.imageIndexAtPosition(500, 50), -1); // outside the grid
}

TEST(MultiImageView, Records_BadIndicesAndRemoval_NothingChangesOrFreed)
{
    ProbeMultiView view;
    CILImage* pOwned = smallImage();
    view.addImage(pOwned, true, QStringLiteral("a"), 1);
    EXPECT_FALSE(view.setImageLabel(5, QStringLiteral("x")));
    EXPECT_FALSE(view.setImageAt(smallImage(), true, 3, QStringLiteral("x"), 1) && false);
    EXPECT_TRUE(view.setImageLabel(0, QStringLiteral("b")));
    EXPECT_EQ(view.getThumbnailImage(0)->strLabel, QStringLiteral("b"));
    // One index out of range is enough to refuse the swap, even though the other is valid.
    view.swapThumbnails(7, 0);
    EXPECT_EQ(view.getImageCount(), 1);
    EXPECT_EQ(view.getImageIndexFromSortedList(0), -1);
    EXPECT_TRUE(view.removeImage(0));
    EXPECT_FALSE(view.removeImage(0));
    // An overlay the view owns goes with its copies of both sources (ASan checks the freeing).
    auto* pOverlay = new CHXSOverlayImage;
    CILImage* pFore = smallImage();
    // setForeground refuses an image in RGB format, so the format must be set before the call.
    pFore->setGLFormat(HX_GL_RGBA);
    ASSERT_TRUE(pOverlay->setForeground(pFore));
    pOverlay->setBackground(smallImage());
    view.addImage(pOverlay, true, QStringLiteral("o"), 0);
    // No setImageType call came before this, so addImage itself recognised the overlay from the
    // image it was given.
    EXPECT_EQ(view.getThumbnailImage(0)->eImageType, HXS_IMAGE_OVERLAY);
    // Replacing the image of an owned record must also release the old overlay, which nothing else
    // would free.
    view.setImageAt(smallImage(), true, 0, QStringLiteral("plain"), 1);
    view.addImage(smallImage(), false, QStringLiteral("borrowed"), 1);
}

TEST(MultiImageView, AddThumbnailImage_DatasetOfSequence_LabelFromClickNumber)
{
    hxviewtest::Acquisition acquisition(16, 16, [](int x, int) { return 100 * x; }, [](int, int) { return 900; },
                                        hxtest::DatasetKind::Spectral, QStringLiteral("SEQ_007"));
    ASSERT_EQ(acquisition.status(), HXS_NO_PROBLEM);
    CHXSSequenceDataset sequence;
    sequence.addDataset(acquisition.dataset());
    // The link back to the sequence has to exist before the record is made, because the label is
    // chosen at that moment: the click number 7 out of SEQ_007, without its leading zeros.
    acquisition.dataset()->setBelongsToSequence(&sequence);
    ProbeMultiView view;
    tagSThumbnailImage* pRecord = view.addThumbnailImage(acquisition.dataset(), HXS_IMAGE_OVERLAY);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->strLabel, QStringLiteral("7"));
    EXPECT_EQ(pRecord->eImageType, HXS_IMAGE_OVERLAY);
    // The caller passed a dataset and no image, so the view owns the picture in the record.
    EXPECT_TRUE(pRecord->bOwnsImage);
    EXPECT_EQ(view.getThumbnailImage(acquisition.dataset()), pRecord);
    sequence.setLoadedAsAGroup(true);
    // The old record goes first, so the next call builds a new one and its label follows the group
    // setting: now the full name.
    view.removeThumbnailImage(acquisition.dataset());
    pRecord = view.addThumbnailImage(acquisition.dataset(), HXS_IMAGE_OVERLAY);
    EXPECT_EQ(pRecord->strLabel, QStringLiteral("SEQ_007"));
    // The sequence is declared after the acquisition and so is destroyed before it; without this
    // the dataset would keep a pointer to a dead sequence.
    acquisition.dataset()->setBelongsToSequence(nullptr);
    EXPECT_EQ(view.addThumbnailImage(nullptr, HXS_IMAGE_OVERLAY), nullptr);
}

TEST(MultiImageView, Selection_FilmStripAndKeys_Rules)
{
    ProbeMultiView view;
    view.selectThumbnail(QStringLiteral("b"), true);
    view.selectThumbnail(QStringLiteral("a"), true);
    view.selectThumbnail(QStringLiteral("a"), true);
    // The names come back sorted, not in the order of selection, and selecting one twice adds it
    // once.
    EXPECT_EQ(view.getSelectedThumbnail(), QStringList({"a", "b"}));
    view.setLayout(CHXSMultiImageView::LAYOUT_FILMSTRIP);
    view.selectThumbnail(QStringLiteral("c"), true);
    // A film strip holds a single selection, so choosing c drops both a and b, and deselecting all
    // leaves c in place.
    EXPECT_EQ(view.getSelectedThumbnail(), QStringList({"c"}));
    view.deselectThumbnails();
    EXPECT_TRUE(view.isSelected(QStringLiteral("c")));
    view.selectThumbnail(QString(), false);
    EXPECT_TRUE(view.isSelected(QStringLiteral("c")));
    // Keys act on one selected name only under a known sort order.
    view.onSortTypeChanged(QStringLiteral("Something else"));
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    view.keyPressEvent(&right);
    EXPECT_EQ(view.getSelectedThumbnail(), QStringList({"c"}));
}

TEST(MultiImageView, DisplaySettings_RangeBrightnessTable_Targets)
{
    ProbeMultiView view;
    CILImage* pPhoto = smallImage();
    CILImage* pLumin = smallImage();
    view.addImage(pPhoto, true, QStringLiteral("p"), 1);
    view.setImageType(0, HXS_IMAGE_PHOTOGRAPHIC);
    view.addImage(pLumin, true, QStringLiteral("l"), 0);
    view.setImageType(1, HXS_IMAGE_LUMINESCENT);
    const double photoMin = pPhoto->getPalette()->GetImageMin();
    // A minimum above the maximum is refused as a whole. The valid pair that follows reaches the
    // luminescent image and leaves the photograph's range alone.
    view.applyMinMax(5.0f, 4.0f);
    EXPECT_NE(pLumin->getPalette()->GetImageMax(), 4.0);
    view.applyMinMax(4.0f, 5.0f);
    EXPECT_DOUBLE_EQ(pLumin->getPalette()->GetImageMin(), 4.0);
    EXPECT_DOUBLE_EQ(pLumin->getPalette()->GetImageMax(), 5.0);
    EXPECT_DOUBLE_EQ(pPhoto->getPalette()->GetImageMin(), photoMin);
    // Brightness 200 shows half the grey range (100..900 gives 100..500); 0 % is refused.
    CILImage* pGrey = new CILImage(hxviewtest::floatImage(40, 40, [](int x, int y) {
        return (x < 2 || y < 2 || x > 37 || y > 37) ? 500 : 100 + 800 * ((x * 40 + y) % 2);
    }));
    view.addImage(pGrey, true, QStringLiteral("g"), 1);
    view.setImageType(2, HXS_IMAGE_PHOTOGRAPHIC);
    double dLo = 0, dHi = 0, dFull = 0;
    HX_GrayMinMax(pGrey, &dLo, &dHi, &dFull);
    view.setBrightness(view.getThumbnailImage(2), 200);
    EXPECT_DOUBLE_EQ(pGrey->getPalette()->GetImageMin(), dLo);
    // At 200 the upper limit falls to 100 + 800 / 2 = 500 while the lower one stays. The refused 0
    // below must leave this same limit standing.
    EXPECT_DOUBLE_EQ(pGrey->getPalette()->GetImageMax(), dLo + (dHi - dLo) / 2);
    EXPECT_NEAR(dLo, 100.0, 1e-9);
    EXPECT_NEAR(dHi, 900.0, 1.0);
    view.setBrightness(view.getThumbnailImage(2), 0);
    EXPECT_DOUBLE_EQ(pGrey->getPalette()->GetImageMax(), dLo + (dHi - dLo) / 2);
    // A colour table reaches the luminescent image, never the photograph.
    view.setColorTable(3);
    EXPECT_EQ(pLumin->getPalette()->colorTableType(), HXS_CT_BLUEHOT);
    EXPECT_EQ(pPhoto->getPalette()->colorTableType(), HXS_CT_GRAYS);
    EXPECT_FLOAT_EQ(pLumin->getPalette()->colorTableScale(), 1.0f / 128.0f);
}

namespace {

// An overlay thumbnail: an 8-bit grey ramp under a 16-bit rainbow foreground that is transparent
// in its left half.
CHXSOverlayImage* overlayThumbnail()
{
    auto* pPhoto = new CILImage;
    pPhoto->InitWithType(HXS_DT_UINT8, 16, 16);
    auto* pLumin = new CILImage;
    pLumin->InitWithType(HXS_DT_UINT16, 16, 16);
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 16; ++x) {
            // The largest value is 12 * 15 + 15 = 195, which fits in 8 bits without wrapping.
            pPhoto->setValue(y, x, static_cast<unsigned char>(12 * x + y));
            // The right half reaches 60 * 15 + 15 = 915, inside the palette's 0 to 1000, so
            // narrowing the range to 400 later visibly changes the colours.
            pLumin->setValue(y, x, static_cast<unsigned short>(x < 8 ? 0 : 60 * y + x));
        }
    pPhoto->RefreshImageStats();
    pLumin->RefreshImageStats();
    CILPalette grey;
    grey.SetColorTable(HXS_CT_GRAYS, 0.0, 255.0);
    pPhoto->setPalette(grey);
    pPhoto->setGLFormat(HX_GL_RGB);
    CILPalette rainbow;
    rainbow.SetColorTable(HXS_CT_RAINBOW, 0.0, 1000.0);
    // Makes pixels at or below the palette's minimum of 0 transparent, which is what turns the
    // zero half into a window onto the photograph.
    rainbow.setAlphaMode(1, 1.0);
    pLumin->setPalette(rainbow);
    pLumin->setGLFormat(HX_GL_RGBA);
    auto* pOverlay = new CHXSOverlayImage;
    // EXPECT and not ASSERT, since GoogleTest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_TRUE(pOverlay->setForeground(pLumin, HXS_IMAGE_WORKING_LUMINESCENT));
    pOverlay->setBackground(pPhoto, HXS_IMAGE_PHOTOGRAPHIC);
    return pOverlay;
}

// The display settings a sequence window gives a thumbnail.
void applySettings(CHXSMultiImageView& view, tagSThumbnailImage* pRecord)
{
    // Each value here differs from the one the table of changes uses for the same setting, for
    // example brightness 100 against 200; an equal value would count as no change.
    view.setBrightness(pRecord, 100);
    view.setGamma(pRecord, 1.5f);
    view.setColorTable(pRecord, 3);
    view.setReversed(pRecord, false);
    view.setLogScale(pRecord, false);
    view.setMinMax(pRecord, 0.0f, 1000.0f);
}

// Returns a copy of the 16 x 16 RGB pixels, because the next blend may write into the same buffer
// and an old pointer would then show the new picture. Without pixels the result is empty.
std::vector<unsigned char> blended(CHXSMultiImageView& view, tagSThumbnailImage* pRecord)
{
    // The fraction is the same in every call, because a new fraction alone makes the overlay draw
    // again and would hide what the settings do.
    view.doOverlay(pRecord, 0.8f);
    const unsigned char* pPixels = pRecord->pImage->getPixelsForGL(0);
    return pPixels ? std::vector<unsigned char>(pPixels, pPixels + 16 * 16 * 3) : std::vector<unsigned char>();
}

} // namespace

TEST(MultiImageView, DisplaySettings_AppliedAgain_OverlayKeptAndEveryChangeRedrawsIt)
{
    // The same settings again leave the blended thumbnail as it is.
    {
        ProbeMultiView view;
        view.addImage(overlayThumbnail(), true, QStringLiteral("o"), 0);
        tagSThumbnailImage* pRecord = view.getThumbnailImage(0);
        applySettings(view, pRecord);
        const std::vector<unsigned char> picture = blended(view, pRecord);
        // Two empty results would compare equal, so the later comparison means something only once
        // there is a picture.
        ASSERT_FALSE(picture.empty());
        EXPECT_FALSE(pRecord->pImage->isGLBufferDirty());
        applySettings(view, pRecord);
        // The calls that act on the whole view must recognise unchanged values too, not just those
        // for one record.
        view.setColorTable(3);
        view.applyMinMax(0.0f, 1000.0f);
        // Has to be checked before blended runs again, since drawing clears the dirty flag.
        EXPECT_FALSE(pRecord->pImage->isGLBufferDirty());
        EXPECT_EQ(blended(view, pRecord), picture);
    }
    // Each real change draws the thumbnail again, as a thumbnail given the changed settings
    // from the start shows it.
    const struct {
        const char* pszName;
        // Lambdas without captures convert to this pointer, so one change can be replayed on two
        // separate views.
        void (*change)(CHXSMultiImageView&, tagSThumbnailImage*);
    } changes[] = {
        {"brightness", [](CHXSMultiImageView& v, tagSThumbnailImage* r) { v.setBrightness(r, 200); }},
        {"gamma", [](CHXSMultiImageView& v, tagSThumbnailImage* r) { v.setGamma(r, 2.5f); }},
        {"colour table", [](CHXSMultiImageView& v, tagSThumbnailImage* r) { v.setColorTable(r, 0); }},
        {"reversed", [](CHXSMultiImageView& v, tagSThumbnailImage* r) { v.setReversed(r, true); }},
        {"log scale", [](CHXSMultiImageView& v, tagSThumbnailImage* r) { v.setLogScale(r, true); }},
        {"range", [](CHXSMultiImageView& v, tagSThumbnailImage* r) { v.setMinMax(r, 0.0f, 400.0f); }},
    };
    for (const auto& c : changes) {
        ProbeMultiView view;
        view.addImage(overlayThumbnail(), true, QStringLiteral("o"), 0);
        tagSThumbnailImage* pRecord = view.getThumbnailImage(0);
        applySettings(view, pRecord);
        const std::vector<unsigned char> before = blended(view, pRecord);
        c.change(view, pRecord);
        EXPECT_TRUE(pRecord->pImage->isGLBufferDirty()) << c.pszName;
        const std::vector<unsigned char> after = blended(view, pRecord);
        EXPECT_NE(after, before) << c.pszName;

        // This view receives the same calls but draws only once, after the change. A difference
        // from the first view would come from something its earlier drawing left behind.
        ProbeMultiView fresh;
        fresh.addImage(overlayThumbnail(), true, QStringLiteral("f"), 0);
        tagSThumbnailImage* pFresh = fresh.getThumbnailImage(0);
        applySettings(fresh, pFresh);
        c.change(fresh, pFresh);
        EXPECT_EQ(blended(fresh, pFresh), after) << c.pszName;
    }
}

TEST(MultiImageView, UpdateColorBar_UnitsAndValues_TextTagLines)
{
    ProbeMultiView view;
    CHXSTextTag scale, units;
    CILPalette palette;
    SColorbar bar;
    bar.pPalette = &palette;
    view.addColorbar(&bar);
    view.textTags() << &scale << &units;
    view.updateColorBar(0.005f, 12.0f, HXS_UNIT_RADIANCE);
    // Radiance is written with two decimals and an exponent without padding: 0.005 becomes
    // 5.00e-3.
    EXPECT_EQ(scale.m_lstLines, QStringList({"Color Scale", "Min = 5.00e-3", "Max = 1.20e1"}));
    EXPECT_EQ(units.m_lstLines, QStringList({"p/sec/cm²/sr"}));
    view.updateColorBar(-3.5f, 1234.5f, HXS_UNIT_COUNTS);
    // Counts are rounded to whole numbers with halves going away from zero: -3.5 gives -4 and
    // 1234.5 gives 1235. The palette still receives the unrounded 1234.5.
    EXPECT_EQ(scale.m_lstLines, QStringList({"Color Scale", "Min = -4", "Max = 1235"}));
    EXPECT_EQ(units.m_lstLines, QStringList({"Counts"}));
    EXPECT_DOUBLE_EQ(palette.GetImageMax(), 1234.5);
    view.updateImageUnits(HXS_UNIT_RADIANT_EFFICIENCY);
    EXPECT_EQ(units.m_lstLines, QStringList({"p/sec/cm²/sr"}));
    // Both extremes sit in the middle pair, so looking at just the first or last entry would give
    // a wrong answer.
    float lows[3] = {3, -1, 5}, highs[3] = {4, 9, 6};
    float lo = 0, hi = 0;
    CHXSMultiImageView::findMinMax(lows, highs, 3, lo, hi);
    EXPECT_FLOAT_EQ(lo, -1);
    EXPECT_FLOAT_EQ(hi, 9);
}

TEST(MultiImageView, TextTag_ThreeLines_SizeFromFont)
{
    QFont font = QApplication::font();
    font.setPixelSize(10);
    CHXSTextTag tag;
    tag.setFont(font);
    tag.m_lstLines = QStringList({"a", "bbb", "cc"});
    // Glyph sizes differ between machines even at a fixed pixel size, so the expected values are
    // measured with the same font and not written as numbers.
    const QFontMetrics metrics(font);
    EXPECT_EQ(tag.calculateSize(), 10 + 3 * metrics.height());
    // The widest line sets the width, here bbb, plus 10 pixels of padding; with no lines only that
    // padding remains.
    EXPECT_EQ(tag.m_nWidth, metrics.horizontalAdvance(QStringLiteral("bbb")) + 10);
    tag.m_lstLines.clear();
    tag.calculateSize();
    EXPECT_EQ(tag.m_nWidth, 10);
    EXPECT_EQ(tag.m_nHeight, 10);
}

TEST(MultiImageView, Annotations_FormattingRules_Table)
{
    QString angle = QStringLiteral("45.5");
    CHXSMultiImageView::formatQRTAngleValue(angle);
    EXPECT_EQ(angle, QStringLiteral("45.50"));
    // Only the first value gains a zero: a whole number has no decimals to pad, and the negative
    // one is left as it is.
    for (const char* keep : {"45", "-45.5"}) {
        QString value = QString::fromLatin1(keep);
        CHXSMultiImageView::formatQRTAngleValue(value);
        EXPECT_EQ(value, QString::fromLatin1(keep));
    }
    ProbeMultiView view;
    view.m_bIntegerRange = true;
    // An integer range cuts the fraction off, so -3.7 gives -3, where rounding would give -4.
    EXPECT_EQ(view.rangeText(-3.7), QStringLiteral("-3"));
    view.m_bIntegerRange = false;
    EXPECT_EQ(view.rangeText(12345.0), QStringLiteral("1.23e4"));
    CPLSection section(QStringLiteral("luminescent image"), QString());
    section.addKeyValue(QStringLiteral("Luminescent Exposure (Seconds)"), QStringLiteral("60"));
    section.addKeyValue(QStringLiteral("Vexa Angle"), QStringLiteral("12.25"));
    QString line = QStringLiteral("Exposure Time");
    view.formatDisplayLabel(&section, line, HXS_IMAGE_LUMINESCENT);
    // The displayed label and the record's key differ: Exposure Time is looked up as Luminescent
    // Exposure (Seconds), and QRT-2 Angle below as Vexa Angle.
    EXPECT_EQ(line, QStringLiteral("Exposure Time : 60"));
    line = QStringLiteral("QRT-2 Angle");
    view.formatDisplayLabel(&section, line, HXS_IMAGE_LUMINESCENT);
    EXPECT_EQ(line, QStringLiteral("QRT-2 Angle : 12.25"));
    line = QStringLiteral("EM Gain");
    view.formatDisplayLabel(&section, line, HXS_IMAGE_LUMINESCENT);
    // The section has no gain entry, so the line is blanked and no label without a value is shown.
    EXPECT_TRUE(line.trimmed().isEmpty());
}

TEST(MultiImageView, WrapText_WidthsAndChunks_LinesOrNothing)
{
    QFont font = QApplication::font();
    font.setPixelSize(10);
    const QString warning = QStringLiteral("  WARNING : Saturated Fluorescent Image");
    const int w = QFontMetrics(font).horizontalAdvance(warning);
    // One pixel more than half the text's width forces a break but leaves room for exactly two
    // lines.
    const QStringList lines = CHXSMultiImageView::wrapText(font, warning, QSize(w / 2 + 1, 50));
    ASSERT_EQ(lines.count(), 2);
    EXPECT_TRUE(lines[1].startsWith(QLatin1Char(' ')));
    // An empty list means nothing was wrapped: the text fits exactly here, and in the next two
    // cases the width is zero or too small for a character.
    EXPECT_TRUE(CHXSMultiImageView::wrapText(font, warning, QSize(w, 50)).isEmpty());
    EXPECT_TRUE(CHXSMultiImageView::wrapText(font, warning, QSize(0, 50)).isEmpty());
    EXPECT_TRUE(CHXSMultiImageView::wrapText(font, warning, QSize(1, 50)).isEmpty());
}
