#pragma once
/// \brief Reading other makers' files through DCMTK without allocating more than the file holds.
///
/// DCMTK leaves a value longer than its read length in a plain file until it is asked for, and
/// refuses a value that claims more bytes than remain in the file. A deflated data set gives it
/// neither: the stream cannot be re-read, so every value is read at once into a buffer of the
/// length the element declares, before the stream shows that the bytes are not there (4 GiB for a
/// crafted 4 KB file). A deflated data set is therefore inflated into a temporary file first, at
/// most what its compressed bytes can hold, and read from there as a plain one. Include
/// "dcmtk/config/osconfig.h" before this header.

#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcpixel.h"

#include <QString>

namespace hxdicom_p {

/// Reads \a path into \a file as DcmFileFormat::loadFileUntilTag with the default read length
/// does; \a stopAt is DCM_UndefinedTagKey to read the whole file. A deflated data set has all
/// its values in memory afterwards. A read that stops at an element inflates at most the first
/// 64 MiB of a deflated data set (the image description lies in front of the pixel data); an
/// element before \a stopAt that runs past them fails the read. On failure \a file holds
/// whatever DCMTK read.
OFCondition loadFileBounded(const QString& path, DcmFileFormat& file, const DcmTagKey& stopAt);

/// Whether the RLE frames of \a pixels (of data set \a ds) have headers the decoder can trust;
/// true for a data set of any other transfer syntax. Each of the \a frames frames is one fragment
/// after the offset table and starts with its number of segments (1 to 15) and their offsets, the
/// first right after the 64-byte header, each further one after the one before and inside the
/// fragment. DCMTK's RLE decoder follows the offsets as they stand, so a crafted one would make it
/// read outside the fragment.
bool rleHeadersSound(DcmDataset* ds, DcmPixelData* pixels, qint64 frames);

} // namespace hxdicom_p
