#pragma once
/// \brief Simplex linear programming over a textbook tableau.
///
/// The tableau `a` has m + 2 rows and n + 1 columns for n variables and m = m1 + m2 + m3
/// constraints. Row 0 is the objective to maximise, z = a[0][0] + Σ a[0][k+1]·x_k. Row i (1..m) is
/// a constraint whose bound b_i ≥ 0 stands in column 0 and whose coefficients stand negated in the
/// other columns: the constraint reads b_i + Σ a[i][k+1]·x_k ≥ 0 for the m1 "at most" rows
/// (b_i ≥ Σ c_ik·x_k). The last row is working space. All variables are non-negative.
///
/// On return `icase` is 0 for a finite optimum (a[0][0] then holds it and a[i][0] the value of
/// the basic variable iposv[i−1] of row i), 1 when the objective is unbounded and −1 when no
/// feasible point exists. `izrov` (n entries) lists the variables that are not basic and `iposv`
/// (m entries) the basic variable of each row; variable numbers below n are the problem's own,
/// numbers n and above are slack variables. Entering and leaving variables follow Bland's rule
/// (smallest number first), so degenerate problems end; icase −1 also reports a problem that
/// rounding keeps from ending within 50·(m + n + 1) + 1000 pivots.
///
/// This build solves problems of "at most" constraints (m2 = m3 = 0), whose origin is feasible;
/// a tableau with "at least" or equality rows, a negative bound or sizes that do not fit raises
/// std::invalid_argument ("Bad input tableau in simplx").

#include "hxreconmath_export.h"

#include "hxreconmath/nr/NRTypes.h"

namespace NR {

HXRECONMATH_EXPORT void simplx(NRMat<double>& a, const int m1, const int m2, const int m3, int& icase,
                               NRVec<int>& izrov, NRVec<int>& iposv);

} // namespace NR
