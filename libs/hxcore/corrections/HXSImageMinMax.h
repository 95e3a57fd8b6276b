#pragma once
/// \brief Image minimum, maximum and automatic display-range functions, and the conversion of a
/// QImage into a gray image.
///
/// Every image display of the system chooses its colour-table range through these: the range
/// without a border of one thirtieth, the range of a gray image clipped at 99.5 % of its pixels,
/// and the automatic range of a luminescent image placed five standard deviations above the noise
/// peak of its histogram. The range without the border is read from the pixels directly; the gray
/// range installs a temporary statistics mask on the image and always puts the caller's mask back
/// (with its statistics) before it returns, so the image must not be used by another thread
/// meanwhile. Unit texts are compared without regard to letter case.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"
#include "hximage/ILTypes.h"

#include <QString>

class CILImage;
class QImage;

/// Minimum, maximum and mean without a border of width/30 and height/30 pixels (NaN pixels do not
/// count; all 0 when no pixel counts); each output may be null. 0 (16 for a null image).
HXCORE_EXPORT ESTATUS HX_ImageMinMax(CILImage* pImage, double* pdMin, double* pdMax, double* pdMean);
/// The minimum and maximum over the image's own statistics mask, or without the border when it has
/// none. 0, also for a null image (nothing written).
HXCORE_EXPORT ESTATUS HX_MaskedImageMinMax(CILImage* pImage, double* pdMin, double* pdMax);
/// The range of a gray image: \a pdMin the masked minimum, \a pdMax the value below which 99.5 % of
/// the pixels (without a 2-pixel border) lie, \a pdFullMax the masked maximum. 16 for a null image.
HXCORE_EXPORT ESTATUS HX_GrayMinMax(CILImage* pImage, double* pdMin, double* pdMax, double* pdFullMax);
/// The automatic display range of a luminescent image in \a strUnit from a histogram of \a nBins bins
/// (its range scaled by \a dScale for the radiance units, up to \a dCeiling): the minimum five noise
/// widths above the noise peak, the maximum at 99.99 % of the pixels. Both outputs are required.
/// 0 (16 for a null image or output).
HXCORE_EXPORT ESTATUS HX_LuminImageMinMax(CILImage* pImage, double* pdMin, double* pdMax, const QString& strUnit,
                                          double dScale, double dCeiling, int nBins);
/// Converts the picture into a gray image of type 1 (8-bit) or 2 (16-bit), gray = (11 R + 16 G +
/// 5 B) >> 5. 40 for another type (after the target was re-initialised).
HXCORE_EXPORT ESTATUS HX_ConvertQImageToCILImage(QImage& oSource, CILImage& oTarget, HXSDataTypes eType);
