// The structured-light road on a generated dome: the view module reads the acquisition, crops and
// masks it, and its analysis and reconstruction give the known heights back; the same through
// the phase routines and the equation-line model directly.

#include "HXStructuredLightGenerator.h"
#include "height/ComputeHeight.h"
#include "structuredlight/SLAnalysis.h"
#include "structuredlight/SLModule.h"
#include "structuredlight/SLReconstruction.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/plugin/CSLComposite.h"
#include "hxreconmath/fringe/FringeAnalysis.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using hxacqgen::StructuredLightSpec;

std::unique_ptr<CHXSDataset> generatedView(const QTemporaryDir& oDir, const StructuredLightSpec& oSpec)
{
    const QString strFolder = hxacqgen::writeStructuredLightAcquisition(oDir.path(), oSpec);
    if (strFolder.isEmpty())
        return nullptr;
    auto pDataset = std::make_unique<CHXSDataset>();
    if (pDataset->loadDataset(strFolder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false) != HXS_NO_PROBLEM)
        return nullptr;
    return pDataset;
}

/// Whether (x, y) lies inside the dome's footprint shrunk by \a dBand millimetres.
bool insideBand(const StructuredLightSpec& o, double x, double y, double dBand)
{
    const double a = o.dDomeX - dBand, b = o.dDomeY - dBand;
    return (x / a) * (x / a) + (y / b) * (y / b) < 1.0;
}

struct HeightErrors {
    int nChecked = 0;
    double dMax = 0.0;
    double dP95 = 0.0;
};

HeightErrors compare(const StructuredLightSpec& o, const std::vector<float>& vecVertices)
{
    std::vector<double> vecErrors;
    for (size_t i = 0; i + 2 < vecVertices.size(); i += 3) {
        const double x = vecVertices[i], y = vecVertices[i + 1], z = vecVertices[i + 2];
        // The closed surface's base lies on the stage; the top surface is what was measured.
        if (!insideBand(o, x, y, 2.0) || z <= 0.0)
            continue;
        vecErrors.push_back(std::fabs(z - hxacqgen::domeHeight(o, x, y)));

    }
    HeightErrors e;
    e.nChecked = int(vecErrors.size());
    if (vecErrors.empty())
        return e;
    std::sort(vecErrors.begin(), vecErrors.end());
    e.dMax = vecErrors.back();
    e.dP95 = vecErrors[static_cast<size_t>(0.95 * (vecErrors.size() - 1))];
    return e;
}

/// The height reference the record gives: the dome at the centre of the apex pixel, as the
/// record's list form reads it (single precision).
double recordedReference(const StructuredLightSpec& o)
{
    const double dCentre = 0.5 * hxacqgen::structuredLightPixel(o);
    return double(QString::number(hxacqgen::domeHeight(o, dCentre, dCentre), 'g', 10).toFloat());
}

/// Millimetres of the centre of pixel \a n from the image centre.
double at(const StructuredLightSpec& o, int n)
{
    return (n + 0.5 - o.nSize / 2) * hxacqgen::structuredLightPixel(o);
}

} // namespace

TEST(StructuredLightView, Dome_OriginalSurface_MatchesKnownHeights)
{
    QTemporaryDir oDir;
    const StructuredLightSpec oSpec;
    auto pDataset = generatedView(oDir, oSpec);
    ASSERT_TRUE(pDataset);
    CSLModule oModule;
    SSLAParamsTabData oParams;
    oParams.nMeshStep = 0;
    oParams.nSurfaceType = 0;
    oModule.setSLAParams(oParams);
    ASSERT_TRUE(oModule.loadData(pDataset.get(), true));
    ASSERT_TRUE(oModule.isCropValid());
    EXPECT_EQ(oModule.referenceIndex(), 0);
    EXPECT_EQ(oModule.fovName(), QByteArray("B"));
    EXPECT_DOUBLE_EQ(oModule.frequency(), 0.4);

    oModule.start();
    ASSERT_TRUE(oModule.wait(120000));
    ASSERT_TRUE(oModule.analysisSucceeded());
    EXPECT_EQ(oModule.meshStep(), 2);

    // The height map carries the reference height at the apex, the reference pixel.
    CILImage* pHeights = oModule.heightMap();
    ASSERT_TRUE(pHeights);
    double dApex = 0.0;
    ASSERT_EQ(pHeights->getValue(oSpec.nSize / 2, oSpec.nSize / 2, dApex), 0);
    EXPECT_NEAR(dApex, recordedReference(oSpec), 1e-9);

    const C3DMesh& oMesh = oModule.reconstruction()->mesh();
    ASSERT_GT(oMesh.getNumOfTriangles(), 0u);
    const HeightErrors e = compare(oSpec, oMesh.vertices());
    ASSERT_GT(e.nChecked, 20);
    EXPECT_LE(e.dP95, 0.25);
    EXPECT_LE(e.dMax, 0.6);
}

TEST(StructuredLightView, Dome_PhaseRoutinesAndEquationLine_MatchKnownHeights_WholeTurnsChangeNothing)
{
    QTemporaryDir oDir;
    const StructuredLightSpec oSpec;
    auto pDataset = generatedView(oDir, oSpec);
    ASSERT_TRUE(pDataset);
    const auto transposed = [](CILImage* p) {
        CILImage o(*p);
        o.RotateLeft();
        o.Flip();
        o.ChangeType(HXS_DT_DOUBLE);
        return o;
    };
    CILImage oStructure = transposed(pDataset->getCoreImage(HXS_IMAGE_STRUCTURE));
    CILImage oReference = transposed(pDataset->getCoreImage(HXS_IMAGE_REFERENCE));
    const int W = int(oStructure.getWidth()), H = int(oStructure.getHeight());
    // The mask: the dome's footprint less a few pixels, in the transposed frame.
    std::vector<unsigned char> vecMask(size_t(W) * H, 0);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const double x = at(oSpec, r), y = at(oSpec, c);
            vecMask[size_t(r) * W + c] = insideBand(oSpec, x, y, 0.5) ? 1 : 0;
        }
    std::vector<double> vecPhaseS(size_t(W) * H), vecPhaseR(size_t(W) * H);
    int aStatus[2] = {0, 1};
    ASSERT_EQ(ftp(oSpec.dFrequency, oSpec.dFovCm * 10, 2048, oSpec.nBinning, 0.0,
                  static_cast<const double*>(oStructure.get_data()), vecPhaseS.data(), 0, 0, 0, 1, W, H, 0, aStatus), 0);
    ASSERT_EQ(ftp(oSpec.dFrequency, oSpec.dFovCm * 10, 2048, oSpec.nBinning, 0.0,
                  static_cast<const double*>(oReference.get_data()), vecPhaseR.data(), 0, 0, 0, 1, W, H, 0, aStatus), 0);
    std::vector<unsigned char> vecBytes = vecMask;
    double* pS = slquality(vecPhaseS.data(), W, H, "min_var", vecBytes.data(), 9, 1, nullptr);
    vecBytes = vecMask;
    double* pR = slquality(vecPhaseR.data(), W, H, "min_var", vecBytes.data(), 9, 1, nullptr);
    ASSERT_TRUE(pS && pR);
    const int nRef = ComputeHeight::referenceIndex(W, oSpec.nSize / 2, oSpec.nSize / 2);
    const auto heights = [&](double dAdd) {
        std::vector<double> vecS(pS, pS + size_t(W) * H), vecOut(size_t(W) * H);
        for (double& d : vecS)
            d += dAdd;
        ComputeHeight::computeHeight_eqline(vecS.data(), pR, vecOut.data(), W, H, oSpec.nSize / 2, oSpec.dFovCm * 10,
                                            2048, oSpec.nBinning, oSpec.dFrequency, oSpec.dStage, oSpec.dSeparation,
                                            oSpec.dBigL, -10 * oSpec.dSubjectSizeCm, recordedReference(oSpec), nRef);
        return vecOut;
    };
    const std::vector<double> vecH = heights(0.0);
    const std::vector<double> vecTurned = heights(6.283185307179586 * 3);
    EXPECT_NEAR(vecH[size_t(nRef)], recordedReference(oSpec), 1e-9);
    std::vector<double> vecErrors;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const size_t i = size_t(r) * W + c;
            EXPECT_NEAR(vecTurned[i], vecH[i], 1e-9);
            const double x = at(oSpec, r), y = at(oSpec, c);
            if (insideBand(oSpec, x, y, 2.0))
                vecErrors.push_back(std::fabs(vecH[i] - hxacqgen::domeHeight(oSpec, x, y)));
        }
    std::free(pS);
    std::free(pR);
    ASSERT_FALSE(vecErrors.empty());
    std::sort(vecErrors.begin(), vecErrors.end());
    EXPECT_LE(vecErrors[size_t(0.95 * (vecErrors.size() - 1))], 0.25);
    EXPECT_LE(vecErrors.back(), 0.6);
}

TEST(StructuredLightView, Dome_RoundAndCorrectedSurfaces_FollowTheKnownHeights)
{
    QTemporaryDir oDir;
    const StructuredLightSpec oSpec;
    auto pDataset = generatedView(oDir, oSpec);
    ASSERT_TRUE(pDataset);
    // The upper side of each closed surface against the dome, in its inner half (where the dome
    // is flat enough to be measured from above) and over the whole footprint less the band.
    struct Errors {
        double dInnerP95 = 0.0, dInnerMean = 0.0, dP95 = 0.0, dTop = 0.0;
        int nInner = 0;
    };
    const auto measure = [&](int nType, Errors& e) {
        CSLModule oModule;
        SSLAParamsTabData oParams;
        oParams.nMeshStep = 0;
        oParams.nSurfaceType = nType;
        oModule.setSLAParams(oParams);
        ASSERT_TRUE(oModule.loadData(pDataset.get(), true));
        oModule.start();
        ASSERT_TRUE(oModule.wait(120000));
        ASSERT_TRUE(oModule.analysisSucceeded());
        const C3DMesh& oMesh = oModule.reconstruction()->mesh();
        ASSERT_GT(oMesh.getNumOfTriangles(), 100u);
        const std::vector<float>& vec = oMesh.vertices();
        std::vector<float> vecTop;
        std::vector<double> vecInner;
        double dSum = 0.0;
        for (size_t i = 0; i + 2 < vec.size(); i += 3) {
            const double x = vec[i], y = vec[i + 1], z = vec[i + 2], h = hxacqgen::domeHeight(oSpec, x, y);
            e.dTop = std::max(e.dTop, z);
            if (!(z > 0.5 * h))
                continue;
            vecTop.insert(vecTop.end(), {vec[i], vec[i + 1], vec[i + 2]});
            if (insideBand(oSpec, 2.0 * x, 2.0 * y, 0.0)) {
                vecInner.push_back(std::fabs(z - h));
                dSum += z - h;
            }
        }
        ASSERT_GT(vecInner.size(), 20u);
        std::sort(vecInner.begin(), vecInner.end());
        e.nInner = int(vecInner.size());
        e.dInnerP95 = vecInner[size_t(0.95 * (vecInner.size() - 1))];
        e.dInnerMean = dSum / double(vecInner.size());
        const HeightErrors oAll = compare(oSpec, vecTop);
        ASSERT_GT(oAll.nChecked, 100);
        e.dP95 = oAll.dP95;
    };
    Errors oRound, oCorrected;
    measure(1, oRound);
    measure(2, oCorrected);
    // Round: the apex keeps its height, the smoothed flanks lie a little low, most near the rim.
    EXPECT_NEAR(oRound.dTop, oSpec.dDomeHeight, 0.3);
    EXPECT_LE(oRound.dInnerP95, 0.6);
    EXPECT_LE(oRound.dP95, 2.5);
    // Corrected: the upward-facing vertices are put back on the measured heights, so more of
    // them reach the inner half and they lie closer to the dome.
    EXPECT_GT(oCorrected.nInner, oRound.nInner);
    EXPECT_LE(oCorrected.dInnerP95, 0.45);
    EXPECT_LT(std::fabs(oCorrected.dInnerMean), std::fabs(oRound.dInnerMean));
    EXPECT_LE(oCorrected.dP95, oRound.dP95);
}
