#pragma once
// A kinetic acquisition for the measurements window's kinetic tests: a user logged in (so that the
// acquisition-attribute columns exist), a four-frame kinetic DICOM file written by the DICOM
// exporter and loaded as a dataset with one circular ROI, and one hand-made record per frame in
// the real measurement store, as the kinetic measurement files them.

#include "../hxcore/DatasetFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace kinetictest {

/// Logs \a strUser in (made when missing); returns the user's ROI list file path.
inline QString logIn(const QString& strUser)
{
    CHXPreference::loadPreferences();
    CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
    users->addUser(strUser, QString());
    users->setActiveUser(static_cast<unsigned int>(users->getUserIndex(strUser)));
    QString strFolder;
    CHXPreference::getActiveUser()->getRoiFolderForUser(strUser, &strFolder);
    QDir().mkpath(QFileInfo(strFolder).absolutePath());
    return strFolder;
}

/// Loads a four-frame kinetic file written to \a strPath as \a strClick, registered as loaded,
/// with the circular ROI "ROI 1"; null (after a test failure) when it does not load.
inline std::unique_ptr<CHXSDataset> loadKineticWithRoi(const QString& strPath, const QString& strClick)
{
    auto dataset = std::make_unique<CHXSDataset>();
    const QString path = hxtest::writeKineticFile(strPath, strClick, 12, 10, 4);
    EXPECT_EQ(dataset->loadDataset(path, nullptr, false, false), HXS_NO_PROBLEM);
    dataset->setDatasetType(HXS_DATASET_DICOM);
    if (!dataset->IsKineticData()) {
        ADD_FAILURE() << "not kinetic";
        return nullptr;
    }
    CHXSDataset::addDataset(dataset.get());
    CROIManager* rois = dataset->roiManager();
    rois->loadROIData(QStringLiteral("ROI 1"), QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=6;Yc=5;Width=4;Height=4;"));
    rois->createROIFromFile(rois->getCreatedROIInfoList(), false, false);
    rois->clearROIInfoList();
    EXPECT_TRUE(dataset->hasROIData());
    return dataset;
}

/// Files a click record for \a strClick and one counts record of "ROI 1" per frame 0-3 at 0.5 s
/// a frame; \a fill sets each frame's statistics.
inline void addFrameRecords(const QString& strClick, const std::function<void(int, _tagRoiMeasInfo&)>& fill)
{
    CRoiMeasurementManager* store = CRoiMeasurementManager::getRoiMeasurementManager();
    auto* click = new CClickInfoRecForMeasurement;
    click->m_strClickNumber = strClick;
    store->addClickInfoForMeasurement(click, nullptr);
    for (int f = 0; f < 4; ++f) {
        auto* rec = new CRoiMeasurementInfo;
        rec->m_strROIName = QStringLiteral("ROI 1");
        rec->m_strShape = QStringLiteral("Circle");
        rec->m_sStats.eUnit = 0;
        fill(f, rec->m_sStats);
        int index = -1;
        store->addKineticRoiMeasurementInfo(rec, &index);
        auto* row = new CMeasurementInfoForDisplay;
        row->m_strClickNumber = strClick;
        row->m_strROIName = QStringLiteral("ROI 1");
        row->m_nFrameNumber = f;
        row->m_dFrameTime = 0.5 * f;
        row->m_iRoiMeasurementListIndex = index;
        store->addKineticMeasurementRecord(row, false);
    }
}

} // namespace kinetictest
