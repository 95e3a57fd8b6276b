#pragma once
/// \brief The face sets of two meshes compared as the mesh tests compare them: triangles bit for
/// bit, render primitives (kinds, lengths, indices) and colour.

#include "hxcore/scene3d/C3DMesh.h"

#include <gtest/gtest.h>

#include <cstring>

inline void expectSameFaceSets(const C3DMesh& a, const C3DMesh& b)
{
    ASSERT_EQ(a.faceSets().size(), b.faceSets().size());
    for (int k = 0; k < a.faceSets().size(); ++k) {
        const S3DMeshFaceSet& x = a.faceSets().at(k);
        const S3DMeshFaceSet& y = b.faceSets().at(k);
        ASSERT_EQ(x.vecTriangles.size(), y.vecTriangles.size());
        EXPECT_EQ(std::memcmp(x.vecTriangles.data(), y.vecTriangles.data(), x.vecTriangles.size() * sizeof(triangle)), 0);
        EXPECT_EQ(x.nPrimitives, y.nPrimitives);
        EXPECT_EQ(x.vecPrimitiveKinds, y.vecPrimitiveKinds);
        EXPECT_EQ(x.vecPrimitiveLengths, y.vecPrimitiveLengths);
        EXPECT_EQ(x.vecPrimitiveIndices, y.vecPrimitiveIndices);
        EXPECT_TRUE(x.oColor.red == y.oColor.red && x.oColor.green == y.oColor.green && x.oColor.blue == y.oColor.blue);
    }
}
