// The default optical data library that the build packs: every container holds exactly the tables
// of data/opticaldata, and every table reads with plausible values through the library reader.

#include "DataLibraryTestSupport.h"
#include "hxtest/TestMain.h"

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using datalibrarytest::LogCapture;

namespace {

// Each name without its extension is also the name of the source folder holding that container's
// tables.
const QStringList kContainers{"Optical_Spectral.hxz", "FilterSpectra.hxz", "ColorSensor.hxz", "AutoFluore.hxz"};

/// The build's program base folder for the library, beside the test's bin folder.
QString packedFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/Helvix/database");
}

QString tablesFolder()
{
    return QDir::cleanPath(QStringLiteral(HX_TEST_SOURCE_DIR) + "/../../data/opticaldata");
}

bool isPlainAscii(const QString& text)
{
    // NUL is rejected as well as anything from 128 up; an empty text passes.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0 && c.unicode() < 128; });
}

// Copies the packed containers into a temporary support folder, so that m_reader finds them where
// it looks at run time. The container test bypasses that copy and opens the packed files directly.
class DataLibraryDefault : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Must come before companyFolder() is called below, since the library path is built under
        // this root. The setting outlives the fixture, hence the reset in TearDown.
        hxformats::setApplicationSupportRoot(m_root.path());
        const QString library = hxformats::companyFolder() + "/database/";
        // QFile::copy does not create missing folders.
        ASSERT_TRUE(QDir().mkpath(library));
        for (const QString& c : kContainers)
            ASSERT_TRUE(QFile::copy(packedFolder() + "/" + c, library + c))
                << "the build did not pack " << c.toStdString() << " into " << packedFolder().toStdString();
    }
    void TearDown() override { hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot()); }

    QTemporaryDir m_root;
    // Constructed before SetUp moves the support root, so it relies on the library folder being
    // looked up when a list or table is first requested.
    CSPITextFileReader m_reader;
};

TEST_F(DataLibraryDefault, Containers_HoldExactlyTheTables)
{
    for (const QString& container : kContainers) {
        // The copy is needed because remove() changes the string in place; "ColorSensor.hxz"
        // becomes the folder "ColorSensor".
        const QString folder = tablesFolder() + "/" + QString(container).remove(".hxz");
        const QStringList tables = QDir(folder).entryList({"*.txt"}, QDir::Files, QDir::Name);
        // Without this, a wrong source path would compare two empty lists or skip the loop below.
        ASSERT_FALSE(tables.isEmpty()) << folder.toStdString();
        CHXSDatabaseFileReader reader;
        ASSERT_TRUE(reader.openFile(packedFolder() + "/" + container)) << container.toStdString();
        QStringList names;
        reader.getFileNameList(names);
        // Compares order as well as content: the container has to list its tables sorted by name,
        // as the folder listing is.
        EXPECT_EQ(names, tables) << container.toStdString();
        for (const QString& table : tables) {
            QString text;
            ASSERT_TRUE(reader.readFileBuffer(table, text)) << table.toStdString();
            EXPECT_TRUE(isPlainAscii(text)) << table.toStdString();
            // The ASCII check above makes the Latin-1 conversion lossless, so this is a byte
            // comparison with the source table, line endings included.
            EXPECT_EQ(text.toLatin1(), hxtest::readFile(folder + "/" + table)) << table.toStdString();
        }
    }
}

TEST_F(DataLibraryDefault, Lists_OfferWhatTheCallersAskFor)
{
    const QStringList tissues = m_reader.getOpticalPropertyList();
    for (const char* name : {"Muscle", "DQW-2", "Liver", "Kidney", "Lung", "Bone", "Skin", "Brain", "Adipose"})
        EXPECT_TRUE(tissues.contains(name)) << name;
    // The table exists and can be read by name, as the tissue test does, but the list leaves it
    // out.
    EXPECT_FALSE(tissues.contains("DHK-2"));

    const QStringList sources = m_reader.getSourceList();
    for (const char* name : {"Firefly", "Renilla", "Click Beetle Red", "Gaussia", "NanoLuc"})
        EXPECT_TRUE(sources.contains(name)) << name;

    // Every library spectrum comes as an excitation and emission pair; the two autofluorescence
    // spectra that unmixing asks for are there.
    const QStringList emission = m_reader.getLIBEmissionSourceList();
    const QStringList excitation = m_reader.getLIBExcitationSourceList();
    // Equal sizes together with a partner for each emission name rule out an excitation spectrum
    // left on its own.
    ASSERT_EQ(emission.size(), excitation.size());
    // "eGFPEm" loses its last two letters and gains "Ex", giving "eGFPEx".
    for (const QString& em : emission)
        EXPECT_TRUE(excitation.contains(em.chopped(2) + "Ex")) << em.toStdString();
    for (const char* name : {"ALFreeEm", "ALFoodEm", "eGFPEm", "mCherryEm", "ICGEm", "Cy5.5Em"})
        EXPECT_TRUE(emission.contains(name)) << name;

    EXPECT_TRUE(m_reader.getRADSourceList().contains("F-18"));
    EXPECT_EQ(m_reader.getColorSensorList(), (QStringList{"NIR", "VIS"}));
}

TEST_F(DataLibraryDefault, TissueTables_ReadWithPlausibleValues)
{
    QStringList tissues = m_reader.getOpticalPropertyList();
    // Added by hand because the list hides it, so that its table is checked too.
    tissues << "DHK-2";
    for (const QString& tissue : qAsConst(tissues)) {
        const QString entry = "OptProp-" + tissue + ".txt";
        sTissuePropFileParameters r;
        ASSERT_EQ(m_reader.readTissuePropertyFile(entry, &r), HXS_NO_PROBLEM) << entry.toStdString();
        // 36 rows in 10 nm steps cover 500 to 850 nm.
        ASSERT_EQ(r.m_nCount, 36) << entry.toStdString();
        EXPECT_TRUE(r.m_bUnitsCm) << entry.toStdString();
        EXPECT_GE(r.m_fIndexOfRefraction, 1.33f) << entry.toStdString();
        EXPECT_LE(r.m_fIndexOfRefraction, 1.6f) << entry.toStdString();
        // The two calls fall back to different values, 1.5 in the record and 1.4 in the lookup, so
        // agreement also shows that the table states its index.
        EXPECT_FLOAT_EQ(m_reader.getIndexOfRefraction(entry), r.m_fIndexOfRefraction);
        for (int i = 0; i < r.m_nCount; ++i) {
            EXPECT_FLOAT_EQ(r.m_pfWavelength[i], 500.0f + 10.0f * i);
            EXPECT_GT(r.m_pdMua[i], 0.0);
            EXPECT_LT(r.m_pdMua[i], 100.0);
            EXPECT_GT(r.m_pdMusPrime[i], 1.0);
            EXPECT_LT(r.m_pdMusPrime[i], 60.0);
            // The effective attenuation must equal sqrt(3 * mua * (mua + mus')) for the same row,
            // whether it was stored or computed on reading.
            EXPECT_NEAR(r.m_pdMueff[i], std::sqrt(3 * r.m_pdMua[i] * (r.m_pdMua[i] + r.m_pdMusPrime[i])), 1e-9);
            EXPECT_GT(r.m_pdSigmaMueff[i], 0.0);
        }
        // Haemoglobin: absorption in the green is far above that in the red.
        if (!tissue.startsWith("D")) {
            // Row i lies at 500 + 10 * i nm. Names starting with D, such as DQW-2 and DHK-2, are
            // exempt from this ratio.
            EXPECT_GT(r.m_pdMua[6], 5 * r.m_pdMua[16]) << entry.toStdString(); // 560 nm against 660 nm
        }
    }
}

TEST_F(DataLibraryDefault, Spectra_ReadNormalisedOnOneNanometreGrid)
{
    // Reads one spectrum into its own record and checks grid, range and peak position, with both
    // peak limits inclusive.
    auto check = [&](const QString& entry, double minPeak, double maxPeak) {
        sSourceSpecFileParameters r;
        ASSERT_EQ(m_reader.readSourceModelFile(entry, &r), HXS_NO_PROBLEM) << entry.toStdString();
        // 501 rows at 1 nm cover 400 to 900 nm, both ends included.
        ASSERT_EQ(r.m_nCount, 501) << entry.toStdString();
        int peak = 0;
        for (int i = 0; i < r.m_nCount; ++i) {
            // Exact comparison works because whole numbers of this size have exact double values.
            ASSERT_EQ(r.m_pdWavelength[i], 400.0 + i) << entry.toStdString();
            ASSERT_GE(r.m_pdIntensity[i], 0.0);
            ASSERT_LE(r.m_pdIntensity[i], 1.0);
            // The strict comparison keeps the first row of a flat top, so the reported peak is its
            // shortest wavelength.
            if (r.m_pdIntensity[i] > r.m_pdIntensity[peak])
                peak = i;
        }
        EXPECT_DOUBLE_EQ(r.m_pdIntensity[peak], 1.0) << entry.toStdString();
        EXPECT_GE(r.m_pdWavelength[peak], minPeak) << entry.toStdString();
        EXPECT_LE(r.m_pdWavelength[peak], maxPeak) << entry.toStdString();
    };
    check("Spectrum-Firefly.txt", 605, 620); // firefly luciferase at body temperature
    for (const QString& s : m_reader.getSourceList())
        check("Spectrum-" + s + ".txt", 450, 660);
    for (const QString& em : m_reader.getLIBEmissionSourceList()) {
        const QString name = em.chopped(2);
        sSourceSpecFileParameters ex, emission;
        check("LIB-Spectrum-" + name + "Ex.txt", 400, 900);
        check("LIB-Spectrum-" + em + ".txt", 400, 900);
        // Read again because check() keeps its record to itself; its assertions have already
        // covered the status.
        m_reader.readSourceModelFile("LIB-Spectrum-" + name + "Ex.txt", &ex);
        m_reader.readSourceModelFile("LIB-Spectrum-" + em + ".txt", &emission);
        // Returns a row index, not a wavelength. Both spectra share the grid checked above, so
        // comparing indices orders the peaks by wavelength.
        const auto peakOf = [](const sSourceSpecFileParameters& r) {
            return std::max_element(r.m_pdIntensity, r.m_pdIntensity + r.m_nCount) - r.m_pdIntensity;
        };
        EXPECT_GT(peakOf(emission), peakOf(ex)) << "emission above excitation for " << name.toStdString();
    }
    // Equal limits force the maximum onto the very first row.
    for (const QString& rad : m_reader.getRADSourceList())
        check("RAD-Spectrum-" + rad + ".txt", 400, 400); // Cherenkov light rises towards the blue
}

TEST_F(DataLibraryDefault, Radionuclides_EveryListedOneHasAHalfLife)
{
    const QStringList names = m_reader.getRADSourceList();
    ASSERT_FALSE(names.isEmpty());
    // The result is in seconds, and an unknown name gives 0, so this bound also catches a listed
    // nuclide that the half-life table lacks.
    for (const QString& name : names)
        EXPECT_GT(m_reader.getCherenkovRADHalflife(name), 60.0) << name.toStdString();
    // The table holds minutes: 109.77 * 60 is 6586.2 seconds.
    EXPECT_NEAR(m_reader.getCherenkovRADHalflife("F-18"), 109.77 * 60, 1e-6);
    EXPECT_NEAR(m_reader.getCherenkovRADHalflife("Cu-64"), 762.1 * 60, 1e-6);
}

TEST_F(DataLibraryDefault, ColorSensors_EvenlySpacedWithinThePaletteSize)
{
    for (const QString& name : m_reader.getColorSensorList()) {
        sColorSensorRGBspecFileParameters r;
        ASSERT_EQ(m_reader.readColorSensorFile("ColorSensor-" + name + ".txt", &r), HXS_NO_PROBLEM);
        ASSERT_GT(r.m_nCount, 100) << name.toStdString();
        EXPECT_LE(r.m_nCount, 256) << name.toStdString();
        // getRGBresponse computes a row index from the wavelength on the assumption of even
        // spacing, so an irregular step would return the wrong row.
        for (int i = 1; i < r.m_nCount; ++i)
            ASSERT_DOUBLE_EQ(r.m_pdWavelength[i] - r.m_pdWavelength[i - 1], 2.0) << name.toStdString();
        double red, green, blue;
        // At 460 nm blue must exceed red and at 610 nm the reverse, which would expose swapped
        // colour columns.
        r.getRGBresponse(460, red, green, blue);
        EXPECT_GT(blue, red) << name.toStdString();
        r.getRGBresponse(610, red, green, blue);
        EXPECT_GT(red, blue) << name.toStdString();
    }
    // Only the NIR sensor sees 800 nm, with red and blue (purple).
    sColorSensorRGBspecFileParameters nir;
    ASSERT_EQ(m_reader.readColorSensorFile("ColorSensor-NIR.txt", &nir), HXS_NO_PROBLEM);
    double red, green, blue;
    nir.getRGBresponse(800, red, green, blue);
    EXPECT_GT(red, 0.3);
    EXPECT_GT(blue, 0.2);
}

TEST_F(DataLibraryDefault, FilterTables_BandPassShiftingBlueWithAngle)
{
    for (int k = 0; k < 18; ++k) {
        // Pads the number to four digits: k = 0 gives TAVO-0198 and k = 17 gives TAVO-0215, with
        // nominal centres from 500 to 840 nm.
        const QString part = QString("TAVO-%1").arg(198 + k, 4, 10, QChar('0'));
        const double nominal = 500 + 20 * k;
        QVector<HXFilterSpectraRow> rows;
        // The reader logs lines whose field count differs from the header's and still returns
        // success, so an empty log is what shows that no line was skipped.
        LogCapture log;
        ASSERT_EQ(m_reader.readFilterSpectraFile(part + ".txt", rows), HXS_NO_PROBLEM);
        EXPECT_TRUE(log.messages().isEmpty()) << part.toStdString();
        ASSERT_EQ(rows.size(), 502) << part.toStdString();  // header row and 400-900 nm
        // Starts above the nominal centre because the centre at 0 degrees may lie up to 0.5 nm
        // over it and still has to pass the falling check.
        double previousCentre = nominal + 1;
        // Column pairs run from 0 to 24 degrees in steps of 2.
        for (int angle = 0; angle < 13; ++angle) {
            double sum = 0, weighted = 0;
            // Row 0 is the header, so row r holds 399 + r nm.
            for (int r = 1; r < rows.size(); ++r) {
                ASSERT_EQ(rows[r].size(), 13);
                ASSERT_EQ(rows[r][angle].first, 399.0 + r);
                const double t = rows[r][angle].second;
                ASSERT_GE(t, 0.0);
                ASSERT_LE(t, 100.0);
                sum += t;
                weighted += t * rows[r][angle].first;
            }
            // The transmission-weighted mean wavelength moves smoothly with angle, while the
            // highest sample could jump along a flat top.
            const double centre = weighted / sum;
            if (angle == 0) {
                EXPECT_NEAR(centre, nominal, 0.5) << part.toStdString();
            }
            EXPECT_LT(centre, previousCentre) << part.toStdString() << " angle " << 2 * angle;
            previousCentre = centre;
            // With 1 nm steps the sum is the area under the band: 20 nm at 90 % gives 1800, and
            // 1800 / 90 is 20.
            EXPECT_NEAR(sum / 90.0, 20.0, 0.5) << part.toStdString(); // 20 nm wide at 90 %
        }
        // previousCentre now holds the centre at 24 degrees. The expected value is the
        // interference-filter shift, centre * sqrt(1 - (sin(angle) / n)^2), with an effective
        // index n of 2: 500 nm moves to about 489.6 nm.
        EXPECT_NEAR(previousCentre, nominal * std::sqrt(1 - std::pow(std::sin(24 * std::acos(-1.0) / 180) / 2, 2)), 0.5);
    }
}

} // namespace
