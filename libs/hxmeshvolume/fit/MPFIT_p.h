#pragma once
/// \brief `VTNT::MPFIT`: a bounded least-squares fitter over single-precision parameter vectors.
///
/// Parameters are added as `VTNT::MPFIT_PARINFO` records and numbered in that order; `mpfit`
/// minimises the sum of the squares of what the virtual `myfun` returns (plus `Penalty`, as one
/// more squared term) with the bounded Levenberg-Marquardt engine of the numerical routine
/// layer. A `myfun` that throws ends the search with the status `MP_ERR_FUNC`. Whatever the
/// outcome, the best point (inside the bounds) is readable afterwards. A fitter keeps its state
/// to itself: fitters on different threads do not meet.

#include "vtnt/vtnt_vector.h"
#include "hxreconmath/mpfit/MPFit.h"

#include <ostream>
#include <vector>

namespace VTNT {

class MPFIT {
public:
    MPFIT() = default;
    virtual ~MPFIT() = default;

    void AddParam(const MPFIT_PARINFO& p) { m_params.push_back(p); }
    /// Runs the search; writes a short report to \a report and returns the status.
    int mpfit(std::ostream& report);

    virtual Vector<float> myfun(const Vector<float>& p) = 0;
    virtual float Penalty(const Vector<float>& p);

    /// The best point of the last search, one value per record in the order added.
    const Vector<float>& best() const { return m_best; }
    int status() const { return m_status; }
    int iterations() const { return m_iterations; }

private:
    std::vector<MPFIT_PARINFO> m_params;
    Vector<float> m_best;
    int m_status = MP_ERR_INPUT;
    int m_iterations = 0;
};

} // namespace VTNT
