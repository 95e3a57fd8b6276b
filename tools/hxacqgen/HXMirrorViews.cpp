/*
 * Supplies what a tomography generator needs to add mirror views to a sequence: the record keys,
 * the way back from a picture point to the slab's top face, and the view matrices of the surface
 * file. The same MirrorViews value has to go into all three, or the records no longer describe the
 * drawn pictures.
 */
#include "HXMirrorViews.h"

#include "hxcore/sequence/HXSSequenceDataset.h"

#include <cmath>

namespace hxacqgen {

QList<QPair<QString, QString>> mirrorCameraKeys(const MirrorViews& oViews)
{
    return {{QStringLiteral("Side View Mirror Enabled"), QStringLiteral("yes")},
            {QStringLiteral("Mirror angle"), QString::number(oViews.dAngle)},
            {QStringLiteral("Mirror x-offset"), QString::number(oViews.dOffset)},
            {QStringLiteral("Stage offset"), QStringLiteral("0")},
            {QStringLiteral("System Configuration"), QStringLiteral("MultiView")},
            {QStringLiteral("MV Flat Field f/1 Coefs"), QStringLiteral("1,0,0,0,0,0")}};
}

QList<QPair<QString, QString>> mirrorLuminescentKeys()
{
    return {{QStringLiteral("Side View Mirror Enabled"), QStringLiteral("yes")}};
}

bool sideViewOfTopFace(const MirrorViews& oViews, double dViewX, double dViewY, double dTopZ, double dHalfX, double dHalfY,
                       double& dX, double& dCosine)
{
    const double a = (dViewX > 0.0 ? 2.0 : -2.0) * oViews.dAngle * M_PI / 180.0;
    const double m = dViewX > 0.0 ? oViews.dOffset : -oViews.dOffset;
    const double c = std::cos(a), s = std::sin(a);
    // A 45 degree mirror gives a = ±90 degrees: the top face is seen edge-on and x cannot be
    // recovered.
    if (std::fabs(c) < 1e-9)
        return false;
    // Solves the projection for x. At the default angle c ≈ −0.766 and s ≈ 0.643, so the centre of
    // a top at 20 mm shows at x' ≈ 12.9 + 65.3 = 78.2 mm.
    dX = (dViewX - s * dTopZ - m * (1.0 - c)) / c;
    if (std::fabs(dX) > dHalfX || std::fabs(dViewY) > dHalfY)
        return false;
    // The top face's outward normal in the view frame against the direction to the camera.
    const double nx = s, nz = -c;
    const double dx = -dViewX, dy = -dViewY, dz = oViews.dCameraHeight;
    dCosine = (nx * dx + nz * dz) / std::sqrt(dx * dx + dy * dy + dz * dz);
    return dCosine > 0.0;
}

bool appendViewRegistrationMatrices(const QString& strPath, const MirrorViews& oViews)
{
    _SFMatrix oIdentity;
    for (int i = 0; i < 4; ++i)
        oIdentity.m[5 * i] = 1.0f;
    CHXSSequenceDataset oMatrices;
    const int nAngle = int(oViews.dAngle);
    for (int nKey : {0, nAngle, -nAngle})
        oMatrices.setRegistrationMatrix(nKey, oIdentity);
    return oMatrices.saveRegistrationMatrices(strPath);
}

} // namespace hxacqgen
