// Writes the marching-cubes edge and triangle tables as a C++ source file.
//
// Each of the 256 corner configurations is polygonised from the cube itself: on every face the
// cut edges are joined in pairs so that each segment cuts one corner off, a face with two inside
// corners on a diagonal keeping them apart (the same rule seen from both cells sharing the face,
// so neighbouring cells always meet). The segments are directed so that the inside lies on a
// fixed side, chained into closed loops around the cut edges, and each loop is fanned into
// triangles whose normal (P3 - P1) x (P2 - P1) points to the inside. The fan of a loop starts at
// its lowest edge along z (edges 8 to 11), else at its lowest edge; a fan triangle is written as
// (next, centre, current). The tool checks its own result before writing it.
//
// Usage: mc_tablegen <output.cpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Corner n at (x, y, z) offsets of the cell.
const int corner[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
// Edge e runs from corner edgeEnds[e][0] to corner edgeEnds[e][1].
const int edgeEnds[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

struct Vec {
    double x, y, z;
};
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cornerPos(int c) { return {double(corner[c][0]), double(corner[c][1]), double(corner[c][2])}; }
Vec edgeMid(int e)
{
    const Vec a = cornerPos(edgeEnds[e][0]), b = cornerPos(edgeEnds[e][1]);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

int edgeBetween(int a, int b)
{
    for (int e = 0; e < 12; ++e)
        if ((edgeEnds[e][0] == a && edgeEnds[e][1] == b) || (edgeEnds[e][0] == b && edgeEnds[e][1] == a))
            return e;
    return -1;
}

// The six faces, corners in cyclic order, with the outward normal.
struct Face {
    int c[4];
    Vec outward;
};
const Face faces[6] = {{{0, 1, 5, 4}, {-1, 0, 0}}, {{3, 2, 6, 7}, {1, 0, 0}}, {{0, 3, 7, 4}, {0, -1, 0}},
                       {{1, 2, 6, 5}, {0, 1, 0}},  {{0, 1, 2, 3}, {0, 0, -1}}, {{4, 5, 6, 7}, {0, 0, 1}}};

std::vector<std::array<int, 3>> polygonise(int cube)
{
    auto inside = [cube](int c) { return (cube >> c) & 1; };
    std::map<int, int> next; // directed segment: from edge -> to edge
    for (const Face& f : faces) {
        int states = 0;
        for (int n = 0; n < 4; ++n)
            states += inside(f.c[n]);
        if (states == 0 || states == 4)
            continue;
        // Corners cut off by a segment: the odd one out when 1 or 3 are inside; with two
        // neighbouring corners inside, the pair; with two diagonal ones inside, each of them.
        std::vector<std::pair<int, int>> cuts; // (edge a, edge b) around an isolated corner run
        for (int n = 0; n < 4; ++n) {
            const int c = f.c[n], prev = f.c[(n + 3) % 4], nxt = f.c[(n + 1) % 4];
            const bool diagonal = states == 2 && inside(f.c[0]) == inside(f.c[2]);
            if (diagonal) {
                if (inside(c))
                    cuts.push_back({edgeBetween(prev, c), edgeBetween(c, nxt)});
                continue;
            }
            // A run of corners of one state starts at c when prev differs; the run's segment joins
            // the edge before c and the edge after the run.
            if (inside(prev) != inside(c)) {
                int m = n;
                while (inside(f.c[(m + 1) % 4]) == inside(c))
                    m = (m + 1) % 4;
                const int last = f.c[m], after = f.c[(m + 1) % 4];
                if (inside(c))
                    cuts.push_back({edgeBetween(prev, c), edgeBetween(last, after)});
            }
        }
        for (const auto& cut : cuts) {
            // Direct the segment so that the inside lies on the right, seen from outside the cube.
            const int e1 = cut.first, e2 = cut.second;
            const Vec a = edgeMid(e1), b = edgeMid(e2);
            const int innerCorner = inside(edgeEnds[e1][0]) ? edgeEnds[e1][0] : edgeEnds[e1][1];
            const double side = dot(cross(sub(b, a), sub(cornerPos(innerCorner), a)), f.outward);
            if (side < 0)
                next[e1] = e2;
            else
                next[e2] = e1;
        }
    }
    std::vector<std::array<int, 3>> triangles;
    std::map<int, bool> used;
    for (const auto& start : next) {
        if (used[start.first])
            continue;
        std::vector<int> loop;
        int e = start.first;
        do {
            loop.push_back(e);
            used[e] = true;
            e = next.at(e);
        } while (e != start.first);
        // Fan centre: the lowest z edge, else the lowest edge.
        size_t centre = 0;
        int best = 100;
        for (size_t n = 0; n < loop.size(); ++n) {
            const int key = loop[n] >= 8 ? loop[n] - 100 : loop[n];
            if (key < best) {
                best = key;
                centre = n;
            }
        }
        const size_t L = loop.size();
        for (size_t n = 1; n + 1 < L; ++n) {
            const int c = loop[centre], cur = loop[(centre + n) % L], nxt = loop[(centre + n + 1) % L];
            triangles.push_back({nxt, c, cur});
        }
    }
    return triangles;
}

void fail(const char* what, int cube)
{
    std::fprintf(stderr, "mc_tablegen: %s (configuration %d)\n", what, cube);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mc_tablegen <output.cpp>\n");
        return 2;
    }
    int edgeTable[256];
    int triTable[256][16];
    for (int cube = 0; cube < 256; ++cube) {
        int edges = 0;
        for (int e = 0; e < 12; ++e)
            if (((cube >> edgeEnds[e][0]) & 1) != ((cube >> edgeEnds[e][1]) & 1))
                edges |= 1 << e;
        edgeTable[cube] = edges;
        const auto tris = polygonise(cube);
        if (tris.size() > 5)
            fail("more than five triangles", cube);
        int used = 0, n = 0;
        for (int k = 0; k < 16; ++k)
            triTable[cube][k] = -1;
        for (const auto& t : tris)
            for (int v : t) {
                triTable[cube][n++] = v;
                used |= 1 << v;
            }
        if (used != edges)
            fail("triangles do not use exactly the cut edges", cube);
        // Consistent orientation: no directed triangle side occurs twice in a row.
        std::map<std::pair<int, int>, int> sides;
        for (const auto& t : tris)
            for (int k = 0; k < 3; ++k)
                if (++sides[{t[k], t[(k + 1) % 3]}] > 1)
                    fail("triangles of one configuration turned against each other", cube);
    }
    // The inside lies on the side the triangle normals point to (configuration 1: corner 0).
    {
        const Vec p1 = edgeMid(triTable[1][0]), p2 = edgeMid(triTable[1][1]), p3 = edgeMid(triTable[1][2]);
        if (dot(cross(sub(p3, p1), sub(p2, p1)), sub(cornerPos(0), p1)) <= 0)
            fail("triangle turned away from the inside", 1);
    }
    const int row1[] = {0, 8, 3, -1};
    const int row3[] = {1, 8, 3, 9, 8, 1, -1};
    for (int k = 0; k < 4; ++k)
        if (triTable[1][k] != row1[k])
            fail("row 1 differs from 0, 8, 3", 1);
    for (int k = 0; k < 7; ++k)
        if (triTable[3][k] != row3[k])
            fail("row 3 differs from 1, 8, 3, 9, 8, 1", 3);

    FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    std::fprintf(out, "// Generated by mc_tablegen: the marching-cubes edge and triangle tables.\n");
    std::fprintf(out, "#include \"hxmeshvolume/isosurface/CIsoSurface.h\"\n\n");
    std::fprintf(out, "const int CIsoSurface::m_edgeTable[256] = {\n");
    for (int c = 0; c < 256; ++c)
        std::fprintf(out, "    0x%x,%s", edgeTable[c], (c % 8 == 7) ? "\n" : "");
    std::fprintf(out, "};\n\nconst int CIsoSurface::m_triTable[256][16] = {\n");
    for (int c = 0; c < 256; ++c) {
        std::fprintf(out, "    {");
        for (int k = 0; k < 16; ++k)
            std::fprintf(out, "%d%s", triTable[c][k], k < 15 ? ", " : "");
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
