// The view-matrix chain and the two entries of the multi-view stitching.

#include "stitching/Grid2Stitched.h"

#include "registration/SurfaceRegistration.h"

#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/voxel/mesh_voxel.h"

#include <QFile>

#include <cfloat>
#include <cmath>
#include <iostream>

namespace {

// These limits are in radians, like the result of angleDifference, whereas viewAngles holds
// degrees.
constexpr double kDeg75 = 1.3089969389957472;
constexpr double kDeg50 = 0.8726646259971648;
constexpr double kDeg20 = 0.3490658503988659;
constexpr double kDeg10 = 0.17453292519943295;

/// The rotation by half a turn about y, as the bottom views are turned under the top ones.
RTmatrix<double> halfTurnY()
{
    // Maps (x, y, z) to (−x, y, −z); the entries near 1e-16 are sin π in double precision and have
    // no practical effect.
    RTmatrix<double> r = RTmatrix<double>::identity();
    r.a[0][0] = -1.0;
    r.a[0][2] = 1.2246467991473532e-16;
    r.a[2][0] = -1.2246467991473532e-16;
    r.a[2][2] = -1.0;
    return r;
}

// Adding to the last column moves points after m has acted on them, so the shift is along the axes
// of the target frame. m is a copy and the caller's matrix stays as it is.
RTmatrix<double> withShift(RTmatrix<double> m, double dx, double dy)
{
    m.a[0][3] += dx;
    m.a[1][3] += dy;
    return m;
}

} // namespace

// Signed and not wrapped: view i at 315 degrees against view j at 0 gives 5.498, which is the same
// direction as −0.785.
double grid2stitched::angleDifference(size_t i, size_t j) const
{
    return (viewAngles[i] - viewAngles[j]) * 3.141592653589793 / 180.0;
}

void grid2stitched::makeConsistentGrid(const VdGridData<double>& grid, VdGridData<double>& out,
                                       const RTmatrix<double>& M1, const RTmatrix<double>& M2, double angle)
{
    // calculateTheRTmatrices already holds this lock when it calls here, so the same thread has to
    // be able to take it again. It covers the reference surface that getInterpolatedZref reads
    // below.
    auto lock = SurfaceRegistration::lockSharedState();
    const RTmatrix<double> T = M1.inverse() * M2;
    out = grid;
    CMatrix<bool> markers;
    SurfaceRegistration::makeMarkersSignifyingNormalThreshold(grid, markers, angle, 85, 0, false, 1);
    for (size_t r = 0; r < grid.rows(); ++r) {
        for (size_t c = 0; c < grid.columns(); ++c) {
            if (!markers.at(static_cast<uint32_t>(c), static_cast<uint32_t>(r)))
                continue;
            Point3D<double> p = grid.getData(c, r);
            T.RotateAndTranslatePoint(p);
            double zref = 0.0;
            // Points over which the reference surface gives no height are kept, since there is
            // nothing to compare them with. A depth of 12 over a reference of 9 differs by 3 and
            // becomes background; a difference of exactly 2.5 stays.
            if (getInterpolatedZref(p.x, p.y, zref) && std::fabs(p.z - zref) > 2.5)
                out.makeThisPointPartOfBackground(c, r);
        }
    }
}

// Finds the one remaining unknown of the bottom-to-top transform, the shift s along the x axis of
// the 90-degree view. For a view a quarter turn about y from the reference, that axis is the depth
// axis of the common frame, which the silhouettes cannot determine. Both side joints are brought
// into this view's frame, so a single s serves the two pairs.
double grid2stitched::calculateTz(double sx, double dy, RTmatrix<double>& B)
{
    const size_t q = quarterIndex, m = threeQuarterIndex;
    const RTmatrix<double> R = halfTurnY();
    const RTmatrix<double> Vqi = viewMatrices[q].inverse();
    // The lower matrices still lead into the bottom view's frame here; the half turn with sx and
    // dy takes them on into the common frame, and Vqi into that of the 90-degree view.
    const RTmatrix<double> A = Vqi * withShift(R * viewMatrices[q + 1], sx, dy);
    std::cout << "\nm135to90 \n" << A;
    const RTmatrix<double> C = Vqi * withShift(R * viewMatrices[m - 1], sx, dy);
    // Works on a copy, because the 270-degree grid is needed in its own frame later.
    VdGridData<double> G = registrationGrids[m];
    transformGrid270to90position(G);
    double s = 0.0;
    SurfaceRegistration registration;
    registration.register2pairsOfSurfacesTranslateXonly(registrationGrids[q], registrationGrids[q + 1],
                                                        angleDifference(q + 1, q), A, G, registrationGrids[m - 1],
                                                        angleDifference(m - 1, m), C, s, kDeg20);
    std::cout << "\ncalculated shift" << s << "\n";
    // The shift is added while in the frame of the 90-degree view, and the leading matrix then
    // returns to the common frame.
    B = viewMatrices[q] * withShift(Vqi * withShift(R, sx, dy), s, 0.0);
    return s;
}

int grid2stitched::calculateBottomToTopShift(RTmatrix<double>& B, Point3D<double>* pShift)
{
    CMatrix<char> top, bottom;
    makeTopGrid(top);
    makeBottomGrid(bottom);
    const Point2D aveTop = getAverageXYPosition(top);
    const Point2D aveBottom = getAverageXYPosition(bottom);
    // Frees both masks before the registration starts; only their centres are needed now.
    top = CMatrix<char>();
    bottom = CMatrix<char>();
    if (aveTop.x == DBL_MAX || aveBottom.x == DBL_MAX) {
        // An empty silhouette has no centre to place the lower half by.
        std::cout << "\nthe projection mask of the upper or the lower views is empty\n";
        return -1;
    }
    // Turns average cell indices into coordinates, each mask with its own cell size and origin.
    const Point2D pTop(topCellSize.x * aveTop.x + topOrigin.x, topCellSize.y * aveTop.y + topOrigin.y);
    const Point2D pBottom(bottomCellSize.x * aveBottom.x + bottomOrigin.x,
                          bottomCellSize.y * aveBottom.y + bottomOrigin.y);
    std::cout << "\ntop ave : " << pTop.x << "\t" << pTop.y;
    std::cout << "\nbottom ave : " << pBottom.x << "\t" << pBottom.y;
    // The half turn negates x, hence a sum: with centres at 12 and −4, sx is 8 and the bottom
    // centre goes to 4 + 8 = 12. The turn leaves y alone, so there the difference is enough.
    const double sx = pTop.x + pBottom.x;
    const double dy = pTop.y - pBottom.y;
    const double s = calculateTz(sx, dy, B);
    if (pShift)
        *pShift = Point3D<double>(sx, dy, s);
    return 1;
}

// Variant that settles a shift in all three axes. Of the incoming B only the translation matters:
// seen from the 90-degree view, it is handed to the registration in p. B is then rebuilt from the
// quarter turn Q and the resulting p.
Point3D<double> grid2stitched::calculateBottomToTopShiftUsingTwoPairsOfSurfaces(SurfaceRegistration& registration,
                                                                                RTmatrix<double>& B)
{
    const size_t q = quarterIndex, m = threeQuarterIndex;
    Point3D<double> p(0, 0, 0);
    std::cout << "\n trpt " << p << "\n bot2topRTM " << B;
    B = viewMatrices[q].inverse() * B;
    std::cout << "\n bot2topRTM " << B;
    // p starts at the origin, so its image is the translation part of B.
    B.RotateAndTranslatePoint(p);
    std::cout << "\n trpt " << p;
    // Q maps (x, y, z) to (z, y, −x), apart from rounding: a quarter turn about y that replaces
    // the half turn followed by the inverse side view matrix.
    RTmatrix<double> Q = RTmatrix<double>::identity();
    Q.a[0][0] = 6.123233995736766e-17;
    Q.a[0][2] = 1.0;
    Q.a[2][0] = -1.0;
    Q.a[2][2] = 6.123233995736766e-17;
    std::cout << "\nr180to90\n" << Q;
    const RTmatrix<double> copy = viewMatrices[q + 1];
    const RTmatrix<double> A = Q * viewMatrices[q + 1];
    std::cout << "\nRTM135 \n" << viewMatrices[q + 1] << "\n its copy \n" << copy << "\nr180to90m135180 \n" << A;
    const RTmatrix<double> C = Q * viewMatrices[m - 1];
    VdGridData<double> G = registrationGrids[m];
    transformGrid270to90position(G);
    registration.register2pairsOfSurfaces(registrationGrids[q], registrationGrids[q + 1], angleDifference(q + 1, q),
                                          A, G, registrationGrids[m - 1], angleDifference(m - 1, m), C, p, kDeg50,
                                          true);
    std::cout << "\ncalculated shift" << p << "\n";
    RTmatrix<double> shifted = Q;
    shifted.a[0][3] += p.x;
    shifted.a[1][3] += p.y;
    shifted.a[2][3] += p.z;
    B = viewMatrices[q] * shifted;
    return p;
}

// Builds two separate chains, the upper views relative to view 0 and the lower ones relative to
// view h, then joins them with B and refines the joints. With 8 views, 1, 2, 7 and 6 are chained
// to view 0, and 3 and 5 to view 4.
int grid2stitched::calculateTheRTmatrices()
{
    const size_t N = registrationGrids.size();
    if (N < 3 || viewAngles.size() != N) {
        std::cerr << "at least three views with one angle each are needed for stitching\n";
        return -1;
    }
    // Held for the whole chain, because makeConsistentGrid relies on the reference surface left by
    // the registration just before it.
    auto lock = SurfaceRegistration::lockSharedState();
    SurfaceRegistration registration;
    std::vector<RTmatrix<double>>& V = viewMatrices;
    std::vector<VdGridData<double>>& g = registrationGrids;
    V.assign(N, RTmatrix<double>::identity());
    setAngleIndices();
    const size_t q = quarterIndex, h = halfIndex, m = threeQuarterIndex;
    auto trace = [&](size_t i) { std::cout << "**** i= " << i << " angle is " << viewAngles[i] << "\n"; };

    for (size_t i = 1; i <= q; ++i) {
        trace(i);
        registration.registerSurface(g[i - 1], g[i], angleDifference(i, i - 1), V[i], kDeg75, false);
        if (i == q) {
            // Has to run before V[q] is composed: at this point it still leads from view q to view
            // q − 1, the reference surface just installed.
            makeConsistentGrid(g[q], workGrid, RTmatrix<double>::identity(), V[q], angleDifference(q, q - 1));
            // Points and shape are exchanged together so that each grid stays consistent.
            // Afterwards workGrid holds the unfiltered points.
            g[q].points.swap(workGrid.points);
            const size_t nC = g[q].columns(), nR = g[q].rows();
            g[q].setShape(workGrid.columns(), workGrid.rows());
            workGrid.setShape(nC, nR);
        }
        // The registration gives a matrix relative to the neighbour; multiplying by the
        // neighbour's finished matrix makes it relative to the start of the chain. The loops
        // therefore have to walk outwards from that start.
        V[i] = V[i - 1] * V[i];
    }
    // Walks backwards from the last view, whose neighbour is view 0 because the ring closes there.
    for (size_t i = N - 1; i >= m && i > 0; --i) {
        const size_t j = (i + 1 == N) ? 0 : i + 1;
        trace(i);
        registration.registerSurface(g[j], g[i], angleDifference(i, j), V[i], kDeg75, false);
        V[i] = V[j] * V[i];
    }
    // The lower chain starts in a frame of its own, with view h as origin, until B is applied.
    V[h] = RTmatrix<double>::identity();
    for (size_t i = h - 1; i >= q + 1 && i < N; --i) {
        trace(i);
        registration.registerSurface(g[i + 1], g[i], angleDifference(i, i + 1), V[i], kDeg75, false);
        V[i] = V[i + 1] * V[i];
    }
    for (size_t i = h + 1; i + 1 <= m; ++i) {
        trace(i);
        registration.registerSurface(g[i - 1], g[i], angleDifference(i, i - 1), V[i], kDeg75, false);
        V[i] = V[i - 1] * V[i];
    }

    RTmatrix<double> B = RTmatrix<double>::identity();
    // Needs the upper matrices in the frame of view 0 and the lower ones still in that of view h,
    // so it has to precede the loop that applies B.
    if (calculateBottomToTopShift(B) < 0)
        return -1;
    std::cout << "\nbottom to top RTM : \n" << B;
    for (size_t i = q + 1; i < m; ++i)
        V[i] = B * V[i];

    // With 8 views the pairs are 3 on 2, 5 on 6, 4 on 3 and 4 on 5. The side joints come first, so
    // that the bottom view is fitted to neighbours that are already corrected; its second fit
    // starts from the result of the first.
    const std::pair<size_t, size_t> corrections[] = {{h - 1, q}, {h + 1, m}, {h, h - 1}, {h, h + 1}};
    for (const auto& kr : corrections) {
        const size_t k = kr.first, r = kr.second;
        // T is the current placement of view k as seen from view r; if the registration left it
        // unchanged, V[k] would come out as before.
        RTmatrix<double> T = V[r].inverse() * V[k];
        registration.registerSurfaceXonly(g[r], g[k], angleDifference(k, r), T, kDeg20, true);
        V[k] = V[r] * T;
    }

    // The side pairs at the quarter and three-quarter views settle one shared x shift.
    const RTmatrix<double> Vqi = V[q].inverse();
    const RTmatrix<double> A = Vqi * V[q + 1];
    const RTmatrix<double> C = Vqi * V[h + 1];
    VdGridData<double> G = g[m];
    transformGrid270to90position(G);
    std::cout << "\n start final 2 pairs translation \n";
    double s = 0.0;
    registration.register2pairsOfSurfacesTranslateXonly(g[q], g[q + 1], angleDifference(q + 1, q), A, G, g[m - 1],
                                                        angleDifference(m - 1, m), C, s, kDeg10);
    // Expresses a shift along the x axis of view q in the common frame; with s = 0 this is the
    // identity. Applying one S to all lower views keeps their positions relative to each other.
    const RTmatrix<double> S = V[q] * withShift(Vqi, s, 0.0);
    for (size_t i = q + 1; i < m; ++i)
        V[i] = S * V[i];
    return 1;
}

int grid2stitched::translateZfromGrids()
{
    if (registrationGrids.size() != meshGrids.size() || viewMatrices.size() != registrationGrids.size()) {
        std::cout << "Translate Z from Grids error:  number of grids don't match\n";
        return -1;
    }
    SurfaceRegistration registration;
    for (size_t i = 0; i < registrationGrids.size(); ++i) {
        RTmatrix<double> T = RTmatrix<double>::identity();
        registration.registerSurfaceZonly(meshGrids[i], registrationGrids[i], 0.0, T, kDeg50, true);
        // Multiplied on the right, T acts in the view's own frame before the view matrix, so its z
        // is that view's depth and not the common one. This has to happen before stitch, which
        // uses the matrices and empties the mesh grids.
        viewMatrices[i] = viewMatrices[i] * T;
    }
    return 1;
}

// Sends the result mesh through a voxel body and replaces it with the surface polygonized from
// that body. The nose and the bottom are added to the voxels, so both steps have to come before
// the polygonizing.
void grid2stitched::rebuildThroughVoxels()
{
    IA3D::mesh stitched;
    for (const auto& v : resultMesh.vertices)
        stitched.add_point(IA3D::mesh::_Point(v.x, v.y, v.z));
    for (const auto& t : resultMesh.triangles)
        stitched.add_triangle(IA3D::mesh::_Triangle(static_cast<int32_t>(t[0]), static_cast<int32_t>(t[1]),
                                                    static_cast<int32_t>(t[2])));
    stitched.calculate_normals();
    stitched.calculate_bounding_box();
    IA3D::mesh_voxel voxels(stitched);
    voxels.make_voxels(0.125, 1.0, 0.125, 40, 30, IA3D::mesh_voxel::polyline);
    voxels.add_nose(9);
    voxels.close_bottom();
    IA3D::mesh rebuilt;
    voxels.polygonize_natural(rebuilt, 60);
    rebuilt.calculate_normals();
    rebuilt.calculate_bounding_box();
    resultMesh.vertices.clear();
    resultMesh.triangles.clear();
    // Points are copied in order, so the triangle indices of the rebuilt mesh remain valid without
    // a lookup.
    for (const auto& p : rebuilt.points)
        resultMesh.vertices.emplace_back(p.x, p.y, p.z);
    for (const auto& t : rebuilt.triangles)
        resultMesh.addTriangle(static_cast<size_t>(t.t1), static_cast<size_t>(t.t2), static_cast<size_t>(t.t3));
}

// The order is fixed: the first stage fills viewMatrices, the second adjusts them and the third
// applies them. The result is reset first so that a failed run does not leave an earlier mesh
// behind.
int grid2stitched::runStages()
{
    resultMesh = TriangleMesh<double>();
    if (calculateTheRTmatrices() < 0)
        return -1;
    if (translateZfromGrids() < 0 || stitch() < 0)
        return -1;
    return 1;
}

int grid2stitched::makeStitchedMeshFromGrids(std::vector<VdGridData<double>>& grids,
                                             std::vector<VdGridData<double>>& bigGrids, std::vector<double>& angles,
                                             bool bVoxel, uint32_t nSlices, TriangleMesh<double>& mesh,
                                             std::vector<RTmatrix<double>>& matrices)
{
    sliceCount = nSlices;
    // All checks come before the swaps, so a rejected call leaves the three lists with the caller
    // unchanged.
    if (angles.size() != grids.size()) {
        std::cout << "grid data and view angles should be the same in number\n";
        return -1;
    }
    if (bigGrids.size() != grids.size()) {
        std::cout << "HX grid data and big grid data should be the same in number\n";
        return -1;
    }
    if (grids.size() < 3) {
        std::cerr << "at least three views are needed for stitching, " << grids.size() << " given\n";
        return -1;
    }
    registrationGrids.swap(grids);
    meshGrids.swap(bigGrids);
    viewAngles.swap(angles);
    if (runStages() < 0)
        return -1;
    if (bVoxel)
        rebuildThroughVoxels();
    // Copied only after every stage has succeeded; on failure the caller's mesh and matrices are
    // not touched.
    mesh.vertices = resultMesh.vertices;
    mesh.triangles = resultMesh.triangles;
    matrices = viewMatrices;
    return 1;
}

int grid2stitched::makeStitchedMeshFromGrids(const QString& listPath, const QString& output, uint32_t nSlices,
                                             OUTPUT_TYPE type)
{
    sliceCount = nSlices;
    outputPath = output;
    outputType = type;
    const QByteArray list = QFile::encodeName(listPath);
    if (!readTheHXGridFileNames(listPath)) {
        std::cout << "error in reading the file list: " << list.constData() << "\n";
        return -1;
    }
    if (!readTheHXGrids()) {
        std::cout << "error in reading one of the griddatafile: \n";
        return -1;
    }
    // Both sets come from the same list file. They differ in the row range: the registration grids
    // are widened to the full height, while the mesh grids keep the range they were read with.
    if (!readTheBigGridFileNames(listPath)) {
        std::cout << "error in reading the file list: " << list.constData() << "\n";
        return -1;
    }
    if (!readTheBigGrids()) {
        std::cout << "error in reading one of the Big griddatafile: \n";
        return -1;
    }
    if (registrationGrids.size() < 3) {
        std::cerr << "at least three views are needed for stitching, " << registrationGrids.size() << " given\n";
        return -1;
    }
    // The matrix files named in the list are not loaded on this path; the stages compute the view
    // matrices themselves.
    if (runStages() < 0)
        return -1;
    std::cout << "writing output to file\n";
    bool bWritten = false;
    if (outputType == VRML) {
        bWritten = resultMesh.exportToVRML(outputPath);
    } else if (outputType == XMSH) {
        bWritten = resultMesh.exportToXMSH(outputPath);
    } else {
        std::cerr << "\noutput type no " << static_cast<int>(outputType) << " is not supported\n";
        return -1;
    }
    return bWritten ? 1 : -1;
}
