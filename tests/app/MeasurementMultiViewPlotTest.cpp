// The ROI Measurements window's multi-view plot: a sequence of four generated acquisitions taken at
// 0, 90, 180 and 270 degrees, each with drawn ROIs, measured by the real measurement; the tree of
// sequences and shared ROIs, and the line against the angle (closed at 360) or the image number.

#include "AppTestSupport.h"
#include "MeasurementWindowSupport.h"

#include "../hxcore/CorrectionDatasetFixture.h"
#include "../hxcore/RoiTestSupport.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "measurements/HXSMeasurementValues.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <memory>
#include <vector>

namespace {

const QString kSequence = QStringLiteral("MVSEQ1");
const double kAngles[] = {0.0, 90.0, 180.0, 270.0};

// A 16-pixel square ROI over image pixels [x0, x0 + n) of a 16-pixel-wide image.
CROIBase* pixelSquare(CROIManager* m, long lType, int x0, int y0, int n)
{
    const double k = 362.0 / 16;
    return roitest::drawROI(m, lType, (x0 + n / 2.0) * k, 362 - (y0 + n / 2.0) * k, n * k, n * k);
}

class MeasurementMultiViewPlot : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRoiMeasurementCatalogue();
        m_sequence = new CHXSSequenceDataset;
        m_sequence->getSequenceInfo()->setSeqDatasetName(kSequence);
        for (int i = 0; i < 4; ++i) {
            const QString click = QStringLiteral("MV%1").arg(i + 1);
            m_folders.push_back(std::make_unique<corrtest::AcquisitionFolder>(click));
            corrtest::AcquisitionFolder& folder = *m_folders.back();
            folder.image(HXS_IMAGE_PHOTOGRAPHIC, corrtest::filledImage(HXS_DT_UINT16, 16, 16, 3000),
                         {"Binning Factor=4", "Field of View=12.5"});
            // Each view is brighter than the one before.
            folder.image(HXS_IMAGE_LUMINESCENT, corrtest::filledImage(HXS_DT_UINT16, 16, 16, 1000 * (i + 1)),
                         {"Binning Factor=4", "Field of View=12.5", "Vexa Angle=" + QString::number(kAngles[i])});
            m_datasets.push_back(folder.load());
            CHXSDataset* d = m_datasets.back().get();
            ASSERT_NE(d, nullptr);
            CHXSDataset::addDataset(d);
            pixelSquare(d->roiManager(), roitest::kMeasRect, 6, 6, 4);
            // An ROI only the last view has is not offered.
            if (i == 3)
                pixelSquare(d->roiManager(), roitest::kMeasRect, 0, 0, 2);
            m_sequence->addDataset(d);
            d->setBelongsToSequence(m_sequence);
            ASSERT_EQ(d->MeasureROIAndMakeMeasRecords(true), HXS_NO_PROBLEM);
        }
        CHXSSequenceDataset::addDataset(m_sequence);
    }
    void TearDown() override
    {
        CHXSSequenceDataset::removeDataset(m_sequence);
        for (auto& d : m_datasets) {
            CRoiMeasurementManager::getRoiMeasurementManager()->onDatasetClose(d->getClickNumber());
            m_sequence->removeDataset(d.get());
            d->setBelongsToSequence(nullptr);
            CHXSDataset::removeDataset(d.get());
        }
        delete m_sequence;
        resetRoiMeasurementCatalogue();
    }

    CHXSSequenceDataset* m_sequence = nullptr;
    std::vector<std::unique_ptr<corrtest::AcquisitionFolder>> m_folders;
    std::vector<std::unique_ptr<CHXSDataset>> m_datasets;
};

} // namespace

TEST_F(MeasurementMultiViewPlot, Plot_SharedRoiAgainstTheAngleClosesAt360)
{
    TestWindow window;
    window.setRoiMeasurementManager(CRoiMeasurementManager::getRoiMeasurementManager());
    window.setMeasurementsDlg(QString());
    window.updateMeasurementInfo();
    ASSERT_NE(window.m_pTabWidget->indexOf(window.m_pPlotMeasurement), -1);

    // The sequence, with the one ROI every view has.
    ASSERT_EQ(window.m_pTreeWidget_2->topLevelItemCount(), 1);
    QTreeWidgetItem* top = window.m_pTreeWidget_2->topLevelItem(0);
    EXPECT_EQ(top->text(0), kSequence);
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->text(0), "ROI 1");

    window.show();
    window.m_pPlotMeasurementsTypesCB_2->setCurrentIndex(window.m_pPlotMeasurementsTypesCB_2->findText("Counts"));
    window.onPlotMeasDataTabROIMeasComboActivate(QStringLiteral("Counts"));
    EXPECT_EQ(window.m_pKineticROIMeasurementCombo_3->currentText(), heading(14));
    window.m_pTreeWidget_2->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
    window.m_pPlotROIButton_2->click();

    const QString line = kSequence + QStringLiteral("_ROI 1");
    ASSERT_EQ(window.multiViewPlot()->getPlotList(), QStringList(line));
    DISPLAY_SETTINGS settings;
    ASSERT_TRUE(window.multiViewPlot()->getDisplaySettings(line, settings));
    EXPECT_EQ(settings.m_oLineColor, QColor(Qt::red));
    // Four views and the closing point; every point was measured for this plot.
    int points = 0;
    for (const QString& click : QStringList({"MV1", "MV2", "MV3", "MV4"})) {
        const CHXSROIMeasurementsDlg::PlotSeries series = window.plotData().value(click + " , ROI 1");
        ASSERT_EQ(series.size(), 1) << click.toStdString();
        points += series.size();
        const int view = click.right(1).toInt() - 1;
        EXPECT_EQ(series.firstKey(), kAngles[view]);
        EXPECT_FLOAT_EQ(measPlotValue(series.first(), 15), 1000.0f * (view + 1));
    }
    EXPECT_EQ(points, 4);
    // The line repeats the 0-degree total at 360: 16 pixels of 1000, 2000, 3000, 4000, then 1000.
    EXPECT_DOUBLE_EQ(window.multiViewPlot()->getMaxXValue(), 360.0);
    EXPECT_DOUBLE_EQ(window.multiViewPlot()->getSumOfYAxisValues(), 16000.0 * (1 + 2 + 3 + 4 + 1));
    EXPECT_EQ(window.multiViewPlot()->vexaPlotAreaText(), "Total Area: ");

    // By image number: the positions in the sequence, no closing point.
    window.m_pKineticROIMeasurementCombo_2->setCurrentIndex(window.m_pKineticROIMeasurementCombo_2->findText("Image Number"));
    ASSERT_EQ(window.multiViewPlot()->getPlotList(), QStringList(line));
    QList<double> positions;
    for (const QString& click : QStringList({"MV1", "MV2", "MV3", "MV4"}))
        positions << window.plotData().value(click + " , ROI 1").firstKey();
    EXPECT_EQ(positions, QList<double>({1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(window.multiViewPlot()->getMaxXValue(), 4.0);
    EXPECT_DOUBLE_EQ(window.multiViewPlot()->getSumOfYAxisValues(), 16000.0 * (1 + 2 + 3 + 4));

    // Closing goes back to the first x axis, and the plot with it: against the angle again, with
    // its closing point at 360.
    window.close();
    EXPECT_EQ(window.m_pKineticROIMeasurementCombo_2->currentIndex(), 0);
    EXPECT_EQ(window.multiViewPlot()->getPlotList(), QStringList(line));
    QList<double> angles;
    for (const QString& click : QStringList({"MV1", "MV2", "MV3", "MV4"}))
        angles << window.plotData().value(click + " , ROI 1").firstKey();
    EXPECT_EQ(angles, QList<double>({kAngles[0], kAngles[1], kAngles[2], kAngles[3]}));
    EXPECT_DOUBLE_EQ(window.multiViewPlot()->getMaxXValue(), 360.0);
    EXPECT_DOUBLE_EQ(window.multiViewPlot()->getSumOfYAxisValues(), 16000.0 * (1 + 2 + 3 + 4 + 1));
}

// The multi-view plot tab chosen in the window fills its "ROI Measurement:" chooser; the plotted
// line holds the measured totals under the statistic's title and y label.
TEST_F(MeasurementMultiViewPlot, PlotTab_Chosen_FillsItsChooserAndPlotsTheMeasuredValues)
{
    TestWindow window;
    window.setRoiMeasurementManager(CRoiMeasurementManager::getRoiMeasurementManager());
    window.setMeasurementsDlg(QString());
    window.updateMeasurementInfo();
    window.show();
    ASSERT_NE(window.m_pTabWidget->indexOf(window.m_pPlotMeasurement), -1);
    ASSERT_EQ(window.m_pPlotMeasurementsTypesCB_2->currentText(), QStringLiteral("Counts"));
    window.m_pTabWidget->setCurrentWidget(window.m_pPlotMeasurement);
    EXPECT_EQ(window.m_pWidgetStack->currentWidget(), window.m_pPlotMeasurementPage);
    ASSERT_GT(window.m_pKineticROIMeasurementCombo_3->count(), 0);
    EXPECT_EQ(window.m_pKineticROIMeasurementCombo_3->currentText(), heading(14));
    ASSERT_EQ(window.m_pTreeWidget_2->topLevelItemCount(), 1);
    ASSERT_EQ(window.m_pTreeWidget_2->topLevelItem(0)->childCount(), 1);
    window.m_pTreeWidget_2->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
    window.m_pPlotROIButton_2->click();
    ASSERT_EQ(window.multiViewPlot()->getPlotList(), QStringList(kSequence + QStringLiteral("_ROI 1")));
    const QString axis = window.m_pKineticROIMeasurementCombo_2->currentText();
    EXPECT_EQ(window.multiViewPlot()->title(), heading(14) + QStringLiteral(" Vs ") + axis);
    EXPECT_EQ(window.multiViewPlot()->yAxisLabel(), heading(14));
    EXPECT_DOUBLE_EQ(window.multiViewPlot()->getSumOfYAxisValues(), 16000.0 * (1 + 2 + 3 + 4 + 1));
}

TEST_F(MeasurementMultiViewPlot, List_OnlyViewsAfterTheLastWithoutRoisCount)
{
    TestWindow window;
    window.setRoiMeasurementManager(CRoiMeasurementManager::getRoiMeasurementManager());
    // The last view without ROIs: nothing is listed.
    CHXSDataset* last = m_datasets.back().get();
    QList<CROIBase*> rois;
    for (const QString& name : QStringList({"ROI 1", "ROI 2"})) {
        CROIBase* roi = nullptr;
        last->roiManager()->getROI(name, roi);
        ASSERT_NE(roi, nullptr);
        last->roiManager()->removeROI(roi);
    }
    ASSERT_FALSE(last->hasROIData());
    window.updateMeasROIPlotList();
    EXPECT_EQ(window.m_pTreeWidget_2->topLevelItemCount(), 0);

    // Only an earlier view without ROIs: the others still share "ROI 1".
    pixelSquare(last->roiManager(), roitest::kMeasRect, 6, 6, 4);
    CHXSDataset* first = m_datasets.front().get();
    CROIBase* roi = nullptr;
    first->roiManager()->getROI(QStringLiteral("ROI 1"), roi);
    ASSERT_NE(roi, nullptr);
    first->roiManager()->removeROI(roi);
    window.updateMeasROIPlotList();
    ASSERT_EQ(window.m_pTreeWidget_2->topLevelItemCount(), 1);
    ASSERT_EQ(window.m_pTreeWidget_2->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(window.m_pTreeWidget_2->topLevelItem(0)->child(0)->text(0), "ROI 1");
}
