#include "platform/HXSProcessorCheck.h"

#include <cstring>

#include <unistd.h>

namespace hxapp {

bool processorMeetsBuild()
{
#if defined(__x86_64__)
    // Called before the constructors that fill in the model's table may have run.
    __builtin_cpu_init();
    return __builtin_cpu_supports("x86-64-v2") != 0;
#else
    return true;
#endif
}

const char* processorRefusal(bool bMeets)
{
    if (bMeets)
        return nullptr;
    return "Helvix cannot run on this processor: it needs an x86-64 processor with SSE4.2 and POPCNT "
           "(the x86-64-v2 level, every x86-64 processor made since 2009).\n";
}

void enforceProcessorLevel()
{
    const char* pszRefusal = processorRefusal(processorMeetsBuild());
    if (!pszRefusal)
        return;
    const size_t nLength = std::strlen(pszRefusal);
    if (::write(STDERR_FILENO, pszRefusal, nLength) < 0) {
        // Nothing more can be said when the standard error is closed.
    }
    ::_exit(1);
}

} // namespace hxapp
