// Image, object and centimetre coordinates of a dataset, the analysis image of a shown image,
// the field of view and the crop rectangle.
//
// Object space: 362 units across the width of the image on both axes, y upward. Centimetres: the
// field of view spans the 362 units, y downward from the top edge.
#include "hxcore/dataset/HXSDataset.h"

#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILImage.h"

using namespace hxdataset;

namespace {
constexpr double kObjectSpan = 362.0;
// Stands in when the active image has no details, no matching section or an empty entry.
constexpr double kDefaultFOV = 15.0;
} // namespace

// Takes a plain int because getImageTypeForAnalysis can return -1 instead of an image type. The
// range is checked before the cast, so a number outside it gives null and never reaches
// getCoreImage.
CILImage* CHXSDataset::imageOfType(int nType)
{
    if (nType < HXS_IMAGE_PHOTOGRAPHIC || nType > HXS_IMAGE_BLEMISH)
        return nullptr;
    return getCoreImage(static_cast<tag_eimagetype>(nType));
}

// Maps the image on screen to the one whose pixels are analysed; a height map, for instance, leads
// to the photograph. bBackground matters only for an overlay and bSaturationData only for a
// saturation map. An overlay type without an overlay image gives -1, which imageOfType is meant to
// receive.
int CHXSDataset::getImageTypeForAnalysis(tag_eimagetype eType, bool bBackground, bool bSaturationData)
{
    switch (eType) {
    case HXS_IMAGE_OVERLAY: {
        auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(getCoreImage(HXS_IMAGE_OVERLAY));
        if (!pOverlay)
            return -1;
        if (bBackground)
            return pOverlay->getBackgroundImageType();
        // A luminescent foreground is analysed on the working image, just as when it is shown
        // alone. Other foreground types, and the background type above, are passed on unmapped.
        const tag_eimagetype eFore = pOverlay->getForegroundImageType();
        return eFore == HXS_IMAGE_LUMINESCENT || eFore == HXS_IMAGE_WORKING_LUMINESCENT ? HXS_IMAGE_WORKING_LUMINESCENT
                                                                                          : eFore;
    }
    case HXS_IMAGE_SATURATION_MAP:
        return bSaturationData ? HXS_IMAGE_SATURATION_DATA : HXS_IMAGE_WORKING_LUMINESCENT;
    case HXS_IMAGE_LUMINESCENT:
    case HXS_IMAGE_WORKING_LUMINESCENT:
        return HXS_IMAGE_WORKING_LUMINESCENT;
    case HXS_IMAGE_HEIGHT_MAP:
    case HXS_IMAGE_PHOTO_MASK:
        return HXS_IMAGE_PHOTOGRAPHIC;
    default:
        return eType;
    }
}

// Asks the analysed image, not the shown one: for a height map this is the photograph's binning.
// 1.0 is the neutral factor when there is no image.
float CHXSDataset::getBinningForImage(tag_eimagetype eType)
{
    CILImage* pImage = imageOfType(getImageTypeForAnalysis(eType, false, false));
    return pImage ? pImage->binningFactor() : 1.0f;
}

// The crop is kept as fractions of width and height, so one rectangle fits images of different
// sizes: an m_fCropX0 of 0.25 gives 256 on an image 1024 pixels wide. A null output pointer or a
// missing image returns before anything is written.
int CHXSDataset::getCropRectangle(tag_eimagetype eType, float* pfX0, float* pfY0, float* pfX1, float* pfY1)
{
    CILImage* pImage = getCoreImage(eType);
    if (!pImage || !pfX0 || !pfY0 || !pfX1 || !pfY1)
        return HXS_INVALID_POINTER;
    const float fW = static_cast<float>(pImage->getWidth());
    const float fH = static_cast<float>(pImage->getHeight());
    // Four zeros mean that no crop is set. The outputs still receive the whole image, so a caller
    // can use them either way and tell the cases apart by the return code.
    if (m_fCropX0 == 0.0f && m_fCropY0 == 0.0f && m_fCropX1 == 0.0f && m_fCropY1 == 0.0f) {
        *pfX0 = 0.0f;
        *pfY0 = 0.0f;
        *pfX1 = fW;
        *pfY1 = fH;
        return HXS_NO_CROP_RECT;
    }
    *pfX0 = m_fCropX0 * fW;
    *pfY0 = m_fCropY0 * fH;
    *pfX1 = m_fCropX1 * fW;
    *pfY1 = m_fCropY1 * fH;
    return HXS_NO_PROBLEM;
}

// The image a conversion uses; null leaves the outputs untouched. Images without width give none,
// so no conversion divides by zero.
CILImage* CHXSDataset::imageForConversion(int nType, bool bObjectToImage)
{
    CILImage* pImage = nullptr;
    // -1 stands for the active image, and the direction then decides which image gives the width.
    // Object to image always goes through the analysis type, while image to object uses the shown
    // image itself except for an overlay or a saturation map. With the luminescent image shown,
    // the first uses the working image's width and the second the luminescent image's.
    if (nType == -1) {
        if (bObjectToImage) {
            pImage = imageOfType(getImageTypeForAnalysis(m_eActiveImage, false, false));
        } else {
            if (!m_pImageList->getImage(m_eActiveImage))
                return nullptr;
            if (m_eActiveImage == HXS_IMAGE_OVERLAY || m_eActiveImage == HXS_IMAGE_SATURATION_MAP)
                pImage = imageOfType(getImageTypeForAnalysis(m_eActiveImage, false, false));
            else
                pImage = getCoreImage(m_eActiveImage);
        }
    } else {
        pImage = imageOfType(nType);
    }
    return pImage && pImage->getWidth() > 0 ? pImage : nullptr;
}

// Both axes are divided by the width, which keeps pixels square, and y is flipped. On an image
// 1024 pixels wide, pixel (512, 256) becomes (181, 271.5). An image taller than wide reaches
// negative object y at its bottom. Without an image the caller's variables keep their old values
// and nothing reports it, so they should be set beforehand.
void CHXSDataset::convertImageToObjectCoords(double dX, double dY, double& dOX, double& dOY, int nType)
{
    CILImage* pImage = imageForConversion(nType, false);
    if (!pImage)
        return;
    const double w = static_cast<double>(pImage->getWidth());
    dOX = kObjectSpan * dX / w;
    dOY = kObjectSpan - kObjectSpan * dY / w;
}

// Sizes are only scaled, without the flip of the coordinates: 100 pixels on a width of 1000 are
// 36.2 units.
void CHXSDataset::convertImageToObjectValues(double dW, double dH, double& dOW, double& dOH, int nType)
{
    CILImage* pImage = imageForConversion(nType, false);
    if (!pImage)
        return;
    const double w = static_cast<double>(pImage->getWidth());
    dOW = kObjectSpan * dW / w;
    dOH = kObjectSpan * dH / w;
}

// Inverse of convertImageToObjectCoords. With bUnbinned the result is in pixels of the unbinned
// image: for a width of 512 at binning 2, (181, 271.5) gives (512, 256), otherwise (256, 128).
void CHXSDataset::convertObjectToImageCoords(double dOX, double dOY, double& dX, double& dY, bool bUnbinned,
                                             int nType)
{
    CILImage* pImage = imageForConversion(nType, true);
    if (!pImage)
        return;
    const double s = static_cast<double>(pImage->getWidth()) * (bUnbinned ? pImage->binningFactor() : 1.0);
    dX = dOX / kObjectSpan * s;
    dY = (1.0 - dOY / kObjectSpan) * s;
}

void CHXSDataset::convertObjectToImageValues(double dOW, double dOH, double& dW, double& dH, bool bUnbinned,
                                             int nType)
{
    CILImage* pImage = imageForConversion(nType, true);
    if (!pImage)
        return;
    const double s = static_cast<double>(pImage->getWidth()) * (bUnbinned ? pImage->binningFactor() : 1.0);
    dW = dOW * s / kObjectSpan;
    dH = dOH * s / kObjectSpan;
}

// Runs again before each centimetre conversion, because the result in m_dImageFOV depends on the
// active image and its record. The default is set first, so the early returns leave 15 and not the
// value of an earlier image.
void CHXSDataset::calculateFOV()
{
    m_dImageFOV = kDefaultFOV;
    const tag_eimagetype a = m_eActiveImage;
    CHXSImageDetails* pDetails = m_pImageList->getImage(a);
    if (!pDetails)
        return;
    // Derived images take the field of view of the image they stand for: an overlay that of its
    // foreground, a height map or photo mask the photograph's, a saturation map or working image
    // the luminescent one's.
    tag_eimagetype eSectionType = a;
    bool bHasSectionType = true;
    switch (a) {
    case HXS_IMAGE_OVERLAY: {
        auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pDetails->getImage());
        if (pOverlay)
            eSectionType = pOverlay->getForegroundImageType();
        else
            bHasSectionType = false;
        break;
    }
    case HXS_IMAGE_HEIGHT_MAP:
    case HXS_IMAGE_PHOTO_MASK:
        eSectionType = HXS_IMAGE_PHOTOGRAPHIC;
        break;
    case HXS_IMAGE_SATURATION_MAP:
    case HXS_IMAGE_WORKING_LUMINESCENT:
        eSectionType = HXS_IMAGE_LUMINESCENT;
        break;
    default:
        break;
    }
    const QString strKey = PLConstants::strClickInfoKeys[5]; // "Field of View"
    auto fovText = [&](tag_eimagetype eType, bool& bSection) {
        CPLSection* pSection = pDetails->getImageInfoForType(eType);
        bSection = pSection != nullptr;
        return pSection ? (*pSection)[strKey] : QString();
    };
    bool bSection = false;
    const QString strFOV = bHasSectionType ? fovText(eSectionType, bSection) : QString();
    if (!bSection)
        return;
    m_dImageFOV = strFOV.isEmpty() ? kDefaultFOV : strFOV.toDouble();
    // An X-ray image (or an overlay on one) without a field of view takes the photograph's, else
    // the luminescent image's.
    if (a == HXS_IMAGE_XRAY || a == HXS_IMAGE_OVERLAY) {
        // The first non-zero value ends the search. If neither section supplies one, the field of
        // view stays 0, which the conversions from centimetres test for.
        for (const tag_eimagetype eOther : {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_LUMINESCENT}) {
            if (m_dImageFOV != 0.0)
                break;
            bool bOther = false;
            const QString strOther = fovText(eOther, bOther);
            if (!strOther.isEmpty())
                m_dImageFOV = strOther.toDouble();
        }
    }
}

// With a field of view of 15, object point (181, 271.5) lies at 7.5 cm from the left and 3.75 cm
// from the top.
void CHXSDataset::convertObjectToCmCoords(double dOX, double dOY, double& dCX, double& dCY)
{
    calculateFOV();
    dCX = dOX / kObjectSpan * m_dImageFOV;
    dCY = (1.0 - dOY / kObjectSpan) * m_dImageFOV;
}

void CHXSDataset::convertObjectToCmValues(double dOW, double dOH, double& dCW, double& dCH)
{
    calculateFOV();
    dCW = m_dImageFOV / kObjectSpan * dOW;
    dCH = m_dImageFOV / kObjectSpan * dOH;
}

// With a field of view of 0 there is no centimetre scale: positions map to the object origin
// (top-left corner) and sizes to 0 rather than to infinities.
void CHXSDataset::convertCmToObjectCoords(double dCX, double dCY, double& dOX, double& dOY)
{
    calculateFOV();
    if (m_dImageFOV == 0.0) {
        dOX = 0.0;
        dOY = kObjectSpan;
        return;
    }
    dOX = kObjectSpan * dCX / m_dImageFOV;
    dOY = kObjectSpan - kObjectSpan * dCY / m_dImageFOV;
}

void CHXSDataset::convertCmToObjectValues(double dCW, double dCH, double& dOW, double& dOH)
{
    calculateFOV();
    if (m_dImageFOV == 0.0) {
        dOW = 0.0;
        dOH = 0.0;
        return;
    }
    dOW = kObjectSpan * dCW / m_dImageFOV;
    dOH = kObjectSpan * dCH / m_dImageFOV;
}

// Multiplying by the binning makes this the size of an unbinned pixel: 15 cm over 512 pixels at
// binning 2 is 15 / 1024, about 0.0146. A result of 0 means no usable image, so test it before
// dividing by it.
double CHXSDataset::getCmPerPixel()
{
    calculateFOV();
    CILImage* pImage = imageOfType(getImageTypeForAnalysis(m_eActiveImage, false, false));
    if (!pImage)
        return 0.0;
    const double dPixels = static_cast<double>(pImage->getWidth()) * pImage->binningFactor();
    return dPixels > 0.0 ? m_dImageFOV / dPixels : 0.0;
}
