#pragma once
/// \brief Rows-by-columns array in shared storage, stored row after row.
///
/// The elements live in one shared block (element (i, j) at i·n + j); a shared row table holds
/// one pointer per row, and every access goes through it (a[i][j]). The block of an array that
/// was not made by `subarray` is therefore the row-major image of the array, which is at the same
/// time the column-major image of its transpose: the LAPACK layer relies on that.
///
/// An `Array2D` is either 0 by 0 with no storage, or holds m·n elements and m row pointers.
/// Copying and assigning share both the block and the row table; a `subarray` view shares the
/// block and has a row table of its own.

#include "vtnt/vtnt_array1d.h"

#include <limits>
#include <new>

namespace VTNT {

template <class T>
class Array2D
{
public:
    typedef T value_type;

    Array2D() = default;

    /// \a m by \a n zeros; 0 by 0 when m or n is 0 or negative.
    Array2D(Subscript m, Subscript n) { build(m, n, T()); }

    /// \a m by \a n elements, each set to \a value.
    Array2D(Subscript m, Subscript n, const T& value) { build(m, n, value); }

    /// \a m by \a n elements left unset (see `NoFill`): the caller writes every one of them.
    Array2D(Subscript m, Subscript n, NoFill) { build(m, n, noFill); }

    Array2D(const Array2D& other) = default;

    Array2D& operator=(const Array2D& other) { return ref(other); }

    /// Shares \a other's block and row table; self-assignment does nothing.
    Array2D& ref(const Array2D& other)
    {
        if (this != &other) {
            data_ = other.data_;
            v_ = other.v_;
            m_ = other.m_;
            n_ = other.n_;
        }
        return *this;
    }

    /// An independent array of the same size and values, stored contiguously.
    Array2D copy() const
    {
        Array2D result(m_, n_);
        for (Subscript i = 0; i < m_; ++i)
            std::copy(v_[i], v_[i] + n_, result.v_[i]);
        return result;
    }

    /// Replaces the storage by a new \a m by \a n array of zeros; sharers keep the old storage.
    Array2D& Reset(Subscript m, Subscript n)
    {
        Array2D fresh(m, n);
        ref(fresh);
        return *this;
    }

    T* operator[](Subscript i) { return v_[i]; }
    const T* operator[](Subscript i) const { return v_[i]; }

    /// Start of the shared element block (null when empty). For an array that is not a view this
    /// is the row-major image of the array (see `is_contiguous`).
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }

    Subscript dim1() const { return m_; }
    Subscript dim2() const { return n_; }
    Subscript num_rows() const { return m_; }
    Subscript num_cols() const { return n_; }

    /// True when the rows follow each other without gaps from the start of the block, so that the
    /// block is the row-major image of this array (false for most `subarray` views).
    bool is_contiguous() const
    {
        if (m_ == 0)
            return true;
        if (v_[0] != data_.data())
            return false;
        for (Subscript i = 1; i < m_; ++i) {
            if (v_[i] != v_[0] + i * n_)
                return false;
        }
        return true;
    }

    /// A view of rows \a i0 to \a i1 and columns \a j0 to \a j1 (inclusive) that shares this
    /// array's block. Empty when a range is reversed or reaches outside the array.
    Array2D subarray(Subscript i0, Subscript i1, Subscript j0, Subscript j1) const
    {
        Array2D view;
        if (i0 < 0 || j0 < 0 || i1 < i0 || j1 < j0 || i1 >= m_ || j1 >= n_)
            return view;
        view.data_ = data_;
        view.m_ = i1 - i0 + 1;
        view.n_ = j1 - j0 + 1;
        view.v_ = Array1D<T*>(view.m_);
        for (Subscript i = 0; i < view.m_; ++i)
            view.v_[i] = v_[i0 + i] + j0;
        return view;
    }

    /// Number of arrays sharing the element block (0 when empty).
    int ref_count() const { return data_.ref_count(); }

protected:
    /// \a m by \a n elements from Array1D's constructor for \a m·n and \a fill (a value or noFill).
    template <class Fill>
    void build(Subscript m, Subscript n, const Fill& fill)
    {
        if (m <= 0 || n <= 0)
            return;
        if (m > std::numeric_limits<Subscript>::max() / n)
            throw std::bad_alloc();
        data_ = Array1D<T>(m * n, fill);
        // Every row pointer is set below: the table needs no zero fill first.
        v_ = Array1D<T*>(m, noFill);
        m_ = m;
        n_ = n;
        for (Subscript i = 0; i < m; ++i)
            v_[i] = data_.data() + i * n;
    }

private:
    Array1D<T> data_;
    Array1D<T*> v_;
    Subscript m_ = 0;
    Subscript n_ = 0;
};

} // namespace VTNT
