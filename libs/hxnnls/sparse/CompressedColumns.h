#pragma once
/// \brief A dense single-precision matrix in the sparse solver's compressed-column form.
///
/// Entries that are not 0 are stored (a NaN counts as stored), column after column with rows
/// ascending, or, for the transpose flag 'T', the rows of the matrix become the compressed
/// columns. The three arrays come from the C allocator and are released with the object.
/// Construction throws the int −1 when an array cannot be allocated.

#include "hxnnls_export.h"

#include "vtnt/vtnt_matrix.h"

#include <cstdlib>
#include <memory>

struct tsnnls_ccs;

namespace TSNNLS {

class HXNNLS_EXPORT CompressedColumns {
public:
    CompressedColumns(const VTNT::Matrix<float>& A, char flag);
    ~CompressedColumns();
    CompressedColumns(const CompressedColumns&) = delete;
    CompressedColumns& operator=(const CompressedColumns&) = delete;

    /// The record handed to the sparse solver; it points into this object.
    tsnnls_ccs* record() { return m_record.get(); }
    int columns() const { return m_nColumns; }
    int rows() const { return m_nRows; }
    int stored() const { return m_colptr[static_cast<std::size_t>(m_nColumns)]; }
    const int* columnStarts() const { return m_colptr.get(); }
    const int* rowIndexes() const { return m_rowind.get(); }
    const double* values() const { return m_values.get(); }

private:
    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<int[], FreeDeleter> m_colptr;
    std::unique_ptr<int[], FreeDeleter> m_rowind;
    std::unique_ptr<double[], FreeDeleter> m_values;
    std::unique_ptr<tsnnls_ccs> m_record;
    int m_nColumns = 0;
    int m_nRows = 0;
};

} // namespace TSNNLS
