// Transillumination fluorescence sequences whose pictures also hold the two mirrors' side views:
// the generator's side views carry the top face's light where the program's surface mapping looks
// for it, and a reconstruction in the palette maps all three views of every click and places the
// source near the generated fluorophore.

#include "SequenceFixture.h"
#include "ToolkitTestSupport.h"

#include "HXFluoTomoGenerator.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxtest/ProgramData.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include <QTreeWidget>
#include "hximage/CILImage.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hxrecon3d/solver/ReconstructionBase.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

const QString kFirstClick = QStringLiteral("QTM20250303140500");

/// The view that the program builds for map key \a nKey (0 or ± the mirror angle) of the
/// generated records: orthographic, turned by twice the key, the camera at the galvo distance
/// less 40 mm, the reference plane at the subject's 2 cm.
IA3D::mesh_utils::viewinfo viewOf(const hxacqgen::FluorescenceTomographySpec& oSpec, int nKey)
{
    IA3D::mesh_utils::viewinfo oView;
    oView.orthographic = true;
    oView.angle = 2.0 * nKey * M_PI / 180.0;
    oView.field_of_view = oSpec.dFovCm * 10.0;
    oView.projection_distance = 300.0;
    oView.camera_height = oSpec.oMirrors.dCameraHeight;
    oView.reference_height = 20.0;
    oView.resolution = 960;
    oView.mirror_offset = nKey > 0 ? oSpec.oMirrors.dOffset : nKey < 0 ? -oSpec.oMirrors.dOffset : 0.0;
    return oView;
}

} // namespace

TEST(FluorescenceGeneratorViews, SideViews_MappedBackToTheTopViewsEfficiencyOnTheTopFace)
{
    QTemporaryDir oDir;
    const hxacqgen::FluorescenceTomographySpec oSpec = hxacqgen::withFluorescenceSideViews({});
    ASSERT_EQ(oSpec.nViews, 3);
    const QString strFolder = hxacqgen::writeFluorescenceTomography(oDir.path(), QStringLiteral("Views_SEQ"), oSpec);
    ASSERT_FALSE(strFolder.isEmpty());

    // The records name the views as the palette reads them.
    CHXSDataset oDataset;
    ASSERT_EQ(oDataset.loadDataset(strFolder + QLatin1Char('/') + kFirstClick + QStringLiteral("/ClickInfo.txt"), nullptr, true, false),
              HXS_NO_PROBLEM);
    EXPECT_TRUE(oDataset.isMultiViewDataset());
    EXPECT_TRUE(oDataset.isSideViewMirrorEnabled());
    CPLClickInfo* pRecord = oDataset.getClickInfo();
    float fAngle = 0.0f, fOffset = 0.0f;
    QString strMirror;
    ASSERT_EQ(pRecord->getValue(QStringLiteral("Camera System Info"), QStringLiteral("Mirror angle"), &fAngle), 0);
    ASSERT_EQ(pRecord->getValue(QStringLiteral("Camera System Info"), QStringLiteral("Mirror x-offset"), &fOffset), 0);
    ASSERT_EQ(pRecord->getValue(QStringLiteral("luminescent image"), QStringLiteral("Side View Mirror Enabled"), &strMirror), 0);
    EXPECT_EQ(fAngle, 70.0f);
    EXPECT_EQ(fOffset, 37.0f);
    EXPECT_EQ(strMirror, QStringLiteral("yes"));

    CILImage oImage;
    ASSERT_EQ(oDataset.getCalibratedLuminImage(HXS_UNIT_EFFICIENCY, &oImage, QStringLiteral("QTOM")), 0);
    ASSERT_EQ(oImage.getWidth(), 128);
    oImage.ChangeType(HXS_DT_FLOAT);
    // The reconstruction's input holds the pictures bottom row first.
    oImage.Flip();

    // The surface with the matrices of the three views.
    C3DMesh oSurface(QStringLiteral("surface"));
    ASSERT_TRUE(oSurface.loadFromASCII(QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()));
    CHXSSequenceDataset oSequence;
    ASSERT_TRUE(oSequence.loadRegistrationMatrices(strFolder + QStringLiteral("/surface.xmh")));
    EXPECT_EQ(oSequence.getRegistrationMatrices().keys(), (QList<int>{-70, 0, 70}));

    Recon3DInfo oInfo;
    ASSERT_TRUE(VolumeSurfaceConversion::convert(oSurface, oInfo.m_oMesh));
    oInfo.m_fIndexOfRefraction = 1.4f;
    const size_t nPoints = oInfo.m_oMesh.points.size();
    std::vector<std::vector<float>> top(1, std::vector<float>(nPoints, 0.0f));
    std::vector<CILImage*> lstImages{&oImage};
    IA3D::mesh_utils::viewinfo oTopView = viewOf(oSpec, 0);
    ASSERT_TRUE(GetReconInputFromData::mapNTFPhotonDensitytoSurface(oInfo, top, lstImages, oTopView, 0.0));
    float fPeak = 0.0f;
    for (float f : top[0])
        fPeak = std::max(fPeak, f);
    ASSERT_GT(fPeak, 0.0f);

    // Each mirror shows the top face: the efficiency it maps onto a top-face vertex is the one the
    // top view maps there (the light of both images is scaled alike by the slanted view).
    for (const int nKey : {-70, 70}) {
        SCOPED_TRACE(nKey);
        std::vector<std::vector<float>> side(1, std::vector<float>(nPoints, 0.0f));
        IA3D::mesh_utils::viewinfo oSideView = viewOf(oSpec, nKey);
        ASSERT_TRUE(GetReconInputFromData::mapNTFPhotonDensitytoSurface(oInfo, side, lstImages, oSideView, 0.0));
        int nCompared = 0, nSeenFromTheSide = 0;
        double dWorstNear = 0.0, dWorst = 0.0;
        for (size_t v = 0; v < nPoints; ++v) {
            const auto& P = oInfo.m_oMesh.points[v];
            if (std::fabs(P.z - 20.0) > 1e-3 || !(side[0][v] > 0.0f))
                continue;
            ++nSeenFromTheSide;
            // Off the face's edges (a side pixel there mixes in the dark side face) and where the
            // efficiency is at least a tenth of its peak.
            if (std::fabs(P.x) > 26.0 || std::fabs(P.y) > 16.0 || top[0][v] < 0.1f * fPeak)
                continue;
            ++nCompared;
            const double dError = std::fabs(double(side[0][v]) / double(top[0][v]) - 1.0);
            dWorst = std::max(dWorst, dError);
            // Within 20 mm of the click's spot at (-10, -5) both images hold many counts; farther
            // out the dimmer side pictures round to fewer.
            if (std::hypot(P.x + 10.0, P.y + 5.0) <= 20.0)
                dWorstNear = std::max(dWorstNear, dError);
        }
        EXPECT_GT(nSeenFromTheSide, 200);
        EXPECT_GT(nCompared, 100);
        // A side view shifted by half a pixel misses by more than a tenth where the efficiency
        // changes fastest.
        EXPECT_LT(dWorstNear, 0.05);
        EXPECT_LT(dWorst, 0.1);
    }
}

namespace {

class QTOMThreeViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oDir.isValid());
        // The palette reads its tissue tables from the program's data library.
        ASSERT_TRUE(hxtest::installProgramData());
        m_strFolder = hxacqgen::writeFluorescenceTomography(m_oDir.path(), QStringLiteral("QTOMVIEWS"), m_oSpec);
        ASSERT_FALSE(m_strFolder.isEmpty());
        ASSERT_EQ(m_oSequence.open(m_strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
        hxtest::serveMemberWindows(m_oSequence.pWindow);
        // As File > Import > 3D Surface does: the views' matrices come with the surface.
        C3DMesh oSurface(QStringLiteral("3DMesh"));
        const QString strSurface = m_strFolder + QStringLiteral("/surface.xmh");
        ASSERT_TRUE(oSurface.loadFromASCII(QFile::encodeName(strSurface).constData()));
        m_oSequence.pSequence->update3DMesh(oSurface);
        ASSERT_TRUE(m_oSequence.pSequence->loadRegistrationMatrices(strSurface));
    }

    const hxacqgen::FluorescenceTomographySpec m_oSpec = hxacqgen::withFluorescenceSideViews({});
    QTemporaryDir m_oDir;
    QString m_strFolder;
    hxtest::OpenedSequence m_oSequence;
};

} // namespace

TEST_F(QTOMThreeViews, Reconstruct_AllThreeViewsOfEveryClickMappedSourceNearTheFluorophore)
{
    EXPECT_TRUE(m_oSequence.pSequence->isMultiViewSequence());
    EXPECT_EQ(m_oSequence.pSequence->getRegistrationMatrices().size(), 3);
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(m_oSequence.pSequence);
    pPalette->onSequenceChanged(m_oSequence.pSequence);
    ReconstructionBase* pSolver = pPalette->currentSolver();
    ASSERT_NE(pSolver, nullptr);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));
    // The Results tab's final refinement, as on the 1-view sequence.
    QString strFinalSize;
    for (int i = 0; i < pPalette->m_pQTOMResultsLV->topLevelItemCount(); ++i) {
        if (pPalette->m_pQTOMResultsLV->topLevelItem(i)->text(0) == QStringLiteral("Final voxel size (mm)"))
            strFinalSize = pPalette->m_pQTOMResultsLV->topLevelItem(i)->text(1);
    }
    EXPECT_EQ(strFinalSize, QStringLiteral("1.25"));

    // The run took every click from the top and through both mirrors, with the solver's data
    // range on the top and side views.
    const SelectedSeqInfo& seq = pSolver->m_oSelectedSeqInfo;
    EXPECT_EQ(seq.m_mapViews.uniqueKeys(), (QList<int>{-70, 0, 70}));
    EXPECT_EQ(seq.m_mapViews.size(), 27);
    QComboBox* pRange = nullptr;
    for (QComboBox* pCombo : pSolver->findChildren<QComboBox*>())
        if (pCombo->findText(QStringLiteral("Top+Side view")) >= 0)
            pRange = pCombo;
    ASSERT_NE(pRange, nullptr);
    EXPECT_EQ(pRange->currentText(), QStringLiteral("Top+Side view"));

    // The source: its intensity-weighted centre near the fluorophore at (0, 0, 10) mm.
    C3DVolume* pVolume = m_oSequence.pSequence->get3DVolume();
    ASSERT_NE(pVolume, nullptr);
    double x = 0, y = 0, z = 0, total = 0;
    for (const C3DVolume::Voxel& v : pVolume->voxels()) {
        if (!(v.intensity > 0.0f))
            continue;
        x += double(v.x) * v.intensity;
        y += double(v.y) * v.intensity;
        z += double(v.z) * v.intensity;
        total += v.intensity;
    }
    ASSERT_GT(total, 0.0);
    x /= total;
    y /= total;
    z /= total;
    // The share of the yield within two voxels (2.5 mm) of the strongest voxel.
    const C3DVolume::Voxel* pPeak = nullptr;
    for (const C3DVolume::Voxel& v : pVolume->voxels())
        if (v.intensity > 0.0f && (!pPeak || v.intensity > pPeak->intensity))
            pPeak = &v;
    ASSERT_NE(pPeak, nullptr);
    double dNear = 0.0;
    for (const C3DVolume::Voxel& v : pVolume->voxels())
        if (v.intensity > 0.0f
            && std::hypot(std::hypot(double(v.x - pPeak->x), double(v.y - pPeak->y)), double(v.z - pPeak->z)) <= 2.5 + 1e-3)
            dNear += v.intensity;
    const double dShare = dNear / total;
    std::printf("QTOM three views: centre (%.2f, %.2f, %.2f) mm, %.0f %% of the yield within 2.5 mm of the peak\n", x, y, z,
                100.0 * dShare);
    const double dx = x - m_oSpec.adFluorophore[0], dy = y - m_oSpec.adFluorophore[1], dz = z - m_oSpec.adFluorophore[2];
    EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 1.25) << x << " " << y << " " << z;
    EXPECT_GE(dShare, 0.5);
}

TEST_F(QTOMThreeViews, OneClickRoad_PreviewsMedianFilterGoesWithTheRunSourceNearTheFluorophore)
{
    // As a user runs it: "NTF Efficiency", Reconstruct in one click; the data preview opens with
    // its median filter on and hands its kernel sizes to the run.
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(m_oSequence.pSequence);
    pPalette->onSequenceChanged(m_oSequence.pSequence);
    ASSERT_NE(pPalette->currentSolver(), nullptr);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    pPalette->QTOMTabWidget->setCurrentIndex(0);
    pPalette->onClickRun();
    ASSERT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));
    ASSERT_NE(pPalette->m_pShownRecord, nullptr);
    EXPECT_TRUE(pPalette->m_pShownRecord->m_oInputParams.m_bMedianFilter);
    const QHash<QString, int>& oSizes = pPalette->m_pShownRecord->m_oPreviewParams.m_hashParams;
    EXPECT_EQ(oSizes.size(), 9);
    // The kernel of a picture 128 pixels wide.
    for (auto it = oSizes.cbegin(); it != oSizes.cend(); ++it)
        EXPECT_EQ(it.value(), 5) << it.key().toStdString();

    // The source the result keeps (and saves): its yield-weighted centre near the fluorophore.
    const C3DVolume& oVolume = pPalette->m_pShownRecord->m_oVolume;
    double adCentre[3] = {0.0, 0.0, 0.0}, dTotal = 0.0;
    const C3DVolume::Voxel* pPeak = nullptr;
    for (const C3DVolume::Voxel& v : oVolume.voxels()) {
        if (!(v.intensity > 0.0f))
            continue;
        adCentre[0] += double(v.x) * v.intensity;
        adCentre[1] += double(v.y) * v.intensity;
        adCentre[2] += double(v.z) * v.intensity;
        dTotal += v.intensity;
        if (!pPeak || v.intensity > pPeak->intensity)
            pPeak = &v;
    }
    ASSERT_NE(pPeak, nullptr);
    double dNear = 0.0;
    for (const C3DVolume::Voxel& v : oVolume.voxels())
        if (v.intensity > 0.0f
            && std::hypot(std::hypot(double(v.x - pPeak->x), double(v.y - pPeak->y)), double(v.z - pPeak->z)) <= 2.5 + 1e-3)
            dNear += v.intensity;
    for (double& d : adCentre)
        d /= dTotal;
    std::printf("QTOM three views, one-click road: centre (%.2f, %.2f, %.2f) mm, %.0f %% of the yield within 2.5 mm of the peak\n",
                adCentre[0], adCentre[1], adCentre[2], 100.0 * dNear / dTotal);
    const double dx = adCentre[0] - m_oSpec.adFluorophore[0], dy = adCentre[1] - m_oSpec.adFluorophore[1],
                 dz = adCentre[2] - m_oSpec.adFluorophore[2];
    EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 1.25) << adCentre[0] << " " << adCentre[1] << " " << adCentre[2];
    EXPECT_GE(dNear / dTotal, 0.5);
}
