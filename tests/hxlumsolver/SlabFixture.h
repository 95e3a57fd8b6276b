#pragma once
// A closed box mesh (the subject slab) and a point source's noise-free surface photon density.

#include "hxmeshvolume/mesh/mesh.h"
#include "hxrecon3d/model/Recon3DInfo.h"

#include <map>
#include <tuple>
#include <vector>

namespace slab {

/// Box [−w/2, w/2] × [−d/2, d/2] × [0, h] with nodes every \a step mm on each face, shared at
/// the edges; triangles wound so that the stored point normals point into the box.
IA3D::mesh box(double w, double d, double h, double step);

/// Indices of the points on the top face (z = h).
std::vector<unsigned long> topVertices(const IA3D::mesh& mesh, double h);

/// A luminescence input over \a mesh with bands "580" (μa 0.02, μs′ 1.0) and "620" (μa 0.01,
/// μs′ 1.2), index 1.4 and its effective reflection coefficient.
Recon3DInfo input(const IA3D::mesh& mesh);

} // namespace slab
