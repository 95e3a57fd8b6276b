#pragma once
// What every test executable's main does around running the tests. Linking these functions also
// brings in the sanitizer settings, so a test binary run by hand behaves as under ctest.

#include <QString>

namespace hxtest {

/// True when the run only lists the tests (test discovery), which may happen without a display.
bool onlyListing(int argc, char** argv);

/// Numbers in files are written and read in the C locale whatever the environment says, and a
/// textual signal/slot connection that Qt refuses, or a widget that Qt finds painted inside its own
/// paint, fails the running test instead of printing a warning nobody reads. Call once the
/// application object exists.
void prepareRun();

/// Keeps Qt's and Mesa's shader caches out of the user's cache folder. Call before the application
/// object is made.
void keepCachesOutOfHome();

/// Gives the test program an application-support root of its own, a new temporary folder that goes
/// when the program ends, and puts Qt's per-user settings into that folder too, so that no test
/// reads or writes the user's folders. Every test main calls it once the application object
/// exists, before any test runs.
void useTemporarySupportRoot();

/// The test program's own application-support root. Fixtures that point the resolver at a folder
/// of their own go back to this one when they end, never to the default root.
QString suiteSupportRoot();

} // namespace hxtest
