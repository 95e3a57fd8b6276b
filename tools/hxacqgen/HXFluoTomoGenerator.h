#pragma once
/// \brief Writes a transillumination fluorescence tomography sequence: a slab subject with its
/// surface, one acquisition per transillumination spot of a 3 × 3 grid under it, and the
/// fluorescence and transmission images of one point fluorophore inside it.
///
/// The light is drawn in double precision with the diffusion model the reconstruction inverts:
/// each spot's light enters as an isotropic source 1.2 transport lengths above the bottom face,
/// the excitation (745 nm) reaches the fluorophore with the bottom face as its one boundary, and
/// the emission (800 nm) and the transmitted light leave through the top face with that face as
/// their one boundary (the slab's other face is not drawn). The optics are those of the
/// program's "Mouse Tissue" table at the two wavelengths.

#include "HXMirrorViews.h"

#include <QString>

namespace hxacqgen {

struct FluorescenceTomographySpec {
    /// Click numbers are the prefix followed by 140500 + k for the k-th spot.
    QString strClickPrefix = QStringLiteral("QTM20250303");
    int nViews = 1;          ///< 1, or 3 (top and the two mirror views)
    int nSize = 64;          ///< image width and height in pixels (a divisor of 1024, the detector's width)
    double dFovCm = 12.5;    ///< field of view of every image
    /// nSize x nBinning is the camera's 1024 detector pixels; 0 takes 1024 / nSize (64 pixels: 16,
    /// 512 pixels: 2), so the spot pixels and the binning agree with the detector the records name.
    int nBinning = 0;
    double adFluorophore[3] = {0.0, 0.0, 10.0}; ///< mm
    double dSlabX = 60.0, dSlabY = 40.0, dSlabZ = 20.0; ///< mm, bottom on the stage at z = 0
    /// The mirrors of the side views (3 views). The offset is the solvers' default "Mirror
    /// XOffset", and the camera sits high enough that the side views see the top face within
    /// their default angle limit of 60 degrees.
    MirrorViews oMirrors{70.0, 37.0, 300.0};
};

/// \a oSpec with the two side views: the mirror keys in every record, identity registration
/// matrices for the views 0, θ and −θ appended to "surface.xmh", and pictures of 128 pixels
/// (binned by 8) over 21 cm that hold the top view in the middle and beside it the side views of
/// the top face, whose light is the top view's at the same point times the ratio of the
/// coefficients from photon density to radiance at the two viewing cosines. The slab's side
/// faces, far from the fluorophore, are drawn dark.
FluorescenceTomographySpec withFluorescenceSideViews(FluorescenceTomographySpec oSpec);

/// Writes the sequence \a strParent/<name>/ with its "SequenceInfo.txt", the acquisitions and the
/// subject's surface "surface.xmh"; returns the folder, empty on failure.
QString writeFluorescenceTomography(const QString& strParent, const QString& strName,
                                    const FluorescenceTomographySpec& oSpec = FluorescenceTomographySpec());

/// The slab surface as "surface.xmh" at \a strPath (a closed box of about 2,500 vertices).
bool writeSlabSurface(const QString& strPath, double dX, double dY, double dZ);

/// The light of the model: fluorescence and transmission at the top-face point (x, y) for the
/// spot (sx, sy) on the bottom face; arbitrary but common units.
double modelFluorescence(const FluorescenceTomographySpec& oSpec, double sx, double sy, double x, double y);
double modelTransmission(const FluorescenceTomographySpec& oSpec, double sx, double sy, double x, double y);

} // namespace hxacqgen
