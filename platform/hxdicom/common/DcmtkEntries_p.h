#pragma once
/// \brief Header entries and texts of DCMTK items as this layer reports them. Include
/// "dcmtk/config/osconfig.h" before this header.

#include "hxdicom/common/SGroupElemInfo.h"

#include "dcmtk/dcmdata/dcitem.h"

#include <QString>

namespace hxdicom_p {

/// A DCMTK text without the trailing zero bytes and blanks that pad DICOM values.
QString textOf(const OFString& s);

/// Adds one entry per top-level element of \a item to \a map, keyed "gggg, eeee". Pixel data and
/// sequences get an empty value, and so do binary values longer than 64 bytes.
void addHeaderEntries(DcmItem* item, SGroupElemInfoMap& map);

} // namespace hxdicom_p
