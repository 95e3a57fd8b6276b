// The images the fluorescence analysis hands to the solver (`CQTOMAnalysis::loadImages`) on a
// generated sequence: in every unit, with and without the measurement weights, a median filter
// and a drawn mask, each loaded image equals the dataset's own calibration of its acquisition
// (flipped, filtered by the image library's median where asked) to 1e-5 relative wherever the
// masks keep it, and the masks keep the slab's top; the weights' count images are the dataset's
// counts and counts ÷ efficiency. The dataset's NTF efficiency with a median-filter size set (as the
// data preview and the analysis set it around one calibration) divides by the median-filtered
// reference.

#include "GeneratedFluoSequence.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtest/PostedLogEntries.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>

#include <cmath>

namespace {

/// The dataset's calibration of its fluorescence image in \a nUnit as floats, in the solver's
/// row order (flipped), median-filtered when \a nMedian > 0: in efficiency by the dataset while it
/// calibrates (its size set for that one calibration), in the other units by the image library.
CILImage calibrated(CHXSDataset* pDataset, int nUnit, int nMedian = 0)
{
    CILImage oImage;
    if (nUnit == 3)
        pDataset->setNTFMedianFilterSize(nMedian);
    EXPECT_EQ(pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(nUnit), &oImage, QStringLiteral("QTOM")), 0);
    pDataset->setNTFMedianFilterSize(0);
    oImage.ChangeType(HXS_DT_FLOAT);
    if (nMedian > 0 && nUnit != 3) {
        EXPECT_EQ(oImage.medianFilter(nMedian), 0);
    }
    oImage.Flip();
    return oImage;
}

const float* floats(const CILImage& oImage)
{
    return static_cast<const float*>(oImage.get_data());
}

bool near(float fGot, float fWant)
{
    return std::fabs(double(fGot) - double(fWant)) <= 1e-5 * std::fabs(double(fWant));
}

class QTOMLoadedImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oDir.isValid());
        ASSERT_NO_FATAL_FAILURE(fluotest::openGeneratedSequence(m_oDir.path(), QStringLiteral("QTOMLOAD"),
                                                                hxacqgen::FluorescenceTomographySpec(), m_oSequence,
                                                                m_strFolder));
        m_pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
        m_pPalette->onSequenceAdded(m_oSequence.pSequence);
        m_pPalette->onSequenceChanged(m_oSequence.pSequence);
        ASSERT_NE(m_pPalette->currentSolver(), nullptr);
        // A run sets the analysis up as the palette does (the solver, the chosen images and
        // their dynamic ranges).
        m_pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
        DataPreviewToReconParams oNone;
        ASSERT_TRUE(m_pPalette->runReconstructionNow(oNone)) << m_pPalette->statusHint().toStdString();
    }

    CHXSDataset* dataset(const QString& strClick) const
    {
        for (CHXSDataset* p : m_oSequence.pSequence->getDatasets())
            if (p->getClickNumber() == strClick)
                return p;
        return nullptr;
    }

    QTemporaryDir m_oDir;
    QString m_strFolder;
    hxtest::OpenedSequence m_oSequence;
    std::unique_ptr<CHXSQTOMPalette> m_pPalette;
};

} // namespace

TEST_F(QTOMLoadedImages, LoadImages_EachUnitWeightMedianAndMask_EqualsTheDatasetsCalibrationWhereKept)
{
    struct Case {
        const char* name;
        int unit;     ///< 3 NTF efficiency, 1 radiance
        bool counts; ///< the solver widget takes the two count images of each click
        int median;   ///< the preview's median size for every image
        bool drawnMask;
    };
    const Case cases[] = {
        {"NTF efficiency", 3, false, 0, false},
        {"radiance", 1, false, 0, false},
        {"NTF efficiency with weights", 3, true, 0, false},
        {"radiance with weights", 1, true, 0, false},
        {"NTF efficiency, median 3 and a drawn mask", 3, false, 3, true},
        {"radiance, median 3, weights and a drawn mask", 1, true, 3, true},
    };
    ReconstructionBase* pSolver = m_pPalette->currentSolver();
    auto* pInput = dynamic_cast<Recon3DInfoQTOM*>(pSolver->m_pReconInfo);
    ASSERT_NE(pInput, nullptr);
    CQTOMAnalysis& oAnalysis = m_pPalette->m_oQTOMAnalysis;
    const QString strTissue = m_pPalette->m_pTissuePropsCB->currentText();
    const QString strSpectrum = m_pPalette->m_pSourceModelCB->currentText() + QStringLiteral("Em");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectedSeqInfo& oSeq = pSolver->m_oSelectedSeqInfo;
        oSeq.m_iUnit = c.unit;
        // The count images follow the widget's own flag, not its measurement weights (left on).
        pSolver->m_bUseCountImages = c.counts;
        // The drawn mask keeps the right half of the picture (stored rows, before the flip).
        CILImage oDrawn;
        DataPreviewToReconParams oParams;
        if (c.median > 0) {
            for (CHXSDataset* pDataset : m_oSequence.pSequence->getDatasets())
                oParams.m_hashParams.insert(pDataset->getClickNumber(), c.median);
        }
        if (c.drawnMask) {
            oDrawn = *m_oSequence.pSequence->getDatasets().first()->getCoreImage(static_cast<tag_eimagetype>(0));
            oDrawn.ChangeType(HXS_DT_UINT8);
            auto* pBytes = static_cast<unsigned char*>(oDrawn.get_data());
            for (long y = 0; y < oDrawn.getHeight(); ++y)
                for (long x = 0; x < oDrawn.getWidth(); ++x)
                    pBytes[y * oDrawn.getWidth() + x] = x >= oDrawn.getWidth() / 2 ? 1 : 0;
            oParams.m_hashImages.insert(0, oDrawn);
        }
        oAnalysis.setParamsFromDatapreview(&oParams);
        ASSERT_TRUE(oAnalysis.loadImages(*pInput, oSeq, m_pPalette->m_oRunMatrices, strTissue, strSpectrum));
        ASSERT_EQ(oSeq.m_mapClicks.size(), 9);

        for (auto it = oSeq.m_mapClicks.cbegin(); it != oSeq.m_mapClicks.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            CHXSDataset* pDataset = dataset(it.key());
            ASSERT_NE(pDataset, nullptr);
            auto* pClick = dynamic_cast<DataClickInfoQTOM*>(it.value());
            ASSERT_NE(pClick, nullptr);
            ASSERT_NE(pClick->m_pImage, nullptr);
            const CILImage oWant = calibrated(pDataset, c.unit, c.median);
            const CILImage& oGot = *pClick->m_pImage;
            ASSERT_EQ(oGot.getDataType(), HXS_DT_FLOAT);
            ASSERT_EQ(oGot.getWidth(), oWant.getWidth());
            ASSERT_EQ(oGot.getHeight(), oWant.getHeight());
            // The slab's top in the photograph (flipped as the loaded image is).
            CILImage oPhoto = *pDataset->getCoreImage(static_cast<tag_eimagetype>(0));
            oPhoto.ChangeType(HXS_DT_FLOAT);
            oPhoto.Flip();
            const long W = oGot.getWidth(), nPixels = W * oGot.getHeight();
            long nKept = 0, nSlab = 0, nDiffering = 0, nMaskedKept = 0;
            for (long i = 0; i < nPixels; ++i) {
                const bool bSlab = floats(oPhoto)[i] > 1000.0f;
                // The drawn mask's right half, seen in flipped rows: the same columns.
                const bool bDrawn = !c.drawnMask || i % W >= W / 2;
                nSlab += bSlab && bDrawn ? 1 : 0;
                if (floats(oGot)[i] == 0.0f)
                    continue;
                ++nKept;
                nMaskedKept += bDrawn ? 0 : 1;
                nDiffering += near(floats(oGot)[i], floats(oWant)[i]) ? 0 : 1;
            }
            EXPECT_EQ(nDiffering, 0) << "of " << nKept << " kept pixels";
            EXPECT_EQ(nMaskedKept, 0) << "pixels kept outside the drawn mask";
            // The cuts keep a good part of the slab's top: its faint corners may fall below the
            // minimum radiance (the spot's light, drawn with the solver's kernels, falls off to
            // them), and its edge goes with the photograph's erosion.
            ASSERT_GT(nSlab, 0);
            EXPECT_GT(nKept, nSlab * 2 / 5) << "kept " << nKept << " of " << nSlab << " slab pixels";

            if (!c.counts) {
                EXPECT_EQ(pClick->m_pOwnedImage, nullptr);
                continue;
            }
            ASSERT_NE(pClick->m_pOwnedImage, nullptr);
            ASSERT_NE(pClick->m_pTransmissionImage, nullptr);
            const CILImage oCounts = calibrated(pDataset, 0);
            const CILImage oEfficiency = calibrated(pDataset, 3);
            const CILImage& oGotCounts = *pClick->m_pOwnedImage;
            const CILImage& oGotTransmission = *pClick->m_pTransmissionImage;
            ASSERT_EQ(oGotCounts.getWidth() * oGotCounts.getHeight(), nPixels);
            ASSERT_EQ(oGotTransmission.getWidth() * oGotTransmission.getHeight(), nPixels);
            long nCountsDiffering = 0, nTransmissionDiffering = 0, nCompared = 0;
            for (long i = 0; i < nPixels; ++i) {
                nCountsDiffering += near(floats(oGotCounts)[i], floats(oCounts)[i]) ? 0 : 1;
                if (floats(oEfficiency)[i] == 0.0f)
                    continue;
                ++nCompared;
                nTransmissionDiffering +=
                    near(floats(oGotTransmission)[i], floats(oCounts)[i] / floats(oEfficiency)[i]) ? 0 : 1;
            }
            EXPECT_EQ(nCountsDiffering, 0);
            EXPECT_EQ(nTransmissionDiffering, 0) << "of " << nCompared;
            EXPECT_GT(nCompared, nSlab / 2);
        }
    }
}

TEST_F(QTOMLoadedImages, WeightSwitch_PreviewRangesFollowIt_CountImagesAreMadeEitherWay)
{
    // The solver's "Apply Weight:" box decides the preview: with weights the data preview shows
    // every value down to a thousandth of each picture's peak; without, it keeps each picture's
    // own range. A solver without the switch (ART) counts as applying them. The input carries
    // the count images of each click either way: every solver widget asks for them.
    struct Case {
        const char* name;
        const char* method;
        int box; ///< the box's state, -1 for a solver without one
        bool weights;
    };
    const Case cases[] = {
        {"NNLS, weights off", "NNLS", Qt::Unchecked, false},
        {"NNLS, weights on", "NNLS", Qt::Checked, true},
        {"ART", "ART", -1, true},
    };
    CQTOMAnalysis& oAnalysis = m_pPalette->m_oQTOMAnalysis;
    const QString strTissue = m_pPalette->m_pTissuePropsCB->currentText();
    const QString strSpectrum = m_pPalette->m_pSourceModelCB->currentText() + QStringLiteral("Em");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pPalette->UpdateReconMethod(QLatin1String(c.method));
        ReconstructionBase* pSolver = m_pPalette->currentSolver();
        ASSERT_NE(pSolver, nullptr);
        ASSERT_EQ(pSolver->m_strMethodName, QLatin1String(c.method));
        if (c.box >= 0) {
            auto* pBox = pSolver->findChild<QCheckBox*>(QStringLiteral("WeightIsAppliedToRecon"));
            ASSERT_NE(pBox, nullptr);
            pBox->setCheckState(static_cast<Qt::CheckState>(c.box));
        }
        // The preview's ranges, as the images go to an opened data preview.
        m_pPalette->sendSelectedWaveToInterface();
        EXPECT_EQ(pSolver->m_lstDynamicRanges, c.weights ? QList<float>(QVector<float>(9, 1000.0f).toList()) : QList<float>());
        // The input's count images.
        auto* pInput = dynamic_cast<Recon3DInfoQTOM*>(pSolver->m_pReconInfo);
        ASSERT_NE(pInput, nullptr);
        DataPreviewToReconParams oParams;
        oAnalysis.setParamsFromDatapreview(&oParams);
        ASSERT_TRUE(oAnalysis.loadImages(*pInput, pSolver->m_oSelectedSeqInfo, m_pPalette->m_oRunMatrices, strTissue, strSpectrum));
        EXPECT_TRUE(oAnalysis.m_bUseCountImages);
        for (DataClickInfo* pInfo : pSolver->m_oSelectedSeqInfo.m_mapClicks) {
            auto* pClick = dynamic_cast<DataClickInfoQTOM*>(pInfo);
            ASSERT_NE(pClick, nullptr);
            EXPECT_NE(pClick->m_pOwnedImage, nullptr);
            EXPECT_NE(pClick->m_pTransmissionImage, nullptr);
        }
    }
}

TEST_F(QTOMLoadedImages, LoadImages_AnAcquisitionThatCannotBeCalibrated_IsPassedOverAndTheInputGoesOn)
{
    // An acquisition whose fluorescence image cannot be calibrated (here its working image is
    // empty, as after an unreadable file) has neither its image nor its count images: it keeps a
    // record without pictures and the input of the other acquisitions is made, in every unit and
    // with or without the count images; no memory failure is reported.
    struct Case {
        const char* name;
        int unit;
        bool counts;
    };
    const Case cases[] = {
        {"NTF efficiency with count images", 3, true},
        {"radiance with count images", 1, true},
        {"NTF efficiency", 3, false},
    };
    hxtest::PostedLogEntries oLog;
    // The tissue tables are read from the log's program-data folder.
    ASSERT_TRUE(hxtest::installProgramData());
    CHXSDataset* pBroken = m_oSequence.pSequence->getDatasets().at(4);
    CILImage* pWorking = pBroken->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    ASSERT_NE(pWorking, nullptr);
    *pWorking = CILImage();
    CILImage oProbe;
    ASSERT_NE(pBroken->getCalibratedLuminImage(static_cast<tag_edisplayunit>(0), &oProbe, QStringLiteral("QTOM")), 0);

    ReconstructionBase* pSolver = m_pPalette->currentSolver();
    auto* pInput = dynamic_cast<Recon3DInfoQTOM*>(pSolver->m_pReconInfo);
    ASSERT_NE(pInput, nullptr);
    CQTOMAnalysis& oAnalysis = m_pPalette->m_oQTOMAnalysis;
    const QString strTissue = m_pPalette->m_pTissuePropsCB->currentText();
    const QString strSpectrum = m_pPalette->m_pSourceModelCB->currentText() + QStringLiteral("Em");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oLog.clear();
        SelectedSeqInfo& oSeq = pSolver->m_oSelectedSeqInfo;
        oSeq.m_iUnit = c.unit;
        pSolver->m_bUseCountImages = c.counts;
        DataPreviewToReconParams oParams;
        oAnalysis.setParamsFromDatapreview(&oParams);
        EXPECT_TRUE(oAnalysis.loadImages(*pInput, oSeq, m_pPalette->m_oRunMatrices, strTissue, strSpectrum));
        EXPECT_FALSE(oLog.contains(QStringLiteral("Unable to do reonstruction - cannot allocate memory for images"), 3));
        ASSERT_EQ(oSeq.m_mapClicks.size(), 9);
        EXPECT_EQ(pInput->m_vecImages.size(), 9);
        for (auto it = oSeq.m_mapClicks.cbegin(); it != oSeq.m_mapClicks.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            auto* pClick = dynamic_cast<DataClickInfoQTOM*>(it.value());
            ASSERT_NE(pClick, nullptr);
            const bool bBroken = it.key() == pBroken->getClickNumber();
            // Every record has its values and view, pictures or not.
            EXPECT_GT(pClick->m_fExposure, 0.0f);
            EXPECT_TRUE(oSeq.m_mapViews.values(0).contains(it.key()));
            EXPECT_EQ(pClick->m_pImage != nullptr, !bBroken);
            EXPECT_EQ(pClick->m_pOwnedImage != nullptr, !bBroken && c.counts);
            EXPECT_EQ(pClick->m_pTransmissionImage != nullptr, !bBroken && c.counts);
            if (!bBroken) {
                EXPECT_EQ(pClick->m_pImage->getDataType(), HXS_DT_FLOAT);
                EXPECT_GT(pClick->m_pImage->getMax(), 0.0f);
            }
        }
    }
}

TEST(QTOMNTFEfficiencyMedian, DatasetsMedianSize_DividesByTheMedianFilteredReference)
{
    struct Case {
        const char* name;
        int views;
        int median;
    };
    const Case cases[] = {
        {"one view, median 3", 1, 3},
        {"one view, median 5", 1, 5},
        {"three views, median 5", 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir oDir;
        ASSERT_TRUE(oDir.isValid());
        const hxacqgen::FluorescenceTomographySpec oSpec =
            c.views == 3 ? hxacqgen::withFluorescenceSideViews({}) : hxacqgen::FluorescenceTomographySpec();
        hxtest::OpenedSequence oSequence;
        QString strFolder;
        ASSERT_NO_FATAL_FAILURE(fluotest::openGeneratedSequence(oDir.path(), QStringLiteral("NTFMEDIAN"), oSpec, oSequence, strFolder));
        for (CHXSDataset* pDataset : oSequence.pSequence->getDatasets()) {
            SCOPED_TRACE(pDataset->getClickNumber().toStdString());
            ASSERT_TRUE(pDataset->isTransFluorescentDataset());
            CILImage oPlain, oFiltered;
            ASSERT_EQ(pDataset->getCalibratedLuminImage(HXS_UNIT_EFFICIENCY, &oPlain, QStringLiteral("QTOM")), 0);
            pDataset->setNTFMedianFilterSize(c.median);
            ASSERT_EQ(pDataset->getCalibratedLuminImage(HXS_UNIT_EFFICIENCY, &oFiltered, QStringLiteral("QTOM")), 0);
            pDataset->setNTFMedianFilterSize(0);
            // The reference the efficiency divides by, and its median.
            CILImage oReference;
            ASSERT_EQ(HX_getCalibrated_FLBKGREF_Image(pDataset, oReference, "efficiency"), 0);
            ASSERT_TRUE(oReference.ChangeType(HXS_DT_FLOAT));
            CILImage oSmoothed(oReference);
            ASSERT_EQ(oSmoothed.medianFilter(c.median), 0);
            oPlain.ChangeType(HXS_DT_FLOAT);
            oFiltered.ChangeType(HXS_DT_FLOAT);
            const long nPixels = oPlain.getWidth() * oPlain.getHeight();
            ASSERT_EQ(oFiltered.getWidth() * oFiltered.getHeight(), nPixels);
            ASSERT_EQ(oReference.getWidth() * oReference.getHeight(), nPixels);
            // Where the masks keep the image: plain × reference ÷ median of the reference.
            long nKept = 0, nDiffering = 0, nChanged = 0, nKeptElsewhere = 0;
            for (long i = 0; i < nPixels; ++i) {
                const float fPlain = floats(oPlain)[i], fGot = floats(oFiltered)[i];
                if (fPlain == 0.0f) {
                    nKeptElsewhere += fGot != 0.0f ? 1 : 0;
                    continue;
                }
                ++nKept;
                const float fSmooth = floats(oSmoothed)[i];
                const float fWant = fSmooth != 0.0f ? fPlain * floats(oReference)[i] / fSmooth : 0.0f;
                nDiffering += near(fGot, fWant) ? 0 : 1;
                nChanged += near(fGot, fPlain) ? 0 : 1;
            }
            ASSERT_GT(nKept, 0);
            EXPECT_EQ(nDiffering, 0) << "of " << nKept << " kept pixels";
            EXPECT_EQ(nKeptElsewhere, 0) << "pixels kept outside the masks";
            // The filter changes the picture where the reference is not flat.
            EXPECT_GT(nChanged, nKept / 10) << "of " << nKept;
        }
    }
}
