#pragma once
/// \brief One-dimensional bracketing, Brent minimisation and Brent root finding.
///
/// `mnbrak` brackets a minimum from two starting abscissae (golden ratio 1.618034, parabolic steps
/// of at most 100 intervals); `brent` refines a bracket by parabolic interpolation and golden
/// sections (at most 100 iterations, keeping its best point when they run out); `zbrent` finds
/// a root of a function between two abscissae (at most 100 iterations, 0 when they run out; the
/// bracket is not checked). The function is any callable taking and returning T; the routines
/// keep no state of their own, so they may run on several threads at once.

#include <algorithm>
#include <cmath>
#include <utility>

namespace NR {

namespace detail {
template <class T>
T sign(T a, T b)
{
    return b >= T(0) ? std::fabs(a) : -std::fabs(a);
}
} // namespace detail

/// Brackets a minimum: on return bx lies between ax and cx and f(bx) is below f(ax) and f(cx).
template <class T, class F>
void mnbrak(T& ax, T& bx, T& cx, T& fa, T& fb, T& fc, F&& func)
{
    const T gold = T(1.618034);
    const T glimit = T(100.0);
    const T tiny = T(1.0e-20);
    fa = func(ax);
    fb = func(bx);
    if (fb > fa) {
        std::swap(ax, bx);
        std::swap(fb, fa);
    }
    cx = bx + gold * (bx - ax);
    fc = func(cx);
    // The expansion ends at the latest when the abscissae overflow; the cap only guards against a
    // function that keeps every comparison true for ever.
    for (int guard = 0; fb > fc && guard < 100000; ++guard) {
        const T r = (bx - ax) * (fb - fc);
        const T q = (bx - cx) * (fb - fa);
        T u = bx - ((bx - cx) * q - (bx - ax) * r) / (T(2) * detail::sign(std::max(std::fabs(q - r), tiny), q - r));
        const T ulim = bx + glimit * (cx - bx);
        T fu;
        if ((bx - u) * (u - cx) > T(0)) {
            fu = func(u);
            if (fu < fc) {
                ax = bx;
                bx = u;
                fa = fb;
                fb = fu;
                return;
            }
            if (fu > fb) {
                cx = u;
                fc = fu;
                return;
            }
            u = cx + gold * (cx - bx);
            fu = func(u);
        } else if ((cx - u) * (u - ulim) > T(0)) {
            fu = func(u);
            if (fu < fc) {
                bx = cx;
                cx = u;
                u = cx + gold * (cx - bx);
                fb = fc;
                fc = fu;
                fu = func(u);
            }
        } else if ((u - ulim) * (ulim - cx) >= T(0)) {
            u = ulim;
            fu = func(u);
        } else {
            u = cx + gold * (cx - bx);
            fu = func(u);
        }
        ax = bx;
        bx = cx;
        cx = u;
        fa = fb;
        fb = fc;
        fc = fu;
    }
}

/// The minimum value of func in the bracket (ax, bx, cx) to the fractional tolerance tol; its
/// abscissa goes to xmin.
template <class T, class F>
T brent(T ax, T bx, T cx, F&& func, T tol, T& xmin)
{
    const int itmax = 100;
    const T cgold = T(0.381966);
    const T zeps = T(1.0e-10);
    T a = std::min(ax, cx);
    T b = std::max(ax, cx);
    T d = T(0);
    T e = T(0);
    T x = bx, w = bx, v = bx;
    T fx = func(x);
    T fw = fx, fv = fx;
    for (int iter = 1; iter <= itmax; ++iter) {
        const T xm = T(0.5) * (a + b);
        const T tol1 = tol * std::fabs(x) + zeps;
        const T tol2 = T(2) * tol1;
        if (std::fabs(x - xm) <= (tol2 - T(0.5) * (b - a))) {
            xmin = x;
            return fx;
        }
        if (std::fabs(e) > tol1) {
            const T r = (x - w) * (fx - fv);
            T q = (x - v) * (fx - fw);
            T p = (x - v) * q - (x - w) * r;
            q = T(2) * (q - r);
            if (q > T(0))
                p = -p;
            q = std::fabs(q);
            const T etemp = e;
            e = d;
            if (std::fabs(p) >= std::fabs(T(0.5) * q * etemp) || p <= q * (a - x) || p >= q * (b - x)) {
                e = x >= xm ? a - x : b - x;
                d = cgold * e;
            } else {
                d = p / q;
                const T u = x + d;
                if (u - a < tol2 || b - u < tol2)
                    d = detail::sign(tol1, xm - x);
            }
        } else {
            e = x >= xm ? a - x : b - x;
            d = cgold * e;
        }
        const T u = std::fabs(d) >= tol1 ? x + d : x + detail::sign(tol1, d);
        const T fu = func(u);
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            w = x;
            x = u;
            fv = fw;
            fw = fx;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                w = u;
                fv = fw;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    xmin = x;
    return fx;
}

/// A root of func between x1 and x2 to the tolerance 6e-7 |b| + tol / 2; 0 after 100 iterations.
template <class T, class F>
T zbrent(F&& func, T x1, T x2, T tol)
{
    const int itmax = 100;
    const T eps = T(3.0e-7);
    T a = x1, b = x2, c = x2, d = T(0), e = T(0);
    T fa = func(a), fb = func(b);
    T fc = fb;
    for (int iter = 1; iter <= itmax; ++iter) {
        if ((fb > T(0) && fc > T(0)) || (fb < T(0) && fc < T(0))) {
            c = a;
            fc = fa;
            e = d = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const T tol1 = T(2) * eps * std::fabs(b) + T(0.5) * tol;
        const T xm = T(0.5) * (c - b);
        if (std::fabs(xm) <= tol1 || fb == T(0))
            return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const T s = fb / fa;
            T p, q;
            if (a == c) {
                p = T(2) * xm * s;
                q = T(1) - s;
            } else {
                q = fa / fc;
                const T r = fb / fc;
                p = s * (T(2) * xm * q * (q - r) - (b - a) * (r - T(1)));
                q = (q - T(1)) * (r - T(1)) * (s - T(1));
            }
            if (p > T(0))
                q = -q;
            p = std::fabs(p);
            const T min1 = T(3) * xm * q - std::fabs(tol1 * q);
            const T min2 = std::fabs(e * q);
            if (T(2) * p < std::min(min1, min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        if (std::fabs(d) > tol1)
            b += d;
        else
            b += detail::sign(tol1, xm);
        fb = func(b);
    }
    return T(0);
}

} // namespace NR
