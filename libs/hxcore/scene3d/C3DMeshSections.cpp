// The geometry of a mesh in the scene: its vertices moved by the transformations of the mesh and
// its ancestors, the box of those, the plane sections drawn in the slice views and the mesh
// resolution.

#include <GL/glew.h>

#include "hxcore/scene3d/C3DMesh.h"

#include "hxcore/scene3d/C3DLineSet.h"
#include "TransformChain_p.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

/// The name of the subject surface, whose section is drawn as lines.
const QString kSubjectSurface = QStringLiteral("3DMesh");

bool planeCrossesBox(const double* pPlane, const Coord3d& oMin, const Coord3d& oMax)
{
    const double dMin = pPlane[0] * oMin.x + pPlane[1] * oMin.y + pPlane[2] * oMin.z;
    const double dMax = pPlane[0] * oMax.x + pPlane[1] * oMax.y + pPlane[2] * oMax.z;
    return dMin <= pPlane[3] && dMax >= pPlane[3];
}

} // namespace

// Writes nCount moved vertices to pDestination, which must have room for 3 * nCount floats, and
// their bounding box to oMin and oMax. With no vertices or a null array it returns early and
// leaves the outputs as they were.
void C3DMesh::getTransformedVertices(unsigned long nCount, const float* pSource, float* pDestination,
                                     Coord3d& oMin, Coord3d& oMax)
{
    QMutexLocker lock(&m_oMutex);
    if (nCount == 0 || !pSource || !pDestination)
        return;
    const matrix m = scene3d::accumulatedTransformation(this);
    for (unsigned long i = 0; i < nCount; ++i) {
        const Vec3f p = m * Vec3f(pSource[3 * i], pSource[3 * i + 1], pSource[3 * i + 2]);
        float* d = pDestination + 3 * i;
        d[0] = float(p.x);
        d[1] = float(p.y);
        d[2] = float(p.z);
        // The first vertex starts both corners, so the box never includes a point that is not in
        // the mesh, such as the origin. Vertices (1, 5, 0) and (3, 2, 0) give the corners (1, 2,
        // 0) and (3, 5, 0).
        if (i == 0) {
            oMin = oMax = Coord3d{d[0], d[1], d[2]};
            continue;
        }
        oMin.x = std::min(oMin.x, double(d[0]));
        oMin.y = std::min(oMin.y, double(d[1]));
        oMin.z = std::min(oMin.z, double(d[2]));
        oMax.x = std::max(oMax.x, double(d[0]));
        oMax.y = std::max(oMax.y, double(d[1]));
        oMax.z = std::max(oMax.z, double(d[2]));
    }
}

void C3DMesh::getTransformedBBox(Coord3d& oMin, Coord3d& oMax)
{
    // The moved vertices are needed only to find the box and are dropped on return.
    std::vector<float> vecScratch(m_vecVertices.size());
    getTransformedVertices(m_nVertexCount, m_vecVertices.data(), vecScratch.data(), oMin, oMax);
}

bool C3DMesh::isPlaneSurfaceIntersected(double* pPlane)
{
    if (!pPlane || !isDisplayed() || !isValid() || !getTesselator())
        return false;
    Coord3d oMin, oMax;
    getTransformedBBox(oMin, oMax);
    return planeCrossesBox(pPlane, oMin, oMax);
}

// Clips all triangles against the plane a*x + b*y + c*z = d, given as four numbers, and gathers
// the pieces in m_pLineSet. The vertices are moved first, so the plane is meant in the coordinates
// of the scene and not in those of the mesh.
bool C3DMesh::cutSections(const double* pPlane, bool bDraw)
{
    std::vector<float> vecMoved(m_vecVertices.size());
    Coord3d oMin, oMax;
    getTransformedVertices(m_nVertexCount, m_vecVertices.data(), vecMoved.data(), oMin, oMax);
    if (!planeCrossesBox(pPlane, oMin, oMax))
        return false;
    auto vertex = [&](uint32_t i) { return Vec3f(vecMoved[3 * i], vecMoved[3 * i + 1], vecMoved[3 * i + 2]); };
    // The side of the plane of every moved vertex, decided as the line clipping decides it: a
    // triangle with its three corners on one side has no section and is passed over.
    std::vector<unsigned char> vecSide(vecMoved.size() / 3);
    for (size_t i = 0; i < vecSide.size(); ++i) {
        const double d = pPlane[0] * double(vecMoved[3 * i]) + pPlane[1] * double(vecMoved[3 * i + 1])
            + pPlane[2] * double(vecMoved[3 * i + 2]) - pPlane[3];
        // A vertex on the plane counts as side 1. The narrowing to float matters: a distance of
        // -1e-50 becomes -0.0f, which also passes the test.
        vecSide[i] = float(d) >= 0.0f ? 1 : 0;
    }
    auto crosses = [&](uint32_t a, uint32_t b, uint32_t c) {
        // Two comparisons suffice: if a equals b and b equals c, all three are on one side. Sides
        // 1, 0, 1 are caught by the first one.
        return vecSide[a] != vecSide[b] || vecSide[b] != vecSide[c];
    };
    m_pLineSet->reset();
    for (const S3DMeshFaceSet& faceSet : qAsConst(m_lstFaceSets)) {
        size_t offset = 0;
        for (unsigned long p = 0; p < faceSet.nPrimitives; ++p) {
            // The index list holds the primitives end to end, so offset is the sum of the lengths
            // before this one. It must advance by the whole length even when no triangle was cut.
            const int nLength = faceSet.vecPrimitiveLengths[p];
            if (nLength < 0 || offset + size_t(nLength) > faceSet.vecPrimitiveIndices.size())
                break;
            const uint32_t* q = faceSet.vecPrimitiveIndices.data() + offset;
            const bool bStrip = faceSet.vecPrimitiveKinds[p] == 8193;
            // A primitive of n indices holds n - 2 triangles: 5 indices give k = 0, 1 and 2, while
            // fewer than 3 give none.
            for (int k = 0; k + 2 < nLength; ++k) {
                if (!crosses(bStrip ? q[k] : q[0], q[k + 1], q[k + 2]))
                    continue;
                // Every second triangle of a strip winds the other way, so the first two corners
                // are swapped at even k only. Indices 0, 1, 2, 3 yield (1, 0, 2) and (1, 2, 3),
                // which wind alike. The fan branch swaps each time and matches them.
                if (bStrip) {
                    if (k % 2 == 0)
                        m_pLineSet->clipTriangle(pPlane, vertex(q[k + 1]), vertex(q[k]), vertex(q[k + 2]));
                    else
                        m_pLineSet->clipTriangle(pPlane, vertex(q[k]), vertex(q[k + 1]), vertex(q[k + 2]));
                } else {
                    m_pLineSet->clipTriangle(pPlane, vertex(q[k + 1]), vertex(q[0]), vertex(q[k + 2]));
                }
            }
            offset += size_t(nLength);
        }
        if (bDraw)
            drawSection(pPlane, faceSet);
    }
    return true;
}

void C3DMesh::drawSection(const double* pPlane, const S3DMeshFaceSet& faceSet)
{
    if (getName() == kSubjectSurface) {
        glColor3f(faceSet.oColor.red, faceSet.oColor.green, faceSet.oColor.blue);
        m_pLineSet->render();
        return;
    }
    // The list cannot be empty here, since cutSections calls this while walking it.
    const DiffColor& c = m_lstFaceSets.first().oColor;
    glDisable(GL_LIGHTING);
    // The tracked terms are chosen before colour material is enabled, because enabling it copies
    // the current colour at once into whichever terms are selected.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(c.red, c.green, c.blue, m_fOpacity);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    m_pLineSet->renderAsPolygon(pPlane, getTesselator());
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
}

void C3DMesh::renderSlice(GLdouble* pPlane, GLuint)
{
    if (!pPlane || !isDisplayed() || !isValid() || !getTesselator())
        return;
    cutSections(pPlane, true);
}

// The returned set still belongs to the mesh, and the next cut, including one made by renderSlice,
// may refill it. A caller that needs the lines longer has to copy them. The result is null when
// the plane is null or the mesh is not ready to be cut.
C3DLineSet* C3DMesh::get3DLineSet(double* pPlane)
{
    if (!pPlane || !isDisplayed() || !isValid() || !getTesselator())
        return nullptr;
    cutSections(pPlane, false);
    return m_pLineSet.get();
}

float C3DMesh::getMeshRes()
{
    QMutexLocker lock(&m_oMutex);
    // A negative value means not yet computed; after that the stored value is returned.
    if (m_fResolution >= 0.0f)
        return m_fResolution;
    const unsigned long nTriangles = getNumOfTriangles();
    // This 0 is not stored, so a mesh that gains triangles later still gets its resolution
    // computed.
    if (nTriangles == 0)
        return 0.0f;
    // The seed is fixed but the generator is shared by all meshes, so the triangle picked for one
    // depends on how many were measured before it.
    static std::mt19937 oGenerator(20061);
    std::uniform_int_distribution<unsigned long> oPick(0, nTriangles - 1);
    unsigned int t[3] = {0, 0, 0};
    getTriangle(oPick(oGenerator), t[0], t[1], t[2]);
    float fRes = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float* p = &m_vecVertices[3 * t[a]];
        // The modulo closes the triangle: the edges are 0-1, 1-2 and 2-0.
        const float* q = &m_vecVertices[3 * t[(a + 1) % 3]];
        fRes = std::max({fRes, std::fabs(p[0] - q[0]), std::fabs(p[1] - q[1])});
    }
    m_fResolution = fRes;
    return m_fResolution;
}
