// The reconstruction input records, the data-preview record and the plug-in interface defaults.

#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxrecon3d/preview/DataPreviewToReconParams.h"

#include "TestPlugins.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <cmath>

namespace {

// An image whose destruction is counted.
int g_nDeleted = 0;
// The counter goes up once per destroyed image. Since the base destructor is virtual, deletion
// through a CILImage pointer is counted too. The counter is global, so a test has to reset it
// before relying on its value.
class CountedImage : public CILImage {
public:
    ~CountedImage() override { ++g_nDeleted; }
};

} // namespace

TEST(Recon3DInfo, Construction_DefaultsAndInputTypes)
{
    Recon3DInfo info;
    EXPECT_FLOAT_EQ(info.m_fIndexOfRefraction, 1.4f);
    EXPECT_EQ(info.m_fReflectionCoef, 0.0f);
    EXPECT_EQ(info.m_iInputType, 0);
    EXPECT_EQ(info.m_dFieldOfView, 0.0);
    EXPECT_EQ(info.getNumberofImages(), 0);
    // Indexing a missing key inserts a default entry, so these two bare statements are what raise
    // the count to 2.
    info.m_mapWavelengths["620"];
    info.m_mapWavelengths["660"];
    EXPECT_EQ(info.getNumberofImages(), 2);

    Recon3DInfoQTOM qtom;
    EXPECT_EQ(qtom.m_iInputType, 1);
    EXPECT_EQ(qtom.m_bNormalizeByTransmission, 1);
    // For this input type the count follows m_vecImages: a wavelength alone leaves it at 0, and
    // appending one image makes it 1.
    qtom.m_mapWavelengths["620"];
    EXPECT_EQ(qtom.getNumberofImages(), 0);
    qtom.m_vecImages.append(QTOMImageInfo());
    EXPECT_EQ(qtom.getNumberofImages(), 1);
    EXPECT_EQ(Recon3DInfoEPI().m_iInputType, 2);
}

TEST(Recon3DInfo, Integrands_TotalReflectionAboveCriticalAndZeroAtNormal)
{
    const float n = 1.4f;
    // For n = 1.4 this is about 0.796 rad, so the three angles tried below, from about 0.806 to
    // 1.5, all lie between it and π/2.
    const float critical = std::asin(1.0f / n);
    EXPECT_EQ(Recon3DInfo::rj_integrand(0.0f, n), 0.0f);
    EXPECT_EQ(Recon3DInfo::rphi_integrand(0.0f, n), 0.0f);
    for (const float theta : {critical + 0.01f, 1.0f, 1.5f}) {
        const float s = std::sin(theta);
        const float c = std::cos(theta);
        // With total reflection the reflectance is 1, which leaves just the angular weight of each
        // integrand.
        EXPECT_NEAR(Recon3DInfo::rj_integrand(theta, n), 3 * s * c * c, 1e-6f) << theta;
        EXPECT_NEAR(Recon3DInfo::rphi_integrand(theta, n), 2 * s * c, 1e-6f) << theta;
    }
    // Below the critical angle the Fresnel reflectance lies strictly between 0 and 1.
    const float theta = 0.5f;
    // Dividing by the weight 2 sin θ cos θ recovers the reflectance itself. At 0.5 rad it should
    // be near the normal-incidence value (0.4 / 2.4)² ≈ 0.028, well under the bound of 0.2.
    const float r = Recon3DInfo::rphi_integrand(theta, n) / (2 * std::sin(theta) * std::cos(theta));
    EXPECT_GT(r, 0.0f);
    EXPECT_LT(r, 0.2f);
}

TEST(SelectedSeqInfo, Clear_DeletesImagesEmptiesMapsKeepsFlags)
{
    SelectedSeqInfo seq;
    EXPECT_EQ(seq.m_iUnit, 1);
    EXPECT_FLOAT_EQ(seq.m_fReserved, 70.0f);
    seq.m_strName = "seq";
    seq.m_fFieldOfView = 120.0f;
    seq.m_bMedianFilter = true;
    // Other code in this program may have destroyed counted images before, so the count starts
    // again here.
    g_nDeleted = 0;
    for (const char* click : {"1", "2", "3"}) {
        auto* record = new DataClickInfo;
        record->m_pImage = new CountedImage;
        seq.m_mapClicks.insert(click, record);
        seq.m_mapViews.insert(0, click);
    }
    seq.clear();
    // Exactly three means that each record's image was deleted, and none twice.
    EXPECT_EQ(g_nDeleted, 3);
    EXPECT_TRUE(seq.m_mapClicks.isEmpty());
    EXPECT_TRUE(seq.m_mapViews.isEmpty());
    EXPECT_TRUE(seq.m_strName.isEmpty());
    // Measurements and names return to empty values, whereas a processing choice such as the
    // median filter survives clear().
    EXPECT_EQ(seq.m_fFieldOfView, 0.0f);
    EXPECT_TRUE(seq.m_bMedianFilter);
}

TEST(DataPreviewToReconParams, Assignment_ReplacesParamsAndCopiesImages)
{
    DataPreviewToReconParams source;
    source.m_hashParams.insert("1", 1);
    source.m_hashParams.insert("2", 2);
    CILImage mask;
    ASSERT_TRUE(mask.InitWithType(HXS_DT_FLOAT, 4, 4));
    source.m_hashImages.insert(0, mask);

    DataPreviewToReconParams target;
    // This entry must disappear: a merge instead of a replacement would leave three parameters.
    target.m_hashParams.insert("old", 7);
    target = source;
    EXPECT_EQ(target.m_hashParams.size(), 2);
    EXPECT_EQ(target.m_hashParams.value("1"), 1);
    EXPECT_EQ(target.m_hashParams.value("2"), 2);
    // The check has to stop the test on failure, because indexing a missing key below would insert
    // an empty image and then read its pixels.
    ASSERT_TRUE(target.m_hashImages.contains(0));
    // A value copy: changing the source's image leaves the copy alone.
    static_cast<float*>(source.m_hashImages[0].get_data())[0] = 5.0f;
    EXPECT_EQ(static_cast<float*>(target.m_hashImages[0].get_data())[0], 0.0f);

    DataPreviewToReconParams& self = target;
    // Assigning an object to itself must not lose data; an assignment that emptied the target
    // before copying would end with no parameters.
    target = self;
    EXPECT_EQ(target.m_hashParams.size(), 2);
}

TEST(AnalysisAlgorithmPluginBase, Defaults_VisibleNotDefaultNoWidgetAndCastByIid)
{
    BarePlugin plugin;
    EXPECT_TRUE(plugin.defaultVisibilityForPluggin());
    // The base setter has no effect: visibility still reads true after false was set.
    plugin.setDefaultVisibilityforPlugin(false);
    EXPECT_TRUE(plugin.defaultVisibilityForPluggin());
    EXPECT_FALSE(plugin.defaultPluginMethod());
    EXPECT_EQ(plugin.getAnalysisPointer(), nullptr);
    EXPECT_EQ(plugin.parent(), nullptr);
    QObject* root = &plugin;
    // The cast starts from a plain QObject pointer, so it goes through Qt's meta-object data and
    // not through the static type.
    EXPECT_EQ(qobject_cast<AnalysisAlgorithmPluginBase*>(root), &plugin);
    EXPECT_NE(plugin.qt_metacast("com.Brennock.Helvix.AnalysisAlgorithmPluginBase/1.0"), nullptr);
    // No signals or slots of its own.
    EXPECT_EQ(AnalysisAlgorithmPluginBase::staticMetaObject.methodCount(), QObject::staticMetaObject.methodCount());
}

TEST(LinkLines, Recon3d_NeedsItsBasesNotTheLibrariesAboveIt)
{
    // The path is relative to the test executable, so the test depends on the build keeping its
    // libraries in a sibling lib directory.
    const QString path = QCoreApplication::applicationDirPath() + "/../lib/libhxrecon3d.so";
    QProcess readelf;
    // The dynamic section lists direct dependencies. A library that is pulled in through another
    // one does not appear there, which is what lets the second loop check the layering.
    readelf.start("readelf", {"-d", path});
    // This also fails when readelf cannot be started, so the test needs that tool on the machine.
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QString text = QString::fromLocal8Bit(readelf.readAllStandardOutput());
    for (const char* needed : {"libhxcore.so", "libhxtoolkit.so", "libhxmeshvolume.so", "libhxreconmath.so"})
        EXPECT_TRUE(text.contains(needed)) << needed;
    for (const char* absent : {"libhxanalysis.so", "libhxnnls.so", "libtsnnls.so"})
        EXPECT_FALSE(text.contains(absent)) << absent;
}
