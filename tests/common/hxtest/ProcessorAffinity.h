#pragma once
/// \brief The processors a test process may use, and holding it to one of them.

#include <sched.h>

namespace hxtest {

/// The processors of this process's affinity mask into \a set; their count, 0 when the mask
/// cannot be read.
inline int allowedProcessors(cpu_set_t& set)
{
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    return CPU_COUNT(&set);
}

/// Holds this process to the first processor of \a allowed; false when the system refuses.
inline bool pinToFirstOf(const cpu_set_t& allowed)
{
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed))
        ++first;
    if (first == CPU_SETSIZE)
        return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

} // namespace hxtest
