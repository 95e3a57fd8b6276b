// Combining the views' surface maps and choosing the views and images of a mapping.

#include "tomosolver/LuminescenceMapping.h"
#include "tomosolver/SolverRun.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

// Checks on small hand-made inputs how surface maps are merged, which views and images take part,
// and how the helpers around a solver run behave. In the map vectors the last index is the surface
// point, and a value counts as measured when it is above zero. The mapping call leaves its output
// alone when it refuses and replaces it when it succeeds. The tests share no state, but within a
// test later calls build on what earlier ones left.
TEST(LuminescenceMapping, Combine_MeanOfPositiveValuesOverViews)
{
    // Point 0: top 2, side 4 → 3. Point 1: only a side, 5 → 5. Point 2: nothing → 0.
    // Point 3: top 6 and a zero side → 6.
    std::vector<std::vector<float>> top = {{2.0f, 0.0f, 0.0f, 6.0f}};
    // Indexed by side view, then map, then point. The second view's -1 at point 1 is left out of
    // both sum and count; counting it would give (5 - 1) / 2 = 2 instead of 5.
    const std::vector<std::vector<std::vector<float>>> sides = {{{4.0f, 5.0f, 0.0f, 0.0f}},
                                                                {{0.0f, -1.0f, 0.0f, 0.0f}}};
    TomoSolver::combineViews(top, sides);
    EXPECT_EQ(top[0], (std::vector<float>{3.0f, 5.0f, 0.0f, 6.0f}));
}

TEST(LuminescenceMapping, DataRange_ViewsTaken)
{
    struct Case { int range; int key; bool taken; };
    // Range 0 takes both keys tried, 1 takes key 0 but not -10, 2 takes 10 but not 0, and the
    // unknown range 7 refuses even key 0.
    const Case cases[] = {{0, 0, true}, {0, 10, true}, {1, 0, true}, {1, -10, false}, {2, 0, false}, {2, 10, true},
                          {7, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(TomoSolver::dataRangeTakesView(c.range, c.key), c.taken) << c.range << " " << c.key;
}

TEST(LuminescenceMapping, Images_FirstClickPerWavelengthInClickOrder)
{
    Recon3DInfo info;
    info.m_mapWavelengths[QStringLiteral("600")] = {};
    info.m_mapWavelengths[QStringLiteral("580")] = {};
    info.m_mapWavelengths[QStringLiteral("640")] = {};
    SelectedSeqInfo seq;
    const auto add = [&seq](const char* click, const char* filter, bool bImage) {
        auto* c = new DataClickInfo;
        c->m_strEmissionFilter = QString::fromLatin1(filter);
        c->m_pImage = bImage ? new CILImage() : nullptr;
        seq.m_mapClicks.insert(QString::fromLatin1(click), c);
        return c->m_pImage;
    };
    CILImage* i600 = add("1", "600", true);
    // "580nm" still matches the wavelength 580, so this click supplies its image and click 3 with
    // the same wavelength is passed over.
    CILImage* i580 = add("2", "580nm", true);
    add("3", "580", true);
    add("4", "640", false);
    // In wavelength order; "640" has an image-less click only, so the list is one short.
    EXPECT_EQ(TomoSolver::viewImages(info, seq), (std::vector<CILImage*>{i580, i600}));

    // Views with different image counts are refused and the map is left alone.
    info.m_oMesh.points.emplace_back(0.0, 0.0, 0.0);
    seq.m_mapViews.insert(0, QStringLiteral("1"));
    seq.m_mapViews.insert(0, QStringLiteral("2"));
    seq.m_mapViews.insert(10, QStringLiteral("3"));
    std::vector<std::vector<float>> mapped = {{1.0f}};
    EXPECT_FALSE(TomoSolver::mapLuminescencePhotonDensity(info, seq, 0, 37.0, 60.0, mapped));
    EXPECT_EQ(mapped, (std::vector<std::vector<float>>{{1.0f}}));
    // No view at all: true with nothing mapped.
    seq.m_mapViews.clear();
    EXPECT_TRUE(TomoSolver::mapLuminescencePhotonDensity(info, seq, 1, 37.0, 60.0, mapped));
    // The vector still held the 1.0 kept by the refused call, so finding it empty shows that
    // success clears old maps.
    EXPECT_TRUE(mapped.empty());
}

TEST(SolverRun, Helpers_CountsSimulatedAndAttributes)
{
    std::vector<std::vector<SampledVertices>> samples(2);
    samples[0].resize(3);
    EXPECT_EQ(TomoSolver::sampleCounts(samples), (std::vector<int>{3, 0}));
    std::vector<std::vector<float>> simulated;
    const std::vector<std::vector<float>> measured = {{1.0f, 0.0f, 2.0f}};
    TomoSolver::prepareSimulated(simulated, measured, {});
    EXPECT_EQ(simulated, (std::vector<std::vector<float>>{{0.0f, 0.0f, 0.0f}}));
    // One point longer than the measured map: point 1 is zeroed for its measured 0, point 3 for
    // having no measured value.
    simulated = {{5.0f, 5.0f, 5.0f, 5.0f}};
    TomoSolver::zeroUnmeasured(simulated, measured);
    EXPECT_EQ(simulated, (std::vector<std::vector<float>>{{5.0f, 0.0f, 5.0f, 0.0f}}));
    Recon3DInfo info;
    SelectedSeqInfo seq;
    const AttrMap fixed = TomoSolver::luminescenceAttributes(info, seq);
    EXPECT_EQ(fixed.value(QStringLiteral("Index.Of.Refraction")), QStringLiteral("1.4"));
    EXPECT_EQ(fixed.value(QStringLiteral("Median.Filter.Size")), QStringLiteral("0"));
    EXPECT_EQ(fixed.value(QStringLiteral("Data.Type")), QStringLiteral("1"));
    EXPECT_EQ(TomoSolver::guardedSampling([] { return true; }, QString()), HXS_NO_PROBLEM);
    // The lambda needs its explicit return type, since a body that just throws would deduce void.
    EXPECT_EQ(TomoSolver::guardedSampling([]() -> bool { throw -100; }, QString()), HXS_OUT_OF_MEMORY);
    // Another integer code is dropped and the run goes on.
    EXPECT_EQ(TomoSolver::guardedSampling([]() -> bool { throw -1; }, QString()), HXS_NO_PROBLEM);
    EXPECT_EQ(TomoSolver::guardedSampling([] { return false; }, QStringLiteral("x")), HXS_INVALID_INPUT);
}
