// The real-colour rules from tables: filter wavelengths and their range, the reference binning,
// the wavelength mapping, the colour-bar bytes, the composite of small images and export names.

#include "HXColorizeRules.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hxcolorize;

namespace {

/// A table of \a nRows rows from \a dFirst to \a dLast nm whose row i holds (i, 2i, 3i) / scale.
sColorSensorRGBspecFileParameters rampTable(int nRows, double dFirst, double dLast)
{
    sColorSensorRGBspecFileParameters table;
    table.allocate();
    table.m_nCount = nRows;
    for (int i = 0; i < nRows; ++i) {
        table.m_pdWavelength[i] = nRows > 1 ? dFirst + (dLast - dFirst) * i / (nRows - 1) : dFirst;
        table.m_pdRed[i] = i / 1000.0;
        table.m_pdGreen[i] = 2.0 * i / 1000.0;
        table.m_pdBlue[i] = 3.0 * i / 1000.0;
    }
    return table;
}

CILImage flatImage(int nWidth, int nHeight, float fValue)
{
    CILImage image;
    image.InitWithType(HXS_DT_FLOAT, nWidth, nHeight);
    auto* pixels = static_cast<float*>(image.get_data());
    std::fill(pixels, pixels + nWidth * nHeight, fValue);
    image.RefreshImageStats();
    return image;
}

} // namespace

TEST(ColorizeRulesTest, FilterWavelengths_TextsOfTheClicks_NumbersWithoutOpenEmptyAsZero)
{
    EXPECT_DOUBLE_EQ(filterWavelength(QStringLiteral(" 560 ")), 560.0);
    EXPECT_DOUBLE_EQ(filterWavelength(QStringLiteral("Open")), 0.0);
    EXPECT_DOUBLE_EQ(filterWavelength(QString()), 0.0);
    double dMin = -1.0, dMax = -1.0;
    // Compared as numbers: 1000 is the largest, not the smallest as text order would make it.
    filterRange({QStringLiteral("500"), QStringLiteral("520"), QStringLiteral("1000")}, &dMin, &dMax);
    EXPECT_DOUBLE_EQ(dMin, 500.0);
    EXPECT_DOUBLE_EQ(dMax, 1000.0);
    // An empty text counts as 0; "Open" takes no part.
    filterRange({QString(), QStringLiteral("600"), QStringLiteral("Open"), QStringLiteral("540")}, &dMin, &dMax);
    EXPECT_DOUBLE_EQ(dMin, 0.0);
    EXPECT_DOUBLE_EQ(dMax, 600.0);
    filterRange({QStringLiteral("600"), QStringLiteral("Open"), QStringLiteral("540")}, &dMin, &dMax);
    EXPECT_DOUBLE_EQ(dMin, 540.0);
    EXPECT_DOUBLE_EQ(dMax, 600.0);
    filterRange({QStringLiteral("Open")}, &dMin, &dMax);
    EXPECT_DOUBLE_EQ(dMin, 0.0);
    EXPECT_DOUBLE_EQ(dMax, 0.0);
}

TEST(ColorizeRulesTest, ReferenceBinning_FactorsInClickOrder_MostFrequentFirstOnTie)
{
    EXPECT_FLOAT_EQ(referenceBinning({4, 4, 2, 2}), 4.0f);
    EXPECT_FLOAT_EQ(referenceBinning({2, 4, 4}), 4.0f);
    EXPECT_FLOAT_EQ(referenceBinning({2, 8}), 2.0f);
    EXPECT_FLOAT_EQ(referenceBinning({}), 1.0f);
}

TEST(ColorizeRulesTest, MappedWavelength_SelectionOverColourRange_RealColourKeepsIt)
{
    // Filters 500 ... 700 spread over the colour range 450 ... 650.
    EXPECT_DOUBLE_EQ(mappedWavelength(500, 500, 700, 450, 650, false), 450.0);
    EXPECT_DOUBLE_EQ(mappedWavelength(600, 500, 700, 450, 650, false), 550.0);
    EXPECT_DOUBLE_EQ(mappedWavelength(700, 500, 700, 450, 650, false), 650.0);
    EXPECT_DOUBLE_EQ(mappedWavelength(600, 500, 700, 450, 650, true), 600.0);
    // One wavelength only: it takes the lower end of the colour range.
    EXPECT_DOUBLE_EQ(mappedWavelength(560, 560, 560, 450, 650, false), 450.0);
}

TEST(ColorizeRulesTest, Table_LookupAndPaletteBytes_ByPositionAndLargestResponse)
{
    // 301 rows 400 ... 700 nm: the row of a wavelength is its position between the ends.
    sColorSensorRGBspecFileParameters table = rampTable(301, 400.0, 700.0);
    const struct {
        double w;
        int row;
    } cases[] = {{400, 0}, {410, 10}, {500, 100}, {700, 300}, {350, 0}, {800, 300}};
    for (const auto& c : cases) {
        double r = -1, g = -1, b = -1;
        table.getRGBresponse(c.w, r, g, b);
        EXPECT_DOUBLE_EQ(r, c.row / 1000.0) << c.w;
        EXPECT_DOUBLE_EQ(b, 3.0 * c.row / 1000.0) << c.w;
    }
    // Bytes: each response over the largest of all three columns, truncated.
    sColorSensorRGBspecFileParameters one = rampTable(1, 500.0, 500.0);
    one.m_pdRed[0] = 0.5;
    one.m_pdGreen[0] = 1.0;
    one.m_pdBlue[0] = 0.25;
    unsigned char palette[256][3] = {};
    ASSERT_EQ(paletteBytes(one, palette), 1);
    EXPECT_EQ(palette[0][0], 127);
    EXPECT_EQ(palette[0][1], 255);
    EXPECT_EQ(palette[0][2], 63);
    // Only the first 256 rows of a longer table go to the colour bar.
    EXPECT_EQ(paletteBytes(table, palette), 256);
}

TEST(ColorizeRulesTest, Composite_FiltersRangesAndOptions_WeightedNormalisedSums)
{
    sColorSensorRGBspecFileParameters table = rampTable(301, 400.0, 700.0);
    const CILImage a = flatImage(3, 2, 100.0f);
    const CILImage b = flatImage(3, 2, 50.0f);
    CILImage c = flatImage(3, 2, 10.0f);
    static_cast<float*>(c.get_data())[0] = -5.0f; // pixels of 0 or below add nothing
    c.RefreshImageStats();
    const QList<WavelengthImage> images = {{&a, 500.0}, {&b, 600.0}, {&c, 700.0}};

    // Colour range 450 ... 650: the filters map to rows 50, 150 and 250; with real colour to
    // their own rows 100, 200 and 300.
    RenderSettings settings;
    settings.nColorLow = 450;
    settings.nColorHigh = 650;
    settings.nFilterLow = 400;
    settings.nFilterHigh = 700;
    const auto expectRows = [&](const QImage& picture, const int rows[3], int pixel) {
        const double weights[3] = {100.0, 50.0, pixel == 0 ? 0.0 : 10.0};
        double sums[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            for (int ch = 0; ch < 3; ++ch)
                sums[ch] += weights[i] * (ch + 1) * rows[i] / 1000.0;
        double maxAll = 0;
        for (int p = 0; p < 2; ++p) {
            const double w3 = p == 0 ? 0.0 : 10.0;
            maxAll = std::max(maxAll, 3 * (100.0 * rows[0] + 50.0 * rows[1] + w3 * rows[2]) / 1000.0);
        }
        const QRgb got = picture.pixel(pixel % 3, pixel / 3);
        EXPECT_NEAR(qRed(got), int(sums[0] / maxAll * 255.0), 1) << pixel;
        EXPECT_NEAR(qGreen(got), int(sums[1] / maxAll * 255.0), 1) << pixel;
        EXPECT_NEAR(qBlue(got), int(sums[2] / maxAll * 255.0), 1) << pixel;
    };
    const QImage spread = renderComposite(images, 3, 2, table, settings);
    ASSERT_EQ(spread.size(), QSize(3, 2));
    const int spreadRows[3] = {50, 150, 250};
    expectRows(spread, spreadRows, 0);
    expectRows(spread, spreadRows, 4);
    settings.bRealColor = true;
    const int realRows[3] = {100, 200, 300};
    expectRows(renderComposite(images, 3, 2, table, settings), realRows, 4);

    // Log scale: the brightest value stays 255, a darker one is lifted.
    settings.bLogScale = true;
    const QImage logged = renderComposite(images, 3, 2, table, settings);
    EXPECT_EQ(qBlue(logged.pixel(1, 0)), 255);
    const QImage linear = renderComposite(images, 3, 2, table, RenderSettings{450, 650, 400, 700, true, false});
    EXPECT_GE(qRed(logged.pixel(1, 0)), qRed(linear.pixel(1, 0)));

    // Outside the filter range, 0 wavelengths, and a table with equal ends: black.
    settings = RenderSettings{450, 650, 710, 800, false, false};
    EXPECT_EQ(renderComposite(images, 3, 2, table, settings).pixel(1, 1), qRgb(0, 0, 0));
    settings = RenderSettings{450, 650, 0, 800, false, false};
    EXPECT_EQ(renderComposite({{&a, 0.0}}, 3, 2, table, settings).pixel(1, 1), qRgb(0, 0, 0));
    sColorSensorRGBspecFileParameters flat = rampTable(5, 500.0, 500.0);
    EXPECT_EQ(renderComposite(images, 3, 2, flat, settings).pixel(1, 1), qRgb(0, 0, 0));
    // An image larger than the sums adds only where it overlaps.
    const CILImage large = flatImage(5, 4, 100.0f);
    const QImage clipped = renderComposite({{&large, 500.0}}, 3, 2, table, settings);
    EXPECT_EQ(clipped.size(), QSize(3, 2));
}

TEST(ColorizeRulesTest, ExportNames_TypedNamesAndFilters_CompletedAsTheWindowKnowsThem)
{
    const struct {
        const char* typed;
        const char* filter;
        const char* written;
    } cases[] = {
        {"/d/picture", "PNG Image (*.png)", "/d/picture.png"},
        {"/d/picture.", "PNG Image (*.png)", "/d/picture.png"},
        {"/d/picture.PNG", "PNG Image (*.png)", "/d/picture.PNG"},
        {"/d/picture.jpeg", "JPEG Image (*.jpg)", "/d/picture.jpeg.jpg"},
        {"/d/scan.old", "Tagged Image File Format (*.tif)", "/d/scan.old.tif"},
        {"/d/scan", "DICOM Format(*.dcm)", "/d/scan.dcm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(completeExportName(QString::fromLatin1(c.typed), QString::fromLatin1(c.filter)),
                  QLatin1String(c.written))
            << c.typed;
    EXPECT_EQ(exportFilters().at(5), QStringLiteral("DICOM Format(*.dcm)"));
    EXPECT_EQ(extensionOfFilter(QStringLiteral("Enhanced Metafile Format (*.emf)")), QStringLiteral("emf"));
    EXPECT_EQ(extensionOfFilter(QStringLiteral("DICOM (*.dcm)")), QString());
}
