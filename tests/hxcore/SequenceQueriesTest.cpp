// Questions asked of a whole sequence through its members' generated records: filter
// wavelengths, the display units offered, the radio-isotope probe and its decay factors, and
// distinct trans-illumination positions.

#include "SequenceFixture.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

using namespace hxtest;

namespace {

// The spec is taken by value, so the caller's click stays as it was and the changed copy is
// returned. Keys go only to images of type HXS_IMAGE_LUMINESCENT; a click without one comes back
// unchanged. The trans-illumination cases rely on fluorescent clicks having such an image.
ClickSpec withLuminKeys(ClickSpec spec, const KeyList& keys)
{
    for (ClickImage& image : spec.lstImages)
        if (image.eType == HXS_IMAGE_LUMINESCENT)
            image.lstKeys += keys;
    return spec;
}

// The unique_ptrs own the datasets while seq holds plain pointers to them. The destructor takes
// the members out first, so the sequence is already empty when it is destroyed and each dataset is
// deleted once, by its unique_ptr.
class SequenceOf {
public:
    explicit SequenceOf(const QList<ClickSpec>& clicks)
    {
        for (const ClickSpec& click : clicks) {
            m_lstDatasets.push_back(loadClick(writeClickFolder(m_oDir.path(), click)));
            // ASSERT macros contain a return and cannot be used in a constructor, so a failed load
            // is only recorded here and the null is kept out of the sequence by the check below.
            // Its place in the list remains, and at(i) still matches the i-th click.
            EXPECT_NE(m_lstDatasets.back(), nullptr) << click.strClickNumber.toStdString();
            if (m_lstDatasets.back())
                seq.addDataset(m_lstDatasets.back().get());
        }
    }
    ~SequenceOf()
    {
        for (CHXSDataset* pDataset : seq.getDatasets())
            seq.removeDataset(pDataset);
    }
    CHXSDataset* at(int i) { return m_lstDatasets.at(size_t(i)).get(); }

private:
    // Members are destroyed in reverse order of declaration: seq goes first, then the datasets,
    // and the temporary folder last, so the files outlive the datasets read from them.
    QTemporaryDir m_oDir;
    std::vector<std::unique_ptr<CHXSDataset>> m_lstDatasets;

public:
    CHXSSequenceDataset seq;
};

} // namespace

TEST(SequenceQueries, Wavelengths_OpenOnlyWhenAskedUnitOnce)
{
    SequenceOf s({withLuminKeys(makeClick(DatasetKind::Spectral, QStringLiteral("W01")), {}),
                  makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("W02")),
                  makeClick(DatasetKind::Fluorescent, QStringLiteral("W03")),
                  makeClick(DatasetKind::PhotoOnly, QStringLiteral("W04"))});
    // W01 "560nm" (Filter), W02 "Open", W03 only "Emission filter" "GFP", W04 nothing.
    QStringList clicks;
    // The first flag asks for the unit and the second admits the open filter. The record already
    // says "560nm", and the answer is "560 nm", not the unit twice. The click list runs parallel
    // to the wavelengths, so W03 and W04 appear in neither.
    EXPECT_EQ(s.seq.getWavelengths(true, true, &clicks), (QStringList{QStringLiteral("560 nm"), QStringLiteral("Open")}));
    EXPECT_EQ(clicks, (QStringList{QStringLiteral("W01"), QStringLiteral("W02")}));
    clicks.clear();
    EXPECT_EQ(s.seq.getWavelengths(false, false, &clicks), QStringList{QStringLiteral("560")});
    EXPECT_EQ(clicks, QStringList{QStringLiteral("W01")});
    // The list of clicks is optional, and a null pointer leaves it out.
    EXPECT_EQ(s.seq.getWavelengths(true, false, nullptr), QStringList{QStringLiteral("560 nm")});
}

TEST(SequenceQueries, ConvUnits_Table)
{
    {
        SequenceOf s({makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("U01"))});
        EXPECT_EQ(s.seq.getApplicableConvUnits(),
                  (QStringList{QStringLiteral("Counts"), QStringLiteral("Radiance (Photons)")}));
        // The last click's zero exposure leaves counts alone.
        (*s.at(0)->getClickInfo())[QStringLiteral("luminescent image")]->setValue(
            QStringLiteral("Luminescent Exposure (Seconds)"), QStringLiteral("0"));
        // Only the record in memory was edited and nothing was loaded again, so the units must be
        // worked out from the current record on each call. With an exposure of 0 radiance is no
        // longer offered.
        EXPECT_EQ(s.seq.getApplicableConvUnits(), QStringList{QStringLiteral("Counts")});
    }
    {
        SequenceOf s({makeClick(DatasetKind::PhotoOnly, QStringLiteral("U02"))});
        EXPECT_EQ(s.seq.getApplicableConvUnits(), QStringList{QStringLiteral("Counts")});
    }
    {
        SequenceOf s({});
        // Without members there is no unit at all, not even counts, which a sequence of
        // photographs alone still offers.
        EXPECT_TRUE(s.seq.getApplicableConvUnits().isEmpty());
    }
}

TEST(SequenceQueries, CherenkovIsotope_FirstLuminescentClickDecides)
{
    {
        SequenceOf s({makeClick(DatasetKind::PhotoOnly, QStringLiteral("I01")),
                      withLuminKeys(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("I02")),
                                    {{QStringLiteral("Probe"), QStringLiteral("Luciferin,RAD-F18,RAD-Cu64")}})});
        QString isotope;
        EXPECT_TRUE(s.seq.isCherenkovIsotopeInData(isotope));
        // I01 has no luminescent image and is passed over. In the probe list of I02 the first
        // entry starting with "RAD-" wins and loses that prefix, so "Luciferin,RAD-F18,RAD-Cu64"
        // gives F18 and Cu64 is ignored.
        EXPECT_EQ(isotope, QStringLiteral("F18"));
    }
    {
        SequenceOf s({withLuminKeys(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("I03")),
                                    {{QStringLiteral("Probe"), QStringLiteral("Luciferin,rad-F18")}}),
                      withLuminKeys(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("I04")),
                                    {{QStringLiteral("Probe"), QStringLiteral("RAD-F18")}})});
        QString isotope = QStringLiteral("kept");
        // I03 is the first luminescent click and settles the answer. Its "rad-F18" does not match
        // because the prefix is case-sensitive, and the valid probe of I04 is not consulted. The
        // output string must then keep its old value.
        EXPECT_FALSE(s.seq.isCherenkovIsotopeInData(isotope));
        EXPECT_EQ(isotope, QStringLiteral("kept"));
    }
}

TEST(SequenceQueries, DecayFactors_FromAcquisitionSeconds)
{
    SequenceOf s({withLuminKeys(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("D01")),
                                {{QStringLiteral("Acquisition Seconds"), QStringLiteral("3600")}}),
                  withLuminKeys(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("D02")),
                                {{QStringLiteral("Acquisition Seconds"), QStringLiteral("9960")}}),
                  withLuminKeys(makeClick(DatasetKind::LuminescentWithPhoto, QStringLiteral("D03")),
                                {{QStringLiteral("Acquisition Seconds"), QStringLiteral("16320")}})});
    QVector<double> factors;
    // The factor doubles with each 6360 seconds after the first click: 9960 - 3600 = 6360 gives 2,
    // and 16320 - 3600 = 12720, twice that, gives 4. "d02" shows that click numbers are matched
    // without regard to case.
    ASSERT_TRUE(s.seq.calculateDecayCorrectFactor_CherenkovData(
        {QStringLiteral("D01"), QStringLiteral("d02"), QStringLiteral("D03")}, 6360.0, factors));
    ASSERT_EQ(factors.size(), 3);
    EXPECT_NEAR(factors[0], 1.0, 1e-9);
    EXPECT_NEAR(factors[1], 2.0, 1e-9);
    EXPECT_NEAR(factors[2], 4.0, 1e-9);
    EXPECT_FALSE(s.seq.calculateDecayCorrectFactor_CherenkovData({QStringLiteral("D01")}, 0.0, factors));
    // A half-life of 0 fails, yet the output is replaced: one click was asked for, so one 0.0
    // stands where three factors were.
    EXPECT_EQ(factors, QVector<double>{0.0});
}

TEST(SequenceQueries, DistinctTransillumination_FourPositionsOfOnePair)
{
    // Both positions go into the luminescent section as text, because one key can hold several
    // values separated by ";".
    auto spots = [](const char* id, const char* x, const char* y) {
        return withLuminKeys(makeClick(DatasetKind::Fluorescent, QString::fromLatin1(id)),
                             {{QStringLiteral("FL x-spot"), QString::fromLatin1(x)},
                              {QStringLiteral("FL y-spot"), QString::fromLatin1(y)}});
    };
    {
        SequenceOf s({spots("T01", "1", "1"), spots("T02", "1", "1"), spots("T03", "1", "1"), spots("T04", "1", "1")});
        EXPECT_FALSE(s.seq.isValidDistinctTransilluminationCounts());
    }
    {
        // Only two x and two y values occur, but they form four different pairs. It is the pairs
        // that count, not the values of one axis.
        SequenceOf s({spots("T05", "1", "1"), spots("T06", "1", "2"), spots("T07", "2", "1"), spots("T08", "2", "2")});
        EXPECT_TRUE(s.seq.isValidDistinctTransilluminationCounts());
    }
    {
        // One click with a list of positions; the trailing ';' repeats nothing.
        SequenceOf s({spots("T09", "1;2;3;", "1;1;1;")});
        // Three pairs are one short of four. An empty piece after the last ";" must not be taken
        // for a further position.
        EXPECT_FALSE(s.seq.isValidDistinctTransilluminationCounts());
        SequenceOf t({spots("T10", "1;2;3;4", "1;1;1;1")});
        EXPECT_TRUE(t.seq.isValidDistinctTransilluminationCounts());
    }
}
