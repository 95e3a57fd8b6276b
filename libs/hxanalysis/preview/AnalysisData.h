#pragma once
/// \brief The records that the data preview, its views and the tomography palettes share.
///
/// `ImageData` is one candidate image of a reconstruction: the acquisition that holds it, the
/// filter names under which the palette keys it and the dynamic range of its display threshold
/// (maximum ÷ threshold). `recontype` says which reconstruction a data preview serves.

#include "hxanalysis_export.h"

#include <QString>

class CHXSDataset;

/// The kind of reconstruction a data preview serves.
enum recontype { RECON_LUMINESCENCE = 0, RECON_FLUORESCENCE = 1 };

class HXANALYSIS_EXPORT ImageData {
public:
    ImageData();
    ImageData(QString strExcitation, QString strEmission, float fSourcePhotons, float fSourceX, float fSourceY,
              float fSourceZ, CHXSDataset* pDataset, float fDynamicRange, float fPeak, QString strImageKind);
    ImageData(const ImageData& other);
    ImageData& operator=(const ImageData& other);
    virtual ~ImageData();

    bool m_bSelected = false;
    QString m_strExcitation;       ///< fluorescence: the excitation filter
    QString m_strEmission;         ///< the emission filter (luminescence: the palette's image name)
    float m_fSourcePhotons = 0.0f; ///< fluorescence: photons per second of the trans-illumination source
    float m_fSourceX = 0.0f;       ///< fluorescence: spot x in mm from the image centre
    float m_fSourceY = 0.0f;       ///< fluorescence: spot y in mm from the image centre, upward
    float m_fSourceZ = 0.0f;
    float m_fDynamicRange = 0.0f;  ///< maximum ÷ display threshold
    float m_fPeak = 0.0f;          ///< peak intensity the dynamic range was derived from
    CHXSDataset* m_pDataset = nullptr; ///< not owned
    QString m_strImageKind;        ///< "Fluor-trans" for trans-illumination images
};

/// The click number of a dataset's acquisition record (empty without a dataset).
HXANALYSIS_EXPORT QString previewClickNumber(CHXSDataset* pDataset);

