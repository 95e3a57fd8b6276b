#pragma once
/// \brief What a `CDicomReader` keeps of DCMTK: the header of its file and, when compressed pixel
/// data had to be decoded, the whole file. Include "dcmtk/config/osconfig.h" before this header.

#include "reader/CDicomReader.h"

#include "dcmtk/dcmdata/dcfilefo.h"

#include <memory>

struct CDicomReader::DcmtkData {
    DcmFileFormat header;                    ///< read up to the pixel data by `loadEntireDicomInfo`
    bool headerLoaded = false;
    std::unique_ptr<DcmFileFormat> wholeFile; ///< read on demand for compressed pixel data
};
