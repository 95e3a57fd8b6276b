#pragma once
/// \brief The two side views that the mirrors beside a subject add to a top-view picture, as the
/// tomography generators draw them.
///
/// A mirror at angle θ beside the subject shows it turned by a = ±2θ (the right mirror +2θ, the
/// left one −2θ), shifted by the mirror offset m (+offset for a > 0, −offset otherwise). The
/// point p of the subject lands at x' = cos a · x + sin a · z + m (1 − cos a), y' = y of the
/// picture, the frame in which the surface mapping projects it; a face with the outward normal
/// (0, 0, 1) there has the normal (sin a, −cos a) in x' and z'. The program reads the views from
/// the record keys below: one view per sign of the mirror angle beside the top view.

#include <QList>
#include <QPair>
#include <QString>

namespace hxacqgen {

struct MirrorViews {
    double dAngle = 70.0;          ///< θ, degrees
    double dOffset = 37.0;         ///< the mirrors' x-offset, mm (the solvers' default)
    double dCameraHeight = 300.0;  ///< the camera above the view frame's origin, mm (orthographic)
};

/// The keys of the camera record of a click with side views: "Side View Mirror Enabled" yes,
/// "Mirror angle", "Mirror x-offset", "Stage offset" 0, "System Configuration" MultiView and the
/// multi-view flat field (flat).
QList<QPair<QString, QString>> mirrorCameraKeys(const MirrorViews& oViews);

/// The keys of the luminescent image section of such a click ("Side View Mirror Enabled" yes).
QList<QPair<QString, QString>> mirrorLuminescentKeys();

/// The point of the slab's top face (at height \a dTopZ, |x| ≤ \a dHalfX, |y| ≤ \a dHalfY) that a
/// side view shows at the picture point (\a dViewX, \a dViewY): the right view for x' > 0, the
/// left one otherwise. \a dX receives its x, \a dCosine the viewing cosine as the mapping takes it
/// (towards the camera above the frame's origin). False where the top face does not land or
/// faces away.
bool sideViewOfTopFace(const MirrorViews& oViews, double dViewX, double dViewY, double dTopZ, double dHalfX, double dHalfY,
                       double& dX, double& dCosine);

/// Appends identity registration matrices for the views 0, θ and −θ to the surface file \a strPath
/// (the surface is in the top view's frame for every view).
bool appendViewRegistrationMatrices(const QString& strPath, const MirrorViews& oViews);

} // namespace hxacqgen
