#include "browse/HXSThumbnailLoader.h"

#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include "hxformats/common/PLPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <chrono>

namespace {

/// Buffers larger than this are not kept for the next picture.
constexpr qsizetype kKeptBufferBytes = 16 * 1024 * 1024;

/// Writes the picture into \a pTexture as the preview's texture wants it: RGBA bytes, bottom row
/// first (what converting to RGBA8888 and mirroring gives). Done row by row into a reused buffer:
/// QImage's own conversion of a picture this size goes through the global thread pool and a
/// fresh buffer each time, both slow on a busy machine. False when no buffer could be had.
bool makeTexture(const QImage& oPicture, QImage* pTexture)
{
    QImage oSource = oPicture;
    const bool bOpaque = oSource.format() == QImage::Format_RGB32;
    if (!bOpaque && oSource.format() != QImage::Format_ARGB32)
        oSource = oSource.convertToFormat(QImage::Format_ARGB32);
    const int nWidth = oSource.width();
    const int nHeight = oSource.height();
    if (pTexture->size() != oSource.size() || pTexture->format() != QImage::Format_RGBA8888)
        *pTexture = QImage(nWidth, nHeight, QImage::Format_RGBA8888);
    if (pTexture->isNull())
        return false;
    for (int y = 0; y < nHeight; ++y) {
        const auto* pSource = reinterpret_cast<const QRgb*>(oSource.constScanLine(y));
        uchar* pTarget = pTexture->scanLine(nHeight - 1 - y);
        for (int x = 0; x < nWidth; ++x) {
            const QRgb nPixel = pSource[x];
            pTarget[4 * x] = static_cast<uchar>(qRed(nPixel));
            pTarget[4 * x + 1] = static_cast<uchar>(qGreen(nPixel));
            pTarget[4 * x + 2] = static_cast<uchar>(qBlue(nPixel));
            pTarget[4 * x + 3] = bOpaque ? uchar(255) : static_cast<uchar>(qAlpha(nPixel));
        }
    }
    return true;
}

} // namespace

CHXSThumbnailLoader::CHXSThumbnailLoader()
    : QThread(nullptr)
{
    hxtoolkit::publishWorkerEnd(*this);
}

CHXSThumbnailLoader::~CHXSThumbnailLoader()
{
    // The pass reads the loader's lists: it ends before they go.
    requestStop();
    hxtoolkit::finishWorker(*this, QStringLiteral("Browse: the preview search"));
    destroy();
}

QString CHXSThumbnailLoader::key(const QString& strFolder)
{
    return QDir::cleanPath(QFileInfo(strFolder).absoluteFilePath());
}

QString CHXSThumbnailLoader::findPicture(const QString& strFolder)
{
    // Only regular files count: opening a named pipe of that name would wait for a writer, and
    // the picture is opened on the GUI thread.
    auto find = [&strFolder](const QString& strName) {
        const QString strPath = hxformats::findFixedName(strFolder, strName);
        return !strPath.isEmpty() && QFileInfo(strPath).isFile() ? strPath : QString();
    };
    const QString strPicture = find(QFileInfo(strFolder).fileName() + QStringLiteral(".PNG"));
    return strPicture.isEmpty() ? find(QStringLiteral("Composite.PNG")) : strPicture;
}

void CHXSThumbnailLoader::loadThumbnail(QString strFolder)
{
    const QString strKey = key(strFolder);
    quint64 nGeneration = 0;
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        if (m_oThumbnailHash.contains(strKey))
            return;
        // The pass's list may have been dropped just before this folder was begun.
        nGeneration = QThread::currentThread() == this ? m_nPassGeneration : m_nGeneration.load();
    }
    const QString strPicture = findPicture(strKey);
    std::lock_guard<std::mutex> oLock(m_oMutex);
    // A folder examined across a destroy belongs to the list that was dropped.
    if (m_nGeneration.load() == nGeneration)
        m_oThumbnailHash.insert(strKey, strPicture);
}

QString CHXSThumbnailLoader::cachedPicture(const QString& strFolder, bool* pbKnown)
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    const QString strKey = key(strFolder);
    if (pbKnown)
        *pbKnown = m_oThumbnailHash.contains(strKey);
    return m_oThumbnailHash.value(strKey);
}

void CHXSThumbnailLoader::addDatasetFolders(QStringList lstFolders)
{
    std::unique_lock<std::mutex> oLock(m_oMutex);
    if (m_bPassRunning) {
        m_oPendingFolderList.append(lstFolders);
        m_oWake.notify_all();
        return;
    }
    m_oFolderList = lstFolders;
    m_oPendingFolderList.clear();
    m_bCancel.store(false);
    m_bPassRunning = true;
    oLock.unlock();
    // The previous run decided to end under the lock; wait for its last instructions.
    hxtoolkit::finishWorker(*this, QStringLiteral("Browse: the preview search"));
    start();
}

void CHXSThumbnailLoader::emitFirstThumb()
{
    m_bEmitFirstThumb.store(true);
}

void CHXSThumbnailLoader::stop()
{
    m_bEmitFirstThumb.store(false);
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_oWake.notify_all();
}

void CHXSThumbnailLoader::run()
{
    for (;;) {
        QStringList lstWork;
        {
            std::unique_lock<std::mutex> oLock(m_oMutex);
            for (;;) {
                if (m_bCancel.load()) {
                    m_bPassRunning = false;
                    return;
                }
                if (m_oFolderList.isEmpty() && !m_oPendingFolderList.isEmpty()) {
                    m_oFolderList = m_oPendingFolderList;
                    m_oPendingFolderList.clear();
                }
                if (!m_oFolderList.isEmpty())
                    break;
                if (!m_bEmitFirstThumb.load()) {
                    m_bPassRunning = false;
                    return;
                }
                // Holding a first-picture request with nothing queued: wait for folders.
                m_oWake.wait_for(oLock, std::chrono::milliseconds(200));
            }
            lstWork = m_oFolderList;
            m_oFolderList.clear();
            m_nPassGeneration = m_nGeneration.load();
        }
        // A destroy drops the rest of the list: the pass goes on with what was queued since.
        auto dropped = [this] { return m_bCancel.load() || m_nGeneration.load() != m_nPassGeneration; };
        for (int i = 0; i < lstWork.size(); ++i) {
            if (dropped())
                break;
            loadThumbnail(lstWork.at(i));
            bool bExpected = true;
            if (i == 0 && !dropped() && m_bEmitFirstThumb.compare_exchange_strong(bExpected, false))
                emit loaded(key(lstWork.at(i)));
        }
    }
}

sThumbnailInfo* CHXSThumbnailLoader::getThumbnailInfo(QString strFolder)
{
    bool bKnown = false;
    const QString strPicture = cachedPicture(strFolder, &bKnown);
    if (!bKnown)
        return nullptr;
    delete m_pThumbnailInfo;
    m_pThumbnailInfo = new sThumbnailInfo;
    if (strPicture.isNull())
        return m_pThumbnailInfo;
    QImageReader oReader(strPicture);
    const QSize oSize = oReader.size();
    if (oSize.isValid() && (oSize.width() > kMaxSide || oSize.height() > kMaxSide))
        return m_pThumbnailInfo;
    // The reader fills a buffer of the right size and format in place.
    const bool bRead = oReader.read(&m_oDecoded);
    if (bRead && !m_oDecoded.isNull() && m_oDecoded.width() <= kMaxSide && m_oDecoded.height() <= kMaxSide
        && makeTexture(m_oDecoded, &m_oTexture))
        m_pThumbnailInfo->m_pImage = new QImage(m_oTexture);
    if (!bRead || m_oDecoded.sizeInBytes() > kKeptBufferBytes)
        m_oDecoded = QImage();
    if (m_oTexture.sizeInBytes() > kKeptBufferBytes)
        m_oTexture = QImage();
    return m_pThumbnailInfo;
}

void CHXSThumbnailLoader::requestStop()
{
    m_bCancel.store(true);
    m_bEmitFirstThumb.store(false);
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_oWake.notify_all();
}

bool CHXSThumbnailLoader::stopAndRelease(unsigned long nMsecs)
{
    requestStop();
    return hxtoolkit::waitOrRelease(*this, QStringLiteral("Browse: the preview search"), nMsecs);
}

void CHXSThumbnailLoader::destroy(QStringList lstKeep)
{
    // The running pass is not waited for (it may hang in a folder that does not answer): it drops
    // its list at the next folder, and what it finds in the folder at hand is not cached.
    m_bEmitFirstThumb.store(false);
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        ++m_nGeneration;
        m_oFolderList.clear();
        m_oPendingFolderList.clear();
        m_oWake.notify_all();
    }
    delete m_pThumbnailInfo;
    m_pThumbnailInfo = nullptr;
    QHash<QString, QString> oKept;
    for (const QString& strPath : qAsConst(lstKeep)) {
        const QString strFolder = key(QFileInfo(strPath).path());
        loadThumbnail(strFolder);
        const QString strPicture = cachedPicture(strFolder);
        if (!strPicture.isNull() && QFileInfo(strPicture).path() == strFolder)
            oKept.insert(strFolder, strPicture);
    }
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_oThumbnailHash = oKept;
}
