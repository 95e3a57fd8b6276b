// The strip builder against a plain form of its rules: ordered maps for the vertices, a vector of
// edges per vertex and of third vertices per edge (each removal moves the last element into the
// gap), and a doubly linked list per valence with the newest vertex at its head. Both must give the
// same primitives, vertex for vertex, on meshes that reach every rule: grids in order and shuffled
// with flipped triangles, shared and repeated edges, fans, the reverse edge and a cap on the
// primitive length.

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DMesher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Settings {
    int nFanThreshold = 2147483647;
    int nKeepOrientation = 1;
    int nMaxVertices = 2147483647;
};

/// One primitive: its kind and vertices.
struct Primitive {
    int nKind = 0;
    std::vector<uint32_t> vecVertices;
    bool operator==(const Primitive& o) const { return nKind == o.nKind && vecVertices == o.vecVertices; }
};

class PlainBuilder {
public:
    explicit PlainBuilder(const Settings& s) : m_oSettings(s) {}

    void add(uint32_t a, uint32_t b, uint32_t c)
    {
        const uint32_t corners[3] = {a, b, c};
        for (uint32_t n : corners) {
            Vertex& v = m_mapVertices[n];
            ++v.nValence;
            m_nHighest = std::max(m_nHighest, v.nValence);
        }
        for (int k = 0; k < 3; ++k) {
            Vertex& v = m_mapVertices[corners[k]];
            Edge* e = edge(v, corners[(k + 1) % 3]);
            if (!e) {
                v.vecEdges.push_back(Edge{corners[(k + 1) % 3], 0, {}});
                e = &v.vecEdges.back();
            }
            ++e->nUses;
            e->vecThirds.push_back(corners[(k + 2) % 3]);
        }
    }

    std::vector<Primitive> output()
    {
        m_vecBuckets.assign(size_t(m_nHighest) + 1, {});
        for (auto& [n, v] : m_mapVertices)
            pushFront(n, v);
        std::vector<Primitive> vecOut;
        for (;;) {
            uint32_t nStart = 0;
            int nKind = C3DMesher::kStrip;
            bool bFound = false;
            if (m_nHighest >= m_oSettings.nFanThreshold && !m_mapVertices.empty()) {
                for (; m_nHighest >= 0 && m_nHighest >= m_nLowest; --m_nHighest)
                    if (!m_vecBuckets[size_t(m_nHighest)].empty()) {
                        nStart = m_vecBuckets[size_t(m_nHighest)].front();
                        nKind = C3DMesher::kFan;
                        bFound = true;
                        break;
                    }
            }
            if (!bFound)
                for (; m_nLowest <= m_nHighest; ++m_nLowest)
                    if (m_nLowest >= 0 && !m_vecBuckets[size_t(m_nLowest)].empty()) {
                        nStart = m_vecBuckets[size_t(m_nLowest)].front();
                        bFound = true;
                        break;
                    }
            if (!bFound)
                return vecOut;
            Primitive p{nKind, {nStart, m_mapVertices.at(nStart).vecEdges.front().nOther}};
            uint32_t cur[2] = {p.vecVertices[0], p.vecVertices[1]};
            int nParity = 0;
            for (;;) {
                if (int(p.vecVertices.size()) >= m_oSettings.nMaxVertices)
                    break;
                auto i0 = m_mapVertices.find(cur[0]), i1 = m_mapVertices.find(cur[1]);
                if (i0 == m_mapVertices.end() || i1 == m_mapVertices.end())
                    break;
                bool bReversed = false;
                Edge* e = edge(i0->second, cur[1]);
                if (!e && m_oSettings.nKeepOrientation == 0) {
                    e = edge(i1->second, cur[0]);
                    bReversed = true;
                }
                if (!e || e->vecThirds.empty())
                    break;
                const uint32_t nNew = e->vecThirds.back();
                if (bReversed)
                    remove(cur[1], cur[0], nNew);
                else
                    remove(cur[0], cur[1], nNew);
                if (nKind == C3DMesher::kFan) {
                    cur[1] = nNew;
                } else {
                    cur[nParity] = nNew;
                    nParity ^= 1;
                }
                p.vecVertices.push_back(nNew);
            }
            vecOut.push_back(p);
        }
    }

private:
    struct Edge {
        uint32_t nOther;
        int nUses;
        std::vector<uint32_t> vecThirds;
    };
    struct Vertex {
        int nValence = 0;
        std::vector<Edge> vecEdges;
        std::list<uint32_t>::iterator itPlace;
        bool bListed = false;
    };

    static Edge* edge(Vertex& v, uint32_t nTo)
    {
        for (Edge& e : v.vecEdges)
            if (e.nOther == nTo)
                return &e;
        return nullptr;
    }

    void pushFront(uint32_t n, Vertex& v)
    {
        std::list<uint32_t>& bucket = m_vecBuckets[size_t(v.nValence)];
        bucket.push_front(n);
        v.itPlace = bucket.begin();
        v.bListed = true;
        m_nLowest = std::min(m_nLowest, v.nValence);
    }

    void remove(uint32_t a, uint32_t b, uint32_t c)
    {
        const uint32_t corners[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            Vertex& v = m_mapVertices.at(corners[k]);
            Edge* e = edge(v, corners[(k + 1) % 3]);
            ASSERT_TRUE(e);
            auto it = std::find(e->vecThirds.begin(), e->vecThirds.end(), corners[(k + 2) % 3]);
            ASSERT_TRUE(it != e->vecThirds.end());
            *it = e->vecThirds.back();
            e->vecThirds.pop_back();
            if (--e->nUses <= 0) {
                *e = v.vecEdges.back();
                v.vecEdges.pop_back();
            }
        }
        for (uint32_t n : corners) {
            Vertex& v = m_mapVertices.at(n);
            if (v.bListed)
                m_vecBuckets[size_t(v.nValence)].erase(v.itPlace);
            v.bListed = false;
            if (--v.nValence == 0)
                m_mapVertices.erase(n);
            else
                pushFront(n, v);
        }
    }

    Settings m_oSettings;
    std::map<uint32_t, Vertex> m_mapVertices;
    std::vector<std::list<uint32_t>> m_vecBuckets;
    int m_nHighest = 0;
    int m_nLowest = 2147483647;
};

std::vector<Primitive> built(const std::vector<uint32_t>& vecTriangles, const Settings& s)
{
    C3DMesher mesher;
    EXPECT_EQ(mesher.Parami(C3DMesher::kFanThreshold, s.nFanThreshold), 0);
    EXPECT_EQ(mesher.Parami(C3DMesher::kKeepOrientation, s.nKeepOrientation), 0);
    EXPECT_EQ(mesher.Parami(C3DMesher::kMaxPrimitiveVertices, s.nMaxVertices), 0);
    EXPECT_EQ(mesher.BeginInput(), 0);
    for (size_t i = 0; i < vecTriangles.size(); i += 3)
        EXPECT_EQ(mesher.AddTriangle(vecTriangles[i], vecTriangles[i + 1], vecTriangles[i + 2]), 0);
    EXPECT_EQ(mesher.EndInput(), 0);
    EXPECT_EQ(mesher.BeginOutput(), 0);
    std::vector<Primitive> vecOut;
    for (;;) {
        uint32_t a = 0, b = 0;
        const int nKind = mesher.StartNextPrim(&a, &b);
        if (nKind == C3DMesher::kNoPrimitiveLeft)
            break;
        EXPECT_TRUE(nKind == C3DMesher::kStrip || nKind == C3DMesher::kFan) << nKind;
        if (nKind < 0)
            break;
        Primitive p{nKind, {a, b}};
        uint32_t n = 0;
        int nStep = 0;
        while ((nStep = mesher.GetNextVert(&n)) == 0)
            p.vecVertices.push_back(n);
        EXPECT_EQ(nStep, C3DMesher::kPrimitiveComplete);
        vecOut.push_back(p);
    }
    EXPECT_EQ(mesher.EndOutput(), 0);
    return vecOut;
}

std::vector<Primitive> plain(const std::vector<uint32_t>& vecTriangles, const Settings& s)
{
    PlainBuilder oBuilder(s);
    for (size_t i = 0; i < vecTriangles.size(); i += 3)
        oBuilder.add(vecTriangles[i], vecTriangles[i + 1], vecTriangles[i + 2]);
    return oBuilder.output();
}

std::vector<uint32_t> grid(uint32_t nx, uint32_t ny, uint32_t nBase = 0, uint32_t nStep = 1)
{
    std::vector<uint32_t> v;
    for (uint32_t j = 0; j + 1 < ny; ++j)
        for (uint32_t i = 0; i + 1 < nx; ++i) {
            const uint32_t a = j * nx + i;
            for (uint32_t k : {a, a + 1, a + nx + 1, a, a + nx + 1, a + nx})
                v.push_back(nBase + nStep * k);
        }
    return v;
}

/// The triangles of \a vecGrid in a shuffled order, about one in \a nFlipOneIn flipped.
std::vector<uint32_t> shuffledWithFlips(const std::vector<uint32_t>& vecGrid, std::mt19937& random, unsigned nFlipOneIn)
{
    std::vector<uint32_t> vecShuffled;
    std::vector<size_t> order(vecGrid.size() / 3);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (size_t i : order) {
        const uint32_t* t = vecGrid.data() + 3 * i;
        if (random() % nFlipOneIn == 0)
            vecShuffled.insert(vecShuffled.end(), {t[0], t[2], t[1]});
        else
            vecShuffled.insert(vecShuffled.end(), {t[0], t[1], t[2]});
    }
    return vecShuffled;
}

} // namespace

TEST(StripOrder, SamePrimitivesAsThePlainRules)
{
    std::mt19937 random(17);
    const std::vector<uint32_t> vecGrid = grid(40, 30);

    const std::vector<uint32_t> vecShuffled = shuffledWithFlips(vecGrid, random, 4);
    // Random triangles on few vertices share edges many times over, in both directions.
    std::vector<uint32_t> vecSoup;
    while (vecSoup.size() < 3 * 2500) {
        const uint32_t a = random() % 60, b = random() % 60, c = random() % 60;
        if (a != b && b != c && a != c)
            vecSoup.insert(vecSoup.end(), {a, b, c});
    }
    // Two fans around one centre, the second over the same edges again.
    std::vector<uint32_t> vecFans;
    for (int nRound = 0; nRound < 2; ++nRound)
        for (uint32_t i = 1; i < 40; ++i)
            vecFans.insert(vecFans.end(), {0u, i, i + 1});
    std::vector<uint32_t> vecSeparate;
    for (uint32_t i = 0; i < 200; ++i)
        vecSeparate.insert(vecSeparate.end(), {3 * i + 2, 3 * i, 3 * i + 1});

    struct Mesh {
        const char* pszName;
        std::vector<uint32_t> vecTriangles;
    };
    const Mesh meshes[] = {
        {"grid", vecGrid},
        {"shuffled grid with flipped triangles", vecShuffled},
        {"grid on numbers beyond the direct table", grid(12, 9, 3000000000u, 7u)},
        {"triangle soup", vecSoup},
        {"fans", vecFans},
        {"separate triangles", vecSeparate},
    };
    struct Setting {
        const char* pszName;
        Settings oSettings;
    };
    const Setting settings[] = {
        {"defaults", Settings{}},
        {"fans from valence 5", Settings{5, 1, 2147483647}},
        {"reverse edges allowed", Settings{2147483647, 0, 2147483647}},
        {"at most 7 vertices", Settings{2147483647, 1, 7}},
        {"fans, reverse edges and at most 5 vertices", Settings{4, 0, 5}},
    };
    for (const Mesh& m : meshes)
        for (const Setting& s : settings) {
            SCOPED_TRACE(std::string(m.pszName) + ", " + s.pszName);
            const std::vector<Primitive> vecWant = plain(m.vecTriangles, s.oSettings);
            const std::vector<Primitive> vecGot = built(m.vecTriangles, s.oSettings);
            ASSERT_FALSE(vecWant.empty());
            ASSERT_EQ(vecGot.size(), vecWant.size());
            size_t nTriangles = 0;
            for (size_t i = 0; i < vecGot.size(); ++i) {
                ASSERT_EQ(vecGot[i], vecWant[i]) << "primitive " << i;
                nTriangles += vecGot[i].vecVertices.size() - 2;
            }
            EXPECT_EQ(nTriangles, m.vecTriangles.size() / 3) << "every triangle in one primitive";
        }
}

// The strips of a whole face set built in one go on flat records (C3DMesher::BuildStrips, what a
// loaded mesh uses) against the builder's input and output phases as C3DMesh::createMesh drove
// them before: triangles with a repeated corner left out, one orientation. The primitives must
// agree vertex for vertex on meshes that reach every rule of the order: closed and open surfaces,
// edges shared by three triangles, repeated and degenerate triangles, several components and a large
// random one.
namespace {

std::vector<Primitive> throughThePhases(const std::vector<uint32_t>& vecCorners)
{
    std::vector<uint32_t> vecKept;
    for (size_t i = 0; i < vecCorners.size(); i += 3) {
        const uint32_t a = vecCorners[i], b = vecCorners[i + 1], c = vecCorners[i + 2];
        if (a != b && b != c && a != c)
            vecKept.insert(vecKept.end(), {a, b, c});
    }
    return built(vecKept, Settings{});
}

std::vector<triangle> triangles(const std::vector<uint32_t>& vecCorners)
{
    std::vector<triangle> vecOut;
    for (size_t i = 0; i < vecCorners.size(); i += 3)
        vecOut.push_back(triangle{vecCorners[i], vecCorners[i + 1], vecCorners[i + 2]});
    return vecOut;
}

/// The primitives of a face set as createMesh stores them, checked for that layout: kinds and
/// lengths one per triangle, zero past the last primitive, the vertices one primitive after
/// another.
std::vector<Primitive> primitivesOf(const std::vector<int>& kinds, const std::vector<int>& lengths,
                                    const std::vector<uint32_t>& indices, unsigned long nPrimitives,
                                    size_t nTriangles)
{
    EXPECT_EQ(kinds.size(), nTriangles);
    EXPECT_EQ(lengths.size(), nTriangles);
    std::vector<Primitive> vecOut;
    size_t nAt = 0;
    for (size_t i = 0; i < kinds.size() && i < lengths.size(); ++i) {
        if (i >= nPrimitives) {
            EXPECT_EQ(kinds[i], 0) << i;
            EXPECT_EQ(lengths[i], 0) << i;
            continue;
        }
        if (lengths[i] < 3 || nAt + size_t(lengths[i]) > indices.size()) {
            ADD_FAILURE() << "primitive " << i << " of length " << lengths[i];
            break;
        }
        vecOut.push_back(Primitive{kinds[i], std::vector<uint32_t>(indices.begin() + long(nAt),
                                                                   indices.begin() + long(nAt + size_t(lengths[i])))});
        nAt += size_t(lengths[i]);
    }
    EXPECT_EQ(nAt, indices.size());
    return vecOut;
}

/// The primitives BuildStrips writes over outputs that held something before.
std::vector<Primitive> inOneGo(const std::vector<uint32_t>& vecCorners)
{
    const std::vector<triangle> vecTriangles = triangles(vecCorners);
    std::vector<int> kinds{-1}, lengths{-1};
    std::vector<uint32_t> indices{7u};
    unsigned long nPrimitives = 99;
    EXPECT_EQ(C3DMesher::BuildStrips(vecTriangles.data(), vecTriangles.size(), kinds, lengths, indices, nPrimitives,
                                     []() { return 0; }),
              0);
    return primitivesOf(kinds, lengths, indices, nPrimitives, vecTriangles.size());
}

/// A torus of nu × nv quads, two triangles each: closed, every edge shared by two triangles.
std::vector<uint32_t> torus(uint32_t nu, uint32_t nv)
{
    std::vector<uint32_t> v;
    auto at = [&](uint32_t i, uint32_t j) { return (j % nv) * nu + (i % nu); };
    for (uint32_t j = 0; j < nv; ++j)
        for (uint32_t i = 0; i < nu; ++i)
            v.insert(v.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    return v;
}

} // namespace

TEST(StripOrder, WholeFaceSetInOneGo_SameAsThePhases)
{
    std::mt19937 random(54);
    // Three and four triangles on one edge, in both directions.
    std::vector<uint32_t> vecNonManifold = grid(6, 5);
    for (uint32_t k = 0; k < 3; ++k)
        vecNonManifold.insert(vecNonManifold.end(), {7u, 8u, 30u + k, 8u, 7u, 40u + k});
    // Every triangle of a grid twice, some three times, and the copies apart from the originals.
    std::vector<uint32_t> vecRepeated = grid(9, 7);
    {
        const std::vector<uint32_t> vecOnce = vecRepeated;
        vecRepeated.insert(vecRepeated.end(), vecOnce.begin(), vecOnce.end());
        for (size_t i = 0; i < vecOnce.size(); i += 9)
            vecRepeated.insert(vecRepeated.end(), vecOnce.begin() + long(i), vecOnce.begin() + long(i) + 3);
    }
    // Triangles with a repeated corner between the others: left out, as createMesh leaves them.
    std::vector<uint32_t> vecDegenerate;
    {
        const std::vector<uint32_t> vecGrid = grid(10, 8);
        for (size_t i = 0; i < vecGrid.size(); i += 3) {
            vecDegenerate.insert(vecDegenerate.end(), vecGrid.begin() + long(i), vecGrid.begin() + long(i) + 3);
            if (i % 4 == 0)
                vecDegenerate.insert(vecDegenerate.end(), {vecGrid[i], vecGrid[i], vecGrid[i + 1]});
            if (i % 5 == 0)
                vecDegenerate.insert(vecDegenerate.end(), {vecGrid[i + 2], vecGrid[i + 1], vecGrid[i + 2]});
        }
        vecDegenerate.insert(vecDegenerate.end(), {500u, 500u, 500u}); // a corner beyond every other
    }
    // Components apart: a grid, a torus and separate triangles, numbered with gaps and interleaved.
    std::vector<uint32_t> vecComponents = grid(12, 4, 1000u, 2u);
    {
        const std::vector<uint32_t> vecTorus = torus(8, 5);
        for (uint32_t n : vecTorus)
            vecComponents.push_back(3 + 2 * n);
        for (uint32_t i = 0; i < 30; ++i)
            vecComponents.insert(vecComponents.end(), {5000 + 3 * i, 5001 + 3 * i, 5002 + 3 * i});
    }
    // A large shuffled grid with flipped triangles and a soup of random triangles over it.
    std::vector<uint32_t> vecLarge = shuffledWithFlips(grid(180, 140), random, 5);
    {
        for (int i = 0; i < 20000; ++i) {
            const uint32_t a = random() % 25200, b = random() % 25200, c = random() % 25200;
            vecLarge.insert(vecLarge.end(), {a, b, c});
        }
    }
    // Random triangles on few vertices: edges with many third vertices, taken off out of order.
    std::vector<uint32_t> vecSoup;
    for (int i = 0; i < 3000; ++i)
        vecSoup.insert(vecSoup.end(), {uint32_t(random() % 40), uint32_t(random() % 40), uint32_t(random() % 40)});
    // The grid with holes whose primitive sequence the mesher tests hold as a fixed hash.
    std::vector<uint32_t> vecHoles;
    for (uint32_t r = 0; r + 1 < 30; ++r)
        for (uint32_t col = 0; col + 1 < 40; ++col) {
            if ((r * 7 + col * 3) % 11 != 0)
                vecHoles.insert(vecHoles.end(), {r * 40 + col, r * 40 + col + 1, (r + 1) * 40 + col + 1, r * 40 + col,
                                                 (r + 1) * 40 + col + 1, (r + 1) * 40 + col});
        }
    // A closed surface of high valence: a fan round one vertex both ways with a rim.
    std::vector<uint32_t> vecCone;
    for (uint32_t i = 0; i < 30; ++i)
        vecCone.insert(vecCone.end(), {0u, 1 + i, 1 + (i + 1) % 30, 31u, 1 + (i + 1) % 30, 1 + i});

    struct Mesh {
        const char* pszName;
        std::vector<uint32_t> vecTriangles;
    };
    const Mesh meshes[] = {
        {"one triangle", {4u, 2u, 9u}},
        {"open grid", grid(40, 30)},
        {"grid with holes", vecHoles},
        {"closed torus", torus(24, 16)},
        {"closed double cone", vecCone},
        {"edges of three and four triangles", vecNonManifold},
        {"repeated triangles", vecRepeated},
        {"degenerate triangles", vecDegenerate},
        {"only degenerate triangles", {1u, 1u, 2u, 3u, 4u, 3u}},
        {"several components", vecComponents},
        {"triangle soup on few vertices", vecSoup},
        {"large random", vecLarge},
    };
    for (const Mesh& m : meshes) {
        SCOPED_TRACE(m.pszName);
        const std::vector<Primitive> vecWant = throughThePhases(m.vecTriangles);
        const std::vector<Primitive> vecGot = inOneGo(m.vecTriangles);
        ASSERT_EQ(vecGot.size(), vecWant.size());
        for (size_t i = 0; i < vecGot.size(); ++i)
            ASSERT_EQ(vecGot[i], vecWant[i]) << "primitive " << i;
    }
}

TEST(StripOrder, WholeFaceSetInOneGo_LargeNumbersAndStops)
{
    // Numbers beyond the direct table, or far beyond the corner count, are refused with nothing
    // written: createMesh then takes the phases.
    for (const uint32_t nBase : {1u << 24, 200000u}) {
        SCOPED_TRACE(nBase);
        const std::vector<triangle> vecTriangles = triangles(grid(5, 4, nBase));
        std::vector<int> kinds{5}, lengths{6};
        std::vector<uint32_t> indices{7u};
        unsigned long nPrimitives = 8;
        EXPECT_EQ(C3DMesher::BuildStrips(vecTriangles.data(), vecTriangles.size(), kinds, lengths, indices,
                                         nPrimitives, []() { return 0; }),
                  C3DMesher::kBadValue);
        EXPECT_EQ(kinds, std::vector<int>{5});
        EXPECT_EQ(lengths, std::vector<int>{6});
        EXPECT_EQ(indices, std::vector<uint32_t>{7u});
        EXPECT_EQ(nPrimitives, 8u);
    }
    // A stop is asked while the triangles go in and while the strips come out; its status ends
    // the build.
    const std::vector<triangle> vecTriangles = triangles(grid(60, 50));
    for (int nAnswerAt : {1, 30}) { // 22 asks while the triangles go in
        SCOPED_TRACE(nAnswerAt);
        int nAsked = 0;
        std::vector<int> kinds, lengths;
        std::vector<uint32_t> indices;
        unsigned long nPrimitives = 0;
        EXPECT_EQ(C3DMesher::BuildStrips(vecTriangles.data(), vecTriangles.size(), kinds, lengths, indices,
                                         nPrimitives, [&]() { return ++nAsked >= nAnswerAt ? 46 : 0; }),
                  46);
        EXPECT_EQ(nAsked, nAnswerAt);
    }
}

TEST(StripOrder, CreateMesh_FlatRecordsOrThePhases_SameStrips)
{
    // Plain numbers take the flat records, numbers beyond the direct table the phases.
    for (const uint32_t nBase : {0u, 1u << 24}) {
        SCOPED_TRACE(nBase);
        std::vector<uint32_t> vecCorners = grid(30, 20, nBase);
        vecCorners.insert(vecCorners.end(), {nBase + 3, nBase + 3, nBase + 4});
        C3DMesh mesh(QStringLiteral("strips"));
        S3DMeshFaceSet faceSet;
        faceSet.vecTriangles = triangles(vecCorners);
        ASSERT_EQ(mesh.createMesh(faceSet), 1);
        const std::vector<Primitive> vecGot =
            primitivesOf(faceSet.vecPrimitiveKinds, faceSet.vecPrimitiveLengths, faceSet.vecPrimitiveIndices,
                         faceSet.nPrimitives, faceSet.vecTriangles.size());
        EXPECT_EQ(vecGot, throughThePhases(vecCorners));
    }
}
