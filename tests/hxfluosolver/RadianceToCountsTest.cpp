// Radiance samples back to camera counts in the fluorescence NNLS widget: each image takes the
// calibration ratio and the filter transmission of its acquisition in the active sequence window,
// for the radiance unit only; without a sequence window nothing is converted.

#include "SequenceFixture.h"

#include "HXFluoTomoGenerator.h"

#include "widget/QTOMNNLS.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtest/ProgramData.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

TEST(QTOMNNLSCounts, ConvertRadianceToCounts_EachAcquisitionsCalibrationForTheRadianceUnitOnly)
{
    ASSERT_TRUE(hxtest::installProgramData());
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    const QString strFolder = hxacqgen::writeFluorescenceTomography(oDir.path(), QStringLiteral("QTOMCOUNTS"));
    ASSERT_FALSE(strFolder.isEmpty());
    hxtest::OpenedSequence oSequence;
    ASSERT_EQ(oSequence.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
    const QStringList lstClicks = oSequence.pSequence->getClickNumbers();
    ASSERT_GE(lstClicks.size(), 2);

    QTOMNNLS w;
    w.m_oSelectedSeqInfo.m_iUnit = 1;
    const std::vector<std::vector<float>> radiance{{1.0e6f, 0.0f, -5.0f, 2.5e7f}, {3.0e5f, 4.0e6f}};
    const std::vector<std::vector<float>> untouched{{7.0f}};

    // No active window: false, and the counts stay as they were.
    CHXSChildWindow::setActiveChildWnd(nullptr);
    std::vector<std::vector<float>> counts = untouched;
    EXPECT_FALSE(w.convertRadianceToCounts(radiance, counts));
    EXPECT_EQ(counts, untouched);

    // The sequence window: per image, the acquisition of the sequence's click at its place.
    CHXSChildWindow::setActiveChildWnd(oSequence.pWindow);
    ASSERT_TRUE(w.convertRadianceToCounts(radiance, counts));
    ASSERT_EQ(counts.size(), radiance.size());
    for (size_t i = 0; i < radiance.size(); ++i) {
        SCOPED_TRACE(i);
        CHXSDataset* pDataset = oSequence.pSequence->getDataset(lstClicks.at(int(i)));
        ASSERT_NE(pDataset, nullptr);
        const float fRatio = float(HX_getIntensityCalibrationRatio(HXS_IMAGE_LUMINESCENT, pDataset,
                                                                   QStringLiteral("Radiance (Photons)"),
                                                                   QStringLiteral("counts")));
        const double dTransmission = HX_getFilterTransmission(pDataset);
        // The records name the camera's calibration: the conversion is no identity.
        EXPECT_GT(fRatio, 0.0f);
        EXPECT_NE(fRatio, 1.0f);
        EXPECT_GT(dTransmission, 0.0);
        ASSERT_EQ(counts[i].size(), radiance[i].size());
        for (size_t j = 0; j < radiance[i].size(); ++j) {
            const float fExpected = radiance[i][j] > 0.0f ? float(double(radiance[i][j] * fRatio) * dTransmission) : 0.0f;
            EXPECT_FLOAT_EQ(counts[i][j], fExpected) << j;
        }
    }

    // Another mapping unit: true, and every count 0.
    w.m_oSelectedSeqInfo.m_iUnit = 3;
    ASSERT_TRUE(w.convertRadianceToCounts(radiance, counts));
    ASSERT_EQ(counts.size(), radiance.size());
    for (size_t i = 0; i < radiance.size(); ++i)
        EXPECT_EQ(counts[i], std::vector<float>(radiance[i].size(), 0.0f)) << i;
    CHXSChildWindow::setActiveChildWnd(nullptr);
}
