#pragma once
/// \brief The program's own data in a test program's application-support root.
///
/// The build puts the program's content folder ("share/Helvix": the optical data library, the
/// program-data defaults) beside the test programs' "bin" folder. Tests that need it install it
/// into their support root through the step the program itself takes at its first start, so that
/// nothing depends on a program-data folder that an earlier run of Helvix left on the machine.
/// Including this header needs hxtoolkit linked, and the test target depends on "opticaldata".

#include "hxtoolkit/app/HXProgramData.h"

#include <QCoreApplication>

namespace hxtest {

/// Installs the build's program data into the program-data folder of the current support root;
/// true when the optical data library is in place afterwards.
inline bool installProgramData()
{
    return hxtoolkit::installProgramData(QCoreApplication::applicationDirPath());
}

} // namespace hxtest
