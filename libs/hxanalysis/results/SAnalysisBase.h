#pragma once
/// \brief The saved state of one analysis (`SAnalysisBase` and its tomography kinds): what the
/// result blocks write into a result file and read back, and what the analysis base restores.
///
/// Records are told apart by their dynamic type alone; only the genetic-algorithm kinds carry
/// reconstructed sources.

#include "hxanalysis_export.h"
#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSource.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxrecon3d/preview/DataPreviewToReconParams.h"
#include "hximage/CILImage.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

class HXANALYSIS_EXPORT SAnalysisBase {
public:
    SAnalysisBase();
    SAnalysisBase(const SAnalysisBase&) = delete;
    SAnalysisBase& operator=(const SAnalysisBase&) = delete;
    virtual ~SAnalysisBase();
    virtual void whoamI() {}

    QString m_strSequenceId;
    int m_nMeshVertices = 0;
    QList<float> m_oDynamicRanges;
    QList<float> m_oMinRadiances;
    QStringList m_oClickNumbers;
    QString m_strTissueName;
    QString m_strSourceName;
    QMap<int, _SFMatrix> m_oRegMatrices;
    std::vector<std::vector<float> > m_oMeasuredMaps;
    std::vector<std::vector<float> > m_oSimulatedMaps;
    C3DMesh m_oMesh;
    C3DVolume m_oVolume;
    /// The data preview's hand-over; its image under key 0 is the reconstruction mask.
    DataPreviewToReconParams m_oPreviewParams;
    QStringList m_oResultNames;
    QStringList m_oResultValues;
    CWPQuantData m_oWPQuantData;
    int m_nImageCount = 0;
};

/// Luminescence tomography.
class HXANALYSIS_EXPORT SBTOMAnalysis : public SAnalysisBase {
public:
    ~SBTOMAnalysis() override;
    void whoamI() override {}

    QStringList m_oWaveFilterNames;
    ParamsTabData m_oInputParams;
    /// The surface's height map that older result files hold; empty for every other file.
    CILImage m_oHeightMap;
};

/// Fluorescence tomography; begins with the same members as the luminescence record.
class HXANALYSIS_EXPORT SQTOMAnalysis : public SAnalysisBase {
public:
    ~SQTOMAnalysis() override;
    void whoamI() override {}

    QStringList m_oWaveFilterNames;
    ParamsTabData m_oInputParams;
    /// The surface's height map that older result files hold; empty for every other file.
    CILImage m_oHeightMap;
};

/// Luminescence tomography with reconstructed sources; the record does not own them (the palette
/// that reads them hands them to the 3D scene or deletes them).
class HXANALYSIS_EXPORT SGABTOMAnalysis : public SBTOMAnalysis {
public:
    ~SGABTOMAnalysis() override;
    void whoamI() override {}

    QList<C3DSource*> m_oSources;
};

/// Fluorescence tomography with reconstructed sources, not owned.
class HXANALYSIS_EXPORT SGAQTOMAnalysis : public SQTOMAnalysis {
public:
    ~SGAQTOMAnalysis() override;
    void whoamI() override {}

    QList<C3DSource*> m_oSources;
};

namespace HXAnalysisRecords {
/// The source list of a record that carries sources, null for any other record.
HXANALYSIS_EXPORT QList<C3DSource*>* sources(SAnalysisBase* pRecord);
/// The wavelength or filter names of a tomography record, null for any other record.
HXANALYSIS_EXPORT QStringList* waveFilterNames(SAnalysisBase* pRecord);
} // namespace HXAnalysisRecords
