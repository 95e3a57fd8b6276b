#pragma once
/// \brief The flat views of a volume node without OpenGL: the polygon where one plane cuts the
/// box, the six crop planes around a box shrunk by per-corner offsets, the axis-aligned quads of a
/// thick slab, and the 256-entry slice colour table built from a colour palette.
///
/// Plain functions so the drawing rules are tested from tables; the node (CGLVolume) sends their
/// results to OpenGL.

#include "rendering/VolumeGeometry.h"

#include <array>
#include <vector>

class CILPalette;

namespace volumeslice {

/// The cut of the plane a·x + b·y + c·z = e (\a plane) through the box with \a corners (each with
/// w = 1) whose bounding box runs from \a minimum to \a maximum: the six vertices P0..P5 of the
/// volume pass's rule (repeated vertices included). False when the plane misses the box.
bool slicePolygon(const std::array<CVector, 8>& corners, const double minimum[3], const double maximum[3],
                  const double plane[4], std::array<CVector, 6>& polygon);

/// The six crop planes (a, b, c, d with a·x + b·y + c·z + d ≥ 0 kept) of the box \a minimum to
/// \a maximum after moving each corner by its offset fraction (\a offsets, eight corners of three
/// components, corner order of the cropping tool: 0 = all minimum, 1 = x maximum, 2 = x and y
/// maximum, 3 = y maximum, 4 to 7 the same at z maximum). The z component moves the opposite way
/// to x and y. Plane order: z maximum, z minimum, x minimum, x maximum, y minimum, y maximum.
void cropPlaneEquations(const double minimum[3], const double maximum[3], const float offsets[8][3],
                        double planes[6][4]);

/// Index 0, 1, 2 of a slice axis value 1 (x), 2 (y), 4 (z); -1 for any other value.
int axisIndex(int nAxis);

/// One quad of a thick slab: four positions and their texture coordinates.
struct SSlabQuad {
    double position[4][3];
    double texture[4][3];
};

/// Number of slab quads across the box along one axis: ⌊|high − low| / delta + 1⌋, 0 for a
/// spacing that is not positive.
int slabQuadCount(double dLow, double dHigh, double dDelta);

/// The \a nCount quads perpendicular to axis \a nIndex (0 x, 1 y, 2 z) across the box \a minimum
/// to \a maximum with axis signs \a signs, last first (i = n − 1 down to 0).
std::vector<SSlabQuad> slabQuads(int nIndex, const double minimum[3], const double maximum[3], const int signs[3],
                                 int nCount);

/// The two clip planes of a slab low ≤ coordinate ≤ high along axis \a nIndex.
void slabClipPlanes(int nIndex, double dLow, double dHigh, double planes[2][4]);

/// Fills the 256 RGBA entries of a slice colour table from \a palette: a short palette is
/// stretched by repeating its last entry (mirrored when the palette is reversed); a longer one is
/// sampled through its value mapping. False (and \a table untouched) for a palette without
/// entries.
bool sliceTableFromPalette(const CILPalette& palette, unsigned char table[1024]);

/// The slice range in the shader's units: (value − m) / (M − m) with m and M the data range
/// truncated to integers and held within int, as the palette's slice scale holds them
/// (`C3DVolumeData::wholeCounts`); a range without extent counts as 1.
float colorBarFraction(float fValue, float fDataMin, float fDataMax);

} // namespace volumeslice
