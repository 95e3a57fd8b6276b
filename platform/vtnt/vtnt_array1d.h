#pragma once
/// \brief One-dimensional array in shared storage, or a view into one.
///
/// Copying and assigning an `Array1D` shares the elements (one more count on the block); `copy`
/// makes an independent array. Writing through one array changes what every sharer sees; there
/// is no copy on write. A view made by `subarray` shares its parent's whole block and only owns
/// its own length and element pointer.
///
/// Element access has no bounds test: it is one pointer and an index.

#include "vtnt/vtnt_i_refvec.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace VTNT {

/// Asks an array constructor to leave its elements as the allocation gives them, for a caller
/// that writes every element before anything reads one (plain element types only).
struct NoFill {
};
inline constexpr NoFill noFill{};

template <class T>
class Array1D
{
public:
    typedef T value_type;

    /// Empty array: length 0, no storage.
    Array1D() = default;

    /// \a n zero elements (null for pointer elements); n <= 0 gives an empty array.
    explicit Array1D(Subscript n) : v_(n), n_(n > 0 ? n : 0), data_(v_.begin())
    {
        std::fill(data_, data_ + n_, T());
    }

    /// \a n elements, each set to \a value.
    Array1D(Subscript n, const T& value) : v_(n), n_(n > 0 ? n : 0), data_(v_.begin())
    {
        std::fill(data_, data_ + n_, value);
    }

    /// \a n elements left unset (see `NoFill`): the caller writes every one of them.
    Array1D(Subscript n, NoFill) : v_(n), n_(n > 0 ? n : 0), data_(v_.begin())
    {
        static_assert(std::is_trivially_default_constructible<T>::value && std::is_trivially_destructible<T>::value,
                      "only plain elements may be left unset");
    }

    Array1D(const Array1D& other) = default;

    Array1D& operator=(const Array1D& other) { return ref(other); }

    /// Shares \a other's storage, length and element pointer; self-assignment does nothing.
    Array1D& ref(const Array1D& other)
    {
        if (this != &other) {
            v_ = other.v_;
            n_ = other.n_;
            data_ = other.data_;
        }
        return *this;
    }

    /// A new array of the same length with its own storage and the same values.
    Array1D copy() const
    {
        Array1D result(n_);
        std::copy(data_, data_ + n_, result.data_);
        return result;
    }

    /// Replaces the storage by \a n zero elements; arrays that shared the old storage keep it.
    Array1D& Reset(Subscript n)
    {
        Array1D fresh(n);
        ref(fresh);
        return *this;
    }

    Subscript dim() const { return n_; }
    Subscript dim1() const { return n_; }
    Subscript length() const { return n_; }
    Subscript size() const { return n_; }

    T& operator[](Subscript i) { return data_[i]; }
    const T& operator[](Subscript i) const { return data_[i]; }

    /// Address of element 0 (null when empty). The elements are contiguous.
    T* data() { return data_; }
    const T* data() const { return data_; }

    /// A view of elements \a i0 to \a i1, both inclusive, sharing this array's storage. Empty when
    /// i0 is negative, i1 < i0 or i1 is not below the length.
    Array1D subarray(Subscript i0, Subscript i1) const
    {
        Array1D view;
        if (i0 < 0 || i1 < i0 || i1 >= n_)
            return view;
        view.v_ = v_;
        view.n_ = i1 - i0 + 1;
        view.data_ = data_ + i0;
        return view;
    }

    /// The median of the elements (0 for an empty array), from a heap-sorted copy: the middle
    /// element of an odd count; of an even count the mean of the two middle ones, in integer
    /// arithmetic (remainder dropped) for integer elements. The array is not changed; \a index is
    /// not used.
    T Median(int* index = nullptr) const
    {
        (void)index;
        if (n_ <= 0)
            return T(0);
        std::vector<T> sorted(data_, data_ + n_);
        std::make_heap(sorted.begin(), sorted.end());
        std::sort_heap(sorted.begin(), sorted.end());
        const size_t h = size_t(n_ / 2);
        if (n_ % 2 == 1)
            return sorted[h];
        if (std::is_integral<T>::value)
            return T(((long long)(sorted[h - 1]) + (long long)(sorted[h])) / 2);
        return T((sorted[h - 1] + sorted[h]) * 0.5);
    }

    /// Number of arrays sharing the storage (0 when empty).
    int ref_count() const { return v_.ref_count(); }

private:
    i_refvec<T> v_;
    Subscript n_ = 0;
    T* data_ = nullptr;
};

} // namespace VTNT
