// The ROI Measurements window's kinetic table on a real kinetic DICOM file written by the DICOM
// exporter and loaded as a dataset, with its frames' records in the real store: the tab and the
// choosers, all frames or the current one, frame labels and the kinetic value texts.

#include "AppTestSupport.h"
#include "MeasurementKineticSupport.h"
#include "MeasurementWindowSupport.h"

#include "../hxcore/DatasetFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "measurements/HXSMeasurementValues.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kKinetic = QStringLiteral("KIN20250303140509");

class MeasurementKinetic : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRoiMeasurementCatalogue();
        m_folder = kinetictest::logIn(QStringLiteral("MKU"));
        m_dataset = kinetictest::loadKineticWithRoi(m_dir.filePath(QStringLiteral("KIN.dcm")), kKinetic);
        ASSERT_NE(m_dataset, nullptr);
        // Frame 2 not measured.
        kinetictest::addFrameRecords(kKinetic, [](int f, _tagRoiMeasInfo& s) { s.dTotal = f == 2 ? -1.0 : 10.0 * (f + 1); });
    }
    void TearDown() override
    {
        CRoiMeasurementManager::getRoiMeasurementManager()->onDatasetClose(kKinetic);
        if (m_dataset)
            CHXSDataset::removeDataset(m_dataset.get());
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        QDir(m_folder).removeRecursively();
        resetRoiMeasurementCatalogue();
    }

    QString m_folder;
    QTemporaryDir m_dir;
    std::unique_ptr<CHXSDataset> m_dataset;
};

} // namespace

TEST_F(MeasurementKinetic, KineticTab_AllFramesAndCurrentFrame)
{
    TestWindow window;
    window.setRoiMeasurementManager(CRoiMeasurementManager::getRoiMeasurementManager());
    window.setMeasurementsDlg(QString());
    window.m_pMeasurementsTypesCB->setCurrentText(QStringLiteral("Counts"));
    window.onMeasurmentsTypesComboActivate(QStringLiteral("Counts"));
    window.updateMeasurementInfo();

    ASSERT_NE(window.m_pTabWidget->indexOf(window.m_pKineticROIMeas), -1);
    EXPECT_EQ(window.m_pKineticClickNoCB->currentText(), kKinetic);
    EXPECT_EQ(window.m_pKineticROINameCB->currentText(), "ROI 1");

    // The kinetic tab's columns: frame label, then the shared ones with "Frame Time".
    window.m_pTabWidget->setCurrentWidget(window.m_pKineticROIMeas);
    EXPECT_EQ(window.m_pWidgetStack->currentWidget(), window.m_pKineticROIMeasPage);
    window.m_pMeasureKinFrameComboBox->setCurrentIndex(1);
    window.onKineticFrameCBChanged(1);
    ASSERT_EQ(window.m_pKineticROIMeasTW->rowCount(), 4);
    const QStringList headers = visualHeaders(window.m_pKineticROIMeasTW);
    const int total = headers.indexOf(heading(14));
    const int time = headers.indexOf(heading(78));
    ASSERT_GT(total, 0);
    ASSERT_GT(time, 0);
    QTableWidget* table = window.m_pKineticROIMeasTW;
    EXPECT_EQ(table->item(0, 0)->text(), "Frame 1");
    EXPECT_EQ(table->item(3, 0)->text(), "Frame 4");
    EXPECT_EQ(table->item(1, table->horizontalHeader()->logicalIndex(total))->text(), "2.000e+01");
    // An unmeasured value is a number in the kinetic table.
    EXPECT_EQ(table->item(2, table->horizontalHeader()->logicalIndex(total))->text(), "-1.000e+00");
    EXPECT_EQ(table->item(3, table->horizontalHeader()->logicalIndex(time))->text(), "1.500");

    // The header sorts the filled table once it is shown: largest total first after a click on its
    // heading.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(table->isSortingEnabled());
    const int totalColumn = table->horizontalHeader()->logicalIndex(total);
    table->horizontalHeader()->setSortIndicator(totalColumn, Qt::DescendingOrder);
    for (int r = 1; r < table->rowCount(); ++r)
        EXPECT_GE(table->item(r - 1, totalColumn)->text().toDouble(), table->item(r, totalColumn)->text().toDouble()) << r;
    // A fill leaves its rows in frame order.
    window.onKineticFrameCBChanged(1);
    EXPECT_EQ(table->item(0, 0)->text(), "Frame 1");
    EXPECT_TRUE(table->isSortingEnabled());

    // The current frame only.
    window.m_pMeasureKinFrameComboBox->setCurrentIndex(0);
    window.onKineticFrameCBChanged(0);
    ASSERT_EQ(table->rowCount(), 1);
    const int shown = m_dataset->getKineticDataInfo().iSpanFirst + m_dataset->currentLuminKineticFrame();
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Frame %1").arg(shown + 1));

    // Without the kinetic acquisition the tab goes.
    CHXSDataset::removeDataset(m_dataset.get());
    window.updateMeasurementInfo();
    EXPECT_EQ(window.m_pTabWidget->indexOf(window.m_pKineticROIMeas), -1);
}

TEST_F(MeasurementKinetic, EmGain_FromTheLuminescentImageSectionOnly)
{
    CPLClickInfo* record = m_dataset->getClickInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(measEmGainText(record).isNull()) << "no gain in the record";
    EXPECT_TRUE(measEmGainText(nullptr).isNull());
    // A gain under another section is not the camera's: only the luminescent image section counts.
    auto* other = new CPLSection;
    other->setSectionKey(QStringLiteral("Other Camera"));
    other->addKeyValue(QStringLiteral("EM Gain"), QStringLiteral("5"));
    ASSERT_EQ(record->addSection(other), HXS_NO_PROBLEM);
    EXPECT_TRUE(measEmGainText(record).isNull());
    CPLSection* lumin = (*record)[PLConstants::LUMINESCENT_IMAGE_SECTION];
    if (!lumin) {
        lumin = new CPLSection;
        lumin->setSectionKey(PLConstants::LUMINESCENT_IMAGE_SECTION);
        ASSERT_EQ(record->addSection(lumin), HXS_NO_PROBLEM);
    }
    lumin->addKeyValue(QStringLiteral("EM Gain"), QStringLiteral("300"));
    EXPECT_EQ(measEmGainText(record), QStringLiteral("300"));

    // The kinetic cell of the column shows the text handed in.
    CMeasurementInfoForDisplay row;
    CRoiMeasurementInfo rec;
    EXPECT_EQ(measKineticCellText(EM_GAIN, row, &rec, nullptr, heading(EM_GAIN), measEmGainText(record)),
              QStringLiteral("300"));
}

TEST_F(MeasurementKinetic, Refresh_OnTheKineticTabMeasuresTheFrameShown)
{
    TestWindow window;
    window.setRoiMeasurementManager(CRoiMeasurementManager::getRoiMeasurementManager());
    window.setMeasurementsDlg(QString());
    window.m_pMeasurementsTypesCB->setCurrentText(QStringLiteral("Counts"));
    window.onMeasurmentsTypesComboActivate(QStringLiteral("Counts"));
    window.updateMeasurementInfo();
    window.m_pTabWidget->setCurrentWidget(window.m_pKineticROIMeas);
    window.m_pMeasureKinFrameComboBox->setCurrentIndex(0);
    window.onKineticFrameCBChanged(0);
    QTableWidget* table = window.m_pKineticROIMeasTW;
    const int total = visualHeaders(table).indexOf(heading(14));
    ASSERT_GT(total, 0);
    ASSERT_EQ(table->rowCount(), 1) << window.m_pKineticClickNoCB->currentText().toStdString() << "/"
                                    << window.m_pKineticROINameCB->currentText().toStdString() << " frame "
                                    << m_dataset->currentLuminKineticFrame() << " first " << m_dataset->getKineticDataInfo().iSpanFirst;
    auto shownTotal = [&]() { return table->item(0, table->horizontalHeader()->logicalIndex(total))->text(); };
    const QString before = shownTotal();
    ASSERT_FALSE(before.isEmpty());

    // A plain Refresh re-reads the records; the frame is measured again only by a refresh of the
    // kinetic tab, which replaces the shown frame's hand-made record and leaves the other frames'.
    auto frames = []() {
        QList<int> lstFrames;
        for (CMeasurementInfoForDisplay* r : CRoiMeasurementManager::getRoiMeasurementManager()->getKineticMeasurementInfoListForDisplay())
            if (r && !r->m_bMarkedForDeletion)
                lstFrames << r->m_nFrameNumber;
        return lstFrames;
    };
    const QList<int> framesBefore = frames();
    window.onRefreshButtonClicked();
    EXPECT_EQ(shownTotal(), before);
    EXPECT_EQ(frames(), framesBefore);
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onRefreshMeasurements", Qt::DirectConnection));
    const int shown = m_dataset->getKineticDataInfo().iSpanFirst + m_dataset->currentLuminKineticFrame();
    for (int f : framesBefore) {
        if (f != shown) {
            EXPECT_TRUE(frames().contains(f)) << "frame " << f << " kept";
        }
    }
    // The frame cannot be measured in this set-up (no calibration): its old record stays shown
    // rather than being removed with nothing in its place.
    EXPECT_TRUE(frames().contains(shown));
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(shownTotal(), before);
}

TEST_F(MeasurementKinetic, EmGain_TwoDTableReadsTheLoadedAcquisitionRecord)
{
    // A 2D row of the loaded acquisition and one of an acquisition that is not loaded.
    CRoiMeasurementManager* store = CRoiMeasurementManager::getRoiMeasurementManager();
    const QString other = QStringLiteral("EMG20250303140509");
    auto* click = new CClickInfoRecForMeasurement;
    click->m_strClickNumber = other;
    store->addClickInfoForMeasurement(click, nullptr);
    for (const QString& number : {kKinetic, other}) {
        auto* rec = new CRoiMeasurementInfo;
        rec->m_strROIName = QStringLiteral("Grid-free ") + number;
        rec->m_strShape = QStringLiteral("Circle");
        int index = -1;
        store->addRoiMeasurementInfo(rec, &index);
        auto* row = new CMeasurementInfoForDisplay;
        row->m_strClickNumber = number;
        row->m_strROIName = rec->m_strROIName;
        row->m_iRoiMeasurementListIndex = index;
        store->addMeasurementRecord(row, false);
    }
    CPLSection* lumin = (*m_dataset->getClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION];
    ASSERT_NE(lumin, nullptr);
    lumin->addKeyValue(QStringLiteral("EM Gain"), QStringLiteral("250"));

    TestWindow window;
    window.setRoiMeasurementManager(store);
    window.setMeasurementsDlg(QString());
    gsRoiMeasurements[EM_GAIN].nSelected = 1;
    window.updateMeasurementInfo();
    QTableWidget* table = window.m_pROIMeasTW;
    const int column = visualHeaders(table).indexOf(heading(EM_GAIN));
    ASSERT_GT(column, 0);
    const int logical = table->horizontalHeader()->logicalIndex(column);
    QMap<QString, QString> gains;
    for (int r = 0; r < table->rowCount(); ++r)
        gains.insert(table->item(r, 0)->text(), table->item(r, logical)->text());
    ASSERT_TRUE(gains.contains(kKinetic));
    ASSERT_TRUE(gains.contains(other));
    EXPECT_EQ(gains.value(kKinetic), "250");
    EXPECT_EQ(gains.value(other), "") << "no loaded record, no gain";
    store->onDatasetClose(other);
}

TEST_F(MeasurementKinetic, AllPopulatedValues_OnTheKineticTab_ReadsTheKineticRows)
{
    TestWindow window;
    window.setRoiMeasurementManager(CRoiMeasurementManager::getRoiMeasurementManager());
    window.setMeasurementsDlg(QString());
    window.updateMeasurementInfo();
    ASSERT_NE(window.m_pTabWidget->indexOf(window.m_pKineticROIMeas), -1);
    const int nAll = window.m_pClickAttributesCB->findText(QStringLiteral("All Populated Values"));
    ASSERT_GE(nAll, 0);

    // Only the kinetic store holds rows: their frame times populate "Frame Time" there, and the
    // file name and path never count.
    struct Case {
        const char* pszTab;
        QWidget* pTab;
        bool bFrameTime;
    };
    const Case cases[] = {{"kinetic tab", window.m_pKineticROIMeas, true}, {"2D tab", window.m_pStandardROIMeas, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszTab);
        window.m_pTabWidget->setCurrentWidget(c.pTab);
        window.m_pColumnCB->clear();
        window.m_pClickAttributesCB->setCurrentIndex(nAll);
        emit window.m_pClickAttributesCB->textActivated(QStringLiteral("All Populated Values"));
        // Each populated column is offered in the column chooser.
        EXPECT_EQ(window.m_pColumnCB->findText(QStringLiteral("Frame Time")) >= 0, c.bFrameTime);
        EXPECT_EQ(gsRoiMeasurements[70].nSelected, 0);
        EXPECT_EQ(gsRoiMeasurements[71].nSelected, 0);
    }
    window.m_pTabWidget->setCurrentWidget(window.m_pKineticROIMeas);
    window.m_pMeasureKinFrameComboBox->setCurrentIndex(1);
    window.onKineticFrameCBChanged(1);
    emit window.m_pClickAttributesCB->textActivated(QStringLiteral("All Populated Values"));
    EXPECT_GE(visualHeaders(window.m_pKineticROIMeasTW).indexOf(heading(78)), 0)
        << "the kinetic table shows the populated column";
}

// Without a list of that name nothing is placed: a customised layout keeps the kinetic table's
// "Frame Time" where the user put it.
TEST_F(MeasurementKinetic, Customized_NoListOfThatName_FrameTimeStaysWhereItIs)
{
    TestWindow window;
    window.setRoiMeasurementManager(CRoiMeasurementManager::getRoiMeasurementManager());
    window.setMeasurementsDlg(QString());
    window.updateMeasurementInfo();
    window.m_pMeasurementsTypesCB->addItem(QStringLiteral("Customized (Unsaved)"));
    window.m_pMeasurementsTypesCB->setCurrentText(QStringLiteral("Customized (Unsaved)"));
    gsRoiMeasurements[78].nSelected = 1;
    window.loadMeasurementColumns();
    QTableWidget* table = window.m_pKineticROIMeasTW;
    QHeaderView* header = table->horizontalHeader();
    int logical = -1;
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->horizontalHeaderItem(c) && table->horizontalHeaderItem(c)->text() == heading(78))
            logical = c;
    ASSERT_GT(logical, 0);
    header->moveSection(header->visualIndex(logical), table->columnCount() - 1);
    const QStringList before = visualHeaders(table);
    window.rearrangeColumnsAccordingToSettings(QStringLiteral("Customized (Unsaved)"));
    EXPECT_EQ(visualHeaders(table), before);
    EXPECT_EQ(header->visualIndex(logical), table->columnCount() - 1);
}
