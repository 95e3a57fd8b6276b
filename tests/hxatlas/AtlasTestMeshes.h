#pragma once
// Generated meshes of the atlas tests: an ellipsoid as a closed triangle mesh, a box, and binary
// STL files of them.

#include "hxcore/scene3d/C3DMesh.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstring>
#include <vector>

namespace atlastest {

struct Triangles {
    std::vector<float> vecVertices;      ///< x, y, z per vertex
    std::vector<unsigned int> vecIndices; ///< three per triangle, outward winding
};

/// An ellipsoid with semi-axes a, b, c around the origin, \a nRings x \a nSegments, closed, its
/// side of negative y squeezed to 0.87 b. A mirror-symmetric mesh puts vertices (the poles, rings
/// at b / 2) exactly on the voxel slice planes, which cut its contours open; a skin is never that
/// symmetric.
inline Triangles ellipsoid(double a, double b, double c, int nRings = 24, int nSegments = 32)
{
    Triangles t;
    const double pi = 3.14159265358979323846;
    t.vecVertices.insert(t.vecVertices.end(), {0.0f, 0.0f, float(c)});
    for (int r = 1; r < nRings; ++r) {
        const double th = pi * r / nRings;
        for (int s = 0; s < nSegments; ++s) {
            const double ph = 2.0 * pi * s / nSegments;
            const double y = b * std::sin(th) * std::sin(ph);
            t.vecVertices.insert(t.vecVertices.end(), {float(a * std::sin(th) * std::cos(ph)),
                                                       float(y < 0.0 ? 0.87 * y : y), float(c * std::cos(th))});
        }
    }
    t.vecVertices.insert(t.vecVertices.end(), {0.0f, 0.0f, float(-c)});
    const unsigned int nBottom = unsigned(1 + (nRings - 1) * nSegments);
    const auto ring = [nSegments](int r, int s) { return unsigned(1 + (r - 1) * nSegments + (s % nSegments)); };
    for (int s = 0; s < nSegments; ++s)
        t.vecIndices.insert(t.vecIndices.end(), {0u, ring(1, s), ring(1, s + 1)});
    for (int r = 1; r + 1 < nRings; ++r)
        for (int s = 0; s < nSegments; ++s) {
            t.vecIndices.insert(t.vecIndices.end(), {ring(r, s), ring(r + 1, s), ring(r + 1, s + 1)});
            t.vecIndices.insert(t.vecIndices.end(), {ring(r, s), ring(r + 1, s + 1), ring(r, s + 1)});
        }
    for (int s = 0; s < nSegments; ++s)
        t.vecIndices.insert(t.vecIndices.end(), {nBottom, ring(nRings - 1, s + 1), ring(nRings - 1, s)});
    return t;
}

inline Triangles box(float h)
{
    Triangles t;
    t.vecVertices = {-h, -h, -h, h, -h, -h, h, h, -h, -h, h, -h, -h, -h, h, h, -h, h, h, h, h, -h, h, h};
    t.vecIndices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    return t;
}

inline bool load(C3DMesh& mesh, const Triangles& t)
{
    return mesh.loadData(t.vecVertices.data(), t.vecVertices.size() / 3, t.vecIndices.data(), t.vecIndices.size() / 3,
                         DiffColor{0.8f, 0.8f, 0.8f});
}

/// The triangles as a binary STL file (which holds zero bytes).
inline bool writeBinaryStl(const QString& strPath, const Triangles& t)
{
    QByteArray o(80, '\0');
    const auto put = [&o](const void* p, int n) { o.append(static_cast<const char*>(p), n); };
    const uint32_t n = uint32_t(t.vecIndices.size() / 3);
    put(&n, 4);
    for (uint32_t i = 0; i < n; ++i) {
        const float normal[3] = {0, 0, 0};
        put(normal, 12);
        for (int k = 0; k < 3; ++k)
            put(&t.vecVertices[size_t(t.vecIndices[size_t(i) * 3 + size_t(k)]) * 3], 12);
        const uint16_t attr = 0;
        put(&attr, 2);
    }
    QFile f(strPath);
    return f.open(QIODevice::WriteOnly) && f.write(o) == o.size();
}

} // namespace atlastest
