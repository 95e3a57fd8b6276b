#pragma once
/// \brief `IA3D::array3D`, a dense three-dimensional array, and `IA3D::array3D_slice`, one of
/// its planes seen as an image.
///
/// Element (i, j, k) lies at i + size1 (j + size2 k): i fastest. Header-only; every user carries
/// its own instances. A slice view owns nothing: its array must outlive it.

#include "hxmeshvolume/mesh/errors.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace IA3D {

template <class T>
class array3D {
public:
    typedef T _Type;

    std::vector<T> data;
    std::size_t size1 = 0;
    std::size_t size2 = 0;
    std::size_t size3 = 0;
    std::size_t plane_size = 0;
    std::size_t total_size = 0;

    /// a x b x c elements, all zero. A size of 2^31 or more, or a product the size type cannot
    /// hold, throws with the array unchanged.
    void resize(std::size_t a, std::size_t b, std::size_t c)
    {
        const std::size_t limit = std::size_t(1) << 31;
        if (a >= limit || b >= limit || c >= limit)
            throw std::runtime_error(errors::array_too_big);
        std::size_t plane = a * b;
        if (a != 0 && plane / a != b)
            throw std::runtime_error(errors::array_too_big);
        std::size_t total = plane * c;
        if (plane != 0 && total / plane != c)
            throw std::runtime_error(errors::array_too_big);
        if (total > data.max_size())
            throw std::runtime_error(errors::array_too_big);
        data.assign(total, T());
        size1 = a;
        size2 = b;
        size3 = c;
        plane_size = plane;
        total_size = total;
    }

    void swap(array3D& other)
    {
        if (this == &other)
            return;
        data.swap(other.data);
        std::swap(size1, other.size1);
        std::swap(size2, other.size2);
        std::swap(size3, other.size3);
        std::swap(plane_size, other.plane_size);
        std::swap(total_size, other.total_size);
    }

    T& at(std::size_t i, std::size_t j, std::size_t k) { return data[i + size1 * (j + size2 * k)]; }
    const T& at(std::size_t i, std::size_t j, std::size_t k) const { return data[i + size1 * (j + size2 * k)]; }
};

/// Plane k of an array as an image of size1 columns and size2 rows.
template <class T>
class array3D_slice {
public:
    typedef T _Type;

    array3D<T>& array;
    std::size_t slice;

    array3D_slice(array3D<T>& a, std::size_t k) : array(a), slice(k) {}

    std::size_t get_width() const { return array.size1; }
    std::size_t get_height() const { return array.size2; }
    T& at(std::size_t r, std::size_t c) { return array.data[slice * array.plane_size + r * array.size1 + c]; }
    const T& at(std::size_t r, std::size_t c) const
    {
        return array.data[slice * array.plane_size + r * array.size1 + c];
    }
    void clear_buffer()
    {
        std::fill(array.data.begin() + static_cast<std::ptrdiff_t>(slice * array.plane_size),
                  array.data.begin() + static_cast<std::ptrdiff_t>((slice + 1) * array.plane_size), T());
    }
};

} // namespace IA3D
