#pragma once
/// \brief Status values returned by the DICOM layer.
///
/// The layer links no other deliverable of the system, so it cannot name the system's status type;
/// it returns plain ints whose values are the system's status codes, listed here under names of
/// their own. 0 means success.

namespace hxdicom {

enum DicomStatus : int {
    DicomOk = 0,
    DicomFileNotFound = 2,       ///< the file does not exist
    DicomCorruptFile = 5,        ///< an element of the header is malformed
    DicomReadFailed = 6,         ///< reading from the file failed
    DicomWriteFailed = 7,        ///< a write was short or failed
    DicomOpenFailed = 11,        ///< the file could not be opened
    DicomInvalidArgument = 19,   ///< an argument is out of range
    DicomEndOfBuffer = 29,       ///< the file ends before what its header promises
    DicomNotSupported = 30,      ///< an encoding this layer does not read, or a size it cannot write
    DicomInvalidState = 33,      ///< the call does not fit the object's state (no file, finalised)
    DicomInvalidFileType = 39,   ///< the file is not DICOM
    DicomInvalidImage = 45,      ///< the file holds no image description or pixel data
};

} // namespace hxdicom
