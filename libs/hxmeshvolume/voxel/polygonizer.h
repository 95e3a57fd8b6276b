#pragma once
/// \brief Continuation polygonizer of implicit surfaces over a cubic lattice.
///
/// From a seed point it finds a point on each side of the function, converges onto the surface
/// and walks the lattice cubes that the surface crosses, triangulating each through the cube
/// table (or six tetrahedra). Every corner is evaluated once, every edge vertex computed once
/// and shared by the triangles around its edge, every cube visited once. The searches for the
/// start draw from one random sequence shared by the whole process (a minimal standard generator
/// with a 32-entry shuffle table), guarded by a lock so that polygonizers may run on several
/// threads. Failing to find a start throws the text "can't find starting point".

#include "hxmeshvolume_export.h"

#include <vector>

class HXMESHVOLUME_EXPORT ImplicitFunction {
public:
    /// Positive on one side of the surface; zero counts with the other side.
    virtual double eval(double x, double y, double z) = 0;
};

struct POINT_TL {
    double x = 0.0, y = 0.0, z = 0.0;
};

struct TRIANGLE {
    int i1 = 0, i2 = 0, i3 = 0;
};

class HXMESHVOLUME_EXPORT Polygonizer {
public:
    std::vector<POINT_TL> normals_out;
    std::vector<POINT_TL> vertices_out;
    std::vector<TRIANGLE> triangles_out;
    ImplicitFunction* function = nullptr;
    double cube_size = 0.0;
    int bounds[3] = {0, 0, 0};

    /// Empties the outputs and polygonizes the surface reached from (x, y, z).
    void march(bool tetrahedra, double x, double y, double z);
};

/// The next number of the process-wide sequence for a search whose own state is \a state.
HXMESHVOLUME_EXPORT double polygonizer_ran1(long& state);
