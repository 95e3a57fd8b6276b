#pragma once
/// \brief The camera-data and optical-library services that the corrections call in the toolkit:
/// CCD defect repair, read-bias level, flat-field coefficients, filter spectra, custom probe files
/// and the named source spectra.
///
/// Private to the corrections folder. Every correction reaches these services through this one
/// header, so that they are called in one place each.

#include "hxformats/common/HXSTypes.h"
#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include <QString>
#include <QVector>

class CILImage;
class CPLClickInfo;
class CPLSection;

namespace hxcorr {
namespace seams {

/// Repairs the CCD defects that the camera section lists; 0, or 24 when there is nothing to
/// repair with (callers treat both as success); another status leaves the image unchanged.
int fixCCDDefects(CPLSection* pCameraSection, CILImage* pImage);
/// The read-bias level from the record or measured on the image; 0 when neither is available.
int measureReadBias(CPLClickInfo& oRecord, CILImage* pImage, float* pfLevel);
/// The flat-field coefficients of the image type's f-number and field of view; the count is 0
/// whenever none are found.
int getFlatFieldCoefficients(CPLClickInfo& oRecord, float* pfValues, int nCapacity, int& nCount, bool bMultiView,
                             tag_eimagetype eImageType);
/// Appends the rows of a filter table of the optical data library; false when it cannot be read.
bool readFilterSpectraFile(const QString& strName, QVector<HXFilterSpectraRow>& oRows);
/// Reads a custom probe file; false when it cannot be read.
bool readProbeData(const QString& strFile, sSourceSpecFileParameters* pRecord, QString& strName);
/// The named source spectrum of the optical data library as (wavelength, amplitude) pairs; empty
/// when the library does not hold it.
HXFilterSpectraRow sourceSpectrum(const QString& strName);

} // namespace seams
} // namespace hxcorr
