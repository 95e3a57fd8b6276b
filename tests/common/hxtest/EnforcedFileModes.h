#pragma once
/// \brief Makes file modes hold for the calling thread, also in a test that runs as root.
///
/// Root passes over file modes through three capabilities (DAC_OVERRIDE, DAC_READ_SEARCH and
/// FOWNER): a write into a read-only folder succeeds, and access(), on which QFileInfo's
/// isWritable() and isReadable() rest, answers yes as well, because for a root user it takes the
/// permitted capabilities back. While an object lives, the calling thread gives up those
/// capabilities and sets the security bit that keeps access() to the thread's own ones, so the
/// program's own permission checks and its opens, reads and writes meet the modes as a plain
/// user's do, and a test takes the road that user takes.
///
/// Capabilities belong to a thread: a thread started while the object lives (a worker that the
/// step under test starts) takes the state with it, threads that ran before keep theirs. At the
/// end the calling thread gets its capabilities and bits back. A process that has none of those
/// capabilities meets the modes anyway, and nothing changes for it.

#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace hxtest {

class EnforcedFileModes {
public:
    EnforcedFileModes()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) != 0) {
            m_bOverrides = true; // unknown: not known to hold
            return;
        }
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        m_bOverrides = ((m_saved[0].effective | m_saved[0].permitted) & mask) != 0;
        if (!m_bOverrides)
            return;
        m_nSavedBits = prctl(PR_GET_SECUREBITS);
        if (m_nSavedBits >= 0)
            m_bBitSet = prctl(PR_SET_SECUREBITS, static_cast<unsigned long>(m_nSavedBits) | SECBIT_NO_SETUID_FIXUP) == 0;
        __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
        dropped[0].effective &= ~mask;
        m_bDropped = syscall(SYS_capset, &m_header, dropped) == 0;
    }
    ~EnforcedFileModes()
    {
        if (m_bDropped)
            syscall(SYS_capset, &m_header, m_saved);
        if (m_bBitSet)
            prctl(PR_SET_SECUREBITS, static_cast<unsigned long>(m_nSavedBits));
    }
    EnforcedFileModes(const EnforcedFileModes&) = delete;
    EnforcedFileModes& operator=(const EnforcedFileModes&) = delete;

    /// Whether file modes now hold for the calling thread, for its opens as for access().
    bool isActive() const { return !m_bOverrides || (m_bDropped && m_bBitSet); }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    int m_nSavedBits = -1;
    bool m_bOverrides = false;
    bool m_bDropped = false;
    bool m_bBitSet = false;
};

} // namespace hxtest
