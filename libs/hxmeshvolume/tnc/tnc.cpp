/*
 * Minimises a function of n variables between bounds with a truncated Newton iteration. The entry
 * function tnc() checks and clamps its input, evaluates the start point, freezes constant
 * variables and picks a scale factor per variable before it hands over to Minimiser. There run()
 * works in scaled units: it chooses the free variables, takes a direction from direction(), which
 * probes curvature through hessianTimes(), and backtracks along it. Callbacks made by Minimiser go
 * through evaluate(), which converts units and advances the evaluation counter shared with tnc().
 * At the end tnc() converts the point back and finish() reports the code.
 */
#include "hxmeshvolume/tnc/tnc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

extern "C" const char* const tnc_rc_string[10] = {"Memory allocation failed",
                                                 "Invalid parameters (n<0)",
                                                 "Infeasible (low bound > up bound)",
                                                 "Local minima reach (|pg| ~= 0)",
                                                 "Converged (|f_n-f_(n-1)| ~= 0)",
                                                 "Maximum number of function evaluations reached",
                                                 "Linear search failed",
                                                 "All lower bounds are equal to the upper bounds",
                                                 "Unable to progress",
                                                 "User requested end of minimization"};

namespace {

// Halves e until adding half of it to 1 no longer changes the sum, which gives 2^-52, about
// 2.2e-16, for IEEE doubles. The static local makes the loop run once.
double machinePrecision()
{
    static const double eps = [] {
        double e = 1.0;
        while (1.0 + e / 2.0 != 1.0)
            e /= 2.0;
        return e;
    }();
    return eps;
}

/// The problem in scaled variables y = x / scale, f multiplied by an f-scale.
class Minimiser {
public:
    // The factors and the evaluation counter are held by reference, so both must outlive the
    // object, and the counter goes on from the call tnc() has already made.
    Minimiser(int n, tnc_function* function, void* state, const double* low, const double* up,
              std::vector<double>& scale, int messages, int maxnfeval, int& nfeval)
        : m_n(n), m_function(function), m_state(state), m_scale(scale), m_messages(messages),
          m_maxnfeval(maxnfeval), m_nfeval(nfeval), m_x(size_t(n)), m_gx(size_t(n)), m_low(size_t(n)),
          m_up(size_t(n))
    {
        // Factors must be positive here: a zero would divide by zero and a negative one would swap
        // the order of the bounds. tnc() guarantees this when it builds them.
        for (int i = 0; i < n; ++i) {
            m_low[size_t(i)] = low[i] / scale[size_t(i)];
            m_up[size_t(i)] = up[i] / scale[size_t(i)];
        }
    }

    /// f and the scaled gradient at y; false when the callback asked to stop.
    bool evaluate(const std::vector<double>& y, double& f, std::vector<double>& gy)
    {
        for (int i = 0; i < m_n; ++i)
            m_x[size_t(i)] = y[size_t(i)] * m_scale[size_t(i)];
        double value = 0.0;
        // Counted before the call, so a call that asks to stop is counted too. In that case f and
        // gy keep their old contents.
        ++m_nfeval;
        if (m_function(m_x.data(), &value, m_gx.data(), m_state) != 0)
            return false;
        f = value * m_fscale;
        gy.resize(size_t(m_n));
        // Chain rule for x = y * scale: with a factor of 4, a gradient of 0.5 in x is 2 in y, then
        // multiplied by the f-scale.
        for (int i = 0; i < m_n; ++i)
            gy[size_t(i)] = m_gx[size_t(i)] * m_scale[size_t(i)] * m_fscale;
        return true;
    }

    /// Minimises from y, where the callback gave \a f0 and \a g0 (caller's units).
    int run(std::vector<double>& y, double f0, const double* g0, std::vector<bool>& constant, int maxCGit,
            double eta, double stepmx, double accuracy, double fmin, double ftol, double rescale, double& fOut,
            std::vector<double>& gOut)
    {
        const double eps = machinePrecision();
        double f = f0;
        std::vector<double> g(static_cast<size_t>(m_n));
        // The f-scale is still 1 at this point, so f0 is taken as it is and the gradient needs the
        // variable factors alone.
        for (int i = 0; i < m_n; ++i)
            g[size_t(i)] = g0[i] * m_scale[size_t(i)];
        fmin *= m_fscale;
        double fPrevious = f;
        int iteration = 0;
        if (m_messages & TNC_MSG_ITER)
            std::fputs("  NIT   NF   F                       GTG\n", stderr);
        // Prints f in the caller's units, but the sum of squares is that of the scaled gradient
        // over the free variables.
        auto printIteration = [&](const std::vector<bool>& freeVars) {
            if (!(m_messages & TNC_MSG_ITER))
                return;
            double gtg = 0.0;
            for (int i = 0; i < m_n; ++i)
                if (freeVars[size_t(i)])
                    gtg += g[size_t(i)] * g[size_t(i)];
            std::fprintf(stderr, " %4d %4d %22.15E  %15.8E\n", iteration, m_nfeval, f / m_fscale, gtg);
        };
        int result = TNC_LSFAIL;
        std::vector<bool> freeVars(static_cast<size_t>(m_n));
        auto atBound = [&](int i, double bound) {
            return std::fabs(y[size_t(i)] - bound) <= 10.0 * eps * (std::fabs(bound) + 1.0);
        };
        // A variable is held while it is constant, or while it sits at a bound and descent, which
        // moves against the gradient, would push it outwards: a positive gradient at the lower
        // bound, a negative one at the upper. With a zero gradient at a bound it stays free.
        auto updateFree = [&] {
            for (int i = 0; i < m_n; ++i) {
                const size_t k = size_t(i);
                freeVars[k] = !constant[k] && !(atBound(i, m_low[k]) && g[k] > 0.0) && !(atBound(i, m_up[k]) && g[k] < 0.0);
            }
        };
        updateFree();
        printIteration(freeVars);
        for (;;) {
            updateFree();
            double pgMax = 0.0;
            for (int i = 0; i < m_n; ++i)
                if (freeVars[size_t(i)])
                    pgMax = std::max(pgMax, std::fabs(g[size_t(i)]));
            // The limit is about 1.5e-10 times |f|. With no free variable left pgMax is 0, so a
            // point held entirely by its bounds also ends here as a local minimum.
            if (pgMax <= 0.01 * std::sqrt(eps) * std::fabs(f)) {
                if (m_messages & TNC_MSG_INFO)
                    std::fprintf(stderr, "tnc: |pg| = %g -> local minimum\n", pgMax);
                result = TNC_LOCALMINIMUM;
                break;
            }
            if (m_nfeval >= m_maxnfeval) {
                result = TNC_MAXFUN;
                break;
            }
            // Brings the largest free gradient component to 1 when it is too far from it. With
            // rescale 1.3 this happens above about 20 or below about 0.05: a pgMax of 100 has
            // log10 2, so f, fmin and the gradient are divided by 100. They must change together
            // with m_fscale, because evaluate() applies the new scale from the next call on and
            // the line search compares old values with new ones.
            if (pgMax > eps && std::fabs(std::log10(pgMax)) > rescale) {
                m_fscale /= pgMax;
                f /= pgMax;
                fPrevious /= pgMax;
                fmin /= pgMax;
                for (double& v : g)
                    v /= pgMax;
                if (m_messages & TNC_MSG_INFO)
                    std::fprintf(stderr, "tnc: fscale = %g\n", m_fscale);
            }
            // Search direction: truncated conjugate gradients on the freeVars variables.
            std::vector<double> p(size_t(m_n), 0.0);
            // A non-zero status means that the callback stopped the run during a curvature probe;
            // y, f and g still describe the last accepted point.
            int status = direction(y, g, freeVars, maxCGit, accuracy, p);
            if (status != 0) {
                result = status;
                break;
            }
            double slope = 0.0;
            for (int i = 0; i < m_n; ++i)
                slope += g[size_t(i)] * p[size_t(i)];
            // Falls back to steepest descent over the free variables when the direction does not
            // go downhill. The negated test also catches a NaN slope, and a direction left at zero
            // because the evaluations ran out.
            if (!(slope < 0.0)) {
                for (int i = 0; i < m_n; ++i)
                    p[size_t(i)] = freeVars[size_t(i)] ? -g[size_t(i)] : 0.0;
                slope = 0.0;
                for (int i = 0; i < m_n; ++i)
                    slope += g[size_t(i)] * p[size_t(i)];
            }
            // The largest step the bounds allow, and the step limit.
            double feasible = std::numeric_limits<double>::infinity();
            double norm = 0.0;
            for (int i = 0; i < m_n; ++i) {
                const size_t k = size_t(i);
                norm += p[k] * p[k];
                // The first moving variable to meet its bound sets the limit: at 0.5 with an upper
                // bound of 1.5 and a component of 4, alpha may reach 0.25.
                if (p[k] > 0.0)
                    feasible = std::min(feasible, (m_up[k] - y[k]) / p[k]);
                else if (p[k] < 0.0)
                    feasible = std::min(feasible, (m_low[k] - y[k]) / p[k]);
            }
            norm = std::sqrt(norm);
            // A feasible step of 0 means that a variable already on its bound is being pushed
            // outwards.
            if (!(feasible > 0.0) || norm == 0.0) {
                result = TNC_NOPROGRESS;
                break;
            }
            // Dividing by the norm turns stepmx into a cap on the length of the step in scaled
            // variables, whatever the length of p.
            const double limit = std::min(feasible, stepmx / norm);
            // First guess for the step: where a parabola with this value and slope would reach its
            // minimum fmin, but at most 1. With f = 5, fmin = 4 and slope -10 it is 2 * 1 / 10 =
            // 0.2. When f already equals fmin the guess would be 0, so 1 is used.
            double alpha = std::fabs(f - fmin) < eps ? 1.0 : std::min(1.0, 2.0 * std::fabs(f - fmin) / std::fabs(slope));
            alpha = std::min(alpha, limit);
            // Backtracking with a sufficient decrease test scaled by eta.
            std::vector<double> trial(static_cast<size_t>(m_n));
            std::vector<double> gt;
            double ft = 0.0;
            bool accepted = false, stopped = false;
            for (int t = 0; t < 64; ++t) {
                if (m_nfeval >= m_maxnfeval)
                    break;
                for (int i = 0; i < m_n; ++i) {
                    const size_t k = size_t(i);
                    // Clamped again because rounding in y + alpha * p can land just past a bound
                    // even when alpha respects the limit.
                    trial[k] = std::min(m_up[k], std::max(m_low[k], y[k] + alpha * p[k]));
                }
                if (!evaluate(trial, ft, gt)) {
                    stopped = true;
                    break;
                }
                // With eta at 0.25 the required decrease is 1e-4 of what the slope predicts; an
                // eta of 0.5 doubles it. A NaN value fails the comparison, so the step is halved
                // as for a value that is too high.
                if (ft <= f + 1e-4 * alpha * slope * std::max(eta, 1e-4) / 0.25) {
                    accepted = true;
                    break;
                }
                alpha *= 0.5;
            }
            // A stop asked for by the callback ends the run at the last accepted point.
            if (stopped) {
                result = TNC_USERABORT;
                break;
            }
            if (!accepted) {
                // Running out of evaluations and running out of halvings both leave the step
                // unaccepted; the counter tells them apart.
                result = m_nfeval >= m_maxnfeval ? TNC_MAXFUN : TNC_LSFAIL;
                break;
            }
            // The accepted step used at least nine tenths of the allowed length, so the cap was
            // probably what held it back. It is raised a hundredfold, for example from 10 to 1000,
            // for the following iterations.
            if (alpha >= 0.9 * stepmx / norm) {
                stepmx *= 100.0;
                if (m_messages & TNC_MSG_INFO)
                    std::fprintf(stderr, "tnc: stepmx = %g\n", stepmx);
            }
            fPrevious = f;
            y = trial;
            f = ft;
            g = gt;
            ++iteration;
            updateFree();
            printIteration(freeVars);
            // The tolerance is counted in units of machine precision relative to the mean of |f|
            // and |fPrevious|: an ftol of 1e10 accepts a relative change of about 2.2e-6, and 0
            // asks for equal values. A step cut short by a bound is left out, since a small change
            // there says little about convergence.
            if (alpha < feasible && std::fabs(f - fPrevious) <= ftol * eps * (std::fabs(f) + std::fabs(fPrevious)) / 2.0) {
                if (m_messages & TNC_MSG_INFO)
                    std::fprintf(stderr, "tnc: |fn-fn-1] = %g -> convergence\n", std::fabs(f - fPrevious));
                result = TNC_FCONVERGED;
                break;
            }
        }
        // The iteration line of the point the run ends on.
        printIteration(freeVars);
        // Undoes both scalings, the reverse of evaluate(), so the results are in the caller's
        // units again.
        fOut = f / m_fscale;
        gOut.resize(size_t(m_n));
        for (int i = 0; i < m_n; ++i)
            gOut[size_t(i)] = g[size_t(i)] / (m_scale[size_t(i)] * m_fscale);
        return result;
    }

private:
    /// Hessian-vector product by a forward difference of the gradient; false when stopped.
    bool hessianTimes(const std::vector<double>& y, const std::vector<double>& g, const std::vector<double>& v,
                      double accuracy, std::vector<double>& hv)
    {
        double vnorm = 0.0, ynorm = 0.0;
        for (int i = 0; i < m_n; ++i) {
            vnorm += v[size_t(i)] * v[size_t(i)];
            ynorm += y[size_t(i)] * y[size_t(i)];
        }
        vnorm = std::sqrt(vnorm);
        // A zero vector has a zero product; returning early avoids dividing by its norm and saves
        // an evaluation.
        if (vnorm == 0.0) {
            hv.assign(size_t(m_n), 0.0);
            return true;
        }
        // Makes the length of the displacement h * v depend on the size of y, not on the length of
        // v. With accuracy 1.5e-8 and |y| = 3 the point moves by about 1.2e-4 * 4 = 4.9e-4.
        const double h = std::sqrt(accuracy) * (1.0 + std::sqrt(ynorm)) / vnorm;
        std::vector<double> shifted(static_cast<size_t>(m_n));
        for (int i = 0; i < m_n; ++i)
            shifted[size_t(i)] = y[size_t(i)] + h * v[size_t(i)];
        double fs = 0.0;
        std::vector<double> gs;
        // Costs one evaluation per product. The difference below is valid because g was computed,
        // or rescaled, with the same f-scale that evaluate() uses now.
        if (!evaluate(shifted, fs, gs))
            return false;
        hv.resize(size_t(m_n));
        for (int i = 0; i < m_n; ++i)
            hv[size_t(i)] = (gs[size_t(i)] - g[size_t(i)]) / h;
        return true;
    }

    // Solves H p = -g approximately by conjugate gradients on the free variables. Expects p filled
    // with zeros, adds to it step by step, and returns 0 or TNC_USERABORT. Held variables start
    // with a zero residual and stay at zero in p.
    int direction(const std::vector<double>& y, const std::vector<double>& g, const std::vector<bool>& freeVars,
                  int maxCGit, double accuracy, std::vector<double>& p)
    {
        std::vector<double> r(size_t(m_n), 0.0);
        double rr = 0.0;
        for (int i = 0; i < m_n; ++i)
            if (freeVars[size_t(i)]) {
                r[size_t(i)] = -g[size_t(i)];
                rr += r[size_t(i)] * r[size_t(i)];
            }
        if (maxCGit == 0) {
            p = r;
            return 0;
        }
        // The relative tolerance tightens as the gradient shrinks: a norm of 1 is reduced to 0.5,
        // while a norm of 0.04 gives the factor 0.2 and the target 0.008. Far from the minimum
        // this saves evaluations.
        const double stop = std::min(0.5, std::sqrt(std::sqrt(rr))) * std::sqrt(rr);
        std::vector<double> d = r, hd;
        for (int k = 0; k < maxCGit; ++k) {
            if (m_nfeval >= m_maxnfeval)
                break;
            if (!hessianTimes(y, g, d, accuracy, hd))
                return TNC_USERABORT;
            // Without this the product would leak into the residual of held variables, and the
            // next direction would move them.
            for (int i = 0; i < m_n; ++i)
                if (!freeVars[size_t(i)])
                    hd[size_t(i)] = 0.0;
            double curvature = 0.0;
            for (int i = 0; i < m_n; ++i)
                curvature += d[size_t(i)] * hd[size_t(i)];
            // Along such a direction the quadratic model has no minimum. In the first round the
            // negated gradient is used instead; later the steps gathered so far are kept.
            if (curvature <= 0.0) {
                if (k == 0)
                    p = r;
                break;
            }
            const double a = rr / curvature;
            double rrNew = 0.0;
            for (int i = 0; i < m_n; ++i) {
                p[size_t(i)] += a * d[size_t(i)];
                r[size_t(i)] -= a * hd[size_t(i)];
                rrNew += r[size_t(i)] * r[size_t(i)];
            }
            if (std::sqrt(rrNew) <= stop)
                break;
            // Ratio of the new to the old squared residual, which keeps successive directions
            // conjugate. rr must be replaced only after it is formed.
            const double b = rrNew / rr;
            rr = rrNew;
            for (int i = 0; i < m_n; ++i)
                d[size_t(i)] = r[size_t(i)] + b * d[size_t(i)];
        }
        return 0;
    }

    int m_n;
    tnc_function* m_function;
    void* m_state;
    std::vector<double>& m_scale;
    int m_messages;
    int m_maxnfeval;
    int& m_nfeval;
    double m_fscale = 1.0;
    std::vector<double> m_x, m_gx, m_low, m_up;
};

// Adding 3 maps the codes -3 to 6 onto entries 0 to 9, so TNC_LOCALMINIMUM, 0, prints entry 3.
int finish(int code, int messages)
{
    if (messages & TNC_MSG_EXIT)
        std::fprintf(stderr, "tnc: %s\n", tnc_rc_string[code + 3]);
    return code;
}

} // namespace

extern "C" int tnc(int n, double x[], double* f, double g[], tnc_function* function, void* state, double low[],
                   double up[], double scale[], int messages, int maxCGit, int maxnfeval, double eta, double stepmx,
                   double accuracy, double fmin, double ftol, double rescale, int* nfeval)
{
    int ownCount = 0;
    int& count = nfeval ? *nfeval : ownCount;
    count = 0;
    if (messages & TNC_MSG_VERS) {
        std::fprintf(stderr, "tnc: Version %s, %s\n", "1.2.5", "bound-constrained truncated Newton");
        std::fprintf(stderr, "tnc: RCS ID: %s\n", "hxmeshvolume");
    }
    if (n == 0)
        return finish(TNC_CONSTANT, messages);
    if (n < 0)
        return finish(TNC_EINVAL, messages);
    try {
        const double inf = std::numeric_limits<double>::infinity();
        std::vector<double> lo(static_cast<size_t>(n)), hi(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            lo[size_t(i)] = low ? low[i] : -inf;
            hi[size_t(i)] = up ? up[i] : inf;
            // Tested before x is written, so contradictory bounds leave the start point unchanged.
            if (lo[size_t(i)] > hi[size_t(i)])
                return finish(TNC_INFEASIBLE, messages);
        }
        // The callback first sees a point inside the bounds. With maxnfeval below 1 this clamped
        // point is returned and *f is not set.
        for (int i = 0; i < n; ++i)
            x[i] = std::min(hi[size_t(i)], std::max(lo[size_t(i)], x[i]));
        if (maxnfeval < 1)
            return finish(TNC_MAXFUN, messages);
        std::vector<double> own;
        double* gradient = g;
        if (!gradient) {
            own.resize(size_t(n));
            gradient = own.data();
        }
        ++count;
        // Called even when every variable turns out to be constant, so that f and the gradient are
        // filled in for that result as well.
        if (function(x, f, gradient, state) != 0)
            return finish(TNC_USERABORT, messages);
        std::vector<bool> constant(size_t(n), false);
        int constants = 0;
        for (int i = 0; i < n; ++i) {
            // A zero scale freezes a variable at its clamped start value. The caller's own bound
            // arrays, where given, are overwritten with that value.
            if (lo[size_t(i)] == hi[size_t(i)] || (scale && scale[i] == 0.0)) {
                constant[size_t(i)] = true;
                ++constants;
                lo[size_t(i)] = hi[size_t(i)] = x[i];
                if (low)
                    low[i] = x[i];
                if (up)
                    up[i] = x[i];
            }
        }
        if (constants == n)
            return finish(TNC_CONSTANT, messages);
        std::vector<double> factors(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Without given scales the factor is the width of the range, or |x| + 1 if a bound is
            // infinite. Bounds 2 and 6 give 4, so y runs from 0.5 to 1.5. A width of 0, as for a
            // frozen variable, becomes 1 below.
            double s = scale ? std::fabs(scale[i]) : (std::isfinite(lo[size_t(i)]) && std::isfinite(hi[size_t(i)])
                                                          ? hi[size_t(i)] - lo[size_t(i)]
                                                          : std::fabs(x[i]) + 1.0);
            if (!(s > 0.0))
                s = 1.0;
            factors[size_t(i)] = s;
        }
        const double eps = machinePrecision();
        // A negative limit selects n / 2 within 1 to 50: 3 for n = 7, 50 for n = 200. Zero is kept
        // and makes direction() return the steepest descent.
        if (maxCGit < 0)
            maxCGit = std::max(1, std::min(50, n / 2));
        maxCGit = std::min(maxCGit, n);
        if (eta < 0.0 || eta >= 1.0)
            eta = 0.25;
        if (stepmx < 10.0 * std::sqrt(eps))
            stepmx = 10.0;
        if (accuracy <= eps)
            accuracy = std::sqrt(eps);
        if (ftol < 0.0)
            ftol = 0.0;
        if (rescale < 0.0)
            rescale = 1.3;
        Minimiser m(n, function, state, lo.data(), hi.data(), factors, messages, maxnfeval, count);
        std::vector<double> y(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            y[size_t(i)] = x[i] / factors[size_t(i)];
        std::vector<double> gOut;
        double fOut = *f;
        // The run works on y, fOut and gOut, so if memory runs out inside it, x, *f and the
        // gradient still belong to the start point.
        const int code = m.run(y, *f, gradient, constant, maxCGit, eta, stepmx, accuracy, fmin, ftol, rescale, fOut, gOut);
        // Also after a stop inside the run, x, f and g are those of the last accepted point.
        for (int i = 0; i < n; ++i) {
            // Multiplying back can round past a bound; the clamp also returns frozen variables to
            // their exact value.
            x[i] = std::min(hi[size_t(i)], std::max(lo[size_t(i)], y[size_t(i)] * factors[size_t(i)]));
            gradient[i] = gOut[size_t(i)];
        }
        *f = fOut;
        return finish(code, messages);
    } catch (const std::bad_alloc&) {
        return finish(TNC_ENOMEM, messages);
    }
}
