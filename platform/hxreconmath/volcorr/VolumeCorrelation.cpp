/*
 * Compares or blends two equally shaped volumes voxel by voxel into a new volume. Elements are
 * addressed as [k][i][j], where k runs over dim3, i over dim1 and j over dim2, and the loops keep
 * that order. The correlation gathers plain sums over a small window around each voxel and derives
 * both spreads and the covariance from them.
 */
#include "hxreconmath/volcorr/VolumeCorrelation.h"

#include <algorithm>
#include <cmath>

namespace VTNT {

namespace {

// Two volumes without slices do not match either, so they take the same early exit as unequal
// ones.
bool sameShape(const Volume<float>& a, const Volume<float>& b)
{
    return a.dim1() == b.dim1() && a.dim2() == b.dim2() && a.dim3() == b.dim3() && a.dim3() > 0;
}

} // namespace

Volume<float> correlateVolumes(Volume<float>& a, Volume<float>& b)
{
    if (!sameShape(a, b))
        return Volume<float>();
    const Subscript n1 = a.dim1(), n2 = a.dim2(), n3 = a.dim3();
    Volume<float> out(n1, n2, n3);
    for (Subscript k = 0; k < n3; ++k) {
        for (Subscript i = 0; i < n1; ++i) {
            for (Subscript j = 0; j < n2; ++j) {
                // Kept in double because the spreads below are small differences of large sums.
                double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
                int n = 0;
                // The limits clip the window, so n is 27 inside but only 8 in a corner of a volume
                // with at least two voxels each way.
                for (Subscript kk = std::max<Subscript>(0, k - 1); kk <= std::min<Subscript>(n3 - 1, k + 1); ++kk) {
                    for (Subscript ii = std::max<Subscript>(0, i - 1); ii <= std::min<Subscript>(n1 - 1, i + 1); ++ii) {
                        for (Subscript jj = std::max<Subscript>(0, j - 1); jj <= std::min<Subscript>(n2 - 1, j + 1); ++jj) {
                            const double x = a[kk][ii][jj], y = b[kk][ii][jj];
                            sa += x;
                            sb += y;
                            saa += x * x;
                            sbb += y * y;
                            sab += x * y;
                            ++n;
                        }
                    }
                }
                // These are n times the variances, and the factor cancels in r: the values 1, 2, 3
                // give 14 - 36 / 3 = 2.
                const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
                const double cov = sab - sa * sb / n;
                // Rounding can leave a constant window with a tiny positive spread.
                const double scale = std::max(1e-300, saa + sbb);
                float r = 0.0f;
                // The limit comes from the squares of both volumes together, so each spread is
                // judged against the larger signal. NaN fails the test and leaves r at 0.
                if (va > 1e-12 * scale && vb > 1e-12 * scale)
                    r = float(std::max(-1.0, std::min(1.0, cov / std::sqrt(va * vb))));
                out[k][i][j] = r;
            }
        }
    }
    return out;
}

Volume<float> dotCorrVolumes(Volume<float>& average, Volume<float>& next, float /*threshold*/)
{
    if (!sameShape(average, next))
        return Volume<float>();
    // The inputs stay unchanged. Folding repeatedly gives the newest volume half the weight:
    // starting at 0, two volumes of 1 lead to 0.5 and then 0.75.
    Volume<float> out(average.dim1(), average.dim2(), average.dim3());
    for (Subscript k = 0; k < average.dim3(); ++k)
        for (Subscript i = 0; i < average.dim1(); ++i)
            for (Subscript j = 0; j < average.dim2(); ++j)
                out[k][i][j] = 0.5f * (average[k][i][j] + next[k][i][j]);
    return out;
}

} // namespace VTNT
