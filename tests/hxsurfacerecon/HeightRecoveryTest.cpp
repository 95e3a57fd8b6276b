// The structured-light road on a generated dome: the view module reads the acquisition, crops and
// masks it, and its analysis and reconstruction give the known heights back; the same through
// the phase routines and the equation-line model directly.

#include "HXStructuredLightGenerator.h"
#include "height/ComputeHeight.h"
#include "structuredlight/SLAnalysis.h"
#include "structuredlight/SLModule.h"
#include "structuredlight/SLReconstruction.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/CSLComposite.h"
#include "hxreconmath/fringe/FringeAnalysis.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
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
    ASSERT_TRUE(hxtoolkit::waitForWorker(oModule, QStringLiteral("Test: the worker"), 120000));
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
    const auto run = [&](int nType, int nSubject, std::vector<float>& vecVertices, std::vector<float>& vecNormals,
                         double& dSpacing) {
        CSLModule oModule;
        SSLAParamsTabData oParams;
        oParams.nMeshStep = 0;
        oParams.nSurfaceType = nType;
        oParams.nSubjectType = nSubject;
        oModule.setSLAParams(oParams);
        ASSERT_TRUE(oModule.loadData(pDataset.get(), true));
        oModule.start();
        ASSERT_TRUE(hxtoolkit::waitForWorker(oModule, QStringLiteral("Test: the worker"), 120000));
        ASSERT_TRUE(oModule.analysisSucceeded());
        const C3DMesh& oMesh = oModule.reconstruction()->mesh();
        ASSERT_GT(oMesh.getNumOfTriangles(), 100u);
        vecVertices = oMesh.vertices();
        vecNormals = oMesh.normals();
        dSpacing = oModule.reconstruction()->spacing();
    };
    // Lying dorsal, a phantom's rim is rounded over two rings of grid cells, a mouse's (the
    // palette's choice when the record names no subject) over four.
    const struct {
        const char* pszName;
        int nSubject;
    } aSubjects[] = {{"phantom", 2}, {"nude mouse", 0}};
    for (const auto& c : aSubjects) {
        SCOPED_TRACE(c.pszName);
        std::vector<float> vecRound, vecRoundNormals, vecCorrected, vecCorrectedNormals;
        double s = 0.0, sCorrected = 0.0;
        run(1, c.nSubject, vecRound, vecRoundNormals, s);
        run(2, c.nSubject, vecCorrected, vecCorrectedNormals, sCorrected);
        if (::testing::Test::HasFatalFailure())
            return;
        // The grid: step 2 (automatic for 512 pixels) x 3 x the 0.244 mm pixel.
        EXPECT_NEAR(s, 2 * 3 * hxacqgen::structuredLightPixel(oSpec), 1e-9);
        ASSERT_EQ(vecRoundNormals.size(), vecRound.size());
        const double dRim = (CSLReconstruction::rimPasses(true, c.nSubject) + 1) * s;

        // Round: heights are whole voxels and each top vertex sits on the first empty voxel,
        // within half a voxel of the measured height; the smoothing lowers the curved flanks by
        // less than a voxel outside the rounded rim. The base reaches the footprint less the rim
        // and at most half a voxel beyond it.
        double dTop = 0.0, dLow = 0.0, dHigh = 0.0, dReachX = 0.0, dReachY = 0.0;
        int nUpper = 0;
        for (size_t i = 0; i + 2 < vecRound.size(); i += 3) {
            const double x = vecRound[i], y = vecRound[i + 1], z = vecRound[i + 2];
            dTop = std::max(dTop, z);
            if (std::fabs(y) < s)
                dReachX = std::max(dReachX, std::fabs(x));
            if (std::fabs(x) < s)
                dReachY = std::max(dReachY, std::fabs(y));
            // The normals point into the body: the upper side's point down.
            if (!(-vecRoundNormals[i + 2] > 0.3) || !insideBand(oSpec, x, y, dRim))
                continue;
            ++nUpper;
            const double e = z - hxacqgen::domeHeight(oSpec, x, y);
            dLow = std::min(dLow, e);
            dHigh = std::max(dHigh, e);
        }
        EXPECT_NEAR(dTop, oSpec.dDomeHeight, 0.5 * s);
        EXPECT_GT(nUpper, 100);
        EXPECT_GE(dLow, -s);
        EXPECT_LE(dHigh, 0.5 * s);
        EXPECT_GE(dReachX, oSpec.dDomeX - dRim);
        EXPECT_LE(dReachX, oSpec.dDomeX + 0.5 * s);
        EXPECT_GE(dReachY, oSpec.dDomeY - dRim);
        EXPECT_LE(dReachY, oSpec.dDomeY + 0.5 * s);

        // Corrected: the same surface, whose vertices that face up are put on the measured
        // heights (within the height map's accuracy, as the Original surface); the underside keeps
        // its heights.
        ASSERT_EQ(vecCorrected.size(), vecRound.size());
        int nMoved = 0, nBase = 0;
        double dMovedError = 0.0;
        for (size_t i = 0; i + 2 < vecRound.size(); i += 3) {
            EXPECT_EQ(vecCorrected[i], vecRound[i]);
            EXPECT_EQ(vecCorrected[i + 1], vecRound[i + 1]);
            // The underside: normals pointing up into the body.
            if (vecRoundNormals[i + 2] > 0.9f) {
                ++nBase;
                EXPECT_EQ(vecCorrected[i + 2], vecRound[i + 2]) << "underside vertex " << i / 3;
            }
            if (vecCorrected[i + 2] == vecRound[i + 2])
                continue;
            ++nMoved;
            dMovedError = std::max(dMovedError, std::fabs(vecCorrected[i + 2]
                                                          - hxacqgen::domeHeight(oSpec, vecCorrected[i], vecCorrected[i + 1])));
        }
        EXPECT_GT(nBase, 100);
        EXPECT_GT(nMoved, 10);
        EXPECT_LE(dMovedError, 0.25);
    }
}

TEST(StructuredLightAnalysis, FlatHeightTest_LooksAtTheWholeMapBeforeTheMask)
{
    // Fringes along the columns; structure and reference alike, so the phase difference is 0
    // everywhere and every height is set by the height reference alone. The subject is one column
    // holding the reference pixel: inside it all heights are the reference height 0, outside it
    // they follow the column unless no offset is needed (subject height 0).
    const int W = 96, H = 32, nColumn = 48;
    CILImage oFringes, oMask;
    ASSERT_TRUE(oFringes.InitWithType(HXS_DT_DOUBLE, W, H));
    ASSERT_TRUE(oMask.InitWithType(HXS_DT_DOUBLE, W, H));
    auto* pFringes = static_cast<double*>(oFringes.get_data());
    auto* pMask = static_cast<double*>(oMask.get_data());
    const double dPixel = 125.0 / 2048.0 * 8.0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            pFringes[y * W + x] = 2000.0 + 1500.0 * std::cos(6.283185307179586 * 0.4 * dPixel * x);
            pMask[y * W + x] = x == nColumn ? 1.0 : 0.0;
        }
    oFringes.RefreshImageStats();
    oMask.RefreshImageStats();
    const struct {
        const char* pszName;
        double dSubjectHeight;
        int nStatus;
    } aCases[] = {
        {"the whole map flat", 0.0, 16},
        {"flat inside the subject only", 5.0, 0},
    };
    for (const auto& c : aCases) {
        CILImage oComposite(oFringes), oReference(oFringes);
        CSLAnalysis oAnalysis(&oComposite, &oReference, &oMask, QStringLiteral("B"));
        oAnalysis.m_dCentreX = 40;
        oAnalysis.m_dCentreY = 16;
        oAnalysis.m_dFov = 125.0;
        oAnalysis.m_dSeparation = 90.8;
        oAnalysis.m_dBinning = 8;
        oAnalysis.m_dCcdPixels = 2048;
        oAnalysis.m_dSubjectHeight = c.dSubjectHeight;
        oAnalysis.m_dStage = 300.0;
        oAnalysis.m_dFrequency = 0.4;
        oAnalysis.m_dFocusLength = 400.0;
        oAnalysis.m_dReferenceHeight = 0.0;
        oAnalysis.m_dReferenceX = nColumn;
        oAnalysis.m_dReferenceY = 16;
        ASSERT_EQ(oAnalysis.generatePhaseImages(), 0) << c.pszName;
        ASSERT_EQ(oAnalysis.generateUnwrappedPhaseImages(), 0) << c.pszName;
        EXPECT_EQ(oAnalysis.generateHeightMapImage(), c.nStatus) << c.pszName;
        if (c.nStatus != 0)
            continue;
        // The map keeps the subject's heights, 0 outside it.
        const auto* pHeights = static_cast<const double*>(oAnalysis.heightMap()->get_data());
        for (int i = 0; i < W * H; ++i)
            ASSERT_NEAR(pHeights[i], 0.0, 1e-9) << c.pszName << " at " << i;
    }
}

namespace {

/// A structured-light analysis of one view of W × H pixels, structure and reference alike (fringes
/// along the rows), its subject mask 1 everywhere, with the parameters of a real view, a single
/// view with its reference pixel in the middle unless the caller changes them.
struct ValidationView {
    static constexpr int W = 32, H = 16;
    CILImage oImage, oMask;
    std::unique_ptr<CILImage> pComposite, pReference;
    std::unique_ptr<CSLAnalysis> pAnalysis;
    ValidationView()
    {
        oImage.InitWithType(HXS_DT_DOUBLE, W, H);
        oMask.InitWithType(HXS_DT_DOUBLE, W, H);
        auto* pImage = static_cast<double*>(oImage.get_data());
        auto* pMask = static_cast<double*>(oMask.get_data());
        for (int i = 0; i < W * H; ++i) {
            pImage[i] = 1000.0 + 500.0 * std::cos(0.7 * (i % W));
            pMask[i] = 1.0;
        }
        oImage.RefreshImageStats();
        oMask.RefreshImageStats();
        pComposite = std::make_unique<CILImage>(oImage);
        pReference = std::make_unique<CILImage>(oImage);
        pAnalysis = std::make_unique<CSLAnalysis>(pComposite.get(), pReference.get(), &oMask, QStringLiteral("B"));
        CSLAnalysis& a = *pAnalysis;
        a.m_dCentreX = W / 2;
        a.m_dCentreY = H / 2;
        a.m_dFov = 125.0;
        a.m_dSeparation = 90.8;
        a.m_dBinning = 8;
        a.m_dCcdPixels = 2048;
        a.m_dSubjectHeight = 5.0;
        a.m_dStage = 300.0;
        a.m_dFrequency = 0.4;
        a.m_dFocusLength = 400.0;
        a.m_dReferenceHeight = 0.0;
        a.m_dReferenceX = W / 2;
        a.m_dReferenceY = H / 2;
    }
};

} // namespace

// A fringe frequency that is not a number above 0 gives no phase on any view. A single view
// takes one of at least 0 at validation, as it takes any, and the profilometry then finds no
// fringes at 0 (nor at an infinite frequency): the run fails there, nothing computed. A multi-view
// view is refused at validation (a frequency that could not be measured, not a number, would
// otherwise give heights that are all not a number, which pass the flat-map test and make an
// empty surface), with the frequency's message and status 19.
TEST(StructuredLightAnalysis, FringeFrequencyZeroOrNotANumber_NoPhaseOnAnyView)
{
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    const double dInfinite = std::numeric_limits<double>::infinity();
    const QString strRefused = QStringLiteral("The known Central frequency is not valid.");
    const QString strNoFringes = QStringLiteral("Fourier transform profilometry (1 of 2) failed.");
    const struct {
        bool bMultiView;
        double dFrequency;
        int nValidation;
        int nPhase;
    } aCases[] = {
        {false, 0.4, 0, 0},   {false, 0.0, 0, 47},  {false, dInfinite, 0, 47}, {false, dNaN, 19, 19},
        {false, -0.4, 19, 19}, {true, 0.4, 0, 0},   {true, 0.0, 19, 19},       {true, dNaN, 19, 19},
        {true, dInfinite, 19, 19},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(std::string(c.bMultiView ? "multi-view" : "single view") + ", frequency " + std::to_string(c.dFrequency));
        hxtest::PostedLogEntries oLog;
        ValidationView oView;
        oView.pAnalysis->m_bMultiView = c.bMultiView;
        oView.pAnalysis->m_dFrequency = c.dFrequency;
        EXPECT_EQ(oView.pAnalysis->validateInputData(), c.nValidation);
        EXPECT_EQ(oLog.count(strRefused, 3), c.nValidation == 0 ? 0 : 1);
        EXPECT_EQ(oView.pAnalysis->generatePhaseImages(), c.nPhase) << "no phase from a frequency that is not above 0";
        EXPECT_EQ(oLog.count(strNoFringes, 1), c.nPhase == 47 ? 1 : 0);
    }
}

// A single view's checks in their order: the focus length, the reference height, the reference
// pixel and then the frequency, each logged as it passes, so that the first parameter that fails
// is the one named. The reference pixel lies in the picture (its last column passes, the width
// does not) and on the subject: outside the subject mask the unwrapping measures no phase, and
// heights anchored there would all be shifted by what was never measured.
TEST(StructuredLightAnalysis, Validation_SingleViewChecksInTheirOrder_TheReferencePixelOnTheSubject)
{
    const QString strFocus = QStringLiteral("Focus length (L) set to: 400");
    const QString strHeight = QStringLiteral("The pixel height set to: 0");
    const QString strPixel = QStringLiteral("Height coordinate set to: 16, 8");
    // The frequency 0.4 as the entry rounds it.
    const QString strFrequency = QStringLiteral("Central frequency set to: 0");
    const struct {
        const char* pszName;
        std::function<void(ValidationView&)> change;
        int nStatus;
        QStringList lstLogged; ///< the entries from the focus length on, type 1 or 3 (error)
    } aCases[] = {
        {"every parameter valid", [](ValidationView&) {}, 0, {strFocus, strHeight, strPixel, strFrequency}},
        {"a negative frequency", [](ValidationView& v) { v.pAnalysis->m_dFrequency = -0.4; }, 19,
         {strFocus, strHeight, strPixel, QStringLiteral("3 The known Central frequency is not valid.")}},
        {"a negative reference height and frequency",
         [](ValidationView& v) {
             v.pAnalysis->m_dReferenceHeight = -1.0;
             v.pAnalysis->m_dFrequency = -0.4;
         },
         19, {strFocus, QStringLiteral("3 The known Height(pixel) is less than zero.")}},
        {"a reference pixel outside the picture and a negative frequency",
         [](ValidationView& v) {
             v.pAnalysis->m_dReferenceX = ValidationView::W;
             v.pAnalysis->m_dFrequency = -0.4;
         },
         19, {strFocus, strHeight, QStringLiteral("3 The height pixel coordinates (X, Y) are not valid.")}},
        {"a reference pixel in the last column", [](ValidationView& v) { v.pAnalysis->m_dReferenceX = ValidationView::W - 1; },
         0, {strFocus, strHeight, QStringLiteral("Height coordinate set to: 31, 8"), strFrequency}},
        {"a reference pixel outside the subject",
         [](ValidationView& v) {
             static_cast<double*>(v.oMask.get_data())[ValidationView::H / 2 * ValidationView::W + ValidationView::W / 2] = 0.0;
         },
         19, {strFocus, strHeight, QStringLiteral("3 The height pixel coordinates (X, Y) are not valid.")}},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        hxtest::PostedLogEntries oLog;
        ValidationView oView;
        c.change(oView);
        EXPECT_EQ(oView.pAnalysis->validateInputData(), c.nStatus);
        QStringList lstLogged;
        bool bFromFocus = false;
        for (const auto& e : oLog.entries()) {
            bFromFocus = bFromFocus || e.second == strFocus;
            if (bFromFocus)
                lstLogged << (e.first == 3 ? QStringLiteral("3 ") + e.second : e.second);
        }
        EXPECT_EQ(lstLogged.join(QLatin1Char('|')).toStdString(), c.lstLogged.join(QLatin1Char('|')).toStdString());
    }
}
