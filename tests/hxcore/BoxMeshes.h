#pragma once
// Closed box meshes for the scene and 3D view tests (offscreen and GL suites).

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DMesh.h"

#include <gtest/gtest.h>

namespace hxtest {

/// Loads into \a mesh the closed box from \a lo to \a hi (8 vertices, 12 triangles facing out).
/// Call through ASSERT_NO_FATAL_FAILURE where a test goes on with the mesh.
inline void loadBox(C3DMesh& mesh, const Coord3d& lo, const Coord3d& hi)
{
    const float v[8][3] = {{float(lo.x), float(lo.y), float(lo.z)}, {float(hi.x), float(lo.y), float(lo.z)},
                           {float(hi.x), float(hi.y), float(lo.z)}, {float(lo.x), float(hi.y), float(lo.z)},
                           {float(lo.x), float(lo.y), float(hi.z)}, {float(hi.x), float(lo.y), float(hi.z)},
                           {float(hi.x), float(hi.y), float(hi.z)}, {float(lo.x), float(hi.y), float(hi.z)}};
    const unsigned int t[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                   {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    ASSERT_TRUE(mesh.loadData(&v[0][0], 8, &t[0][0], 12, DiffColor{0.5f, 0.5f, 0.5f}));
}

/// The cube of half side \a h around the origin.
inline void loadBox(C3DMesh& mesh, float h)
{
    loadBox(mesh, Coord3d{-h, -h, -h}, Coord3d{h, h, h});
}

} // namespace hxtest
