#pragma once
/// \brief Numeric vectors over shared storage, with element-wise arithmetic, sort and selection.
///
/// `Vector` is an `Array1D` with vector operations; every operation returns a new vector with its
/// own storage except `subarray`, which is a view. `ColumnVector` and `RowVector` have the same
/// storage; they exist so that a column times a row is the outer product (declared here, defined
/// with the matrices in vtnt_matrix.h).
///
/// Length preconditions (equal lengths of the operands) are checked in every build and raise
/// `M_Exception` with the text of the broken condition.

#include "vtnt/vtnt_array1d.h"
#include "vtnt/vtnt_exception.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace VTNT {

namespace detail {

/// Raises the numeric exception with \a condition as its text when \a holds is false.
inline void require(bool holds, const char* condition)
{
    if (!holds)
        throw M_Exception(condition);
}

template <class T>
T absolute(const T& value)
{
    if constexpr (std::is_floating_point<T>::value)
        return std::fabs(value);
    else if constexpr (std::is_signed<T>::value)
        return value < 0 ? static_cast<T>(-value) : value;
    else
        return value;
}

} // namespace detail

/// Sorts \a a[l..r] in ascending order and applies every move of an element of \a a to the same
/// positions of \a index. Median-of-three quicksort for ranges of 8 and more, straight insertion
/// below (which keeps equal elements in their order). Deferred ranges wait on a stack of 25; a
/// deeper sort writes "NSTACK too small in sort." to the standard output and goes on with a
/// larger stack.
template <class T>
void quicksort(Array1D<T>& a, Subscript l, Subscript r, Array1D<long>& index)
{
    const Subscript n = a.dim();
    if (n == 0 || index.dim() < n)
        return;
    l = std::max<Subscript>(l, 0);
    r = std::min<Subscript>(r, n - 1);
    if (r <= l)
        return;

    constexpr Subscript insertionLimit = 7;
    constexpr std::size_t stackLimit = 50;
    T* arr = a.data();
    long* idx = index.data();
    std::vector<Subscript> stack;
    bool warned = false;

    for (;;) {
        if (r - l < insertionLimit) {
            for (Subscript j = l + 1; j <= r; ++j) {
                const T value = arr[j];
                const long tag = idx[j];
                Subscript i = j - 1;
                for (; i >= l; --i) {
                    if (!(arr[i] > value))
                        break;
                    arr[i + 1] = arr[i];
                    idx[i + 1] = idx[i];
                }
                arr[i + 1] = value;
                idx[i + 1] = tag;
            }
            if (stack.empty())
                return;
            r = stack.back();
            stack.pop_back();
            l = stack.back();
            stack.pop_back();
            continue;
        }

        const Subscript k = (l + r) / 2;
        std::swap(arr[k], arr[l + 1]);
        std::swap(idx[k], idx[l + 1]);
        if (arr[l] > arr[r]) {
            std::swap(arr[l], arr[r]);
            std::swap(idx[l], idx[r]);
        }
        if (arr[l + 1] > arr[r]) {
            std::swap(arr[l + 1], arr[r]);
            std::swap(idx[l + 1], idx[r]);
        }
        if (arr[l] > arr[l + 1]) {
            std::swap(arr[l], arr[l + 1]);
            std::swap(idx[l], idx[l + 1]);
        }
        Subscript i = l + 1;
        Subscript j = r;
        const T pivot = arr[l + 1];
        const long pivotTag = idx[l + 1];
        for (;;) {
            do
                ++i;
            while (arr[i] < pivot);
            do
                --j;
            while (arr[j] > pivot);
            if (j < i)
                break;
            std::swap(arr[i], arr[j]);
            std::swap(idx[i], idx[j]);
        }
        arr[l + 1] = arr[j];
        arr[j] = pivot;
        idx[l + 1] = idx[j];
        idx[j] = pivotTag;

        if (stack.size() + 2 > stackLimit && !warned) {
            std::cout << "NSTACK too small in sort." << std::flush;
            warned = true;
        }
        if (r - i + 1 >= j - l) {
            stack.push_back(i);
            stack.push_back(r);
            r = j - 1;
        } else {
            stack.push_back(l);
            stack.push_back(j - 1);
            l = i;
        }
    }
}

/// Sorts \a a in place, ascending; \a index becomes 0, 1, 2, … moved along with the elements,
/// so that the element now at position k was at position index[k] before.
template <class T>
void sort(Array1D<T>& a, Array1D<long>& index)
{
    const Subscript n = a.dim();
    index = Array1D<long>(n);
    for (Subscript k = 0; k < n; ++k)
        index[k] = static_cast<long>(k);
    if (n > 1)
        quicksort(a, 0, n - 1, index);
}

template <class T>
class Vector : public Array1D<T>
{
public:
    typedef T value_type;

    Vector() = default;
    explicit Vector(Subscript n) : Array1D<T>(n) {}
    Vector(Subscript n, const T& value) : Array1D<T>(n, value) {}
    /// Shares \a a's storage.
    Vector(const Array1D<T>& a) : Array1D<T>(a) {}
    Vector(const Vector& other) = default;

    Vector& operator=(const Vector& other)
    {
        Array1D<T>::ref(other);
        return *this;
    }

    Vector copy() const { return Vector(Array1D<T>::copy()); }

    Vector subarray(Subscript i0, Subscript i1) const
    {
        return Vector(Array1D<T>::subarray(i0, i1));
    }

    Vector& Reset(Subscript n)
    {
        Array1D<T>::Reset(n);
        return *this;
    }

    Vector operator+(const Vector& w) const
    {
        return combine(w, [](const T& a, const T& b) { return static_cast<T>(a + b); });
    }
    Vector operator-(const Vector& w) const
    {
        return combine(w, [](const T& a, const T& b) { return static_cast<T>(a - b); });
    }
    Vector operator*(const Vector& w) const
    {
        return combine(w, [](const T& a, const T& b) { return static_cast<T>(a * b); });
    }
    Vector operator/(const Vector& w) const
    {
        return combine(w, [](const T& a, const T& b) { return static_cast<T>(a / b); });
    }

    /// Each element minus \a s.
    Vector operator-(const T& s) const
    {
        Vector result(this->dim());
        for (Subscript i = 0; i < this->dim(); ++i)
            result[i] = static_cast<T>((*this)[i] - s);
        return result;
    }

    /// Multiplies element by element in place; the lengths must be equal.
    Vector& operator*=(const Vector& w)
    {
        detail::require(this->dim() == w.dim(), "this->n_ == w.n_");
        for (Subscript i = 0; i < this->dim(); ++i)
            (*this)[i] = static_cast<T>((*this)[i] * w[i]);
        return *this;
    }

    /// Adds \a w element by element in place; the lengths must be equal.
    Vector& operator+=(const Vector& w)
    {
        detail::require(this->dim() == w.dim(), "this->n_ == w.n_");
        for (Subscript i = 0; i < this->dim(); ++i)
            (*this)[i] = static_cast<T>((*this)[i] + w[i]);
        return *this;
    }

    /// 1 where the element minus \a value is negative, else 0.
    Vector<int> operator<(const T& value) const
    {
        Vector<int> result(this->dim());
        for (Subscript i = 0; i < this->dim(); ++i)
            result[i] = ((*this)[i] - value) < T(0) ? 1 : 0;
        return result;
    }

    /// Element p[k] of this vector at position k. Empty when a position is negative or not below
    /// the length.
    Vector index(const Array1D<long>& p) const
    {
        const Subscript n = p.dim();
        for (Subscript k = 0; k < n; ++k) {
            if (p[k] < 0 || p[k] >= this->dim())
                return Vector();
        }
        Vector result(n);
        for (Subscript k = 0; k < n; ++k)
            result[k] = (*this)[p[k]];
        return result;
    }

    /// Sorts this vector in place, ascending, and returns positions p such that the element now
    /// at position k was at position p[k] before.
    Vector<long> sort()
    {
        Array1D<long> p;
        VTNT::sort<T>(*this, p);
        return Vector<long>(p);
    }

    /// Positions, ascending, of the elements e for which "e op value" holds; op is one of ">",
    /// "<", "==", ">=", "<=", "!=". A NaN element satisfies only "!="; any other op gives an
    /// empty result.
    Vector<long> find_if(const std::string& op, const T& value) const
    {
        if (op == ">")
            return select([&](const T& e) { return e > value; });
        if (op == "<")
            return select([&](const T& e) { return e < value; });
        if (op == "==")
            return select([&](const T& e) { return e == value; });
        if (op == ">=")
            return select([&](const T& e) { return e >= value; });
        if (op == "<=")
            return select([&](const T& e) { return e <= value; });
        if (op == "!=")
            return select([&](const T& e) { return e != value; });
        return Vector<long>();
    }

private:
    template <class Op>
    Vector combine(const Vector& w, Op op) const
    {
        const Subscript N = w.dim();
        detail::require(this->dim() == N, "this->n_ == N");
        Vector result(N);
        for (Subscript i = 0; i < N; ++i)
            result[i] = op((*this)[i], w[i]);
        return result;
    }

    template <class Pred>
    Vector<long> select(Pred pred) const
    {
        Subscript count = 0;
        for (Subscript i = 0; i < this->dim(); ++i) {
            if (pred((*this)[i]))
                ++count;
        }
        Vector<long> result(count);
        Subscript k = 0;
        for (Subscript i = 0; i < this->dim(); ++i) {
            if (pred((*this)[i]))
                result[k++] = static_cast<long>(i);
        }
        return result;
    }
};

/// A vector taken as a column; a column times a row is the outer product.
template <class T>
class ColumnVector : public Vector<T>
{
public:
    ColumnVector() = default;
    explicit ColumnVector(Subscript n) : Vector<T>(n) {}
    ColumnVector(Subscript n, const T& value) : Vector<T>(n, value) {}
    /// Shares \a v's storage.
    ColumnVector(const Array1D<T>& v) : Vector<T>(v) {}
    ColumnVector(const ColumnVector& other) = default;
    ColumnVector& operator=(const ColumnVector& other)
    {
        Vector<T>::operator=(other);
        return *this;
    }
};

/// A vector taken as a row.
template <class T>
class RowVector : public Vector<T>
{
public:
    RowVector() = default;
    explicit RowVector(Subscript n) : Vector<T>(n) {}
    RowVector(Subscript n, const T& value) : Vector<T>(n, value) {}
    /// Shares \a v's storage.
    RowVector(const Array1D<T>& v) : Vector<T>(v) {}
    RowVector(const RowVector& other) = default;
    RowVector& operator=(const RowVector& other)
    {
        Vector<T>::operator=(other);
        return *this;
    }
};

template <class T>
class Matrix;

/// Outer product: element (i, j) is c[i]·r[j] (defined in vtnt_matrix.h).
template <class T>
Matrix<T> operator*(const ColumnVector<T>& c, const RowVector<T>& r);

/// Each element raised to the power \a k.
template <class T>
Vector<T> power(const Vector<T>& v, int k)
{
    Vector<T> result(v.dim());
    for (Subscript i = 0; i < v.dim(); ++i)
        result[i] = static_cast<T>(std::pow(v[i], k));
    return result;
}

/// Natural logarithm of each element greater than 0; 0 for every other element (NaN included).
template <class T>
Vector<T> log(const Vector<T>& v)
{
    Vector<T> result(v.dim());
    for (Subscript i = 0; i < v.dim(); ++i)
        result[i] = v[i] > 0 ? static_cast<T>(std::log(v[i])) : T(0);
    return result;
}

/// Running sums: element i is the sum of elements 0 to i.
template <class T>
Vector<T> cumsum(const Vector<T>& v)
{
    Vector<T> result(v.dim());
    T total = T(0);
    for (Subscript i = 0; i < v.dim(); ++i) {
        total += v[i];
        result[i] = total;
    }
    return result;
}

/// Square root of each element greater than 0; 0 for every other element.
template <class T>
Vector<T> vsqrt(const Vector<T>& v)
{
    Vector<T> result(v.dim());
    for (Subscript i = 0; i < v.dim(); ++i)
        result[i] = v[i] > 0 ? static_cast<T>(std::sqrt(v[i])) : T(0);
    return result;
}

} // namespace VTNT
