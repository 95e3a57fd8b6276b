#pragma once
/// \brief Textbook routines of the mesh toolkit with arrays indexed from 1: the straight-line fit
/// with errors in both coordinates and its helpers, and the Polak-Ribiere minimiser.
///
/// Thin entry points over the templates of the numerical routine layer; the working state of
/// the line fit (`chixy`, `zbrent`) and of the line minimisation (`f1dim`) is kept per thread, so
/// calls on different threads do not meet.

#include "hxmeshvolume_export.h"

#include <cstddef>

namespace IA3D {

/// Fits y = a + b x to x[1..n], y[1..n] with standard deviations sigx[1..n], sigy[1..n].
HXMESHVOLUME_EXPORT void ia3d_fitexy(const double x[], const double y[], std::size_t n, const double sigx[],
                                     const double sigy[], double* a, double* b, double* siga, double* sigb,
                                     double* chi2, double* q);
HXMESHVOLUME_EXPORT void avevar(const double data[], std::size_t n, double* ave, double* var);
/// Chi-square minus the offset at the angle bang, over the data of this thread's last line fit.
HXMESHVOLUME_EXPORT double chixy(double bang);
HXMESHVOLUME_EXPORT void mnbrak(double* ax, double* bx, double* cx, double* fa, double* fb, double* fc,
                                double (*func)(double));
HXMESHVOLUME_EXPORT double brent(double ax, double bx, double cx, double (*f)(double), double tol, double* xmin);
/// A root of `chixy` between x1 and x2 (tolerance 1e-3); 0 without convergence.
HXMESHVOLUME_EXPORT double zbrent(double x1, double x2);
HXMESHVOLUME_EXPORT double gammq(double a, double x);
HXMESHVOLUME_EXPORT double gammln(double x);
/// Minimises func from p[1..n] (replaced by the minimum); *iter is -1 on convergence, otherwise
/// the number of iterations made (at most 200).
HXMESHVOLUME_EXPORT void ia3d_frprmn(double p[], std::size_t n, double ftol, int* iter, double* fret,
                                     double (*func)(double[]), void (*dfunc)(double[], double[]));
/// The function of this thread's running line search at x along its direction.
HXMESHVOLUME_EXPORT double f1dim(double x);

} // namespace IA3D
