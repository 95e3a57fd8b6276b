#pragma once
/// \brief Heights from the unwrapped phases of a structured-light view (`ComputeHeight`).
///
/// Stateless operations on caller-owned row-major arrays: the equation-line and projection
/// height models, the fringe frequency at the image centre and the region of a height map grown
/// from its centre. All lengths are millimetres. The lateral distance of column x from the centre
/// column c is t(x) = (c - x) x S with the pixel size S = F / N x b. Empty inputs raise the int -1.

namespace ComputeHeight {

/// out(i) = dphi(i) q / (2 pi p r - dphi(i)) for i < n.
void computeHeight(const double* pFirst, const double* pSecond, double* pOut, int n, double p, double q, double r);

/// The projection model; nothing for W x H <= 0.
void computeHeight_projection(const double* pFirst, const double* pSecond, double* pOut, int nWidth, int nHeight,
                              int nCentreX, double dFov, double dCcdPixels, double dBinning, double dFrequency,
                              double dStage, double dSeparation, double dBigL, double dE);

/// The equation-line model with the phase offset that puts the element \a nReference at exactly
/// \a dHref. Throws -1 for W x H = 0 or a reference outside the maps.
void computeHeight_eqline(const double* pFirst, const double* pSecond, double* pOut, int nWidth, int nHeight,
                          int nCentreX, double dFov, double dCcdPixels, double dBinning, double dFrequency,
                          double dStage, double dSeparation, double dBigL, double dE, double dHref, int nReference);

/// Keeps the heights of the region grown from the centre pixel through 4-neighbours with mask
/// byte 1 whose heights differ by at most 1; the others become height x 0. \a pDims = (rows,
/// columns). Throws -1 for zero rows or columns.
void regiongrowheight(double* pHeights, const unsigned char* pMask, const int* pDims);

/// The fringe frequency in cycles per millimetre from the band of 2 x (0.1 W) columns around
/// (cx, cy); not a number with fewer than two downward crossings. Throws -1 for W < 10.
float freqCenterFov(const float* pImage, int nWidth, int nHeight, int cx, int cy, float fFov, float fCcdPixels,
                    float fBinning);

/// Element W x X + Y of the transposed maps: the acquired pixel (X, Y) after the images were
/// rotated left and flipped, W being the width of the transposed maps.
int referenceIndex(int nTransposedWidth, double dAcquiredX, double dAcquiredY);

} // namespace ComputeHeight
