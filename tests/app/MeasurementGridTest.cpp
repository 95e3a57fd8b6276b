// The ROI Measurements window's grid tab on a generated acquisition holding a grid ROI, its cells
// measured into the real store as hand-made records: the tab appears and goes, every cell shows its own
// measurement, and the grid is copied and exported.

#include "AppTestSupport.h"
#include "MeasurementWindowSupport.h"
#include "measurements/HXSMeasurementAttributes.h"

#include "../../tools/hxacqgen/HXAcquisitionGenerator.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

// One click number ties together the generated acquisition, the stored records and the cleanup in
// TearDown, so they must all use this constant.
const QString kClick = QStringLiteral("GRD20250303140509");

// Builds the state the window reads from two places: a registered dataset that holds the grid ROI,
// and the shared measurement store that holds one record per cell. Both outlive a single window,
// so TearDown has to undo both.
class MeasurementGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRoiMeasurementCatalogue();
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = kClick;
        spec.nSize = 64;
        const QString folder = hxacqgen::writeAcquisition(m_dir.path(), spec);
        ASSERT_FALSE(folder.isEmpty());
        m_dataset = std::make_unique<CHXSDataset>();
        ASSERT_EQ(m_dataset->loadDataset(folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false), HXS_NO_PROBLEM);
        // Registers a raw pointer while m_dataset keeps the ownership, so the dataset must be
        // taken off the list before the unique_ptr frees it.
        CHXSDataset::addDataset(m_dataset.get());
        CROIManager* rois = m_dataset->roiManager();
        rois->loadROIData(QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=3 x 2 Grid;Xc=32;Yc=32;"
                                                                  "Width=24;Height=16;Label=G;"));
        // Works on the list that loadROIData filled, so it has to come before the list is cleared.
        rois->createROIFromFile(rois->getCreatedROIInfoList(), false, false);
        rois->clearROIInfoList();
        // The whole grid counts as one ROI; its six cells do not add to the number.
        ASSERT_EQ(rois->roiCount(), 1);
        // The cell records as measuring the grid makes them: one row per cell, row-major.
        CRoiMeasurementManager* store = CRoiMeasurementManager::getRoiMeasurementManager();
        auto* click = new CClickInfoRecForMeasurement;
        click->m_strClickNumber = kClick;
        store->addClickInfoForMeasurement(click, nullptr);
        // Rows and columns count from 1 because the numbers become part of the cell names, while
        // the table items checked later count from 0.
        for (int r = 1; r <= 2; ++r) {
            for (int c = 1; c <= 3; ++c) {
                const QString cell = QStringLiteral(" row %1 col %2").arg(r).arg(c);
                auto* rec = new CRoiMeasurementInfo;
                // The record is named after the label "G", the display row below after "ROI 1".
                // The different prefixes let the test tell which of the two names the window
                // shows.
                rec->m_strROIName = QStringLiteral("G") + cell;
                rec->m_strShape = QStringLiteral("3 x 2 Grid");
                rec->m_sStats.eUnit = 0;
                // Gives each cell its own total, so a swapped row or column shows up: row 2,
                // column 3 holds 203.
                rec->m_sStats.dTotal = 100.0 * r + c;
                int index = -1;
                // The store writes the record's position into index, and the display row needs it
                // to find its measurement. That is why the record is added before the row is
                // filled in.
                store->addRoiMeasurementInfo(rec, &index);
                auto* row = new CMeasurementInfoForDisplay;
                row->m_strClickNumber = kClick;
                row->m_strROIName = QStringLiteral("ROI 1") + cell;
                row->m_iRoiMeasurementListIndex = index;
                store->addMeasurementRecord(row, false);
            }
        }
    }
    void TearDown() override
    {
        // The store is shared by the whole process, so records left here would turn up in later
        // tests.
        CRoiMeasurementManager::getRoiMeasurementManager()->onDatasetClose(kClick);
        // TearDown also runs when an assertion in SetUp failed, and then the dataset may not have
        // been created yet.
        if (m_dataset)
            CHXSDataset::removeDataset(m_dataset.get());
        resetRoiMeasurementCatalogue();
    }

    // Declared before m_dataset and so destroyed after it: the dataset is gone before its folder
    // is deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<CHXSDataset> m_dataset;
};

} // namespace

TEST_F(MeasurementGrid, GridTab_CellsCopyExportAndRemoval)
{
    TestWindow window;
    window.setRoiMeasurementManager(CRoiMeasurementManager::getRoiMeasurementManager());
    window.setMeasurementsDlg(QString());
    window.m_pMeasurementsTypesCB->setCurrentText(QStringLiteral("Counts"));
    // Called directly because QComboBox emits its activated signal for a user's choice, not for
    // setCurrentText.
    window.onMeasurmentsTypesComboActivate(QStringLiteral("Counts"));

    ASSERT_NE(window.m_pTabWidget->indexOf(window.m_pGridROIMeas), -1);
    EXPECT_EQ(window.m_pTabWidget->tabText(window.m_pTabWidget->indexOf(window.m_pGridROIMeas)), "Grid ROI Measurements");
    EXPECT_EQ(window.m_pClickNoCB->currentText(), kClick);
    EXPECT_EQ(window.m_pGridROINameCB->currentText(), "ROI 1");
    EXPECT_EQ(window.m_pColumnCB->itemText(0), "ROI");
    EXPECT_EQ(window.m_pColumnCB->currentText(), "Total Counts");

    // Three columns and two rows, each cell the measurement of its own cell ROI.
    ASSERT_EQ(window.m_pGridTable->columnCount(), 3);
    ASSERT_EQ(window.m_pGridTable->rowCount(), 2);
    // Row 1, column 1 was stored as 100 * 1 + 1 = 101, and item(1, 2) is row 2, column 3 with 203.
    // Both appear with three decimals and an exponent.
    EXPECT_EQ(window.m_pGridTable->item(0, 0)->text(), "1.010e+02");
    EXPECT_EQ(window.m_pGridTable->item(1, 2)->text(), "2.030e+02");
    window.m_pTabWidget->setCurrentWidget(window.m_pGridROIMeas);
    window.m_pColumnCB->setCurrentText(QStringLiteral("ROI"));
    window.onColumnCBChanged(QStringLiteral("ROI"));
    // The name comes from the display row, not from the record, which would read "G row 2 col 3".
    EXPECT_EQ(window.m_pGridTable->item(1, 2)->text(), "ROI 1 row 2 col 3");

    // "EM Gain": the value in the loaded dataset's acquisition record, in every measured cell;
    // "N/A" while the record has none.
    measLoadClickAttributes({}, true);
    // Points into the loaded dataset itself, so the key added below changes what the window reads.
    CPLSection* lumin = (*m_dataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION];
    ASSERT_NE(lumin, nullptr);
    window.onColumnCBChanged(QStringLiteral("EM Gain"));
    EXPECT_EQ(window.m_pGridTable->item(0, 0)->text(), "N/A");
    ASSERT_EQ(lumin->addKeyValue(QStringLiteral("EM Gain"), QStringLiteral("30")), HXS_NO_PROBLEM);
    // Choosing the column again is enough to fetch the new value; the window is neither reopened
    // nor reloaded.
    window.onColumnCBChanged(QStringLiteral("EM Gain"));
    EXPECT_EQ(window.m_pGridTable->item(0, 0)->text(), "30");
    EXPECT_EQ(window.m_pGridTable->item(1, 2)->text(), "30");
    // The copy and the export below name the chosen measurement, and both expect "ROI".
    window.onColumnCBChanged(QStringLiteral("ROI"));

    // The tab's copy: label lines, numbered columns and rows; unselected cells give empty fields.
    window.m_pGridTable->clearSelection();
    window.m_pGridTable->item(0, 1)->setSelected(true);
    window.onClickCopySelected();
    // Only the cell at row 1, column 2 is selected, yet both rows are written in full width. Row 2
    // consists of its name and three empty fields.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Click No : " + kClick + "\nROI Label : ROI 1\nMeasurement : ROI\n\tColumn 1\tColumn 2\tColumn 3\n"
                                       "Row 1\t\tROI 1 row 1 col 2\t\nRow 2\t\t\t\n");

    // The grid export layout.
    window.exportName = m_dir.filePath("grid");
    window.exportFilter = QStringLiteral("Measurements File (*.txt)");
    window.onClickExportBtn();
    const QByteArray exported = readAll(m_dir.filePath("grid.txt"));
    // The export ignores the selection: the first cell is filled although it is not selected. Its
    // label lines also differ from the copy's, with a leading space and "Click Number" for "Click
    // No".
    EXPECT_TRUE(exported.startsWith(" Click Number :  " + kClick.toLatin1() + "\n ROI Label :  ROI 1\n Measurement :  ROI\n"
                                    "\tColumn 1\tColumn 2\tColumn 3\nRow 1\tROI 1 row 1 col 1\t"))
        << exported.toStdString();

    // Without grid ROIs the tab goes.
    CHXSDataset::removeDataset(m_dataset.get());
    // The cell records are still in the store at this point, so it is the missing dataset that
    // makes the tab go.
    window.loadGridROIDetails(true);
    EXPECT_EQ(window.m_pTabWidget->indexOf(window.m_pGridROIMeas), -1);
}
