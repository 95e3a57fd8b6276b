// Optical properties and spectrum fractions by filter band, read from a small optical data
// library packed into a temporary support root with the real container writer.

#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hxtest/TestMain.h"

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Each test gets a freshly packed library of six small text tables, and the tests check what the
// two GetReconInputFromData readers write into the wavelength maps. SetUp redirects the
// application support root to a temporary directory, writes the tables there as plain files, then
// packs them into one container under the company folder. The tests describe acquisitions with
// addClick; the filter name of a click becomes the map key, while its centre and bandwidth select
// the part of the table that counts. The support root is shared process state, so TearDown must
// put it back for the tests that follow.
class OpticsLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // The redirect has to precede the companyFolder() call below, which yields the place where
        // the library is written.
        hxformats::setApplicationSupportRoot(m_root.path());
        const QString scratch = m_root.path() + "/scratch";
        ASSERT_TRUE(QDir().mkpath(scratch));
        const QList<QPair<QString, QByteArray>> files = {
            // Per mm; 10 nm spacing from 600 to 700.
            {"OptProp-Muscle.txt", table(false)},
            {"OptProp-Skin.txt", table(true)},
            {"Spectrum-Glow.txt", "600 0\n620 1\n640 1\n660 0\n"},
            {"Spectrum-Spike.txt", "620 1\n"},
            {"LIB-Spectrum-AlexaFluor750Em.txt", "740 0\n760 2\n780 0\n"},
            {"LIB-Spectrum-AlexaFluor750Ex.txt", "720 0\n740 1\n760 0\n"},
        };
        CHXSDatabaseFileWriter writer;
        for (const auto& f : files) {
            QFile out(scratch + "/" + f.first);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.second);
            // Closing flushes QFile's buffer, so the complete table is on disk before its path
            // goes to the writer.
            out.close();
            ASSERT_TRUE(writer.addFile(out.fileName()));
        }
        const QString library = hxformats::companyFolder() + "/database/";
        ASSERT_TRUE(QDir().mkpath(library));
        ASSERT_TRUE(writer.openFile(library + "Optical_Spectral.hxz"));
        ASSERT_TRUE(writer.writeCompressedBuffers());
        ASSERT_TRUE(writer.closeFile());
    }
    void TearDown() override { hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot()); }

    // μa = wavelength / 1000, μs′ = 1 at every 10 nm from 600 to 700.
    static QByteArray table(bool perCm)
    {
        // Both variants carry the same numbers and differ in the header alone, so a reader that
        // honours the unit must return a tenth of each coefficient for the per-cm table.
        QByteArray text = perCm ? "Wavelength mua(1/cm) mus'(1/cm) mueff\n" : "Wavelength mua mus' mueff\n";
        // The upper end is included, which gives eleven rows; the first is "600 0.6 1 0.5".
        for (int w = 600; w <= 700; w += 10)
            text += QByteArray::number(w) + " " + QByteArray::number(w / 1000.0) + " 1 0.5\n";
        return text;
    }

    // A click with an emission band, added to the record.
    static DataClickInfo* addClick(SelectedSeqInfo& seq, const QString& number, const QString& filter, float centre,
                                   float bandwidth)
    {
        auto* click = new DataClickInfo;
        click->m_strEmissionFilter = filter;
        click->m_fEmissionCenter = centre;
        click->m_fEmissionBandwidth = bandwidth;
        // The map holds the same raw pointer that is returned, so fields set by the caller after
        // insertion still reach the record. Each click of a record needs its own number.
        seq.m_mapClicks.insert(number, click);
        return click;
    }

    QTemporaryDir m_root;
};

} // namespace

TEST_F(OpticsLibrary, ReadOpticalProperties_BandsAliasesAndUnits)
{
    Recon3DInfo info;
    SelectedSeqInfo seq;
    addClick(seq, "1", "620", 620.0f, 20.0f); // nominal 20 nm: the sample at the centre
    addClick(seq, "2", "660", 660.0f, 40.0f); // averaged over 640..680
    // No table is called "Mouse Tissue"; the values expected below are those of the muscle table,
    // so the name must resolve to it.
    ASSERT_EQ(GetReconInputFromData::readOpticalProperties("Mouse Tissue", info, seq), HXS_NO_PROBLEM);
    EXPECT_NEAR(info.m_mapWavelengths["620"].m_fMua, 0.62f, 1e-6f);
    EXPECT_NEAR(info.m_mapWavelengths["620"].m_fMusp, 1.0f, 1e-6f);
    // The samples from 640 to 680 run from 0.64 to 0.68, and their mean is 0.66.
    EXPECT_NEAR(info.m_mapWavelengths["660"].m_fMua, 0.66f, 1e-6f);
    EXPECT_EQ(info.m_mapWavelengths["660"].m_fAmplitude, 0.0f); // amplitudes untouched

    // A new record keeps the muscle values from standing in for skin values that were not written.
    Recon3DInfo perCm;
    ASSERT_EQ(GetReconInputFromData::readOpticalProperties("Skin", perCm, seq), HXS_NO_PROBLEM);
    // 0.62 per cm is 0.062 per mm, and the scattering of 1 per cm becomes 0.1.
    EXPECT_NEAR(perCm.m_mapWavelengths["620"].m_fMua, 0.062f, 1e-6f);
    EXPECT_NEAR(perCm.m_mapWavelengths["660"].m_fMusp, 0.1f, 1e-6f);

    // An empty tissue name and an unknown one are told apart: the first gives HXS_FILE_NOT_FOUND,
    // the second status 6.
    EXPECT_EQ(GetReconInputFromData::readOpticalProperties("", info, seq), HXS_FILE_NOT_FOUND);
    EXPECT_EQ(static_cast<int>(GetReconInputFromData::readOpticalProperties("Bone", info, seq)), 6);

    // A band wholly beyond the table's span from every sample cannot be placed.
    addClick(seq, "3", "900", 900.0f, 40.0f);
    // The band 880..920 starts 180 nm past the last row. Clicks 1 and 2 can still be placed, yet
    // one click that cannot decides the status of the whole call.
    EXPECT_EQ(static_cast<int>(GetReconInputFromData::readOpticalProperties("Muscle", info, seq)), 48);
}

TEST_F(OpticsLibrary, ReadSpectrumAmplitudes_FractionsAndSpecialNames)
{
    Recon3DInfo info;
    SelectedSeqInfo seq;
    // The key is the filter name, 640, but the band comes from the numbers: 630 ± 30.
    addClick(seq, "1", "640", 630.0f, 60.0f);   // 600..660: the whole spectrum
    addClick(seq, "2", "800", 800.0f, 20.0f);   // outside it
    addClick(seq, "3", "Open", -1.0f, -1.0f);   // structured light: left as it was
    info.m_mapWavelengths["Open"].m_fAmplitude = 0.25f;
    ASSERT_EQ(GetReconInputFromData::readSpectrumAmplitudes("Glow", info, seq), HXS_NO_PROBLEM);
    // The area under Glow is 10 + 20 + 10 = 40, and the band covers all of it, so the fraction is
    // 40 / 40.
    EXPECT_NEAR(info.m_mapWavelengths["640"].m_fAmplitude, 1.0f, 1e-6f);
    EXPECT_EQ(info.m_mapWavelengths["800"].m_fAmplitude, 0.0f);
    EXPECT_EQ(info.m_mapWavelengths["Open"].m_fAmplitude, 0.25f);

    // The library has no table of this name, yet the call succeeds and sets each amplitude to 1,
    // including the structured-light entry that a real spectrum leaves alone.
    ASSERT_EQ(GetReconInputFromData::readSpectrumAmplitudes("UnknownEm", info, seq), HXS_NO_PROBLEM);
    EXPECT_EQ(info.m_mapWavelengths["800"].m_fAmplitude, 1.0f);
    EXPECT_EQ(info.m_mapWavelengths["Open"].m_fAmplitude, 1.0f);

    // A single-sample spectrum has no area: status 6 and no infinite amplitude.
    info.m_mapWavelengths["640"].m_fAmplitude = 0.5f;
    EXPECT_EQ(static_cast<int>(GetReconInputFromData::readSpectrumAmplitudes("Spike", info, seq)), 6);
    // A failed read must leave the earlier amplitude in place.
    EXPECT_EQ(info.m_mapWavelengths["640"].m_fAmplitude, 0.5f);
    EXPECT_EQ(static_cast<int>(GetReconInputFromData::readSpectrumAmplitudes("Missing", info, seq)), 6);
    EXPECT_EQ(GetReconInputFromData::readSpectrumAmplitudes("", info, seq), HXS_NO_PROBLEM);
}

TEST_F(OpticsLibrary, ReadSpectrumAmplitudes_LibraryNamesWithOrWithoutEm)
{
    for (const char* name : {"AlexaFluor750", "AlexaFluor750Em"}) {
        SCOPED_TRACE(name);
        Recon3DInfoQTOM info;
        SelectedSeqInfo seq;
        DataClickInfo* click = addClick(seq, "1", "760", 760.0f, 40.0f);
        // The excitation side goes into a map of its own, keyed by the excitation filter.
        click->m_strExcitationFilter = "740";
        click->m_fExcitationCenter = 740.0f;
        click->m_fExcitationBandwidth = 40.0f;
        ASSERT_EQ(GetReconInputFromData::readSpectrumAmplitudes(name, info, seq), HXS_NO_PROBLEM);
        // The emission table peaks at 2 and the excitation table at 1; both give 1 because the
        // amplitude is a share of the area, not a height.
        EXPECT_NEAR(info.m_mapWavelengths["760"].m_fAmplitude, 1.0f, 1e-6f);
        EXPECT_NEAR(info.m_mapExcitation["740"].m_fAmplitude, 1.0f, 1e-6f);
    }
}
