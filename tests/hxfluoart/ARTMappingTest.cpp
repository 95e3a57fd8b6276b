// The fluorescence ART widget maps the loaded images onto the slab's surface view by view: views
// of equal image counts map, views of different counts and a sequence without views are told
// apart.

#include "SlabFixture.h"

#include "widget/QTOMART.h"

#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

namespace {

/// A square float image of \a n pixels over \a fovMm holding \a value everywhere.
CILImage* flatImage(int n, float value)
{
    auto* p = new CILImage;
    p->InitWithType(HXS_DT_FLOAT, n, n);
    float* px = static_cast<float*>(p->get_data());
    for (int i = 0; i < n * n; ++i)
        px[i] = value;
    return p;
}

} // namespace

TEST(QTOMARTMapping, MapPhotonDensity_EqualViewsMapDifferentViewsRefused)
{
    QTOMART w;
    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(w.m_pReconInfo);
    ASSERT_NE(pInfo, nullptr);
    slab::fill(*pInfo, 4.0);
    w.m_oIAMesh = pInfo->m_oMesh;
    SelectedSeqInfo& seq = w.m_oSelectedSeqInfo;
    seq.m_fFieldOfView = 100.0f;
    seq.m_fShelfDistance = 1e6f;
    seq.m_fSubjectSize = 2.0f;
    seq.m_iUnit = 3;

    // No view: nothing to map, an empty measurement.
    ASSERT_TRUE(w.mapPhotonDensity());
    EXPECT_TRUE(w.m_vMeasuredPhotonDensity.empty());

    // Two clicks in the top view, a flat efficiency of 0.2 and 0.4.
    for (int i = 0; i < 2; ++i) {
        auto* pClick = new DataClickInfoQTOM;
        pClick->m_pImage = flatImage(100, i == 0 ? 0.2f : 0.4f);
        seq.m_mapClicks.insert(QStringLiteral("0%1").arg(i + 1), pClick);
        seq.m_mapViews.insert(0, QStringLiteral("0%1").arg(i + 1));
    }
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

    // A second view holding one image against the first view's two: refused.
    auto* pSide = new DataClickInfoQTOM;
    pSide->m_pImage = flatImage(100, 0.3f);
    seq.m_mapClicks.insert(QStringLiteral("03"), pSide);
    seq.m_mapViews.insert(30, QStringLiteral("03"));
    EXPECT_FALSE(w.mapPhotonDensity());

    // A view naming a click the sequence has not loaded counts no image for it.
    seq.m_mapViews.insert(30, QStringLiteral("09"));
    EXPECT_FALSE(w.mapPhotonDensity());
    seq.clear();
}
