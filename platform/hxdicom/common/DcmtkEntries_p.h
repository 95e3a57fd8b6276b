#pragma once
/// \brief Header entries and texts of DCMTK items as this layer reports them. Include
/// "dcmtk/config/osconfig.h" before this header.

#include "hxdicom/common/SGroupElemInfo.h"

#include "dcmtk/dcmdata/dcitem.h"

class DcmPixelData;

#include <QString>

namespace hxdicom_p {

/// A DCMTK text without the trailing zero bytes and blanks that pad DICOM values.
QString textOf(const OFString& s);

/// Adds one entry per top-level element of \a item to \a map, keyed "gggg, eeee". Pixel data and
/// sequences get an empty value, and so do binary values longer than 64 bytes.
void addHeaderEntries(DcmItem* item, SGroupElemInfoMap& map);

/// The pixel data element of \a item, or null when it has none or the file gave the element
/// another value representation ("OD", "FL", ...): DCMTK then reads it as a plain array that
/// holds no frames.
DcmPixelData* pixelDataOf(DcmItem* item);

} // namespace hxdicom_p
