#include "hxtoolkit/thread/CHXThread.h"

CHXThread::CHXThread() : QThread(nullptr) {}

CHXThread::~CHXThread() = default;

void CHXThread::start(QThread::Priority priority)
{
    m_bAborted = false;
    m_bPaused = false;
    m_bSuccess = false;
    QThread::start(priority);
}

void CHXThread::stop()
{
    m_bAborted = true;
    m_bSuccess = true;
    m_bPaused = false;
}

void CHXThread::sleep(int seconds)
{
    QThread::sleep(static_cast<unsigned long>(seconds > 0 ? seconds : 0));
}

void CHXThread::msleep(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds > 0 ? milliseconds : 0));
}

void CHXThread::usleep(int microseconds)
{
    QThread::usleep(static_cast<unsigned long>(microseconds > 0 ? microseconds : 0));
}

void CHXThread::addData(const QString& key, const QVariant& value)
{
    m_oData.insert(key, value);
}

QVariant CHXThread::getData(const QString& key) const
{
    return m_oData.value(key);
}

void CHXThread::addPointer(const QString& key, void* pointer)
{
    m_oData.insert(key, QVariant::fromValue(pointer));
}

void* CHXThread::getPointer(const QString& key) const
{
    const auto it = m_oData.constFind(key);
    if (it == m_oData.constEnd() || it.value().userType() != QMetaType::VoidStar)
        return nullptr;
    return it.value().value<void*>();
}

bool CHXThread::isPaused() const
{
    return m_bPaused;
}

bool CHXThread::isAborted() const
{
    return m_bAborted;
}

bool CHXThread::isSuccess() const
{
    return m_bSuccess;
}

void CHXThread::run()
{
    // The work of a thread is in the derived classes; the base has none.
}
