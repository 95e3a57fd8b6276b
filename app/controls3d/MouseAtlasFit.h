#pragma once
/// \brief Registration of an organ atlas to the subject's surface (`IA3D::CMouseAtlasFit`).
///
/// The atlas file is a packed container holding the organ meshes and "implicit_mesh.xml": the
/// skin of a reference animal with the implicit polynomial of that skin. Fitting rebuilds the
/// subject's surface as a closed body, fits a polynomial to it, finds the nine-parameter transform
/// (three scales, three translations, three angles) carrying the atlas skin onto it and, for a full
/// registration, a displacement field on a voxel grid. Every organ is then carried along: its
/// fitted vertices are returned one for one, and the organ itself is not changed.
///
/// Calling order: `SetRigidRegistration`, `GetPolynomialFittedTarget`, `SetPolynomialFittedAtlas`,
/// `FindFit` with the target and offset of the first, then `FitOrgan` once per organ, all with the
/// same transformation M (null for none). One object serves one fit on one thread; the toolkit's
/// errors pass through as exceptions.

#include "hxcore/scene3d/3DMath.h"

#include <QString>

#include <memory>
#include <vector>

class C3DMesh;

namespace IA3D {

class mesh;
class CMouseAtlasFitImpl;

/// The scene mesh's vertices and triangles into \a to (cleared first), with the colour of its
/// first face set (0.8 grey without one) and its opacity; normals and box recomputed. Always true.
bool convert(C3DMesh& from, IA3D::mesh& to);
/// The toolkit mesh loaded into the scene mesh with its colour and opacity; false when the scene
/// mesh refuses the data.
bool convert(const IA3D::mesh& from, C3DMesh& to);

class CMouseAtlasFit {
public:
    CMouseAtlasFit();
    ~CMouseAtlasFit();
    CMouseAtlasFit(const CMouseAtlasFit&) = delete;
    CMouseAtlasFit& operator=(const CMouseAtlasFit&) = delete;

    void SetRigidRegistration(bool bRigid);
    /// Prepares the subject surface and fills \a target with the polynomial surface fitted to it;
    /// \a vOffset becomes three zeros. Throws when a polygonisation leaves an empty body.
    bool GetPolynomialFittedTarget(C3DMesh& surface, C3DMesh& target, std::vector<double>& vOffset);
    /// Reads the atlas skin (each point through \a pM) and its coefficients from the atlas file.
    /// False when the file has no "implicit_mesh.xml" entry or no skin point was read.
    bool SetPolynomialFittedAtlas(const QString& strAtlasPath, matrix* pM);
    /// Finds the transform and, for a full registration, the displacement field. Always true.
    bool FindFit(C3DMesh& target, std::vector<double>& vOffset, matrix* pM);
    /// The fitted position of every vertex of \a organ, in vertex order.
    void FitOrgan(C3DMesh& organ, std::vector<Coord3d>& vResult, matrix* pM);

    /// The nine transform parameters of the last `FindFit` (scales, translations, angles).
    const std::vector<double>& transformParameters() const;

private:
    std::unique_ptr<CMouseAtlasFitImpl> m_pImpl;
};

/// The atlas skin and coefficients read from the text of "implicit_mesh.xml": children 3, 4 and
/// 5 of the document element give the coefficients (attribute "value"), the points ("x", "y",
/// "z", each through \a pM) and the triangles ("tr.a", "tr.b", "tr.c"); a missing attribute reads
/// as 0. False, nothing kept, for text that is not XML, a skin without points, or a triangle
/// whose index is negative or not below the point count.
bool readAtlasSkin(const QString& strXml, const matrix* pM, IA3D::mesh& skin, std::vector<double>& vCoefficients);

} // namespace IA3D
