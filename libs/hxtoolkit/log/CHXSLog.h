#pragma once
/// \brief The activity log: what the program does and what goes wrong, for the user and support.
///
/// One process-wide object, reached with getLogObject(), created by beginLog at start-up and
/// closed by closeLog at shutdown (which also start and stop the usage-statistics log). Worker
/// threads may hold the pointer while the log closes: a closed log is never freed while the
/// process runs, it only stops taking entries, so a late poster reaches a live object. An
/// entry has a message, a level (low four bits of its type: 1 information, 2 warning, 3 error,
/// others information), a source file and line, and a flag: written now (GUI thread) or posted
/// to the application as a CHXSLogEvent and written when the application handles it (any
/// thread). Written entries go to "hxactivity.log" in the log folder and/or to the activity
/// window through activityMessage; errors and type-16 entries also go to the status bar. A
/// message equal to the previous one, ignoring case, is dropped. Signals are emitted after the
/// log's lock is released, so receivers may log again.

#include "hxtoolkit_export.h"

#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

class HXTOOLKIT_EXPORT CHXSLog : public QObject {
    Q_OBJECT
public:
    explicit CHXSLog(const QString& versionText);
    ~CHXSLog() override;

    /// Mode: 0 activity window only, 1 file only, 2 both.
    enum LogMode { WindowOnly = 0, FileOnly = 1, FileAndWindow = 2 };

    void log(const QString& message, const QString& sourceFile, int line, const QString& time, long type,
             bool now);
    /// Writes the end of the run and closes the file; the log stays usable.
    void endLog();
    /// After this the log drops every entry (closeLog calls it before the log is let go).
    void retire();
    bool isRetired() const;
    void writeToOutputWindow(const QString& text, bool clear, bool html);

    void setLogFileName(const QString& path);
    QString logFileName() const;
    void setLogMode(int mode);
    int logMode() const;
    int errorCount() const;
    int warningCount() const;

signals:
    void statusBarMessage(QString);
    void activityMessage(QString, QString, QString, QString, QString, QString);
    void outputMessage(QString, bool, bool);

protected:
    void writeFile(const QString& level, const QString& message, const QString& time);
    void writeActivityWindow(int entryNumber, const QString& level, const QString& message, const QString& time,
                             const QString& sourceFile, const QString& line);

private:
    void writeRunHeader();

    int m_nErrorCount = 0;
    int m_nWarningCount = 0;
    int m_nWindowEntryCount = 0;
    mutable QMutex m_mutex;
    int m_iLogMode = FileOnly;
    bool m_bRetired = false;
    QFile m_oLogFile;
    QString m_strVersion;
};

/// The process-wide log; null before beginLog and after closeLog. A pointer taken from it stays
/// valid for the life of the process.
extern "C" HXTOOLKIT_EXPORT CHXSLog* getLogObject();

/// Creates the log, starts the usage-statistics log and, when that worked, names the file in the
/// log folder and switches to mode 2. False when the usage-statistics log cannot start.
HXTOOLKIT_EXPORT bool beginLog(const QString& versionText);

/// Stops the usage-statistics log, ends the run in the file and retires the log (see above).
HXTOOLKIT_EXPORT void closeLog();

/// What postLogEntry does with an entry while no log runs (before beginLog, after closeLog, in
/// tools and tests without a log): drop it, or hand it to Qt's message handler by its level
/// (error as critical, warning as warning, anything else as information) so that it is not lost.
enum class LogFallback { Drop, MessageHandler };

/// Posts \a message as an entry of \a type (1 information, 2 warning, 3 error, 16 information that
/// also goes to the status bar) with an empty source name and line 0. The entry is written later
/// on the GUI thread, so any thread may call this. Without a running log \a fallback decides.
HXTOOLKIT_EXPORT void postLogEntry(const QString& message, long type, LogFallback fallback = LogFallback::Drop);

/// Sees every entry that is posted (CHXSLog::log with its last argument false), on the thread that
/// posts it and before the entry is posted, or nothing once set to an empty function. Set it while
/// no worker posts. For tests that must act at the moment a worker reaches a step it logs: the
/// observer may hold the posting thread until the test has acted.
HXTOOLKIT_EXPORT void setPostedEntryObserver(std::function<void(const QString& message, long type)> observer);

/// Posts an entry (written later on the GUI thread); source file and time are not used.
extern "C" HXTOOLKIT_EXPORT void errorLog(const QString& message, const QString& sourceFile, int line,
                                          const QString& time, long type);
