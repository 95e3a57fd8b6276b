#pragma once
/// \brief The box geometry of a volume node: positions with texture coordinates and colours, the
/// eight corners and twelve edges of the box, the view vector and the slice polygons that cut the
/// box perpendicular to it. Plain functions without OpenGL, so they are tested on their own.

#include "rendering/VolumeVector.h"

#include <array>
#include <vector>

namespace volumegeometry {

/// The twelve box edges as pairs of corner indices.
extern const int kEdges[12][2];
/// Row k: the edges in the order slice polygons take their vertices when corner k is the corner
/// farthest along the view direction.
extern const int kEdgeList[8][12];

/// The eight corners of the box from \a minimum to \a maximum with axis signs \a signs: along each
/// axis the low end is −s·|min| and the high end s·|max|; texture coordinates run 0 to 1 from the
/// low to the high corner index, so an inverted axis mirrors the texture.
std::array<CVector, 8> boxCorners(const double minimum[3], const double maximum[3], const int signs[3]);

/// The direction away from the viewer in object coordinates: the negated third row of the
/// model-view matrix \a m (16 values in OpenGL column order), not normalised, w = 0.
CVector viewVector(const double m[16]);

/// Index of the corner farthest along \a view (the lowest index among equals), with the smallest
/// and largest distance along it.
int farthestCorner(const std::array<CVector, 8>& corners, const CVector& view, double& dmin, double& dmax);

/// Number of planes spaced \a delta apart between \a dmin and \a dmax.
int sliceCount(double dmin, double dmax, double delta);

/// The slice polygons (three to six vertices each, repeated vertices included) of the planes that
/// cut the box perpendicular to \a view at spacing \a delta, farthest first.
std::vector<std::array<CVector, 6>> slicePolygons(const std::array<CVector, 8>& corners, const CVector& view,
                                                   double delta);

/// The polygon of one cut from the twelve edges of a farthest-corner row (\a start, \a dir) at the
/// edge fractions \a lambda, \a cut telling which edges the plane crosses: P0 from edges 0, 1, 3
/// (else no polygon: false), P1 from 2 else P0, P2 from 4, 5 else 7, P3 from 6 else P2, P4 from 8,
/// 9 else 11, P5 from 10 else P4.
bool cutPolygon(const CVector start[12], const CVector dir[12], const float lambda[12], const bool cut[12],
                std::array<CVector, 6>& polygon);

/// The number of times \a v can be halved while above 1.
unsigned long log2(unsigned long v);
unsigned long pow2(unsigned long n);
/// True when \a v has at most one bit set.
bool isPow2(unsigned v);
/// \a v itself when it is a power of two (or 0) and \a allowEqual; 2 below 2; else the smallest
/// power of two above \a v.
unsigned nextPow2(unsigned v, bool allowEqual);

} // namespace volumegeometry
