#pragma once
/// \brief Makes file writes fail for a while, even for the superuser.
///
/// Tests run as root in the build containers, so a read-only folder does not stop a write. The
/// kernel's file-size limit does: while a FileSizeLimit lives, writing a file past \a bytes fails
/// with EFBIG (the signal that would end the process is ignored). Pipes and terminals are not
/// affected, so the test's own output goes on.

#include <sys/resource.h>

#include <csignal>

namespace hxtest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_active = getrlimit(RLIMIT_FSIZE, &m_previous) == 0;
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (m_active) {
            rlimit limit = m_previous;
            limit.rlim_cur = bytes;
            m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
    }
    ~FileSizeLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    /// False when the limit could not be set (the test should then skip).
    bool active() const { return m_active; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace hxtest
