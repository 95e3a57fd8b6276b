/*
 * Runs a least-squares search by wrapping the virtual myfun and Penalty in a residual callback for
 * mpfit_run, then keeps the status, iteration count and best point for the accessors. The engine
 * works in double precision, so each trial and the result are narrowed to float.
 */
#include "hxmeshvolume/fit/MPFIT_p.h"

#include <cmath>
#include <exception>

namespace VTNT {

float MPFIT::Penalty(const Vector<float>&) { return 0.0f; }

int MPFIT::mpfit(std::ostream& report)
{
    const std::size_t n = m_params.size();
    Vector<float> trial(static_cast<Subscript>(n));
    const MPFIT_RESIDUALS residuals = [&](const std::vector<double>& p, std::vector<double>& r) -> int {
        for (std::size_t i = 0; i < n; ++i)
            trial[static_cast<Subscript>(i)] = static_cast<float>(p[i]);
        try {
            const Vector<float> f = myfun(trial);
            const float penalty = Penalty(trial);
            r.resize(static_cast<std::size_t>(f.dim()) + 1);
            for (Subscript k = 0; k < f.dim(); ++k)
                r[static_cast<std::size_t>(k)] = f[k];
            // The root is stored because the engine squares it again: a penalty of 9 becomes 3.
            // Zero or negative penalties add nothing, but the slot remains.
            r.back() = penalty > 0.0f ? std::sqrt(static_cast<double>(penalty)) : 0.0;
        } catch (...) {
            return 1;
        }
        return 0;
    };
    MPFIT_RESULT result;
    m_status = mpfit_run(m_params, residuals, MPFIT_CONFIG(), result);
    m_iterations = result.niter;
    m_best = Vector<float>(static_cast<Subscript>(n));
    for (std::size_t i = 0; i < n; ++i)
        m_best[static_cast<Subscript>(i)] = static_cast<float>(result.params[i]);
    report << "MPFIT status " << m_status << ", " << result.niter << " iterations, " << result.nfev
           << " evaluations, chi-square " << result.orignorm << " -> " << result.bestnorm << '\n';
    return m_status;
}

} // namespace VTNT
