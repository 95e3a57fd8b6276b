#pragma once
/// \brief The volume folder scan: a worker thread that walks a folder tree and describes every
/// folder holding a loadable volume (a DICOM series or multi-frame file, a TIFF stack or multi-page
/// file) in a `CVolBrowserInfo` record.
///
/// The thread owns no widgets. It reports the scan's start, each folder it examines, each folder
/// it lists and the scan's end to its receiver through four posted events (types 1100 to 1103);
/// every record passes to the receiver with its event, which frees it when it is not taken. Only the first matching file of a folder is
/// opened; the others are counted and named. Hidden entries are left out. Linked folders are
/// walked too, each folder once a scan (by its canonical path), so that a link loop ends.

#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <mutex>

/// One listed volume folder, as the import dialog's row shows it.
class CVolBrowserInfo {
public:
    CVolBrowserInfo() = default;
    CVolBrowserInfo(const CVolBrowserInfo&) = default;
    CVolBrowserInfo& operator=(const CVolBrowserInfo&) = default;
    virtual ~CVolBrowserInfo() = default;

    QString m_strFolderPath;                  ///< the folder as scanned
    QString m_strName;                        ///< its name; for a sequence's "CT Data" the sequence's
    QString m_strParentPath;                  ///< absolute path of its parent, null without one
    QString m_strType = QStringLiteral("DICOM"); ///< "DICOM" or "TIFF"
    int m_nFileCount = 1;                     ///< files of the folder matching the name filters
    QString m_strSlices = QStringLiteral("1");
    QString m_strDataType;                    ///< "%1-bit"
    QString m_strModality;                    ///< the DICOM modality
    QString m_strDimension;                   ///< "width x height"
    QString m_strPixelSpacing;
    QString m_strSliceSpacing;
    QStringList m_lstFiles;                   ///< the matching file names, in name order
    bool m_bCTData = false;                   ///< the "CT Data" folder of a sequence folder
};

/// Event 1100: a scan started.
class CVolBrowseStartEvent : public QEvent {
public:
    explicit CVolBrowseStartEvent(const QString& strMessage)
        : QEvent(QEvent::Type(1100)), m_strMessage(strMessage)
    {
    }
    QString m_strMessage;
};

/// Event 1101: the folder about to be examined.
class CVolBrowseProgressEvent : public QEvent {
public:
    CVolBrowseProgressEvent() : QEvent(QEvent::Type(1101)) {}
    void setProgressStatus(const QString& strStatus, int nCurrent, int nTotal)
    {
        m_strStatus = strStatus;
        m_nCurrent = nCurrent;
        m_nTotal = nTotal;
    }
    void getProgressStatus(QString* pStatus, int* pnCurrent, int* pnTotal) const
    {
        if (pStatus)
            *pStatus = m_strStatus;
        if (pnCurrent)
            *pnCurrent = m_nCurrent;
        if (pnTotal)
            *pnTotal = m_nTotal;
    }

private:
    QString m_strStatus;
    int m_nCurrent = 1;
    int m_nTotal = 0;
};

/// Event 1102: one listed folder. The event owns the record until the receiver takes it over, so
/// that an event never delivered (its receiver gone first) frees its record.
class CVolBrowseOneFileCompltdEvent : public QEvent {
public:
    explicit CVolBrowseOneFileCompltdEvent(CVolBrowserInfo* pInfo) : QEvent(QEvent::Type(1102)), m_pBrowseInfo(pInfo) {}
    ~CVolBrowseOneFileCompltdEvent() override { delete m_pBrowseInfo; }
    CVolBrowseOneFileCompltdEvent(const CVolBrowseOneFileCompltdEvent&) = delete;
    CVolBrowseOneFileCompltdEvent& operator=(const CVolBrowseOneFileCompltdEvent&) = delete;

    /// The record, still the event's.
    CVolBrowserInfo* getBrowseInfo() const { return m_pBrowseInfo; }
    /// The record, now the caller's; null once taken.
    CVolBrowserInfo* takeBrowseInfo()
    {
        CVolBrowserInfo* pInfo = m_pBrowseInfo;
        m_pBrowseInfo = nullptr;
        return pInfo;
    }

private:
    CVolBrowserInfo* m_pBrowseInfo = nullptr;
};

/// Event 1103: the scan ended; "Browsing aborted. " when it was stopped, else a null text.
class CVolBrowseEndEvent : public QEvent {
public:
    explicit CVolBrowseEndEvent(const QString& strMessage) : QEvent(QEvent::Type(1103)), m_strMessage(strMessage) {}
    QString getEndMessage() const { return m_strMessage; }

private:
    QString m_strMessage;
};

class CVolBrowseManager : public QThread {
    Q_OBJECT

public:
    /// Scans for \a pReceiver, which gets the four events. The owner stops a running scan and
    /// waits for the thread before destroying the manager.
    explicit CVolBrowseManager(QObject* pReceiver);
    ~CVolBrowseManager() override;

    /// The root folder of the next scan; the flag does not change the scan. A stop asked for
    /// before is forgotten; one asked for from here on, even before the thread runs, stops it.
    void setBrowseData(const QString& strPath, bool bFlag);
    /// Makes every folder step that starts afterwards end the scan.
    void requestStop();
    /// Whether a stop was asked for since the scan was set up.
    bool isStopRequested();
    /// The scan posts nothing more: for an owner that goes away before the scan ended.
    void releaseReceiver();
    /// One whole scan of \a strPath: the status of the root's folder step (46 when aborted).
    int loadData(const QString& strPath, bool bFlag);
    /// The folder step: lists \a strPath when it holds a volume, then its sub-folders; 46 when the
    /// scan was aborted, else 0.
    int browseFolder(const QString& strPath);

    /// The record of \a strPath when it holds a volume, else null (owned by the caller).
    static CVolBrowserInfo* describeFolder(const QString& strPath);

protected:
    void run() override;

private:
    /// Posts \a pEvent to the receiver, or drops it once the receiver was released.
    void post(QEvent* pEvent);

    QObject* m_pReceiver = nullptr;
    // A standard mutex, which ThreadSanitizer sees: it guards the stop flag and the receiver.
    std::mutex m_oMutex;
    bool m_bAbort = false;
    QString m_strBrowsePath;
    QStringList m_lstNameFilters;
    /// Canonical paths of the folders the scan has walked (the scan's own thread only).
    QSet<QString> m_setVisited;
};
