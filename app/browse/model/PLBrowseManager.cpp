/*
 * Searches a folder tree for acquisitions, DICOM files and sequences on a worker thread, and keeps
 * the registry of label sets that the entries are filed in. setBrowseData() stores the settings
 * before the thread starts; run() then calls loadData(), which clears the registry or adds to it
 * and walks the tree. A sequence files itself through addBrowseDataSet() while it loads; the walk
 * then notes its path and posts it to the receiver, or deletes it if loading failed. m_oMutex
 * guards the registry and the loaded list, m_oReceiverMutex the hand-over of events, and events
 * are posted with m_oMutex released.
 */
#include "browse/model/PLBrowseManager.h"
#include "browse/model/PLBrowseText.h"

#include "browse/model/PLBrowseClickInfo.h"
#include "browse/model/PLBrowseEvents.h"
#include "browse/model/PLBrowseLabelSet.h"
#include "browse/model/PLBrowseSequenceInfo.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxformats/records/PLLabelDataSet.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <ctime>

#include <sys/stat.h>

namespace {

/// The device and inode of a folder; false when it cannot be examined.
bool folderIdentity(const QString& strFolder, QPair<quint64, quint64>* pId)
{
    // stat() follows symbolic links, so a link to a folder yields the identity of its target. That
    // is what lets walk() recognise a folder it has already entered under another name.
    struct stat oStat {};
    if (::stat(QFile::encodeName(strFolder).constData(), &oStat) != 0)
        return false;
    *pId = qMakePair(static_cast<quint64>(oStat.st_dev), static_cast<quint64>(oStat.st_ino));
    return true;
}

} // namespace

// The thread object gets no QObject parent, so it is not deleted along with the receiver. Its
// lifetime is settled by the caller together with stopAndRelease().
CPLBrowseManager::CPLBrowseManager(QObject* pEventReceiver)
    : QThread(nullptr), m_pLoadedDatasetsInBrowselist(new QStringList), m_pEventReceiver(pEventReceiver)
{
    hxtoolkit::publishWorkerEnd(*this);
}

// The thread must have ended by now: Qt aborts the program when a running QThread is destroyed,
// and the walk uses the members freed here.
CPLBrowseManager::~CPLBrowseManager()
{
    delete m_pLoadedDatasetsInBrowselist;
    destroyRegistry();
}

// ---- label-set registry ---------------------------------------------------------------------

ESTATUS CPLBrowseManager::addDataSet(CPLLabelDataSet* pLabelSet)
{
    // On success the registry owns the label set and deletes it in destroyRegistry(); on null
    // nothing is stored. Both lists and the count grow together under the lock, so one index names
    // the same set in m_oLabelDataSet and m_oBrowseLabelSet. Names are not checked for duplicates.
    if (!pLabelSet)
        return HXS_INVALID_POINTER;
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    m_oLabelDataSet.append(pLabelSet);
    m_oBrowseLabelSet.append(new CPLBrowseLabelSet(pLabelSet));
    ++m_nDataSetCount;
    return HXS_NO_PROBLEM;
}

bool CPLBrowseManager::isLabelDataSetPresent(QString strName)
{
    unsigned nIndex = 0;
    return getLabelDataSetIndex(strName, &nIndex) == HXS_NO_PROBLEM;
}

// Compares names without regard to case and returns the first match, so of two sets with equal
// names the earlier one is found. pnIndex may be null, and it is left unwritten when nothing
// matches.
ESTATUS CPLBrowseManager::getLabelDataSetIndex(QString strName, unsigned* pnIndex)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    for (unsigned i = 0; i < m_nDataSetCount && i < static_cast<unsigned>(m_oLabelDataSet.size()); ++i) {
        QString strSetName;
        m_oLabelDataSet.at(static_cast<int>(i))->getLabelName(&strSetName);
        if (strSetName.compare(strName, Qt::CaseInsensitive) == 0) {
            if (pnIndex)
                *pnIndex = i;
            return HXS_NO_PROBLEM;
        }
    }
    return HXS_INVALID_INPUT;
}

ESTATUS CPLBrowseManager::addBrowseDataSet(CPLBrowseInfo* pInfo, unsigned nIndex)
{
    if (!pInfo)
        return HXS_INVALID_INPUT;
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // A path already noted by postListed() is refused here, which keeps a second scan in
    // accumulate mode from filing the same sequence twice. After a refusal the caller still owns
    // the entry and has to delete it.
    if (nIndex >= m_nDataSetCount || m_oListedSet.contains(pInfo->getDatasetPath()))
        return HXS_INVALID_INPUT;
    return m_oBrowseLabelSet.at(static_cast<int>(nIndex))->addBrowseData(pInfo);
}

ESTATUS CPLBrowseManager::removeBrowseDataSet(CPLBrowseInfo* pInfo, int /*nUnused*/)
{
    if (!pInfo)
        return HXS_REMOVE_FAILED;
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    const QString strPath = pInfo->getDatasetPath();
    // The entry does not record its index here, so the sets are tried in turn until one reports
    // that it held the entry.
    for (CPLBrowseLabelSet* pSet : qAsConst(m_oBrowseLabelSet)) {
        if (pSet->removeBrowseData(pInfo) == HXS_MATCH_FOUND) {
            // One occurrence leaves the list, and the set forgets the path only when no other
            // occurrence remains. With a path listed twice, the first removal keeps it in
            // m_oListedSet and the second drops it.
            m_oListedDatasets.removeOne(strPath);
            if (!m_oListedDatasets.contains(strPath))
                m_oListedSet.remove(strPath);
            return HXS_SUCCESS;
        }
    }
    return HXS_REMOVE_FAILED;
}

// The lock ends with the call, but the returned pointer lives only until clearData() or the
// destructor. A caller that uses it while a scan may start holds mutex() for as long as it needs
// the set.
CPLBrowseLabelSet* CPLBrowseManager::operator[](unsigned nIndex)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    if (nIndex >= m_nDataSetCount)
        return nullptr;
    return m_oBrowseLabelSet.at(static_cast<int>(nIndex));
}

ESTATUS CPLBrowseManager::setActiveDataSet(unsigned nIndex)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    if (nIndex >= m_nDataSetCount)
        return HXS_INVALID_POINTER;
    // This is a borrowed pointer into m_oLabelDataSet; destroyRegistry() resets it before the sets
    // are deleted.
    m_pActiveLabelDataSet = m_oLabelDataSet.at(static_cast<int>(nIndex));
    return HXS_NO_PROBLEM;
}

namespace {

void appendHeaderHead(QStringList* plstRow)
{
    plstRow->append(PLConstants::CLICKINFO_BROWSEKEY);
    plstRow->append(PLConstants::USERID_KEY);
}

// The image table is flat, with two elements to a column, and the header takes the first of each
// pair: i = 2 reads element 4 and passes over element 5.
void appendHeaderTail(QStringList* plstRow)
{
    plstRow->append(PLConstants::SEQUENCEINFO_BROWSEKEY);
    for (int i = 0; i < CPLBrowseClickInfo::kImageColumns; ++i)
        plstRow->append(PLConstants::strBrowseImage_NameKeyPairs[2 * i]);
}

} // namespace

// Cells are appended, so whatever the caller's list already holds stays in front. On bad input the
// list is left untouched.
ESTATUS CPLBrowseManager::getDisplayData(unsigned nIndex, QStringList* plstRow)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    if (!plstRow || nIndex >= m_nDataSetCount)
        return HXS_INVALID_INPUT;
    appendHeaderHead(plstRow);
    QStringList lstLabels;
    m_oLabelDataSet.at(static_cast<int>(nIndex))->getLabelData(&lstLabels);
    plstRow->append(lstLabels);
    appendHeaderTail(plstRow);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLBrowseManager::getDisplayData(QStringList* plstRow)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    if (!plstRow)
        return HXS_INVALID_INPUT;
    appendHeaderHead(plstRow);
    // Label columns follow registry order. The all-sets form of a sequence row walks the sets in
    // the same order, so reordering one side would shift its labels under the wrong headings.
    for (unsigned i = 0; i < m_nDataSetCount; ++i) {
        QStringList lstLabels;
        m_oLabelDataSet.at(static_cast<int>(i))->getLabelData(&lstLabels);
        plstRow->append(lstLabels);
    }
    appendHeaderTail(plstRow);
    return HXS_NO_PROBLEM;
}

// Creates the default label set and makes it active. Index 0 is the new set only if the registry
// was empty, which is why loadData() calls clearData() first.
ESTATUS CPLBrowseManager::initialLoad()
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    auto* pSet = new CPLLabelDataSet;
    pSet->setLabelName(PLConstants::USERLABELSET_DEFAULT_SECTIONNAME);
    QStringList lstLabels;
    for (const QString& strLabel : PLConstants::strUserLabelSetKeys)
        lstLabels << strLabel;
    pSet->setLabelData(lstLabels);
    addDataSet(pSet);
    setActiveDataSet(0);
    return HXS_NO_PROBLEM;
}

// Takes no lock itself: clearData() holds it, and the destructor runs when no other user is left.
// The browse sets go first because each was built on a label data set, and the active pointer is
// reset before its target is freed. The count stays as it was, so clearData() sets it to zero
// separately.
void CPLBrowseManager::destroyRegistry()
{
    qDeleteAll(m_oBrowseLabelSet);
    m_oBrowseLabelSet.clear();
    m_pActiveLabelDataSet = nullptr;
    qDeleteAll(m_oLabelDataSet);
    m_oLabelDataSet.clear();
}

// Pointers handed out earlier by operator[], getLabelDataSet() or getActiveLabelDataSet() are
// dangling after this. The list of loaded paths is not touched, since retainLoadedDatasets() reads
// it next.
void CPLBrowseManager::clearData()
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    destroyRegistry();
    m_oListedDatasets.clear();
    m_oListedSet.clear();
    m_nDataSetCount = 0;
}

unsigned CPLBrowseManager::getDataSetCount()
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_nDataSetCount;
}

CPLLabelDataSet* CPLBrowseManager::getActiveLabelDataSet()
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_pActiveLabelDataSet;
}

CPLLabelDataSet* CPLBrowseManager::getLabelDataSet(unsigned nIndex)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    if (nIndex >= m_nDataSetCount)
        return nullptr;
    return m_oLabelDataSet.at(static_cast<int>(nIndex));
}

// getLabelDataSet() has released the lock before the count is read, so a caller on another thread
// than the scan holds mutex() around this call, as the sequence's getDisplayData() does.
int CPLBrowseManager::getLabelCount(unsigned nIndex)
{
    CPLLabelDataSet* pSet = getLabelDataSet(nIndex);
    return pSet ? pSet->getCount() : 0;
}

bool CPLBrowseManager::isListed(const CPLBrowseInfo* pInfo)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    for (CPLBrowseLabelSet* pSet : qAsConst(m_oBrowseLabelSet)) {
        if (pSet->contains(pInfo))
            return true;
    }
    return false;
}

// ---- the browse -----------------------------------------------------------------------------

void CPLBrowseManager::setBrowseData(QString strFolder, bool bAccumulate, bool bBatch, QStringList lstExcitation,
                                     QStringList lstEmission)
{
    // These fields are written without a lock and read by the worker, so this must run while the
    // thread is not running. QThread::start() then makes the values visible to it.
    m_strBrowseFolder = strFolder;
    m_bAccumulate = bAccumulate;
    m_bBatch = bBatch;
    m_lstExcitation = lstExcitation;
    m_lstEmission = lstEmission;
    m_bSpumBatchRunning = CHXUtilityFns::getSpumBatchStatus();
    // The flag is cleared here and not in run(), so a stop requested between set-up and the start
    // of the thread still ends the walk at its first folder.
    m_bStopBrowsing.store(false);
    // The records' dates are shown in local time, in the zone loaded here once for the whole scan,
    // on the caller's thread before the scan's own starts: the scan then only reads the zone. Each
    // set-up of it frees and copies the zone's name (while TZ is unset) under a lock of the C
    // library's own that ThreadSanitizer does not see, so set-ups on two threads (Qt makes one on
    // the GUI thread before each conversion to local time) look unordered to it.
    tzset();
    // When accumulating, pruning would be wasted, because loadData() empties the loaded list.
    if (bAccumulate)
        return;
    // Which retained datasets are still loaded is the application's knowledge (GUI thread): ask
    // here, so the thread only reads the records that stay.
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    QStringList lstKept;
    for (const QString& strPath : qAsConst(*m_pLoadedDatasetsInBrowselist)) {
        // Paths of no known kind are kept in the list without being asked about;
        // retainLoadedDatasets() later passes over them.
        const bool bKnownKind = strPath.contains(PLConstants::SEQUENCEINFO_FILENAME)
            || strPath.contains(PLConstants::CLICKINFO_FILENAME) || strPath.contains(QLatin1String("dcm"));
        if (!bKnownKind || isRetainedStillLoaded(strPath))
            lstKept << strPath;
    }
    *m_pLoadedDatasetsInBrowselist = lstKept;
}

bool CPLBrowseManager::isRetainedStillLoaded(const QString& strPath)
{
    // Sequences and acquisitions are looked up by folder, so the record's file name is cut from
    // the path and the slash before it stays. A path matched only by "dcm" is used whole.
    if (strPath.contains(PLConstants::SEQUENCEINFO_FILENAME)) {
        QString strFolder = strPath;
        strFolder.remove(PLConstants::SEQUENCEINFO_FILENAME);
        return CHXSSequenceDataset::isLoadedSequenceInfo(strFolder, nullptr);
    }
    QString strQuery = strPath;
    if (strPath.contains(PLConstants::CLICKINFO_FILENAME))
        strQuery.remove(PLConstants::CLICKINFO_FILENAME);
    bool bInSequence = false;
    return CHXSDataset::isLoadedClickInfo(strQuery, bInSequence, nullptr) && !bInSequence;
}

QStringList* CPLBrowseManager::getLoadedDatasetsInBrowselist()
{
    return m_pLoadedDatasetsInBrowselist;
}

void CPLBrowseManager::addLoadedDataset(const QString& strPath)
{
    // Appending does not look for duplicates; removeLoadedDataset() makes up for that by taking
    // out every copy of the path.
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    m_pLoadedDatasetsInBrowselist->append(strPath);
}

void CPLBrowseManager::removeLoadedDataset(const QString& strPath)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    m_pLoadedDatasetsInBrowselist->removeAll(strPath);
}

QStringList CPLBrowseManager::loadedDatasets()
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return *m_pLoadedDatasetsInBrowselist;
}

bool CPLBrowseManager::isLoadedPath(const QString& strPath)
{
    // The comparison is exact and case-sensitive, so a path has to be spelled just as walk()
    // builds it: absolute folder, slash, file name as found on disk.
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_pLoadedDatasetsInBrowselist->contains(strPath);
}

void CPLBrowseManager::requestStop()
{
    // An atomic flag needs no mutex, so the GUI thread never waits here for the walk. The walk
    // polls it on entering a folder and before each DICOM file.
    m_bStopBrowsing.store(true);
}

bool CPLBrowseManager::stopAndRelease(unsigned long nMsecs)
{
    requestStop();
    return hxtoolkit::waitOrRelease(*this, QStringLiteral("Browse: the folder search"), nMsecs, [this] {
        // post() holds the same mutex during a hand-over, so the receiver cannot be let go halfway
        // through one. After this block the worker deletes its events and no longer touches the
        // old receiver.
        std::lock_guard<std::mutex> oLock(m_oReceiverMutex);
        m_pEventReceiver = nullptr;
    });
}

void CPLBrowseManager::run()
{
    // The returned status goes no further; the receiver learns of an abort from the text of the
    // end event.
    loadData(m_strBrowseFolder, m_bAccumulate);
}

void CPLBrowseManager::post(QEvent* pEvent)
{
    std::lock_guard<std::mutex> oLock(m_oReceiverMutex);
    if (m_pEventReceiver)
        hxtoolkit::postHandedOver(m_pEventReceiver, pEvent);
    else
        delete pEvent;
}

void CPLBrowseManager::postEntry(CPLBrowseInfo* pInfo)
{
    post(new CHXSBrowseOneFileCompltdEvent(pInfo));
}

void CPLBrowseManager::postListed(const QString& strPath, CPLBrowseInfo* pInfo)
{
    {
        // The inner scope releases m_oMutex before the event is posted, so the two mutexes are not
        // held together. The path is noted after loading because addBrowseDataSet() refuses noted
        // paths: noted earlier, a sequence would block its own filing.
        std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
        m_oListedDatasets.append(strPath);
        m_oListedSet.insert(strPath);
    }
    postEntry(pInfo);
}

ESTATUS CPLBrowseManager::loadData(QString strFolder, bool bAccumulate)
{
    post(new CHXSBrowseStartEvent(QStringLiteral("Searching...")));
    if (bAccumulate) {
        std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
        // With the list empty, isLoadedPath() skips nothing in this scan; repeats of sequences are
        // caught by m_oListedSet, which keeps the paths of earlier scans.
        m_pLoadedDatasetsInBrowselist->clear();
    } else {
        {
            // Holding the lock across both calls hides the moment without any label set from the
            // GUI thread. Both calls lock again, which works because the mutex is recursive.
            std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
            clearData();
            initialLoad();
        }
        retainLoadedDatasets();
    }
    // Folders are remembered for one scan only; left over, they would make a second scan of the
    // same folder find nothing.
    m_oVisited.clear();
    const ESTATUS status = browseFolder(strFolder);
    post(new CHXSBrowseEndEvent(m_bStopBrowsing.load() ? QStringLiteral("Browsing aborted. ") : QString()));
    return status;
}

ESTATUS CPLBrowseManager::retainLoadedDatasets()
{
    ESTATUS status = HXS_NO_PROBLEM;
    // Works on a copy, so the mutex is not held while records are read from disk.
    const QStringList lstPaths = loadedDatasets();
    for (const QString& strPath : lstPaths) {
        CPLBrowseInfo* pEntry = nullptr;
        if (strPath.contains(PLConstants::SEQUENCEINFO_FILENAME)) {
            auto* pSequence = new CPLBrowseSequenceInfo(strPath, this);
            status = pSequence->loadBrowseData(strPath);
            pEntry = pSequence;
        } else if (strPath.contains(PLConstants::CLICKINFO_FILENAME) || strPath.contains(QLatin1String("dcm"))) {
            auto* pClick = new CPLBrowseClickInfo(strPath, this);
            status = pClick->loadBrowseClickInfo(QString(), nullptr);
            pEntry = pClick;
        } else {
            continue;
        }
        // Retained entries are posted without being noted in m_oListedSet; the walk avoids listing
        // them again because their paths are in the loaded list.
        if (status == HXS_NO_PROBLEM)
            postEntry(pEntry);
        else
            delete pEntry;
    }
    return status;
}

ESTATUS CPLBrowseManager::browseFolder(QString strFolder)
{
    return walk(strFolder, 0);
}

ESTATUS CPLBrowseManager::walk(const QString& strFolder, int nDepth)
{
    if (m_bStopBrowsing.load())
        return HXS_PROCESS_ABORTED;

    // Each folder is entered once, whichever way it was reached (a link to a parent, or a bind
    // mount of it, shows the same device and inode again).
    QPair<quint64, quint64> oId;
    // When the folder cannot be examined the loop check is skipped and the walk goes on; the depth
    // limit still bounds it.
    if (folderIdentity(strFolder, &oId)) {
        if (m_oVisited.contains(oId))
            return HXS_NO_PROBLEM;
        m_oVisited.insert(oId);
    }

    QDir oDir(strFolder);
    // The flags do not include QDir::Hidden, so hidden files and folders are left out.
    const QFileInfoList lstEntries =
        oDir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList lstFiles;
    QStringList lstFolders;
    for (const QFileInfo& oInfo : lstEntries) {
        if (oInfo.isDir())
            lstFolders << oInfo.fileName();
        else
            lstFiles << oInfo.fileName();
    }

    if (m_bBatch) {
        // In batch mode a folder that holds this sub-folder is dropped with everything below it,
        // before any progress event. The parent goes on with its other folders, since it stops
        // only for an abort.
        const QString strCT = browsetext::fixedNameIn(lstFolders, QStringLiteral("CT Data"));
        if (!strCT.isEmpty())
            return HXS_INVALID_INPUT;
    }

    auto* pProgress = new CHXSBrowseProgressEvent;
    pProgress->setProgressStatus(strFolder, 1, 1);
    post(pProgress);
    QThread::yieldCurrentThread();

    ESTATUS status = HXS_NO_PROBLEM;
    const QString strAbsolute = QFileInfo(strFolder).absoluteFilePath();

    const QString strSequenceName = browsetext::fixedNameIn(lstFiles, PLConstants::SEQUENCEINFO_FILENAME);
    if (!strSequenceName.isEmpty()) {
        const QString strPath = strAbsolute + QLatin1Char('/') + strSequenceName;
        // A sequence folder ends the descent whatever the outcome: unreadable, already loaded,
        // failed or listed.
        if (!QFileInfo(strPath).isReadable() || isLoadedPath(strPath))
            return HXS_NO_PROBLEM;
        auto* pSequence = new CPLBrowseSequenceInfo(strPath, this);
        if (m_bBatch) {
            pSequence->setExcitationAndEmissionFilters(m_lstExcitation, m_lstEmission);
            pSequence->setSpumBatchStatus(true);
        }
        status = pSequence->loadBrowseData(strPath);
        pSequence->setSpumBatchStatus(false);
        if (status != HXS_NO_PROBLEM) {
            delete pSequence;
            return status;
        }
        postListed(pSequence->getDatasetPath(), pSequence);
        // A sequence's sub-folders are its members: never walked on their own.
        return HXS_NO_PROBLEM;
    }

    const QString strClickName = browsetext::fixedNameIn(lstFiles, PLConstants::CLICKINFO_FILENAME);
    if (!strClickName.isEmpty()) {
        // In batch mode single acquisitions are not listed, but their sub-folders are still walked
        // for sequences. Outside it, a folder with an acquisition record does not have its DICOM
        // files listed one by one.
        if (!m_bBatch) {
            const QString strPath = strAbsolute + QLatin1Char('/') + strClickName;
            if (QFileInfo(strPath).isReadable() && !isLoadedPath(strPath)) {
                auto* pClick = new CPLBrowseClickInfo(strPath, this);
                pClick->setFolderFiles(lstFiles);
                status = pClick->loadBrowseClickInfo(QString(), nullptr);
                if (status == HXS_NO_PROBLEM) {
                    postListed(strPath, pClick);
                } else {
                    delete pClick;
                }
            }
        }
    } else if (!m_bBatch) {
        static const QRegularExpression oDigits(QStringLiteral("\\d"));
        QString strPattern;
        for (const QString& strName : qAsConst(lstFiles)) {
            if (!strName.endsWith(QLatin1String(".dcm"), Qt::CaseInsensitive))
                continue;
            // Abort answers within one file, even in a folder of a hundred thousand.
            if (m_bStopBrowsing.load())
                return HXS_PROCESS_ABORTED;
            const QString strPath = strAbsolute + QLatin1Char('/') + strName;
            if (isLoadedPath(strPath))
                continue;
            // Skips series of files that cannot be opened as entries. If "IM0001.dcm" gives
            // HXS_OPEN_FAILED, the pattern becomes "IM.dcm", and "IM0002.dcm", which reduces to
            // the same text, is passed over unread. Only the first such pattern in a folder is
            // kept; a file with another pattern is still tried.
            const QString strDigitFree = QString(strName).remove(oDigits);
            if (!strPattern.isNull() && strDigitFree.compare(strPattern, Qt::CaseInsensitive) == 0)
                continue;
            auto* pClick = new CPLBrowseClickInfo(strPath, this);
            status = pClick->loadBrowseClickInfo(QString(), nullptr);
            if (status == HXS_OPEN_FAILED && strPattern.isNull())
                strPattern = strDigitFree;
            if (status == HXS_NO_PROBLEM) {
                postListed(strPath, pClick);
            } else {
                delete pClick;
            }
        }
    }

    // The browsed folder has depth 0. A folder at depth 256 still has its own files listed, but
    // its sub-folders are not entered.
    if (nDepth >= kMaxDepth) {
        const QString strMessage = QStringLiteral("Browse: the folders below %1 lie deeper than %2 levels and are not searched")
                                       .arg(strFolder).arg(kMaxDepth);
        if (CHXSLog* pLog = getLogObject())
            pLog->log(strMessage, QString(), 0, QString(), 2, false);
        return status;
    }
    // The directory listing is unsorted, so the folders are sorted here to give a repeatable
    // order. The comparison is by character code: "B" comes before "a".
    std::sort(lstFolders.begin(), lstFolders.end());
    for (const QString& strName : qAsConst(lstFolders)) {
        status = walk(strFolder + QLatin1Char('/') + strName, nDepth + 1);
        // Other failures do not stop the search, and the next folder overwrites them. The result
        // is thus that of the last folder walked, not a summary.
        if (status == HXS_PROCESS_ABORTED)
            return status;
    }
    return status;
}
