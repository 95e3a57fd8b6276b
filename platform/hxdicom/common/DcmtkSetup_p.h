#pragma once
/// \brief One-time set-up of DCMTK for this layer.
///
/// Makes sure the DICOM data dictionary is loaded (DCMTK reads it from an external file; when the
/// built-in search found none, the package's default path is loaded explicitly), registers the
/// decoders for RLE, JPEG and JPEG-LS pixel data and lowers DCMTK's console logging to errors, so
/// the tolerated quirks of the own layout do not flood the console. Safe to call from any thread;
/// the work is done once per process.

namespace hxdicom_p {

/// Returns true when the data dictionary is available.
bool ensureDcmtk();

} // namespace hxdicom_p
