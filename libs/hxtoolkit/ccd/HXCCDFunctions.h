#pragma once
/// \brief Camera data of an acquisition record: flat-field coefficients, the CCD defect map and
/// its repair, and the read-bias level.
///
/// The "Camera System Info" section of an acquisition record (a copy of the camera description)
/// maps each shelf position to a field of view, holds the flat-field coefficients of the lens per
/// shelf and f-number, and lists the defective CCD columns, rows and pixels ("CCDmap"). The image
/// sections hold the f-number, field of view and read-bias levels. These free functions find and
/// parse those data and apply the defect map to an image in place; the correction arithmetic that
/// uses the coefficients and the bias level belongs to the image corrections.
///
/// Everything read from a record is outside input: coefficients are never written past the
/// caller's capacity and defect positions are clipped to the image. The functions keep no state;
/// distinct images and records may be handled on different threads.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QString>

class CILImage;
class CPLClickInfo;
class CPLSection;

/// The parsed CCD defect map: views into one integer array that the caller frees (`pnValues`).
/// Positions are in image pixels of the image the map was parsed for.
typedef struct tag_ccdMap {
    int* pnValues = nullptr;        ///< every parsed entry, separators (-1) included
    int* pnColumnDefects = nullptr; ///< segment 2: triplets column, first row, last row
    int nColumnDefects = 0;
    int* pnRowDefects = nullptr;    ///< segment 1: triplets row, first column, last column
    int nRowDefects = 0;
    int* pnPixelDefects = nullptr;  ///< segment 3: pairs row, column
    int nPixelDefects = 0;
    short nFillValue = 0;           ///< below 1: repair from neighbours; else the value written
} ccdMap;

/// The shelf letter ("A" to "E", then "Z" with zoom-lens support) whose "Shelf Position %s FOV"
/// equals \a strFOV. 0 with the letter, 30 when no shelf has that field of view.
HXTOOLKIT_EXPORT ESTATUS getShelfPositionFromFOV(CPLSection& oCameraSection, QString& strFOV, QString& strShelf);

/// "Shelf Position <shelf> FF5 f/<f-number> Coefs"; an unmapped field of view logs a warning and
/// leaves the shelf empty. Always 0.
HXTOOLKIT_EXPORT ESTATUS getNewFFKeyForFNumberAndFOV(CPLSection& oCameraSection, QString strFNumber, QString& strFOV,
                                                     QString& strKey);
/// "Shelf Position <shelf> Flat Field f/<f-number> Coefs", as above. Always 0.
HXTOOLKIT_EXPORT ESTATUS getFlatFieldKeyForFNumberAndFOV(CPLSection& oCameraSection, QString strFNumber,
                                                         QString& strFOV, QString& strKey);
/// "MV Flat Field f/<f-number> Coefs". Always 0.
HXTOOLKIT_EXPORT ESTATUS getFlatFieldForMV(CPLSection& oCameraSection, QString strFNumber, QString& strKey);

/// The flat-field coefficients of the image of type \a eImageType: at most \a nCapacity values
/// into \a pfCoefficients, their number into \a nCount. 0 on success; 16 when the record has no
/// section for the type (or no output array), 49 without "Camera System Info", 31 when no
/// coefficients are found. The count is 0 whenever the status is not 0.
HXTOOLKIT_EXPORT ESTATUS getFlatFieldCoefficients(CPLClickInfo& oRecord, float* pfCoefficients, int nCapacity,
                                                  int& nCount, bool bMultiView, tag_eimagetype eImageType);

/// Parses the section's "CCDmap" text (continued by "CCDmap1", "CCDmap2", ...) into a new array
/// of image-pixel positions that the caller frees with delete[]. 24 for a null section or image
/// or an incomplete map, 34 without memory, the look-up status when there is no "CCDmap".
HXTOOLKIT_EXPORT ESTATUS getCCDMapData(CPLSection* pCameraSection, CILImage* pImage, int*& pnValues, int* pnCount);

/// Fills \a pMap from a parsed array; 21 unless exactly three entries are -1.
HXTOOLKIT_EXPORT ESTATUS updateCCDData(ccdMap* pMap, int* pnValues, int nCount);

/// False when (row, column) lies in a column, row or pixel defect of the map.
HXTOOLKIT_EXPORT bool isPixelOK(ccdMap* pMap, int nRow, int nColumn);

/// The four repairs of a parsed map on an image (16-bit values); each returns 0.
HXTOOLKIT_EXPORT ESTATUS fixColumnCCDDefects(CILImage* pImage, ccdMap* pMap);
HXTOOLKIT_EXPORT ESTATUS fixRowCCDDefects(CILImage* pImage, ccdMap* pMap);
HXTOOLKIT_EXPORT ESTATUS fixPixelCCDDefects(CILImage* pImage, ccdMap* pMap);
HXTOOLKIT_EXPORT ESTATUS defaultFixCCDDefects(CILImage* pImage, ccdMap* pMap);

/// Reads, parses and applies the section's defect map to the image, then refreshes its
/// statistics. 0 on success, otherwise the first failing status with the image unchanged.
HXTOOLKIT_EXPORT ESTATUS fixCCDDefects(CPLSection* pCameraSection, CILImage* pImage);

/// The read-bias level: stored "Read Bias Level" of the dark-charge, read-bias-only or read-bias
/// image section, else measured on \a pImage within the camera's limits. 0 with the level; 31
/// (level 0) when it can be neither read nor measured.
HXTOOLKIT_EXPORT ESTATUS measureReadBias(CPLClickInfo& oRecord, CILImage* pImage, float* pfLevel);

/// Adds one read-bias frame to the sum and count images (16-bit, the frame's size): pixels
/// strictly between \a fLow and \a fHigh are added and counted, \a pMask marks them. With
/// \a nAccumulate 0 the sum and count start from 0. The third image is not read. True.
HXTOOLKIT_EXPORT bool createReadSigmaImage(CILImage* pFrame, CILImage* pSum, CILImage* pUnused, CILImage* pCount,
                                           CILImage* pMask, float fLow, float fHigh, int nAccumulate);
