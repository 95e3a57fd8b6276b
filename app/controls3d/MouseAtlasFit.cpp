/*
 * Carries the organs of an atlas onto a subject by fitting the atlas skin to the subject's
 * surface. The public class converts scene meshes to toolkit meshes and hands the work to an
 * implementation object, which holds the state that passes from step to step: voxel step,
 * coefficients, centres, transform parameters and displacement grid. The subject surface comes
 * first, because it sets the voxel step and target coefficients that the fit reads. Next the atlas
 * skin is read and centred, then the fit is found. Organs come last and repeat the moves made on
 * the skin.
 */
#include "controls3d/MouseAtlasFit.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxmeshvolume/fit/mesh_displacement.h"
#include "hxmeshvolume/fit/mesh_fit.h"
#include "hxmeshvolume/fit/mesh_transform.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxmeshvolume/voxel/mesh_voxel.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <QDomDocument>
#include <QDomElement>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace IA3D {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;
/// Degree and level offset of the polynomial fitted to the subject.
constexpr int kPolynomialDegree = 6;
constexpr double kLevelOffset = 4.0;
/// Voxel size of the displacement grid, in voxel steps.
constexpr double kDisplacementVoxelFactor = 2.0;

/// \a p through \a pM: x' = M(0,0) x + M(0,1) y + M(0,2) z + M(0,3), and so on; unchanged for null.
mesh::_Point applyMatrix(const matrix* pM, const mesh::_Point& p)
{
    if (!pM)
        return p;
    const matrix& M = *pM;
    // Translation sits in the fourth column and the bottom row is not read, so the map is affine
    // without a perspective divide. With M(0,0) = 2, M(0,3) = 5 and zeros elsewhere in row 0, x =
    // 3 becomes 11.
    return mesh::_Point(M(0, 0) * p.x + M(0, 1) * p.y + M(0, 2) * p.z + M(0, 3),
                        M(1, 0) * p.x + M(1, 1) * p.y + M(1, 2) * p.z + M(1, 3),
                        M(2, 0) * p.x + M(2, 1) * p.y + M(2, 2) * p.z + M(2, 3));
}

// Needed after every change of points: normals and the bounding box are stored values, and the
// ranges read by later steps would otherwise describe the old position.
void refresh(mesh& m)
{
    m.calculate_normals();
    m.calculate_bounding_box();
}

mesh::_Vector negated(const mesh::_Point& p)
{
    return mesh::_Vector(-p.x, -p.y, -p.z);
}

mesh::_Vector asVector(const mesh::_Point& p)
{
    return mesh::_Vector(p.x, p.y, p.z);
}

double attributeNumber(const QDomElement& oElement, const QString& strName)
{
    return oElement.attribute(strName, QStringLiteral("0")).toDouble();
}

} // namespace

bool convert(C3DMesh& from, IA3D::mesh& to)
{
    return VolumeSurfaceConversion::convert(from, to);
}

bool convert(const IA3D::mesh& from, C3DMesh& to)
{
    return VolumeSurfaceConversion::convert(from, to);
}

bool readAtlasSkin(const QString& strXml, const matrix* pM, IA3D::mesh& skin, std::vector<double>& vCoefficients)
{
    QDomDocument oDoc;
    if (!oDoc.setContent(strXml))
        return false;
    std::vector<QDomElement> vChildren;
    for (QDomElement e = oDoc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        vChildren.push_back(e);
    // Indices 2 and 3 are read unconditionally below; the fifth child, the triangles, is optional.
    if (vChildren.size() < 4)
        return false;
    std::vector<double> vValues;
    for (QDomElement e = vChildren[2].firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        vValues.push_back(attributeNumber(e, QStringLiteral("value")));
    mesh oSkin;
    for (QDomElement e = vChildren[3].firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        oSkin.add_point(applyMatrix(pM, mesh::_Point(attributeNumber(e, QStringLiteral("x")),
                                                      attributeNumber(e, QStringLiteral("y")),
                                                      attributeNumber(e, QStringLiteral("z")))));
    if (oSkin.is_empty())
        return false;
    if (vChildren.size() > 4) {
        const long long nPoints = static_cast<long long>(oSkin.get_num_points());
        for (QDomElement e = vChildren[4].firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const long long a = e.attribute(QStringLiteral("tr.a"), QStringLiteral("0")).toLongLong();
            const long long b = e.attribute(QStringLiteral("tr.b"), QStringLiteral("0")).toLongLong();
            const long long c = e.attribute(QStringLiteral("tr.c"), QStringLiteral("0")).toLongLong();
            // Indices come from the file: one outside the skin would make every later step read
            // past its points.
            if (std::min({a, b, c}) < 0 || std::max({a, b, c}) >= nPoints)
                return false;
            oSkin.add_triangle(mesh::_Triangle(int32_t(a), int32_t(b), int32_t(c)));
        }
    }
    // The outputs are first touched here, after every check, so a failed read leaves the caller's
    // skin and coefficients as they were.
    skin.swap(oSkin);
    vCoefficients.swap(vValues);
    return true;
}

// State and steps of one fit. The rigid flag is read both when the fit is found and when an organ
// is carried along, so it must not change in between: a grid is stored in the non-rigid case only.
class CMouseAtlasFitImpl {
public:
    void GetErodedMesh(mesh& m);
    void GetPolynomialFittedTarget(const mesh& surface, mesh& target, std::vector<double>& vOffset);
    bool MakeFittedAtlas();
    void FindFit(const mesh& target, const std::vector<double>& vOffset, matrix* pM);
    void FitOrgan(mesh& organ, std::vector<Coord3d>& vResult, matrix* pM);

    mesh m_oAtlas;
    std::vector<double> m_vAtlasCoefficients;
    std::vector<double> m_vTargetCoefficients;
    mesh::_Point m_oAtlasCentre;
    mesh::_Point m_oTargetCentre;
    mesh::_Vector m_oOffset;
    int m_nDegree = kPolynomialDegree;
    double m_dDisplacementFactor = kDisplacementVoxelFactor;
    double m_dVoxelStep = 1.0;
    bool m_bRigid = false;
    // Filled by FindFit. The initial zeros are no identity transform, since the scales would be 0
    // too.
    std::vector<double> m_vParameters = std::vector<double>(9, 0.0);
    array3D<mesh_displacement::voxel> m_oDisplacementVoxels;
    std::vector<double> m_vFillOffsets;
};

void CMouseAtlasFitImpl::GetErodedMesh(mesh& m)
{
    // Three passes, each slicing the surface along another of its axes, so that the closed body
    // does not depend on the direction of the slices.
    auto pass = [this, &m]() {
        // Centre and extents are taken before polygonize replaces the contents of m.
        const mesh::_Point c = m.get_center();
        const double dx = m.get_x_range().second - m.get_x_range().first;
        const double dy = m.get_y_range().second - m.get_y_range().first;
        const double dz = m.get_z_range().second - m.get_z_range().first;
        mesh_voxel oVoxels(m);
        // Slices follow each axis's own extent, while the polygon cells below have one size for
        // all axes. Extents of 100, 40 and 20 give slices of 1.0, 0.4 and 0.2, but cells of 4.0.
        oVoxels.make_voxels(dx / 100.0, dy / 100.0, dz / 100.0, 0, 30, mesh_voxel::polyline);
        oVoxels.close_bottom();
        oVoxels.polygonize(4.0 * m_dVoxelStep, m, c);
        if (m.get_num_points() == 0 || m.get_num_triangles() == 0)
            throw std::runtime_error("the surface gave an empty body");
    };
    refresh(m);
    const double dx = m.get_x_range().second - m.get_x_range().first;
    const double dy = m.get_y_range().second - m.get_y_range().first;
    const double dz = m.get_z_range().second - m.get_z_range().first;
    // Fixed once from the incoming surface, so all three passes use the same cell size although
    // the body changes under them. FindFit also derives its grid from it: a longest extent of 100
    // gives a step of 1.0 and a grid spacing of 2.0.
    m_dVoxelStep = std::max({dx, dy, dz}) / 100.0;
    pass();
    refresh(m);

    m.rotateX(kHalfPi);
    refresh(m);
    pass();
    // Each quarter turn is undone after its pass, so the body ends in the subject's own
    // orientation.
    m.rotateX(-kHalfPi);
    refresh(m);

    m.rotateZ(kHalfPi);
    refresh(m);
    pass();
    m.rotateZ(-kHalfPi);
    refresh(m);
}

void CMouseAtlasFitImpl::GetPolynomialFittedTarget(const mesh& surface, mesh& target, std::vector<double>& vOffset)
{
    target = surface;
    vOffset.assign(3, 0.0);
    GetErodedMesh(target);
    mesh_fit oFit(target, m_nDegree, kLevelOffset);
    oFit.find_centroids();
    oFit.make_M();
    oFit.calculate_a();
    // Kept in this object because FindFit hands them to the transform search; the target mesh
    // alone does not carry them.
    m_vTargetCoefficients = oFit.get_a();
    const mesh::_Point c = target.get_center();
    oFit.tile(c.x, c.y, c.z, 4.0 * m_dVoxelStep);
    refresh(target);
}

bool CMouseAtlasFitImpl::MakeFittedAtlas()
{
    if (m_oAtlas.is_empty())
        return false;
    // The centre must be stored before the shift, as FitOrgan subtracts the same point from every
    // organ. Running this twice on one atlas would overwrite it with roughly zero, so it belongs
    // directly after a fresh read.
    m_oAtlasCentre = m_oAtlas.get_center();
    m_oAtlas.adjust(negated(m_oAtlasCentre));
    refresh(m_oAtlas);
    return true;
}

void CMouseAtlasFitImpl::FindFit(const mesh& target, const std::vector<double>& vOffset, matrix* pM)
{
    // The search works on local copies, which leaves the centred atlas and the caller's target as
    // they are.
    mesh oAtlas = m_oAtlas;
    m_vFillOffsets.assign(3, 0.0);
    mesh oTarget = target;
    m_oTargetCentre = oTarget.get_center();
    // Both skins are now centred on the origin, so the search starts with them overlapping. The
    // target centre is added back in FitOrgan.
    oTarget.adjust(negated(m_oTargetCentre));
    refresh(oTarget);

    mesh oTransformed;
    {
        mesh_transform oTransform(oTarget, oAtlas, 9);
        oTransform.assign_implicit_target(m_vTargetCoefficients);
        oTransform.assign_implicit_atlas(m_vAtlasCoefficients);
        oTransform.assign_atlas_transform(pM);
        oTransform.find(false);
        oTransform.transform(oTransformed);
        m_vParameters = oTransform.get_at();
    }
    refresh(oTransformed);

    mesh_displacement oField(oTarget, oTransformed, m_dDisplacementFactor * m_dVoxelStep);
    oField.setAtlasTransformation(pM);
    if (!m_bRigid) {
        const std::vector<double> vCentre = {m_oAtlasCentre.x, m_oAtlasCentre.y, m_oAtlasCentre.z};
        // The field is built up inside oField, so the order of these calls matters. The grid is
        // taken out only after the interpolation and the second fill, and FitOrgan works from that
        // stored grid.
        oField.calc_displacements();
        oField.make_voxel_array();
        oField.fill_voxel_array(m_vAtlasCoefficients, m_vParameters, vCentre, m_vFillOffsets);
        oField.calculate_W();
        oField.interpolate();
        oField.fill_voxel_array(m_vAtlasCoefficients, m_vParameters, vCentre, m_vFillOffsets);
        m_oDisplacementVoxels = oField.get_voxels();
    }
    // Missing components count as 0: an offset of {1, 2} becomes (1, 2, 0).
    m_oOffset = mesh::_Vector(vOffset.size() > 0 ? vOffset[0] : 0.0, vOffset.size() > 1 ? vOffset[1] : 0.0,
                              vOffset.size() > 2 ? vOffset[2] : 0.0);
}

// Repeats on the organ what was done to the atlas skin: M, shift by the atlas centre,
// nine-parameter transform, displacement, then the shift to the target centre. With atlas centre x
// = 10 and target centre x = 50, a vertex at 12 becomes 2 and, if transform, field and smoothing
// leave it there, ends at 52. Results are matched to the organ by index, so no step may add, drop
// or reorder vertices.
void CMouseAtlasFitImpl::FitOrgan(mesh& organ, std::vector<Coord3d>& vResult, matrix* pM)
{
    if (pM) {
        for (mesh::_Point& p : organ.points)
            p = applyMatrix(pM, p);
        refresh(organ);
    }
    mesh r = organ;
    r.adjust(negated(m_oAtlasCentre));
    refresh(r);
    {
        mesh_transform oTransform(r, r, 9);
        oTransform.transform(r, m_vParameters);
    }
    refresh(r);
    if (!m_bRigid) {
        mesh oMoved;
        {
            mesh_displacement oField(r, r, 2.0);
            oField.set_voxels(m_oDisplacementVoxels);
            oField.transform_atlas_from_voxel_array(oMoved);
        }
        // Only the positions are taken over; r keeps its own triangles, which the smoothing needs.
        r.points = oMoved.points;
        r.calculate_normals();
        C3DMesh oSmoothed{QString()};
        convert(r, oSmoothed);
        oSmoothed.laplacian_smoothing(9, 10, 0, 0.05f);
        convert(oSmoothed, r);
        r.calculate_bounding_box();
    }
    r.adjust(asVector(m_oTargetCentre));
    refresh(r);
    r.adjust(m_oOffset);
    refresh(r);
    vResult.resize(r.points.size());
    for (std::size_t i = 0; i < r.points.size(); ++i)
        vResult[i] = Coord3d{r.points[i].x, r.points[i].y, r.points[i].z};
}

CMouseAtlasFit::CMouseAtlasFit() : m_pImpl(std::make_unique<CMouseAtlasFitImpl>()) {}

// Defined here because unique_ptr needs the complete implementation type to delete it, and the
// header only declares that type.
CMouseAtlasFit::~CMouseAtlasFit() = default;

void CMouseAtlasFit::SetRigidRegistration(bool bRigid)
{
    m_pImpl->m_bRigid = bRigid;
}

bool CMouseAtlasFit::GetPolynomialFittedTarget(C3DMesh& surface, C3DMesh& target, std::vector<double>& vOffset)
{
    mesh oSurface;
    convert(surface, oSurface);
    // Equal points go first, since joining them can collapse a triangle, which the last call then
    // removes.
    oSurface.remove_same_points();
    oSurface.remove_unused_points();
    oSurface.remove_degenerate_triangles();
    mesh oTarget;
    m_pImpl->GetPolynomialFittedTarget(oSurface, oTarget, vOffset);
    return convert(oTarget, target);
}

bool CMouseAtlasFit::SetPolynomialFittedAtlas(const QString& strAtlasPath, matrix* pM)
{
    CHXSDatabaseFileReader oReader;
    QStringList lstNames;
    if (oReader.openFile(strAtlasPath))
        oReader.getFileNameList(lstNames);
    // A file that could not be opened leaves the list empty and so fails here as well.
    if (!lstNames.contains(QStringLiteral("implicit_mesh.xml")))
        return false;
    QString strXml;
    if (!oReader.readFileBuffer(QStringLiteral("implicit_mesh.xml"), strXml))
        return false;
    oReader.closeFile();
    // Failures above keep the previously loaded atlas; a failure in the parse below leaves the
    // atlas empty.
    m_pImpl->m_oAtlas.clear();
    if (!readAtlasSkin(strXml, pM, m_pImpl->m_oAtlas, m_pImpl->m_vAtlasCoefficients))
        return false;
    return m_pImpl->MakeFittedAtlas();
}

bool CMouseAtlasFit::FindFit(C3DMesh& target, std::vector<double>& vOffset, matrix* pM)
{
    // The target must be the one this object produced, because the stored coefficients and voxel
    // step belong to it.
    mesh oTarget;
    convert(target, oTarget);
    m_pImpl->FindFit(oTarget, vOffset, pM);
    return true;
}

void CMouseAtlasFit::FitOrgan(C3DMesh& organ, std::vector<Coord3d>& vResult, matrix* pM)
{
    mesh oOrgan;
    convert(organ, oOrgan);
    m_pImpl->FitOrgan(oOrgan, vResult, pM);
}

const std::vector<double>& CMouseAtlasFit::transformParameters() const
{
    // The reference is valid as long as this object lives, and its values change with the next
    // FindFit.
    return m_pImpl->m_vParameters;
}

} // namespace IA3D
