// Photon-density mapping of the fluorescence NNLS widget: the merge of top and side views, the
// view geometry, and mapPhotonDensity over generated images of the slab's top face.

#include "SlabFixture.h"

#include "mapping/QTOMViewMerge.h"
#include "widget/QTOMNNLS.h"

#include "hxrecon3d/model/SelectedSeqInfo.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(QTOMViewMerge, WeightedMeanOfTheViewsThatSawTheVertex)
{
    // Vertex 0: top 10 (weight 0.9), side 20 (weight 0.3) → 12.5. Vertex 1: only the side.
    // Vertex 2: no view.
    std::vector<std::vector<float>> top{{10.0f, 0.0f, 0.0f}};
    const std::vector<double> topWeight{0.9, 0.8, 0.7};
    const std::vector<std::vector<std::vector<float>>> sides{{{20.0f, 4.0f, 0.0f}}};
    const std::vector<std::vector<double>> sideWeights{{0.3, 0.5, 0.2}};
    qtomMergeViews(top, topWeight, sides, sideWeights);
    EXPECT_FLOAT_EQ(top[0][0], 12.5f);
    EXPECT_FLOAT_EQ(top[0][1], 4.0f);
    EXPECT_EQ(top[0][2], 0.0f);
    // A vertex that faces away from every view (weight 0) ends at 0.
    std::vector<std::vector<float>> edge{{5.0f}};
    qtomMergeViews(edge, {0.0}, {}, {});
    EXPECT_EQ(edge[0][0], 0.0f);
}

TEST(QTOMViewMerge, ViewGeometry_MirrorSideBySign)
{
    const auto plus = qtomView(30, false, 125.0f, 600.0f, 200.0f, 2.0f, 4.0f, 37.0f);
    const auto minus = qtomView(-30, false, 125.0f, 600.0f, 200.0f, 2.0f, 4.0f, 37.0f);
    const auto top = qtomView(0, true, 125.0f, 600.0f, 200.0f, 2.0f, 4.0f, 37.0f);
    EXPECT_NEAR(plus.angle, M_PI / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(plus.mirror_offset, 37.0);
    EXPECT_DOUBLE_EQ(minus.mirror_offset, -37.0);
    EXPECT_DOUBLE_EQ(top.mirror_offset, 37.0);
    EXPECT_DOUBLE_EQ(plus.reference_height, 16.0);
    EXPECT_EQ(plus.resolution, 960u);
    EXPECT_EQ(top.resolution, 1920u);
    EXPECT_FALSE(top.orthographic);

    // Top-view weights of the slab: the top face faces the camera, the bottom face does not.
    const IA3D::mesh m = slab::box(-30, 30, -20, 20, 0, 20, 4.0);
    const std::vector<double> w = qtomViewWeights(m, qtomView(0, false, 100, 0, 1e6, 2.0f, 0, 0), std::cos(70.0 * M_PI / 180.0));
    ASSERT_EQ(w.size(), m.points.size());
    for (size_t k = 0; k < m.points.size(); ++k) {
        const auto& p = m.points[k];
        const bool bTopInner = std::fabs(p.z - 20) < 1e-9 && std::fabs(p.x) < 29 && std::fabs(p.y) < 19;
        if (bTopInner) {
            EXPECT_NEAR(w[k], 1.0, 1e-9);
        }
        if (std::fabs(p.z) < 1e-9) {
            EXPECT_EQ(w[k], 0.0);
        }
    }
}

namespace {

/// A square float image of \a n pixels over \a fovMm, value f(x, y) at pixel centres.
CILImage* image(int n, double fovMm, double (*f)(double, double))
{
    auto* p = new CILImage;
    p->InitWithType(HXS_DT_FLOAT, n, n);
    float* px = static_cast<float*>(p->get_data());
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            px[r * n + c] = float(f((c + 0.5) / n * fovMm - fovMm / 2, (r + 0.5) / n * fovMm - fovMm / 2));
    return p;
}

} // namespace

TEST(QTOMNNLSMapping, MapPhotonDensity_ViewsUnitsAndRefusals)
{
    QTOMNNLS w;
    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(w.m_pReconInfo);
    ASSERT_NE(pInfo, nullptr);
    slab::fill(*pInfo, 4.0);
    w.m_oIAMesh = pInfo->m_oMesh;
    w.m_bWeightApplied = false;
    SelectedSeqInfo& seq = w.m_oSelectedSeqInfo;
    seq.m_fFieldOfView = 100.0f;
    seq.m_fShelfDistance = 1e6f;
    seq.m_fSubjectSize = 2.0f;
    seq.m_iUnit = 3;
    // Two clicks in the top view, one per spot, with a flat efficiency of 0.2 and 0.4.
    for (int i = 0; i < 2; ++i) {
        auto* pClick = new DataClickInfoQTOM;
        pClick->m_pImage = image(100, 100.0, i == 0 ? [](double, double) { return 0.2; } : [](double, double) { return 0.4; });
        seq.m_mapClicks.insert(QStringLiteral("0%1").arg(i + 1), pClick);
        seq.m_mapViews.insert(0, QStringLiteral("0%1").arg(i + 1));
    }
    w.m_mapParameters[QStringLiteral("DataRange")].m_strValue = QStringLiteral("1");
    ASSERT_TRUE(w.mapPhotonDensity());
    EXPECT_EQ(pInfo->m_bNormalizeByTransmission, 1);
    ASSERT_EQ(w.m_vMeasuredPhotonDensity.size(), 2u);
    int nSeen = 0;
    for (size_t k = 0; k < pInfo->m_oMesh.points.size(); ++k) {
        const float v0 = w.m_vMeasuredPhotonDensity[0][k];
        if (v0 > 0.0f) {
            ++nSeen;
            EXPECT_NEAR(v0, 0.2f, 1e-5f);
            EXPECT_NEAR(w.m_vMeasuredPhotonDensity[1][k], 0.4f, 1e-5f);
        }
    }
    EXPECT_GT(nSeen, 100);
    EXPECT_FLOAT_EQ(seq.m_fMirrorXOffset, 37.0f);

    // Side views only, and the sequence has none: the positive-signal error.
    w.m_mapParameters[QStringLiteral("DataRange")].m_strValue = QStringLiteral("2");
    EXPECT_FALSE(w.mapPhotonDensity());

    // Views holding different numbers of images: false.
    auto* pSide = new DataClickInfoQTOM;
    pSide->m_pImage = image(100, 100.0, [](double, double) { return 0.3; });
    seq.m_mapClicks.insert(QStringLiteral("03"), pSide);
    seq.m_mapViews.insert(30, QStringLiteral("03"));
    w.m_mapParameters[QStringLiteral("DataRange")].m_strValue = QStringLiteral("0");
    EXPECT_FALSE(w.mapPhotonDensity());
    seq.clear();
}
