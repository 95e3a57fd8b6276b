// Meshes from ordered grids of points, zero-normal clean-up and the render primitives.

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DMesher.h"

#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QMutexLocker>

#include <atomic>
#include <cfloat>
#include <stdexcept>

namespace {

// Success is 1 here, while StopCheck and the strip builder report 0 for "nothing wrong". The two
// conventions must not be mixed, which is why createMesh turns a 0 from BuildStrips into kBuilt.
constexpr int kBuilt = 1;
constexpr int kMemoryLimit = 34;
constexpr int kStopped = 46;

/// The stop request and the memory limit, looked at on the first call and then on every
/// kInterval-th: the build loops call it per element, and the memory query is a call into the
/// toolkit. 0 while the build may go on, else the status to return.
class StopCheck {
public:
    // Keeps a reference to the flag, not a copy, so a request raised by another thread during the
    // build is seen. The flag must outlive this object.
    explicit StopCheck(const std::atomic<bool>& terminate) : m_terminate(terminate) {}
    int operator()()
    {
        // The counter is tested before it grows, so calls 0, 256, 512 and so on really look. A
        // stop is therefore noticed up to 255 calls late.
        if (m_nCalls++ % kInterval != 0)
            return 0;
        return now();
    }
    /// The same look without counting, for a loop that asks only every few hundred elements.
    int now() const
    {
        // The memory limit is tested first, so it is the status reported when both conditions
        // hold.
        if (CHXUtilityFns::isMemoryLoadLimit())
            return kMemoryLimit;
        if (m_terminate)
            return kStopped;
        return 0;
    }

private:
    static constexpr unsigned kInterval = 256;
    const std::atomic<bool>& m_terminate;
    unsigned m_nCalls = 0;
};

} // namespace

// Drops the vertices whose normal is zero, renumbers the rest and removes each triangle that used
// a dropped one. It relies on m_nZeroNormals matching the current normals, so computeNormals must
// run just before it. Losing triangles can change the normals of neighbouring vertices, so callers
// recompute and repeat until none is zero.
void C3DMesh::removeZeroNormals()
{
    if (m_nVertexCount == 0)
        return;
    std::vector<unsigned long> zero;
    for (unsigned long v = 0; v < m_nVertexCount; ++v) {
        if (m_vecNormals[3 * v] == 0.0f && m_vecNormals[3 * v + 1] == 0.0f && m_vecNormals[3 * v + 2] == 0.0f)
            zero.push_back(v);
    }
    if (zero.size() != m_nZeroNormals)
        throw std::runtime_error("Unexpected number of zero normals in 3D mesh.");
    // below[v]: how many dropped vertices come before v; dropped vertices are marked.
    std::vector<uint32_t> below(m_nVertexCount, 0);
    std::vector<char> dropped(m_nVertexCount, 0);
    for (unsigned long v : zero)
        dropped[v] = 1;
    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<uint32_t> gridIndices;
    // Grid indices are carried along when there is one per vertex. loadOrderedPointCloud clears
    // them beforehand, and then they are left alone.
    const bool keepGrid = m_vecGridIndices.size() == m_nVertexCount;
    uint32_t count = 0;
    for (unsigned long v = 0; v < m_nVertexCount; ++v) {
        // With vertices 0 to 4 and 1 and 3 dropped, below becomes 0, 0, 1, 1, 2. Old vertex 4 thus
        // turns into 4 - 2 = 2, and old vertex 2 into 1.
        below[v] = count;
        if (dropped[v]) {
            ++count;
            continue;
        }
        vertices.insert(vertices.end(), &m_vecVertices[3 * v], &m_vecVertices[3 * v] + 3);
        normals.insert(normals.end(), &m_vecNormals[3 * v], &m_vecNormals[3 * v] + 3);
        if (keepGrid)
            gridIndices.push_back(m_vecGridIndices[v]);
    }
    const unsigned long kept = static_cast<unsigned long>(vertices.size() / 3);
    // A call with nothing to drop is an error too. Each successful pass thus removes at least one
    // vertex, which is what lets the callers' loops end.
    if (kept != m_nVertexCount - m_nZeroNormals || zero.empty())
        throw std::runtime_error("Unexpected mismatch in vertex counts for 3D mesh.");
    m_vecVertices.swap(vertices);
    m_vecNormals.swap(normals);
    if (keepGrid)
        m_vecGridIndices.swap(gridIndices);
    // The triangles still carry the old numbers, and dropped and below are sized by the old count,
    // so the range test below needs that count rather than the new one.
    const unsigned long former = m_nVertexCount;
    m_nVertexCount = kept;
    for (S3DMeshFaceSet& faceSet : m_lstFaceSets) {
        std::vector<triangle> keptTriangles;
        size_t droppedTriangles = 0;
        for (const triangle& t : faceSet.vecTriangles) {
            // The range tests come first so that dropped is never read past its end.
            if (t.v0 >= former || t.v1 >= former || t.v2 >= former || dropped[t.v0] || dropped[t.v1] || dropped[t.v2]) {
                ++droppedTriangles;
                continue;
            }
            keptTriangles.push_back(triangle{t.v0 - below[t.v0], t.v1 - below[t.v1], t.v2 - below[t.v2]});
        }
        if (keptTriangles.size() + droppedTriangles != faceSet.vecTriangles.size())
            throw std::runtime_error("Unexpected number of triangles in 3D mesh after pruning.");
        faceSet.vecTriangles.swap(keptTriangles);
    }
    m_nZeroNormals = 0;
}

// Turns the triangles of a face set into render primitives: a kind and a length per primitive,
// plus one running list of vertex indices. It tries BuildStrips on the whole array first and goes
// through the builder step by step when that answers kBadValue. The indices refer to vertex
// numbers, so it has to run after the last removeZeroNormals.
int C3DMesh::createMesh(S3DMeshFaceSet& faceSet)
{
    if (faceSet.vecTriangles.empty())
        return kBuilt;
    StopCheck stopped(m_bTerminate);
    if (const int status = stopped.now())
        return status;
    const int built = C3DMesher::BuildStrips(faceSet.vecTriangles.data(), faceSet.vecTriangles.size(),
                                             faceSet.vecPrimitiveKinds, faceSet.vecPrimitiveLengths,
                                             faceSet.vecPrimitiveIndices, faceSet.nPrimitives,
                                             [&stopped]() { return stopped.now(); });
    // Any other answer is final: 0 is success, and a non-zero status is handed on to the caller.
    if (built != C3DMesher::kBadValue)
        return built == 0 ? kBuilt : built;
    // Vertex numbers too large or too sparse for the flat records: the same strips through the
    // builder's phases.
    C3DMesher mesher;
    mesher.Parami(C3DMesher::kKeepOrientation, 1);
    mesher.BeginInput();
    for (const triangle& t : faceSet.vecTriangles) {
        // A triangle with a repeated corner has no area and is not passed to the builder, though
        // it still counts in n below.
        if (t.v0 != t.v1 && t.v1 != t.v2 && t.v0 != t.v2)
            mesher.AddTriangle(t.v0, t.v1, t.v2);
        if (const int status = stopped())
            return status;
    }
    mesher.EndInput();
    const size_t n = faceSet.vecTriangles.size();
    faceSet.nPrimitives = 0;
    // The triangle count serves as the upper bound for the primitives. Entries from nPrimitives
    // onwards stay 0 and carry no meaning.
    faceSet.vecPrimitiveKinds.assign(n, 0);
    faceSet.vecPrimitiveLengths.assign(n, 0);
    faceSet.vecPrimitiveIndices.clear();
    faceSet.vecPrimitiveIndices.reserve(3 * n);
    mesher.BeginOutput();
    for (;;) {
        uint32_t first = 0, second = 0;
        const int kind = mesher.StartNextPrim(&first, &second);
        if (kind < 0)
            break;
        if (faceSet.nPrimitives >= n)
            break; // never more primitives than triangles; the records would disagree
        // Starts at 2 because StartNextPrim has already delivered two vertices. If GetNextVert
        // then succeeds three times, the length is 5.
        int length = 2;
        faceSet.vecPrimitiveIndices.push_back(first);
        faceSet.vecPrimitiveIndices.push_back(second);
        uint32_t next = 0;
        while (mesher.GetNextVert(&next) == 0) {
            faceSet.vecPrimitiveIndices.push_back(next);
            ++length;
            if (const int status = stopped())
                return status;
        }
        faceSet.vecPrimitiveKinds[faceSet.nPrimitives] = kind;
        faceSet.vecPrimitiveLengths[faceSet.nPrimitives] = length;
        ++faceSet.nPrimitives;
        if (const int status = stopped())
            return status;
    }
    mesher.EndOutput();
    return kBuilt;
}

// Triangulates a row-major grid of W columns and H rows in grid numbers first, then gives vertices
// to the positions in use and rewrites the triangles. A point that is no hole but lies in no
// triangle gets no vertex. On an early return the face set has not been appended and pVertexOf is
// untouched. It takes no lock itself; both callers hold m_oMutex.
int C3DMesh::buildFromGrid(const float (*pPoints)[3], int W, int H, float fHole, bool bCheckStops,
                           std::vector<int64_t>* pVertexOf)
{
    StopCheck checkStop(m_bTerminate);
    // Without bCheckStops this yields 0 each time, so the build runs to its end.
    auto stopped = [&]() { return bCheckStops ? checkStop() : 0; };
    // A hole is a point whose height is exactly the marker; positions outside the grid are holes.
    auto hole = [&](long i, long j) {
        if (i < 0 || j < 0 || i >= H || j >= W)
            return true;
        return pPoints[i * W + j][2] == fHole;
    };
    auto index = [W](long i, long j) { return uint32_t(i * W + j); };
    S3DMeshFaceSet faceSet;
    faceSet.oColor = DiffColor{0.6f, 0.6f, 0.6f};
    std::vector<triangle>& tris = faceSet.vecTriangles;
    // The last row starts no cell, so a grid with a single row or column gives no triangles and no
    // vertices.
    for (long i = 0; i + 1 < H; ++i) {
        for (long j = 0; j < W; ++j) {
            if (hole(i, j))
                continue;
            const uint32_t A = index(i, j);
            if (j < W - 1) {
                // The cell has A at (i, j), b to its right, c diagonally below and d straight
                // below. With c present it is split along A-c, and either half can stand alone;
                // without c the triangle A, b, d remains. For W = 4 and A at (1, 2), A is 6, b 7,
                // c 11 and d 10, giving 6, 7, 11 and 6, 11, 10.
                const bool bHole = hole(i, j + 1), cHole = hole(i + 1, j + 1), dHole = hole(i + 1, j);
                if (!cHole) {
                    if (!bHole)
                        tris.push_back(triangle{A, index(i, j + 1), index(i + 1, j + 1)});
                    if (!dHole)
                        tris.push_back(triangle{A, index(i + 1, j + 1), index(i + 1, j)});
                } else if (!bHole && !dHole) {
                    tris.push_back(triangle{A, index(i, j + 1), index(i + 1, j)});
                }
            }
            // Covers the cell to the left when its own upper left corner is a hole, since the loop
            // skipped that cell. This is why j runs to the last column although no cell starts
            // there. The corner order keeps the same turning sense as the other triangles.
            if (j > 0 && hole(i, j - 1) && !hole(i + 1, j) && !hole(i + 1, j - 1))
                tris.push_back(triangle{A, index(i + 1, j), index(i + 1, j - 1)});
            if (const int status = stopped())
                return status;
        }
    }
    // Vertices: the corners of the triangles, in increasing grid order.
    const size_t points = size_t(W) * size_t(H);
    // Holds -1 for an unused position, then 0 as a mere mark for a used one, and finally the
    // vertex number. If positions 2, 5 and 6 are used, they become vertices 0, 1 and 2.
    std::vector<int64_t> vertexOf(points, -1);
    for (const triangle& t : tris) {
        for (uint32_t g : {t.v0, t.v1, t.v2}) {
            if (vertexOf[g] == -1) {
                vertexOf[g] = 0;
                if (const int status = stopped())
                    return status;
            }
        }
    }
    m_vecGridIndices.clear();
    for (size_t g = 0; g < points; ++g) {
        if (vertexOf[g] == -1)
            continue;
        vertexOf[g] = int64_t(m_vecGridIndices.size());
        m_vecGridIndices.push_back(uint32_t(g));
    }
    m_nVertexCount = m_vecGridIndices.size();
    m_vecVertices.resize(3 * m_nVertexCount);
    for (size_t v = 0; v < m_nVertexCount; ++v) {
        const float* p = pPoints[m_vecGridIndices[v]];
        m_vecVertices[3 * v] = p[0];
        m_vecVertices[3 * v + 1] = p[1];
        m_vecVertices[3 * v + 2] = p[2];
        if (const int status = stopped())
            return status;
    }
    for (triangle& t : tris) {
        t = triangle{uint32_t(vertexOf[t.v0]), uint32_t(vertexOf[t.v1]), uint32_t(vertexOf[t.v2])};
        if (const int status = stopped())
            return status;
    }
    // Appended even when it has no triangles, so a completed build leaves a face set in the list.
    m_lstFaceSets.append(faceSet);
    if (pVertexOf)
        pVertexOf->swap(vertexOf);
    return kBuilt;
}

// Loads a grid as an open surface, or with bReuse refreshes just the heights of the present one.
// The mesh is hidden while its arrays change, and it stays hidden when a stop or memory status is
// returned.
int C3DMesh::loadDataToMesh(const float (*pPoints)[3], int nRowLength, int nRows, bool bReuse)
{
    QMutexLocker lock(&m_oMutex);
    show(false);
    m_bChanged = true;
    // Widened before multiplying: 50000 by 50000 points would overflow an int. Sizes of zero or
    // less count as an empty grid.
    const size_t points = nRowLength > 0 && nRows > 0 ? size_t(nRowLength) * size_t(nRows) : 0;
    if (bReuse) {
        // The triangles, x and y stay as they are. The grid index is row times row length plus
        // column, so the new grid must have the row length of the one the mesh was built from.
        // Vertices removed earlier do no harm, because their indices were removed with them.
        for (unsigned long v = 0; v < m_nVertexCount && v < m_vecGridIndices.size(); ++v) {
            const uint32_t g = m_vecGridIndices[v];
            if (pPoints && g < points)
                m_vecVertices[3 * v + 2] = pPoints[g][2];
        }
        computeBBox();
        show(true);
        return kBuilt;
    }
    clearMeshData();
    // Set after the clean-up, which forgets the resolution.
    m_fResolution = 0.0f;
    if (!pPoints || points == 0) {
        show(true);
        return kBuilt;
    }
    // The hole marker is FLT_MIN here, so a point at height 0 belongs to the surface, unlike in
    // loadOrderedPointCloud.
    const int status = buildFromGrid(pPoints, nRowLength, nRows, FLT_MIN, true, nullptr);
    if (status != kBuilt)
        return status;
    if (m_nVertexCount == 0) {
        show(true);
        return kBuilt;
    }
    computeNormals();
    while (m_nZeroNormals != 0) {
        removeZeroNormals();
        computeNormals();
    }
    const int primitives = createMesh(m_lstFaceSets.first());
    if (primitives != kBuilt)
        return primitives;
    computeBBox();
    show(true);
    return kBuilt;
}

// Makes a closed body of the top surface by adding a base and walls to the last face set.
// vecVertexOf must still match the vertex numbers, so this has to run before removeZeroNormals
// renumbers them. Top vertices keep 0 to n - 1, and the base copy of vertex v is v + n.
void C3DMesh::closeGridSurface(const std::vector<int64_t>& vecVertexOf, int W, int H)
{
    S3DMeshFaceSet& faceSet = m_lstFaceSets.last();
    std::vector<triangle>& tris = faceSet.vecTriangles;
    const uint32_t n = uint32_t(m_nVertexCount);
    // The base: a copy of every vertex on z = 0 and every top triangle reversed.
    m_vecVertices.resize(6 * size_t(n));
    for (size_t k = 0; k < n; ++k) {
        m_vecVertices[3 * (k + n)] = m_vecVertices[3 * k];
        m_vecVertices[3 * (k + n) + 1] = m_vecVertices[3 * k + 1];
        m_vecVertices[3 * (k + n) + 2] = 0.0f;
    }
    m_nVertexCount = 2 * size_t(n);
    // Fixed beforehand, because the loop appends to the array it reads.
    const size_t nTop = tris.size();
    for (size_t t = 0; t < nTop; ++t) {
        // Taken by value, since push_back may move the storage. Swapping the last two corners
        // turns the base the other way: with n = 4, triangle 0, 1, 3 gives 4, 7, 5.
        const triangle top = tris[t];
        tris.push_back(triangle{top.v0 + n, top.v2 + n, top.v1 + n});
    }
    // The walls, walked over the grid positions and one ring around them.
    constexpr int64_t kNone = -1;
    // Answers kNone outside the grid, so the walk can treat the outer border like the rim of a
    // hole.
    auto V = [&](long r, long c) -> int64_t {
        if (r < 0 || c < 0 || r >= H || c >= W)
            return kNone;
        return vecVertexOf[size_t(r) * size_t(W) + size_t(c)];
    };
    // Raises a wall under the top edge from P to Q. With n = 4, the edge 0 to 1 gives 0, 1, 5 and
    // 0, 5, 4. The order of P and Q decides which way the wall faces; the calls below run against
    // the direction of the adjoining top triangle.
    auto quad = [&](int64_t P, int64_t Q) {
        const uint32_t p = uint32_t(P), q = uint32_t(Q);
        tris.push_back(triangle{p, q, q + n});
        tris.push_back(triangle{p, q + n, p + n});
    };
    for (long r = -1; r <= H; ++r) {
        for (long c = -1; c <= W; ++c) {
            if (r != -1) {
                // Walls are found from the empty positions, so one that has a vertex adds nothing
                // itself.
                if (V(r, c) != kNone)
                    continue;
                const int64_t R = V(r, c + 1);
                if (R == kNone) {
                    // Two empty positions side by side: the edge straight above them is a border.
                    if (r > 0 && c >= 0 && c + 1 < W && V(r - 1, c + 1) != kNone && V(r - 1, c) != kNone)
                        quad(V(r - 1, c), V(r - 1, c + 1));
                } else {
                    // The right neighbour joins the vertex below the empty position by a slanted
                    // wall, matching the cut corner of the top. Failing that, the wall goes
                    // straight down the neighbour's own column.
                    if (c >= 0 && V(r + 1, c) != kNone)
                        quad(R, V(r + 1, c));
                    else if (V(r + 1, c + 1) != kNone)
                        quad(R, V(r + 1, c + 1));
                    if (r > 0 && c >= 0 && c < W && V(r - 1, c) != kNone)
                        quad(V(r - 1, c), R);
                }
                const int64_t L = r < H && c > 0 ? V(r, c - 1) : kNone;
                // The mirror image for the left neighbour, with P and Q exchanged so that the
                // walls keep facing the same side.
                if (L != kNone) {
                    if (c < W && V(r + 1, c) != kNone)
                        quad(V(r + 1, c), L);
                    else if (V(r + 1, c - 1) != kNone)
                        quad(V(r + 1, c - 1), L);
                    if (r > 0 && c < W && V(r - 1, c) != kNone)
                        quad(L, V(r - 1, c));
                    // With a left neighbour, the slanted wall has already closed the rim below, so
                    // the straight edge tested next must not be added as well.
                    continue;
                }
            }
            if (r + 1 < H && c > 0 && c < W && V(r + 1, c - 1) != kNone && V(r + 1, c) != kNone)
                quad(V(r + 1, c), V(r + 1, c - 1));
        }
    }
}

// Loads a grid in which height 0 marks a hole, and closes it into a body if bClose is set. Unlike
// loadDataToMesh, it restores the former visibility instead of switching the display on.
void C3DMesh::loadOrderedPointCloud(const float (*pPoints)[3], int nRowLength, int nRows, bool bClose,
                                    double /*dUnused*/, double dResolution)
{
    QMutexLocker lock(&m_oMutex);
    const bool bShown = isDisplayed();
    show(false);
    clearMeshData();
    // Set after the clean-up, which forgets the resolution.
    m_fResolution = float(dResolution);
    const size_t points = nRowLength > 0 && nRows > 0 ? size_t(nRowLength) * size_t(nRows) : 0;
    std::vector<int64_t> vecVertexOf;
    if (pPoints && points != 0) {
        // A hole is a point at height 0; no stop request or memory check interrupts this build.
        buildFromGrid(pPoints, nRowLength, nRows, 0.0f, false, &vecVertexOf);
    } else {
        S3DMeshFaceSet faceSet;
        faceSet.oColor = DiffColor{0.6f, 0.6f, 0.6f};
        m_lstFaceSets.append(faceSet);
    }
    // The grid indices belong to the top vertices only; a point cloud keeps none.
    m_vecGridIndices.clear();
    // Comes before the normals, so that base and walls count in them, and before the pruning,
    // which would make vecVertexOf stale.
    if (bClose && m_nVertexCount != 0)
        closeGridSurface(vecVertexOf, nRowLength, nRows);
    if (m_nVertexCount != 0) {
        computeNormals();
        while (m_nZeroNormals != 0) {
            removeZeroNormals();
            computeNormals();
        }
        createMesh(m_lstFaceSets.first());
    }
    computeBBox();
    m_bChanged = true;
    show(bShown);
}
