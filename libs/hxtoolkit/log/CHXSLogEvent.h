#pragma once
/// \brief An activity-log entry posted to the GUI thread (event type 41002).
///
/// CHXSLog::log with its last argument false posts one of these to the application object; the
/// application's event handler writes it with CHXSLog::log(..., true). The receiver of the posted
/// event owns it, as Qt's event loop does for every posted event.

#include "hxtoolkit_export.h"

#include <QEvent>
#include <QString>

class HXTOOLKIT_EXPORT CHXSLogEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(41002);

    CHXSLogEvent(const QString& message, const QString& sourceFile, int line, const QString& time, long type);
    ~CHXSLogEvent() override;

    QString logMessage() const { return m_strMessage; }
    QString logFileName() const { return m_strSourceFile; }
    QString logTime() const { return m_strTime; }
    long logType() const { return m_lType; }
    int logLineNum() const { return m_iLine; }

private:
    QString m_strMessage;
    long m_lType;
    int m_iLine;
    QString m_strSourceFile;
    QString m_strTime;
};
