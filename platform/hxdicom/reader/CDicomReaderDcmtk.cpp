// The DCMTK-backed header getters of CDicomReader.

#include "dcmtk/config/osconfig.h"

#include "reader/CDicomReaderDcmtk_p.h"

#include "common/DcmtkEntries_p.h"
#include "common/DcmtkLoad_p.h"
#include "common/DcmtkSetup_p.h"
#include "common/DicomParser_p.h"
#include "common/DicomStatus.h"
#include "common/DicomTagNames.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcelem.h"
#include "dcmtk/dcmdata/dcitem.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcvr.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <limits>

using namespace hxdicom;

using hxdicom_p::addHeaderEntries;
using hxdicom_p::textOf;

// Every member is assigned only after the load succeeds, so a missing or corrupt file leaves the
// image values as they were. The load stops at the pixel data, which keeps the cost independent of
// the number of frames.
int CDicomReader::loadEntireDicomInfo()
{
    hxdicom_p::ensureDcmtk();
    if (m_strFileName.isEmpty() || !QFileInfo(m_strFileName).isFile())
        return DicomFileNotFound;
    if (!m_pDcmtk)
        m_pDcmtk.reset(new DcmtkData);
    // Both are dropped before the load. If it fails, the getters see no header instead of the
    // previous one, and a later compressed frame is decoded from a fresh read of the file.
    m_pDcmtk->headerLoaded = false;
    m_pDcmtk->wholeFile.reset();
    DcmFileFormat& file = m_pDcmtk->header;
    const OFCondition loaded = hxdicom_p::loadFileBounded(m_strFileName, file, DCM_PixelData);
    if (loaded.bad())
        return DicomCorruptFile;
    m_pDcmtk->headerLoaded = true;

    DcmDataset* ds = file.getDataset();
    Uint16 v = 0;
    m_nRows = ds->findAndGetUint16(DCM_Rows, v).good() ? v : 0;
    m_nColumns = ds->findAndGetUint16(DCM_Columns, v).good() ? v : 0;
    m_nBitsAllocated = ds->findAndGetUint16(DCM_BitsAllocated, v).good() ? v : 0;
    // Missing values are derived in order: bits stored falls back to bits allocated, and the high
    // bit to one below bits stored, so 12 stored bits give high bit 11. Bits allocated therefore
    // has to be read first.
    m_nBitsStored = ds->findAndGetUint16(DCM_BitsStored, v).good() ? v : m_nBitsAllocated;
    m_nHighBit = ds->findAndGetUint16(DCM_HighBit, v).good() ? v : (m_nBitsStored > 0 ? m_nBitsStored - 1 : 0);
    m_nPixelRepresentation = ds->findAndGetUint16(DCM_PixelRepresentation, v).good() ? v : 0;
    m_nSamplesPerPixel = ds->findAndGetUint16(DCM_SamplesPerPixel, v).good() ? v : 1;
    Sint32 frames = 1;
    if (ds->findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 0)
        frames = 1;
    m_nTotalFrames = frames;
    // The same bounds as the raw parse; the raw description (with its checks against the file) is
    // read again before the next frame is read.
    normaliseImageDescription();
    m_bInfoLoaded = false;
    Float64 s0 = 0, s1 = 0;
    // The pair is taken whole or not at all: if either value is missing, zero or negative, the
    // spacing already held stays.
    if (ds->findAndGetFloat64(DCM_PixelSpacing, s0, 0).good() && ds->findAndGetFloat64(DCM_PixelSpacing, s1, 1).good() &&
        s0 > 0 && s1 > 0) {
        m_dPixelSpacing[0] = s0;
        m_dPixelSpacing[1] = s1;
    }
    return DicomOk;
}

namespace {

// DCMTK joins all values of a multi-valued element with backslashes here. A missing header or
// element gives a null text.
QString headerText(DcmFileFormat* file, const DcmTagKey& key, bool meta)
{
    if (!file)
        return QString();
    DcmItem* item = meta ? static_cast<DcmItem*>(file->getMetaInfo()) : static_cast<DcmItem*>(file->getDataset());
    OFString value;
    if (!item || item->findAndGetOFStringArray(key, value).bad())
        return QString();
    return textOf(value);
}

// An absent value gives 0, so callers cannot tell it from a stored 0. Reading as double and
// narrowing once, for every caller, is what makes equal decimal texts compare equal as floats.
float headerFloat(DcmFileFormat* file, const DcmTagKey& key, unsigned long pos)
{
    Float64 value = 0;
    if (!file || file->getDataset()->findAndGetFloat64(key, value, pos).bad())
        return 0.0f;
    return float(value);
}

} // namespace

// Null until a header load has succeeded. The pointer is non-const even in const methods, because
// a unique_ptr does not pass constness on to what it holds.
#define HX_DCMTK_HEADER (m_pDcmtk && m_pDcmtk->headerLoaded ? &m_pDcmtk->header : nullptr)

QString CDicomReader::getImplementationVersionName() const
{
    if (DcmFileFormat* file = HX_DCMTK_HEADER)
        return headerText(file, DCM_ImplementationVersionName, true);
    return m_strRawImplementationVersionName;
}

// The raw parse's text is used only while no DCMTK header is loaded; with one loaded, an element
// it lacks gives a null text.
QString CDicomReader::getPhotometricInterpretation() const
{
    if (DcmFileFormat* file = HX_DCMTK_HEADER)
        return headerText(file, DCM_PhotometricInterpretation, false);
    return m_strRawPhotometric;
}

QString CDicomReader::getModalityName() const
{
    return headerText(HX_DCMTK_HEADER, DCM_Modality, false);
}

// The 64-bit count is clamped, not truncated: 3,000,000,000 frames would be reported as
// 2,147,483,647 instead of a negative number.
int CDicomReader::getTotalFrames() const
{
    return int(qBound<qint64>(0, m_nTotalFrames, std::numeric_limits<int>::max()));
}

QPair<double, double> CDicomReader::getPixelSpacing() const
{
    return qMakePair(m_dPixelSpacing[0], m_dPixelSpacing[1]);
}

std::array<float, 3> CDicomReader::getSliceLocation() const
{
    DcmFileFormat* file = HX_DCMTK_HEADER;
    return {headerFloat(file, DCM_ImagePositionPatient, 0), headerFloat(file, DCM_ImagePositionPatient, 1),
            headerFloat(file, DCM_ImagePositionPatient, 2)};
}

float CDicomReader::getSlicePosition() const
{
    return headerFloat(HX_DCMTK_HEADER, DCM_SliceLocation, 0);
}

float CDicomReader::getSliceSpacing() const
{
    return headerFloat(HX_DCMTK_HEADER, DCM_SpacingBetweenSlices, 0);
}

float CDicomReader::getSliceThickness() const
{
    return headerFloat(HX_DCMTK_HEADER, DCM_SliceThickness, 0);
}

QString CDicomReader::getPatientPosition() const
{
    return headerText(HX_DCMTK_HEADER, DCM_PatientPosition, false);
}

// Meta and data-set entries share one map without colliding, since the meta information has group
// 0002 to itself. The map is empty while no header is loaded.
SGroupElemInfoMap CDicomReader::getGroupElementInfo() const
{
    SGroupElemInfoMap map;
    if (DcmFileFormat* file = HX_DCMTK_HEADER) {
        addHeaderEntries(file->getMetaInfo(), map);
        addHeaderEntries(file->getDataset(), map);
    }
    return map;
}

#undef HX_DCMTK_HEADER
