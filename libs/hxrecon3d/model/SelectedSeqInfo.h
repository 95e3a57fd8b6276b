#pragma once
/// \brief The selected sequence of a reconstruction and its per-acquisition records.
///
/// `SelectedSeqInfo` owns one `DataClickInfo` per acquisition (click) of the chosen sequence,
/// keyed by click number, and maps the view angles (degrees: 0 for the top view, ± the mirror
/// angle for the side views) to click numbers. Each click record owns its calibrated image.

#include "hxrecon3d_export.h"

#include <QMap>
#include <QMultiMap>
#include <QString>

class CILImage;

/// One acquisition of the selected sequence: its filters, calibration and image.
class HXRECON3D_EXPORT DataClickInfo {
public:
    DataClickInfo();
    virtual ~DataClickInfo();
    DataClickInfo(const DataClickInfo&) = delete;
    DataClickInfo& operator=(const DataClickInfo&) = delete;

    float m_fEmissionCenter = 0.0f;
    float m_fEmissionBandwidth = 0.0f;
    float m_fEmissionParam3 = 0.0f; ///< the emission filter's transmission
    float m_fExcitationCenter = 0.0f;
    float m_fExcitationBandwidth = 0.0f;
    float m_fExcitationParam3 = 0.0f;
    QString m_strEmissionFilter;
    QString m_strExcitationFilter;
    int m_nReserved = 0;
    float m_fInvDynamicRange = 0.0f;
    float m_fCalibration = 0.0f;
    float m_fExposure = 0.0f;  ///< seconds
    CILImage* m_pImage = nullptr; ///< owned
};

/// A fluorescence acquisition: two further images of the fluorescence driver (not owned) and one
/// owned image.
class HXRECON3D_EXPORT DataClickInfoQTOM : public DataClickInfo {
public:
    DataClickInfoQTOM();
    ~DataClickInfoQTOM() override;

    CILImage* m_pTransmissionImage = nullptr;  ///< not owned
    CILImage* m_pNormalizedImage = nullptr;    ///< not owned
    CILImage* m_pOwnedImage = nullptr;         ///< owned
};

class HXRECON3D_EXPORT SelectedSeqInfo {
public:
    SelectedSeqInfo();
    virtual ~SelectedSeqInfo();
    SelectedSeqInfo(const SelectedSeqInfo&) = delete;
    SelectedSeqInfo& operator=(const SelectedSeqInfo&) = delete;

    /// Empties the name and the field of view, deletes every click record and empties both maps.
    /// The other members keep their values.
    void clear();

    bool m_bCTDataset = false;
    QString m_strName;
    float m_fFieldOfView = 0.0f; ///< mm
    int32_t m_iUnit = 1;         ///< display unit of the measured data (radiance)
    float m_fShelfDistance = 0.0f;
    float m_fBigL = 0.0f;
    float m_fSubjectSize = 0.0f;
    float m_fReserved = 70.0f;
    int32_t m_nCCDPixels = 0;
    int32_t m_nMinBinning = 0;
    bool m_bMedianFilter = false;
    float m_fMirrorXOffset = 0.0f;
    float m_fStageOffset = 0.0f;
    QMap<QString, DataClickInfo*> m_mapClicks; ///< owned values
    QMultiMap<int, QString> m_mapViews;
};
