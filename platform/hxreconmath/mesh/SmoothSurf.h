#pragma once
/// \brief Laplacian smoothing of a triangle surface given as a vertex array and a polygon list.

#include "hxreconmath_export.h"

#include <cstdint>

/// Moves every vertex (x, y, z floats) \a nIterations times by \a fFactor of the way towards the
/// mean of its neighbours. The polygon list holds, per polygon, its corner count and then its
/// vertex indices; polygons with an index outside the vertices are skipped, isolated vertices
/// stay where they are.
HXRECONMATH_EXPORT void SmoothSurf(float* pVertices, long nVertices, const int64_t* pPolygons, long nLength,
                                   int nIterations, float fFactor);
