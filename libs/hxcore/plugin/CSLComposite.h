#pragma once
/// \brief Photo-mask thresholds and mask cleaning of the structured-light and photo-mask tools
/// (`CSLComposite`).
///
/// Here the two operations the photo-mask dialogs use: Otsu's threshold of an image as a
/// percentage of its value range, and the cleaning of a binary mask (holes closed, small regions
/// dropped).

#include "hxcore_export.h"

class CILImage;

class HXCORE_EXPORT CSLComposite {
public:
    CSLComposite();
    virtual ~CSLComposite();

    /// Otsu's threshold on a logarithmic scale, as a percentage (0 to 100) of the image's range
    /// from its lowest to its highest value. Converts the image to double pixels in place; 0 for
    /// a null or flat image.
    static float AutomaticThresholdOtsu(CILImage* pImage);
    /// Cleans an 8-bit 0/1 mask in place: closes its holes and keeps the regions whose area is at
    /// least a minimum derived from the two largest regions.
    static void closeHolesInBinaryImage(CILImage& oMask);
};
