#pragma once
// A homogeneous slab with a point fluorophore, the fixture of the fluorescence solver tests:
// a closed box mesh (60 × 40 × 20 mm, bottom on the stage at z = 0), nine transillumination
// spots on the bottom face, optics of 745 nm excitation and 800 nm emission, and the measured
// photon density of each spot from the forward model.

#include "hxrecon3d/model/GreenFunctionCalculation.h"
#include "hxrecon3d/model/Recon3DInfo.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/mesh/mesh.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace slab {

/// The box [x0, x1] × [y0, y1] × [z0, z1] with faces cut into squares of about \a step mm,
/// shared vertices along the edges, triangles counter-clockwise seen from outside (so the stored
/// normals point into the box).
inline IA3D::mesh box(double x0, double x1, double y0, double y1, double z0, double z1, double step)
{
    IA3D::mesh m;
    std::map<std::tuple<long, long, long>, int> index;
    auto vertex = [&](double x, double y, double z) {
        const auto key = std::make_tuple(std::lround(x * 1000), std::lround(y * 1000), std::lround(z * 1000));
        const auto it = index.find(key);
        if (it != index.end())
            return it->second;
        const int n = int(m.points.size());
        m.add_point(IA3D::mesh::_Point(x, y, z));
        index.emplace(key, n);
        return n;
    };
    // A face from corner o along u (nu cells) and v (nv cells); outward normal u × v.
    auto face = [&](const double o[3], const double u[3], const double v[3], int nu, int nv) {
        for (int a = 0; a < nu; ++a)
            for (int b = 0; b < nv; ++b) {
                auto p = [&](int i, int j) {
                    return vertex(o[0] + u[0] * i / nu + v[0] * j / nv, o[1] + u[1] * i / nu + v[1] * j / nv,
                                  o[2] + u[2] * i / nu + v[2] * j / nv);
                };
                const int p00 = p(a, b), p10 = p(a + 1, b), p11 = p(a + 1, b + 1), p01 = p(a, b + 1);
                m.add_triangle(IA3D::mesh::_Triangle(p00, p10, p11));
                m.add_triangle(IA3D::mesh::_Triangle(p00, p11, p01));
            }
    };
    const double dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    const int nx = std::max(1, int(std::lround(dx / step))), ny = std::max(1, int(std::lround(dy / step))),
              nz = std::max(1, int(std::lround(dz / step)));
    {   // top (+z): u = x, v = y
        const double o[3] = {x0, y0, z1}, u[3] = {dx, 0, 0}, v[3] = {0, dy, 0};
        face(o, u, v, nx, ny);
    }
    {   // bottom (−z): u = y, v = x
        const double o[3] = {x0, y0, z0}, u[3] = {0, dy, 0}, v[3] = {dx, 0, 0};
        face(o, u, v, ny, nx);
    }
    {   // front (−y): u = z... u × v = −y: u = x, v = z gives x × z = −y
        const double o[3] = {x0, y0, z0}, u[3] = {dx, 0, 0}, v[3] = {0, 0, dz};
        face(o, u, v, nx, nz);
    }
    {   // back (+y): u = z, v = x gives z × x = +y
        const double o[3] = {x0, y1, z0}, u[3] = {0, 0, dz}, v[3] = {dx, 0, 0};
        face(o, u, v, nz, nx);
    }
    {   // left (−x): u = z, v = y gives z × y = −x
        const double o[3] = {x0, y0, z0}, u[3] = {0, 0, dz}, v[3] = {0, dy, 0};
        face(o, u, v, nz, ny);
    }
    {   // right (+x): u = y, v = z gives y × z = +x
        const double o[3] = {x1, y0, z0}, u[3] = {0, dy, 0}, v[3] = {0, 0, dz};
        face(o, u, v, ny, nz);
    }
    m.calculate_normals();
    m.calculate_point_normals();
    m.calculate_bounding_box();
    return m;
}

/// The 3 × 3 spots on the bottom face: x −10, 0, 10 and y −5, 0, 5 mm.
inline std::vector<TransilluminationPositionParams> spots()
{
    std::vector<TransilluminationPositionParams> out;
    for (double y : {-5.0, 0.0, 5.0})
        for (double x : {-10.0, 0.0, 10.0})
            out.push_back(TransilluminationPositionParams{x, y, 0.0, 1.0f});
    return out;
}

/// The fluorescence input of the slab: one image per spot, 745 nm excitation, 800 nm emission.
inline void fill(Recon3DInfoQTOM& info, double step = 2.0)
{
    info.m_oMesh = box(-30, 30, -20, 20, 0, 20, step);
    info.m_fIndexOfRefraction = 1.4f;
    info.m_fReflectionCoef = 0.493478f;
    info.m_mapWavelengths["800"] = WavelengthParams{0.02f, 0.9f, 1.0f};
    info.m_mapExcitation["745"] = WavelengthParams{0.025f, 1.0f, 1.0f};
    info.m_mapImageScale["800"] = 1.0f;
    info.m_mapImageScale["745"] = 1.0f;
    info.m_bNormalizeByTransmission = 1;
    info.m_vecImages.clear();
    for (const TransilluminationPositionParams& p : spots()) {
        QTOMImageInfo image;
        image.m_strEmissionFilter = "800";
        image.m_strExcitationFilter = "745";
        image.m_listSources.append(p);
        info.m_vecImages.append(image);
    }
}

/// The indices of the top-face vertices (those the camera sees).
inline std::vector<unsigned long> topVertices(const IA3D::mesh& m)
{
    std::vector<unsigned long> out;
    for (size_t i = 0; i < m.points.size(); ++i)
        if (std::fabs(m.points[i].z - 20.0) < 1e-9)
            out.push_back(i);
    return out;
}

/// Per image, the photon density at every vertex (0 off the listed vertices) of a source of
/// strength \a q in the single voxel centred at \a centre.
inline std::vector<std::vector<float>> measured(Recon3DInfoQTOM& info, const IA3D::mesh::_Point& centre, double q,
                                                const std::vector<unsigned long>& vertices)
{
    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
    fVolumeGrid one(1, 1, 1);
    one.xOrigin = centre.x;
    one.yOrigin = centre.y;
    one.zOrigin = centre.z;
    one.values[0][0][0] = 1.0;
    one.maxValue = 1.0;
    one.update(0.0);
    std::vector<std::vector<float>> out(size_t(info.m_vecImages.size()), std::vector<float>(info.m_oMesh.points.size(), 0.0f));
    std::vector<std::vector<unsigned long>> samples(size_t(info.m_vecImages.size()), vertices);
    VTNT::Matrix<float> G;
    if (!GreenFunctionCalculation::QTOM_build_G(G, info, samples, one))
        return {};
    int r = 0;
    for (size_t s = 0; s < out.size(); ++s)
        for (unsigned long v : vertices)
            out[s][v] = float(q * G[r++][0]);
    return out;
}

/// Densities of \a counts.size() images over \a nVertices vertices: image i positive on its first
/// counts[i] vertices, with values falling with the index (the sampling tests of the solver widgets).
inline std::vector<std::vector<float>> densities(const std::vector<int>& counts, int nVertices)
{
    std::vector<std::vector<float>> out(counts.size(), std::vector<float>(size_t(nVertices), 0.0f));
    for (size_t i = 0; i < counts.size(); ++i)
        for (int j = 0; j < counts[i]; ++j)
            out[i][size_t(j)] = float(nVertices - j);
    return out;
}

/// The mesh of the sampling tests: \a nVertices points along x, the j-th at y = (j · \a nYStep) mod 13
/// (with 0, all on the x axis), no triangles.
inline IA3D::mesh pointRow(int nVertices, int nYStep)
{
    IA3D::mesh m;
    for (int j = 0; j < nVertices; ++j)
        m.add_point(IA3D::mesh::_Point(j, (j * nYStep) % 13, 0));
    return m;
}

/// The line editor of the parameter \a pszKey in the solver widget \a w; null without one.
template <class Widget>
QLineEdit* lineEditor(Widget& w, const char* pszKey)
{
    return w.template findChild<QLineEdit*>(QString::fromLatin1(pszKey));
}

/// Makes the solver widget \a w ready to reconstruct the slab's point source at \a source of
/// strength \a q: an empty run is refused with status 48 first; then the slab is filled into the
/// widget's input, its mesh and parameters taken, and the measured densities of the nine spots at
/// the top vertices given, in unit 3. False, with the failure reported, when a step fails.
template <class Widget>
bool readyForRun(Widget& w, const IA3D::mesh::_Point& source, double q)
{
    std::vector<std::vector<float>> none, noWeights;
    EXPECT_EQ(int(w.reconstruct(none, noWeights, nullptr)), 48);
    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(w.m_pReconInfo);
    EXPECT_NE(pInfo, nullptr);
    if (!pInfo)
        return false;
    fill(*pInfo);
    w.m_oIAMesh = pInfo->m_oMesh;
    EXPECT_TRUE(w.setupGUIParamsters());
    w.m_vMeasuredPhotonDensity = measured(*pInfo, source, q, topVertices(pInfo->m_oMesh));
    EXPECT_EQ(w.m_vMeasuredPhotonDensity.size(), 9u);
    w.m_oSelectedSeqInfo.m_iUnit = 3;
    return w.m_vMeasuredPhotonDensity.size() == 9u && !::testing::Test::HasFailure();
}

} // namespace slab
