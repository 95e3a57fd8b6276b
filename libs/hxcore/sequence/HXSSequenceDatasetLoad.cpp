// Loading a sequence: the record, its graph-control defaults, and its datasets one click at a
// time.

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceTextRules.h"
#include "hxcore/sequence/SequenceWindowAccess_p.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/status/HXSStatusMessages.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>

namespace {

/// The build date as "<month> <day> <year>" with single blanks.
QString buildDateText()
{
    // The compiler pads a day below 10 with an extra blank, and simplified() folds the two into
    // one.
    return QString::fromLatin1(__DATE__).simplified();
}

} // namespace

// Reads the sequence ID from a folder's record and looks it up among the loaded sequences, without
// touching this object's own record. The ID is handed out as soon as it is read, so it can be set
// even when the result is false.
bool CHXSSequenceDataset::isLoadedSequenceInfo(const QString& strFolder, QString* pstrSequenceID)
{
    CPLClickInfo oRecord;
    if (oRecord.loadClickInfo(strFolder + QStringLiteral("SequenceInfo.txt"), true) != HXS_NO_PROBLEM)
        return false;
    // With no sequence loaded the answer is false at once, and the caller's ID string is left
    // untouched.
    if (m_oSequencesList.isEmpty())
        return false;
    CPLSection* pSection = oRecord[PLConstants::SEQUENCEINFO_KEY];
    QString strName;
    if (!pSection || pSection->getSectionName(&strName, false) != HXS_NO_PROBLEM)
        return false;
    if (pstrSequenceID)
        *pstrSequenceID = strName;
    // The ID must match in case as well, unlike the click numbers elsewhere here.
    return loadedSequenceList().contains(strName, Qt::CaseSensitive);
}

// Reads the record and its surroundings, but not the member datasets; those follow through
// loadDatasetsToSequenceWindow(). A record without click numbers is accepted as a sequence that
// holds just a 3D scene.
ESTATUS CHXSSequenceDataset::loadSequenceDataset(QString strPath, downloaded_save_data* pDownloadInfo)
{
    setDownloadInfo(pDownloadInfo);
    const ESTATUS eRead = m_oSequenceInfo.loadFile(strPath);
    // A record that cannot be read is reported by the caller that shows the status: building a
    // group reads its first click's record here on purpose, and that read is no failure.
    if (eRead != HXS_NO_PROBLEM && eRead != HXS_NO_CLICK_NUMBERS)
        return eRead;
    if (eRead == HXS_NO_CLICK_NUMBERS)
        set3DSceneOnlySequence(true);
    // The record keeps the folder it lies in; the members are found there.
    const int nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    // The trailing slash is kept, so names can be appended directly: "a/b/SequenceInfo.txt" gives
    // "a/b/". A bare file name gives an empty folder.
    m_oSequenceInfo.setSequenceInfoPath(nSlash < 0 ? QString() : strPath.left(nSlash + 1));
    // The status is held back and returned at the end, so a failure here does not stop the 3D ROIs
    // from being loaded.
    const ESTATUS eStatus = loadDefaultsFromGraphControlSection();
    load3DROIsFromFile(strPath);
    QStringList lstNames;
    if (m_p3DState)
        get3DSGManager()->get3DROINames(&lstNames);
    m_oToolInfo.get3DROIToolsControl()->bFlag2 = !lstNames.isEmpty();
    return eStatus;
}

bool CHXSSequenceDataset::isDatasetAcquisitionInProgress() const
{
    return m_bAcquisitionInProgress;
}

// Brings one click into the sequence: it checks the number, finds the file, then adopts a loaded
// stand-alone dataset or reads a new one, and finally adds the thumbnail. If the thumbnail fails,
// the joining is undone. On success strClickNumber may come back changed, when the member had to
// be given a new number.
ESTATUS CHXSSequenceDataset::loadDatasetsToSequenceWindow(QString& strClickNumber)
{
    if (strClickNumber.isEmpty())
        return HXS_NO_CLICKINFO_SECTIONS;
    // The click number comes from a record: it names at most one folder inside the sequence.
    if (!hxformats::isSafePathComponent(strClickNumber)) {
        postLogEntry(QStringLiteral("Invalid click number: ") + strClickNumber, 3);
        return HXS_NO_CLICKINFO_SECTIONS;
    }
    const QString strFolder = m_oSequenceInfo.getSequenceInfoPath();
    QString strPath = strFolder + strClickNumber + QStringLiteral("/ClickInfo.txt");
    // The click's own folder is tried first; a .dcm file named after the click is the fallback.
    if (!QFileInfo::exists(strPath))
        strPath = strFolder + QLatin1Char('/') + strClickNumber + QStringLiteral(".dcm");
    if (!QFileInfo::exists(strPath) || (!strFolder.isEmpty() && !hxformats::isPathInside(strPath, strFolder))) {
        const QString strText = QStringLiteral("Folder ") + strClickNumber + QStringLiteral(" not found!");
        postLogEntry(strText, 1);
        CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), strText, QStringLiteral("&OK"));
        return HXS_NO_CLICKINFO_SECTIONS;
    }
    // A click of a numbered sequence carries the sequence's suffix.
    const QString strAdapted = hxsequence::adaptClickNumberToSequence(getSequenceID(), strClickNumber);

    // While a whole sequence is loading, the record already lists its clicks. The updates of that
    // list and the modified mark are then skipped further down.
    const bool bLoading = CHXPreference::isSequenceLoading(nullptr);
    // This is noted before the dataset is taken out of the global list below, where a later query
    // could answer differently.
    const bool bAlreadyLoaded = CHXSDataset::isLoadedClickNo(strAdapted);
    CHXSDataset* pDataset = nullptr;
    bool bAdopted = false;
    if (bAlreadyLoaded) {
        CHXSDataset* pLoaded = CHXSDataset::getDataset(strAdapted);
        const bool bStandAlone = pLoaded && !pLoaded->isPartOfSequence();
        // A stand-alone dataset leaves the global list before it joins the sequence. If the
        // thumbnail fails later, it is put back there.
        if (bStandAlone)
            CHXSDataset::removeDataset(pLoaded);
        // Its shown window goes back to the default overlay layers, quietly for the palettes.
        QWidget* pOwnWindow = pLoaded ? hxsequence::imageWindowOf(pLoaded) : nullptr;
        if (pOwnWindow && pOwnWindow->isVisible())
            hxsequence::resetOverlayQuietly(pOwnWindow);
        if (bStandAlone) {
            pDataset = pLoaded; // adopted without reading it again
            bAdopted = true;
        }
    }
    QString strJoined = strAdapted;
    bool bNewNumber = false;
    // Reached without a dataset when the click is not loaded, or when its loaded dataset already
    // belongs to a sequence and so cannot be adopted. A separate object is then read from the
    // file.
    if (!pDataset) {
        pDataset = new CHXSDataset();
        const ESTATUS eLoad = pDataset->loadDataset(strPath, nullptr, false, false);
        if (eLoad != HXS_NO_PROBLEM) {
            postLogEntry(QStringLiteral("Loading dataset failed..!"), 1);
            // Nothing else refers to the new dataset yet, so it can simply be deleted.
            delete pDataset;
            return eLoad;
        }
        if (bAlreadyLoaded) {
            // Another sequence holds this click: the member gets a number of its own.
            strJoined = generateClickNumber(100, pDataset->getClickNumber(), false, false);
            pDataset->setClickNumber(strJoined);
            bNewNumber = true;
        } else if (pDataset->getClickNumber().compare(strAdapted, Qt::CaseInsensitive) != 0) {
            // The file may carry the plain number, while the sequence expects its suffixed form. A
            // difference in case alone is left as it is.
            pDataset->setClickNumber(strAdapted);
        }
    }
    pDataset->setDatasetType(strPath.endsWith(QLatin1String(".dcm")) ? HXS_DATASET_DICOM : HXS_DATASET_CLICKINFO);
    pDataset->setBelongsToSequence(this);
    addDataset(pDataset);
    if (QWidget* pWindow = hxsequence::sequenceWindowOf(this)) {
        if (QCheckBox* pTransIllum = hxsequence::transIllumCheckBox(pWindow))
            pDataset->setShowTransIllumSource(pTransIllum->isChecked());
        const ESTATUS eThumb = hxsequence::addThumbnailImage(pWindow, pDataset);
        if (eThumb != HXS_NO_PROBLEM) {
            // The steps are undone before the dataset is deleted or released: it loses its owner,
            // leaves the member list and drops its thumbnail. Deleting it first would leave the
            // window and the list with dangling pointers.
            pDataset->setBelongsToSequence(nullptr);
            removeDataset(pDataset);
            hxsequence::removeThumbnailImage(pWindow, pDataset);
            // A fresh dataset goes; an adopted one stands on its own again, kept by its window.
            if (bAdopted)
                CHXSDataset::addDataset(pDataset);
            else
                delete pDataset;
            return eThumb;
        }
        if (!bLoading) {
            m_oSequenceInfo.addClickNumber(strJoined);
            // A click that had been retired and now returns must not stay on the retired list.
            m_lstRetiredClicks.removeAll(strJoined);
            // Rebuilds the record's click list from the members, so its order follows
            // m_lstDatasets.
            updateLoadedDatasetList();
            emit notifyRoiProWndOnAddDeletedataset();
            if (pDataset->roiManager())
                pDataset->roiManager()->updateROILineColor();
            hxsequence::updateHideButtons(pWindow);
        }
        emit updateOnChangeSequence();
        hxsequence::updateSequenceView(pWindow);
    }
    // Opening a stored sequence is no edit; adding a click to an open one is.
    if (!bLoading)
        setModified(true);
    // The caller's string changes only in this case. A number that was merely adapted to the
    // sequence is not reported back.
    if (bNewNumber)
        strClickNumber = strJoined;
    return HXS_NO_PROBLEM;
}

// Makes the record's click list mirror m_lstDatasets, in the same order and without the null
// entries. If m_bRefreshInitialClicks is set, the same numbers are also kept as the initial
// clicks; the flag is cleared at the end, so this happens once per request.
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

void CHXSSequenceDataset::updateChangedSequence(QStringList lstClickNumbers)
{
    // Only a permutation of the members' click numbers reorders them; anything else would lose
    // or duplicate members.
    QList<CHXSDataset*> lstOrdered;
    for (const QString& strClick : qAsConst(lstClickNumbers)) {
        CHXSDataset* pDataset = getDataset(strClick);
        // Stopping early leaves lstOrdered shorter than the request, which the count test below
        // turns into a refusal. For members A, B and C, the order A, B, B stops at 2 of 3.
        if (!pDataset || lstOrdered.contains(pDataset))
            break;
        lstOrdered.append(pDataset);
    }
    // The second comparison catches a list that is valid but too short: A, B matches its own
    // length of 2, yet the sequence has 3 members.
    if (lstOrdered.count() != lstClickNumbers.count() || lstOrdered.count() != m_lstDatasets.count()) {
        postLogEntry(QStringLiteral("The new click order does not list every click of the sequence once; "
                                    "the order is kept."),
                     2);
        return;
    }
    // The members are reordered before the record is rebuilt from them, and the signal comes last,
    // when both agree.
    m_lstDatasets = lstOrdered;
    updateLoadedDatasetList();
    emit updateOnChangeSequence();
}

// Answers two separate questions: whether the record lists the click, which is the return value,
// and whether its dataset is loaded, which goes to pbLoaded. A listed click may well not be
// loaded.
bool CHXSSequenceDataset::isAssociatedClick(QString& strClickNumber, bool* pbLoaded)
{
    const QStringList lstClicks = m_oSequenceInfo.getClickNumberList();
    // The smaller of the two counts bounds the loop, so at() stays within the list even if the
    // record's own count is larger.
    const int nCount = std::min(m_oSequenceInfo.getNumDatasets(), static_cast<int>(lstClicks.size()));
    bool bListed = false;
    for (int i = 0; i < nCount && !bListed; ++i)
        bListed = lstClicks.at(i).compare(strClickNumber, Qt::CaseInsensitive) == 0;
    if (pbLoaded)
        *pbLoaded = getDataset(strClickNumber) != nullptr;
    return bListed;
}

// Collects the raw ROI entries of the file in the 3D manager, then has it build the ROIs in one
// go.
void CHXSSequenceDataset::load3DROIsFromFile(QString& strPath)
{
    CPLClickInfo oRecord;
    // The status is not examined. What counts is whether the ROI section can be found afterwards,
    // and without it no entries are collected.
    oRecord.loadAnalyzedClickInfo(strPath);
    C3DSGManager* pManager = get3DSGManager();
    if (CPLSection* pSection = oRecord[PLConstants::ROI_SECTION_KEY]) {
        QStringList lstKeys;
        pSection->getKeyList(&lstKeys);
        for (const QString& strKey : qAsConst(lstKeys)) {
            QString strValue;
            if (pSection->getRawValue(strKey, &strValue) == HXS_NO_PROBLEM)
                pManager->update3DROIInfoList(strKey, strValue);
        }
    }
    pManager->create3DROIFromInfoList();
    // The collected entries are dropped once used, so that a later load does not build the same
    // ROIs again.
    pManager->clear3DROIInfoList();
}

// Writes a separate record of its own, with a user section first and the 3D ROIs after it. The
// sequence record is not changed; save3DROIData() is the one that is given that record.
ESTATUS CHXSSequenceDataset::save3DROIsToFile(QString& strPath)
{
    CPLClickInfo oRecord;
    auto* pUser = new CPLSection(QStringLiteral("User Input"), QStringLiteral("(User Profile)"));
    pUser->addKeyValue(QStringLiteral("User ID"), CHXPreference::getActiveUserName());
    pUser->addKeyValue(QStringLiteral("Helvix Version"),
                       CHXPreference::getAppVersion() + QLatin1Char('(') + buildDateText() + QLatin1Char(')'));
    // The record takes over the section when adding succeeds. On failure it still belongs to this
    // function and is freed, and the file is written without it.
    if (oRecord.addSection(pUser) != HXS_NO_PROBLEM)
        delete pUser;
    get3DSGManager()->get3DROIInfoSection(&oRecord);
    return oRecord.saveClickInfo(strPath);
}

void CHXSSequenceDataset::save3DROIData()
{
    get3DSGManager()->save3DROIData(&m_oSequenceInfo);
}

// Sets which palette controls can be used, according to the kind of sequence. Photo-only sequences
// also get fixed values, with colour table 0 and opacity 100; for other kinds only enable flags
// change and the settings themselves stay.
void CHXSSequenceDataset::updateToolPaletteforSequence()
{
    SImageAdjust* pAdjust = m_oToolInfo.getImageAdjust();
    if (isPhotoOnlySequence()) {
        SLayoutControl* pLayout = m_oToolInfo.getLayout();
        pLayout->bImageMinMaxEnabled = false;
        pLayout->bScaleMinMaxEnabled = false;
        pLayout->bColorBarEnabled = false;
        pLayout->bColorBar = false;
        emit signalUpdateImgAdjustLayoutTools(pLayout);
        pAdjust->bColorTableEnabled = false;
        pAdjust->nColorTable = 0;
        pAdjust->nOpacity = 100;
        pAdjust->bScaleModeEnabled = false;
        pAdjust->bMinEnabled = pAdjust->bMaxEnabled = pAdjust->bMinSliderEnabled = pAdjust->bMaxSliderEnabled = false;
        pAdjust->bReverseEnabled = false;
        pAdjust->bOpacityEnabled = false;
        // Leaving here keeps the lines below from switching the same controls back on.
        return;
    }
    pAdjust->bColorTableEnabled = true;
    pAdjust->bScaleModeEnabled = true;
    pAdjust->bMinEnabled = pAdjust->bMaxEnabled = pAdjust->bMaxSliderEnabled = true;
    pAdjust->bReverseEnabled = true;
    pAdjust->bOpacityEnabled = true;
}
