// Singular value decomposition of a caller's matrix over LAPACK's dgesvd.
//
// X is stored row by row, so its block is the column-major image of its transpose: LAPACK is asked
// to decompose Xᵀ = U_L · Σ · VT_L with U_L written into Vt's block and VT_L into U's block. Read
// back row by row these are Vt = U_Lᵀ and U = VT_Lᵀ, and X = U · diag(s) · Vt.

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt_lapack_p.h"

#include <vector>

namespace VTNT {

MKLSVD::MKLSVD(Matrix<double>& X) : X(X) {}

MKLSVD::~MKLSVD() = default;

bool MKLSVD::svd()
{
    const Subscript R = X.num_rows();
    const Subscript C = X.num_cols();
    s = Vector<double>(R);
    Vt = Matrix<double>(C, C);
    U = Matrix<double>(R, R);
    if (R == 0 || C == 0)
        return true;

    int m = 0;
    int n = 0;
    try {
        m = lapack::toInt(C);
        n = lapack::toInt(R);
    } catch (const M_Exception& e) {
        e.display();
        return false;
    }

    // A view into a larger matrix has gaps between its rows: decompose a packed copy instead.
    Matrix<double> work = X.is_contiguous() ? X : X.copy();
    const char job = 'A';
    int info = 0;
    double query = 0;
    int lwork = -1;
    dgesvd_(&job, &job, &m, &n, work.data(), &m, s.data(), Vt.data(), &m, U.data(), &n, &query,
            &lwork, &info, 1, 1);
    if (info != 0)
        return false;

    lwork = lapack::workspaceSize(query);
    std::vector<double> buffer(static_cast<std::size_t>(lwork));
    dgesvd_(&job, &job, &m, &n, work.data(), &m, s.data(), Vt.data(), &m, U.data(), &n,
            buffer.data(), &lwork, &info, 1, 1);
    return info == 0;
}

} // namespace VTNT
