#pragma once
/// \brief Makes a file write-only for the life of the object, also for a test running as root.
///
/// A process running as root ignores file permissions, so the calling thread also gives up the
/// capabilities that override them (they are per thread) and takes them back at the end, as
/// ReadOnlyFolder does. Afterwards the file is 0644 again.

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace hxtest {

class WriteOnlyFile {
public:
    explicit WriteOnlyFile(const QString& strFile)
        : m_strFile(strFile)
    {
        ::chmod(QFile::encodeName(strFile).constData(), 0200);
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) == 0) {
            __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
            const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
            dropped[0].effective &= ~mask;
            m_bDropped = syscall(SYS_capset, &m_header, dropped) == 0;
        }
    }
    ~WriteOnlyFile()
    {
        if (m_bDropped)
            syscall(SYS_capset, &m_header, m_saved);
        ::chmod(QFile::encodeName(m_strFile).constData(), 0644);
    }
    WriteOnlyFile(const WriteOnlyFile&) = delete;
    WriteOnlyFile& operator=(const WriteOnlyFile&) = delete;

    /// Whether reading the file now fails.
    bool isEffective() const
    {
        QFile probe(m_strFile);
        return !probe.open(QIODevice::ReadOnly);
    }

private:
    QString m_strFile;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_bDropped = false;
};

} // namespace hxtest
