// The fluorescence tomography palette on a generated sequence of full-size images (512 × 512
// pixels, the detector binned by 2): the spots of the records lie under the slab, and a
// reconstruction with each real solver plug-in succeeds with its source near the generated
// fluorophore, as it does on the small images of the other tests.

#include "GeneratedFluoSequence.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cmath>

namespace {

struct SolverCase {
    const char* method;
    bool brightest; ///< position of the brightest voxel, else the intensity-weighted centre
    double tolerance; ///< mm, in x and y; z within twice that
};

} // namespace

TEST(QTOMFullSizeImages, Reconstruct_512PixelImagesWithEachSolver_SpotsUnderTheSlabSourceNearTheFluorophore)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    hxacqgen::FluorescenceTomographySpec oSpec;
    oSpec.nSize = 512;
    hxtest::OpenedSequence oSequence;
    QString strFolder;
    ASSERT_NO_FATAL_FAILURE(fluotest::openGeneratedSequence(oDir.path(), QStringLiteral("QTOMFULL"), oSpec, oSequence, strFolder));

    // The records agree with the detector they name: 512 pixels binned by 2.
    const QList<CHXSDataset*> lstDatasets = oSequence.pSequence->getDatasets();
    ASSERT_EQ(lstDatasets.size(), 9);
    CILImage* pLumin = lstDatasets.first()->getCoreImage(static_cast<tag_eimagetype>(1));
    ASSERT_NE(pLumin, nullptr);
    EXPECT_EQ(pLumin->getWidth(), 512);
    int nBinning = 0;
    ASSERT_EQ(lstDatasets.first()->getClickInfo()->getValue(QStringLiteral("luminescent image"), QStringLiteral("Binning Factor"), &nBinning), 0);
    EXPECT_EQ(nBinning, 2);

    const SolverCase cases[] = {{"NNLS", false, 2.5}, {"ART", true, 2.5}};
    for (const SolverCase& c : cases) {
        SCOPED_TRACE(c.method);
        auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        pPalette->onSequenceAdded(oSequence.pSequence);
        pPalette->onSequenceChanged(oSequence.pSequence);
        // The spots of the first and the middle acquisition, from their records' spot pixels.
        const QMap<int, ImageData>& oImages = pPalette->m_oQTOMAnalysis.m_imageDataMap;
        ASSERT_EQ(oImages.size(), 9);
        EXPECT_NEAR(oImages.value(1).m_fSourceX, -10.0f, 1e-3f);
        EXPECT_NEAR(oImages.value(1).m_fSourceY, -5.0f, 1e-3f);
        EXPECT_NEAR(oImages.value(5).m_fSourceX, 0.0f, 1e-3f);
        EXPECT_NEAR(oImages.value(5).m_fSourceY, 0.0f, 1e-3f);

        const int nMethod = pPalette->m_QTOMmethod->findText(QString::fromLatin1(c.method));
        ASSERT_NE(nMethod, -1);
        pPalette->m_QTOMmethod->setCurrentIndex(nMethod);
        ASSERT_NE(pPalette->currentSolver(), nullptr);
        pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
        DataPreviewToReconParams oParams;
        ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
        EXPECT_EQ(pPalette->statusHint(), QStringLiteral("QTOM reconstruction successful."));

        C3DVolume* pVolume = oSequence.pSequence->get3DVolume();
        ASSERT_NE(pVolume, nullptr);
        ASSERT_FALSE(pVolume->voxels().empty());
        double x = 0, y = 0, z = 0;
        if (c.brightest) {
            const C3DVolume::Voxel* pBest = &pVolume->voxels().front();
            for (const C3DVolume::Voxel& v : pVolume->voxels())
                if (v.intensity > pBest->intensity)
                    pBest = &v;
            x = pBest->x, y = pBest->y, z = pBest->z;
        } else {
            double dTotal = 0;
            for (const C3DVolume::Voxel& v : pVolume->voxels()) {
                if (!(v.intensity > 0.0f))
                    continue;
                x += double(v.x) * v.intensity;
                y += double(v.y) * v.intensity;
                z += double(v.z) * v.intensity;
                dTotal += v.intensity;
            }
            ASSERT_GT(dTotal, 0.0);
            x /= dTotal, y /= dTotal, z /= dTotal;
        }
        EXPECT_NEAR(x, 0.0, c.tolerance);
        EXPECT_NEAR(y, 0.0, c.tolerance);
        EXPECT_NEAR(z, 10.0, 2.0 * c.tolerance);
    }
}
