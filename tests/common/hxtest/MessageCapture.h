#pragma once
/// \brief Collects what reaches Qt's message handler while a test step runs.
///
/// No activity log runs in the tests: its entries fall back to Qt's message handler, and so do
/// the warnings Qt gives for a connection it refuses. A capture keeps every message in order while
/// it lives and passes each on to the handler that was there before, so the common test main still
/// fails a test whose connection Qt refuses. Captures may nest; messages from any thread are kept.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace hxtest {

class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    /// Every message, in the order it came.
    QStringList messages() const;
    /// The messages of warning level.
    QStringList warnings() const;
    /// The warnings in which Qt refuses a connection.
    QStringList connectWarnings() const;
    /// How many warnings came so far; safe to poll while other threads log.
    int warningCount() const;
    /// Whether one message is exactly \a text.
    bool has(const QString& text) const;
    /// The first message that starts with \a prefix, or a null text.
    QString startingWith(const QString& prefix) const;
    /// Every message, one a line (for a failure text).
    QString all() const;

private:
    struct Entry {
        QtMsgType eType;
        QString strText;
    };
    static void handler(QtMsgType eType, const QMessageLogContext& oContext, const QString& strText);

    QList<Entry> entries() const;

    QList<Entry> m_lstEntries;
    MessageCapture* m_pOuter = nullptr;
    QtMessageHandler m_pPrevious = nullptr;
};

} // namespace hxtest
