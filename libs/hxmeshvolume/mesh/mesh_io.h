#pragma once
/// \brief Mesh text files and the three-corner faces of DXF files.
///
/// The text format: the point count, one "x y z" line per point, the triangle count, one
/// "t1 t2 t3" line per triangle, optionally followed by a count of appended records each made of
/// an integer key and 16 numbers. Numbers are written with the stream's own formatting; streams
/// use the classic locale unless the caller imbues another one. The readers refuse what they
/// cannot read (a token that is not a number, a count larger than the bytes left, an index outside
/// the points) with false, before anything beyond the data is reserved.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"

#include <istream>
#include <map>
#include <ostream>
#include <vector>

namespace IA3D {

/// Writes the points and triangles, each record on a line of its own followed by a flush.
HXMESHVOLUME_EXPORT void save_mesh(std::ostream& out, const mesh& m);
/// Reads a text mesh (and, when \a matrices is not null, its appended records; a later record
/// with the same key replaces an earlier one). Normals and ranges are recomputed. False on a
/// malformed file; the mesh then holds no triangles.
HXMESHVOLUME_EXPORT bool load_mesh(std::istream& in, mesh& m, std::map<int, std::vector<double>>* matrices);
/// Reads every face that starts at a line "10": three corners scaled by 10, merged where they
/// coincide; a face cut off by the end of the input is dropped. Throws std::runtime_error at
/// the point limit.
HXMESHVOLUME_EXPORT bool load_mesh_dxf(std::istream& in, mesh& m);

} // namespace IA3D
