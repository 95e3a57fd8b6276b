#pragma once
/// \brief Bounded Levenberg-Marquardt least squares: parameter records and the search engine.
///
/// `MPFIT_PARINFO` describes one parameter (start value, fixed flag, lower and upper limits,
/// derivative step and side). `mpfit_run` minimises the sum of squared residuals that a callback
/// returns for a parameter vector: a forward-difference (or backward, or two-sided) Jacobian,
/// damped normal equations solved by LAPACK, trial points projected into the bounds, parameters
/// that sit on a bound with the gradient pointing outwards held there for the step, and the
/// MINPACK tolerances on the relative reduction of the sum, the relative step and the gradient.
/// When no damping improves the sum, the derivatives are taken again with steps ten times smaller
/// (three times at most) before the search ends.
/// Every result lies inside the bounds. A trial whose residuals are not finite is rejected like a
/// step that does not improve; a callback that fails ends the search with a status. The engine
/// keeps no state between calls, so searches may run on several threads at once.

#include "hxreconmath_export.h"

#include <functional>
#include <string>
#include <vector>

namespace VTNT {

struct HXRECONMATH_EXPORT MPFIT_PARINFO {
    float value = 0.0f;        ///< start value
    bool fixed = false;        ///< held at its value
    bool limited_lower = false;
    bool limited_upper = false;
    float lower = 0.0f;
    float upper = 0.0f;
    std::string name;
    float step = 0.0f;         ///< step of the numerical derivative; 0 picks one from the value
    int side = 0;              ///< 0 or 1 forward, -1 backward, 2 two-sided differences
    int deriv_debug = 0;       ///< not used by the engine

    /// 0 when consistent; 6 value below a set lower limit, 7 above a set upper limit (7 wins);
    /// 11 or-ed in when both limits are set and lower > upper; 8 or-ed in for an unknown side.
    int CheckRules() const;
};

/// Outcome of a search. Positive values are successes.
enum MPFIT_STATUS {
    MP_ERR_INPUT = 0,    ///< nothing to fit (no free parameter or no residual)
    MP_ERR_FUNC = -1,    ///< the residual callback failed
    MP_ERR_NAN = -16,    ///< the residuals at the start are not finite
    MP_OK_CHI = 1,       ///< relative reduction of the sum below ftol
    MP_OK_PAR = 2,       ///< relative step below xtol
    MP_OK_BOTH = 3,
    MP_OK_DIR = 4,       ///< gradient below gtol
    MP_MAXITER = 5,
    MP_FTOL = 6          ///< no damping gives a better point: the sum cannot be reduced further
};

struct HXRECONMATH_EXPORT MPFIT_CONFIG {
    double ftol = 1e-10;
    double xtol = 1e-10;
    double gtol = 1e-10;
    int maxiter = 200;
};

struct HXRECONMATH_EXPORT MPFIT_RESULT {
    int status = MP_ERR_INPUT;
    int niter = 0;
    int nfev = 0;
    double orignorm = 0.0;      ///< sum of squares at the start
    double bestnorm = 0.0;      ///< sum of squares at the result
    std::vector<double> params; ///< the best point, inside the bounds, one value per record
};

/// Fills the residual vector (any length, the same at every call) for a parameter vector; a
/// non-zero result reports a failure.
using MPFIT_RESIDUALS = std::function<int(const std::vector<double>& params, std::vector<double>& residuals)>;

/// Runs the search and returns its status (also in \a result).
HXRECONMATH_EXPORT int mpfit_run(const std::vector<MPFIT_PARINFO>& pars, const MPFIT_RESIDUALS& residuals,
                                 const MPFIT_CONFIG& config, MPFIT_RESULT& result);

} // namespace VTNT
