/*
 * Numbers the zero regions of an 8-bit mask by handing IA2D::label an inverted copy, then writes
 * the labels back over the image's own pixels.
 */
#include "process/LabelInvertedImage.h"

#include "hximage/CILImage.h"

IA2D::matrix<int> labelInvertedMask(const unsigned char* pPixels, long nWidth, long nHeight)
{
    if (!pPixels || nWidth <= 0 || nHeight <= 0)
        return IA2D::matrix<int>();
    const std::size_t nW = std::size_t(nWidth), nH = std::size_t(nHeight);
    IA2D::matrix<int> oInput(nW, nH, 0);
    for (std::size_t n = 0; n < nW * nH; ++n)
        oInput.data[n] = pPixels[n] == 0 ? 1 : 0;
    IA2D::matrix<int> oLabels(nW, nH, 0);
    IA2D::label(oInput, oLabels, true);
    return oLabels;
}

void labelInvertedImage(CILImage* pImage)
{
    if (!pImage || pImage->getWidth() <= 0 || pImage->getHeight() <= 0)
        return;
    // Conversion has to precede get_data(), because the labelling reads one byte per pixel; if it
    // fails, no labelling takes place.
    if (pImage->getDataType() != HXS_DT_UINT8 && !pImage->ChangeType(HXS_DT_UINT8))
        return;
    auto* pPixels = static_cast<unsigned char*>(pImage->get_data());
    const IA2D::matrix<int> oLabels = labelInvertedMask(pPixels, pImage->getWidth(), pImage->getHeight());
    // Label 257 is stored as 1, and label 256 as 0, the value non-zero input pixels also get.
    for (std::size_t n = 0; n < oLabels.data.size(); ++n)
        pPixels[n] = static_cast<unsigned char>(oLabels.data[n] & 0xFF);
}
