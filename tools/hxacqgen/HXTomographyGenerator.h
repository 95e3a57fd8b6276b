#pragma once
/// \brief Writes a luminescence tomography sequence: a structured-light acquisition, one
/// luminescent acquisition per emission filter of a point source inside a slab, and the slab's
/// surface as "surface.xmh".
///
/// The slab is a box 60 x 40 x 20 mm centred on the optical axis, its top face at z = 20 mm.
/// Its top-view radiance is that of a point source of strength S (photons/s) in a half-space of the
/// data library's tissue with an exact extrapolated (Robin) boundary, each band's light weighted
/// by the band's share of the source spectrum; the record's camera then turns it into counts
/// through its own calibration. Pixel (column c, row r) of a stored image sees the point
/// x = c FOV / w - FOV / 2, y = (w - 1 - r) FOV / w - FOV / 2 (rows stored from the top), the point
/// that the surface mapping projects onto that pixel.

#include <QList>
#include <QString>

#include <vector>

namespace hxacqgen {

struct TomographySpec {
    QString strClickPrefix = QStringLiteral("TOM2026050512");
    /// Width and height of the images: 120 pixels over 12.5 cm, a camera of 960 pixels binned
    /// by 8. The data preview's median filter is sized for such pictures (3 pixels at 120 high, 5 at
    /// heights it does not know); on coarser pictures the spot of a source 5 mm deep spans a few
    /// pixels, and that median and the cosmic-ray filter cut its peak.
    int nSize = 120;
    double dFovCm = 12.5;                 ///< field of view of every image
    /// Emission filters; tissue light below 600 nm hardly leaves 5 mm of muscle, so the bands
    /// start there.
    QList<int> lstFilters{600, 620, 640, 660};
    double dBandwidth = 20.0;             ///< nm of each emission filter
    double adSource[3] = {0.0, 0.0, 15.0}; ///< mm; 5 mm below the top face
    double dStrength = 1.0e9;             ///< photons/s
    /// The tissue and the source spectrum that the luminescence palette selects first ("Mouse
    /// Tissue" is the users' name of the library's "Muscle"), and the index of refraction its
    /// tissue table gives and the palette shows for it, so that the palette's defaults
    /// reconstruct what was drawn.
    QString strTissue = QStringLiteral("Muscle");
    QString strSpectrum = QStringLiteral("Firefly");
    double dIndex = 1.37;                 ///< internal index of refraction
    double dMeshStep = 2.5;               ///< node spacing of the surface, mm
    /// 1: the top view; 3: also the two side views that the mirrors beside the slab show in the
    /// same picture (see withSideViews).
    int nViews = 1;
    double dMirrorAngle = 70.0;           ///< θ (degrees); the side views turn the slab by ±2θ
    /// mm, the mirrors' x-offset: the solvers' default "Mirror XOffset", with which they map the
    /// side views whatever the records say.
    double dMirrorOffset = 37.0;
    /// The structured-light click first in the sequence instead of last, as an instrument may
    /// order them: then the first member has no luminescent image.
    bool bStructuredLightFirst = false;
};

/// \a oSpec with the two side views: the mirror keys in every record ("Side View Mirror Enabled"
/// yes, "Mirror angle" θ, "Mirror x-offset", "System Configuration" MultiView), identity
/// registration matrices for the views 0, θ and −θ appended to "surface.xmh", and pictures of
/// 480 pixels over 21 cm that hold the top view in the middle and the side views beside it. A
/// side view at angle a = ±2θ (mirror offset m = ±offset by the sign of a) sees the point p of the
/// slab at x' = cos a · x + sin a · z + m (1 − cos a), y' = y, the frame in which the surface
/// mapping projects it; its radiance is the top face's photon density times the coefficient of the
/// mapping's viewing cosine there. The side faces, far from the source, are drawn dark.
TomographySpec withSideViews(TomographySpec oSpec);

/// The slab's surface: 3 coordinates per vertex and 3 indices per triangle, wound so that the
/// point normals point into the slab.
void tomographySlab(double dStep, std::vector<float>& vecVertices, std::vector<unsigned int>& vecTriangles);

/// The effective reflection coefficient of a medium of index \a dIndex against air.
double effectiveReflection(double dIndex);

/// The photon density on the surface of a half-space with an extrapolated (Robin) boundary per
/// photon/s of a point source at \a dDepth below it and \a dRho (mm) aside, in double precision.
double robinPhotonDensity(double dMua, double dMusp, double dR, double dDepth, double dRho);

/// The radiance (photons/s/cm²/sr) that the top view sees at (x, y) mm for filter \a nFilter (an
/// index into the spec's filters); 0 off the slab. False when the tissue or the spectrum cannot be
/// read.
bool tomographyRadiance(const TomographySpec& oSpec, int nFilter, double dX, double dY, double& dRadiance);

/// Writes \a strParent/<name>/ with its "SequenceInfo.txt", the acquisitions and "surface.xmh";
/// returns the folder, empty on failure.
/// A click-number prefix of its own for the sequence \a strName: \a strTag followed by ten digits
/// drawn from the name, so that two samples open side by side keep their click numbers (the program
/// renames the members of a second sequence whose click numbers are already open).
QString sequenceClickPrefix(const QString& strTag, const QString& strName);

QString writeTomographySequence(const QString& strParent, const QString& strName,
                                const TomographySpec& oSpec = TomographySpec());

} // namespace hxacqgen
