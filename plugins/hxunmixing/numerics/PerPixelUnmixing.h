#pragma once
/// \brief Unmixing with known reference spectra, pixel by pixel, and two time-text helpers.
///
/// `DirectUnmixing` solves C·R = D in the least-squares sense for all pixels at once and replaces
/// the rows that came out with a negative entry by their non-negative least-squares solution.
/// `SimplexUnmixing` and `SimplexSpectrumMath` solve, per spectrum, the linear programme that
/// maximises the total signal of a non-negative combination of the references staying at or below
/// the spectrum; `SpectrumSubtraction` gives the residual of such a fit. D has one row per pixel and
/// one column per channel, R one row per reference spectrum, C one row per pixel and one column per
/// reference. The functions keep no state; the optional stop flag is read between blocks of pixels.

#include "numerics/VtntTypes.h"

#include <QString>

#include <atomic>
#include <vector>

/// Fills \a C (pixels × spectra); returns 0. Throws the int −1 when the channel counts differ or D
/// has fewer rows than R, −2 when the least-squares solution is empty. With \a pStop set during
/// the run the function returns 0 early and C is incomplete.
int DirectUnmixing(VTNT::Matrix<double>& D, VTNT::Matrix<double>& R, VTNT::Matrix<double>& C,
                   const std::atomic<bool>* pStop = nullptr);

/// 0 success (C filled, rows without a solution 0); 1 when the channel counts differ or there are
/// fewer pixels than spectra.
int SimplexUnmixing(VTNT::Matrix<double>& D, VTNT::Matrix<double>& R, VTNT::Matrix<double>& C,
                    const std::atomic<bool>* pStop = nullptr);

/// 0 success; 2 when the spectrum length differs from R's channel count; the simplex case code
/// when it is not 0; 3 when the simplex routine throws.
int SimplexSpectrumMath(const VTNT::Vector<double>& vSpectrum, const VTNT::Matrix<double>& R,
                        VTNT::Vector<double>& vResidual, VTNT::Vector<double>& vCoefficients, double dOffset);

/// The spectrum minus Σ coefficient i × R row i, negative values set to 0. False when the sizes
/// do not fit.
bool SpectrumSubtraction(const VTNT::Vector<double>& vSpectrum, const VTNT::Matrix<double>& R,
                         const VTNT::Vector<double>& vCoefficients, VTNT::Vector<double>& vResidual);

/// Whole seconds (0 when the text is no integer) as a time of day "hh:mm:ss", wrapping at 24 h.
QString toTimeFormat(const QString& strSeconds);
/// A time of day "hh:mm:ss" as seconds since midnight; "0" when the text is no valid time.
QString toSeconds(const QString& strTime);

namespace hxunmix {

/// Working arrays of the non-negative least-squares routine for an m × n problem, allocated once
/// per call of a per-pixel loop and reused for every pixel.
struct NnlsWork {
    std::vector<double> a, b, x, w, zz;
    std::vector<int> index;
    void size(int m, int n);
};

/// For every row i of \a C (pixels × k) with a negative entry: row i becomes the non-negative
/// least-squares solution x of Rᵀ·x = row i of \a D (R k × channels, D pixels × channels). Rows
/// without a negative entry keep their values. False when \a pStop ended the loop early.
bool nnlsRows(const VTNT::Matrix<double>& R, const VTNT::Matrix<double>& D, VTNT::Matrix<double>& C,
              const std::atomic<bool>* pStop);

/// \a A's transpose, the same values as A.Transpose() gives, written by the worker threads in
/// blocks of A's rows (a concentration matrix of 10⁶ pixels is 24 MB of fresh memory).
VTNT::Matrix<double> transposed(const VTNT::Matrix<double>& A);

/// For every column q of \a X (k × columns) with a negative entry: column q becomes the
/// non-negative least-squares solution x of A·x = column q of \a B (A rows × k, B rows × columns).
bool nnlsColumns(const VTNT::Matrix<double>& A, const VTNT::Matrix<double>& B, VTNT::Matrix<double>& X,
                 const std::atomic<bool>* pStop);

} // namespace hxunmix
