#pragma once
/// \brief Storage of the dense solvers' large work arrays (the column-major copy of A, AᵀA, the
/// triangular factors), left unset: the caller writes every element it reads.
///
/// A block of a few megabytes and more is aligned to huge pages: fresh memory is then mapped in
/// 2 MiB steps instead of one page fault per 4 KiB (on this kind of machine about 1 ms for each
/// 4 MB, 10 ms for a 1,889 × 1,889 AᵀA). Smaller blocks come from the ordinary heap, where
/// rounding up to a huge page would waste more than the faults cost.

#include "vtnt/vtnt_i_refvec.h"

#include <cstddef>
#include <memory>

namespace hxnnls {

/// Bytes from which a block is aligned to huge pages.
constexpr std::size_t kHugeBlockBytes = std::size_t(4) << 20;

struct DoubleBlockDelete {
    bool huge = false;
    void operator()(double* p) const
    {
        if (huge)
            VTNT::freeHugePageBlock(p);
        else
            delete[] p;
    }
};

using DoubleBlock = std::unique_ptr<double[], DoubleBlockDelete>;

/// \a count doubles, unset; throws std::bad_alloc.
inline DoubleBlock doubleBlock(std::size_t count)
{
    if (count < kHugeBlockBytes / sizeof(double))
        return DoubleBlock(new double[count], DoubleBlockDelete{false});
    return DoubleBlock(static_cast<double*>(VTNT::allocateHugePageBlock(count, sizeof(double))),
                       DoubleBlockDelete{true});
}

} // namespace hxnnls
