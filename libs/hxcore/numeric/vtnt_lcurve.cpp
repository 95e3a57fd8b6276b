// L-curve choice of the Tikhonov regularisation parameter.
//
// The curve of the solution norm η(λ) against the residual norm ρ(λ) is sampled at 200 values of
// λ spread geometrically over the singular values of A; the curvature of (log ρ, log η) at each
// sample comes from `lcfun`, and the corner is the sample, seen from the small-λ end, whose
// curvature lies more than one spread below the mean.
//
// Singular values at or below the numerical rank's tolerance (max(M, N) · ε · s_1) carry no
// information: their filter factors are 0 for every λ > 0, so they add nothing to η and their
// whole component β_k to ρ. They are left out of the sampling range and of the sums, and their
// components enter ρ as a constant, instead of turning ξ, λ and the curvature into infinities.

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt_lapack_p.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VTNT {

namespace {

constexpr int kSamples = 200;

double sumOfSquares(const double* v, Subscript n)
{
    double total = 0;
    for (Subscript k = 0; k < n; ++k)
        total += v[k] * v[k];
    return total;
}

// The corner rule on the curvature samples g: two passes over a spread taken from the current
// choice onward, sums and spreads in single precision.
Subscript chooseCorner(const Vector<double>& g)
{
    const Subscript n = g.dim();
    float sum = 0.0f;
    for (Subscript j = 0; j < n; ++j)
        sum = static_cast<float>(sum + g[j]);
    const float mean = sum / static_cast<float>(n);

    Subscript idx = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const Subscript dof = n - idx - 1;
        if (dof <= 0)
            break; // a spread over one sample is undefined: the choice stays
        float acc = 0.0f;
        for (Subscript j = idx; j < n; ++j)
            acc = static_cast<float>(acc + (g[j] - mean) * (g[j] - mean));
        const float sd = std::sqrt(acc / static_cast<float>(dof));
        for (Subscript k = n - 1; k > idx; --k) {
            const float d = static_cast<float>(g[k] - mean);
            if (d < 0.0f && std::fabs(d) > sd) {
                idx = k;
                break;
            }
        }
    }
    return idx;
}

} // namespace

Vector<double> lcfun(Vector<double>& lambda, Vector<double>& s, Vector<double>& beta,
                     Vector<double>& xi, Vector<double>& eta, Vector<double>& rho)
{
    const Subscript p = s.dim();
    const Subscript samples = lambda.dim();
    detail::require(beta.dim() == p && xi.dim() == p, "beta and xi have one value per singular value");
    detail::require(eta.dim() == samples && rho.dim() == samples,
                    "eta and rho have one value per sample");

    Vector<double> g(samples);
    for (Subscript i = 0; i < samples; ++i) {
        const double l = lambda[i];
        double phi = 0, dphi = 0, psi = 0, dpsi = 0;
        for (Subscript k = 0; k < p; ++k) {
            const double s2 = s[k] * s[k];
            const double f = s2 / (s2 + l * l);
            const double c = 1.0 - f;
            const double f1 = -2.0 * f * c / l;
            const double f2 = f1 * (4.0 * f - 3.0) / l;
            const double xi2 = xi[k] * xi[k];
            const double beta2 = beta[k] * beta[k];
            phi += f * f1 * xi2;
            dphi += (f1 * f1 + f * f2) * xi2;
            psi += c * f1 * beta2;
            dpsi += (c * f2 - f1 * f1) * beta2;
        }
        const double e = eta[i];
        const double r = rho[i];
        const double deta = phi / e;
        const double drho = -psi / r;
        const double ddeta = dphi / e - deta * (deta / e);
        const double ddrho = -dpsi / r - drho * (drho / r);
        const double a = deta / e;
        const double cc = drho / r;
        const double da = ddeta / e - a * a;
        const double dc = ddrho / r - cc * cc;
        g[i] = -(cc * da - dc * a) / std::pow(cc * cc + a * a, 1.5);
    }
    return g;
}

double l_curve(const Matrix<double>& A, Vector<double>& b, float* sMax)
{
    const Subscript M = A.num_rows();
    const Subscript N = A.num_cols();
    int m = 0;
    try {
        if (M < 1 || N < 1 || b.dim() != M)
            throw M_Exception("size mismatch");
        m = lapack::toInt(M);
        lapack::toInt(N);
    } catch (const M_Exception& e) {
        e.display();
        return 0;
    }

    // Decompose Aᵀ: the rows of its Vt are the left singular vectors u_1 … u_M of A.
    Matrix<double> At = A.Transpose();
    MKLSVD decomposition(At);
    if (!decomposition.svd())
        return 0;
    const Subscript p = std::min(M, N);
    const Vector<double>& sv = decomposition.s;
    const double s1 = *std::max_element(sv.data(), sv.data() + p);
    if (sMax)
        *sMax = static_cast<float>(s1);

    // β = Uᵀ·b over the first min(M, N) left singular vectors (all N of them when M >= N); Vt's
    // block seen column by column holds u_k as column k.
    const int k = static_cast<int>(p);
    Vector<double> beta(p);
    const char trans = 'T';
    const char noTrans = 'N';
    const double one = 1.0;
    const double zero = 0.0;
    const double minusOne = -1.0;
    const int inc = 1;
    dgemv_(&trans, &m, &k, &one, decomposition.Vt.data(), &m, b.data(), &inc, &zero, beta.data(),
           &inc, 1);
    // The residual b − Σ β_k·u_k, in b's own storage.
    dgemv_(&noTrans, &m, &k, &minusOne, decomposition.Vt.data(), &m, beta.data(), &inc, &one,
           b.data(), &inc, 1);

    const double beta2 = sumOfSquares(b.data(), M) - sumOfSquares(beta.data(), p);

    // Numerical rank: the singular values that carry information.
    const double tolerance =
        static_cast<double>(std::max(M, N)) * std::numeric_limits<double>::epsilon() * s1;
    Subscript rank = 0;
    while (rank < p && sv[rank] > tolerance)
        ++rank;
    if (rank == 0)
        return 0;
    const double nullResidual = sumOfSquares(beta.data() + rank, p - rank);

    Vector<double> s(rank);
    Vector<double> betaR(rank);
    Vector<double> xi(rank);
    for (Subscript j = 0; j < rank; ++j) {
        s[j] = sv[j];
        betaR[j] = beta[j];
        xi[j] = beta[j] / sv[j];
    }

    Vector<double> lambda(kSamples);
    lambda[kSamples - 1] = s[rank - 1];
    const double ratio = std::pow(s[0] / s[rank - 1], 1.01 / (kSamples - 1));
    for (int i = kSamples - 2; i >= 0; --i)
        lambda[i] = ratio * lambda[i + 1];

    Vector<double> eta(kSamples);
    Vector<double> rho(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const double l2 = lambda[i] * lambda[i];
        double etaSq = 0;
        double rhoSq = 0;
        for (Subscript j = 0; j < rank; ++j) {
            const double s2 = s[j] * s[j];
            const double f = s2 / (s2 + l2);
            etaSq += (f * xi[j]) * (f * xi[j]);
            rhoSq += ((1.0 - f) * betaR[j]) * ((1.0 - f) * betaR[j]);
        }
        eta[i] = std::sqrt(etaSq);
        rho[i] = std::sqrt(rhoSq);
    }
    if (beta2 > 0 && M > N) {
        for (int i = 0; i < kSamples; ++i)
            rho[i] = std::sqrt(rho[i] * rho[i] + beta2);
    }
    if (nullResidual > 0) {
        for (int i = 0; i < kSamples; ++i)
            rho[i] = std::sqrt(rho[i] * rho[i] + nullResidual);
    }

    const Vector<double> g = lcfun(lambda, s, betaR, xi, eta, rho);
    return lambda[chooseCorner(g)];
}

} // namespace VTNT
