#include "hxtest/MessageCapture.h"

#include <mutex>

namespace hxtest {

namespace {

// Guards the chain of live captures and their lists: workers log from their own threads. A
// standard mutex, so that ThreadSanitizer sees the lists handed between the threads.
std::mutex& captureMutex()
{
    static std::mutex oMutex;
    return oMutex;
}

MessageCapture* g_pInnermost = nullptr;

} // namespace

MessageCapture::MessageCapture()
{
    const std::lock_guard<std::mutex> oLock(captureMutex());
    m_pOuter = g_pInnermost;
    g_pInnermost = this;
    const QtMessageHandler pPrevious = qInstallMessageHandler(&MessageCapture::handler);
    // A nested capture's predecessor is this same handler: the outermost one keeps the real one.
    m_pPrevious = m_pOuter ? nullptr : pPrevious;
}

MessageCapture::~MessageCapture()
{
    const std::lock_guard<std::mutex> oLock(captureMutex());
    g_pInnermost = m_pOuter;
    if (!m_pOuter)
        qInstallMessageHandler(m_pPrevious);
}

void MessageCapture::handler(QtMsgType eType, const QMessageLogContext& oContext, const QString& strText)
{
    QtMessageHandler pPrevious = nullptr;
    {
        const std::lock_guard<std::mutex> oLock(captureMutex());
        for (MessageCapture* p = g_pInnermost; p; p = p->m_pOuter) {
            p->m_lstEntries.append(Entry{eType, strText});
            if (!p->m_pOuter)
                pPrevious = p->m_pPrevious;
        }
    }
    if (pPrevious)
        pPrevious(eType, oContext, strText);
}

QList<MessageCapture::Entry> MessageCapture::entries() const
{
    // A copy of its own, made under the lock: a list shared with the capture would be detached
    // later on the reader's thread while the logging thread appends to it (Qt's check whether a
    // list is shared is a relaxed read, which orders nothing).
    const std::lock_guard<std::mutex> oLock(captureMutex());
    QList<Entry> lst;
    lst.reserve(m_lstEntries.size());
    for (const Entry& e : m_lstEntries)
        lst.append(e);
    return lst;
}

QStringList MessageCapture::messages() const
{
    QStringList lst;
    for (const Entry& e : entries())
        lst << e.strText;
    return lst;
}

QStringList MessageCapture::warnings() const
{
    QStringList lst;
    for (const Entry& e : entries())
        if (e.eType == QtWarningMsg)
            lst << e.strText;
    return lst;
}

QStringList MessageCapture::connectWarnings() const
{
    QStringList lst;
    for (const Entry& e : entries())
        if (e.eType == QtWarningMsg && e.strText.contains(QLatin1String("QObject::connect")))
            lst << e.strText;
    return lst;
}

int MessageCapture::warningCount() const
{
    return warnings().size();
}

bool MessageCapture::has(const QString& text) const
{
    return messages().contains(text);
}

QString MessageCapture::startingWith(const QString& prefix) const
{
    for (const Entry& e : entries())
        if (e.strText.startsWith(prefix))
            return e.strText;
    return QString();
}

QString MessageCapture::all() const
{
    return messages().join(QLatin1Char('\n'));
}

} // namespace hxtest
