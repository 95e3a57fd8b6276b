// Source spectrum plots: normalisation and limits, the kind rules of the name look-ups and the
// parameters kept by name, over small libraries packed by the tests and over the default library
// (the probe spectra that the angle-of-incidence correction reads).

#include "AcquisitionTestSupport.h"

#include "hxtoolkit/plots/SourceSpectrumPlots.h"

#include <gtest/gtest.h>

#include <QDir>

#include <limits>

using acquisitiontest::DatabaseAccess;
using acquisitiontest::libraryFolder;
using datalibrarytest::packFiles;

namespace {

using Files = QList<QPair<QString, QByteArray>>;

/// The points as "x:y" texts, for readable comparisons.
QStringList texts(const QList<SXYValues>& points)
{
    // QString::number writes six significant digits, so a third comes out as "0.333333" and whole
    // numbers carry no decimals. The expected texts in the tables below rely on that form.
    QStringList out;
    for (const SXYValues& p : points)
        out << QString::number(p.x) + ":" + QString::number(p.y);
    return out;
}

// The order here is the order of Case::params in the construction test: smallest, largest, span,
// peak, minimum-amplitude wavelength. Change both together, or values are compared with the wrong
// field.
QList<float> fields(const SSPECTRUMPARAMS& p)
{
    return {p.m_fMinWavelength, p.m_fMaxWavelength, p.m_fWavelengthRange, p.m_fPeakWavelength,
            p.m_fMinAmplitudeWavelength};
}

/// A record holding the given samples.
void fill(sSourceSpecFileParameters& record, const QList<QPair<double, double>>& samples)
{
    // Comes before the writes below: a fresh record has no arrays, which is the state the noArrays
    // check further down uses.
    record.allocate();
    record.m_nCount = samples.size();
    for (int i = 0; i < samples.size(); ++i) {
        record.m_pdWavelength[i] = samples[i].first;
        record.m_pdIntensity[i] = samples[i].second;
    }
}

// Normalising maps each amplitude v to (v - min) / (max - min). With 2, 6, 6, 4 the range is 4, so
// 4 becomes 2 / 4 = 0.5. Where several samples share the largest or smallest amplitude, the last
// one gives the wavelength: 520 and not 510 for the peak, 590 and not 610 for the zero. A flat
// spectrum, a single sample included, has no range to divide by; its amplitudes stay as they are
// and both wavelengths stay at -1.
TEST(SourceSpectrumNormalize, Samples_AmplitudesAndLimits)
{
    struct Case {
        const char* what;
        QList<QPair<double, double>> samples;
        QList<double> amplitudes;
        // Wavelengths, not amplitudes: peak and zero are where the largest and smallest amplitude
        // lie, largest and smallest are the ends of the wavelength range, found also when samples
        // are unsorted.
        double peak, zero, largest, smallest;
    };
    const Case cases[] = {
        {"worked example", {{500, 2}, {510, 6}, {520, 6}, {530, 4}}, {0, 1, 1, 0.5}, 520, 500, 530, 500},
        {"unsorted wavelengths, last zero wins", {{610, 1}, {600, 3}, {590, 1}}, {0, 1, 0}, 600, 590, 610, 590},
        {"flat", {{500, 5}, {510, 5}}, {5, 5}, -1, -1, 510, 500},
        {"single sample", {{480, 7}}, {7}, -1, -1, 480, 480},
        {"negative amplitudes", {{700, -2}, {710, 0}, {720, 2}}, {0, 0.5, 1}, 720, 700, 720, 700},
    };
    for (const Case& c : cases) {
        sSourceSpecFileParameters record;
        fill(record, c.samples);
        CSourceSpectrumPlots::normalizeSpectrum(&record);
        QList<double> got;
        for (int i = 0; i < record.m_nCount; ++i)
            got << record.m_pdIntensity[i];
        // Exact comparison holds because 0, 0.5, 1, 5 and 7 have exact binary forms.
        EXPECT_EQ(got, c.amplitudes) << c.what;
        EXPECT_EQ(record.m_dPeakWavelength, c.peak) << c.what;
        EXPECT_EQ(record.m_dZeroWavelength, c.zero) << c.what;
        EXPECT_EQ(record.m_dMaxWavelength, c.largest) << c.what;
        EXPECT_EQ(record.m_dMinWavelength, c.smallest) << c.what;
    }

    // Without samples, or without arrays, nothing changes.
    sSourceSpecFileParameters empty;
    CSourceSpectrumPlots::normalizeSpectrum(&empty);
    // The limits start crossed, minimum 10000 above maximum -1, which marks a record whose samples
    // have not been looked at.
    EXPECT_EQ(empty.m_dMinWavelength, 10000.0);
    EXPECT_EQ(empty.m_dMaxWavelength, -1.0);
    sSourceSpecFileParameters noArrays;
    noArrays.m_nCount = 3;
    CSourceSpectrumPlots::normalizeSpectrum(&noArrays);
    EXPECT_EQ(noArrays.m_dPeakWavelength, -1.0);
    // Passes by returning; there is no record to check.
    CSourceSpectrumPlots::normalizeSpectrum(nullptr);
}

// Forgets the database lists before and after each test, since each test installs a library of its
// own and must not see names listed for another.
class SourceSpectrumPlots : public ::testing::Test {
protected:
    void SetUp() override { DatabaseAccess::forgetLists(); }
    void TearDown() override { DatabaseAccess::forgetLists(); }

    // Packs a small library whose names probe the sorting into kinds. "TwoEmEx" holds both endings
    // and counts as emission; "RAD-Q Em" ends like an emission spectrum but is a radionuclide;
    // "Probe750Ex" has no emission partner; "Broken" has a comment line and no samples. Call it
    // before making the plots object, whose parameters are expected to come from these files.
    void packLibrary()
    {
        QDir().mkpath(libraryFolder());
        const Files optical{
            {"Spectrum-Glow.txt", "# a source\n500 2\n510 6\n520 6\n530 4\n"},
            {"Spectrum-Flat.txt", "600 5\n610 5\n"},
            {"Spectrum-Broken.txt", "# no data lines\n"},
            {"LIB-Spectrum-ProbeEm.txt", "700 1\n720 3\n740 2\n"},
            {"LIB-Spectrum-ProbeEx.txt", "650 4\n670 2\n"},
            {"LIB-Spectrum-Probe750Ex.txt", "740 1\n750 9\n760 5\n"},
            {"LIB-Spectrum-TwoEmEx.txt", "800 1\n810 2\n"},
            {"RAD-Spectrum-F-18.txt", "400 1\n500 0.5\n600 0.25\n"},
            {"RAD-Spectrum-RAD-Q Em.txt", "450 2\n460 4\n"},
        };
        packFiles(libraryFolder() + "Optical_Spectral.hxz", m_root.path() + "/scratch/o", optical);
        packFiles(libraryFolder() + "ColorSensor.hxz", m_root.path() + "/scratch/c",
                  {{"ColorSensor-VIS.txt", "400 1 0 0\n"}});
    }

    // As a fixture member it is built before SetUp and destroyed after TearDown, so its path holds
    // for the whole test.
    hxtoolkittest::TemporaryRoot m_root;
};

TEST_F(SourceSpectrumPlots, Construction_FourKinds_ParametersByName)
{
    packLibrary();
    const CSourceSpectrumPlots plots;
    EXPECT_EQ(plots.getLuminSpectrumPlotParamsList().keys(), (QStringList{"Broken", "Flat", "Glow"}));
    EXPECT_EQ(plots.getFLEmSpectrumPlotParamsList().keys(), (QStringList{"ProbeEm", "TwoEmEx"}));
    // Map keys come in character order, so "Probe750Ex" precedes "ProbeEx": '7' sorts before 'E'.
    EXPECT_EQ(plots.getFLExSpectrumPlotParamsList().keys(), (QStringList{"Probe750Ex", "ProbeEx"}));
    // "Undefined" has no file in the packed library; it is an entry of its own among the
    // radionuclides.
    EXPECT_EQ(plots.getRadSpectrumPlotParamsList().keys(), (QStringList{"F-18", "RAD-Q Em", "Undefined"}));

    struct Case {
        const char* name;
        QList<float> params; ///< smallest, largest, span, peak, minimum-amplitude wavelength
    };
    // The span is largest minus smallest, worked out even from the initial marks: -1 - 10000 =
    // -10001 for "Broken" and "Undefined". A name in no map gets a span of 0 instead, which tells
    // the two apart. "ProbeEx" falls from 4 to 2, so its peak is its first wavelength, 650.
    const Case cases[] = {
        {"Glow", {500, 530, 30, 520, 500}},
        {"Flat", {600, 610, 10, -1, -1}},
        {"Broken", {10000, -1, -10001, -1, -1}}, // unreadable: the initial marks
        {"ProbeEm", {700, 740, 40, 720, 700}},
        {"ProbeEx", {650, 670, 20, 650, 670}},
        {"F-18", {400, 600, 200, 400, 600}},
        {"Undefined", {10000, -1, -10001, -1, -1}},
        {"Unknown", {10000, -1, 0, -1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fields(plots.getSpectrumParams(c.name)), c.params) << c.name;
    EXPECT_EQ(plots.getSpectrumPeak("ProbeEm"), 720.0f);
    EXPECT_EQ(plots.getSpectrumPeak("Unknown"), -1.0f);

    // Maps by kind: 1 and 2 the emission map, any unknown kind the luminescent map.
    EXPECT_EQ(plots.getSpectrumParamsList(FLUORESCENT_PROBE_SPECTRUM).keys(), (QStringList{"ProbeEm", "TwoEmEx"}));
    EXPECT_EQ(plots.getSpectrumParamsList(RADIONUCLIDE_SPECTRUM).size(), 3);
    EXPECT_EQ(plots.getSpectrumParamsList(ESPECTRUMPLOTTYPE(9)).keys(), (QStringList{"Broken", "Flat", "Glow"}));

    // A copy keeps the parameters (the probe windows hold the object by value).
    const CSourceSpectrumPlots copy = plots;
    EXPECT_EQ(fields(copy.getSpectrumParams("Glow")), fields(plots.getSpectrumParams("Glow")));
}

TEST_F(SourceSpectrumPlots, Lists_Kinds_NamesFromTheLibrary)
{
    packLibrary();
    const CSourceSpectrumPlots plots;
    struct Case {
        // Kept as int so that the cases can hold values outside the enumeration; the cast is made
        // at the call.
        int kind;
        QStringList list;
        QStringList fromFile;
    };
    const QStringList emission{"ProbeEm", "TwoEmEx"};
    const QStringList excitation{"Probe750Ex", "ProbeEx"};
    // The two look-ups differ for kind 1, where the file form adds the excitation names after the
    // emission ones, and for kinds outside 0 to 4, where the plain form is empty and the file form
    // returns one placeholder text. Callers that index the file list therefore get an entry that
    // is no spectrum. The radionuclide lists put "Undefined" first, unlike the sorted map keys.
    const Case cases[] = {
        {0, {"Broken", "Flat", "Glow"}, {"Broken", "Flat", "Glow"}},
        {1, emission, emission + excitation},
        {2, emission, emission},
        {3, excitation, excitation},
        {4, {"Undefined", "F-18", "RAD-Q Em"}, {"Undefined", "F-18", "RAD-Q Em"}},
        {7, {}, {"<< Database not found >>>>"}},
        {-1, {}, {"<< Database not found >>>>"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plots.getSpectrumPlotList(ESPECTRUMPLOTTYPE(c.kind)), c.list) << c.kind;
        EXPECT_EQ(plots.getSpectrumPlotListFromFile(ESPECTRUMPLOTTYPE(c.kind)), c.fromFile) << c.kind;
    }
    EXPECT_EQ(plots.getFLSpectrumPlotList(), emission);
    // The label is the name without its last two characters, whichever ending that is: "TwoEmEx"
    // becomes "TwoEm", not "Two".
    EXPECT_EQ(plots.getFLSpectrumPlotLabels(), (QStringList{"Probe", "TwoEm"}));
    EXPECT_EQ(plots.getLuminSpectrumPlotList(), plots.getSpectrumPlotList(LUMINESCENT_SOURCE_SPECTRUM));
    EXPECT_EQ(plots.getRADSpectrumPlotList().first(), "Undefined");
}

TEST_F(SourceSpectrumPlots, XYPlotValues_NamesAndKinds_SpectrumRead)
{
    packLibrary();
    const CSourceSpectrumPlots plots;
    // Amplitudes 1, 3, 2 normalise to 0, 1, 0.5, and 4, 2 to 1, 0: the points returned are
    // normalised, not the file's values.
    const QStringList probeEm{"700:0", "720:1", "740:0.5"};
    const QStringList probeEx{"650:1", "670:0"};
    struct Case {
        const char* what;
        int kind;   ///< -2: the one-argument form
        QString name;
        QStringList points;
    };
    // A bare name is tried as radionuclide first, and as emission before excitation. With a kind,
    // 2 and 3 complete the name with "Em" or "Ex", while 1 takes it as it is, so "Probe" finds
    // nothing there. For F-18 the middle amplitude is (0.5 - 0.25) / (1 - 0.25) = 0.333333. Names
    // or kinds that match nothing give an empty list.
    const Case cases[] = {
        {"source by name", -2, "Glow", {"500:0", "510:1", "520:1", "530:0.5"}},
        {"excitation by name", -2, "Probe750Ex", {"740:0", "750:1", "760:0.5"}},
        {"radionuclide test comes first", -2, "RAD-Q Em", {"450:0", "460:1"}},
        {"emission wins over excitation", -2, "TwoEmEx", {"800:0", "810:1"}},
        {"emission by name", -2, "ProbeEm", probeEm},
        {"unknown name", -2, "Nothing", {}},
        {"null name", -2, QString(), {}},
        {"kind 2 appends Em", 2, "Probe", probeEm},
        {"kind 2 keeps Em", 2, "ProbeEm", probeEm},
        {"kind 3 appends Ex", 3, "Probe", probeEx},
        {"kind 1 uses the name as given", 1, "Probe", {}},
        {"kind 1 with the full name", 1, "ProbeEx", probeEx},
        {"kind 4", 4, "F-18", {"400:1", "500:0.333333", "600:0"}},
        {"kind 0", 0, "Flat", {"600:5", "610:5"}},
        {"kind above 4", 5, "Glow", {}},
        {"negative kind", -1, "Glow", {}},
        {"null name with a kind", 0, QString(), {}},
    };
    for (const Case& c : cases) {
        // -2 never reaches the code under test as a kind; it selects the overload. -1 is passed
        // on, as the negative kind.
        const QList<SXYValues> points =
            c.kind == -2 ? plots.getXYPlotValues(c.name) : plots.getXYPlotValues(ESPECTRUMPLOTTYPE(c.kind), c.name);
        EXPECT_EQ(texts(points), c.points) << c.what;
    }

    // Without a library nothing can be read.
    QDir(libraryFolder()).removeRecursively();
    // The object was made while the library existed, so this shows that points are read at the
    // time of the call and not kept, unlike the parameters.
    EXPECT_TRUE(plots.getXYPlotValues("Glow").isEmpty());
}

TEST_F(SourceSpectrumPlots, DefaultLibrary_ProbeEmissionSpectra_NormalisedWithPeak)
{
    acquisitiontest::installDefaultLibrary();
    const CSourceSpectrumPlots plots;
    const QStringList probes = plots.getFLSpectrumPlotLabels();
    // Stops here if the probe is missing, because the loop below would pass without checking
    // anything on an empty list.
    ASSERT_TRUE(probes.contains("AlexaFluor750"));
    for (const QString& probe : probes) {
        // What the probe-spectrum correction asks for: the probe name followed by "Em".
        const QList<SXYValues> points = plots.getXYPlotValues(probe + "Em");
        // Fatal, since the lowest and highest values below mean nothing without points.
        ASSERT_GT(points.size(), 10) << qPrintable(probe);
        double lowest = std::numeric_limits<double>::max(), highest = -1;
        for (const SXYValues& p : points) {
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
        }
        // Exact on purpose: the smallest amplitude gives 0 / range and the largest range / range,
        // which are exactly 0 and 1 in floating point.
        EXPECT_EQ(lowest, 0.0) << qPrintable(probe);
        EXPECT_EQ(highest, 1.0) << qPrintable(probe);
        const SSPECTRUMPARAMS params = plots.getSpectrumParams(probe + "Em");
        // Strict on both sides: the peak must lie inside the spectrum, not at an end. The -1 of a
        // flat or unreadable spectrum fails here too.
        EXPECT_GT(params.m_fPeakWavelength, params.m_fMinWavelength) << qPrintable(probe);
        EXPECT_LT(params.m_fPeakWavelength, params.m_fMaxWavelength) << qPrintable(probe);
    }
    // Any peak from 773 to 777 passes; an unknown name would give -1.
    EXPECT_NEAR(plots.getSpectrumPeak("AlexaFluor750Em"), 775, 2);
    EXPECT_NEAR(plots.getSpectrumPeak("Firefly"), 612, 2);
}

} // namespace
