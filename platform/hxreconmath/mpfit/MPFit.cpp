/*
 * Fits parameters within bounds by damped least squares, the Levenberg–Marquardt method. mpfit_run
 * clamps the start values, evaluates the residuals and then iterates: finite differences give the
 * Jacobian, from which the normal matrix and gradient are built, and a damped system solved by
 * LAPACK proposes a step. A step that lowers the sum of squares is kept and the damping relaxed;
 * otherwise the damping grows and the same Jacobian is tried again. User function calls go through
 * Engine, which counts them and supplies the difference steps.
 */
#include "hxreconmath/mpfit/MPFit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

extern "C" {
void dposv_(const char* uplo, const int* n, const int* nrhs, double* a, const int* lda, double* b, const int* ldb,
            int* info, std::size_t uploLength);
}

namespace VTNT {

// Gives 0 when no rule is broken. The first two checks assign their code, while the later ones OR
// theirs in, so codes can combine: a value below its lower bound with side 5 gives 6 | 8 = 14.
int MPFIT_PARINFO::CheckRules() const
{
    int code = 0;
    if (limited_lower && value < lower)
        code = 6;
    if (limited_upper && value > upper)
        code = 7;
    if (limited_lower && limited_upper && lower > upper)
        code |= 11;
    if (side != -1 && side != 0 && side != 1 && side != 2)
        code |= 8;
    return code;
}

namespace {

// The upper bound is applied last and therefore wins if the bounds are crossed.
double clampTo(const MPFIT_PARINFO& p, double v)
{
    if (p.limited_lower && v < p.lower)
        v = p.lower;
    if (p.limited_upper && v > p.upper)
        v = p.upper;
    return v;
}

bool allFinite(const std::vector<double>& v)
{
    for (double d : v)
        if (!std::isfinite(d))
            return false;
    return true;
}

double sumOfSquares(const std::vector<double>& v)
{
    double s = 0.0;
    for (double d : v)
        s += d * d;
    return s;
}

// Holds references only, so the parameter records, the callback and the result must outlive it.
struct Engine {
    const std::vector<MPFIT_PARINFO>& pars;
    const MPFIT_RESIDUALS& fn;
    MPFIT_RESULT& result;

    int eval(const std::vector<double>& x, std::vector<double>& r)
    {
        ++result.nfev;
        return fn(x, r);
    }

    // Step of parameter i at x: the record's step, or a relative one, times the current scale.
    double scale = 1.0;
    double stepOf(std::size_t i, double x) const
    {
        // The scale shrinks only a step given in the record. The fallback follows the size of x,
        // about 1.5e-6 at x = 100, and uses about 1.5e-8 at x = 0, where a relative step would
        // vanish.
        if (pars[i].step > 0.0f)
            return pars[i].step * scale;
        const double h = std::sqrt(std::numeric_limits<double>::epsilon()) * std::fabs(x);
        return h > 0.0 ? h : std::sqrt(std::numeric_limits<double>::epsilon());
    }
};

} // namespace

int mpfit_run(const std::vector<MPFIT_PARINFO>& pars, const MPFIT_RESIDUALS& fn, const MPFIT_CONFIG& cfg,
              MPFIT_RESULT& result)
{
    result = MPFIT_RESULT();
    const std::size_t npar = pars.size();
    std::vector<double> x(npar);
    for (std::size_t i = 0; i < npar; ++i)
        x[i] = clampTo(pars[i], pars[i].value);
    // Stored before the first evaluation, so a callback that fails at once still leaves the
    // clamped start values in the result.
    result.params = x;
    Engine engine{pars, fn, result};

    std::vector<double> f;
    if (engine.eval(x, f) != 0)
        return result.status = MP_ERR_FUNC;
    // The first call fixes the residual count; a later call that returns another length is treated
    // as a failure.
    const std::size_t m = f.size();
    std::vector<std::size_t> freeIdx;
    // Equal bounds leave no room to move, so such a parameter counts as fixed.
    for (std::size_t i = 0; i < npar; ++i)
        if (!pars[i].fixed && !(pars[i].limited_lower && pars[i].limited_upper && pars[i].lower == pars[i].upper))
            freeIdx.push_back(i);
    if (!allFinite(f)) {
        result.orignorm = result.bestnorm = std::numeric_limits<double>::infinity();
        return result.status = MP_ERR_NAN;
    }
    double fnorm = sumOfSquares(f);
    result.orignorm = result.bestnorm = fnorm;
    // Comes after the norms are set, so a run with nothing to fit still reports the quality of the
    // start values.
    if (freeIdx.empty() || m == 0)
        return result.status = MP_ERR_INPUT;

    const std::size_t nfree = freeIdx.size();
    std::vector<double> jac(m * nfree); // column-major: column j holds d f / d x[freeIdx[j]]
    std::vector<double> ft, fb, xt;
    double lambda = 1e-3;
    // Stands unless one of the tests below ends the loop first.
    int status = MP_MAXITER;
    for (int iter = 1; iter <= cfg.maxiter; ++iter) {
        result.niter = iter;
        // Jacobian by finite differences inside the bounds.
        for (std::size_t j = 0; j < nfree; ++j) {
            const std::size_t i = freeIdx[j];
            const MPFIT_PARINFO& p = pars[i];
            const double h = engine.stepOf(i, x[i]);
            const bool upOk = !p.limited_upper || x[i] + h <= p.upper;
            const bool downOk = !p.limited_lower || x[i] - h >= p.lower;
            double* col = &jac[j * m];
            xt = x;
            // The central difference needs room on both sides; near a bound the parameter falls
            // through to the one-sided form.
            if (p.side == 2 && upOk && downOk) {
                xt[i] = x[i] + h;
                if (engine.eval(xt, ft) != 0 || ft.size() != m)
                    return result.status = MP_ERR_FUNC;
                xt[i] = x[i] - h;
                if (engine.eval(xt, fb) != 0 || fb.size() != m)
                    return result.status = MP_ERR_FUNC;
                for (std::size_t k = 0; k < m; ++k) {
                    const double d = (ft[k] - fb[k]) / (2.0 * h);
                    col[k] = std::isfinite(d) ? d : 0.0;
                }
                continue;
            }
            double hh = h;
            // Side -1 prefers the backward step and the other settings the forward one, each
            // turning round when a bound is in the way: at x = upper = 1 with h = 0.01 and side 0,
            // hh is -0.01.
            if (p.side == -1)
                hh = downOk ? -h : h;
            else
                hh = upOk ? h : -h;
            xt[i] = x[i] + hh;
            if (engine.eval(xt, ft) != 0 || ft.size() != m)
                return result.status = MP_ERR_FUNC;
            for (std::size_t k = 0; k < m; ++k) {
                const double d = (ft[k] - f[k]) / hh;
                // A slope that is not finite becomes 0, so one bad residual does not spoil the
                // sums of the normal matrix.
                col[k] = std::isfinite(d) ? d : 0.0;
            }
        }
        // Gradient and normal matrix.
        std::vector<double> g(nfree, 0.0), A(nfree * nfree, 0.0);
        for (std::size_t a = 0; a < nfree; ++a) {
            const double* ca = &jac[a * m];
            double s = 0.0;
            for (std::size_t k = 0; k < m; ++k)
                s += ca[k] * f[k];
            // This is half the gradient of the sum of squares, so descent runs along -g.
            g[a] = s;
            for (std::size_t b = 0; b <= a; ++b) {
                const double* cb = &jac[b * m];
                double t = 0.0;
                for (std::size_t k = 0; k < m; ++k)
                    t += ca[k] * cb[k];
                A[a * nfree + b] = A[b * nfree + a] = t;
            }
        }
        // Parameters on a bound whose descent direction leaves the box stay there.
        std::vector<std::size_t> active;
        for (std::size_t a = 0; a < nfree; ++a) {
            const MPFIT_PARINFO& p = pars[freeIdx[a]];
            const double v = x[freeIdx[a]];
            // At the lower bound a positive gradient would push the value further down. The
            // parameter is left out for this iteration only, as the list is rebuilt on the next
            // one.
            if (p.limited_lower && v <= p.lower && g[a] > 0.0)
                continue;
            if (p.limited_upper && v >= p.upper && g[a] < 0.0)
                continue;
            active.push_back(a);
        }
        if (active.empty()) {
            status = MP_OK_DIR;
            break;
        }
        double gmax = 0.0;
        const double fn2 = std::sqrt(fnorm);
        for (std::size_t a : active) {
            const double cn = std::sqrt(A[a * nfree + a]);
            // The quotient is the cosine of the angle between a Jacobian column and the residuals,
            // which makes gtol independent of parameter units. Columns of zeros, or a perfect fit,
            // leave gmax at 0 and end the run.
            if (cn > 0.0 && fn2 > 0.0)
                gmax = std::max(gmax, std::fabs(g[a]) / (cn * fn2));
        }
        if (gmax <= cfg.gtol) {
            status = MP_OK_DIR;
            break;
        }
        const int na = static_cast<int>(active.size());
        bool improved = false;
        bool converged = false;
        while (!improved) {
            // Rebuilt for every trial because dposv_ overwrites the matrix with its factor and the
            // right-hand side with the solution.
            std::vector<double> N(static_cast<std::size_t>(na) * na), rhs(static_cast<std::size_t>(na));
            for (int r = 0; r < na; ++r) {
                for (int c = 0; c < na; ++c)
                    N[static_cast<std::size_t>(c) * na + r] = A[active[r] * nfree + active[c]];
                const double diag = A[active[r] * nfree + active[r]];
                // Damping in proportion to the diagonal respects the scale of each parameter. The
                // floor keeps the diagonal positive for a parameter without influence, whose zero
                // entry would make the factorization fail.
                N[static_cast<std::size_t>(r) * na + r] += lambda * std::max(diag, 1e-12);
                rhs[static_cast<std::size_t>(r)] = -g[active[r]];
            }
            int info = 0, one = 1;
            dposv_("L", &na, &one, N.data(), &na, rhs.data(), &na, &info, 1);
            // A nonzero info means the system was not solved, and control falls through to
            // stronger damping.
            if (info == 0) {
                xt = x;
                for (int r = 0; r < na; ++r) {
                    const std::size_t i = freeIdx[active[static_cast<std::size_t>(r)]];
                    xt[i] = clampTo(pars[i], x[i] + rhs[static_cast<std::size_t>(r)]);
                }
                if (engine.eval(xt, ft) != 0 || ft.size() != m)
                    return result.status = MP_ERR_FUNC;
                // Residuals that are not finite merely reject the trial step here, whereas at the
                // start values they end the run.
                const double tnorm = allFinite(ft) ? sumOfSquares(ft) : std::numeric_limits<double>::infinity();
                if (std::isfinite(tnorm) && tnorm < fnorm) {
                    double dx = 0.0, xn = 0.0;
                    for (std::size_t i = 0; i < npar; ++i) {
                        dx += (xt[i] - x[i]) * (xt[i] - x[i]);
                        xn += x[i] * x[i];
                    }
                    // Both tests compare old and new state, so they must run before x and fnorm
                    // are replaced. With ftol 1e-3, a fall from 100 to 99.99 passes, as 0.01 <=
                    // 0.1.
                    const bool chiOk = (fnorm - tnorm) <= cfg.ftol * fnorm;
                    const bool parOk = std::sqrt(dx) <= cfg.xtol * (std::sqrt(xn) + cfg.xtol);
                    x = xt;
                    f = ft;
                    fnorm = tnorm;
                    result.params = x;
                    result.bestnorm = fnorm;
                    lambda = std::max(lambda * 0.1, 1e-12);
                    improved = true;
                    if (chiOk || parOk) {
                        status = chiOk && parOk ? MP_OK_BOTH : (chiOk ? MP_OK_CHI : MP_OK_PAR);
                        converged = true;
                    }
                    // A sum of zero cannot be lowered, so the run ends whatever the tolerances
                    // say.
                    if (fnorm == 0.0) {
                        status = MP_OK_CHI;
                        converged = true;
                    }
                    // Leaves before the damping is raised below, which is meant for rejected steps
                    // only.
                    break;
                }
            }
            lambda *= 10.0;
            // From a damping of 1e-3 this takes about twenty rejected trials in a row.
            if (lambda > 1e16) {
                // No damping improves along the differences taken with the record's steps: when
                // those steps are coarser than the distance to the optimum their slopes mislead,
                // so the derivatives are taken again with steps ten times smaller (three times
                // at most) before the search gives up.
                if (engine.scale > 1e-3) {
                    engine.scale *= 0.1;
                    lambda = 1e-3;
                    // Leaves only the inner loop. With converged still false, the outer loop takes
                    // a fresh Jacobian at the same x, which uses up one of the maxiter iterations.
                    break;
                }
                status = MP_FTOL;
                converged = true;
                break;
            }
        }
        if (converged)
            break;
    }
    return result.status = status;
}

} // namespace VTNT
