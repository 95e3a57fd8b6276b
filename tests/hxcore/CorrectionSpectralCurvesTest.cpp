// Spectral building blocks of the angle-of-incidence correction: part numbers, filter tables cut
// to the probe's wavelengths, rising edges, interpolation between reference angles and the sparse
// factor table.

#include "hxcore/corrections/HXSAOICorrection.h"

#include "CorrectionTestSupport.h"

#include <gtest/gtest.h>

namespace {

HXSSpectrum curve(const QVector<double>& wavelengths, const QVector<double>& amplitudes)
{
    HXSSpectrum c;
    for (int i = 0; i < wavelengths.size(); ++i)
        c.append(qMakePair(wavelengths.at(i), amplitudes.at(i)));
    return c;
}

} // namespace

TEST(SpectralCurves, FilterName_Table_PartNumberOrError)
{
    corrtest::LogCapture log;
    struct Case {
        double nm;
        const char* part;
    };
    const Case cases[] = {{500, "TAVO-0198"}, {640.7, "TAVO-0205"}, {840, "TAVO-0215"}, {639.9, ""},
                          {0, ""},        {860, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(getFilterNameFromWavelength(c.nm), QString::fromLatin1(c.part)) << c.nm;
    EXPECT_TRUE(log.contains(QStringLiteral("No emission filter spectra available"), 3));
}

TEST(SpectralCurves, NormalizeAndTruncate_HeaderDroppedPercentToFractionExactMatch)
{
    // Header row, then one row per wavelength with a pair per angle.
    const HXSSpectrumTable table = {curve({0, 2}, {0, 2}), curve({600, 600}, {50, 0}), curve({610, 610}, {80, 40}),
                                    curve({620, 620}, {10, 5})};
    const HXSSpectrum probe = curve({620, 600, 605}, {1, 2, 3});
    const HXSSpectrumTable rows = normalizeAndTruncateSpectra(table, probe);
    ASSERT_EQ(rows.size(), 2); // 605 is not in the table; the probe's order is kept
    EXPECT_EQ(rows.at(0), curve({620, 620}, {0.1, 0.05}));
    EXPECT_EQ(rows.at(1), curve({600, 600}, {0.5, 0.0}));

    const HXSSpectrum offByHalf = curve({600.5, 620.5}, {1, 1});
    EXPECT_TRUE(normalizeAndTruncateSpectra(table, offByHalf).isEmpty());
    EXPECT_TRUE(normalizeAndTruncateSpectra(HXSSpectrumTable{table.first()}, probe).isEmpty());
}

TEST(SpectralCurves, CurveQueries_Table)
{
    const HXSSpectrum c = curve({500, 510, 520, 530}, {0.01, 0.2, 1.0, 0.3});
    EXPECT_DOUBLE_EQ(getWaveLengthOfMaxValueFromSpectrum(c), 510.0); // first above a tenth of 1.0
    EXPECT_DOUBLE_EQ(getWaveLengthOfMaxValueFromSpectrum(HXSSpectrum()), 0.0);
    EXPECT_DOUBLE_EQ(getWavelengthForFilter(c, 520), 1.0);
    EXPECT_DOUBLE_EQ(getWavelengthForFilter(c, 521), 0.0);
    const HXSSpectrumTable rows = {curve({600, 601}, {1, 2}), curve({610}, {3})};
    EXPECT_EQ(getFilterWaveLengthsFromSpectrum(rows, 1), QVector<double>{601});
    EXPECT_EQ(getFilterWaveLengthsFromSpectrum(rows, 0), (QVector<double>{600, 610}));
    EXPECT_TRUE(getFilterWaveLengthsFromSpectrum(rows, -1).isEmpty());
}

TEST(SpectralCurves, Interpolation_AtEitherAngle_GivesThatCurve)
{
    // Curve A passes 600-620, curve B (a larger angle) the same shape 10 nm lower.
    const QVector<double> grid = {580, 590, 600, 610, 620, 630, 640};
    const HXSSpectrum a = curve(grid, {0, 0, 0.5, 0.9, 0.5, 0, 0});
    const HXSSpectrum b = curve(grid, {0, 0.5, 0.9, 0.5, 0, 0, 0});
    QVector<double> x, y;
    interpSpectrum(grid, a, b, 4.0, 4.0, 6.0, x, y); // θ = θA: A moved onto B's position
    ASSERT_EQ(y.size(), grid.size());
    EXPECT_EQ(y, (QVector<double>{0, 0.5, 0.9, 0.5, 0, 0, 0}));
    EXPECT_EQ(x, (QVector<double>{590, 600, 610, 620, 630, 640, 0}));

    interpSpectrum(grid, a, b, 6.0, 4.0, 6.0, x, y); // θ = θB: B itself
    EXPECT_EQ(y, (QVector<double>{0, 0.5, 0.9, 0.5, 0, 0, 0}));
    EXPECT_EQ(x, (QVector<double>{580, 590, 600, 610, 620, 630, 0}));

    interpSpectrum(grid, a, b, 5.0, 4.0, 6.0, x, y); // half-way: band half-way between
    EXPECT_EQ(x, (QVector<double>{585, 595, 605, 615, 625, 635, 0}));

    QVector<double> untouchedX, untouchedY;
    interpSpectrum(grid, HXSSpectrum(), b, 5.0, 4.0, 6.0, untouchedX, untouchedY);
    EXPECT_TRUE(untouchedY.isEmpty());
}

TEST(SpectralCurves, XyData_SecondSetKeepsFirstAndUnsetReadsFalse)
{
    CxyData table(8, 8);
    table.setValue(3, 5, 1.5f);
    table.setValue(3, 5, 9.0f);
    table.setValue(5, 3, 2.5f);
    float v = -1.0f;
    ASSERT_TRUE(table.getValue(3, 5, &v));
    EXPECT_FLOAT_EQ(v, 1.5f);
    ASSERT_TRUE(table.getValue(5, 3, &v));
    EXPECT_FLOAT_EQ(v, 2.5f);
    v = -1.0f;
    EXPECT_FALSE(table.getValue(4, 4, &v));
    EXPECT_FLOAT_EQ(v, -1.0f);
}
