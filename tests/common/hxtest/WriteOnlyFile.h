#pragma once
/// \brief Makes a file write-only for the life of the object, also for a test running as root.
///
/// A process running as root ignores file modes, so the calling thread also meets them meanwhile
/// as a plain user does (EnforcedFileModes), as ReadOnlyFolder does. Afterwards the file is 0644
/// again.

#include "hxtest/EnforcedFileModes.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace hxtest {

class WriteOnlyFile {
public:
    explicit WriteOnlyFile(const QString& strFile)
        : m_strFile(strFile)
    {
        ::chmod(QFile::encodeName(strFile).constData(), 0200);
    }
    ~WriteOnlyFile() { ::chmod(QFile::encodeName(m_strFile).constData(), 0644); }
    WriteOnlyFile(const WriteOnlyFile&) = delete;
    WriteOnlyFile& operator=(const WriteOnlyFile&) = delete;

    /// Whether reading the file now fails.
    bool isEffective() const
    {
        QFile probe(m_strFile);
        return m_modes.isActive() && !probe.open(QIODevice::ReadOnly);
    }

private:
    QString m_strFile;
    EnforcedFileModes m_modes;
};

} // namespace hxtest
