#pragma once
/// \brief The activity log of a test as the program writes it, read back from its file.
///
/// A program-data folder of its own with a running activity log for the life of the object. The
/// entries that code posts are written through the log as the application's event handler writes
/// them, with every rule of the log itself (a repeat of the entry before it is dropped), and are
/// read back from "hxactivity.log". Where PostedLogEntries keeps what code asked to log, this is
/// what the user finds in the log. Header only and without the test main: it uses the toolkit's
/// activity log, which only the suites that include it link. At the end the support root it found
/// is in force again.

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/log/CHXSLogEvent.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace hxtest {

class ActivityLogFile : public QObject {
public:
    /// One entry line of the file: its level ("Information", "Warning" or "Error") and message.
    struct Entry {
        QString strLevel;
        QString strMessage;
        bool operator==(const Entry& o) const { return strLevel == o.strLevel && strMessage == o.strMessage; }
    };

    ActivityLogFile()
        : m_strPreviousRoot(hxformats::applicationSupportRoot())
    {
        hxformats::setApplicationSupportRoot(m_oRoot.path());
        beginLog(QStringLiteral("Helvix test"));
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ActivityLogFile() override
    {
        QCoreApplication::sendPostedEvents(nullptr, CHXSLogEvent::EventType);
        QCoreApplication::instance()->removeEventFilter(this);
        closeLog();
        hxformats::setApplicationSupportRoot(m_strPreviousRoot);
    }
    ActivityLogFile(const ActivityLogFile&) = delete;
    ActivityLogFile& operator=(const ActivityLogFile&) = delete;

    /// The entries written since the start or the last clear(), after writing those still queued.
    QList<Entry> entries()
    {
        const QList<Entry> lst = allEntries();
        return lst.mid(m_nCleared);
    }
    /// The messages of the entries of \a strLevel, in the order written.
    QStringList messages(const QString& strLevel)
    {
        QStringList lst;
        for (const Entry& e : entries())
            if (e.strLevel == strLevel)
                lst << e.strMessage;
        return lst;
    }
    /// The warnings and errors, each as its level, " > " and its message, in the order written.
    QStringList warningsAndErrors()
    {
        QStringList lst;
        for (const Entry& e : entries())
            if (e.strLevel != QLatin1String("Information"))
                lst << e.strLevel + QStringLiteral(" > ") + e.strMessage;
        return lst;
    }
    /// How many entries of \a strLevel read \a strText.
    int count(const QString& strText, const QString& strLevel)
    {
        int n = 0;
        for (const Entry& e : entries())
            n += e.strLevel == strLevel && e.strMessage == strText;
        return n;
    }
    /// Forgets the entries written so far.
    void clear() { m_nCleared = allEntries().size(); }
    /// The log file.
    static QString fileName()
    {
        const CHXSLog* pLog = getLogObject();
        return pLog ? pLog->logFileName() : QString();
    }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == CHXSLogEvent::EventType) {
            const auto* e = static_cast<CHXSLogEvent*>(pEvent);
            if (CHXSLog* pLog = getLogObject())
                pLog->log(e->logMessage(), e->logFileName(), e->logLineNum(), e->logTime(), e->logType(), true);
            return true;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    /// Every entry line of the file: the lines holding a tab (time, tab, then the level for
    /// warnings and errors), which leaves out the run's header lines.
    QList<Entry> allEntries()
    {
        QCoreApplication::sendPostedEvents(nullptr, CHXSLogEvent::EventType);
        QList<Entry> lst;
        QFile oFile(fileName());
        if (!oFile.open(QIODevice::ReadOnly))
            return lst;
        const QStringList lstLines = QString::fromUtf8(oFile.readAll()).split(QLatin1Char('\n'));
        for (const QString& strLine : lstLines) {
            const int nTab = strLine.indexOf(QLatin1Char('\t'));
            if (nTab < 0)
                continue;
            const QString strRest = strLine.mid(nTab + 1);
            Entry e{QStringLiteral("Information"), strRest};
            for (const char* pszLevel : {"Warning", "Error"}) {
                const QString strPrefix = QString::fromLatin1(pszLevel).leftJustified(8, QLatin1Char(' ')) + QStringLiteral("> ");
                if (strRest.startsWith(strPrefix))
                    e = Entry{QString::fromLatin1(pszLevel), strRest.mid(strPrefix.size())};
            }
            lst << e;
        }
        return lst;
    }

    QTemporaryDir m_oRoot;
    QString m_strPreviousRoot;
    int m_nCleared = 0;
};

} // namespace hxtest
