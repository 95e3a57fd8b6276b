/*
 * Turns the sign change of a function into triangles by spreading from one lattice cube to its
 * neighbours. Polygonizer::march empties the outputs and hands over to a Process, which finds a
 * point on each side, bisects to the surface and centres the first cube there. Cubes then wait on
 * a stack: each is triangulated, and a neighbour is added where the shared face has corners of
 * both signs. Corners, edge vertices and visited cubes are looked up by packed lattice
 * coordinates, which is what lets neighbouring cubes share vertices. The random table behind the
 * start search belongs to the whole process and is touched only under g_ranMutex.
 */
#include "hxmeshvolume/voxel/polygonizer.h"

#include "hxmeshvolume/mesh/errors.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

// Edges LB LT LN LF RB RT RN RF BN BF TN TF; faces L R B T N F; corners numbered by the bits
// (i offset 4, j offset 2, k offset 1).
const int corner1[12] = {0, 2, 0, 1, 4, 6, 4, 5, 0, 1, 2, 3};
// Each edge joins corner1[e] to corner2[e], whose numbers differ in a single bit; LN, for
// instance, joins 0 and 2.
const int corner2[12] = {1, 3, 2, 3, 5, 7, 6, 7, 4, 5, 6, 7};
// The two faces that meet at each edge, in the order of the edge enum: LB has B on one side and L
// on the other. The enums below must keep the order of these tables.
const int leftface[12] = {2, 0, 0, 5, 1, 3, 4, 1, 4, 2, 3, 5};
const int rightface[12] = {0, 3, 4, 0, 2, 1, 1, 5, 2, 5, 4, 3};
enum { LB, LT, LN, LF, RB, RT, RN, RF, BN, BF, TN, TF };
enum { L, R, B, T, N, F };

// Steps to the next edge around a face, which must be one of the two that meet at the edge. Around
// L the cycle is LB, LF, LT, LN and back to LB.
int nextcwedge(int edge, int face)
{
    switch (edge) {
    case LB: return face == L ? LF : BN;
    case LT: return face == L ? LN : TF;
    case LN: return face == L ? LB : TN;
    case LF: return face == L ? LT : BF;
    case RB: return face == R ? RN : BF;
    case RT: return face == R ? RF : TN;
    case RN: return face == R ? RT : BN;
    case RF: return face == R ? RB : TF;
    case BN: return face == B ? RB : LN;
    case BF: return face == B ? LB : RF;
    case TN: return face == T ? LT : RN;
    default: return face == T ? RT : LF; // TF
    }
}

int otherface(int edge, int face)
{
    const int other = leftface[edge];
    return face == other ? rightface[edge] : other;
}

// For each sign pattern, its polygons, each a list of edges; built once per process.
struct CubeTable {
    std::vector<std::vector<int>> polygons[256];
    CubeTable()
    {
        // Bit c of the pattern is set when corner c is positive, the same coding that docube uses
        // for its index.
        for (int i = 0; i < 256; ++i) {
            bool done[12] = {};
            int pos[8];
            for (int c = 0; c < 8; ++c)
                pos[c] = (i >> c) & 1;
            for (int e = 0; e < 12; ++e) {
                if (done[e] || pos[corner1[e]] == pos[corner2[e]])
                    continue;
                std::vector<int> ints;
                int edge = e;
                const int start = e;
                // The walk circles a face until it meets an edge with a sign change, records it,
                // crosses to the other face there and goes on until it is back at the start. For
                // pattern 1, with only corner 0 positive, it meets LN, BN and LB, and front
                // insertion stores them as LB, BN, LN.
                int face = pos[corner1[e]] ? rightface[e] : leftface[e];
                // There are only 24 pairs of edge and adjoining face, so 64 steps are enough for
                // any loop to close.
                for (int guard = 0; guard < 64; ++guard) {
                    edge = nextcwedge(edge, face);
                    // Marking visited edges keeps a later start edge from tracing the same polygon
                    // again.
                    done[edge] = true;
                    if (pos[corner1[edge]] != pos[corner2[edge]]) {
                        ints.insert(ints.begin(), edge);
                        if (edge == start)
                            break;
                        face = otherface(edge, face);
                    }
                }
                polygons[i].insert(polygons[i].begin(), ints);
            }
        }
    }
};

const CubeTable& cubeTable()
{
    static const CubeTable table; // thread-safe one-time initialisation
    return table;
}

// The process-wide shuffle table of the start searches.
std::mutex g_ranMutex;
// Zero means that the table has not been filled yet; the numbers drawn later are at least 1.
long g_iy = 0;
long g_iv[32];

double ran1Locked(long& state);

struct Corner {
    int i, j, k;
    double x, y, z, value;
};

// The corners are indices into Process::m_corners, ordered by the i, j, k bits, so neighbouring
// cubes can refer to the same evaluated corner.
struct Cube {
    int i, j, k;
    int corners[8];
};

// Packs three lattice coordinates into 21 bits each, shifted by 2^20 so that negative ones fit: -1
// becomes 1048575. Keys are unique for coordinates from -1048576 to 1048575.
uint64_t key3(int i, int j, int k)
{
    const uint64_t o = uint64_t(1) << 20;
    return ((static_cast<uint64_t>(i) + o) & 0x1fffff) << 42 | ((static_cast<uint64_t>(j) + o) & 0x1fffff) << 21 |
           ((static_cast<uint64_t>(k) + o) & 0x1fffff);
}

struct EdgeKey {
    uint64_t a, b;
    bool operator==(const EdgeKey& o) const { return a == o.a && b == o.b; }
};
// A plain a ^ b would be 1 for every edge along k that starts at an even k, so one key is
// multiplied first to spread such edges.
struct EdgeHash {
    std::size_t operator()(const EdgeKey& e) const { return std::hash<uint64_t>()(e.a * 0x9E3779B97F4A7C15ull ^ e.b); }
};

struct Test {
    double x, y, z, value;
    bool ok;
};

class Process {
public:
    Process(Polygonizer& out, ImplicitFunction& f) : m_out(out), m_f(f) {}

    // Draws points from a box around (x, y, z) that grows by 0.05 percent after each miss,
    // reaching about 148 times cube_size after 10000 misses. The result has ok set to false if no
    // try hits the wanted side. The function is evaluated with the lock held, so eval must not
    // start another search or call polygonizer_ran1.
    Test find(bool positive, double x, double y, double z)
    {
        // One search draws its numbers without another search in between, so its points depend
        // only on the searches that finished before it.
        std::lock_guard<std::mutex> lock(g_ranMutex);
        long state = 2011;
        double range = m_out.cube_size;
        for (int i = 0; i < 100000; ++i) {
            const double u1 = ran1Locked(state), u2 = ran1Locked(state), u3 = ran1Locked(state);
            Test t{x + range * (u1 - 0.5), y + range * (u2 - 0.5), z + range * (u3 - 0.5), 0.0, true};
            t.value = m_f.eval(t.x, t.y, t.z);
            if (positive == (t.value > 0.0))
                return t;
            range *= 1.0005;
        }
        return Test{0, 0, 0, 0, false};
    }

    // Bisects between two points on opposite sides of the surface; v is the value at p1, and only
    // its sign is used. Ten evaluations halve the interval ten times and the final midpoint is
    // returned, at most 1/2048 of the original distance from a crossing.
    void converge(const double p1[3], const double p2[3], double v, double out[3])
    {
        double pos[3], neg[3];
        for (int a = 0; a < 3; ++a) {
            pos[a] = v < 0.0 ? p2[a] : p1[a];
            neg[a] = v < 0.0 ? p1[a] : p2[a];
        }
        for (int i = 0;; ++i) {
            for (int a = 0; a < 3; ++a)
                out[a] = 0.5 * (pos[a] + neg[a]);
            if (i == 10)
                return;
            if (m_f.eval(out[0], out[1], out[2]) > 0.0)
                for (int a = 0; a < 3; ++a)
                    pos[a] = out[a];
            else
                for (int a = 0; a < 3; ++a)
                    neg[a] = out[a];
        }
    }

    // Returns an index rather than a reference, because m_corners may move its storage as it
    // grows.
    int setcorner(int i, int j, int k)
    {
        const uint64_t key = key3(i, j, k);
        auto it = m_cornerIndex.find(key);
        if (it != m_cornerIndex.end())
            return it->second;
        // The half-cube shift centres cube (0, 0, 0) on m_start: with size 2 and a start x of 10,
        // corners 0 and 1 lie at 9 and 11.
        Corner c{i, j, k, m_start[0] + (i - 0.5) * m_size, m_start[1] + (j - 0.5) * m_size, m_start[2] + (k - 0.5) * m_size, 0.0};
        c.value = m_f.eval(c.x, c.y, c.z);
        m_corners.push_back(c);
        const int idx = static_cast<int>(m_corners.size() - 1);
        m_cornerIndex.emplace(key, idx);
        return idx;
    }

    // Gives the vertex on the edge between two corners of opposite sign, creating it on first use.
    // It works for any pair of corners, so the diagonals of the tetrahedra are shared in the same
    // way as cube edges.
    int vertid(int c1, int c2)
    {
        // These references stay valid only as long as no corner is added, so setcorner must not be
        // called while they are in use.
        const Corner& a = m_corners[static_cast<std::size_t>(c1)];
        const Corner& b = m_corners[static_cast<std::size_t>(c2)];
        uint64_t ka = key3(a.i, a.j, a.k), kb = key3(b.i, b.j, b.k);
        // Ordering the keys makes the edge the same whichever end comes first.
        if (kb < ka)
            std::swap(ka, kb);
        const EdgeKey ek{ka, kb};
        auto it = m_edges.find(ek);
        if (it != m_edges.end())
            return it->second;
        const double p1[3] = {a.x, a.y, a.z}, p2[3] = {b.x, b.y, b.z};
        double v[3];
        converge(p1, p2, a.value, v);
        const double f = m_f.eval(v[0], v[1], v[2]);
        POINT_TL n;
        // Forward differences over a hundredth of a cube give a normal towards rising values. For
        // a function that only returns -1 and 1 each difference is 0 or 2 in size, and if all
        // three are 0 the normal stays zero.
        n.x = m_f.eval(v[0] + m_delta, v[1], v[2]) - f;
        n.y = m_f.eval(v[0], v[1] + m_delta, v[2]) - f;
        n.z = m_f.eval(v[0], v[1], v[2] + m_delta) - f;
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len != 0.0) {
            n.x /= len;
            n.y /= len;
            n.z /= len;
        }
        POINT_TL p;
        p.x = v[0];
        p.y = v[1];
        p.z = v[2];
        m_out.vertices_out.push_back(p);
        // Vertex and normal are appended together, so one index serves both lists.
        m_out.normals_out.push_back(n);
        const int idx = static_cast<int>(m_out.vertices_out.size() - 1);
        m_edges.emplace(ek, idx);
        return idx;
    }

    void triangle(int a, int b, int c)
    {
        TRIANGLE t;
        t.i1 = a;
        t.i2 = b;
        t.i3 = c;
        m_out.triangles_out.push_back(t);
    }

    void docube(const Cube& cube)
    {
        int index = 0;
        for (int n = 0; n < 8; ++n)
            if (m_corners[static_cast<std::size_t>(cube.corners[n])].value > 0.0)
                index += 1 << n;
        // Each polygon is cut into a fan around its first vertex: v0, v1, v2, v3 gives (v0, v1,
        // v2) and (v0, v2, v3). Patterns 0 and 255 have no polygons.
        for (const std::vector<int>& poly : cubeTable().polygons[index]) {
            int a = -1, b = -1, count = 0;
            for (int e : poly) {
                const int c = vertid(cube.corners[corner1[e]], cube.corners[corner2[e]]);
                if (++count > 2)
                    triangle(a, b, c);
                if (count < 3)
                    a = b;
                b = c;
            }
        }
    }

    // One positive or one negative corner cuts off a triangle, and two of each give a
    // quadrilateral split in two. With only D positive the index is 1 and the crossings are e3, e5
    // and e6. Crossings that were not computed stay 0, which is also a valid vertex index, so a
    // case may use only edges whose ends differ.
    void dotet(const Cube& cube, int c1, int c2, int c3, int c4)
    {
        const int A = cube.corners[c1], Bc = cube.corners[c2], C = cube.corners[c3], D = cube.corners[c4];
        const bool apos = m_corners[static_cast<std::size_t>(A)].value > 0.0;
        const bool bpos = m_corners[static_cast<std::size_t>(Bc)].value > 0.0;
        const bool cpos = m_corners[static_cast<std::size_t>(C)].value > 0.0;
        const bool dpos = m_corners[static_cast<std::size_t>(D)].value > 0.0;
        const int index = (apos ? 8 : 0) + (bpos ? 4 : 0) + (cpos ? 2 : 0) + (dpos ? 1 : 0);
        int e1 = 0, e2 = 0, e3 = 0, e4 = 0, e5 = 0, e6 = 0;
        if (apos != bpos)
            e1 = vertid(A, Bc);
        if (apos != cpos)
            e2 = vertid(A, C);
        if (apos != dpos)
            e3 = vertid(A, D);
        if (bpos != cpos)
            e4 = vertid(Bc, C);
        if (bpos != dpos)
            e5 = vertid(Bc, D);
        if (cpos != dpos)
            e6 = vertid(C, D);
        switch (index) {
        case 1: triangle(e5, e6, e3); break;
        case 2: triangle(e2, e6, e4); break;
        case 3: triangle(e3, e5, e4); triangle(e3, e4, e2); break;
        case 4: triangle(e1, e4, e5); break;
        case 5: triangle(e3, e1, e4); triangle(e3, e4, e6); break;
        case 6: triangle(e1, e2, e6); triangle(e1, e6, e5); break;
        case 7: triangle(e1, e2, e3); break;
        case 8: triangle(e1, e3, e2); break;
        case 9: triangle(e1, e5, e6); triangle(e1, e6, e2); break;
        case 10: triangle(e1, e3, e6); triangle(e1, e6, e4); break;
        case 11: triangle(e1, e5, e4); break;
        case 12: triangle(e3, e2, e4); triangle(e3, e4, e5); break;
        case 13: triangle(e6, e2, e4); break;
        case 14: triangle(e5, e3, e6); break;
        default: break;
        }
    }

    // Queues the neighbour across a face if the face has corners of both signs, the neighbour lies
    // within the bounds and it was not queued before. The surface is left open where the bounds
    // stop it, and with the default bounds of 0 only the first cube is visited.
    void testface(int i, int j, int k, const Cube& old, int face, int c1, int c2, int c3, int c4)
    {
        static const int facebit[6] = {2, 2, 1, 1, 0, 0};
        const bool pos = m_corners[static_cast<std::size_t>(old.corners[c1])].value > 0.0;
        const int bit = facebit[face];
        if ((m_corners[static_cast<std::size_t>(old.corners[c2])].value > 0.0) == pos &&
            (m_corners[static_cast<std::size_t>(old.corners[c3])].value > 0.0) == pos &&
            (m_corners[static_cast<std::size_t>(old.corners[c4])].value > 0.0) == pos)
            return;
        if (std::abs(i) > m_out.bounds[0] || std::abs(j) > m_out.bounds[1] || std::abs(k) > m_out.bounds[2])
            return;
        // Marked when pushed rather than when processed, so a cube reached from two sides cannot
        // be on the stack twice.
        if (!m_centers.emplace(key3(i, j, k), 1).second)
            return;
        Cube c{i, j, k, {-1, -1, -1, -1, -1, -1, -1, -1}};
        // The shared corners keep their indices, and flipping the axis bit gives their place in
        // the new cube: going right, corners 4 to 7 become 0 to 3. The remaining four are still -1
        // and are fetched below.
        c.corners[c1 ^ (1 << bit)] = old.corners[c1];
        c.corners[c2 ^ (1 << bit)] = old.corners[c2];
        c.corners[c3 ^ (1 << bit)] = old.corners[c3];
        c.corners[c4 ^ (1 << bit)] = old.corners[c4];
        for (int n = 0; n < 8; ++n)
            if (c.corners[n] < 0)
                c.corners[n] = setcorner(i + ((n >> 2) & 1), j + ((n >> 1) & 1), k + (n & 1));
        m_stack.push_back(c);
    }

    void run(bool tetrahedra, double x, double y, double z)
    {
        // Size and delta have to be set before the first corner or vertex is made, since both
        // position and normal depend on them.
        m_size = m_out.cube_size;
        m_delta = m_size / 100.0;
        const Test in = find(true, x, y, z);
        const Test out = find(false, x, y, z);
        if (!in.ok || !out.ok)
            throw IA3D::errors::no_starting_point;
        const double p1[3] = {in.x, in.y, in.z}, p2[3] = {out.x, out.y, out.z};
        converge(p1, p2, in.value, m_start);
        Cube c{0, 0, 0, {}};
        for (int n = 0; n < 8; ++n)
            c.corners[n] = setcorner((n >> 2) & 1, (n >> 1) & 1, n & 1);
        m_stack.push_back(c);
        m_centers.emplace(key3(0, 0, 0), 1);
        while (!m_stack.empty()) {
            // A copy is needed because the entry is popped and testface pushes new cubes while
            // this one is still in use.
            const Cube cube = m_stack.back();
            if (tetrahedra) {
                // The six tetrahedra cut opposite faces along matching diagonals, such as 2-1 on L
                // and 6-5 on R, so neighbouring cubes meet without cracks.
                dotet(cube, 0, 2, 4, 1);
                dotet(cube, 6, 2, 1, 4);
                dotet(cube, 6, 2, 3, 1);
                dotet(cube, 6, 4, 1, 5);
                dotet(cube, 6, 1, 3, 5);
                dotet(cube, 6, 3, 7, 5);
            } else {
                docube(cube);
            }
            m_stack.pop_back();
            // Corner numbers LBN 0, LBF 1, LTN 2, LTF 3, RBN 4, RBF 5, RTN 6, RTF 7.
            testface(cube.i - 1, cube.j, cube.k, cube, L, 0, 1, 2, 3);
            testface(cube.i + 1, cube.j, cube.k, cube, R, 4, 5, 6, 7);
            testface(cube.i, cube.j - 1, cube.k, cube, B, 0, 1, 4, 5);
            testface(cube.i, cube.j + 1, cube.k, cube, T, 2, 3, 6, 7);
            testface(cube.i, cube.j, cube.k - 1, cube, N, 0, 2, 4, 6);
            testface(cube.i, cube.j, cube.k + 1, cube, F, 1, 3, 5, 7);
        }
    }

private:
    Polygonizer& m_out;
    ImplicitFunction& m_f;
    double m_size = 0.0;
    double m_delta = 0.0;
    double m_start[3] = {0.0, 0.0, 0.0};
    std::vector<Corner> m_corners;
    std::vector<Cube> m_stack;
    std::unordered_map<uint64_t, int> m_cornerIndex;
    // Used as a set of the cubes already queued; the stored char is not read.
    std::unordered_map<uint64_t, char> m_centers;
    std::unordered_map<EdgeKey, int, EdgeHash> m_edges;
};

} // namespace

namespace {

// The caller must hold g_ranMutex. The result lies strictly between 0 and 1.
double ran1Locked(long& state)
{
    const long IA = 16807, IM = 2147483647, IQ = 127773, IR = 2836, NTAB = 32, NDIV = 1 + (IM - 1) / NTAB;
    auto step = [&]() {
        const long k = state / IQ;
        // Computes IA * state mod IM without leaving 32 bits, as IM = IA * IQ + IR. For state
        // 127773, k is 1, the result is -2836, and adding IM gives 2147480811.
        state = IA * (state - k * IQ) - IR * k;
        if (state < 0)
            state += IM;
    };
    if (state <= 0 || g_iy == 0) {
        // A negative state seeds with its magnitude and any other with 1; zero would repeat itself
        // forever. The first 8 of the 40 steps are discarded and the other 32 fill the table.
        state = state < 0 ? -state : 1;
        for (long j = NTAB + 7; j >= 0; --j) {
            step();
            if (j < NTAB)
                g_iv[j] = state;
        }
        g_iy = g_iv[0];
    }
    step();
    // NDIV is 67108864, so values up to IM - 1 select entries 0 to 31. The chosen entry is handed
    // out and the fresh state takes its place.
    const long j = g_iy / NDIV;
    g_iy = g_iv[j];
    g_iv[j] = state;
    return static_cast<double>(g_iy) * (1.0 / static_cast<double>(IM));
}

} // namespace

// Takes the lock itself, so code that already holds it, such as Process::find, has to call
// ran1Locked instead.
double polygonizer_ran1(long& state)
{
    std::lock_guard<std::mutex> lock(g_ranMutex);
    return ran1Locked(state);
}

// A null function throws the same text as a failed start search. Only exceptions of type const
// char* empty the outputs again; any other type thrown by eval passes through and leaves what was
// built so far.
void Polygonizer::march(bool tetrahedra, double x, double y, double z)
{
    normals_out.clear();
    vertices_out.clear();
    triangles_out.clear();
    if (!function)
        throw IA3D::errors::no_starting_point;
    Process p(*this, *function);
    try {
        p.run(tetrahedra, x, y, z);
    } catch (const char*) {
        normals_out.clear();
        vertices_out.clear();
        triangles_out.clear();
        throw;
    }
}
