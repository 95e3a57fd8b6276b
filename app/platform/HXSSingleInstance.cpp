#include "platform/HXSSingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>

namespace {

// A message is its length (32 bits, big endian) and its UTF-8 bytes; the receiver answers with
// one byte once it has the whole message.
constexpr char kAcknowledge = 'A';
constexpr quint32 kMaxMessageBytes = 1u << 20;
// A live program writes its record into the lock file right after creating it.
constexpr qint64 kOrphanedLockAgeMs = 5000;

} // namespace

CHXSSingleInstance::CHXSSingleInstance(const QString& strIdentifier, const QString& strRuntimeFolder,
                                       QObject* pParent)
    : QObject(pParent)
{
    QString strFolder = strRuntimeFolder;
    if (strFolder.isEmpty())
        strFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (strFolder.isEmpty())
        strFolder = QDir::tempPath();
    QDir().mkpath(strFolder);
    const QByteArray hash =
        QCryptographicHash::hash(strIdentifier.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    const QString strBase = QStringLiteral("helvix-") + QString::fromLatin1(hash);
    m_strLockPath = QDir(strFolder).filePath(strBase + QStringLiteral(".lock"));
    m_strServerName = QDir(strFolder).filePath(strBase + QStringLiteral(".socket"));
    m_pLock = std::make_unique<QLockFile>(m_strLockPath);
    // Only a lock whose process is gone is stale, however old it is.
    m_pLock->setStaleLockTime(0);
}

CHXSSingleInstance::~CHXSSingleInstance()
{
    release();
}

bool CHXSSingleInstance::isRunning()
{
    if (m_bOwner)
        return false;
    m_bOwner = m_pLock->tryLock(0);
    if (!m_bOwner && m_pLock->error() == QLockFile::LockFailedError && isOrphanedLockFile()) {
        // A program killed between creating the lock file and writing its process record leaves a
        // file no one can prove stale; once it is older than any live start needs, it is taken over.
        m_pLock->removeStaleLockFile();
        m_bOwner = m_pLock->tryLock(0);
    }
    if (!m_bOwner && m_pLock->error() == QLockFile::LockFailedError) {
        // tryLock takes a stale lock over by itself; a lock it could not take belongs to a live
        // process. Any other error (an unwritable folder) is no reason to refuse the start.
        return true;
    }
    return false;
}

bool CHXSSingleInstance::isOrphanedLockFile() const
{
    qint64 nPid = 0;
    QString strHost;
    QString strApplication;
    if (m_pLock->getLockInfo(&nPid, &strHost, &strApplication))
        return false;
    const QFileInfo oInfo(m_strLockPath);
    return oInfo.exists() && oInfo.lastModified().msecsTo(QDateTime::currentDateTime()) > kOrphanedLockAgeMs;
}

bool CHXSSingleInstance::listen()
{
    if (!m_bOwner)
        return false;
    if (m_pServer)
        return true;
    // A socket file left by a crashed instance is removed first; we hold the lock, so no live
    // instance owns it.
    QLocalServer::removeServer(m_strServerName);
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_strServerName)) {
        delete m_pServer;
        m_pServer = nullptr;
        return false;
    }
    connect(m_pServer, &QLocalServer::newConnection, this, &CHXSSingleInstance::onNewConnection);
    return true;
}

void CHXSSingleInstance::onNewConnection()
{
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        auto pExpected = std::make_shared<qint64>(-1);
        auto pBuffer = std::make_shared<QByteArray>();
        connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket, pExpected, pBuffer]() {
            pBuffer->append(pSocket->readAll());
            if (*pExpected < 0 && pBuffer->size() >= 4) {
                QDataStream in(*pBuffer);
                quint32 nLength = 0;
                in >> nLength;
                if (nLength > kMaxMessageBytes) {
                    pSocket->abort();
                    return;
                }
                *pExpected = nLength;
                pBuffer->remove(0, 4);
            }
            if (*pExpected >= 0 && pBuffer->size() >= *pExpected) {
                const QString strMessage = QString::fromUtf8(pBuffer->left(static_cast<int>(*pExpected)));
                *pExpected = -2; // done; later bytes are ignored
                pSocket->write(&kAcknowledge, 1);
                pSocket->flush();
                emit messageReceived(strMessage);
            }
        });
    }
}

bool CHXSSingleInstance::sendMessage(const QString& strMessage, int nTimeoutMs)
{
    QElapsedTimer oClock;
    oClock.start();
    const auto remaining = [&]() { return qMax(0, nTimeoutMs - static_cast<int>(oClock.elapsed())); };
    QLocalSocket oSocket;
    oSocket.connectToServer(m_strServerName);
    if (!oSocket.waitForConnected(remaining()))
        return false;
    QByteArray oData;
    QDataStream out(&oData, QIODevice::WriteOnly);
    const QByteArray oText = strMessage.toUtf8();
    out << static_cast<quint32>(oText.size());
    oData.append(oText);
    oSocket.write(oData);
    while (oSocket.bytesToWrite() > 0) {
        if (remaining() == 0 || !oSocket.waitForBytesWritten(remaining()))
            return false;
    }
    while (oSocket.bytesAvailable() < 1) {
        if (remaining() == 0 || !oSocket.waitForReadyRead(remaining()))
            return false;
    }
    char cAnswer = 0;
    oSocket.read(&cAnswer, 1);
    oSocket.disconnectFromServer();
    return cAnswer == kAcknowledge;
}

void CHXSSingleInstance::release()
{
    if (m_pServer) {
        m_pServer->close();
        delete m_pServer;
        m_pServer = nullptr;
    }
    if (m_bOwner) {
        m_pLock->unlock();
        m_bOwner = false;
    }
}
