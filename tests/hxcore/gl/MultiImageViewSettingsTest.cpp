// Display settings of the thumbnail view on an overlay thumbnail: a setting that gives the
// picture another palette blends it again when drawn, the same setting applied again leaves the
// blend drawn as it is, and palettes compare equal exactly when every setting that colours a value
// is the same.

#include "GlTestSupport.h"

#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSMultiImageView.h"
#include "hximage/CILPalette.h"

#include <functional>
#include <memory>

namespace {

/// A grey photograph under a rainbow foreground, both owned by the caller.
struct OverlayPicture {
    // Horizontal ramp from 0 to 248, inside the grey range of 0 to 255.
    CILImage oPhoto = hxviewtest::floatImage(32, 32, [](int x, int) { return float(x * 8); });
    // Diagonal ramp from 0 to 186; the far corner passes the range's maximum of 180.
    CILImage oFore = hxviewtest::floatImage(32, 32, [](int x, int y) { return float((x + y) * 3); });
    // Declared last and so destroyed first, while the two pictures it was given by address still
    // exist.
    CHXSOverlayImage oOverlay;

    OverlayPicture()
    {
        oPhoto.setColorTable(HXS_CT_GRAYS, 0.0, 255.0);
        oPhoto.setGLFormat(HX_GL_RGB);
        oFore.setColorTable(HXS_CT_RAINBOW, 0.0, 180.0);
        oFore.setGLFormat(HX_GL_RGBA);
        oOverlay.setBackground(&oPhoto);
        oOverlay.setForeground(&oFore);
        // Blending comes last, once both layers have their colours and pixel formats.
        oOverlay.blend(0.6f, 0);
    }
};

} // namespace

TEST(MultiImageViewSettings, SameSettingAgain_KeepsTheBlend_AnotherBlendsAgainWhenDrawn)
{
    hxviewtest::ViewPreferences prefs;
    OverlayPicture oPicture;
    CHXSMultiImageView view;
    view.resize(200, 200);
    // The false leaves the picture with its owner above, which is declared before the view and
    // therefore outlives it.
    view.addImage(&oPicture.oOverlay, false, QStringLiteral("overlay"), 1);
    tagSThumbnailImage* pRecord = view.getThumbnailImage(0);
    ASSERT_NE(pRecord, nullptr);
    ASSERT_EQ(pRecord->eImageType, HXS_IMAGE_OVERLAY);

    struct Case {
        const char* what;
        std::function<void()> apply;
    };
    // The cases build on one another: the log scale, for instance, is applied to a picture that is
    // already reversed. Each frame is therefore compared with the one before it, not with the
    // first.
    const Case aCases[] = {
        {"colour table", [&] { view.setColorTable(pRecord, 3); }},
        {"reversal", [&] { view.setReversed(pRecord, true); }},
        {"log scale", [&] { view.setLogScale(pRecord, true); }},
        {"display range", [&] { view.setMinMax(pRecord, 20.0f, 90.0f); }},
    };
    // This first paint gives the loop its starting frame.
    QImage oBefore = view.grabFramebuffer();
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        c.apply();
        // Has to be checked before the next grab, because painting blends again and clears the
        // flag.
        EXPECT_TRUE(oPicture.oOverlay.isGLBufferDirty()) << "a new palette blends the picture again";
        const QImage oChanged = view.grabFramebuffer();
        EXPECT_FALSE(oPicture.oOverlay.isGLBufferDirty());
        EXPECT_NE(oChanged, oBefore);
        // The same call with the same values: the flag must stay clear and the frame identical.
        c.apply();
        EXPECT_FALSE(oPicture.oOverlay.isGLBufferDirty()) << "the same palette keeps the blend";
        EXPECT_EQ(view.grabFramebuffer(), oChanged);
        oBefore = oChanged;
    }
    // Empties the view while the picture it shows still exists.
    view.removeAllImages();
}

TEST(MultiImageViewSettings, PalettesDrawAlike_ExactlyWhenEverySettingIsTheSame)
{
    CILPalette oBase;
    oBase.SetColorTable(HXS_CT_RAINBOW, 0.0, 100.0);
    EXPECT_TRUE(CHXSMultiImageView::palettesDrawAlike(oBase, oBase));
    // A separate object with the same settings, so the comparison cannot rest on the address.
    const CILPalette oCopy = oBase;
    EXPECT_TRUE(CHXSMultiImageView::palettesDrawAlike(oBase, oCopy));

    // The braces zero the table; the loop then fills only the first component, as a ramp from 0 to
    // 255.
    SColorTable sTable{};
    sTable.nColors = 256;
    for (int c = 0; c < 256; ++c)
        sTable.rgb[c][0] = static_cast<unsigned char>(c);
    struct Case {
        const char* what;
        std::function<void(CILPalette&)> change;
    };
    // Each change departs from the base in one respect where it can: the grey table keeps the
    // range 0 to 100, and minimum and maximum are moved separately. A setting left out of the
    // comparison thus fails under its own name.
    const Case aCases[] = {
        {"colour table", [](CILPalette& p) { p.SetColorTable(HXS_CT_GRAYS, 0.0, 100.0); }},
        {"display maximum", [](CILPalette& p) { p.SetImageMinMax(0.0, 90.0); }},
        {"display minimum", [](CILPalette& p) { p.SetImageMinMax(5.0, 100.0); }},
        {"reversal", [](CILPalette& p) { p.setReversed(1); }},
        {"log scale", [](CILPalette& p) { p.setLogScale(1); }},
        {"transparency", [](CILPalette& p) { p.setAlphaMode(1, 0.5); }},
        {"custom colours", [&](CILPalette& p) { p.SetCustomColorTable(sTable, 0.0, 100.0); }},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the changes from adding up.
        CILPalette oChanged = oBase;
        c.change(oChanged);
        // Asked both ways round, since the answer must not depend on the order of the arguments.
        EXPECT_FALSE(CHXSMultiImageView::palettesDrawAlike(oBase, oChanged));
        EXPECT_FALSE(CHXSMultiImageView::palettesDrawAlike(oChanged, oBase));
        // The same change made on a second copy must compare equal again, which rules out a
        // comparison that merely says no to changed palettes.
        CILPalette oSame = oBase;
        c.change(oSame);
        EXPECT_TRUE(CHXSMultiImageView::palettesDrawAlike(oChanged, oSame));
    }
}
