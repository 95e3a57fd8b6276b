/*
 * Keeps its own copy of an entry's fields, so they outlive the call that posted it.
 */
#include "hxtoolkit/log/CHXSLogEvent.h"

CHXSLogEvent::CHXSLogEvent(const QString& message, const QString& sourceFile, int line, const QString& time,
                           long type)
    : QEvent(EventType), m_strMessage(message), m_lType(type), m_iLine(line), m_strSourceFile(sourceFile),
      m_strTime(time)
{
}

CHXSLogEvent::~CHXSLogEvent() = default;
