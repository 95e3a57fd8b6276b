#pragma once
/// \brief X-ray image resizing onto the optical geometry and conversion to absorption.
///
/// The X-ray projection of the subject is magnified by an amount that depends on the subject's
/// height and the imaging mode; resizing shrinks and shifts it so that it overlays the optical
/// images of the same acquisition. Conversion to absorption turns transmitted intensity into
/// absorption in ten-thousandths of a decade. Free functions on the GUI thread; both change the
/// image in place and report 71 when the record lacks what they need.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"

class CILImage;
class CPLClickInfo;

/// Scales and shifts the X-ray image by the camera's resizing coefficients for the imaging mode and
/// field of view and the magnification at the subject's height; the rest of the image takes the
/// mean. \a pReference is the analysed record (may be null).
HXCORE_EXPORT ESTATUS HX_ResizeXrayImage(CPLClickInfo* pRecord, CPLClickInfo* pReference, CILImage* pImage);

/// Converts the X-ray image to absorption: -10000 log10((v - bias) / (I0 - bias)), I0 the level
/// below which 99 % of the pixels lie; negative results become 0. 71 when the bias reaches I0.
HXCORE_EXPORT ESTATUS HX_XrayToAbsorption(CPLClickInfo* pRecord, CILImage* pImage);
