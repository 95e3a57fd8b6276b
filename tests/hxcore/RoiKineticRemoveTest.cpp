// Removing ROIs of a kinetic dataset, by selection and by name: the ROI leaves the list and its
// frame table, the deletion is announced once, and the next ROI in the list is selected.

#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"

#include "DatasetFixture.h"
#include "RoiTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

using namespace roitest;

TEST(RoiKineticRemove, SelectedOrNamed_LeavesListAndFrameTable)
{
    // Both ways of removing must end in the same state, so the checks below are shared by the two
    // cases.
    const struct {
        const char* name;
        std::function<void(CROIManager*)> remove;
    } kCases[] = {{"selected", [](CROIManager* m) { m->removeROIObject(); }},
                  {"by name", [](CROIManager* m) {
                       // The name goes in by pointer, so it needs a named variable.
                       QString strName = QStringLiteral("ROI 2");
                       m->removeROIObject(&strName, false);
                   }}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        // Declared before the dataset, so the folder with the loaded file is deleted only after
        // the dataset is destroyed.
        QTemporaryDir dir;
        const QString path =
            hxtest::writeKineticFile(dir.filePath(QStringLiteral("KRM.dcm")), QStringLiteral("KRM"), 64, 64, 3);
        CHXSDataset d;
        ASSERT_EQ(d.loadDataset(path, nullptr, false, false), HXS_NO_PROBLEM);
        d.setDatasetType(HXS_DATASET_DICOM);
        ASSERT_TRUE(d.IsKineticData());
        CHXSDataset::addDataset(&d);
        CROIManager* m = d.roiManager();
        for (int i = 0; i < 3; ++i)
            drawROI(m, kMeasRect, 40 + 60 * i, 100, 20, 20);
        ASSERT_EQ(m->roiCount(), 3);
        // Selects ROI 2, the one the named case removes too. Being in the middle, it has a
        // successor, ROI 3, to take over the selection.
        m->selectROI(m->getROIObjectList().at(1), false);
        QSignalSpy deleted(m, SIGNAL(signalOnDeleteROI(QStringList*, const QString*)));

        k.remove(m);
        QStringList lstLeft;
        for (CROIBase* p : m->getROIObjectList())
            lstLeft << p->getROIName();
        EXPECT_EQ(lstLeft, (QStringList{QStringLiteral("ROI 1"), QStringLiteral("ROI 3")}));
        EXPECT_FALSE(m->getKineticROIObjectList().contains(QStringLiteral("ROI 2")));
        EXPECT_EQ(deleted.count(), 1);
        ASSERT_NE(m->getSelectedROI(), nullptr);
        EXPECT_EQ(m->getSelectedROI()->getROIName(), QStringLiteral("ROI 3"));
        // The list holds the address of a local object, so the entry must go before d is destroyed
        // at the end of this pass.
        CHXSDataset::removeDataset(&d);
    }
}
