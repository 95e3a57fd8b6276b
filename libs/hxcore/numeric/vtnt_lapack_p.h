#pragma once
// Fortran entry points of the system LAPACK and BLAS used by the numeric templates.
//
// Every argument is passed by reference; integers are 32-bit; each character argument carries a
// hidden length after the regular arguments, as gfortran-built libraries (OpenBLAS, reference
// LAPACK) expect.

#include "vtnt/vtnt_exception.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" {

void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgecon_(const char* norm, const int* n, const double* a, const int* lda, const double* anorm,
             double* rcond, double* work, int* iwork, int* info, std::size_t normLength);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, std::size_t transLength);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work,
             const int* lwork, int* info);
void dgelss_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b,
             const int* ldb, double* s, const double* rcond, int* rank, double* work,
             const int* lwork, int* info);
void dgeqrf_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work, const int* lwork,
             int* info);
void dormqr_(const char* side, const char* trans, const int* m, const int* n, const int* k, const double* a,
             const int* lda, const double* tau, double* c, const int* ldc, double* work, const int* lwork, int* info,
             std::size_t sideLength, std::size_t transLength);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
             const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
             double* work, const int* lwork, int* info, std::size_t jobuLength,
             std::size_t jobvtLength);
void dgesdd_(const char* jobz, const int* m, const int* n, double* a, const int* lda, double* s,
             double* u, const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork,
             int* iwork, int* info, std::size_t jobzLength);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, std::size_t transaLength,
            std::size_t transbLength);
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a,
            const int* lda, const double* x, const int* incx, const double* beta, double* y,
            const int* incy, std::size_t transLength);

void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void sgecon_(const char* norm, const int* n, const float* a, const int* lda, const float* anorm,
             float* rcond, float* work, int* iwork, int* info, std::size_t normLength);
void sgetrs_(const char* trans, const int* n, const int* nrhs, const float* a, const int* lda,
             const int* ipiv, float* b, const int* ldb, int* info, std::size_t transLength);

} // extern "C"

namespace VTNT {
namespace lapack {

/// A size as LAPACK's 32-bit integer; raises the numeric exception when it does not fit.
inline int toInt(std::int64_t value)
{
    if (value < 0 || value > INT_MAX)
        throw M_Exception("matrix too large for LAPACK");
    return static_cast<int>(value);
}

/// Raises the numeric exception for a non-zero LAPACK status of \a routine.
inline void check(int info, const char* routine)
{
    if (info != 0)
        throw M_Exception(routine, -info);
}

/// The optimal workspace size that a query (LWORK = -1) left in its first work element.
inline int workspaceSize(double first)
{
    if (!(first >= 1.0))
        return 1;
    if (first >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(first);
}

} // namespace lapack
} // namespace VTNT
