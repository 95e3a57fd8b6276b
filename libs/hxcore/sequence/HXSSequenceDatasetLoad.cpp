// Loading a sequence: the record, its graph-control defaults, and its datasets one click at a
// time.

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QFile>
#include <QFileInfo>

bool CHXSSequenceDataset::isLoadedSequenceInfo(const QString& strFolder, QString* pstrSequenceID)
{
    CPLClickInfo oRecord;
    if (oRecord.loadClickInfo(strFolder + QStringLiteral("SequenceInfo.txt"), true) != HXS_NO_PROBLEM)
        return false;
    if (m_oSequencesList.isEmpty())
        return false;
    CPLSection* pSection = oRecord[PLConstants::SEQUENCEINFO_KEY];
    QString strName;
    if (!pSection || pSection->getSectionName(&strName, false) != HXS_NO_PROBLEM)
        return false;
    if (pstrSequenceID)
        *pstrSequenceID = strName;
    return loadedSequenceList().contains(strName, Qt::CaseSensitive);
}

ESTATUS CHXSSequenceDataset::loadSequenceDataset(QString strPath, downloaded_save_data* pDownloadInfo)
{
    setDownloadInfo(pDownloadInfo);
    const ESTATUS eRead = m_oSequenceInfo.loadFile(strPath);
    if (eRead != HXS_NO_PROBLEM && eRead != HXS_NO_CLICK_NUMBERS)
        return eRead;
    if (eRead == HXS_NO_CLICK_NUMBERS)
        set3DSceneOnlySequence(true);
    // The record keeps the folder it lies in; the members are found there.
    const int nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    m_oSequenceInfo.setSequenceInfoPath(nSlash < 0 ? QString() : strPath.left(nSlash + 1));
    // The record's "ROIs" section stays in the record as read; it is written back unchanged.
    return loadDefaultsFromGraphControlSection();
}

ESTATUS CHXSSequenceDataset::loadDefaultsFromGraphControlSection()
{
    if (!m_oSequenceInfo.isSectionPresent(PLConstants::GRAPHCONTROLS_SECTION_KEY)) {
        auto* pSection = new CPLSection(PLConstants::GRAPHCONTROLS_SECTION_KEY, QString());
        if (m_oSequenceInfo.addSection(pSection) != HXS_NO_PROBLEM) {
            delete pSection;
            return HXS_UPDATE_FAILED;
        }
    }
    return HXS_NO_PROBLEM;
}

bool CHXSSequenceDataset::isDatasetAcquisitionInProgress() const
{
    const QString strPath = m_oSequenceInfo.getSequenceInfoPath();
    return strPath.endsWith(QLatin1String("TempSequence/")) || strPath.endsWith(QLatin1String("TempSequence\\"));
}

ESTATUS CHXSSequenceDataset::loadDatasetsToSequenceWindow(QString& strClickNumber)
{
    // The click number comes from a record: it names at most one folder inside the sequence.
    if (strClickNumber.isEmpty() || !hxformats::isSafePathComponent(strClickNumber))
        return HXS_NO_CLICKINFO_SECTIONS;
    const QString strFolder = m_oSequenceInfo.getSequenceInfoPath();
    QString strPath = strFolder + strClickNumber + QStringLiteral("/ClickInfo.txt");
    if (!QFileInfo::exists(strPath))
        strPath = strFolder + QLatin1Char('/') + strClickNumber + QStringLiteral(".dcm");
    if (!QFileInfo::exists(strPath)) {
        const QString strText = QStringLiteral("Folder ") + strClickNumber + QStringLiteral(" not found!");
        postLogEntry(strText, 1);
        CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), strText, QStringLiteral("&OK"));
        return HXS_NO_CLICKINFO_SECTIONS;
    }
    const bool bLoading = CHXPreference::isSequenceLoading(nullptr);
    const bool bAlreadyLoaded = CHXSDataset::isLoadedClickNo(strClickNumber);
    CHXSDataset* pDataset = nullptr;
    if (bAlreadyLoaded) {
        CHXSDataset* pLoaded = CHXSDataset::getDataset(strClickNumber);
        if (pLoaded && !pLoaded->isPartOfSequence()) {
            CHXSDataset::removeDataset(pLoaded);
            pDataset = pLoaded; // adopted without reading it again
        }
    }
    bool bNewNumber = false;
    if (!pDataset) {
        pDataset = new CHXSDataset();
        const ESTATUS eLoad = pDataset->loadDataset(strPath, nullptr, false, false);
        if (eLoad != HXS_NO_PROBLEM) {
            postLogEntry(QStringLiteral("Loading dataset failed..!"), 1);
            delete pDataset;
            return eLoad;
        }
        if (bAlreadyLoaded) {
            // Another sequence holds this click: the member gets a number of its own.
            QString strNew = pDataset->getClickNumber() + QStringLiteral("_%1").arg(getDatasetCount() + 1);
            pDataset->setClickNumber(strNew);
            strClickNumber = strNew;
            bNewNumber = true;
        } else if (pDataset->getClickNumber().compare(strClickNumber, Qt::CaseInsensitive) != 0) {
            pDataset->setClickNumber(strClickNumber);
        }
    }
    pDataset->setDatasetType(strPath.endsWith(QLatin1String(".dcm")) ? HXS_DATASET_DICOM : HXS_DATASET_CLICKINFO);
    pDataset->setBelongsToSequence(this);
    addDataset(pDataset);
    if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(this)) {
        pWindow->addThumbnailImage(pDataset);
        if (!bLoading) {
            m_oSequenceInfo.addClickNumber(strClickNumber);
            updateLoadedDatasetList();
            emit notifyRoiProWndOnAddDeletedataset();
        }
        emit updateOnChangeSequence();
        pWindow->updateSequenceView();
    }
    if (!bLoading)
        setModified(true);
    Q_UNUSED(bNewNumber)
    return HXS_NO_PROBLEM;
}

void CHXSSequenceDataset::updateLoadedDatasetList()
{
    m_oSequenceInfo.clearSequenceList();
    if (m_bRefreshInitialClicks)
        m_lstInitialClicks.clear();
    for (CHXSDataset* pDataset : qAsConst(m_lstDatasets)) {
        if (!pDataset)
            continue;
        m_oSequenceInfo.addClickNumber(pDataset->getClickNumber());
        if (m_bRefreshInitialClicks)
            m_lstInitialClicks.append(pDataset->getClickNumber());
    }
    m_bRefreshInitialClicks = false;
}
