#pragma once
/// \brief Keeps one running instance of the program per user and identifier.
///
/// The first instance takes a lock file and listens on a local socket, both named after a hash of
/// the instance identifier (the application title with its version) in the per-user runtime
/// folder. A later start finds the lock held, hands its message to the running instance over the
/// socket and ends. A lock left by an instance that no longer runs is taken over. The application
/// object holds one of these (it is not a base class), so tests can run without it or point it at
/// a folder of their own.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

class CHXSSingleInstance : public QObject {
    Q_OBJECT

public:
    /// \a strRuntimeFolder empty: the per-user runtime folder of the platform.
    explicit CHXSSingleInstance(const QString& strIdentifier, const QString& strRuntimeFolder = QString(),
                                QObject* pParent = nullptr);
    ~CHXSSingleInstance() override;

    /// True when another live instance holds the lock. Takes the lock when it is free (or stale);
    /// the instance then owns it until release().
    bool isRunning();
    /// Starts listening for messages of later instances; false when the socket cannot be opened.
    /// Only the lock owner listens.
    bool listen();
    /// Sends \a strMessage to the running instance and waits at most \a nTimeoutMs for it to be
    /// received. False on time-out or when nothing listens.
    bool sendMessage(const QString& strMessage, int nTimeoutMs);
    /// Stops listening and gives the lock back.
    void release();

    bool ownsLock() const { return m_bOwner; }
    QString lockFilePath() const { return m_strLockPath; }
    QString serverName() const { return m_strServerName; }

signals:
    void messageReceived(const QString& strMessage);

private slots:
    void onNewConnection();

private:
    /// A lock file without a readable owner record that is older than a start takes.
    bool isOrphanedLockFile() const;

    QString m_strLockPath;
    QString m_strServerName;
    std::unique_ptr<QLockFile> m_pLock;
    QLocalServer* m_pServer = nullptr;
    bool m_bOwner = false;
};
