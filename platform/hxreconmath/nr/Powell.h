#pragma once
/// \brief Powell's direction-set minimisation in several dimensions.
///
/// `powell` minimises a function of a parameter vector from a starting point along the columns
/// of a direction matrix, replacing the direction of largest decrease by the average direction
/// of each sweep. Each line search brackets with `mnbrak` and refines with `brent` along
/// p + t·direction. A zero direction leaves its parameter where it started. The routine keeps no
/// state of its own, so several threads may minimise at once (each with its own function).

#include "Minimize1D.h"
#include "NRTypes.h"

#include <cmath>

namespace NR {

/// Minimises func along the direction xi from p: p moves to the minimum, xi becomes the step
/// taken, and the function value there is returned. Where the line gives no lower value than
/// the start (a flat direction, a parameter the function does not depend on), p stays.
template <class T, class F>
T linmin(NRVec<T>& p, NRVec<T>& xi, F&& func)
{
    const int n = p.size();
    NRVec<T> xt(n);
    auto f1dim = [&](T t) {
        for (int j = 0; j < n; ++j)
            xt[j] = p[j] + t * xi[j];
        return func(xt);
    };
    const T fstart = f1dim(T(0));
    T ax = T(0), xx = T(1), bx = T(0), fa = T(0), fx = T(0), fb = T(0);
    mnbrak(ax, xx, bx, fa, fx, fb, f1dim);
    T xmin = T(0);
    const T fret = brent(ax, xx, bx, f1dim, T(2.0e-4), xmin);
    if (!(fret < fstart)) {
        for (int j = 0; j < n; ++j)
            xi[j] = T(0);
        return fstart;
    }
    for (int j = 0; j < n; ++j) {
        xi[j] *= xmin;
        p[j] += xi[j];
    }
    return fret;
}

/// Minimises func from p with the directions in the columns of xi to the fractional tolerance
/// ftol: p becomes the minimising parameters, fret the value there and iter the sweeps made (at
/// most 200; the best point so far is kept when they run out).
template <class T, class F>
void powell(NRVec<T>& p, NRMat<T>& xi, T ftol, int& iter, T& fret, F&& func)
{
    const int itmax = 200;
    const T tiny = T(1.0e-25);
    const int n = p.size();
    NRVec<T> pt(n), ptt(n), xit(n);
    fret = func(p);
    for (int j = 0; j < n; ++j)
        pt[j] = p[j];
    for (iter = 0;; ++iter) {
        const T fp = fret;
        int ibig = 0;
        T del = T(0);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                xit[j] = xi[j][i];
            const T fptt = fret;
            fret = linmin(p, xit, func);
            if (fptt - fret > del) {
                del = fptt - fret;
                ibig = i + 1;
            }
        }
        if (T(2) * (fp - fret) <= ftol * (std::fabs(fp) + std::fabs(fret)) + tiny)
            return;
        if (iter + 1 >= itmax)
            return;
        for (int j = 0; j < n; ++j) {
            ptt[j] = T(2) * p[j] - pt[j];
            xit[j] = p[j] - pt[j];
            pt[j] = p[j];
        }
        const T fptt = func(ptt);
        if (fptt < fp) {
            const T d1 = fp - fret - del;
            const T d2 = fp - fptt;
            const T t = T(2) * (fp - T(2) * fret + fptt) * d1 * d1 - del * d2 * d2;
            if (t < T(0) && ibig > 0) {
                fret = linmin(p, xit, func);
                for (int j = 0; j < n; ++j) {
                    xi[j][ibig - 1] = xi[j][n - 1];
                    xi[j][n - 1] = xit[j];
                }
            }
        }
    }
}

} // namespace NR
