#pragma once
/// \brief The browse thread of a browse dialog and the label-set registry of its entries.
///
/// Given a folder, the manager walks the folder tree depth first on its own thread, turns every
/// acquisition folder, DICOM file with an acquisition record and sequence folder into a browse
/// entry, files the entry under its label set and posts it to the receiver (the dialog), between
/// a start event, one progress event per folder and an end event.
///
/// Each manager owns its registry (label sets, their entries, the record paths already listed)
/// and its list of loaded record paths; one recursive mutex guards all of it, so the dialog may
/// read entries and header rows on the GUI thread while the walk files new ones. Everything the
/// walk needs from the application (batch mode, the batch filter pairs, which retained entries are
/// still loaded) is fixed by `setBrowseData` on the GUI thread before `start()`: the thread never
/// reaches the application or the GUI.
///
/// The walk lists each folder once without following symbolic links, ends link and bind-mount
/// loops by remembering the folders it entered, stops descending at 256 levels, and answers a stop
/// request at the next folder or the next file of a folder.

#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <mutex>

class CPLBrowseInfo;
class CPLBrowseLabelSet;
class CPLLabelDataSet;

class CPLBrowseManager : public QThread {
    Q_OBJECT
public:
    /// Deepest folder level the walk enters below the browsed folder.
    static constexpr int kMaxDepth = 256;

    explicit CPLBrowseManager(QObject* pEventReceiver);
    ~CPLBrowseManager() override;

    // Label-set registry.
    ESTATUS addDataSet(CPLLabelDataSet* pLabelSet);
    bool isLabelDataSetPresent(QString strName);
    ESTATUS getLabelDataSetIndex(QString strName, unsigned* pnIndex);
    ESTATUS addBrowseDataSet(CPLBrowseInfo* pInfo, unsigned nIndex);
    ESTATUS removeBrowseDataSet(CPLBrowseInfo* pInfo, int nUnused = 0);
    CPLBrowseLabelSet* operator[](unsigned nIndex);
    ESTATUS setActiveDataSet(unsigned nIndex);
    /// Appends the header row of the label set at \a nIndex.
    ESTATUS getDisplayData(unsigned nIndex, QStringList* plstRow);
    /// Appends the header row of all label sets.
    ESTATUS getDisplayData(QStringList* plstRow);
    ESTATUS initialLoad();
    void clearData();
    unsigned getDataSetCount();
    CPLLabelDataSet* getActiveLabelDataSet();
    /// The label data set at \a nIndex; null outside the registry.
    CPLLabelDataSet* getLabelDataSet(unsigned nIndex);
    /// The label count of the set at \a nIndex; 0 outside the registry.
    int getLabelCount(unsigned nIndex);
    /// Whether the registry holds this very entry.
    bool isListed(const CPLBrowseInfo* pInfo);

    /// Fixes what the next run does: the folder, adding to the list or replacing it, batch mode
    /// with its filter pairs, and the local time zone its dates are shown in (loaded here, on the
    /// caller's thread). Clears the stop flag. Without \a bAccumulate, drops from the loaded list
    /// every path whose dataset is no longer loaded (asked here too).
    void setBrowseData(QString strFolder, bool bAccumulate, bool bBatch = false,
                       QStringList lstExcitation = QStringList(), QStringList lstEmission = QStringList());
    /// Whether batch spectral unmixing was on when the browse was set up (read on the GUI thread).
    bool isSpumBatchRunning() const { return m_bSpumBatchRunning; }
    /// The loaded-record list itself; hold `mutex()` while changing it during a run.
    QStringList* getLoadedDatasetsInBrowselist();
    std::recursive_mutex& mutex() { return m_oMutex; }
    /// Thread-safe helpers over the loaded-record list.
    void addLoadedDataset(const QString& strPath);
    void removeLoadedDataset(const QString& strPath);
    QStringList loadedDatasets();

    void requestStop();
    /// Stops the walk and waits up to \a nMsecs for the thread. True when it has ended: the
    /// caller deletes the manager as usual. Otherwise the manager lets go of its receiver, posts
    /// nothing more, and deletes itself once the thread ends (logged); the caller forgets it. The
    /// thread is never terminated.
    bool stopAndRelease(unsigned long nMsecs);
    bool isStopRequested() const { return m_bStopBrowsing.load(); }
    bool isBatchMode() const { return m_bBatch; }

    /// One browse; the status of the walk.
    ESTATUS loadData(QString strFolder, bool bAccumulate);
    /// Lists the retained loaded entries again; the status of the last entry read.
    ESTATUS retainLoadedDatasets();
    /// Walks a folder and everything below it.
    ESTATUS browseFolder(QString strFolder);

protected:
    void run() override;
    /// Whether a retained record path still names a loaded dataset or sequence that the list keeps
    /// (an acquisition loaded as part of a sequence does not count). Called on the GUI thread.
    virtual bool isRetainedStillLoaded(const QString& strPath);
    /// Hands an event to the receiver (which then owns it); deleted when there is none.
    virtual void post(QEvent* pEvent);

private:
    ESTATUS walk(const QString& strFolder, int nDepth);
    void postEntry(CPLBrowseInfo* pInfo);
    /// Notes \a strPath as listed by this scan, then posts its entry.
    void postListed(const QString& strPath, CPLBrowseInfo* pInfo);
    bool isLoadedPath(const QString& strPath);
    void destroyRegistry();

    QList<CPLLabelDataSet*> m_oLabelDataSet;
    QList<CPLBrowseLabelSet*> m_oBrowseLabelSet;
    quint32 m_nDataSetCount = 0;
    CPLLabelDataSet* m_pActiveLabelDataSet = nullptr;
    QStringList m_oListedDatasets;
    /// The same paths, for the check made before each entry is filed.
    QSet<QString> m_oListedSet;

    QStringList* m_pLoadedDatasetsInBrowselist;
    QObject* m_pEventReceiver;
    /// Held while an event is handed to the receiver and while the receiver is let go.
    std::mutex m_oReceiverMutex;
    std::recursive_mutex m_oMutex;
    std::atomic<bool> m_bStopBrowsing {false};
    QString m_strBrowseFolder;
    bool m_bAccumulate = false;
    bool m_bBatch = false;
    bool m_bSpumBatchRunning = false;
    QStringList m_lstExcitation;
    QStringList m_lstEmission;
    QSet<QPair<quint64, quint64>> m_oVisited;
};
