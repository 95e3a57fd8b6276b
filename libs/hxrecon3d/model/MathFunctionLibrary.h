#pragma once
/// \brief Static operations on point sets, matrices and index vectors shared by the solvers.
///
/// Farthest-point ordering of sample points, bounds of point sets (three (minimum, maximum)
/// pairs for x, y and z), removal of matrix rows holding non-positive entries, and renumbering
/// of an index selection.

#include "hxrecon3d_export.h"

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt/vtnt_vector.h"
#include "hxmeshvolume/mesh/mesh.h"

#include <list>
#include <utility>
#include <vector>

class HXRECON3D_EXPORT MathFunctionLibrary {
public:
    /// Farthest-point order: index 0 first, then each time the candidate farthest from those
    /// already picked (the first of equals); \a count picks (all points when 0).
    static std::list<long> geometric_ordering(const std::vector<IA3D::mesh::_Point>& points, long count);
    /// Sets (or, when it already holds three pairs, widens) \a bounds to the points' bounds; an
    /// empty set changes nothing.
    static void getPointCloudsBounds(const std::vector<IA3D::mesh::_Point>& points,
                                     std::vector<std::pair<double, double>>& bounds);
    /// Removes every row holding a value ≤ 0; returns the indexes of the rows kept.
    static VTNT::Vector<long> removeEmptyRow(VTNT::Matrix<float>& M);
    /// Replaces \a idx by the rank, among the selected values, of each value idx_sorted[sel[k]];
    /// false (nothing changed) for an empty idx or sel or a selection beyond idx.
    static bool removeInvalidIndex(VTNT::Vector<long>& idx, VTNT::Vector<long>& sel);
};
