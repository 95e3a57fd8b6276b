// The optical data library reader: name lists by kind, and the tissue, spectrum, colour-sensor,
// radionuclide, custom probe and filter formats, on small libraries packed by the tests.

#include "DataLibraryTestSupport.h"
#include "hxtest/TestMain.h"

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using datalibrarytest::LogCapture;
using datalibrarytest::packFiles;

namespace {

using Files = QList<QPair<QString, QByteArray>>;

// Starts each test with no library at all; a test packs just the containers it needs, and one that
// packs nothing exercises the missing-library path.
class DataLibraryReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // A process-wide setting, so TearDown has to put the suite's root back before another
        // fixture runs.
        hxformats::setApplicationSupportRoot(m_root.path());
    }
    void TearDown() override { hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot()); }

    /// The library folder the reader uses: "database" in the maker's folder.
    QString libraryFolder() const { return hxformats::companyFolder() + "/database/"; }

    // Packs the files as one container in the library folder. Packing the same container name
    // again replaces it, which the reload and refraction tests depend on.
    void pack(const QString& container, const Files& files)
    {
        // The loose files stay outside the library folder, so the reader can find them only
        // through the container.
        const QString scratch = m_root.filePath("scratch/" + container);
        QDir().mkpath(libraryFolder());
        packFiles(libraryFolder() + container, scratch, files);
    }
    // The container ends up holding this single table; anything packed under the same name before
    // is gone.
    void packTable(const QString& container, const QString& name, const QByteArray& text)
    {
        pack(container, {{name, text}});
    }

    QTemporaryDir m_root;
    // One reader serves the whole test, so the name lists it keeps between calls are visible to
    // the tests.
    CSPITextFileReader m_reader;
};

// ---------------------------------------------------------------------------------------------
// Name lists

TEST_F(DataLibraryReader, Lists_EntriesClassifiedByPrefixAndSorted)
{
    // The lists go by entry names alone, so the same dummy row serves for each file.
    const QByteArray t = "600 1\n";
    // Covers prefixes in other letter case, a "Spectrum-" name ending in Em or Ex, a library name
    // with neither ending, and entries that belong to no list.
    pack("Optical_Spectral.hxz", {{"OptProp-Muscle.txt", t},
                                  {"OptProp-alpha.txt", t},
                                  {"OptProp-Zeta.txt", t},
                                  {"OptProp-DHK-2.txt", t},
                                  {"optprop-Phantom dhk-2 old.txt", t},
                                  {"Spectrum-renilla.txt", t},
                                  {"Spectrum-Firefly.txt", t},
                                  {"Spectrum-GFPEm.txt", t},
                                  {"Spectrum-GFPEx.txt", t},
                                  {"LIB-Spectrum-mCherryEm.txt", t},
                                  {"LIB-Spectrum-eGFPEm.txt", t},
                                  {"LIB-Spectrum-ExEm.txt", t},
                                  {"LIB-Spectrum-eGFPEx.txt", t},
                                  {"LIB-Spectrum-Other.txt", t},
                                  {"RAD-Spectrum-F-18.txt", t},
                                  {"rad-spectrum-c-11.txt", t},
                                  {"RAD-PropTable.txt", t},
                                  {"Cy5.5.notes", t}});
    pack("ColorSensor.hxz", {{"ColorSensor-VIS.txt", t}, {"ColorSensor-NIR.txt", t}, {"Other.txt", t}});

    // Tissues sort by character code, so "Zeta" precedes "alpha". Both names containing DHK-2 are
    // dropped, whatever their letter case or the position of that text.
    EXPECT_EQ(m_reader.getOpticalPropertyList(), (QStringList{"Muscle", "Zeta", "alpha"}));
    // The "Spectrum-" entries ending in Em or Ex are not offered as sources.
    EXPECT_EQ(m_reader.getSourceList(), (QStringList{"Firefly", "renilla"}));
    // This list sorts without regard to case, otherwise "ExEm" would precede "eGFPEm". The ending
    // decides the kind, so "ExEm" counts as emission.
    EXPECT_EQ(m_reader.getLIBEmissionSourceList(), (QStringList{"eGFPEm", "ExEm", "mCherryEm"}));
    EXPECT_EQ(m_reader.getLIBExcitationSourceList(), QStringList{"eGFPEx"});
    // Emission names come first and excitation names follow, each part in its own order; the two
    // are not merged.
    EXPECT_EQ(m_reader.getLIBSourceList(), (QStringList{"eGFPEm", "ExEm", "mCherryEm", "eGFPEx"}));
    // The lower-case prefix is accepted and the name keeps its own spelling. RAD-PropTable lacks
    // the spectrum prefix and stays out.
    EXPECT_EQ(m_reader.getRADSourceList(), (QStringList{"c-11", "F-18"}));
    EXPECT_EQ(m_reader.getColorSensorList(), (QStringList{"NIR", "VIS"}));
}

TEST_F(DataLibraryReader, Lists_MissingContainer_ReloadedUntilPresentThenKept)
{
    pack("Optical_Spectral.hxz", {{"OptProp-Muscle.txt", "600 1\n"}});
    // Without the colour-sensor container the library counts as not loaded: what could be read
    // is returned, and the next request tries again.
    EXPECT_FALSE(m_reader.load());
    // A failed load still fills the lists whose container was readable.
    EXPECT_EQ(m_reader.getOpticalPropertyList(), QStringList{"Muscle"});
    EXPECT_TRUE(m_reader.getColorSensorList().isEmpty());

    pack("ColorSensor.hxz", {{"ColorSensor-VIS.txt", "500 1 1 1\n"}});
    // No explicit reload is needed: the earlier failure left the library marked as not loaded, so
    // this request reads both containers.
    EXPECT_EQ(m_reader.getColorSensorList(), QStringList{"VIS"});

    // Loaded: a container replaced on disk is not listed again until the lists are cleared.
    pack("Optical_Spectral.hxz", {{"OptProp-Liver.txt", "600 1\n"}});
    EXPECT_EQ(m_reader.getOpticalPropertyList(), QStringList{"Muscle"});
    // Clearing also drops the loaded state, so the next request goes back to disk.
    m_reader.clearLists();
    EXPECT_EQ(m_reader.getOpticalPropertyList(), QStringList{"Liver"});
}

// Every list request repeats the failed load here, and must give an empty list each time.
TEST_F(DataLibraryReader, Lists_NoLibrary_EmptyLists)
{
    EXPECT_FALSE(m_reader.load());
    EXPECT_TRUE(m_reader.getOpticalPropertyList().isEmpty());
    EXPECT_TRUE(m_reader.getSourceList().isEmpty());
    EXPECT_TRUE(m_reader.getLIBSourceList().isEmpty());
    EXPECT_TRUE(m_reader.getRADSourceList().isEmpty());
    EXPECT_TRUE(m_reader.getColorSensorList().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Tissue tables

TEST_F(DataLibraryReader, ReadTissue_NoHeader_FullSevenColumnLayout)
{
    // Without a header line the columns are wavelength, then mua, mus' and mueff, each followed by
    // its sigma. The title, the blank line and the row with wavelength 0 add no rows.
    packTable("Optical_Spectral.hxz", "OptProp-T.txt",
              "# a comment line with Wave and cm in it is ignored\n"
              "Mouse tissue table\n"
              "\n"
              "600 0.5 0.05 10 1 4.2 0.3\n"
              "0 9 9 9 9 9 9\n"
              "610 0.4 0.04 9.5 0.9 3.8 0.2 # trailing note\n");
    sTissuePropFileParameters r;
    ASSERT_EQ(m_reader.readTissuePropertyFile("OptProp-T.txt", &r), HXS_NO_PROBLEM);
    ASSERT_EQ(r.m_nCount, 2);
    // The "cm" in the comment line must not set the unit flag, so comments have to be removed
    // before a line is examined as a header.
    EXPECT_FALSE(r.m_bUnitsCm);
    // 1.5 is the record's value when the table has no refraction line.
    EXPECT_FLOAT_EQ(r.m_fIndexOfRefraction, 1.5f);
    const double expected[2][7] = {{600, 0.5, 0.05, 10, 1, 4.2, 0.3}, {610, 0.4, 0.04, 9.5, 0.9, 3.8, 0.2}};
    for (int i = 0; i < 2; ++i) {
        // Compared in single precision, because values such as 0.05 are not exact and may have
        // passed through a float on the way into the record.
        EXPECT_FLOAT_EQ(r.m_pfWavelength[i], float(expected[i][0]));
        EXPECT_FLOAT_EQ(r.m_pdMua[i], float(expected[i][1]));
        EXPECT_FLOAT_EQ(r.m_pdSigmaMua[i], float(expected[i][2]));
        EXPECT_FLOAT_EQ(r.m_pdMusPrime[i], float(expected[i][3]));
        EXPECT_FLOAT_EQ(r.m_pdSigmaMusPrime[i], float(expected[i][4]));
        EXPECT_FLOAT_EQ(r.m_pdMueff[i], float(expected[i][5]));
        EXPECT_FLOAT_EQ(r.m_pdSigmaMueff[i], float(expected[i][6]));
    }
}

TEST_F(DataLibraryReader, ReadTissue_ShortHeader_MuEffColumnsAfterMuSPrime)
{
    // This header names mueff but no sigma for mua or mus', so the fourth and fifth columns are
    // mueff and its sigma. Its "cm" sets the unit flag.
    packTable("Optical_Spectral.hxz", "OptProp-T.txt",
              "Wavelength mua mus' mueff dmueff (1/cm)\n"
              "600 0.5 10 4.2 0.3\n"
              "610 0.4 9.5 3.8\n");
    sTissuePropFileParameters r;
    ASSERT_EQ(m_reader.readTissuePropertyFile("OptProp-T.txt", &r), HXS_NO_PROBLEM);
    ASSERT_EQ(r.m_nCount, 2);
    EXPECT_TRUE(r.m_bUnitsCm);
    EXPECT_DOUBLE_EQ(r.m_pdMua[0], 0.5);
    EXPECT_DOUBLE_EQ(r.m_pdMusPrime[0], 10.0);
    EXPECT_FLOAT_EQ(r.m_pdMueff[0], 4.2f);
    EXPECT_FLOAT_EQ(r.m_pdSigmaMueff[0], 0.3f);
    // The layout has no column for these sigmas, so they read as 0, unlike a column that exists
    // but is missing from a line.
    EXPECT_EQ(r.m_pdSigmaMua[0], 0.0);
    EXPECT_EQ(r.m_pdSigmaMusPrime[0], 0.0);
    // A number missing from a line counts as -1.
    EXPECT_EQ(r.m_pdSigmaMueff[1], -1.0);
}

TEST_F(DataLibraryReader, ReadTissue_NoMuEffColumns_MuEffComputed)
{
    // The header ends before any mueff column, so the reader has to derive both mueff and its
    // sigma from the other four values.
    packTable("Optical_Spectral.hxz", "OptProp-T.txt",
              "Wavelength mua sigmua mus' sigmus'\n"
              "600 0.2 0.02 10 1\n"
              "700 0.1 0.01 8 0.8\n");
    sTissuePropFileParameters r;
    ASSERT_EQ(m_reader.readTissuePropertyFile("OptProp-T.txt", &r), HXS_NO_PROBLEM);
    ASSERT_EQ(r.m_nCount, 2);
    // mueff = sqrt(3 * mua * (mua + mus')): for 0.2 and 10 that is sqrt(6.12), about 2.474.
    const double mueff = std::sqrt(3 * 0.2 * 10.2);
    EXPECT_NEAR(r.m_pdMueff[0], 2.474, 5e-4);
    EXPECT_NEAR(r.m_pdMueff[0], mueff, 1e-6);
    // First-order error propagation: the derivative inside the root is mua for mus' and 2 * mua +
    // mus' for mua, here 0.2 and 10.4. With sigmas 1 and 0.02 the result is about 0.175.
    const double sigma = 3.0 / (2 * mueff) * std::sqrt(std::pow(1.0 * 0.2, 2) + std::pow(0.02 * (0.4 + 10), 2));
    EXPECT_NEAR(r.m_pdSigmaMueff[0], sigma, 1e-6);
    EXPECT_NEAR(r.m_pdMueff[1], std::sqrt(3 * 0.1 * 8.1), 1e-6);
}

TEST_F(DataLibraryReader, ReadTissue_IndexOfRefractionLines)
{
    struct Case {
        const char* line;
        // The two fallbacks differ: an absent, commented-out or unreadable index leaves 1.5 in the
        // record, while the lookup returns 1.4.
        float table;   // the record's value after reading
        float lookup;  // getIndexOfRefraction
    };
    const Case cases[] = {
        {"Index of refraction: 1.37\n", 1.37f, 1.37f},
        {"index of REFRACTION: 1.37 # from a review\n", 1.37f, 1.37f},
        {"Index of refraction: n/a\n", 1.5f, 1.4f},
        {"# Index of refraction: 1.33\n", 1.5f, 1.4f},
        {"", 1.5f, 1.4f},
    };
    for (const Case& c : cases) {
        // Each case replaces the container under the same entry name, so the reader has to fetch
        // the text anew each time. Two rows are needed because a table with one row is refused.
        packTable("Optical_Spectral.hxz", "OptProp-T.txt", QByteArray(c.line) + "600 1 0 10 0 1 0\n610 1 0 10 0 1 0\n");
        sTissuePropFileParameters r;
        ASSERT_EQ(m_reader.readTissuePropertyFile("OptProp-T.txt", &r), HXS_NO_PROBLEM) << c.line;
        EXPECT_FLOAT_EQ(r.m_fIndexOfRefraction, c.table) << c.line;
        EXPECT_FLOAT_EQ(m_reader.getIndexOfRefraction("OptProp-T.txt"), c.lookup) << c.line;
    }
    // An entry missing from an existing container gives the same fallback as a table without the
    // line.
    EXPECT_FLOAT_EQ(m_reader.getIndexOfRefraction("OptProp-Missing.txt"), 1.4f);
}

TEST_F(DataLibraryReader, ReadTissue_Failures_StatusAndCount)
{
    sTissuePropFileParameters r;
    // No library at all: 6, the record untouched.
    EXPECT_EQ(m_reader.readTissuePropertyFile("OptProp-T.txt", &r), HXS_READ_FAILED);
    // The buffers are allocated only once the library could be read, so a failed open leaves the
    // pointers null.
    EXPECT_EQ(r.m_pdMua, nullptr);
    EXPECT_FLOAT_EQ(m_reader.getIndexOfRefraction("OptProp-T.txt"), 1.4f);

    // 2048 rows, one more than a tissue table may have, with wavelengths 400 to 2447.
    QByteArray rows;
    for (int i = 0; i < 2048; ++i)
        rows += QByteArray::number(400 + i) + " 0.1 0.01 10 1 1 0.1\n";
    // "Max" is the same text without its last line: the search starts before the final newline,
    // finds the one ending the previous row and keeps 2047 rows.
    pack("Optical_Spectral.hxz", {{"OptProp-One.txt", "600 1 0 10 0 1 0\n"},
                                  {"OptProp-Full.txt", rows},
                                  {"OptProp-Max.txt", rows.left(rows.lastIndexOf('\n', rows.size() - 2) + 1)}});
    // The marker shows that failed reads do not change the count. The single-row table and the
    // missing entry both fail, since a tissue table needs at least two rows.
    r.m_nCount = 77;
    EXPECT_EQ(m_reader.readTissuePropertyFile("OptProp-One.txt", &r), HXS_READ_FAILED);
    EXPECT_EQ(r.m_nCount, 77);
    EXPECT_EQ(m_reader.readTissuePropertyFile("OptProp-Missing.txt", &r), HXS_READ_FAILED);
    // The limit is reported after row 2048 has been stored, so the buffers then hold data that
    // m_nCount does not cover.
    EXPECT_EQ(m_reader.readTissuePropertyFile("OptProp-Full.txt", &r), HXS_OUT_OF_MEMORY);
    EXPECT_EQ(r.m_nCount, 77);
    EXPECT_FLOAT_EQ(r.m_pfWavelength[2047], 2447.0f); // rows already stored stay
    EXPECT_EQ(m_reader.readTissuePropertyFile("OptProp-Max.txt", &r), HXS_NO_PROBLEM);
    EXPECT_EQ(r.m_nCount, 2047);
    EXPECT_EQ(m_reader.readTissuePropertyFile("OptProp-Max.txt", nullptr), HXS_INVALID_POINTER);
}

// ---------------------------------------------------------------------------------------------
// Spectra and colour sensors

TEST_F(DataLibraryReader, ReadSource_DataLinesOnly)
{
    // Three lines qualify. The wavelength 0 line and the lone 530 do not count as data; tabs,
    // leading blanks and text after the second number are accepted.
    packTable("Optical_Spectral.hxz", "Spectrum-Firefly.txt",
              "# Firefly at 37 C\n"
              "Wavelength(nm) Intensity\n"
              "  500 0.25\n"
              "0 5\n"
              "\n"
              "510\t0.5 # note\n"
              "520 0.75 extra text\n"
              "530\n");
    sSourceSpecFileParameters r;
    ASSERT_EQ(m_reader.readSourceModelFile("Spectrum-Firefly.txt", &r), HXS_NO_PROBLEM);
    ASSERT_EQ(r.m_nCount, 3);
    const double expected[3][2] = {{500, 0.25}, {510, 0.5}, {520, 0.75}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(r.m_pdWavelength[i], expected[i][0]);
        EXPECT_DOUBLE_EQ(r.m_pdIntensity[i], expected[i][1]);
    }
    // The normalisation marks are not the reader's business.
    EXPECT_EQ(r.m_dPeakWavelength, -1.0);
    // Both marks still hold their initial values after the read, so code that needs them must
    // compute them itself.
    EXPECT_EQ(r.m_dMinWavelength, 10000.0);

    // A missing entry reads as an empty table.
    EXPECT_EQ(m_reader.readSourceModelFile("Spectrum-Missing.txt", &r), HXS_NO_PROBLEM);
    // The status alone does not show that the entry exists; callers have to look at the count. The
    // tissue reader, by contrast, reports a missing entry as a failure.
    EXPECT_EQ(r.m_nCount, 0);
}

TEST_F(DataLibraryReader, ReadSource_PointLimit)
{
    sSourceSpecFileParameters r;
    EXPECT_EQ(m_reader.readSourceModelFile("Spectrum-A.txt", &r), HXS_READ_FAILED);
    // With no library the record is not even allocated.
    EXPECT_EQ(r.m_pdWavelength, nullptr);

    QByteArray lines;
    // Starts at 1 because a line with wavelength 0 would not count as data.
    for (int i = 1; i <= 2049; ++i)
        lines += QByteArray::number(i) + " 1\n";
    // "2049 " first occurs at the start of the last line, so cutting there leaves 2048 rows.
    pack("Optical_Spectral.hxz", {{"Spectrum-Max.txt", lines.left(lines.indexOf("2049 "))},
                                  {"Spectrum-Over.txt", lines}});
    ASSERT_EQ(m_reader.readSourceModelFile("Spectrum-Max.txt", &r), HXS_NO_PROBLEM);
    // Spectra may fill all 2048 points, one more than a tissue table may.
    EXPECT_EQ(r.m_nCount, 2048);
    EXPECT_EQ(m_reader.readSourceModelFile("Spectrum-Over.txt", &r), HXS_OUT_OF_MEMORY);
    EXPECT_EQ(r.m_nCount, 2048); // unchanged by the failed read
}

TEST_F(DataLibraryReader, ReadColorSensor_FourColumnsAndLookup)
{
    packTable("ColorSensor.hxz", "ColorSensor-VIS.txt",
              "# wavelength red green blue\n"
              "400 0.1 0.2 0.9\n"
              "500 0.2 0.8 0.3\n"
              "600 0.9 0.3 0.1\n"
              "700 0.4 0.1 0.0\n");
    sColorSensorRGBspecFileParameters r;
    ASSERT_EQ(m_reader.readColorSensorFile("ColorSensor-VIS.txt", &r), HXS_NO_PROBLEM);
    ASSERT_EQ(r.m_nCount, 4);
    // The expected values carry the f suffix because the reader parses in single precision and
    // widens; the double 0.9 would not match.
    EXPECT_DOUBLE_EQ(r.m_pdBlue[0], 0.9f);
    EXPECT_DOUBLE_EQ(r.m_pdGreen[1], 0.8f);

    struct Case {
        double wavelength;
        double red, green, blue;
    };
    // Rows taken as evenly spaced; the index is the integer part; out-of-range wavelengths clamp.
    const Case cases[] = {{300, 0.1, 0.2, 0.9}, {400, 0.1, 0.2, 0.9}, {499.9, 0.1, 0.2, 0.9},
                          {500, 0.2, 0.8, 0.3}, {650, 0.9, 0.3, 0.1}, {700, 0.4, 0.1, 0.0},
                          {900, 0.4, 0.1, 0.0}};
    // With rows 100 nm apart, 499.9 gives (499.9 - 400) / 100 = 0.999 and so row 0, and 650 gives
    // 2.5 and so row 2. There is no interpolation between rows.
    for (const Case& c : cases) {
        double red = -1, green = -1, blue = -1;
        r.getRGBresponse(c.wavelength, red, green, blue);
        EXPECT_FLOAT_EQ(red, c.red) << c.wavelength;
        EXPECT_FLOAT_EQ(green, c.green) << c.wavelength;
        EXPECT_FLOAT_EQ(blue, c.blue) << c.wavelength;
    }
    sColorSensorRGBspecFileParameters empty;
    double red = -1, green = -1, blue = -1;
    // With no rows there is nothing to look up, so the outputs keep the caller's values; callers
    // should set them beforehand.
    empty.getRGBresponse(500, red, green, blue);
    EXPECT_EQ(red, -1.0);
}

TEST(DataLibraryRecords, Copy_IsDeepAndIndependent)
{
    sSourceSpecFileParameters a;
    a.allocate();
    a.m_pdWavelength[0] = 610;
    a.m_nCount = 1;
    // If the copy shared its buffers, the write to b below would show up in a, and both
    // destructors would free the same memory.
    sSourceSpecFileParameters b(a);
    b.m_pdWavelength[0] = 560;
    EXPECT_EQ(a.m_pdWavelength[0], 610);
    sSourceSpecFileParameters c;
    c = b;
    const sSourceSpecFileParameters& self = c;
    // Self-assignment has to keep the data; freeing the old buffers before copying would lose the
    // 560.
    c = self;
    EXPECT_EQ(c.m_pdWavelength[0], 560);
    EXPECT_NE(c.m_pdWavelength, b.m_pdWavelength);

    sTissuePropFileParameters t;
    // Copying a record that was never allocated must give null pointers rather than read through
    // them.
    sTissuePropFileParameters u(t);
    EXPECT_EQ(u.m_pdMua, nullptr);
    t.allocate();
    t.m_pdMua[5] = 0.3;
    u = t;
    // u was unallocated before the assignment, so it must have gained buffers of its own;
    // releasing the source then leaves its value intact.
    t.release();
    EXPECT_EQ(u.m_pdMua[5], 0.3);

    sColorSensorRGBspecFileParameters s;
    s.allocate();
    s.m_pdRed[1] = 0.5;
    sColorSensorRGBspecFileParameters v = s;
    EXPECT_EQ(v.m_pdRed[1], 0.5);
    EXPECT_NE(v.m_pdRed, s.m_pdRed);
}

// ---------------------------------------------------------------------------------------------
// Radionuclide half-lives

TEST_F(DataLibraryReader, Halflife_FirstLineNamingTheRadionuclide)
{
    // A matching line without a readable number is passed over, so the third F-18 line supplies
    // 109.77 and the later duplicate with 999 is never used.
    packTable("Optical_Spectral.hxz", "RAD-PropTable.txt",
              "# Name half-life(min)\n"
              "Isotope HalfLife\n"
              "F-18\n"
              "f-18 not-a-number beta+\n"
              "F-18 109.77 beta+ 0.634\n"
              "f-18 999 duplicate\n"
              "Ga-68 67.71 beta+ # comment\n");
    struct Case {
        const char* name;
        double seconds;
    };
    // Names match without regard to case. A name containing "Undefined" gives 0 even when a known
    // nuclide follows it, and so do unknown and empty names.
    const Case cases[] = {{"F-18", 109.77 * 60}, {"f-18", 109.77 * 60}, {"GA-68", 67.71 * 60},
                          {"Undefined", 0}, {"Undefined F-18", 0}, {"Zr-89", 0}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(m_reader.getCherenkovRADHalflife(c.name), c.seconds, 1e-9) << c.name;
}

TEST_F(DataLibraryReader, Halflife_NoLibrary_Zero)
{
    EXPECT_EQ(m_reader.getCherenkovRADHalflife("F-18"), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Custom probe files

TEST_F(DataLibraryReader, CustomProbe_ValidFile_NameAndPairs)
{
    const QString path = m_root.filePath("probe.csv");
    // Holds a quoted name with a comma and trailing blanks, an empty line, quoted numbers with
    // blanks around the separator, a word in place of a number, and a value beyond single
    // precision.
    hxtest::writeFile(path, "\"My, Probe\"  \n600,0.5\n\n\"610\" , \"0.75\"\n620,abc\n600.1,1e40\n");
    sSourceSpecFileParameters r;
    QString name;
    ASSERT_EQ(m_reader.readCustomProbeFile(path, &r, name), HXS_NO_PROBLEM);
    // The name loses its comma and trailing blanks but keeps its quotes.
    EXPECT_EQ(name, "\"My Probe\"");
    // The empty line is skipped, while the line with "abc" still counts as a point.
    ASSERT_EQ(r.m_nCount, 4);
    EXPECT_DOUBLE_EQ(r.m_pdWavelength[1], 610);
    EXPECT_DOUBLE_EQ(r.m_pdIntensity[1], 0.75);
    EXPECT_DOUBLE_EQ(r.m_pdIntensity[2], 0.0); // not a number counts as 0
    // Numbers are read in single precision: beyond its range a number reads as 0.
    EXPECT_DOUBLE_EQ(r.m_pdWavelength[3], static_cast<double>(600.1f));
    EXPECT_DOUBLE_EQ(r.m_pdIntensity[3], 0.0);
}

TEST_F(DataLibraryReader, CustomProbe_Errors_StatusAndLoggedMessage)
{
    // "max" gets 2047 data lines and "over" gets 2048. Together with the name line, "max" is
    // exactly the 2048 lines that the message allows.
    QByteArray max = "Probe\n", over = "Probe\n";
    for (int i = 1; i <= 2048; ++i) {
        if (i < 2048)
            max += QByteArray::number(i) + ",1\n";
        over += QByteArray::number(i) + ",1\n";
    }
    struct Case {
        const char* what;
        QByteArray content;
        ESTATUS status;
        const char* message;
    };
    const Case cases[] = {
        {"semicolon on line 3", "Probe\n600,1\n610;2\n620,3\n", HXS_FILE_OPERATION_FAILED,
         "An error occurred parsing line 3 of the file."},
        {"three fields on line 4", "Probe\n\n600,1\n610,2,3\n", HXS_FILE_OPERATION_FAILED,
         "An error occurred parsing line 4 of the file."},
        {"empty first line", "\n600,1\n", HXS_FILE_OPERATION_FAILED,
         "The first line of the file must contain the name of the custom probe."},
        {"empty file", "", HXS_FILE_OPERATION_FAILED,
         "The first line of the file must contain the name of the custom probe."},
        {"2048 data lines", over, HXS_OUT_OF_MEMORY,
         "The file for the custom spectrum cannot be more than 2048 lines long. Please shorten the file and try "
         "again."},
        {"2047 data lines", max, HXS_NO_PROBLEM, nullptr},
    };
    for (const Case& c : cases) {
        const QString path = m_root.filePath("probe.csv");
        hxtest::writeFile(path, c.content);
        sSourceSpecFileParameters r;
        // A marker, to show that a failed parse leaves the count alone even when earlier lines
        // were valid.
        r.m_nCount = 5;
        QString name;
        // A new capture for each case, so messages from the previous one are not counted again.
        LogCapture log;
        EXPECT_EQ(m_reader.readCustomProbeFile(path, &r, name), c.status) << c.what;
        if (c.message) {
            EXPECT_EQ(log.count(c.message), 1) << c.what;
            EXPECT_EQ(r.m_nCount, 5) << c.what;
        } else {
            EXPECT_TRUE(log.messages().isEmpty()) << c.what;
            EXPECT_EQ(r.m_nCount, 2047) << c.what;
        }
    }
    LogCapture log;
    sSourceSpecFileParameters r;
    QString name;
    // A file that cannot be opened has its own status, distinct from a parse error, and leaves the
    // record unallocated.
    EXPECT_EQ(m_reader.readCustomProbeFile(m_root.filePath("missing.csv"), &r, name), HXS_READ_FAILED);
    EXPECT_EQ(log.count("Error opening the custom probe file."), 1);
    EXPECT_EQ(r.m_pdWavelength, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Filter tables

TEST_F(DataLibraryReader, FilterSpectra_RowsOfPairsAndMismatchedLinesSkipped)
{
    // The header's four tab-separated fields set the expected count. The 610 line has three and is
    // skipped, whereas "n/a" fills its field and reads as 0.
    packTable("FilterSpectra.hxz", "TAVO-0205.txt",
              "Wavelength\t0deg\tWavelength\t2deg\n"
              "600\t10.5\t600\t9\n"
              "610\t80\t610\n"
              "620\tn/a\t620\t70\n"
              "\n");
    // The existing empty row must survive, so callers that reuse a vector have to clear it
    // themselves.
    QVector<HXFilterSpectraRow> rows(1); // the reader appends
    LogCapture log;
    ASSERT_EQ(m_reader.readFilterSpectraFile("TAVO-0205.txt", rows), HXS_NO_PROBLEM);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].isEmpty());
    // The header is stored as a row too, its texts reading as 0, so the measured data starts one
    // row later.
    EXPECT_EQ(rows[1], (HXFilterSpectraRow{{0, 0}, {0, 0}}));  // the header row
    EXPECT_EQ(rows[2], (HXFilterSpectraRow{{600, 10.5}, {600, 9}}));
    EXPECT_EQ(rows[3], (HXFilterSpectraRow{{620, 0}, {620, 70}}));
    // The short third line and the empty line are each reported.
    EXPECT_EQ(log.count("Filter Spectrum Data match for header count=4"), 2);
}

TEST_F(DataLibraryReader, FilterSpectra_MissingPieces)
{
    QVector<HXFilterSpectraRow> rows;
    // A missing container is an error, but a missing entry in an existing one gives success and no
    // rows, as the next calls show.
    EXPECT_EQ(m_reader.readFilterSpectraFile("TAVO-0205.txt", rows), HXS_READ_FAILED);
    // One field per line forms no pair and yields no rows; three fields yield one pair.
    pack("FilterSpectra.hxz", {{"One.txt", "600\n610\n"}, {"Odd.txt", "600\t1\t600\n610\t2\t610\n"}});
    EXPECT_EQ(m_reader.readFilterSpectraFile("TAVO-0205.txt", rows), HXS_NO_PROBLEM);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(m_reader.readFilterSpectraFile("One.txt", rows), HXS_NO_PROBLEM);
    EXPECT_TRUE(rows.isEmpty());
    // An odd last field has no partner and is dropped.
    EXPECT_EQ(m_reader.readFilterSpectraFile("Odd.txt", rows), HXS_NO_PROBLEM);
    // The first line counts as a row even when it holds numbers, so both lines of the table are
    // here.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], (HXFilterSpectraRow{{610, 2}}));
}

} // namespace
