#pragma once
/// \brief Shared, reference-counted element block under the numeric arrays.
///
/// One heap block of elements and a separately allocated 32-bit count. Every array that refers to
/// the block holds one count on it; the block and the count are freed when the last holder lets
/// go. An empty buffer (no elements) owns nothing and both pointers are null.
///
/// The count is a plain integer: arrays that share one block must not be copied, assigned or
/// destroyed on different threads at the same time. Each solver builds and drops its own arrays
/// on one thread.

#include <cstddef>
#include <cstdint>

namespace VTNT {

/// Signed 64-bit index and length type of the numeric arrays.
using Subscript = std::int64_t;

// GCC 12 reports uses after free in the release and assignment paths once a copy and its source
// are released in one inlined sequence: it cannot see that the count reaches zero only in the last
// holder and that assignment between sharers of one block returns early.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
template <class T>
class i_refvec
{
public:
    typedef T value_type;

    i_refvec() = default;

    /// A block of \a n elements with a count of 1; n <= 0 allocates nothing. The elements are
    /// not initialised here: the arrays built on the block fill it. A size that overflows the
    /// address range throws the standard out-of-memory exception.
    explicit i_refvec(Subscript n)
    {
        if (n > 0) {
            data_ = new T[static_cast<std::size_t>(n)];
            ref_ = new int(1);
        }
    }

    i_refvec(const i_refvec& other) : data_(other.data_), ref_(other.ref_)
    {
        if (ref_)
            ++*ref_;
    }

    i_refvec& operator=(const i_refvec& other)
    {
        if (this == &other || ref_ == other.ref_)
            return *this;
        release();
        data_ = other.data_;
        ref_ = other.ref_;
        if (ref_)
            ++*ref_;
        return *this;
    }

    ~i_refvec() { release(); }

    T* begin() { return data_; }
    const T* begin() const { return data_; }

    T& operator[](Subscript i) { return data_[i]; }
    const T& operator[](Subscript i) const { return data_[i]; }

    /// Number of holders of the block; 0 for an empty buffer.
    int ref_count() const { return ref_ ? *ref_ : 0; }
    bool is_null() const { return data_ == nullptr; }

    /// Lets go of the block: frees it and its count when this was the last holder.
    void release()
    {
        if (!ref_)
            return;
        if (--*ref_ == 0) {
            delete[] data_;
            delete ref_;
        }
        data_ = nullptr;
        ref_ = nullptr;
    }

private:
    T* data_ = nullptr;
    int* ref_ = nullptr;
};
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

} // namespace VTNT
