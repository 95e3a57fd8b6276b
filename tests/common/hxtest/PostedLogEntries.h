#pragma once
/// \brief The activity log of a test, with the entries it posts kept instead of written.
///
/// Header only and without the test main: it uses the toolkit's activity log, which only the
/// suites that include it link, and the benchmarks share it.

#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/log/CHXSLogEvent.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

namespace hxtest {

/// A program-data folder of its own with a running activity log for the life of the object; the
/// entries the log posts are collected as (type, message) instead of written. At the end the
/// support root it found is in force again.
class PostedLogEntries : public QObject {
public:
    PostedLogEntries()
        : m_strPreviousRoot(hxformats::applicationSupportRoot())
    {
        hxformats::setApplicationSupportRoot(m_oRoot.path());
        beginLog(QStringLiteral("Helvix test"));
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PostedLogEntries() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::sendPostedEvents(nullptr, CHXSLogEvent::EventType);
        closeLog();
        hxformats::setApplicationSupportRoot(m_strPreviousRoot);
    }
    /// The entries posted so far, after delivering those still queued.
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
    /// Whether an entry of \a nType reads \a strText.
    bool contains(const QString& strText, long nType) { return count(strText, nType) > 0; }
    /// Forgets the entries posted so far.
    void clear()
    {
        entries();
        m_lstEntries.clear();
    }
    /// The program-data folder.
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

} // namespace hxtest
