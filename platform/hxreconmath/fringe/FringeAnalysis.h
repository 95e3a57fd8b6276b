#pragma once
/// \brief Fringe analysis of structured-light images: the wrapped phase of a fringe pattern by
/// Fourier-transform profilometry (`ftp`, `ftp_3D`) and quality-guided phase unwrapping
/// (`slquality`).
///
/// Images are row-major arrays of width x height doubles. The fringes run across the columns:
/// along each row the pattern is a carrier of f x S cycles per pixel, f the fringe frequency in
/// cycles per millimetre and S = field of view / CCD pixels x binning the pixel size in
/// millimetres. Profilometry keeps the first-order lobe of every row's spectrum around the
/// carrier and takes the angle of the inverse transform. Unwrapping grows the unwrapped region
/// from the mask pixel nearest the image centre, always taking next the frontier pixel whose
/// phase derivatives vary least in a k x k window ("min_var"); pixels outside the mask are 0.
///
/// A worker can be stopped between rows and between unwrapping steps: `setStopFlag` names an
/// atomic flag for the calling thread, and a routine that finds it set returns its stop status.

#include "hxreconmath_export.h"

#include <atomic>

namespace FringeAnalysis {

/// Status of a routine that found the calling thread's stop flag set.
constexpr int kStopped = 46;

/// The flag the routines of the calling thread poll; null (the default) never stops.
HXRECONMATH_EXPORT void setStopFlag(const std::atomic<bool>* pFlag);

/// The seed of the unwrapping: the pixel with mask byte 1 nearest the image centre (the first in
/// row order among equally near ones); -1 when the mask holds none.
HXRECONMATH_EXPORT long long unwrapSeed(const unsigned char* pMask, long long nWidth, long long nHeight);

/// The carrier band of a row of \a nWidth samples: the first-order lobe from 0.05 to 1.95 times
/// the carrier \a dCycles (cycles per pixel), in frequency bins: all of the lobe short of the
/// zero order and the second harmonic. \a nFlag becomes 1 when
/// the lower limit fell below one bin (the default high-pass limit of one bin is used), 2 when
/// the upper limit passed the Nyquist bin (the default low-pass limit is used), else 0.
HXRECONMATH_EXPORT void carrierBand(double dCycles, long long nWidth, long long& nLow, long long& nHigh, int& nFlag);

} // namespace FringeAnalysis

/// The wrapped phase (-pi to pi) of every pixel of \a pIn into \a pOut. \a dFrequency, \a dFov,
/// \a dCcdPixels and \a dBinning give the carrier; \a pStatus (two ints) returns the band flag of
/// carrierBand in its first element. 0 on success, 19 for a carrier that is not finite and
/// positive or an empty image, 34 without memory, FringeAnalysis::kStopped when stopped.
HXRECONMATH_EXPORT int ftp(double dFrequency, double dFov, double dCcdPixels, double dBinning, double dUnused,
                           const double* pIn, double* pOut, int nUnused1, int nUnused2, int nUnused3, int nOne,
                           long long nWidth, long long nHeight, int nUnused4, int* pStatus);
/// The same analysis for the views of a multi-view system.
HXRECONMATH_EXPORT int ftp_3D(double dFrequency, double dFov, double dCcdPixels, double dBinning, double dUnused,
                              const double* pIn, double* pOut, int nUnused1, int nUnused2, int nUnused3, int nOne,
                              long long nWidth, long long nHeight, int nUnused4, int* pStatus);

/// Quality-guided unwrapping of \a pPhase inside \a pMask (byte 1 inside). \a pszMode must be
/// "min_var"; \a nAverageSize is the window size k (made odd, at least 1). With \a pQuality the
/// phase-derivative variance of every pixel is written there (lower is better). Returns a new
/// array of width x height unwrapped phases (release with free), or null for bad arguments, no
/// memory, a mask without pixels or a stop request.
HXRECONMATH_EXPORT double* slquality(const double* pPhase, long long nWidth, long long nHeight, const char* pszMode,
                                     unsigned char* pMask, int nAverageSize, int nOne, double* pQuality);
