#pragma once
/// \brief The four events by which a browse thread reports to its dialog: start, progress (one per
/// folder), one entry found, end. Each is posted with QCoreApplication::postEvent, which owns it.

#include <QEvent>
#include <QString>

class CPLBrowseInfo;

enum EBrowseEventType {
    BROWSE_START_EVENT = 1100,
    BROWSE_PROGRESS_EVENT = 1101,
    BROWSE_ONE_FILE_EVENT = 1102,
    BROWSE_END_EVENT = 1103
};

class CHXSBrowseStartEvent : public QEvent {
public:
    explicit CHXSBrowseStartEvent(const QString& strMessage)
        : QEvent(static_cast<QEvent::Type>(BROWSE_START_EVENT)), m_strMessage(strMessage) {}
    QString getMessage() const { return m_strMessage; }

private:
    QString m_strMessage;
};

class CHXSBrowseProgressEvent : public QEvent {
public:
    CHXSBrowseProgressEvent()
        : QEvent(static_cast<QEvent::Type>(BROWSE_PROGRESS_EVENT)) {}
    void setProgressStatus(const QString& strStatus, int nFirst = 1, int nSecond = 0)
    {
        m_strStatus = strStatus;
        m_nFirst = nFirst;
        m_nSecond = nSecond;
    }
    void getProgressStatus(QString* pstrStatus, int* pnFirst, int* pnSecond) const
    {
        if (pstrStatus)
            *pstrStatus = m_strStatus;
        if (pnFirst)
            *pnFirst = m_nFirst;
        if (pnSecond)
            *pnSecond = m_nSecond;
    }

private:
    QString m_strStatus;
    int m_nFirst = 1;
    int m_nSecond = 0;
};

/// Borrows the entry: it belongs to the browse label set it was filed under.
class CHXSBrowseOneFileCompltdEvent : public QEvent {
public:
    explicit CHXSBrowseOneFileCompltdEvent(CPLBrowseInfo* pInfo)
        : QEvent(static_cast<QEvent::Type>(BROWSE_ONE_FILE_EVENT)), m_pInfo(pInfo) {}
    CPLBrowseInfo* getBrowseInfo() const { return m_pInfo; }

private:
    CPLBrowseInfo* m_pInfo;
};

class CHXSBrowseEndEvent : public QEvent {
public:
    explicit CHXSBrowseEndEvent(const QString& strMessage)
        : QEvent(static_cast<QEvent::Type>(BROWSE_END_EVENT)), m_strMessage(strMessage) {}
    QString getEndMessage() const { return m_strMessage; }

private:
    QString m_strMessage;
};
