#include "hxreconmath/nr/simplx.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace NR {

namespace {

constexpr double kEps = 1.0e-14;

// Exchanges the basic variable of row ip with the non-basic variable of column kp.
void pivot(NRMat<double>& a, int nRows, int nCols, int ip, int kp)
{
    const double piv = 1.0 / a[ip][kp];
    for (int ii = 0; ii < nRows; ++ii) {
        if (ii == ip)
            continue;
        const double factor = a[ii][kp] * piv;
        if (factor == 0.0)
            continue;
        for (int kk = 0; kk < nCols; ++kk) {
            if (kk != kp)
                a[ii][kk] -= a[ip][kk] * factor;
        }
    }
    for (int kk = 0; kk < nCols; ++kk) {
        if (kk != kp)
            a[ip][kk] *= -piv;
    }
    for (int ii = 0; ii < nRows; ++ii) {
        if (ii != ip)
            a[ii][kp] *= piv;
    }
    a[ip][kp] = piv;
}

} // namespace

void simplx(NRMat<double>& a, const int m1, const int m2, const int m3, int& icase, NRVec<int>& izrov,
            NRVec<int>& iposv)
{
    const int m = m1 + m2 + m3;
    const int n = a.ncols() - 1;
    if (m2 != 0 || m3 != 0 || m1 < 0 || n < 1 || a.nrows() < m + 2 || izrov.size() < n || iposv.size() < m)
        throw std::invalid_argument("Bad input tableau in simplx");
    for (int i = 1; i <= m; ++i) {
        if (a[i][0] < 0.0)
            throw std::invalid_argument("Bad input tableau in simplx");
    }
    for (int k = 0; k < n; ++k)
        izrov[k] = k;
    for (int i = 0; i < m; ++i)
        iposv[i] = n + i;

    const int nRows = m + 1;
    const int nCols = n + 1;
    // Bland's rule bounds the number of pivots; the cap only guards against rounding loops.
    const long maxPivots = 50L * (m + n + 1) + 1000;
    for (long step = 0; step < maxPivots; ++step) {
        // Entering variable: the smallest variable number with a positive objective coefficient.
        int kp = -1;
        for (int k = 1; k <= n; ++k) {
            if (a[0][k] > kEps && (kp < 0 || izrov[k - 1] < izrov[kp - 1]))
                kp = k;
        }
        if (kp < 0) {
            icase = 0;
            return;
        }
        // Leaving variable: the smallest ratio, ties to the smallest variable number.
        int ip = -1;
        double best = std::numeric_limits<double>::max();
        for (int i = 1; i <= m; ++i) {
            if (a[i][kp] < -kEps) {
                const double ratio = -a[i][0] / a[i][kp];
                if (ip < 0 || ratio < best - kEps) {
                    best = ratio;
                    ip = i;
                } else if (ratio <= best + kEps && iposv[i - 1] < iposv[ip - 1]) {
                    best = std::min(best, ratio);
                    ip = i;
                }
            }
        }
        if (ip < 0) {
            icase = 1;
            return;
        }
        pivot(a, nRows, nCols, ip, kp);
        std::swap(izrov[kp - 1], iposv[ip - 1]);
    }
    icase = -1;
}

} // namespace NR
