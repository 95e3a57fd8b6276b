/*
 * Turns a dense row-major float matrix into compressed-column arrays in two passes: the first
 * counts the entries that are not 0 so the arrays can be sized exactly, the second fills them in
 * column order. The record holds plain pointers into arrays owned by the object, so it must not be
 * used after the object is gone.
 */
#include "hxnnls/sparse/CompressedColumns.h"

#include "tsnnls/tsnnls.h"

namespace TSNNLS {

namespace {

template <class T>
T* allocate(std::size_t count)
{
    // A zero count still asks for one element, so a null return means failure even for a matrix
    // without stored entries.
    return static_cast<T*>(std::malloc(sizeof(T) * (count > 0 ? count : 1)));
}

} // namespace

CompressedColumns::CompressedColumns(const VTNT::Matrix<float>& A, char flag)
{
    const int m = A.num_rows();
    const int n = A.num_cols();
    std::size_t stored = 0;
    for (int i = 0; i < m; ++i) {
        const float* row = A[i];
        for (int j = 0; j < n; ++j)
            stored += row[j] != 0.0f ? 1 : 0;
    }
    const bool transposed = flag == 'T';
    const int columns = transposed ? m : n;
    m_rowind.reset(allocate<int>(stored));
    m_values.reset(allocate<double>(stored));
    m_colptr.reset(allocate<int>(static_cast<std::size_t>(columns) + 1));
    if (!m_rowind || !m_values || !m_colptr)
        throw -1;

    int count = 0;
    auto store = [&](int row, float v) {
        m_rowind[static_cast<std::size_t>(count)] = row;
        m_values[static_cast<std::size_t>(count)] = v;
        ++count;
    };
    if (transposed) {
        for (int i = 0; i < m; ++i) {
            m_colptr[static_cast<std::size_t>(i)] = count;
            const float* row = A[i];
            for (int j = 0; j < n; ++j) {
                if (row[j] != 0.0f)
                    store(j, row[j]);
            }
        }
    } else {
        for (int j = 0; j < n; ++j) {
            m_colptr[static_cast<std::size_t>(j)] = count;
            for (int i = 0; i < m; ++i) {
                const float v = A[i][j];
                if (v != 0.0f)
                    store(i, v);
            }
        }
    }
    // Closes the last column: columns with 2, 0 and 1 entries give the starts 0, 2, 2, 3, and
    // stored() reads the final 3.
    m_colptr[static_cast<std::size_t>(columns)] = count;
    m_nColumns = columns;
    m_nRows = transposed ? n : m;
    m_record = std::make_unique<tsnnls_ccs>();
    m_record->n = m_nColumns;
    m_record->m = m_nRows;
    m_record->flags = TSNNLS_DOUBLE;
    m_record->colptr = m_colptr.get();
    m_record->rowind = m_rowind.get();
    m_record->values = m_values.get();
}

// Defined here because the header only declares tsnnls_ccs, and deleting the record needs the full
// type.
CompressedColumns::~CompressedColumns() = default;

} // namespace TSNNLS
