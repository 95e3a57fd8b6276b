// Spectrum values of library light sources through the real optical data library of the build.

#include "AnalysisTestSupport.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxtest/ProgramData.h"
#include "hxtoolkit/acquisition/HXDatabase.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>

using analysistest::LogEntries;

namespace {


} // namespace

// Compares the spectrum values the palette predicts with values worked out by hand from the same
// installed source and tissue tables. The program data must be installed first, because the source
// and tissue lists and both tables are read from it. The test then takes the first source and
// first tissue, checks up to three shared wavelengths, and ends with the cache and with names the
// library does not hold.
TEST(PredictedSpectrum, ReadPredictedMeasurement_SpectrumAttenuatedByTheTissue)
{
    LogEntries oLog;
    ASSERT_TRUE(hxtest::installProgramData());
    const QStringList lstSources = CHXDatabase::getSourceList();
    const QStringList lstTissues = CHXDatabase::getOpticalPropertyList();
    ASSERT_FALSE(lstSources.isEmpty() || lstTissues.isEmpty()) << "the build's optical data library was not installed";
    const QString strSource = lstSources.first();
    const QString strTissue = lstTissues.first();
    sSourceSpecFileParameters oSpectrum;
    ASSERT_EQ(CHXDatabase::readSource(strSource, &oSpectrum), 0);
    sTissuePropFileParameters oTissue;
    ASSERT_EQ(CHXDatabase::readOpticalProperty(strTissue, &oTissue), 0);

    // A wavelength both tables sample: the source value times e^(-0.5 mueff).
    int nChecked = 0;
    for (int i = 0; i < oTissue.m_nCount && nChecked < 3; ++i) {
        const int w = int(oTissue.m_pfWavelength[i]);
        // The -1 marks a wavelength the source table lacks, so a real intensity of 0 is still
        // compared.
        double dSource = -1.0;
        for (int k = 0; k < oSpectrum.m_nCount; ++k)
            if (int(oSpectrum.m_pdWavelength[k]) == w)
                dSource = oSpectrum.m_pdIntensity[k];
        if (dSource < 0.0)
            continue;
        // Wavelengths are cut to whole numbers, so 600.2 and 600.7 would both be asked for as 600.
        // Only the last such tissue row is compared, just as the source loop above keeps its last
        // match.
        bool bLater = false;
        for (int j = i + 1; j < oTissue.m_nCount; ++j)
            bLater = bLater || int(oTissue.m_pfWavelength[j]) == w;
        if (bLater)
            continue;
        const float fExpected = float(dSource * std::exp(-0.5 * oTissue.m_pdMueff[i]));
        EXPECT_FLOAT_EQ(CHXSBasePalette::ReadPredictedMeasurement(QString::number(w), strSource, strTissue, BTOM),
                        fExpected)
            << w;
        EXPECT_FLOAT_EQ(CHXSBasePalette::ReadNormalizedSpectrum(QString::number(w), strSource, strTissue, BTOM),
                        float(dSource));
        ++nChecked;
    }
    // Without this the test would pass without comparing anything when the two tables share no
    // wavelength.
    EXPECT_GT(nChecked, 0);
    EXPECT_TRUE(CHXSBasePalette::Pridicted_Specturm_Table.value(strSource).contains(strTissue)) << "cached";

    // A tissue the library lacks: 0, logged, nothing cached; an unknown source: 0.
    EXPECT_EQ(CHXSBasePalette::ReadPredictedMeasurement(QStringLiteral("600"), strSource, QStringLiteral("NoSuchTissue"), BTOM),
              0.0f);
    // The count of 1 also shows that the successful reads above did not log this message.
    EXPECT_EQ(oLog.count(QStringLiteral("Unable to read the tissue optical properties NoSuchTissue"), 3), 1);
    EXPECT_FALSE(CHXSBasePalette::Pridicted_Specturm_Table.value(strSource).contains(QStringLiteral("NoSuchTissue")));
    EXPECT_EQ(CHXSBasePalette::ReadPredictedMeasurement(QStringLiteral("600"), QStringLiteral("NoSuchSource"), strTissue, BTOM),
              0.0f);
    EXPECT_EQ(CHXSBasePalette::ReadNormalizedSpectrum(QStringLiteral("600"), QString(), strTissue, BTOM), 0.0f);
}
