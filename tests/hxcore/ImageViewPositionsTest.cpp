// The dataset view's conversions between view, object, image and centimetre spaces on an image that
// is twice as wide as high, so a width taken for a height (or the reverse) shows in every result.

#include "ViewTestSupport.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using hxviewtest::Acquisition;
using hxviewtest::ProbeImageView;

namespace {

// Checks a dataset view's coordinate conversions, pointer read-outs and tags on a 64 x 32 image
// whose pixel values encode their position. Each test builds its own WideScene, asserts ready(),
// and derives its expected numbers from the view's size, its field of view and the image's binning
// factor. View and object y run upwards while image rows run downwards, so most expectations
// contain a flip. Tests that change pixels or units do so on the scene's own image and dataset,
// which the view then reads.
constexpr int kW = 64;
constexpr int kH = 32;
// Extent of object space on both axes, whatever the image's aspect: column 16 of 64 is 362 / 4 =
// 90.5, and row 8 of 32, counted from the top, is 362 - 90.5 = 271.5.
constexpr double kE = 362.0;

// Every luminescent pixel tells its own column and row.
int positionValue(int x, int y)
{
    // The factor 100 exceeds the largest column, 63, so no two pixels share a value: (40, 10)
    // gives 1040 and (10, 40) would give 4010.
    return x + 100 * y;
}

// The view gets its image details before it is laid out, and both happen in the constructor.
// Assertions that end a test cannot be used there, so a scene that failed to load is reported
// through ready().
struct WideScene {
    WideScene()
        : acquisition(kW, kH, positionValue, [](int, int) { return 1000; })
    {
        dataset = acquisition.dataset();
        dataset->setActiveImage(HXS_IMAGE_LUMINESCENT);
        details = dataset->getImage(HXS_IMAGE_LUMINESCENT);
        view = std::make_unique<ProbeImageView>(dataset);
        view->setImageDetails(details);
        view->layoutFor(300, 300);
    }
    bool ready() const
    {
        // The pointers are tested before the size is read through them. The field of view must be
        // positive because the centimetre expectations are multiples of it.
        return acquisition.status() == HXS_NO_PROBLEM && details && details->getImage()
            && details->getImage()->getWidth() == kW && details->getImage()->getHeight() == kH && view->getFOV() > 0.0;
    }
    double W() const { return view->getViewWidth(); }
    double H() const { return view->getViewHeight(); }
    // Factor between the pixels of the image as held and the scaled pixel positions that the
    // conversions return on request and that tags are stored in.
    double scale() const { return details->getImage()->binningFactor(); }

    // Members are destroyed in reverse order, so the view goes before the acquisition whose
    // dataset it was built on; keep the acquisition first and the view last.
    Acquisition acquisition;
    CHXSDataset* dataset = nullptr;
    CHXSImageDetails* details = nullptr;
    std::unique_ptr<ProbeImageView> view;
};

} // namespace

// The "coords" conversions map positions and flip y, the "values" conversions map lengths and do
// not: row 8 becomes 271.5 as a position but 90.5 as a length. With the scaled flag the image
// result is also multiplied by the binning factor.
TEST(ImageViewPositions, Conversions_NonSquareImage_WidthAndHeightKeptApart)
{
    WideScene scene;
    ASSERT_TRUE(scene.ready());
    CHXSImageView& view = *scene.view;
    const double F = view.getFOV();
    const double s = scene.scale();
    ASSERT_NE(s, 1.0) << "the scaled conversions need a scale factor other than 1";

    struct Case {
        const char* name;
        std::function<void(double&, double&)> run;
        double x, y;
    } cases[] = {
        {"image to object coords", [&](double& a, double& b) { view.convertImageToObjectCoords(16, 8, a, b); },
         kE * 16 / kW, kE - kE * 8 / kH},
        {"image centre to object centre", [&](double& a, double& b) { view.convertImageToObjectCoords(kW / 2.0, kH / 2.0, a, b); },
         kE / 2, kE / 2},
        {"image to object values", [&](double& a, double& b) { view.convertImageToObjectValues(16, 8, a, b); },
         kE * 16 / kW, kE * 8 / kH},
        {"object to image coords", [&](double& a, double& b) { view.convertObjectToImageCoords(90.5, 271.5, a, b, false); },
         16, 8},
        {"object to image coords, scaled", [&](double& a, double& b) { view.convertObjectToImageCoords(90.5, 271.5, a, b, true); },
         16 * s, 8 * s},
        {"object to image values", [&](double& a, double& b) { view.convertObjectToImageValues(90.5, 90.5, a, b, false); },
         16, 8},
        {"object to image values, scaled", [&](double& a, double& b) { view.convertObjectToImageValues(90.5, 90.5, a, b, true); },
         16 * s, 8 * s},
        {"object to cm coords", [&](double& a, double& b) { view.convertObjectToCmCoords(90.5, 271.5, a, b); },
         F / 4, F / 4},
        {"object to cm values", [&](double& a, double& b) { view.convertObjectToCmValues(90.5, 181, a, b); },
         F / 4, F / 2},
        {"cm to object coords", [&](double& a, double& b) { view.convertCmToObjectCoords(F / 4, F / 2, a, b); },
         90.5, 181},
        {"cm to object values", [&](double& a, double& b) { view.convertCmToObjectValues(F / 4, F / 2, a, b); },
         90.5, 181},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No expected result is negative, so a conversion that leaves its outputs unwritten fails.
        double a = -1, b = -1;
        c.run(a, b);
        EXPECT_NEAR(a, c.x, 1e-9);
        EXPECT_NEAR(b, c.y, 1e-9);
    }
    // The field of view is divided by the width in scaled pixels, not by the 64 columns of the
    // image.
    EXPECT_NEAR(view.getCmPerPixel(), F / (kW * s), 1e-12);

    // A view position a quarter across and a quarter up lies on column 16, row 24 from the top.
    const tag_hxspt p = view.getImageData(float(scene.W() / 4), float(scene.H() / 4));
    EXPECT_FLOAT_EQ(p.x, 16.0f);
    EXPECT_FLOAT_EQ(p.y, 24.0f);
}

// The line's ends come back as distances from the top-left corner, so the view's centre is (32,
// 16) in pixels. For radiance both axes use the one factor F / 32, taken from the height, which
// makes the same point (F, F / 2) in centimetres.
TEST(ImageViewPositions, CalibrateValues_CountsAndRadiance_PixelsOrCentimetres)
{
    WideScene scene;
    ASSERT_TRUE(scene.ready());
    CHXSImageView& view = *scene.view;
    const double F = view.getFOV();
    const float W = float(scene.W()), H = float(scene.H());
    // From the top-left corner to the centre of the view.
    const tag_hxscord line{0.0f, H, W / 2, H / 2};

    struct Case {
        tag_edisplayunit eUnit;
        double f;
        const char* unit;
    } cases[] = {
        {HXS_UNIT_COUNTS, 1.0, " pixels"},
        {HXS_UNIT_RADIANCE, F / kH, " cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        scene.dataset->setUnit(c.eUnit);
        ASSERT_EQ(scene.dataset->getUnit(), c.eUnit);
        tag_hxscord out{};
        QString strUnit;
        ASSERT_EQ(view.calibrateValues(line, &out, &strUnit), HXS_NO_PROBLEM);
        EXPECT_EQ(strUnit, QString::fromLatin1(c.unit));
        EXPECT_NEAR(out.x1, 0.0, 1e-5);
        EXPECT_NEAR(out.y1, 0.0, 1e-5);
        EXPECT_NEAR(out.x2, kW / 2 * c.f, 1e-4);
        EXPECT_NEAR(out.y2, kH / 2 * c.f, 1e-4);
    }

    // An all-zero line is refused; the sevens show that the output is left alone then, and the
    // unit pointer may be null.
    tag_hxscord out{7, 7, 7, 7};
    EXPECT_EQ(view.calibrateValues(tag_hxscord{0, 0, 0, 0}, &out, nullptr), HXS_INVALID_INPUT);
    EXPECT_EQ(out.x1, 7.0f);
}

TEST(ImageViewPositions, UpdateScaleValues_ReadOut_ColumnRowValueAndEdge)
{
    WideScene scene;
    ASSERT_TRUE(scene.ready());
    CHXSImageView& view = *scene.view;
    scene.dataset->setUnit(HXS_UNIT_COUNTS);
    // The view writes its read-outs into this record of the dataset's tool info, so the pointer
    // fetched once here shows the result of each later call.
    SImageAdjust* pAdjust = scene.dataset->getToolInfo()->getImageAdjust();
    pAdjust->strPositionUnit = QStringLiteral("Pixels");
    const double F = view.getFOV();
    const float W = float(scene.W()), H = float(scene.H());
    CILImage* pImage = scene.details->getImage();
    float fExpected = 0.0f;

    // Pointer in pixel (40, 10): centre of that pixel in view coordinates.
    const float x = (40.5f / kW) * W, y = (1.0f - 10.5f / kH) * H;
    view.updateScaleValues(tag_hxspt{x, y});
    EXPECT_EQ(pAdjust->strPosition, QStringLiteral(" 40, 10 "));
    // The image takes row before column and returns 0 on success. The expected value is read from
    // the image itself, not computed from positionValue().
    ASSERT_EQ(pImage->getValue<float>(10, 40, fExpected), 0);
    EXPECT_EQ(pAdjust->strValue, QString::number(int(std::lround(fExpected))));
    // The pixel size follows the height, the half-pixel offset the width.
    EXPECT_FLOAT_EQ(pAdjust->fPixelSize, float(F / kH));
    EXPECT_FLOAT_EQ(pAdjust->fPixelOffset, float(F / kW * 0.5));

    // On the last column the read-out reports it; one step further right only the position signal.
    QSignalSpy spy(&view, SIGNAL(updatePosition(SImageAdjust*)));
    view.updateScaleValues(tag_hxspt{W - 0.01f, y});
    EXPECT_EQ(pAdjust->strPosition, QStringLiteral(" 63, 10 "));
    EXPECT_EQ(spy.count(), 0);
    // This position works out at column 65, beyond the last one, 63. The signal is sent and the
    // position text stays as the previous call left it.
    view.updateScaleValues(tag_hxspt{W + W / kW, y});
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(pAdjust->strPosition, QStringLiteral(" 63, 10 "));
}

TEST(ImageViewPositions, CalculatePixelValue_InsideAndOutside_ValueOrZero)
{
    WideScene scene;
    ASSERT_TRUE(scene.ready());
    CHXSImageView& view = *scene.view;
    CILImage* pImage = scene.details->getImage();
    float fCorner = 0.0f, fInside = 0.0f;
    ASSERT_EQ(pImage->getValue<float>(kH - 1, kW - 1, fCorner), 0);
    ASSERT_EQ(pImage->getValue<float>(5, 50, fInside), 0);
    EXPECT_NE(fCorner, fInside);
    // Fractions are cut off, not rounded: (63.5, 31.5) is still the last pixel and (50.9, 5.2) is
    // column 50, row 5.
    EXPECT_FLOAT_EQ(view.calculatePixelValue(kW - 0.5f, kH - 0.5f), fCorner);
    EXPECT_FLOAT_EQ(view.calculatePixelValue(50.9f, 5.2f), fInside);
    // The width and height themselves are already outside. At -0.5 the range must be checked
    // before the fraction is cut, or the position would become column 0 and return that pixel's
    // value.
    for (auto p : {std::make_pair(float(kW), 0.0f), std::make_pair(0.0f, float(kH)), std::make_pair(-0.5f, 3.0f)})
        EXPECT_EQ(view.calculatePixelValue(p.first, p.second), 0.0f) << p.first << ", " << p.second;
}

TEST(ImageViewPositions, TagValues_CountsRadianceAndLargeValues_FormattedByUnit)
{
    WideScene scene;
    ASSERT_TRUE(scene.ready());
    ProbeImageView& view = *scene.view;
    CILImage* pImage = scene.details->getImage();
    // The image must hold floats before the values are set, or the fraction of 1234.56 that the
    // radiance case expects would be lost.
    ASSERT_TRUE(pImage->ChangeType(HXS_DT_FLOAT));
    ASSERT_EQ(pImage->setValue<float>(10, 40, 1234.56f), 0);
    scene.dataset->setUnit(HXS_UNIT_COUNTS);

    // Right click on the centre of pixel (40, 10), then "Insert Tag".
    view.setRightClick(float(40.5 / kW * scene.W()), float((1.0 - 10.5 / kH) * scene.H()));
    view.insertTag();
    ASSERT_FALSE(view.getTagList().isEmpty());
    CHXSTag* pTag = view.getTagList().last();
    ASSERT_TRUE(pTag);
    EXPECT_EQ(pTag->getXLabel(), QStringLiteral("X:40"));
    EXPECT_EQ(pTag->getYLabel(), QStringLiteral("Y:10"));

    // The exponent cases take their text from doubleToString(), so they check when that form is
    // chosen, not its exact spelling. The sign does not matter for the choice: -12000 gets it as
    // well, while -3.5 is rounded to -4.
    struct Case {
        const char* name;
        tag_edisplayunit eUnit;
        float fValue;
        QString expected;
    } cases[] = {
        {"counts round to a whole number", HXS_UNIT_COUNTS, 1234.56f, QStringLiteral("Z:1235")},
        {"radiance keeps two decimals", HXS_UNIT_RADIANCE, 1234.56f, QStringLiteral("Z:1234.56")},
        {"large counts in exponent form", HXS_UNIT_COUNTS, 120000.0f, QStringLiteral("Z:") + doubleToString(120000.0, 2, 2)},
        {"large negative counts in exponent form", HXS_UNIT_COUNTS, -12000.0f, QStringLiteral("Z:") + doubleToString(-12000.0, 2, 2)},
        {"small negative counts rounded", HXS_UNIT_COUNTS, -3.5f, QStringLiteral("Z:-4")},
    };
    // The tag stays on pixel (40, 10) while the value under it and the unit change;
    // updateTagValues() must read both anew.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(pImage->setValue<float>(10, 40, c.fValue), 0);
        scene.dataset->setUnit(c.eUnit);
        view.updateTagValues();
        EXPECT_EQ(pTag->getPixel(), c.expected);
    }
    EXPECT_FALSE(pTag->getPixel().contains(QLatin1String("120000")));
}

TEST(ImageViewPositions, TagStorage_NonSquareImage_ScaledPixelPositionsReadBack)
{
    WideScene scene;
    ASSERT_TRUE(scene.ready());
    const int s = int(scene.scale());
    {
        ProbeImageView& view = *scene.view;
        view.setRightClick(float(40.5 / kW * scene.W()), float((1.0 - 10.5 / kH) * scene.H()));
        view.insertTag();
        view.saveTagInfoToDataset();
    }
    // A copy of the stored tags, keyed by text. With a factor of 2, for example, the entry would
    // read startX=81;startY=21; and 81 / 2 leads back to column 40.
    const QMap<QString, QString> tags = *scene.dataset->getTags();
    ASSERT_EQ(tags.count(), 1);
    // Column 40.5 and row 10.5 of the image, times its scale factor, truncated.
    EXPECT_EQ(tags.first(), QStringLiteral("startX=%1;startY=%2;").arg(int(40.5 * s)).arg(int(10.5 * s)));

    // No tag is inserted in this second view, so the labels have to come from the text stored in
    // the dataset.
    ProbeImageView second(scene.dataset);
    second.setImageDetails(scene.details);
    second.layoutFor(300, 300);
    second.getSavedTagInfo();
    QStringList labels;
    // Null entries and tags with the modify flag set are passed over; the check asks only that the
    // saved position is among the rest.
    for (CHXSTag* p : second.getTagList())
        if (p && !p->getModifyFlag())
            labels << p->getXLabel() + QLatin1Char('|') + p->getYLabel();
    EXPECT_TRUE(labels.contains(QStringLiteral("X:40|Y:10"))) << labels.join(QLatin1Char(' ')).toStdString();
}
