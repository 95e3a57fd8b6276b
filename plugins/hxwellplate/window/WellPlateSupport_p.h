#pragma once
// Small helpers of the well-plate plug-in's source files: log entries, message boxes, the scoped
// cursor and close block, and a dataset's click number.

#include "hxcore/dataset/HXSDataset.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QCursor>
#include <QMessageBox>
#include <QString>
#include <QTime>

namespace hxwellplate {

enum LogType { LogInformation = 1, LogWarning = 2, LogError = 3, LogStatus = 16 };

inline void logEntry(const QString& strMessage, long nType)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), nType, false);
}

/// The wait cursor for the scope, or until `release`.
class WaitCursor {
public:
    WaitCursor() { CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { release(); }
    void release()
    {
        if (!m_bReleased)
            CHXUtilityFns::restoreCursor();
        m_bReleased = true;
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_bReleased = false;
};

/// Blocks closing the application for the scope.
class CloseBlock {
public:
    CloseBlock() { CHXUtilityFns::setCanClose(false); }
    ~CloseBlock() { release(); }
    void release()
    {
        if (!m_bReleased)
            CHXUtilityFns::setCanClose(true);
        m_bReleased = true;
    }
    CloseBlock(const CloseBlock&) = delete;
    CloseBlock& operator=(const CloseBlock&) = delete;

private:
    bool m_bReleased = false;
};

/// The click number of \a pDataset's record; empty without a dataset.
inline QString clickNumberOf(CHXSDataset* pDataset)
{
    QString strClick;
    if (pDataset)
        pDataset->getClickInfo()->getClickNumber(&strClick);
    return strClick;
}

inline bool askYesNo(QWidget* pParent, const QString& strTitle, const QString& strText)
{
    return QMessageBox::question(pParent, strTitle, strText, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        == QMessageBox::Yes;
}

} // namespace hxwellplate
