// Singular value decomposition of a caller's matrix over LAPACK's dgesvd.
//
// X is stored row by row, so its block is the column-major image of its transpose: LAPACK is asked
// to decompose Xᵀ = U_L · Σ · VT_L with U_L written into Vt's block and VT_L into U's block. Read
// back row by row these are Vt = U_Lᵀ and U = VT_Lᵀ, and X = U · diag(s) · Vt.

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt_lapack_p.h"

#include <algorithm>
#include <cmath>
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

namespace VTNT {
namespace Linear_Algebra {

// Thin decomposition by dgesdd (JOBZ 'S'). A's block is the column-major image of Aᵀ (n by m):
// LAPACK decomposes Aᵀ = U_L · Σ · VT_L, so A = VT_Lᵀ · Σ · U_Lᵀ. Read row by row, VT_L's block
// (r by m, column-major) is U (m by r) and U_L's block (n by r, column-major) is Vᵀ (r by n).
SVD<double>::SVD(const Matrix<double>& A) : m_nRows(A.num_rows()), m_nCols(A.num_cols())
{
    const Subscript r = std::min(m_nRows, m_nCols);
    if (r == 0)
        return;
    try {
        const int n = lapack::toInt(m_nRows); // columns of Aᵀ
        const int m = lapack::toInt(m_nCols); // rows of Aᵀ
        const int k = static_cast<int>(r);
        Matrix<double> work = A.copy();
        Vector<double> s(r);
        Matrix<double> vt(r, m);  // Vᵀ, from U_L
        Matrix<double> u(n, k);   // U, from VT_L
        std::vector<int> iwork(static_cast<std::size_t>(8) * static_cast<std::size_t>(k));
        const char jobz = 'S';
        int info = 0;
        int lwork = -1;
        double query = 0.0;
        dgesdd_(&jobz, &m, &n, work.data(), &m, s.data(), vt.data(), &m, u.data(), &k, &query, &lwork,
                iwork.data(), &info, 1);
        lapack::check(info, "dgesdd_");
        lwork = lapack::workspaceSize(query);
        std::vector<double> buffer(static_cast<std::size_t>(lwork));
        dgesdd_(&jobz, &m, &n, work.data(), &m, s.data(), vt.data(), &m, u.data(), &k, buffer.data(), &lwork,
                iwork.data(), &info, 1);
        if (info != 0)
            throw M_Exception("dgesdd_ did not converge");
        m_U = u;
        m_V = vt.Transpose();
        m_s = s;
        m_bOk = true;
    } catch (const M_Exception& e) {
        e.display();
        m_U = Matrix<double>();
        m_V = Matrix<double>();
        m_s = Vector<double>();
        m_bOk = false;
    }
}

void SVD<double>::getS(Matrix<double>& A) const
{
    Matrix<double> S(m_s.dim(), m_s.dim());
    for (Subscript i = 0; i < m_s.dim(); ++i)
        S[i][i] = m_s[i];
    A = S;
}

int SVD<double>::rank() const
{
    if (m_s.dim() == 0)
        return 0;
    const double tol = static_cast<double>(std::max(m_nRows, m_nCols)) * m_s[0] * std::ldexp(1.0, -52);
    int nRank = 0;
    for (Subscript i = 0; i < m_s.dim(); ++i)
        if (m_s[i] > tol)
            ++nRank;
    return nRank;
}

} // namespace Linear_Algebra
} // namespace VTNT
