#pragma once
/// \brief Finds the preview picture of each browsed folder on a worker thread and hands the
/// picture to the GUI thread on request.
///
/// A folder's picture is the file named after the folder with ".PNG", else "Composite.PNG" (found
/// without regard to case). The cache maps a folder's absolute path to its picture path (a null
/// text when it has none), so two folders of the same name keep their own pictures. After a browse
/// starts, the first folder examined is announced with `loaded` so the preview can show it.
///
/// One mutex guards the work and pending lists, the cache and the pass-running flag. Folders
/// handed over while a pass runs are queued and examined by that thread; otherwise the finished
/// thread is started again, so no folder is lost. An idle thread that still holds a first-picture
/// request waits on a condition woken by new folders, `stop` and `destroy`. The thread is never
/// terminated: `destroy` drops its list at the next folder without waiting for it (a destroy bumps
/// a generation; what an older list finds is not cached); a closing browser waits with a time limit
/// (`stopAndRelease`).

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

/// The picture handed to the preview: RGBA bytes in OpenGL row order (bottom row first), or none.
struct sThumbnailInfo {
    virtual ~sThumbnailInfo() { delete m_pImage; }
    QImage* m_pImage = nullptr;
};

class CHXSThumbnailLoader : public QThread {
    Q_OBJECT
public:
    /// Pictures larger than this on a side are not decoded.
    static constexpr int kMaxSide = 8192;

    CHXSThumbnailLoader();
    ~CHXSThumbnailLoader() override;

    void addDatasetFolders(QStringList lstFolders);
    void emitFirstThumb();
    /// Clears the first-picture request; the folders already queued are still examined.
    void stop();
    /// The picture of a folder (absolute path); null when the folder is not in the cache. Valid
    /// until the next call or the next destroy.
    sThumbnailInfo* getThumbnailInfo(QString strFolder);
    /// Drops the queued folders (the running pass ends its list at the next folder; not waited
    /// for) and keeps only the cached pictures of the folders of the given record paths (an empty
    /// list empties the cache).
    void destroy(QStringList lstKeep = QStringList());
    /// Cancels the pass at the next folder and waits up to \a nMsecs for the thread. True when it
    /// has ended: the caller deletes the loader as usual. Otherwise the loader deletes itself once
    /// the thread ends (logged); the caller forgets it.
    bool stopAndRelease(unsigned long nMsecs);
    /// Examines one folder (on the calling thread).
    virtual void loadThumbnail(QString strFolder);
    /// The cached picture path of a folder: null when it has none; \a pbKnown tells whether cached.
    QString cachedPicture(const QString& strFolder, bool* pbKnown = nullptr);

signals:
    void loaded(QString strFolder);

protected:
    void run() override;

private:
    /// Ends the pass at the next folder and drops the first-picture request.
    void requestStop();
    static QString key(const QString& strFolder);
    static QString findPicture(const QString& strFolder);

    std::mutex m_oMutex;
    std::condition_variable m_oWake;
    QStringList m_oFolderList;
    QStringList m_oPendingFolderList;
    QHash<QString, QString> m_oThumbnailHash;
    bool m_bPassRunning = false;
    std::atomic<bool> m_bEmitFirstThumb {true};
    std::atomic<bool> m_bCancel {false};
    /// Bumped by each destroy (under the mutex): the folder lists of older generations are dropped.
    std::atomic<quint64> m_nGeneration {0};
    /// The generation of the list the pass is examining (worker thread only).
    quint64 m_nPassGeneration = 0;
    sThumbnailInfo* m_pThumbnailInfo = nullptr;
    /// The decoding and texture buffers of the last picture, reused by the next one of the same
    /// size (GUI thread only): a fresh pair per picture costs more in page faults than decoding.
    QImage m_oDecoded;
    QImage m_oTexture;
};
