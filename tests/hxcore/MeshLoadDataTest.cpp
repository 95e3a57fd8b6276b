// Loading vertex and triangle arrays into a mesh: the normals and render primitives it keeps are
// those of the normals computed on this thread and the strip builder run alone on the same
// triangles; a mesh whose normals cannot be computed leaves the former mesh; a mesh moved into
// another gives what a copy gives.

#include "MeshCompare.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DMesher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Arrays {
    std::vector<float> vecVertices;
    std::vector<unsigned int> vecTriangles;
};

/// A wavy grid of nx × ny vertices, two triangles per cell, from vertex \a nFirst on.
void addGrid(Arrays& a, int nx, int ny, float fLift)
{
    const unsigned nFirst = unsigned(a.vecVertices.size() / 3);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            a.vecVertices.insert(a.vecVertices.end(), {0.3f * float(i), 0.2f * float(j),
                                                       fLift + std::sin(0.17f * float(i)) * std::cos(0.11f * float(j))});
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const unsigned v = nFirst + unsigned(j * nx + i), w = unsigned(nx);
            a.vecTriangles.insert(a.vecTriangles.end(), {v, v + 1, v + w + 1, v, v + w + 1, v + w});
        }
}

std::vector<std::pair<std::string, Arrays>> meshTable()
{
    std::vector<std::pair<std::string, Arrays>> cases;
    cases.push_back({"one triangle", Arrays{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}}});
    // A zero-area triangle, a vertex no triangle names, a repeated vertex: zero normals.
    cases.push_back({"degenerate and unused vertices",
                     Arrays{{0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 5, 5, 5}, {0, 1, 2, 0, 1, 3, 1, 1, 2}}});
    Arrays oOdd;
    addGrid(oOdd, 7, 5, 0.0f);
    cases.push_back({"odd grid", oOdd});
    Arrays oTwo;
    addGrid(oTwo, 9, 4, 0.0f);
    addGrid(oTwo, 5, 11, 3.0f);
    cases.push_back({"two components", oTwo});
    Arrays oLarge;
    addGrid(oLarge, 301, 199, 0.0f);
    cases.push_back({"large grid", oLarge});
    return cases;
}

void expectSameBits(const std::vector<float>& a, const std::vector<float>& b, const char* pszWhat)
{
    ASSERT_EQ(a.size(), b.size()) << pszWhat;
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << pszWhat;
}

} // namespace

TEST(MeshLoadData, NormalsAndStrips_AsComputedOneAfterTheOther)
{
    const DiffColor oColor{0.6f, 0.5f, 0.4f};
    for (const auto& c : meshTable()) {
        SCOPED_TRACE(c.first);
        const Arrays& a = c.second;
        const unsigned long nV = a.vecVertices.size() / 3, nT = a.vecTriangles.size() / 3;
        C3DMesh oMesh{QString()};
        ASSERT_TRUE(oMesh.loadData(a.vecVertices.data(), nV, a.vecTriangles.data(), nT, oColor));
        ASSERT_EQ(oMesh.getNumOfVertices(), nV);
        expectSameBits(oMesh.vertices(), a.vecVertices, "vertices");
        ASSERT_EQ(oMesh.faceSets().size(), 1);
        const S3DMeshFaceSet& oSet = oMesh.faceSets().first();
        ASSERT_EQ(oSet.vecTriangles.size(), nT);
        for (unsigned long t = 0; t < nT; ++t)
            ASSERT_TRUE(oSet.vecTriangles[t].v0 == a.vecTriangles[3 * t] && oSet.vecTriangles[t].v1 == a.vecTriangles[3 * t + 1]
                        && oSet.vecTriangles[t].v2 == a.vecTriangles[3 * t + 2])
                << "triangle " << t;

        // The normals once more, on this thread alone.
        C3DMesh oAgain(oMesh);
        ASSERT_TRUE(oAgain.computeNormals());
        expectSameBits(oMesh.normals(), oAgain.normals(), "normals");
        EXPECT_EQ(oMesh.getZeroNormalCount(), oAgain.getZeroNormalCount());

        // The strips of the builder run alone on the triangles.
        std::vector<int> vecKinds, vecLengths;
        std::vector<uint32_t> vecIndices;
        unsigned long nPrimitives = 0;
        ASSERT_EQ(C3DMesher::BuildStrips(oSet.vecTriangles.data(), oSet.vecTriangles.size(), vecKinds, vecLengths,
                                         vecIndices, nPrimitives, [] { return 0; }),
                  0);
        EXPECT_GT(nPrimitives, 0u);
        EXPECT_EQ(oSet.nPrimitives, nPrimitives);
        EXPECT_EQ(oSet.vecPrimitiveKinds, vecKinds);
        EXPECT_EQ(oSet.vecPrimitiveLengths, vecLengths);
        EXPECT_EQ(oSet.vecPrimitiveIndices, vecIndices);
    }
}

// A triangle too small for its normal to be taken (a cross product of length at most 1e-12) is
// refused after its strips were built beside the normals: the former mesh stays whole.
TEST(MeshLoadData, NormalsThatCannotBeComputed_LeaveTheFormerMesh)
{
    Arrays oFormer;
    addGrid(oFormer, 40, 30, 0.0f);
    C3DMesh oMesh{QString()};
    ASSERT_TRUE(oMesh.loadData(oFormer.vecVertices.data(), oFormer.vecVertices.size() / 3, oFormer.vecTriangles.data(),
                               oFormer.vecTriangles.size() / 3, DiffColor{0.6f, 0.6f, 0.6f}));
    const C3DMesh oBefore(oMesh);

    Arrays oTiny;
    addGrid(oTiny, 50, 50, 0.0f);
    const unsigned nFirst = unsigned(oTiny.vecVertices.size() / 3);
    oTiny.vecVertices.insert(oTiny.vecVertices.end(), {0, 0, 0, 1e-7f, 0, 0, 0, 1e-7f, 0});
    oTiny.vecTriangles.insert(oTiny.vecTriangles.end(), {nFirst, nFirst + 1, nFirst + 2});
    EXPECT_FALSE(oMesh.loadData(oTiny.vecVertices.data(), oTiny.vecVertices.size() / 3, oTiny.vecTriangles.data(),
                                oTiny.vecTriangles.size() / 3, DiffColor{1, 0, 0}));
    EXPECT_EQ(oMesh.getNumOfVertices(), oBefore.getNumOfVertices());
    expectSameBits(oMesh.vertices(), oBefore.vertices(), "vertices");
    expectSameBits(oMesh.normals(), oBefore.normals(), "normals");
    expectSameFaceSets(oMesh, oBefore);
}

// A mesh moved into another holds what a copy of it holds (vertices, normals, face sets with
// their strips, box, opacity, densities and their colours); the moved-from mesh holds no mesh.
TEST(MeshLoadData, MovedMesh_HoldsWhatACopyHolds)
{
    Arrays a;
    addGrid(a, 23, 17, 1.0f);
    const unsigned long nV = a.vecVertices.size() / 3;
    C3DMesh oSource{QStringLiteral("source")};
    ASSERT_TRUE(oSource.loadData(a.vecVertices.data(), nV, a.vecTriangles.data(), a.vecTriangles.size() / 3,
                                 DiffColor{0.2f, 0.3f, 0.4f}));
    oSource.setOpacity(0.25f);
    std::vector<float> vecDensities(nV);
    for (unsigned long v = 0; v < nV; ++v)
        vecDensities[v] = 1.0f + float(v % 13);
    oSource.setPhotonDensityMapping(vecDensities.data(), nullptr);
    oSource.showPhotonDensity(true);

    const float aTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const unsigned int aIndices[3] = {0, 1, 2};
    C3DMesh oCopied{QStringLiteral("target")}, oMoved{QStringLiteral("target")};
    for (C3DMesh* p : {&oCopied, &oMoved})
        ASSERT_TRUE(p->loadData(aTriangle, 3, aIndices, 1, DiffColor{1, 0, 0}));
    oCopied = oSource;
    C3DMesh oTaken(oSource);
    oMoved = std::move(oTaken);

    EXPECT_EQ(oMoved.getNumOfVertices(), oCopied.getNumOfVertices());
    expectSameBits(oMoved.vertices(), oCopied.vertices(), "vertices");
    expectSameBits(oMoved.normals(), oCopied.normals(), "normals");
    expectSameFaceSets(oMoved, oCopied);
    Coord3d aMin, aMax, bMin, bMax;
    oMoved.getBBox(aMin, aMax);
    oCopied.getBBox(bMin, bMax);
    EXPECT_TRUE(aMin.x == bMin.x && aMin.y == bMin.y && aMin.z == bMin.z);
    EXPECT_TRUE(aMax.x == bMax.x && aMax.y == bMax.y && aMax.z == bMax.z);
    EXPECT_EQ(oMoved.getOpacity(), oCopied.getOpacity());
    EXPECT_EQ(oMoved.isShowPhotonDensity(), oCopied.isShowPhotonDensity());
    EXPECT_EQ(oMoved.isPhotonDensityMappingValid(), oCopied.isPhotonDensityMappingValid());
    EXPECT_EQ(oMoved.vertexColors(), oCopied.vertexColors());
    EXPECT_EQ(oMoved.getZeroNormalCount(), oCopied.getZeroNormalCount());

    EXPECT_EQ(oTaken.getNumOfVertices(), 0u);
    EXPECT_TRUE(oTaken.vertices().empty());
    EXPECT_TRUE(oTaken.faceSets().isEmpty());
}
