#pragma once
/// \brief The DICOM layer's one-time DCMTK set-up, for code that uses DCMTK itself.
///
/// Loads the data dictionary, registers the RLE, JPEG and JPEG-LS decoders and lowers DCMTK's
/// console logging to errors. Callers that parse or decode DICOM data through DCMTK directly call
/// it once before their first DCMTK use; repeated calls are cheap. Safe from any thread.

#include "hxdicom_export.h"

namespace hxdicom {

/// True when the data dictionary is available.
HXDICOM_EXPORT bool setupDcmtk();

} // namespace hxdicom
