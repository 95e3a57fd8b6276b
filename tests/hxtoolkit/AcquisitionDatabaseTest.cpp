// The optical database facade: name completion, the shaped lists and the boolean reads, over the
// default optical data library and over small libraries packed by the tests.

#include "AcquisitionTestSupport.h"

#include "hxtoolkit/acquisition/HXDatabase.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cmath>

using acquisitiontest::DatabaseAccess;
using acquisitiontest::libraryFolder;
using datalibrarytest::LogCapture;
using datalibrarytest::packFiles;

namespace {

using Files = QList<QPair<QString, QByteArray>>;

// Tests use either the default library or small containers they pack themselves. Both sit in the
// library folder, so the root has to exist before anything is installed or packed.
class AcquisitionDatabase : public ::testing::Test {
protected:
    // The database functions are static and their lists outlive a test. Forgetting them before and
    // after keeps names from another library out of this test, and this test's names out of later
    // ones.
    void SetUp() override { DatabaseAccess::forgetLists(); }
    void TearDown() override { DatabaseAccess::forgetLists(); }

    // The container name is appended directly to libraryFolder(), so that string has to end with a
    // separator. The scratch folder is separate for each container, which keeps the entries of one
    // out of another.
    void pack(const QString& container, const Files& files)
    {
        QDir().mkpath(libraryFolder());
        packFiles(libraryFolder() + container, m_root.path() + "/scratch/" + container, files);
    }

    hxtoolkittest::TemporaryRoot m_root;
};

TEST_F(AcquisitionDatabase, DefaultLibrary_ListsAndReads_WhatTheCallersUse)
{
    acquisitiontest::installDefaultLibrary();
    EXPECT_TRUE(CHXDatabase::getOpticalPropertyList().contains("Muscle"));
    EXPECT_FALSE(CHXDatabase::getOpticalPropertyList().contains("DHK-2"));
    EXPECT_TRUE(CHXDatabase::getSourceList().contains("Firefly"));
    EXPECT_TRUE(CHXDatabase::getColorSensorList().contains("NIR"));

    const QStringList emission = CHXDatabase::getLIBEmissionSourceList();
    const QStringList excitation = CHXDatabase::getLIBExcitationSourceList();
    EXPECT_TRUE(emission.contains("AlexaFluor750Em"));
    EXPECT_TRUE(excitation.contains("AlexaFluor750Ex"));
    // The combined list is the emission names followed by the excitation names, without a new sort
    // across both.
    EXPECT_EQ(CHXDatabase::getLIBSourceList(), emission + excitation);

    const QStringList radionuclides = CHXDatabase::getRADSourceList();
    // Has to be an ASSERT: first() and begin() + 1 below are not valid on an empty list.
    ASSERT_FALSE(radionuclides.isEmpty());
    EXPECT_EQ(radionuclides.first(), "Undefined");
    EXPECT_TRUE(radionuclides.contains("F-18"));
    // Sorting is checked from the second name on, because "Undefined" is held at the front
    // whatever its alphabetical place.
    EXPECT_TRUE(std::is_sorted(radionuclides.begin() + 1, radionuclides.end(), &CHXDatabase::insensitiveLessThan));

    // Short names, names with the prefix and full entry names read the same table.
    for (const char* name : {"Muscle", "OptProp-Muscle", "OptProp-Muscle.txt"}) {
        sTissuePropFileParameters tissue;
        ASSERT_EQ(CHXDatabase::readOpticalProperty(name, &tissue), HXS_NO_PROBLEM) << name;
        EXPECT_GT(tissue.m_nCount, 20) << name;
        EXPECT_FLOAT_EQ(tissue.m_fIndexOfRefraction, 1.37f) << name;
    }
    EXPECT_FLOAT_EQ(CHXDatabase::getIndexOfRefraction("Muscle"), 1.37f);
    // An unknown tissue yields the fallback 1.4 and no error, so a caller can't tell from the
    // value that the name was wrong.
    EXPECT_FLOAT_EQ(CHXDatabase::getIndexOfRefraction("No Such Tissue"), 1.4f);

    sSourceSpecFileParameters firefly;
    ASSERT_EQ(CHXDatabase::readSource("Firefly", &firefly), HXS_NO_PROBLEM);
    ASSERT_GT(firefly.m_nCount, 100);
    const double* peak = std::max_element(firefly.m_pdIntensity, firefly.m_pdIntensity + firefly.m_nCount);
    // The distance from the start of the intensities to the peak is the row index, which then
    // picks the wavelength of the same row. The count assertion above ensures there is a peak to
    // point to.
    EXPECT_NEAR(firefly.m_pdWavelength[peak - firefly.m_pdIntensity], 612, 1);
    EXPECT_EQ(firefly.m_dPeakWavelength, -1.0); // the reader leaves the marks alone

    sSourceSpecFileParameters probe;
    EXPECT_EQ(CHXDatabase::readLIBSource("AlexaFluor750Em", &probe), HXS_NO_PROBLEM);
    EXPECT_GT(probe.m_nCount, 100);
    sSourceSpecFileParameters nuclide;
    EXPECT_EQ(CHXDatabase::readRADSource("F-18", &nuclide), HXS_NO_PROBLEM);
    EXPECT_GT(nuclide.m_nCount, 10);
    sColorSensorRGBspecFileParameters sensor;
    EXPECT_EQ(CHXDatabase::readColorResponse("NIR", &sensor), HXS_NO_PROBLEM);
    EXPECT_GT(sensor.m_nCount, 10);

    // Half-lives are returned in seconds: 109.77 minutes * 60 = 6586.2.
    EXPECT_NEAR(CHXDatabase::getCherenkovRADHalflife("F-18"), 109.77 * 60, 1e-3);
    // Zero stands for no known half-life, both for the placeholder and for an unlisted nuclide.
    // Code that divides by the result has to test for it first.
    EXPECT_EQ(CHXDatabase::getCherenkovRADHalflife("Undefined"), 0.0);
    EXPECT_EQ(CHXDatabase::getCherenkovRADHalflife("Xx-999"), 0.0);

    QVector<HXFilterSpectraRow> rows;
    EXPECT_TRUE(CHXDatabase::readFilterSpectraFile("TAVO-0208.txt", rows));
    EXPECT_GT(rows.size(), 100);
}

TEST_F(AcquisitionDatabase, NameCompletion_CaseSensitivePrefix_EntryOrNothing)
{
    pack("Optical_Spectral.hxz", {{"OptProp-Mouse Tissue.txt",
                                   "# cm\nIndex of refraction: 1.41\n600 0.2 10\n650 0.1 9\n"},
                                  {"Spectrum-Glow.txt", "600 1\n610 2\n"},
                                  {"LIB-Spectrum-DyeEm.txt", "700 1\n710 3\n720 2\n"},
                                  {"RAD-Spectrum-X-1.txt", "500 1\n"}});
    pack("ColorSensor.hxz", {{"ColorSensor-VIS.txt", "400 1 0 0\n700 0 0 1\n"}});
    struct Case {
        const char* name;
        int rows; ///< -1: the read fails
    };
    // Prefix and ending are added only where absent, so the first three names all reach
    // "OptProp-Mouse Tissue.txt". The fourth becomes "OptProp-optprop-Mouse Tissue.txt", which the
    // container doesn't hold.
    const Case tissues[] = {
        {"Mouse Tissue", 2},
        {"OptProp-Mouse Tissue", 2},
        {"OptProp-Mouse Tissue.txt", 2},
        {"optprop-Mouse Tissue", -1}, // the prefix test counts case: the prefix is added again
        {"Mouse Tissue.TXT", -1},
    };
    for (const Case& c : tissues) {
        sTissuePropFileParameters tissue;
        const ESTATUS status = CHXDatabase::readOpticalProperty(c.name, &tissue);
        EXPECT_EQ(status, c.rows < 0 ? HXS_READ_FAILED : HXS_NO_PROBLEM) << c.name;
        if (c.rows >= 0) {
            EXPECT_EQ(tissue.m_nCount, c.rows) << c.name;
        }
    }
    // Unlike tissues, a spectrum that isn't found still returns success, with zero rows. Callers
    // have to look at m_nCount and not just at the status.
    const Case spectra[] = {{"Glow", 2}, {"Spectrum-Glow.txt", 2}, {"Spectrum-glow", 0}};
    for (const Case& c : spectra) {
        sSourceSpecFileParameters record;
        EXPECT_EQ(CHXDatabase::readSource(c.name, &record), HXS_NO_PROBLEM) << c.name;
        EXPECT_EQ(record.m_nCount, c.rows) << c.name; // a missing entry reads as an empty table
    }
    // One record serves two reads in a row, going from 3 rows to 1, so a read must replace the
    // earlier table and not add to it.
    sSourceSpecFileParameters record;
    EXPECT_EQ(CHXDatabase::readLIBSource("DyeEm", &record), HXS_NO_PROBLEM);
    EXPECT_EQ(record.m_nCount, 3);
    // This name has the prefix but no ending, and "VIS.txt" below has the ending but no prefix:
    // the two parts are completed independently.
    EXPECT_EQ(CHXDatabase::readRADSource("RAD-Spectrum-X-1", &record), HXS_NO_PROBLEM);
    EXPECT_EQ(record.m_nCount, 1);
    sColorSensorRGBspecFileParameters sensor;
    EXPECT_EQ(CHXDatabase::readColorResponse("VIS.txt", &sensor), HXS_NO_PROBLEM);
    EXPECT_EQ(sensor.m_nCount, 2);
    // The packed index 1.41 differs from the 1.4 fallback, so this passes only if the completed
    // name really found the entry.
    EXPECT_FLOAT_EQ(CHXDatabase::getIndexOfRefraction("Mouse Tissue.txt"), 1.41f);
}

TEST_F(AcquisitionDatabase, RadionuclideList_Libraries_UndefinedOnceAndFirst)
{
    // An empty files list means that nothing is packed, so the library folder doesn't exist for
    // that case. In the last case "Undefined" is itself an entry: plain sorting would put it
    // between "C-11" and "zr-89", but it must move to the front and appear once.
    struct Case {
        const char* what;
        Files files;
        QStringList expected;
    };
    const QByteArray t = "500 1\n";
    const Case cases[] = {
        {"no library at all", {}, {"Undefined"}},
        {"no radionuclide spectra", {{"Spectrum-Glow.txt", t}}, {"Undefined"}},
        {"Undefined among them",
         {{"RAD-Spectrum-zr-89.txt", t}, {"RAD-Spectrum-Undefined.txt", t}, {"RAD-Spectrum-C-11.txt", t},
          {"RAD-Spectrum-Ac-225.txt", t}},
         {"Undefined", "Ac-225", "C-11", "zr-89"}},
    };
    for (const Case& c : cases) {
        QDir(libraryFolder()).removeRecursively();
        if (!c.files.isEmpty()) {
            pack("Optical_Spectral.hxz", c.files);
            pack("ColorSensor.hxz", {{"ColorSensor-VIS.txt", "400 1 0 0\n"}});
        }
        // Needed in each round: lists kept from the previous case would otherwise be returned
        // although the containers have changed.
        DatabaseAccess::forgetLists();
        EXPECT_EQ(CHXDatabase::getRADSourceList(), c.expected) << c.what;
    }
}

TEST_F(AcquisitionDatabase, LibrarySourceList_TwoGroups_EmissionFirstEachInItsOrder)
{
    const QByteArray t = "500 1\n";
    // Packed out of order on purpose. One sort ignoring case would give AEm, aEx, bEx, zEm; the
    // expected result keeps the Em names together ahead of the Ex names, each group sorted by
    // itself.
    pack("Optical_Spectral.hxz", {{"LIB-Spectrum-bEx.txt", t},
                                  {"LIB-Spectrum-zEm.txt", t},
                                  {"LIB-Spectrum-aEx.txt", t},
                                  {"LIB-Spectrum-AEm.txt", t}});
    pack("ColorSensor.hxz", {{"ColorSensor-VIS.txt", "400 1 0 0\n"}});
    EXPECT_EQ(CHXDatabase::getLIBSourceList(), (QStringList{"AEm", "zEm", "aEx", "bEx"}));
}

TEST_F(AcquisitionDatabase, BooleanReads_FilesAndContainers_TrueExactlyOnSuccess)
{
    const QString probePath = m_root.path() + "/probe.csv";
    // The first line is the probe name, and its comma is dropped, giving "My Probe". Data values
    // may be quoted or bare.
    hxtest::writeFile(probePath, "My, Probe\n\"700\",\"0.5\"\n710,1\n");
    sSourceSpecFileParameters probe;
    QString name;
    EXPECT_TRUE(CHXDatabase::readProbeData(probePath, &probe, name));
    EXPECT_EQ(name, "My Probe");
    ASSERT_EQ(probe.m_nCount, 2);
    EXPECT_EQ(probe.m_pdWavelength[0], 700.0);
    EXPECT_EQ(probe.m_pdIntensity[1], 1.0);

    hxtest::writeFile(probePath, "Probe\n700;1\n");
    LogCapture log;
    sSourceSpecFileParameters broken;
    EXPECT_FALSE(CHXDatabase::readProbeData(probePath, &broken, name));
    EXPECT_EQ(broken.m_nCount, 0);
    EXPECT_EQ(log.typeOf("An error occurred parsing line 2 of the file."), 3);
    EXPECT_FALSE(CHXDatabase::readProbeData(m_root.path() + "/missing.csv", &broken, name));

    QVector<HXFilterSpectraRow> rows;
    EXPECT_FALSE(CHXDatabase::readFilterSpectraFile("TAVO-0205.txt", rows)); // no container
    pack("FilterSpectra.hxz", {{"TAVO-0205.txt", "600\t10\t600\t9\n610\t80\t610\t70\n"}});
    EXPECT_TRUE(CHXDatabase::readFilterSpectraFile("TAVO-0205.txt", rows));
    EXPECT_EQ(rows.size(), 2);
    // Success here means the container could be read, not that the entry exists. Rows are appended
    // to the caller's vector, so the count stays at 2, and only a change in size shows that
    // something was found.
    EXPECT_TRUE(CHXDatabase::readFilterSpectraFile("Absent.txt", rows)); // appends nothing
    EXPECT_EQ(rows.size(), 2);
}

TEST(AcquisitionDatabaseOrder, InsensitiveLessThan_Pairs_LowerCasedOrder)
{
    // Comparing raw characters would put "Banana" first, since capitals have lower codes than
    // small letters.
    EXPECT_TRUE(CHXDatabase::insensitiveLessThan("apple", "Banana"));
    EXPECT_FALSE(CHXDatabase::insensitiveLessThan("Banana", "apple"));
    // Names that differ only in case must compare as not less in both directions. Sorting needs
    // such a strict order; returning true both ways would break std::sort and the std::is_sorted
    // check on the radionuclides.
    EXPECT_FALSE(CHXDatabase::insensitiveLessThan("Cy5", "cy5"));
    EXPECT_FALSE(CHXDatabase::insensitiveLessThan("cy5", "Cy5"));
}

} // namespace
