#include "browse/HXSThumbnailLoader.h"

#include "hxformats/common/PLPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>

CHXSThumbnailLoader::CHXSThumbnailLoader()
    : QThread(nullptr)
{
}

CHXSThumbnailLoader::~CHXSThumbnailLoader()
{
    destroy();
}

QString CHXSThumbnailLoader::key(const QString& strFolder)
{
    return QDir::cleanPath(QFileInfo(strFolder).absoluteFilePath());
}

QString CHXSThumbnailLoader::findPicture(const QString& strFolder)
{
    const QString strName = QFileInfo(strFolder).fileName();
    QString strPicture = hxformats::findFixedName(strFolder, strName + QStringLiteral(".PNG"));
    if (strPicture.isEmpty())
        strPicture = hxformats::findFixedName(strFolder, QStringLiteral("Composite.PNG"));
    return strPicture.isEmpty() ? QString() : strPicture;
}

void CHXSThumbnailLoader::loadThumbnail(QString strFolder)
{
    const QString strKey = key(strFolder);
    {
        QMutexLocker oLock(&m_oMutex);
        if (m_oThumbnailHash.contains(strKey))
            return;
    }
    const QString strPicture = findPicture(strKey);
    QMutexLocker oLock(&m_oMutex);
    m_oThumbnailHash.insert(strKey, strPicture);
}

QString CHXSThumbnailLoader::cachedPicture(const QString& strFolder, bool* pbKnown)
{
    QMutexLocker oLock(&m_oMutex);
    const QString strKey = key(strFolder);
    if (pbKnown)
        *pbKnown = m_oThumbnailHash.contains(strKey);
    return m_oThumbnailHash.value(strKey);
}

void CHXSThumbnailLoader::addDatasetFolders(QStringList lstFolders)
{
    QMutexLocker oLock(&m_oMutex);
    if (m_bPassRunning) {
        m_oPendingFolderList.append(lstFolders);
        m_oWake.wakeAll();
        return;
    }
    m_oFolderList = lstFolders;
    m_oPendingFolderList.clear();
    m_bCancel.store(false);
    m_bPassRunning = true;
    oLock.unlock();
    // The previous run decided to end under the lock; wait for its last instructions.
    wait();
    start();
}

void CHXSThumbnailLoader::emitFirstThumb()
{
    m_bEmitFirstThumb.store(true);
}

void CHXSThumbnailLoader::stop()
{
    m_bEmitFirstThumb.store(false);
    QMutexLocker oLock(&m_oMutex);
    m_oWake.wakeAll();
}

void CHXSThumbnailLoader::run()
{
    for (;;) {
        QStringList lstWork;
        {
            QMutexLocker oLock(&m_oMutex);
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
                m_oWake.wait(&m_oMutex, 200);
            }
            lstWork = m_oFolderList;
            m_oFolderList.clear();
        }
        for (int i = 0; i < lstWork.size(); ++i) {
            if (m_bCancel.load())
                break;
            loadThumbnail(lstWork.at(i));
            bool bExpected = true;
            if (i == 0 && m_bEmitFirstThumb.compare_exchange_strong(bExpected, false))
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
    QImage oImage;
    if (!oReader.read(&oImage) || oImage.isNull() || oImage.width() > kMaxSide || oImage.height() > kMaxSide)
        return m_pThumbnailInfo;
    m_pThumbnailInfo->m_pImage = new QImage(oImage.convertToFormat(QImage::Format_RGBA8888).mirrored());
    return m_pThumbnailInfo;
}

void CHXSThumbnailLoader::destroy(QStringList lstKeep)
{
    m_bCancel.store(true);
    m_bEmitFirstThumb.store(false);
    {
        QMutexLocker oLock(&m_oMutex);
        m_oWake.wakeAll();
    }
    wait();
    {
        QMutexLocker oLock(&m_oMutex);
        m_bPassRunning = false;
        m_oFolderList.clear();
        m_oPendingFolderList.clear();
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
    QMutexLocker oLock(&m_oMutex);
    m_oThumbnailHash = oKept;
    m_bCancel.store(false);
}
