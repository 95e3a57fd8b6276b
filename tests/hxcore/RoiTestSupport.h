#pragma once
// Datasets for the ROI tests: an in-memory dataset whose image maps one object unit to one pixel,
// generated acquisition folders loaded through the real loader, and small ROI builders.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include "hxtest/TestMain.h"

#include "DatasetFixture.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

namespace roitest {

/// A float image of \a w x \a h pixels holding \a value everywhere.
inline CILImage* flatImage(long w, long h, float value, float fBinning = 1.0f)
{
    auto* p = new CILImage;
    p->InitWithType(HXS_DT_FLOAT, w, h);
    auto* d = static_cast<float*>(p->get_data());
    std::fill(d, d + w * h, value);
    p->setBinningFactor(fBinning);
    p->RefreshImageStats();
    return p;
}

/// A click number no other dataset of the test uses: datasets of one click number share their
/// images through the image cache.
inline QString uniqueClick()
{
    static int s_nNext = 1;
    return QStringLiteral("G%1").arg(s_nNext++);
}

/// A dataset holding one photograph of \a nSize x \a nSize pixels whose field of view is
/// nSize / 100 cm: with 362 pixels one object unit is one pixel (y flipped) and a pixel is 0.01 cm
/// (times the binning).
class GeometryDataset {
public:
    explicit GeometryDataset(long nSize = 362, float fBinning = 1.0f, const QString& strClick = uniqueClick())
    {
        d.setClickNumber(strClick);
        d.getImageList()->addNewImage(HXS_IMAGE_PHOTOGRAPHIC, flatImage(nSize, nSize, 1.0f, fBinning), QString());
        auto* pSection = new CPLSection(QStringLiteral("photographic image"), QStringLiteral("p.TIF"));
        pSection->addKeyValue(QStringLiteral("Field of View"), QString::number(nSize / 100.0 * fBinning));
        d.getClickInfo()->addSection(pSection);
        d.setActiveImage(HXS_IMAGE_PHOTOGRAPHIC);
        CHXSDataset::addDataset(&d);
    }
    ~GeometryDataset() { CHXSDataset::removeDataset(&d); }
    CROIManager* m() { return d.roiManager(); }

    CHXSDataset d;
};

/// A generated click folder of \a kind loaded through the dataset's loader and registered.
class LoadedDataset {
public:
    explicit LoadedDataset(hxtest::DatasetKind kind = hxtest::DatasetKind::LuminescentWithPhoto,
                           const QString& strClick = QStringLiteral("R1"), int nSize = 32)
    {
        m_strFolder = hxtest::writeClickFolder(m_dir.path(), hxtest::makeClick(kind, strClick, nSize));
        eStatus = pDataset->loadDataset(m_strFolder + QStringLiteral("ClickInfo.txt"), nullptr, false, false);
        if (eStatus == HXS_NO_PROBLEM)
            CHXSDataset::addDataset(pDataset.get());
    }
    explicit LoadedDataset(const hxtest::ClickSpec& spec)
    {
        m_strFolder = hxtest::writeClickFolder(m_dir.path(), spec);
        eStatus = pDataset->loadDataset(m_strFolder + QStringLiteral("ClickInfo.txt"), nullptr, false, false);
        if (eStatus == HXS_NO_PROBLEM)
            CHXSDataset::addDataset(pDataset.get());
    }
    ~LoadedDataset() { CHXSDataset::removeDataset(pDataset.get()); }
    CHXSDataset& d() { return *pDataset; }
    CROIManager* m() { return pDataset->roiManager(); }
    QString folder() const { return m_strFolder; }

    QTemporaryDir m_dir;
    QString m_strFolder;
    std::unique_ptr<CHXSDataset> pDataset = std::make_unique<CHXSDataset>();
    ESTATUS eStatus = HXS_NO_PROBLEM;
};

/// A user of the given ID added and logged in, with program data of the test's own; the test
/// suite's program data and no active user again at the end.
class ActiveUser {
public:
    explicit ActiveUser(const QString& strID)
    {
        hxformats::setApplicationSupportRoot(m_root.path());
        CHXPreference::loadPreferences();
        CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
        int nPosition = 0;
        pUsers->addUser(strID, &nPosition, QString());
        pUsers->setActiveUser(static_cast<unsigned int>(pUsers->getUserIndex(strID)));
    }
    ~ActiveUser()
    {
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
    }
    CPLPreferenceUser& user() { return *CHXPreference::getPreferenceManager()->getActiveUser(); }
    QString root(const QString& strName) const { return m_root.filePath(strName); }

private:
    QTemporaryDir m_root;
};

/// Creates one ROI from a record text through the manager's record path.
inline CROIBase* addRecord(CROIManager* m, const QString& strName, const QString& strFields)
{
    m->loadROIData(strName, strFields);
    const int nBefore = m->roiCount();
    m->createROIFromFile(m->getCreatedROIInfoList(), false, false);
    m->clearROIInfoList();
    return m->roiCount() > nBefore ? m->getROIObjectList().last() : nullptr;
}

/// A drawn ROI of the code's kind and shape at (x, y) of size (w, h), in object units.
inline CROIBase* drawROI(CROIManager* m, long lType, double x, double y, double w, double h)
{
    m->createFreeHandCircleRectROI(lType, x - w / 2, y - h / 2, x + w / 2, y + h / 2);
    return m->getROIObjectList().isEmpty() ? nullptr : m->getROIObjectList().last();
}

/// A sequence of datasets that deletes nothing it does not own; each dataset points back to it.
class TestSequence {
public:
    void add(CHXSDataset* pDataset)
    {
        seq.addDataset(pDataset);
        pDataset->setBelongsToSequence(&seq);
    }
    ~TestSequence()
    {
        for (CHXSDataset* p : seq.getDatasets()) {
            p->setBelongsToSequence(nullptr);
            seq.removeDataset(p);
        }
    }
    CHXSSequenceDataset seq;
};

/// A status progress bar registered with the long-process bracket for the life of the object, so
/// that long processes start, report and can be aborted as in the program.
class ProgressBarScope {
public:
    ProgressBarScope()
    {
        m_parent.resize(600, 40);
        m_pBar = new CHXSStatusProgressBar(&m_parent);
        CHXProcess::setProgressBar(m_pBar);
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
    }
    ~ProgressBarScope()
    {
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        CHXProcess::setProgressBar(nullptr);
    }

private:
    QWidget m_parent;
    CHXSStatusProgressBar* m_pBar = nullptr;
};

constexpr long kMeasRect = 0x10000002L;
constexpr long kMeasCircle = 0x10000001L;
constexpr long kMeasContour = 0x1000000FL;
constexpr long kSubjectRect = 0x01000002L;
constexpr long kBkgRect = 0x00100002L;
constexpr long kMirrorRect = 0x00001002L;
constexpr long kAutoMeasRect = 0x10010002L;

} // namespace roitest
