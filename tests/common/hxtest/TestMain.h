#pragma once
// What every test executable's main does around running the tests. Linking these functions also
// brings in the sanitizer settings, so a test binary run by hand behaves as under ctest.

namespace hxtest {

/// True when the run only lists the tests (test discovery), which may happen without a display.
bool onlyListing(int argc, char** argv);

/// Numbers in files are written and read in the C locale whatever the environment says, and a
/// textual signal/slot connection that Qt refuses fails the running test instead of printing a
/// warning nobody reads. Call once the application object exists.
void prepareRun();

} // namespace hxtest
