#pragma once
/// \brief The processor check made before any of the program's own code runs.
///
/// The image library is built for x86-64-v2 (SSE3, SSSE3, SSE4.1, SSE4.2, POPCNT, CMPXCHG16B):
/// on an older processor its first vector instruction would end the program with SIGILL and no
/// word. The program's entry checks the processor first and, on one that lacks these, writes
/// processorRefusal() to the standard error and ends with status 1. Plain C text: the check runs
/// before any library, Qt's included, is initialised.

namespace hxapp {

/// Whether this processor runs what the build asks for (always true off x86-64).
bool processorMeetsBuild();

/// The message for a processor that \a bMeets the build or not: nullptr when it does.
const char* processorRefusal(bool bMeets);

/// Checks the processor; on one that fails, writes the refusal to the standard error and ends
/// the process with status 1.
void enforceProcessorLevel();

} // namespace hxapp
