// The ROI Measurements window's kinetic plot on a real kinetic DICOM file written by the DICOM
// exporter and loaded as a dataset: the tree of acquisitions and ROIs, the unit and statistic,
// measuring a ticked ROI over all frames through the real measurement, the drawn line, the plot
// data kept as copies after the store frees its records, and copy and export of the plot.

#include "AppTestSupport.h"
#include "MeasurementKineticSupport.h"
#include "MeasurementWindowSupport.h"

#include "../hxcore/DatasetFixture.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "measurements/HXSMeasurementValues.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kClick = QStringLiteral("KIP20250303140509");
const QString kKey = kClick + QStringLiteral(" , ROI 1");

class MeasurementKineticPlot : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRoiMeasurementCatalogue();
        m_folder = kinetictest::logIn(QStringLiteral("MPU"));
        m_dataset = kinetictest::loadKineticWithRoi(m_dir.filePath(QStringLiteral("KIP.dcm")), kClick);
        ASSERT_NE(m_dataset, nullptr);
        // The whole stream, as the image window sets it on opening the acquisition.
        m_dataset->setKineticDurationSpan(1, 4);
        // The loaded ROI counts as measured: its records of the four frames are in the store, as
        // the kinetic measurement files them, and plotting reads them without measuring again.
        CROIBase* roi = nullptr;
        m_dataset->roiManager()->getROI(QStringLiteral("ROI 1"), roi);
        ASSERT_NE(roi, nullptr);
        roi->setROIDirty(false);
        m_store = CRoiMeasurementManager::getRoiMeasurementManager();
        kinetictest::addFrameRecords(kClick, [](int f, _tagRoiMeasInfo& s) {
            s.dTotal = 10.0 * (f + 1);
            s.dMean = 1.0 + f;
        });
    }
    void TearDown() override
    {
        m_store->onDatasetClose(kClick);
        if (m_dataset)
            CHXSDataset::removeDataset(m_dataset.get());
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        QDir(m_folder).removeRecursively();
        resetRoiMeasurementCatalogue();
    }

    /// A shown window with the kinetic tabs, "Counts" chosen on the plot page.
    void open(TestWindow& window)
    {
        window.setRoiMeasurementManager(m_store);
        window.setMeasurementsDlg(QString());
        window.updateMeasurementInfo();
        window.show();
        chooseUnit(window, QStringLiteral("Counts"));
    }
    static void chooseUnit(TestWindow& window, const QString& unit)
    {
        const int index = window.m_pPlotMeasurementsTypesCB->findText(unit);
        ASSERT_GE(index, 0) << unit.toStdString();
        window.m_pPlotMeasurementsTypesCB->setCurrentIndex(index);
        window.onPlotMeasurmentsTypesComboActivate(unit);
    }
    static QTreeWidgetItem* roiItem(TestWindow& window)
    {
        QTreeWidgetItem* top = window.m_pTreeWidget->topLevelItemCount() == 1 ? window.m_pTreeWidget->topLevelItem(0) : nullptr;
        return top && top->childCount() == 1 ? top->child(0) : nullptr;
    }

    QString m_folder;
    QTemporaryDir m_dir;
    std::unique_ptr<CHXSDataset> m_dataset;
    CRoiMeasurementManager* m_store = nullptr;
};

} // namespace

TEST_F(MeasurementKineticPlot, Plot_TickedRoiMeasuredOverAllFramesAndDrawnFromCopies)
{
    TestWindow window;
    open(window);
    EXPECT_NE(window.m_pTabWidget->indexOf(window.m_pKineticROIPlotData), -1);
    QStringList statistics;
    for (int i = 0; i < window.m_pKineticROIMeasurementCombo->count(); ++i)
        statistics << window.m_pKineticROIMeasurementCombo->itemText(i);
    EXPECT_EQ(statistics, QStringList({heading(14), heading(15), heading(16), heading(17), heading(18)}));
    QTreeWidgetItem* roi = roiItem(window);
    ASSERT_NE(roi, nullptr);
    EXPECT_EQ(roi->parent()->text(0), kClick);
    EXPECT_EQ(roi->text(0), "ROI 1");
    EXPECT_EQ(roi->checkState(0), Qt::Unchecked);

    // Nothing ticked: nothing measured, nothing drawn.
    window.m_pPlotROIButton->click();
    EXPECT_EQ(window.kineticPlot()->getNumberOfPlots(), 0);
    EXPECT_FALSE(window.plotData().contains(kKey));

    // Ticked: every frame measured and one red line of four points against time.
    roi->setCheckState(0, Qt::Checked);
    window.m_pPlotROIButton->click();
    ASSERT_EQ(window.kineticPlot()->getPlotList(), QStringList(kKey));
    const CHXSROIMeasurementsDlg::PlotSeries series = window.plotData().value(kKey);
    ASSERT_EQ(series.size(), 4);
    DISPLAY_SETTINGS settings;
    ASSERT_TRUE(window.kineticPlot()->getDisplaySettings(kKey, settings));
    EXPECT_EQ(settings.m_oLineColor, QColor(Qt::red));
    // The four frames against their times.
    QList<double> times;
    QList<float> totals;
    for (auto it = series.cbegin(); it != series.cend(); ++it) {
        times << it.key();
        totals << measPlotValue(it.value(), 14);
    }
    EXPECT_EQ(times, QList<double>({0.0, 0.5, 1.0, 1.5}));
    EXPECT_EQ(totals, QList<float>({10.0f, 20.0f, 30.0f, 40.0f}));

    // Another statistic of the same data draws without measuring.
    window.m_pKineticROIMeasurementCombo->setCurrentIndex(1);
    window.onSelectPlotKineticROIData({kKey});
    EXPECT_EQ(window.kineticPlot()->getPlotList(), QStringList(kKey));

    // The store frees its records when the acquisition's measurements go; the plot data are copies
    // and draw the same line again.
    m_store->onDatasetClose(kClick);
    window.onSelectPlotKineticROIData({kKey});
    EXPECT_EQ(window.kineticPlot()->getPlotList(), QStringList(kKey));
    EXPECT_EQ(window.plotData().value(kKey).first().m_sStats.dTotal, series.first().m_sStats.dTotal);

    // Copy puts the plot's picture on the clipboard.
    QApplication::clipboard()->clear();
    window.m_pCopyButton->click();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());

    // Closing the acquisition drops its line, its data and its tree entry at the next list update.
    CHXSDataset::removeDataset(m_dataset.get());
    window.updateKineticROIPlotList();
    EXPECT_EQ(window.kineticPlot()->getNumberOfPlots(), 0);
    EXPECT_EQ(window.m_pTreeWidget->topLevelItemCount(), 0);
    CHXSDataset::addDataset(m_dataset.get());
}

// A long process of another kind running when Plot is pressed is stopped, and the plot follows
// once it has let go; during an acquisition the plot goes ahead and nothing is stopped.
TEST_F(MeasurementKineticPlot, Plot_AnotherLongProcessIsStoppedFirst_AnAcquisitionIsNot)
{
    TestWindow window;
    open(window);
    QTreeWidgetItem* roi = roiItem(window);
    ASSERT_NE(roi, nullptr);
    roi->setCheckState(0, Qt::Checked);
    QPointer<CHXSStatusProgressBar> pBefore = CHXProcess::getStatusProgressBar();
    CHXSStatusProgressBar oBar;
    CHXProcess::setProgressBar(&oBar);
    struct Restore {
        QPointer<CHXSStatusProgressBar>& pBar;
        ~Restore()
        {
            CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
            CHXProcess::endLongProcess(HXS_LONGPROCESS_BATCH);
            CHXProcess::setProgressBar(pBar.data());
            CHXProcess::setProcessEndingState(0);
        }
    } restore{pBefore};

    ASSERT_TRUE(CHXProcess::startLongProcess(10, HXS_LONGPROCESS_GENERAL, true, QStringLiteral("Stopping")));
    window.m_pPlotROIButton->click();
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_GENERAL)) << "the other process was stopped";
    EXPECT_TRUE(apptest::waitFor([&] { return window.kineticPlot()->getNumberOfPlots() == 1; }));

    // During an acquisition nothing is stopped and nothing waits: the plot is drawn at once.
    window.kineticPlot()->clear();
    ASSERT_EQ(window.kineticPlot()->getNumberOfPlots(), 0);
    ASSERT_TRUE(CHXProcess::startLongProcess(10, HXS_LONGPROCESS_BATCH, true, QStringLiteral("Stopping")));
    window.m_pPlotROIButton->click();
    EXPECT_EQ(window.kineticPlot()->getNumberOfPlots(), 1) << "the plot waited for the acquisition";
}

TEST_F(MeasurementKineticPlot, Tree_UnitsThatDoNotApplyHideTheAcquisitionAndTicksReset)
{
    TestWindow window;
    open(window);
    ASSERT_NE(roiItem(window), nullptr);
    roiItem(window)->setCheckState(0, Qt::Checked);
    // A rebuild keeps the tick while the ROI stays listed.
    window.updateKineticROIPlotList();
    ASSERT_NE(roiItem(window), nullptr);
    EXPECT_EQ(roiItem(window)->checkState(0), Qt::Checked);

    ASSERT_FALSE(m_dataset->getApplicableConvUnits().contains("Efficiency"));
    chooseUnit(window, QStringLiteral("Efficiency"));
    EXPECT_EQ(window.m_pTreeWidget->topLevelItemCount(), 0);
    EXPECT_EQ(window.m_pKineticROIMeasurementCombo->currentText(), heading(29));
    chooseUnit(window, QStringLiteral("Counts"));
    ASSERT_NE(roiItem(window), nullptr);
    EXPECT_EQ(roiItem(window)->checkState(0), Qt::Unchecked);
    // The statistic chosen stays when the new unit offers it; else the first one.
    window.m_pKineticROIMeasurementCombo->setCurrentIndex(3);
    chooseUnit(window, QStringLiteral("Counts"));
    EXPECT_EQ(window.m_pKineticROIMeasurementCombo->currentText(), heading(17));

    // A click on an ROI selects its acquisition.
    window.onTreeItemClicked(roiItem(window), 0);
    EXPECT_TRUE(roiItem(window)->parent()->isSelected());
}

// An acquisition the user collapsed in the plot tree stays collapsed when the tree is brought up
// to date; only an acquisition new to the tree opens. The updates: the ROI-list refresh the
// program sends after an ROI or acquisition change, with a second acquisition loaded meanwhile;
// and a choice of unit that brings back a second acquisition the unit shown before does not
// apply to (it was listed at a refresh but kept out of the tree).
TEST_F(MeasurementKineticPlot, Tree_Update_HandCollapsedAcquisitionStaysClosedANewOneOpens)
{
    const QString kSecond = QStringLiteral("KIP20250303140510");
    const struct {
        const char* name;
        bool countsOnly; ///< the second acquisition has no luminescent image: counts only
        QString unitBefore;
        std::function<void(TestWindow&)> update;
    } cases[] = {
        {"ROI-list refresh", false, QStringLiteral("Counts"), [](TestWindow& w) { w.updateMeasurementInfo(); }},
        {"choice of unit", true, QStringLiteral("Radiance (Photons)"),
         [](TestWindow& w) {
             w.updateMeasurementInfo();
             EXPECT_EQ(w.m_pTreeWidget->topLevelItemCount(), 1) << "the unit does not apply to the second";
             chooseUnit(w, QStringLiteral("Counts"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow window;
        open(window);
        chooseUnit(window, c.unitBefore);
        ASSERT_EQ(window.m_pTreeWidget->topLevelItemCount(), 1);
        QTreeWidgetItem* first = window.m_pTreeWidget->topLevelItem(0);
        ASSERT_EQ(first->text(0), kClick);
        ASSERT_TRUE(first->isExpanded());
        first->setExpanded(false);

        std::unique_ptr<CHXSDataset> second =
            kinetictest::loadKineticWithRoi(m_dir.filePath(QStringLiteral("KIP2.dcm")), kSecond);
        ASSERT_NE(second, nullptr);
        struct Unload {
            std::unique_ptr<CHXSDataset>& dataset;
            ~Unload() { CHXSDataset::removeDataset(dataset.get()); }
        } unload{second};
        if (c.countsOnly) {
            second->getClickInfo()->removeSection(PLConstants::LUMINESCENT_IMAGE_SECTION);
            second->checkAndUpdateDatasetType();
            ASSERT_EQ(second->getApplicableConvUnits(), QStringList({QStringLiteral("Counts")}));
        }

        c.update(window);
        ASSERT_EQ(window.m_pTreeWidget->topLevelItemCount(), 2);
        EXPECT_EQ(window.m_pTreeWidget->topLevelItem(0), first) << "the collapsed acquisition was made anew";
        EXPECT_FALSE(first->isExpanded()) << "the acquisition the user collapsed opened again";
        QTreeWidgetItem* added = window.m_pTreeWidget->topLevelItem(1);
        EXPECT_EQ(added->text(0), kSecond);
        EXPECT_TRUE(added->isExpanded()) << "the acquisition new to the tree is not open";
        ASSERT_EQ(added->childCount(), 1);
        EXPECT_EQ(added->child(0)->checkState(0), Qt::Unchecked);
    }
}

TEST_F(MeasurementKineticPlot, Plot_HiddenWindowMeasuresAndDrawsNothing)
{
    TestWindow window;
    open(window);
    ASSERT_NE(roiItem(window), nullptr);
    roiItem(window)->setCheckState(0, Qt::Checked);
    window.hide();
    window.onPlotROIButtonClicked();
    EXPECT_EQ(window.kineticPlot()->getNumberOfPlots(), 0);
    EXPECT_FALSE(window.plotData().contains(kKey));
}

TEST_F(MeasurementKineticPlot, Export_WritesTheChosenFileAndReportsFailures)
{
    TestWindow window;
    open(window);
    ASSERT_NE(roiItem(window), nullptr);
    roiItem(window)->setCheckState(0, Qt::Checked);
    window.m_pPlotROIButton->click();
    ASSERT_EQ(window.kineticPlot()->getNumberOfPlots(), 1);
    CHXSSettings* settings = CHXPreference::getSettings();
    const QString savedFormat = settings->getCustomizeInfo()->m_strImageExportFormat;

    // A "." in a folder name is no format: the file's suffix is.
    QTemporaryDir out;
    ASSERT_TRUE(QDir(out.path()).mkpath("v1.2"));
    window.graphicsName = out.filePath("v1.2/plot.png");
    window.m_pExportGraphicsButton->click();
    const QImage written(window.graphicsName);
    EXPECT_FALSE(written.isNull());
    EXPECT_EQ(settings->getCustomizeInfo()->m_strImageExportFormat, "png");
    EXPECT_TRUE(window.exportFailures.isEmpty());

    // Cancelled: nothing written, nothing reported.
    window.graphicsName = out.filePath("cancelled.png");
    window.graphicsStatus = 19;
    window.onExportGraphicsROIPlotData();
    EXPECT_FALSE(QFileInfo::exists(window.graphicsName));
    EXPECT_TRUE(window.exportFailures.isEmpty());

    // A file that cannot be written is reported.
    window.graphicsStatus = 0;
    window.graphicsName = out.filePath("missing/plot.png");
    window.onExportGraphicsROIPlotData();
    EXPECT_EQ(window.exportFailures.size(), 1);
    settings->getCustomizeInfo()->m_strImageExportFormat = savedFormat;
}

// The user's road to the plot: the tab chosen in the window fills its "ROI Measurement:" chooser,
// and the plotted line holds the measured values under the chosen statistic's title and y label.
TEST_F(MeasurementKineticPlot, PlotTab_Chosen_FillsItsChooserAndPlotsTheMeasuredValues)
{
    TestWindow window;
    window.setRoiMeasurementManager(m_store);
    window.setMeasurementsDlg(QString());
    window.updateMeasurementInfo();
    window.show();
    ASSERT_NE(window.m_pTabWidget->indexOf(window.m_pKineticROIPlotData), -1);
    window.m_pTabWidget->setCurrentWidget(window.m_pKineticROIPlotData);
    EXPECT_EQ(window.m_pWidgetStack->currentWidget(), window.m_pKineticROIPlotPage);
    ASSERT_EQ(window.m_pKineticROIMeasurementCombo->count(), 5);
    EXPECT_EQ(window.m_pKineticROIMeasurementCombo->currentText(), heading(14));
    QTreeWidgetItem* roi = roiItem(window);
    ASSERT_NE(roi, nullptr);
    roi->setCheckState(0, Qt::Checked);
    window.m_pPlotROIButton->click();
    ASSERT_EQ(window.kineticPlot()->getPlotList(), QStringList(kKey));
    EXPECT_EQ(window.kineticPlot()->title(), heading(14) + QStringLiteral(" Vs Time"));
    EXPECT_EQ(window.kineticPlot()->yAxisLabel(), heading(14));
    EXPECT_DOUBLE_EQ(window.kineticPlot()->getSumOfYAxisValues(), 10.0 + 20.0 + 30.0 + 40.0);
}

// Edit > Copy of the program while the measurements window shows a plot tab puts the plot's
// picture on the clipboard.
TEST_F(MeasurementKineticPlot, EditCopy_OnThePlotTab_CopiesThePlotPicture)
{
    apptest::ensureProgramWindows();
    CHXSROIMeasurementsDlg* pWindow = getApp()->getMeasurementsWnd();
    ASSERT_NE(pWindow, nullptr);
    pWindow->setRoiMeasurementManager(m_store);
    pWindow->updateMeasurementInfo();
    pWindow->show();
    ASSERT_NE(pWindow->m_pTabWidget->indexOf(pWindow->m_pKineticROIPlotData), -1);
    pWindow->m_pTabWidget->setCurrentWidget(pWindow->m_pKineticROIPlotData);
    QApplication::setActiveWindow(pWindow);
    ASSERT_EQ(QApplication::activeWindow(), pWindow);
    QAction* pCopy = CHXUtilityFns::getAction(QStringLiteral("Copy"));
    ASSERT_NE(pCopy, nullptr);
    QApplication::clipboard()->clear();
    pCopy->trigger();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), pWindow->kineticPlot()->size());
    pWindow->hide();
}
