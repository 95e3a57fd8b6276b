#pragma once
/// \brief Value ranges and quantisation of volume data to 8-bit voxels.

#include <QtGlobal>

/// Linear quantisation of \a value in [\a minimum, \a maximum] to 0..255, rounded and clamped; 0
/// when the range is empty.
extern "C" unsigned char quantize(double value, double minimum, double maximum);

/// Reads \a size bytes at \a offset of the file \a path into \a buffer; the number of bytes read,
/// or -1 when the file cannot be opened or positioned.
extern "C" qint64 readFileContents(const char* path, qint64 offset, qint64 size, char* buffer);
