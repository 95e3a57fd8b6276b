#pragma once
// Helpers of the data-library tests: containers built byte by byte (to make broken ones), containers
// packed from in-memory files with the real writer, and a capture of the entries posted to the
// activity log.

#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/log/CHXSLogEvent.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QDataStream>
#include <QDir>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace datalibrarytest {

/// Stored form of one entry: qCompress of the prepared bytes (scrambled for ASCII text).
inline QByteArray storedForm(const QByteArray& content, bool scramble)
{
    QByteArray prepared = content;
    if (scramble) {
        QString out;
        encryptDecrypt(prepared, QString::fromLatin1(strEncryptionKey), out);
        prepared = out.toLatin1();
    }
    return qCompress(prepared, -1);
}

/// Builds container bytes field by field, so that tests can write containers the writer never
/// makes: wrong counts, odd positions, unsafe names, garbage buffers.
struct ContainerBuilder {
    QStringList headerTexts{QStringLiteral("3.1"), QStringLiteral("Helvix"), QStringLiteral("organ atlas"),
                            QStringLiteral("xxxxxx")};
    QList<QPair<QString, QByteArray>> entries; ///< name and stored byte array
    qint32 countOverride = -1;                 ///< header count to write instead of the entry count
    QList<qint32> positionOverrides;           ///< positions to write instead of the real ones

    void add(const QString& name, const QByteArray& content)
    {
        entries.append(qMakePair(name, storedForm(content, true)));
    }

    QByteArray build() const
    {
        // First pass with zero positions to learn where the table ends, second with real ones.
        QList<qint32> positions;
        for (int pass = 0; pass < 2; ++pass) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            for (const QString& t : headerTexts)
                out << t;
            out << qint32(0) << qint32(0) << (countOverride >= 0 ? countOverride : qint32(entries.size()));
            for (int i = 0; i < entries.size(); ++i) {
                qint32 position = pass == 0 ? 0 : positions[i];
                if (pass == 1 && i < positionOverrides.size())
                    position = positionOverrides[i];
                out << entries[i].first << position;
            }
            if (pass == 1) {
                for (const auto& e : entries)
                    out << e.second;
                return bytes;
            }
            qint32 offset = static_cast<qint32>(bytes.size());
            for (const auto& e : entries) {
                positions.append(offset);
                offset += 4 + e.second.size();
            }
        }
        return {};
    }
};

/// Packs the files at \a paths, in order, into \a container with the real writer.
inline void packPaths(const QString& container, const QStringList& paths)
{
    CHXSDatabaseFileWriter writer;
    for (const QString& path : paths)
        writer.addFile(path);
    ASSERT_TRUE(writer.openFile(container)) << container.toStdString();
    ASSERT_TRUE(writer.writeCompressedBuffers());
    ASSERT_TRUE(writer.closeFile());
}

/// The entry names of an open container.
inline QStringList entryNames(const CHXSDatabaseFileReader& reader)
{
    QStringList names;
    reader.getFileNameList(names);
    return names;
}

/// Writes each (name, content) pair into \a scratch and packs them, in order, into \a container
/// with the real writer.
inline void packFiles(const QString& container, const QString& scratch,
                      const QList<QPair<QString, QByteArray>>& files)
{
    QStringList paths;
    for (const auto& f : files) {
        paths << QDir(scratch).filePath(f.first);
        hxtest::writeFile(paths.last(), f.second);
    }
    packPaths(container, paths);
}

/// Collects the entries posted to the activity log while it lives. The real activity log runs
/// meanwhile (started here when none runs, and then closed again); posted entries are taken off the
/// event queue before the application would write them. Use it under a temporary support root.
class LogCapture : public QObject
{
public:
    struct Entry {
        QString message;
        long type;
    };

    LogCapture()
    {
        if (!getLogObject()) {
            beginLog(QStringLiteral("Helvix test"));
            m_ownsLog = true;
            if (CHXSLog* log = getLogObject())
                log->setLogMode(CHXSLog::WindowOnly);
        }
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LogCapture() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_ownsLog)
            closeLog();
    }

    QList<Entry> entries() const
    {
        QCoreApplication::sendPostedEvents(nullptr, CHXSLogEvent::EventType);
        return m_entries;
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const Entry& e : entries())
            texts.append(e.message);
        return texts;
    }
    int count(const QString& message) const { return messages().count(message); }
    /// The type of the first entry with \a message; 0 when there is none.
    long typeOf(const QString& message) const
    {
        for (const Entry& e : entries()) {
            if (e.message == message)
                return e.type;
        }
        return 0;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == CHXSLogEvent::EventType) {
            const auto* entry = static_cast<CHXSLogEvent*>(event);
            m_entries.append(Entry{entry->logMessage(), entry->logType()});
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<Entry> m_entries;
    bool m_ownsLog = false;
};

} // namespace datalibrarytest
