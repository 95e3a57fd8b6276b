#pragma once
/// \brief Straight-line fit y = a + b x with errors in both coordinates.
///
/// `fitexy` scales y to the spread of x, starts from the weighted fit of y on x, brackets and
/// minimises chi-square over the angle of the line (`ChiXY`), and finds the standard errors where
/// chi-square has grown by one (`zbrent` on both sides). The working arrays and the intercept of
/// the last chi-square evaluation live in one `ChiXY` per call, so fits may run on several
/// threads at once. Arrays are `NRVec` indexed from 0.

#include "hxreconmath/nr/NRTypes.h"
#include "hxreconmath/nr/Gamma.h"
#include "hxreconmath/nr/Minimize1D.h"

#include <cmath>

namespace NR {

/// Mean and variance (two-pass formula with rounding correction) of n >= 2 values.
template <class T>
void avevar(const NRVec<T>& data, T& ave, T& var)
{
    const int n = data.size();
    ave = T(0);
    for (int j = 0; j < n; ++j)
        ave += data[j];
    ave /= n;
    T ep = T(0);
    var = T(0);
    for (int j = 0; j < n; ++j) {
        const T s = data[j] - ave;
        ep += s;
        var += s * s;
    }
    var = (var - ep * ep / n) / (n - 1);
}

/// Chi-square of the line at a given angle, over scaled data; the intercept of the last call is
/// kept in `aa` and the weights in `ww`.
template <class T>
struct ChiXY {
    NRVec<T> xx, yy, sx, sy, ww;
    T aa = T(0);
    T offs = T(0);

    T operator()(T bang)
    {
        const T big = T(1.0e30);
        const int n = xx.size();
        const T b = std::tan(bang);
        T avex = T(0), avey = T(0), sumw = T(0);
        for (int j = 0; j < n; ++j) {
            T w = (b * sx[j]) * (b * sx[j]) + sy[j] * sy[j];
            w = w < T(1) / big ? big : T(1) / w;
            ww[j] = w;
            sumw += w;
            avex += w * xx[j];
            avey += w * yy[j];
        }
        avex /= sumw;
        avey /= sumw;
        aa = avey - b * avex;
        T ans = -offs;
        for (int j = 0; j < n; ++j) {
            const T r = yy[j] - aa - b * xx[j];
            ans += ww[j] * r * r;
        }
        return ans;
    }
};

/// Slope of the weighted least-squares line through (x, y) with standard deviations sig.
template <class T>
T weightedSlope(const NRVec<T>& x, const NRVec<T>& y, const NRVec<T>& sig)
{
    const int n = x.size();
    T ss = T(0), sx = T(0);
    for (int i = 0; i < n; ++i) {
        const T wt = T(1) / (sig[i] * sig[i]);
        ss += wt;
        sx += x[i] * wt;
    }
    const T sxoss = sx / ss;
    T st2 = T(0), b = T(0);
    for (int i = 0; i < n; ++i) {
        const T t = (x[i] - sxoss) / sig[i];
        st2 += t * t;
        b += t * y[i] / sig[i];
    }
    return b / st2;
}

/// Fits y = a + b x to n points with standard deviations sigx and sigy; siga and sigb are the
/// standard errors (1e30 when chi-square never grows by one), chi2 the chi-square and q its
/// goodness of fit.
/// \a state, when given, receives the working arrays, intercept and offset as the fit leaves them.
template <class T>
void fitexy(const NRVec<T>& x, const NRVec<T>& y, const NRVec<T>& sigx, const NRVec<T>& sigy, T& a, T& b, T& siga,
            T& sigb, T& chi2, T& q, ChiXY<T>* state = nullptr)
{
    const T potn = T(1.571), big = T(1.0e30), pi = T(3.14159265), acc = T(1.0e-3);
    const int n = x.size();
    T dum, varx, vary;
    avevar(x, dum, varx);
    avevar(y, dum, vary);
    const T scale = std::sqrt(varx / vary);
    ChiXY<T> chi;
    chi.xx = NRVec<T>(n);
    chi.yy = NRVec<T>(n);
    chi.sx = NRVec<T>(n);
    chi.sy = NRVec<T>(n);
    chi.ww = NRVec<T>(n);
    for (int j = 0; j < n; ++j) {
        chi.xx[j] = x[j];
        chi.yy[j] = y[j] * scale;
        chi.sx[j] = sigx[j];
        chi.sy[j] = sigy[j] * scale;
        chi.ww[j] = std::sqrt(chi.sx[j] * chi.sx[j] + chi.sy[j] * chi.sy[j]);
    }
    b = weightedSlope(chi.xx, chi.yy, chi.ww);
    T ang[7] = {}, ch[7] = {};
    chi.offs = T(0);
    ang[1] = T(0);
    ang[2] = std::atan(b);
    ang[4] = T(0);
    ang[5] = ang[2];
    ang[6] = potn;
    for (int j = 4; j <= 6; ++j)
        ch[j] = chi(ang[j]);
    auto f = [&chi](T v) { return chi(v); };
    mnbrak(ang[1], ang[2], ang[3], ch[1], ch[2], ch[3], f);
    brent(ang[1], ang[2], ang[3], f, acc, b);
    chi2 = chi(b);
    a = chi.aa;
    q = gammq(T(0.5) * (n - 2), chi2 * T(0.5));
    T r2 = T(0);
    for (int j = 0; j < n; ++j)
        r2 += chi.ww[j];
    r2 = T(1) / r2;
    T bmx = big, bmn = big;
    chi.offs = chi2 + T(1);
    for (int j = 1; j <= 6; ++j) {
        if (ch[j] > chi.offs) {
            T d1 = std::fabs(ang[j] - b);
            while (d1 >= pi)
                d1 -= pi;
            T d2 = pi - d1;
            if (ang[j] < b)
                std::swap(d1, d2);
            if (d1 < bmx)
                bmx = d1;
            if (d2 < bmn)
                bmn = d2;
        }
    }
    if (bmx < big) {
        bmx = zbrent(f, b, b + bmx, acc) - b;
        const T amx = chi.aa - a;
        bmn = zbrent(f, b, b - bmn, acc) - b;
        const T amn = chi.aa - a;
        sigb = std::sqrt(T(0.5) * (bmx * bmx + bmn * bmn)) / (scale * std::cos(b) * std::cos(b));
        siga = std::sqrt(T(0.5) * (amx * amx + amn * amn) + r2) / scale;
    } else {
        sigb = siga = big;
    }
    a /= scale;
    b = std::tan(b) / scale;
    if (state)
        *state = chi;
}

} // namespace NR
