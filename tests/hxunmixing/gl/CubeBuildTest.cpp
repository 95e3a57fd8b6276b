// buildImageCube on generated sequences against a plain build of the same cube: each image of the
// click list calibrated into the engine's unit as a copy, in floating point, brought to the cube's
// binning, and read pixel by pixel (through the mask) into its row and column. The engine's cube
// must hold the same bits, over masks, binning mixes, odd sizes, layers of spots, floating-point
// working images with negative and undefined pixels, the restart at a lower unit and a rebuild
// into the cube's own storage. The first build of a shape fills storage that was never zeroed,
// so a build that fails part-way must leave no cube behind.

#include "UnmixingFixture.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hximage/ILRuntime.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace hxunmixtest;

namespace {

/// The cube as the plain build gives it, or an empty matrix (with a failure recorded).
VTNT::Matrix<double> plainCube(CHXSSpumVyre* pEngine, CHXSSequenceDataset* pSequence)
{
    const int n = pEngine->m_lstSelected.size();
    const int N = pEngine->m_vClickList.size();
    const int W = pEngine->m_nImageWidth;
    const int H = pEngine->m_nImageHeight;
    std::vector<int> vPixels = pEngine->m_vMaskPixels;
    std::sort(vPixels.begin(), vPixels.end());
    if (vPixels.empty())
        for (int p = 0; p < W * H; ++p)
            vPixels.push_back(p);
    const long P = static_cast<long>(vPixels.size());
    if (n == 0 || N % n != 0) {
        ADD_FAILURE() << "no selection";
        return {};
    }
    VTNT::Matrix<double> oCube(N / n * P, n);
    for (int i = 0; i < N; ++i) {
        CHXSDataset* pDataset = pSequence->getDataset(pEngine->m_vClickList.at(i));
        CILImage oImage;
        if (!pDataset
            || pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(pEngine->m_eUnit), &oImage,
                                                 QStringLiteral("test"))
                   != 0) {
            ADD_FAILURE() << "slice " << i << " did not calibrate";
            return {};
        }
        oImage.ChangeType(HXS_DT_FLOAT);
        if (oImage.getWidth() != W || oImage.getHeight() != H) {
            CILImage oRebinned;
            if (pEngine->m_eUnit != 0 || oImage.changeBinning(pEngine->m_nBinning, oRebinned) != 0) {
                ADD_FAILURE() << "slice " << i << " could not be rebinned";
                return {};
            }
            oImage = oRebinned;
            oImage.ChangeType(HXS_DT_FLOAT);
        }
        if (oImage.getWidth() != W || oImage.getHeight() != H || oImage.getDataType() != HXS_DT_FLOAT) {
            ADD_FAILURE() << "slice " << i << " has the wrong size";
            return {};
        }
        const float* pValues = static_cast<const float*>(oImage.get_data());
        for (long k = 0; k < P; ++k) {
            const float v = pValues[vPixels[static_cast<std::size_t>(k)]];
            oCube[(i / n) * P + k][i % n] = v > 0.0f ? static_cast<double>(v) : 0.0;
        }
    }
    return oCube;
}

/// The first element where the two cubes differ in their bits, or "" when they are the same.
std::string firstDifference(const VTNT::Matrix<double>& A, const VTNT::Matrix<double>& B)
{
    if (A.num_rows() != B.num_rows() || A.num_cols() != B.num_cols())
        return "shape " + std::to_string(A.num_rows()) + "x" + std::to_string(A.num_cols()) + " against "
               + std::to_string(B.num_rows()) + "x" + std::to_string(B.num_cols());
    for (long r = 0; r < A.num_rows(); ++r)
        for (long c = 0; c < A.num_cols(); ++c)
            if (std::memcmp(&A[r][c], &B[r][c], sizeof(double)) != 0)
                return "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + std::to_string(A[r][c])
                       + " against " + std::to_string(B[r][c]);
    return {};
}

/// Gives every working image of the sequence in floating point, with a negative, an undefined and
/// an infinite pixel in each (the cube takes the first two as 0).
void floatWorkingImages(CHXSSequenceDataset* pSequence, int nSize)
{
    for (int d = 0; d < pSequence->getDatasetCount(); ++d) {
        CHXSDataset* pDataset = pSequence->getDataset(d);
        CILImage* pWorking = pDataset ? pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT) : nullptr;
        ASSERT_TRUE(pWorking);
        ASSERT_TRUE(pWorking->ChangeType(HXS_DT_FLOAT));
        float* p = static_cast<float*>(pWorking->get_data());
        p[d % nSize] = -12.5f;
        p[nSize + d % nSize] = std::numeric_limits<float>::quiet_NaN();
        p[2 * nSize + 1] = std::numeric_limits<float>::infinity();
        p[3 * nSize + 2] = 0.25f + static_cast<float>(d);
    }
}

struct CubeCase {
    const char* pszName;
    int nSize;
    QList<int> lstBinnings;
    int nSpots;
    bool bMask;
    bool bFloat;
    int nChannels = 20;
};

hxacqgen::SpectralSpec specOf(const CubeCase& c)
{
    hxacqgen::SpectralSpec oSpec;
    oSpec.strName = QStringLiteral("Cube");
    oSpec.nSize = c.nSize;
    oSpec.lstBinnings = c.lstBinnings;
    oSpec.nSpots = c.nSpots;
    oSpec.nChannels = c.nChannels;
    // Records without the camera's calibration: the build falls back from the physical units to
    // counts, the path whose bits these cases compare.
    oSpec.bCameraCalibration = false;
    return oSpec;
}

/// The engine of an opened case, ready to build: its working images in floating point where
/// the case asks, and under the subject's mask where it asks for one.
void prepareEngine(const CubeCase& c, OpenedSpectral& oData)
{
    const hxacqgen::SpectralSpec& oSpec = oData.spec();
    if (c.bFloat)
        floatWorkingImages(oData.sequence(), c.nSize);
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    if (c.bMask) {
        // The subject at the analysis binning, in a scrambled order (the cube sorts it).
        const int nBinning = c.lstBinnings.isEmpty() ? 1 : 2;
        const int nSide = c.nSize / nBinning;
        std::vector<int> vMask;
        for (int y = nSide - 1; y >= 0; --y)
            for (int x = 0; x < nSide; ++x)
                if (hxacqgen::spectralSubject(oSpec, x * nBinning, y * nBinning))
                    vMask.push_back(y * nSide + x);
        ASSERT_FALSE(vMask.empty());
        pEngine->m_vMaskPixels = vMask;
    }
}

} // namespace

TEST(CubeBuild, EngineCubeHoldsThePlainBuildBitForBit)
{
    const QList<int> lstMixed{1, 2, 2, 1, 2, 1, 2, 2, 1, 2, 1, 2, 2, 1, 2, 1, 2, 2, 1, 2};
    const CubeCase aCases[] = {
        {"counts at one binning", 48, {}, 0, false, false},
        {"odd size", 37, {}, 0, false, false},
        {"subject mask", 48, {}, 0, true, false},
        {"binning mix", 48, lstMixed, 0, false, false},
        {"binning mix under a mask", 48, lstMixed, 0, true, false},
        {"two spots, two layers", 24, {}, 2, false, false},
        {"float working images", 33, {}, 0, false, true},
        {"float working images under a mask", 32, {}, 0, true, true},
    };
    for (const CubeCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        OpenedSpectral oData(specOf(c));
        ASSERT_TRUE(oData.ok());
        ASSERT_NO_FATAL_FAILURE(prepareEngine(c, oData));
        CHXSSpumVyre* pEngine = oData.engine();
        pEngine->m_bCubeValid = false;
        ASSERT_TRUE(pEngine->buildImageCube());
        const CImageCube& oCube = pEngine->m_oImageCube;
        ASSERT_TRUE(oCube.m_bValid);
        EXPECT_EQ(oCube.m_bMasked, c.bMask);
        EXPECT_EQ(oCube.m_nLayers, c.nSpots >= 2 ? c.nSpots : 1);
        EXPECT_EQ(pEngine->m_nBinning, c.lstBinnings.isEmpty() ? 1 : 2);
        // A fluorescent sequence asks for a physical unit first; the records carry no calibration
        // coefficient, so the first image refuses it and the build starts again in a lower unit
        // until it reaches counts.
        EXPECT_TRUE(oData.sequence()->isFluorescentSequence());
        EXPECT_EQ(pEngine->m_eUnit, 0);
        const VTNT::Matrix<double> oPlain = plainCube(pEngine, oData.sequence());
        ASSERT_GT(oPlain.num_rows(), 0);
        EXPECT_EQ(firstDifference(oCube.m_oData, oPlain), "");
        if (c.bFloat && !c.bMask) {
            EXPECT_EQ(oCube.m_oData[2 * c.nSize + 1][0], std::numeric_limits<double>::infinity())
                << "an infinite pixel stays infinite";
        }
        // A rebuild into the storage the cube keeps gives the same bits again.
        const double* pStorage = oCube.m_oData.data();
        for (long r = 0; r < oCube.m_oData.num_rows(); ++r)
            std::fill(pEngine->m_oImageCube.m_oData[r], pEngine->m_oImageCube.m_oData[r] + oCube.m_nSlices, -1.0);
        pEngine->m_bCubeValid = false;
        ASSERT_TRUE(pEngine->buildImageCube());
        EXPECT_EQ(oCube.m_oData.data(), pStorage) << "the same shape keeps its storage";
        EXPECT_EQ(firstDifference(oCube.m_oData, oPlain), "");
    }
}

TEST(CubeBuild, BuildFailingInTheSecondLayerLeavesNoCube)
{
    hxacqgen::SpectralSpec oSpec;
    oSpec.strName = QStringLiteral("Cube");
    oSpec.nSize = 24;
    oSpec.nSpots = 2;
    OpenedSpectral oData(oSpec);
    ASSERT_TRUE(oData.ok());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_TRUE(pEngine->buildDatasetInfo());
    pEngine->m_bCubeValid = false;
    ASSERT_TRUE(pEngine->buildImageCube());
    ASSERT_EQ(pEngine->m_oImageCube.m_nLayers, 2);
    // The last image of the second layer now names a click the sequence does not hold: the first
    // layer is filled into fresh storage, then the build fails.
    const QString strLast = pEngine->m_vClickList.last();
    ASSERT_TRUE(pEngine->m_mapDataInfo.contains(strLast));
    pEngine->m_mapDataInfo.insert(QStringLiteral("NoSuchClick"), pEngine->m_mapDataInfo.take(strLast));
    pEngine->m_oImageCube.freeCube();
    pEngine->m_bCubeValid = false;
    EXPECT_FALSE(pEngine->buildImageCube());
    EXPECT_EQ(pEngine->m_vClickList.last(), QStringLiteral("NoSuchClick"));
    const CImageCube& oCube = pEngine->m_oImageCube;
    EXPECT_FALSE(oCube.m_bValid);
    EXPECT_EQ(oCube.m_oData.num_rows(), 0);
    EXPECT_EQ(oCube.m_oData.num_cols(), 0);
    EXPECT_EQ(oCube.m_nLayers, 0);
    EXPECT_FALSE(pEngine->m_bCubeValid);
}

TEST(CubeBuild, EveryThreadCountAndEitherKernelGiveThePlainCube)
{
    // Odd sizes leave pixels past the last four of a block, 7 and 5 channels slices past the last
    // four, and two spots put the second layer at an offset the wide stores are not aligned to.
    const CubeCase aCases[] = {
        {"counts, 7 channels, odd size", 37, {}, 0, false, false, 7},
        {"floats, 7 channels, odd size", 37, {}, 0, false, true, 7},
        {"floats, 20 channels", 33, {}, 0, false, true, 20},
        {"counts, 5 channels, two spots", 23, {}, 2, false, false, 5},
        {"counts under a mask", 37, {}, 0, true, false, 7},
    };
    struct RestoreRuntime {
        ~RestoreRuntime()
        {
            ILRuntime::setThreadLimit(0);
            ILRuntime::setWideVectorsAllowed(true);
        }
    } oRestore;
    for (const CubeCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        OpenedSpectral oData(specOf(c));
        ASSERT_TRUE(oData.ok());
        ASSERT_NO_FATAL_FAILURE(prepareEngine(c, oData));
        CHXSSpumVyre* pEngine = oData.engine();
        ILRuntime::setThreadLimit(1);
        ILRuntime::setWideVectorsAllowed(false);
        pEngine->m_bCubeValid = false;
        ASSERT_TRUE(pEngine->buildImageCube());
        EXPECT_EQ(pEngine->m_oImageCube.m_nSlices, c.nChannels);
        EXPECT_EQ(pEngine->m_oImageCube.m_nLayers, c.nSpots >= 2 ? c.nSpots : 1);
        const VTNT::Matrix<double> oPlain = plainCube(pEngine, oData.sequence());
        ASSERT_GT(oPlain.num_rows(), 0);
        // The comparison sees a cube moved by one element.
        VTNT::Matrix<double> oShifted = oPlain.copy();
        std::memmove(oShifted.data() + 1, oShifted.data(),
                     (static_cast<std::size_t>(oShifted.num_rows() * oShifted.num_cols()) - 1) * sizeof(double));
        EXPECT_NE(firstDifference(oShifted, oPlain), "");
        for (int nThreads : {1, 2, 3, 0})
            for (bool bWide : {false, true}) {
                SCOPED_TRACE(std::to_string(nThreads) + (bWide ? " threads, wide" : " threads, plain"));
                ILRuntime::setThreadLimit(nThreads);
                ILRuntime::setWideVectorsAllowed(bWide);
                // A first build into new storage, then a rebuild into the storage it keeps.
                pEngine->m_oImageCube.freeCube();
                pEngine->m_bCubeValid = false;
                ASSERT_TRUE(pEngine->buildImageCube());
                EXPECT_EQ(firstDifference(pEngine->m_oImageCube.m_oData, oPlain), "");
                VTNT::Matrix<double>& oCubeData = pEngine->m_oImageCube.m_oData;
                std::fill(oCubeData.data(), oCubeData.data() + oCubeData.num_rows() * oCubeData.num_cols(), -1.0);
                pEngine->m_bCubeValid = false;
                ASSERT_TRUE(pEngine->buildImageCube());
                EXPECT_EQ(firstDifference(pEngine->m_oImageCube.m_oData, oPlain), "");
            }
    }
}
