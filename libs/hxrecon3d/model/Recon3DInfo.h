#pragma once
/// \brief The reconstruction input: surface, optics and wavelength parameters of one run.
///
/// A driver (the luminescence or fluorescence palette's analysis) fills one `Recon3DInfo` per
/// run and hands it to the solver widget, which owns it; the solver cores, the forward model, the
/// surface mapping and the optical-property reader only read it, except that missing map entries
/// read through the index operator are inserted as zeros. Lengths are in mm, optical coefficients
/// in mm⁻¹, wavelengths in nm; the field of view is held in cm.

#include "hxrecon3d_export.h"

#include "hxmeshvolume/mesh/mesh.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

/// Optical parameters of one filter band.
struct HXRECON3D_EXPORT WavelengthParams {
    float m_fMua = 0.0f;       ///< absorption coefficient μa (mm⁻¹)
    float m_fMusp = 0.0f;      ///< reduced scattering coefficient μs′ (mm⁻¹)
    float m_fAmplitude = 0.0f; ///< fraction of the source spectrum in the band (1 when unknown)
};

/// One transillumination source position of a fluorescence image.
struct HXRECON3D_EXPORT TransilluminationPositionParams {
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dZ = 0.0;
    float m_fWeight = 0.0f; ///< factor on the excitation contribution of this position
};

/// One fluorescence image of a reconstruction.
struct HXRECON3D_EXPORT QTOMImageInfo {
    QString m_strEmissionFilter;
    QString m_strExcitationFilter;
    QList<TransilluminationPositionParams> m_listSources;
};

/// One epi-illumination image of a reconstruction.
struct HXRECON3D_EXPORT EPIImageInfo {
    QString m_strEmissionFilter;
    QString m_strExcitationFilter;
};

/// One sampled surface vertex of one image.
struct HXRECON3D_EXPORT SampledVertices {
    int32_t m_nVertexIndex = -1;       ///< index into the mesh's points
    double m_dPhotonDensity = 0.0;     ///< measured photon density at the vertex
    double m_dNormalizedDensity = 0.0; ///< the density normalised by the solver widget
};

class HXRECON3D_EXPORT Recon3DInfo {
public:
    Recon3DInfo();
    virtual ~Recon3DInfo();

    /// Number of wavelength entries: one per image of a luminescence run.
    virtual int getNumberofImages();

    /// 3 sin θ cos² θ R(θ) and 2 sin θ cos θ R(θ), R the Fresnel reflectance of unpolarised light
    /// leaving a medium of index \a n (1 beyond the critical angle); θ in radians.
    static float rj_integrand(float theta, float n);
    static float rphi_integrand(float theta, float n);

    IA3D::mesh m_oMesh;
    float m_fIndexOfRefraction = 1.4f;
    float m_fReflectionCoef = 0.0f;
    int m_nReserved = 1;
    int32_t m_iInputType = 0; ///< 0 luminescence, 1 fluorescence, 2 epi-illumination
    double m_dFieldOfView = 0.0; ///< cm
    QMap<QString, WavelengthParams> m_mapWavelengths;

protected:
    explicit Recon3DInfo(int32_t inputType);
};

/// Fluorescence (transillumination) reconstruction input.
class HXRECON3D_EXPORT Recon3DInfoQTOM : public Recon3DInfo {
public:
    Recon3DInfoQTOM();
    ~Recon3DInfoQTOM() override;
    int getNumberofImages() override;

    int32_t m_bNormalizeByTransmission = 1;
    QMap<QString, WavelengthParams> m_mapExcitation;
    QMap<QString, float> m_mapImageScale;
    QVector<QTOMImageInfo> m_vecImages;
};

/// Epi-illumination reconstruction input.
class HXRECON3D_EXPORT Recon3DInfoEPI : public Recon3DInfo {
public:
    Recon3DInfoEPI();
    ~Recon3DInfoEPI() override;
    int getNumberofImages() override;

    QMap<QString, WavelengthParams> m_mapExcitation;
    QMap<QString, float> m_mapImageScale;
    QVector<EPIImageInfo> m_vecImages;
};
