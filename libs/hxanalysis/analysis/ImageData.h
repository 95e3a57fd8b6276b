#pragma once
/// \brief One candidate image of a tomography analysis (`ImageData`): its filters, the
/// transillumination source it was taken with, the acquisition and its signal range.

#include <QString>

class CHXSDataset;

class ImageData {
public:
    virtual ~ImageData() = default;

    bool m_bSelected = false;
    QString m_strExcitationFilter;
    QString m_strEmissionFilter;
    float m_fSourceStrength = 0.0f; ///< photons per second at the spot
    float m_fX = 0.0f;              ///< mm, centred on the field of view
    float m_fY = 0.0f;              ///< mm, centred, axis pointing up
    float m_fZ = 0.0f;
    CHXSDataset* m_pDataset = nullptr; ///< not owned
    float m_fDynamicRange = 0.0f;      ///< brightest ÷ faintest calibrated radiance used
    float m_fPeak = 0.0f;              ///< brightest calibrated radiance
    QString m_strKind;
};
