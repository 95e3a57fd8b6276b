// The fluorescence ART widget maps the loaded images onto the slab's surface view by view: views
// of equal image counts map, views of different counts and a sequence without views are told
// apart.

#include "SlabFixture.h"

#include "widget/QTOMART.h"

#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
    struct View {
        int angle;
        const char* click;
        float value; ///< the flat efficiency of the click's image; 0 for a click not loaded
    };
    struct Case {
        const char* what;
        std::vector<View> views;
        bool mapped;
    };
    const Case cases[] = {
        {"no view: nothing to map", {}, true},
        {"two images of the top view", {{0, "01", 0.2f}, {0, "02", 0.4f}}, true},
        {"a side view of one image against two", {{0, "01", 0.2f}, {0, "02", 0.4f}, {30, "03", 0.3f}}, false},
        {"a side view naming a click not loaded",
         {{0, "01", 0.2f}, {0, "02", 0.4f}, {30, "03", 0.3f}, {30, "09", 0.0f}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
        for (const View& v : c.views) {
            seq.m_mapViews.insert(v.angle, QString::fromLatin1(v.click));
            if (v.value > 0.0f) {
                auto* pClick = new DataClickInfoQTOM;
                pClick->m_pImage = flatImage(100, v.value);
                seq.m_mapClicks.insert(QString::fromLatin1(v.click), pClick);
            }
        }
        ASSERT_EQ(w.mapPhotonDensity(), c.mapped);
        if (c.mapped) {
            // One density per image of a view, the image's efficiency on every vertex it sees.
            const size_t nImages = c.views.empty() ? 0u : 2u;
            ASSERT_EQ(w.m_vMeasuredPhotonDensity.size(), nImages);
            for (size_t i = 0; i < nImages; ++i) {
                const std::vector<float>& v = w.m_vMeasuredPhotonDensity[i];
                const long nSeen = std::count_if(v.begin(), v.end(), [](float f) { return f > 0.0f; });
                EXPECT_GT(nSeen, 100);
                for (float f : v) {
                    if (f > 0.0f) {
                        ASSERT_NEAR(f, c.views[i].value, 1e-5f);
                    }
                }
            }
            if (nImages > 0) {
                EXPECT_EQ(pInfo->m_bNormalizeByTransmission, 1);
            }
        }
        seq.clear();
    }
}
