#pragma once
/// \brief Camera facts derived from an acquisition record: CCD width, binnings, field of view.
///
/// The record's "Camera System Info" section names the camera type, the instrument model
/// ("System Configuration") and a free camera description. Fixed rules over camera-type names
/// turn these into the CCD width in pixels, the three binnings an instrument offers for an image
/// type (high sensitivity, medium, high resolution) and the label of a binning value. The two
/// binning overloads differ on purpose (the display-name form reports no high-sensitivity binning
/// for photographs and x-ray images and matches whole camera names); callers rely on both.

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QByteArray>
#include <QString>

class CPLClickInfo;

/// The CCD width in pixels for a camera type, instrument model and camera description text.
HXFORMATS_EXPORT double getCCDPixels(QString& strCameraType, QString strSystemName, QString strCameraDescription);

/// Binnings by the image type's display name: high sensitivity (-1 when none), medium, high
/// resolution. Camera types are compared whole.
HXFORMATS_EXPORT void getCCDBinningsForImageType(QString strCameraType, QString strSystemName,
                                                 QString strCameraDescription, QString strImageTypeName,
                                                 int& nHighSensitivity, int& nMedium, int& nHighResolution);

/// Binnings by image type: high sensitivity, medium, high resolution. Camera types are tested by
/// containment.
HXFORMATS_EXPORT void getCCDBinningsForImageType(QString const& strCameraType, QString strSystemName,
                                                 QString strCameraDescription, tag_eimagetype eImageType,
                                                 float& fHighSensitivity, float& fMedium, float& fHighResolution);

/// The label of a binning value in label set 0 to 3 ("HR", "Small (Hi Res)", ...); an empty text
/// when the value is none of the three binnings or the set is unknown.
HXFORMATS_EXPORT QString getValueToCCDBinningCode(float fBinning, QString strCameraType, QString strSystemName,
                                                  QString strCameraDescription, QString strImageTypeName,
                                                  int nLabelSet);

/// The field-of-view letter of a shelf position whose value is within 1e-5 of \a dFieldOfView.
HXFORMATS_EXPORT bool getFOVName(CPLClickInfo* pRecord, double dFieldOfView, QByteArray& letter);

/// True when the record's camera section holds a "CCDmap" key.
HXFORMATS_EXPORT bool hasCCDMapData(CPLClickInfo& record);
