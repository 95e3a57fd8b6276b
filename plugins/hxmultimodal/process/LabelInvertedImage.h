#pragma once
/// \brief Labels of the zero regions of an 8-bit mask: every four-connected region of zero pixels
/// gets its own number and the non-zero pixels become 0. The co-registration with the
/// instrument's CT tells the background from enclosed regions by them.

#include "hxcore/roi/IA2D.h"

class CILImage;

/// The int labels of the zero pixels of \a pPixels (\a nWidth × \a nHeight, row-major): each
/// region carries the label its provisional labels resolve to, non-zero pixels 0. Counts and
/// centres of regions are taken from these, since the 8-bit image wraps at 256.
IA2D::matrix<int> labelInvertedMask(const unsigned char* pPixels, long nWidth, long nHeight);

/// Converts \a pImage to 8-bit pixels and replaces each pixel by the low 8 bits of its label from
/// `labelInvertedMask`. Nothing happens for a null or empty image.
void labelInvertedImage(CILImage* pImage);
