#include "hxtoolkit/log/CHXSLog.h"

#include "hxtoolkit/log/CHXSLogEvent.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/statistics/CHXSUserStatLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/util/PLPaths.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>
#include <QTime>

#include <atomic>
#include <memory>
#include <vector>

namespace {

std::atomic<CHXSLog*> g_log {nullptr};

// The message of the last written entry, shared by the whole process; guarded by the log's mutex.
QString& previousMessage()
{
    static QString text;
    return text;
}

using PostedEntryObserver = std::function<void(const QString&, long)>;

// The observer of posted entries; set while no worker posts, read by every posting thread.
QMutex& postedEntryObserverMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<PostedEntryObserver>& postedEntryObserver()
{
    static std::shared_ptr<PostedEntryObserver> observer;
    return observer;
}

const QString kLogFileName = QStringLiteral("hxactivity.log");
const QString kBackupFileName = QStringLiteral("hxactivity.bak");
constexpr qint64 kRotateAboveBytes = 204800;

QString levelText(long type)
{
    switch (type & 0xF) {
    case 2:
        return QStringLiteral("Warning");
    case 3:
        return QStringLiteral("Error");
    default:
        return QStringLiteral("Information");
    }
}

QString nowText()
{
    return QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
}

struct GlStrings {
    QString vendor;
    QString renderer;
    QString version;
};

// Vendor, renderer and version of the machine's OpenGL driver, read from a temporary context on
// an offscreen surface. Without a GUI application, off the GUI thread or without a usable
// display the strings stay empty.
GlStrings readGlStrings()
{
    GlStrings strings;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return strings;
    QOffscreenSurface surface;
    surface.create();
    if (!surface.isValid())
        return strings;
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return strings;
    QOpenGLFunctions* gl = context.functions();
    auto text = [gl](GLenum name) {
        const GLubyte* raw = gl->glGetString(name);
        return raw ? QString::fromLatin1(reinterpret_cast<const char*>(raw)) : QString();
    };
    strings.vendor = text(GL_VENDOR);
    strings.renderer = text(GL_RENDERER);
    strings.version = text(GL_VERSION);
    context.doneCurrent();
    return strings;
}

} // namespace

CHXSLog::CHXSLog(const QString& versionText) : QObject(nullptr), m_strVersion(versionText) {}

CHXSLog::~CHXSLog()
{
    if (m_oLogFile.isOpen())
        m_oLogFile.close();
}

void CHXSLog::setLogFileName(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    if (m_oLogFile.isOpen())
        m_oLogFile.close();
    m_oLogFile.setFileName(path);
}

QString CHXSLog::logFileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_oLogFile.fileName();
}

void CHXSLog::setLogMode(int mode)
{
    QMutexLocker lock(&m_mutex);
    m_iLogMode = mode;
}

int CHXSLog::logMode() const
{
    QMutexLocker lock(&m_mutex);
    return m_iLogMode;
}

int CHXSLog::errorCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_nErrorCount;
}

int CHXSLog::warningCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_nWarningCount;
}

void CHXSLog::log(const QString& message, const QString& sourceFile, int line, const QString& time, long type,
                  bool now)
{
    if (message.isEmpty())
        return;

    QMutexLocker lock(&m_mutex);
    if (m_bRetired)
        return;
    // A repeat of the entry before it is dropped when it is written. A posted entry is compared
    // then, not now: entries posted before it and not yet written may stand between it and the
    // last written one (a second acquisition's "Possibly corrupt or missing" line, posted after
    // its own "Loading Dataset.." line, repeats only the first acquisition's line).
    if (now && message.toLower() == previousMessage().toLower())
        return;

    if (!now) {
        lock.unlock();
        std::shared_ptr<PostedEntryObserver> observer;
        {
            QMutexLocker observerLock(&postedEntryObserverMutex());
            observer = postedEntryObserver();
        }
        if (observer)
            (*observer)(message, type);
        if (QCoreApplication* app = QCoreApplication::instance())
            hxtoolkit::postHandedOver(app, new CHXSLogEvent(message, sourceFile, line, time, type));
        return;
    }

    previousMessage() = message;
    const QString source = sourceFile.mid(sourceFile.lastIndexOf(QLatin1Char('\\')) + 1);
    const QString level = levelText(type);
    const QString when = nowText();
    const long levelBits = type & 0xF;
    if (levelBits == 3)
        ++m_nErrorCount;
    else if (levelBits == 2)
        ++m_nWarningCount;
    if (m_iLogMode == FileOnly || m_iLogMode == FileAndWindow)
        writeFile(level, message, when);
    const bool toWindow = m_iLogMode == WindowOnly || m_iLogMode == FileAndWindow;
    const int entryNumber = toWindow ? ++m_nWindowEntryCount : 0;
    const bool toStatusBar = levelBits == 3 || ((type & 0xF0) >> 4) == 1;
    lock.unlock();

    // Receivers run directly on this thread and may log themselves: the lock is released first.
    if (toWindow)
        writeActivityWindow(entryNumber, level, message, when, source, QString::number(line));
    if (toStatusBar)
        emit statusBarMessage(message);
}

void CHXSLog::writeActivityWindow(int entryNumber, const QString& level, const QString& message,
                                  const QString& time, const QString& sourceFile, const QString& line)
{
    emit activityMessage(QString::number(entryNumber), level, time, sourceFile, line, message);
}

void CHXSLog::writeRunHeader()
{
    const GlStrings gl = readGlStrings();
    const QString header = QString(84, QLatin1Char('=')) + QLatin1Char('\n')
                           + QStringLiteral("%1 - Launched: [%2, %3]")
                                 .arg(m_strVersion, QDate::currentDate().toString(Qt::TextDate), nowText())
                           + QLatin1Char('\n')
                           + QStringLiteral("OpenGL Vendor: %1, Driver: %2, Version: %3")
                                 .arg(gl.vendor, gl.renderer, gl.version)
                           + QLatin1Char('\n');
    m_oLogFile.write(header.toUtf8());
}

void CHXSLog::writeFile(const QString& level, const QString& message, const QString& time)
{
    const QString path = m_oLogFile.fileName();
    if (path.isEmpty())
        return;
    if (!m_oLogFile.isOpen()) {
        const QFileInfo info(path);
        if (info.exists() && info.size() > kRotateAboveBytes) {
            const QString backup = info.absolutePath() + QLatin1Char('/') + kBackupFileName;
            if (QFileInfo::exists(backup))
                QFile::remove(backup);
            // Without a backup the old log stays: nothing is thrown away uncopied.
            if (!QFileInfo::exists(backup) && QFile::copy(path, backup))
                QFile::remove(path);
        }
        const bool existed = QFileInfo::exists(path);
        if (!m_oLogFile.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        if (!existed)
            hxformats::applyStandardPermissions(path);
        writeRunHeader();
    }
    QString entry;
    if (level.contains(QLatin1String("Info"), Qt::CaseInsensitive))
        entry = time + QLatin1Char('\t') + message;
    else
        entry = time + QLatin1Char('\t') + level.leftJustified(8, QLatin1Char(' ')) + QStringLiteral("> ") + message;
    entry += QLatin1Char('\n');
    m_oLogFile.write(entry.toUtf8());
    m_oLogFile.flush();
}

void CHXSLog::endLog()
{
    if (CPLPreferenceUser* user = CHXPreference::getActiveUser()) {
        QString name;
        if (user->getUserName(&name) == HXS_NO_PROBLEM) {
            log(QStringLiteral(">>%1 Logged OUT<< Session Lasted: %2").arg(name.toUpper(), user->getCurrentSession()),
                QString(), 0, QString(), 1, true);
        }
    }
    QMutexLocker lock(&m_mutex);
    if (!m_oLogFile.isOpen())
        return;
    const QString footer = QStringLiteral("\n")
                           + QString::asprintf("Found %d errors, %d  warnings", m_nErrorCount, m_nWarningCount)
                           + QLatin1Char('\n') + QString(84, QLatin1Char('=')) + QLatin1Char('\n');
    m_oLogFile.write(footer.toUtf8());
    m_oLogFile.close();
}

void CHXSLog::writeToOutputWindow(const QString& text, bool clear, bool html)
{
    emit outputMessage(text, clear, html);
}

void CHXSLog::retire()
{
    QMutexLocker lock(&m_mutex);
    m_bRetired = true;
    if (m_oLogFile.isOpen())
        m_oLogFile.close();
}

bool CHXSLog::isRetired() const
{
    QMutexLocker lock(&m_mutex);
    return m_bRetired;
}

namespace {

/// Logs that were replaced or closed. A worker thread may still hold one (it took the pointer
/// just before the log closed), so they are kept, retired, until the process ends.
void keepRetired(CHXSLog* log)
{
    static QMutex mutex;
    static std::vector<std::unique_ptr<CHXSLog>> retired;
    if (!log)
        return;
    log->retire();
    QMutexLocker lock(&mutex);
    retired.emplace_back(log);
}

} // namespace

CHXSLog* getLogObject()
{
    return g_log.load();
}

bool beginLog(const QString& versionText)
{
    auto* log = new CHXSLog(versionText);
    keepRetired(g_log.exchange(log));
    // A new run starts with no previous message.
    previousMessage().clear();
    if (!beginUserStatLogging())
        return false;
    // A log folder that cannot be made leaves the file without a name: its entries are lost, as
    // those of a file that cannot be opened, and never land in the folder the program runs in.
    const QString folder = getHXPath(HX_LOG_PATH, true, nullptr);
    if (!folder.isEmpty())
        log->setLogFileName(folder + kLogFileName);
    log->setLogMode(CHXSLog::FileAndWindow);
    return true;
}

void setPostedEntryObserver(std::function<void(const QString& message, long type)> observer)
{
    QMutexLocker lock(&postedEntryObserverMutex());
    postedEntryObserver() = observer ? std::make_shared<PostedEntryObserver>(std::move(observer)) : nullptr;
}

void closeLog()
{
    closeUserStatLogging();
    CHXSLog* log = g_log.load();
    if (!log)
        return;
    log->endLog();
    g_log.store(nullptr);
    keepRetired(log);
}

void errorLog(const QString& message, const QString& /*sourceFile*/, int line, const QString& /*time*/, long type)
{
    if (CHXSLog* log = getLogObject())
        log->log(message, QString(), line, QStringLiteral("00:00"), type, false);
}

void postLogEntry(const QString& message, long type, LogFallback fallback)
{
    if (CHXSLog* log = getLogObject()) {
        log->log(message, QString(), 0, QString(), type, false);
        return;
    }
    if (fallback == LogFallback::Drop)
        return;
    switch (type & 0xF) {
    case 3:
        qCritical().noquote() << message;
        break;
    case 2:
        qWarning().noquote() << message;
        break;
    default:
        qInfo().noquote() << message;
        break;
    }
}
