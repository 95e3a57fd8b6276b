#pragma once
// Shared pieces of the analysis tests: a running activity log whose posted entries are kept, and
// result files written and read back in a temporary folder.

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/log/CHXSLogEvent.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace analysistest {

/// A program-data folder of its own with a running log; posted entries are collected.
class LogEntries : public QObject {
public:
    LogEntries()
        : m_strPreviousRoot(hxformats::applicationSupportRoot())
    {
        hxformats::setApplicationSupportRoot(m_oRoot.path());
        beginLog(QStringLiteral("Helvix test"));
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LogEntries() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::sendPostedEvents(nullptr, CHXSLogEvent::EventType);
        closeLog();
        hxformats::setApplicationSupportRoot(m_strPreviousRoot);
    }
    QList<QPair<long, QString>> entries()
    {
        QCoreApplication::sendPostedEvents(nullptr, CHXSLogEvent::EventType);
        return m_lstEntries;
    }
    /// How many entries of \a nType read \a strText.
    int count(const QString& strText, long nType)
    {
        int n = 0;
        for (const auto& e : entries())
            n += e.first == nType && e.second == strText;
        return n;
    }
    void clear()
    {
        entries();
        m_lstEntries.clear();
    }
    QString folder() const { return m_oRoot.path(); }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == CHXSLogEvent::EventType) {
            auto* e = static_cast<CHXSLogEvent*>(pEvent);
            m_lstEntries.append(qMakePair(e->logType(), e->logMessage()));
            return true;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    QTemporaryDir m_oRoot;
    QString m_strPreviousRoot;
    QList<QPair<long, QString>> m_lstEntries;
};

inline QByteArray readAll(const QString& strPath)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

inline bool writeAll(const QString& strPath, const QByteArray& oText)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::WriteOnly) && oFile.write(oText) == oText.size();
}

} // namespace analysistest
