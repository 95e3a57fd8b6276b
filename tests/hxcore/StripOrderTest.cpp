// The strip builder against a plain form of its rules: ordered maps for the vertices, a vector of
// edges per vertex and of third vertices per edge (each removal moves the last element into the
// gap), and a doubly linked list per valence with the newest vertex at its head. Both must give the
// same primitives, vertex for vertex, on meshes that reach every rule: grids in order and shuffled
// with flipped triangles, shared and repeated edges, fans, the reverse edge and a cap on the
// primitive length.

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

} // namespace

TEST(StripOrder, SamePrimitivesAsThePlainRules)
{
    std::mt19937 random(17);
    const std::vector<uint32_t> vecGrid = grid(40, 30);

    std::vector<uint32_t> vecShuffled;
    {
        std::vector<size_t> order(vecGrid.size() / 3);
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        for (size_t i : order) {
            const uint32_t* t = vecGrid.data() + 3 * i;
            if (random() % 4 == 0)
                vecShuffled.insert(vecShuffled.end(), {t[0], t[2], t[1]});
            else
                vecShuffled.insert(vecShuffled.end(), {t[0], t[1], t[2]});
        }
    }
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
