#pragma once
/// \brief Refiners that add points to a mesh in place: `mesh_refine_Area` splits upward-facing
/// triangles until none is larger than a given area; `mesh_refine_iteration` splits every
/// triangle into four at its edge midpoints, a given number of passes.
///
/// Both finish by replacing the mesh's points and triangles and refreshing its normals and ranges.
/// An area limit that is not positive (or not a number) splits nothing.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"

#include <cstdint>
#include <deque>

namespace IA3D {

class HXMESHVOLUME_EXPORT mesh_refine_base {
public:
    explicit mesh_refine_base(mesh& m) : surface(m) {}
    virtual ~mesh_refine_base() = default;
    virtual void refine(double max_area, double max_angle) = 0;
    virtual void refine(long passes) = 0;

    mesh& surface;
};

class HXMESHVOLUME_EXPORT mesh_refine_Area : public mesh_refine_base {
public:
    struct _EleData {
        double area = 0.0;
        uint64_t triangle = 0;
    };
    explicit mesh_refine_Area(mesh& m) : mesh_refine_base(m) {}
    void refine(double max_area, double max_angle) override;
    void refine(long) override {} // this refiner works by area only
    void calculateArea();

    std::deque<_EleData> elements;
};

class HXMESHVOLUME_EXPORT mesh_refine_iteration : public mesh_refine_base {
public:
    explicit mesh_refine_iteration(mesh& m) : mesh_refine_base(m) {}
    void refine(double, double) override {} // this refiner works by passes only
    void refine(long passes) override;
};

struct _Middle_point {
    int index = 0;
    mesh::_Point point;
};

HXMESHVOLUME_EXPORT bool UDgreater(mesh_refine_Area::_EleData a, mesh_refine_Area::_EleData b);

} // namespace IA3D
