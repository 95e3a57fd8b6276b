#pragma once
/// \brief Identifiers this system writes into the meta information of its DICOM files.
///
/// The implementation version name marks a file as written by this system: readers of volume data
/// test for "Helvix" (letter case as written) in (0002,0013). Every writer of the system uses these
/// two values, so the marker survives whatever library writes the file.

#include "hxdicom_export.h"

#include <QByteArray>

namespace hxdicom {

/// (0002,0013) of every file the system writes.
constexpr char kImplementationVersionName[] = "Helvix_1";

/// (0002,0012): a UUID-derived identifier of this implementation.
constexpr char kImplementationClassUid[] = "2.25.57620366187253736932569096924353032428";

/// A new unique identifier ("2.25." followed by a random UUID in decimal).
HXDICOM_EXPORT QByteArray createUid();

} // namespace hxdicom
