// Spectrum records and their element, the spectrum row, and the image cube.

#include "numerics/ImageCube.h"
#include "records/SpectrumRecords.h"
#include "records/SpumVyreSpectrumCtrl.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace {

// Sets nothing but the points; Ctrl, Axis and Origin keep their defaults, so a test that depends
// on one of them has to assign it itself.
SpectrumPlotParams spectrumOf(const QList<QPair<SSD_KeyPair, double>>& lstPoints)
{
    SpectrumPlotParams s;
    for (const auto& p : lstPoints)
        s.Points.append(p);
    return s;
}

} // namespace

// The lookup is all or nothing. A request whose keys are all present gives one value per key,
// while a single absent key gives a vector of dimension 0 rather than a shorter or zero-padded
// one.
TEST(SpectrumRecord, KeysIgnoreCase_MissingKeyGivesEmptyData)
{
    const SpectrumPlotParams s = spectrumOf({{SSD_KeyPair("Open", "620"), 2.0}, {SSD_KeyPair("500", "640"), 3.0}});
    const VTNT::Vector<double> v = s.getSpectrumData({SSD_KeyPair("open", "620")});
    ASSERT_EQ(v.dim(), 1);
    EXPECT_EQ(v[0], 2.0);
    // The first key is present, so the empty result comes from the second alone: 500 exists with
    // 640, not with 660. Both halves of a pair have to match.
    EXPECT_EQ(s.getSpectrumData({SSD_KeyPair("open", "620"), SSD_KeyPair("500", "660")}).dim(), 0);
    // The keys come out in lower case here although the record was built with "Open", and each
    // pair, the last included, ends with a semicolon.
    EXPECT_EQ(s.getSpecInfo().at(3), QStringLiteral("WavelengthPairs: open,620;500,640;"));
    EXPECT_TRUE(s.isCompatible({SSD_KeyPair("OPEN", "620")}));
    EXPECT_FALSE(s.isCompatible({SSD_KeyPair("open", "621")}));
}

TEST(SpectrumRecord, SetSpectrumData_LengthMustMatch_ZeroSpectrumIsNotValid)
{
    // Two points that are both 0.0 count as no spectrum, so having points is not enough for
    // hasValidSpectrum(); the values decide.
    SpectrumPlotParams s = spectrumOf({{SSD_KeyPair("a", "1"), 0.0}, {SSD_KeyPair("a", "2"), 0.0}});
    EXPECT_FALSE(s.hasValidSpectrum());
    // Three values for two points are refused before anything is written, which the next check on
    // the first point confirms. The keys stay fixed, and only a vector of matching length can
    // replace the values.
    EXPECT_FALSE(s.setSpectrumData(VTNT::Vector<double>(3, 1.0)));
    EXPECT_EQ(s.Points.at(0).second, 0.0);
    EXPECT_TRUE(s.setSpectrumData(VTNT::Vector<double>(2, 1.0)));
    EXPECT_TRUE(s.hasValidSpectrum());
}

TEST(SpectrumRecord, XmlRoundTrip_AndRefusedElements)
{
    QDomDocument doc;
    // 0.125 can be written exactly in a few digits, while 1/3 has no finite decimal form, so the
    // pair covers both kinds of value on the way through the text.
    SpectrumPlotParams s = spectrumOf({{SSD_KeyPair("465", "500"), 0.125}, {SSD_KeyPair("465", "520"), 1.0 / 3.0}});
    s.Ctrl.nIndex = 12;
    s.Ctrl.strName = QStringLiteral("A");
    s.Ctrl.strColor = QStringLiteral("red");
    s.Axis = SD_AXIS_EXCITATION;
    s.Origin = QStringLiteral("Library");
    const QDomElement e = s.toXML(doc);
    // The index becomes part of the tag name, 12 giving "Component12", so the tag differs from one
    // component to the next.
    EXPECT_EQ(e.tagName(), QStringLiteral("Component12"));
    EXPECT_EQ(e.attribute("Version"), QStringLiteral("1"));
    EXPECT_EQ(e.attribute("Axis"), QStringLiteral("Excitation"));
    SpectrumPlotParams r;
    ASSERT_TRUE(r.fromXML(e));
    EXPECT_EQ(r, s);
    EXPECT_EQ(r.Ctrl.nIndex, 12);
    // Needs its own check, because two records with different origins still compare equal, as the
    // end of this test shows.
    EXPECT_EQ(r.Origin, QStringLiteral("Library"));

    struct Case {
        const char* tag;
        const char* version;
        const char* axis;
        bool ok;
        int axisValue;
    };
    // A tag without a number after "Component", a different version and a foreign tag are each
    // enough for refusal. The accepted rows show that axis names are read without regard to case
    // ("TIME" gives 2) and that "Wavelength" reads as 0. These elements have no children, so a
    // component without points still loads.
    const Case cases[] = {{"ComponentX", "1", "Emission", false, 0}, {"Component3", "2", "Emission", false, 0},
                          {"Spectrum", "1", "Emission", false, 0},   {"Component3", "1", "TIME", true, 2},
                          {"Component3", "1", "Wavelength", true, 0}};
    for (const Case& c : cases) {
        QDomElement x = doc.createElement(c.tag);
        x.setAttribute("Version", c.version);
        x.setAttribute("Axis", c.axis);
        SpectrumPlotParams t;
        EXPECT_EQ(t.fromXML(x), c.ok) << c.tag << " " << c.version;
        // The axis is compared only for accepted elements; the 0 in the refused rows is a filler
        // and says nothing about t.Axis after a failure.
        if (c.ok) {
            EXPECT_EQ(t.Axis, c.axisValue) << c.axis;
        }
    }
    // Equality ignores the origin and the shape.
    SpectrumPlotParams o = s;
    o.Origin = QStringLiteral("elsewhere");
    o.Ctrl.nShape = 2;
    EXPECT_EQ(o, s);
}

TEST(SpectrumRow, PenActionsColoursAndState)
{
    QWidget parent;
    SpumVyreSpectrumCtrl plain(&parent, false, true);
    // The second constructor argument adds the "Import" action as the last entry of the pen menu,
    // taking it from three actions to four.
    SpumVyreSpectrumCtrl withImport(&parent, true, false);
    EXPECT_EQ(plain.m_pPenMenu->actions().size(), 3);
    ASSERT_EQ(withImport.m_pPenMenu->actions().size(), 4);
    EXPECT_EQ(withImport.m_pPenMenu->actions().last()->text(), QStringLiteral("Import"));
    SSD_SpectrumCtrl c;
    c.strColor = QStringLiteral("black");
    c.nIndex = 4;
    c.nShape = 2;
    plain.updateControl(c);
    EXPECT_EQ(plain.m_pColorBox->currentIndex(), 11);
    // The colour name is matched with its case: "black" selects entry 11, while "Black" ends up at
    // entry 0.
    c.strColor = QStringLiteral("Black");
    plain.updateControl(c);
    EXPECT_EQ(plain.m_pColorBox->currentIndex(), 0);
    // updateControl() followed by getCurCtrl() is not a full round trip: the shape 2 passed in
    // does not come back, while the index 4 does.
    EXPECT_EQ(plain.getCurCtrl().nShape, 1) << "the shown state does not change the pen";
    EXPECT_EQ(plain.getCurCtrl().nIndex, 4);

    SpectrumPlotParams s = spectrumOf({{SSD_KeyPair("a", "1"), 0.0}});
    // The record keeps the link to the row: the later setSpectrumData() enables the button with no
    // further call on the row. The row therefore has to outlive its use by the record, which holds
    // here because it is declared first.
    s.setCtrlRef(&plain, false);
    EXPECT_FALSE(plain.m_pSelectButton->isEnabled()) << "an all-zero spectrum keeps the row disabled";
    s.setSpectrumData(VTNT::Vector<double>(1, 2.0));
    EXPECT_TRUE(plain.m_pSelectButton->isEnabled());
}

TEST(ImageCube, MaskedFill_AndRefusedMasks)
{
    CImageCube cube;
    // The arguments are width, height, layers, slices and mask. The mask may come unsorted; rows
    // follow ascending pixel order, so {9, 2, 5} gives row 0 for pixel 2, row 1 for pixel 5 and
    // row 2 for pixel 9. Each slice is one column.
    ASSERT_TRUE(cube.setCube(4, 4, 1, 5, {9, 2, 5}));
    EXPECT_EQ(cube.m_oData.num_rows(), 3);
    EXPECT_EQ(cube.m_oData.num_cols(), 5);
    VTNT::Vector<float> image(16);
    for (int i = 0; i < 16; ++i)
        image[i] = static_cast<float>(i);
    // Pixel 5 is in the mask, so this negative value reaches row 1 of the cube.
    image[5] = -3.0f;
    ASSERT_TRUE(cube.fillData(0, 1, image));
    EXPECT_EQ(cube.m_oData[0][1], 2.0);
    EXPECT_EQ(cube.m_oData[1][1], 0.0) << "negative values enter as 0";
    EXPECT_EQ(cube.m_oData[2][1], 9.0);
    // With five slices the last valid index is 4. The next call fails for another reason: the
    // image must hold all 16 pixels even though the mask keeps only three.
    EXPECT_FALSE(cube.fillData(0, 5, image));
    EXPECT_FALSE(cube.fillData(0, 0, VTNT::Vector<float>(15)));

    // One mask for each rule: an index past the last pixel (15), a negative index, and a
    // duplicate. A refusal leaves the cube empty and marked invalid, not partly set up.
    for (const std::vector<int>& bad : {std::vector<int>{16}, std::vector<int>{-1, 3}, std::vector<int>{3, 3}}) {
        CImageCube c;
        EXPECT_FALSE(c.setCube(4, 4, 1, 5, bad));
        EXPECT_FALSE(c.m_bValid);
        EXPECT_EQ(c.m_nWidth, 0);
        EXPECT_EQ(c.m_oData.num_rows(), 0);
    }
}

TEST(ImageCube, FillLayer_MixedCountsAndFloatSlices_SameCubeAsSliceBySlice)
{
    // Slice 0 in instrument counts, slice 1 in floats with a negative and a NaN pixel.
    CILImage counts;
    // 0 and 65535 are the ends of the 16-bit range. A float holds every integer up to 2^24
    // exactly, so converting these counts for fillData() loses nothing.
    std::vector<uint16_t> vCounts = {0, 7, 65535, 3};
    counts.initWithData(HXS_DT_UINT16, 2, 2, vCounts.data());
    CILImage floats;
    std::vector<float> vFloats = {1.5f, -2.0f, std::numeric_limits<float>::quiet_NaN(), 4.25f};
    floats.initWithData(HXS_DT_FLOAT, 2, 2, vFloats.data());

    // The mask {3, 1} keeps pixels 1 and 3 and so skips the NaN at pixel 2; the pass without a
    // mask is the one that covers it.
    for (const std::vector<int>& mask : {std::vector<int>{}, std::vector<int>{3, 1}}) {
        CImageCube byLayer;
        CImageCube bySlice;
        ASSERT_TRUE(byLayer.setCube(2, 2, 2, 2, mask));
        ASSERT_TRUE(bySlice.setCube(2, 2, 2, 2, mask));
        ASSERT_TRUE(byLayer.fillLayer(1, {&counts, &floats}));
        VTNT::Vector<float> a(4), b(4);
        for (int i = 0; i < 4; ++i) {
            a[i] = static_cast<float>(vCounts[static_cast<std::size_t>(i)]);
            b[i] = vFloats[static_cast<std::size_t>(i)];
        }
        ASSERT_TRUE(bySlice.fillData(1, 0, a));
        ASSERT_TRUE(bySlice.fillData(1, 1, b));
        ASSERT_EQ(byLayer.m_oData.num_rows(), bySlice.m_oData.num_rows());
        // The rows of both layers are compared, so layer 0, which neither cube filled, has to
        // agree too. NaN is unequal to itself, so these checks can pass only if the NaN pixel is
        // stored as an ordinary number.
        for (VTNT::Subscript r = 0; r < byLayer.m_oData.num_rows(); ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(byLayer.m_oData[r][c], bySlice.m_oData[r][c]) << "row " << r << " slice " << c;
    }

    CImageCube cube;
    ASSERT_TRUE(cube.setCube(2, 2, 1, 2, {}));
    CILImage small;
    small.initWithData(HXS_DT_FLOAT, 1, 2, vFloats.data());
    CILImage bytes;
    std::vector<uint8_t> vBytes(4, 1);
    bytes.initWithData(HXS_DT_UINT8, 2, 2, vBytes.data());
    EXPECT_FALSE(cube.fillLayer(0, {&counts})) << "one slice short";
    EXPECT_FALSE(cube.fillLayer(0, {&counts, nullptr}));
    EXPECT_FALSE(cube.fillLayer(0, {&counts, &small})) << "wrong size";
    EXPECT_FALSE(cube.fillLayer(0, {&counts, &bytes})) << "neither floats nor counts";
    // The images are the valid pair; only the layer index is wrong, since a cube with one layer
    // accepts just index 0.
    EXPECT_FALSE(cube.fillLayer(1, {&counts, &floats})) << "no such layer";
    EXPECT_EQ(cube.m_oData[0][0], 0.0);
}

// An image large enough to be split into several runs for the worker threads, each filled in
// blocks with a shorter last one: every row of the cube still holds its pixel's value from each
// slice, with and without a mask that skips pixels.
TEST(ImageCube, FillLayer_ImageOfSeveralRunsAndBlocks_SameCubeAsSliceBySlice)
{
    const int nWidth = 301, nHeight = 117; // 35,217 pixels: three runs, the last blocks short
    const int nPixels = nWidth * nHeight;
    std::vector<uint16_t> vCounts(static_cast<std::size_t>(nPixels)), vMore(vCounts.size());
    std::vector<float> vFloats(vCounts.size());
    for (int i = 0; i < nPixels; ++i) {
        // Neighbouring pixels differ by 37 before wrapping, so a value written to the wrong row
        // shows up. Pixel 1772 gives 65564, which wraps to 28.
        vCounts[static_cast<std::size_t>(i)] = static_cast<uint16_t>((i * 37) % 65536);
        vMore[static_cast<std::size_t>(i)] = static_cast<uint16_t>(65535 - i % 1000);
        // Every fifth pixel from 5 on is negative and enters the cube as 0: pixel 5 holds -5,
        // while pixel 6 holds 1.5.
        vFloats[static_cast<std::size_t>(i)] = (i % 5 == 0) ? -1.0f * static_cast<float>(i) : 0.25f * static_cast<float>(i);
    }
    CILImage counts, floats, more;
    counts.initWithData(HXS_DT_UINT16, nWidth, nHeight, vCounts.data());
    floats.initWithData(HXS_DT_FLOAT, nWidth, nHeight, vFloats.data());
    more.initWithData(HXS_DT_UINT16, nWidth, nHeight, vMore.data());
    std::vector<int> vEveryThird;
    // Counts down from the last pixel, 35216, to pixel 2, so the mask is in descending order and
    // its 11,739 entries have to be sorted into ascending rows.
    for (int i = nPixels - 1; i >= 0; i -= 3)
        vEveryThird.push_back(i);
    for (const std::vector<int>& mask : {std::vector<int>{}, vEveryThird}) {
        SCOPED_TRACE(mask.empty() ? "no mask" : "every third pixel");
        CImageCube byLayer, bySlice;
        ASSERT_TRUE(byLayer.setCube(nWidth, nHeight, 2, 3, mask));
        ASSERT_TRUE(bySlice.setCube(nWidth, nHeight, 2, 3, mask));
        ASSERT_TRUE(byLayer.fillLayer(0, {&more, &counts, &floats}));
        // The images come in a different slice order than for layer 0, so data landing in the
        // wrong layer or slice would not match. The fillData() calls below follow the same two
        // orders.
        ASSERT_TRUE(byLayer.fillLayer(1, {&counts, &floats, &more}));
        VTNT::Vector<float> a(nPixels), b(nPixels), c(nPixels);
        for (int i = 0; i < nPixels; ++i) {
            a[i] = static_cast<float>(vCounts[static_cast<std::size_t>(i)]);
            b[i] = vFloats[static_cast<std::size_t>(i)];
            c[i] = static_cast<float>(vMore[static_cast<std::size_t>(i)]);
        }
        ASSERT_TRUE(bySlice.fillData(0, 0, c) && bySlice.fillData(0, 1, a) && bySlice.fillData(0, 2, b));
        ASSERT_TRUE(bySlice.fillData(1, 0, a) && bySlice.fillData(1, 1, b) && bySlice.fillData(1, 2, c));
        ASSERT_EQ(byLayer.m_oData.num_rows(), bySlice.m_oData.num_rows());
        // Differences are counted and checked once; a check per value would mean 70,434 rows times
        // 3 slices without a mask, and as many possible failure messages.
        long nDiffering = 0;
        for (VTNT::Subscript r = 0; r < byLayer.m_oData.num_rows(); ++r)
            for (int s = 0; s < 3; ++s)
                nDiffering += byLayer.m_oData[r][s] != bySlice.m_oData[r][s] ? 1 : 0;
        EXPECT_EQ(nDiffering, 0);
    }
}

// Building a cube of the same shape again refills it where it is, unless another matrix (a copy of
// the cube, a solver's view) still shares that storage: what the other holds never changes.
TEST(ImageCube, SameShapeAgain_RefilledInPlaceUnlessShared)
{
    std::vector<uint16_t> vFirst = {1, 2, 3, 4}, vSecond = {50, 60, 70, 80};
    CILImage first, second;
    first.initWithData(HXS_DT_UINT16, 2, 2, vFirst.data());
    second.initWithData(HXS_DT_UINT16, 2, 2, vSecond.data());
    CImageCube cube;
    ASSERT_TRUE(cube.setCube(2, 2, 1, 2, {}));
    ASSERT_TRUE(cube.fillLayer(0, {&first, &first}));
    const double* pBefore = cube.m_oData.data();
    ASSERT_TRUE(cube.setCube(2, 2, 1, 2, {}));
    EXPECT_EQ(cube.m_oData.data(), pBefore) << "an unshared cube of the same shape keeps its storage";
    // Slice 0 now takes the second image and slice 1 the first, so pixel 3 must read 80 and 4.
    // Leftovers of the previous fill would show as 4 in slice 0.
    ASSERT_TRUE(cube.fillLayer(0, {&second, &first}));
    EXPECT_EQ(cube.m_oData[3][0], 80.0);
    EXPECT_EQ(cube.m_oData[3][1], 4.0);

    // Copying the cube does not copy its values, so from here two matrices refer to one block. The
    // next setCube() has to move to new storage, or the fill after it would turn the 80 in the
    // copy into 4.
    const CImageCube kept = cube; // shares the storage
    ASSERT_TRUE(cube.setCube(2, 2, 1, 2, {}));
    EXPECT_NE(cube.m_oData.data(), kept.m_oData.data());
    ASSERT_TRUE(cube.fillLayer(0, {&first, &first}));
    EXPECT_EQ(kept.m_oData[3][0], 80.0) << "the copy keeps what it held";
    EXPECT_EQ(cube.m_oData[3][0], 4.0);

    ASSERT_TRUE(cube.setCube(2, 2, 1, 3, {}));
    EXPECT_EQ(cube.m_oData.num_cols(), 3);
    EXPECT_EQ(cube.m_oData[0][2], 0.0) << "another shape starts from zeros";
}

TEST(ImageCube, TwoLayers_SliceMeanAverageFirstLayer_DecayRestores)
{
    CImageCube cube;
    // Two pixels in two layers give four rows, layer after layer: rows 0 and 1 belong to layer 0,
    // rows 2 and 3 to layer 1.
    ASSERT_TRUE(cube.setCube(2, 1, 2, 2, {}));
    VTNT::Vector<float> a(2), b(2);
    a[0] = 10; a[1] = 20; b[0] = 30; b[1] = 40;
    cube.fillData(0, 0, a);
    cube.fillData(1, 0, b);
    cube.fillData(0, 1, a);
    cube.fillData(1, 1, b);
    const QImage slice = cube.getSliceAsRGBImage(0);
    ASSERT_FALSE(slice.isNull());
    // Mean of the layers: 20 and 30 over the range 10 .. 40.
    EXPECT_EQ(qRed(slice.pixel(0, 0)), static_cast<int>((20.0 - 10.0) / 30.0 * 255.0));
    EXPECT_TRUE(cube.getSliceAsRGBImage(2).isNull());
    // Pixel 1 is 20 in the first layer and 40 in the second, so an average over both layers would
    // give 30 instead of the expected 20.
    std::vector<int> pixels = {1};
    VTNT::Vector<double> avg;
    ASSERT_TRUE(cube.getAverageSpectrum(pixels, avg));
    EXPECT_EQ(avg[0], 20.0) << "first layer only, one pixel undivided";
    // Row 2 exists in the matrix, as the first pixel of layer 1, but the image has only pixels 0
    // and 1. The index is checked against the pixels of one layer, not against the rows.
    std::vector<int> outside = {2};
    EXPECT_FALSE(cube.getAverageSpectrum(outside, avg));

    // A deep copy is needed: plain assignment would share the storage, and the correction would
    // then overwrite the raw values it has to restore from.
    cube.m_oRawData = cube.m_oData.copy();
    QVector<double> factors = {2.0, 3.0};
    // Each slice is multiplied by its own factor, starting from the raw data: row 0 in slice 1
    // gives 10 · 3 = 30, and row 2 in slice 0 gives 30 · 2 = 60. Passing false puts the raw values
    // back.
    ASSERT_TRUE(cube.applyDecayCorrectionToCubeData(cube.m_oData, cube.m_oRawData, factors, true));
    EXPECT_EQ(cube.m_oData[0][1], 30.0);
    EXPECT_EQ(cube.m_oData[2][0], 60.0);
    ASSERT_TRUE(cube.applyDecayCorrectionToCubeData(cube.m_oData, cube.m_oRawData, factors, false));
    EXPECT_EQ(cube.m_oData[0][1], 10.0);
    EXPECT_FALSE(cube.applyDecayCorrectionToCubeData(cube.m_oData, cube.m_oRawData, {2.0}, true))
        << "fewer factors than slices are refused";
    EXPECT_EQ(cube.m_oData[0][1], 10.0);
}

TEST(ImageCube, ScaleWhitensFromHalfTheMaximum_PseudoColourLevels)
{
    CImageCube cube;
    ASSERT_TRUE(cube.setCube(3, 1, 1, 1, {}));
    VTNT::Vector<float> v(3);
    v[0] = 0; v[1] = 50; v[2] = 100;
    cube.fillData(0, 0, v);
    // Values from this fraction of the maximum upwards are drawn at full brightness, so 50 out of
    // 100 already reaches 255, the same as the maximum itself.
    cube.m_dScale = 0.5;
    const QImage img = cube.getSliceAsRGBImage(0);
    EXPECT_EQ(qRed(img.pixel(1, 0)), 255);
    EXPECT_EQ(qRed(img.pixel(2, 0)), 255);

    // Masked cube (no background removal): levels 0.1, 0.5, 1.0 of the largest value.
    CImageCube c;
    // The mask lists every pixel, so no row is dropped, yet the cube still counts as masked and
    // its background is left in.
    ASSERT_TRUE(c.setCube(3, 1, 1, 1, {0, 1, 2}));
    v[0] = 10; v[1] = 50; v[2] = 100;
    c.fillData(0, 0, v);
    // One row per slice and one column each for red, green and blue. The brightness curve is not
    // linear: the level 0.5 comes out as 190, where a linear scale would give about 127.
    VTNT::Matrix<double> response(1, 3, 1.0);
    ASSERT_TRUE(c.renderColorImage(response));
    EXPECT_EQ(qRed(c.m_oColorImage.pixel(0, 0)), 73);
    EXPECT_EQ(qRed(c.m_oColorImage.pixel(1, 0)), 190);
    EXPECT_EQ(qRed(c.m_oColorImage.pixel(2, 0)), 255);
    EXPECT_FALSE(c.renderColorImage(VTNT::Matrix<double>(2, 3)));
    // Unmasked, the level that splits the mean picture is taken off as it stands: red only at 0,
    // ¼, ½, ¾ and 1 of the largest value gives a mean picture of a third of those, whose mean 1/6
    // is that level (the picture has no two modes); the rest is normalised again to 0, 0.1, 0.4,
    // 0.7 and 1.
    CImageCube u;
    ASSERT_TRUE(u.setCube(5, 1, 1, 1, {}));
    VTNT::Vector<float> w(5);
    for (int i = 0; i < 5; ++i)
        w[i] = 30.0f * static_cast<float>(i);
    ASSERT_TRUE(u.fillData(0, 0, w));
    VTNT::Matrix<double> red(1, 3, 0.0);
    red[0][0] = 1.0;
    ASSERT_TRUE(u.renderColorImage(red));
    // For pixel 1: 1/4 − 1/6 = 1/12, divided by the new largest value 5/6, gives 0.1, which is 73
    // as in the masked cube above. Pixel 0 would fall below zero and is held at 0.
    const int aLevels[] = {0, 73, 171, 221, 255};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(qRed(u.m_oColorImage.pixel(i, 0)), aLevels[i]) << "pixel " << i;
        // Green has no response, so taking the level off must leave it at 0 and not wrap to a
        // bright value.
        EXPECT_EQ(qGreen(u.m_oColorImage.pixel(i, 0)), 0);
    }
    // A cube without signal renders black instead of dividing by zero.
    CImageCube z;
    // setCube() alone leaves the matrix at zeros, so no fill is needed to get a cube whose largest
    // value is 0.
    ASSERT_TRUE(z.setCube(2, 2, 1, 1, {}));
    ASSERT_TRUE(z.renderColorImage(response));
    EXPECT_EQ(z.m_oColorImage.pixel(0, 0), qRgb(0, 0, 0));
}
