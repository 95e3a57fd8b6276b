#pragma once
/// \brief The cross product and unit scaling of the toolkit as inline functions, for the loops of
/// the library that run them once per triangle or point; the exported `cross_product`,
/// `reduce_to_unit` and `get_normal` are these same computations.

#include "hxmeshvolume/mesh/mesh.h"

#include <cmath>

namespace IA3D {
namespace detail {

inline mesh::_Vector cross(const mesh::_Vector& a, const mesh::_Vector& b)
{
    return mesh::_Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline void unit(mesh::_Vector& v)
{
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l > 1e-12) {
        v.x /= l;
        v.y /= l;
        v.z /= l;
    } else {
        v = mesh::_Vector(0.0, 0.0, 0.0);
    }
}

inline mesh::_Vector difference(const mesh::_Point& a, const mesh::_Point& b)
{
    return mesh::_Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}

/// (P3 - P1) x (P2 - P1), normalised.
inline mesh::_Vector normal(const mesh& m, const mesh::_Triangle& t)
{
    const mesh::_Point& a = m.points[static_cast<std::size_t>(t.t1)];
    const mesh::_Point& b = m.points[static_cast<std::size_t>(t.t2)];
    const mesh::_Point& c = m.points[static_cast<std::size_t>(t.t3)];
    mesh::_Vector n = cross(difference(c, a), difference(b, a));
    unit(n);
    return n;
}

} // namespace detail
} // namespace IA3D
