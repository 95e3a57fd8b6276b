#pragma once
/// \brief The analysis-result container with the elements of a tomography result that several
/// palettes share: the run's input parameters and the registration matrices of the views.
///
/// Input parameters: under the root's "HX3.0.<type>.Data", its "HX3.0.<type>.Parameters", whose
/// first child "HX3.0.<type>.Input.Parameters" holds them as attributes. A registration matrix is
/// one "HX3.0.Analysis.Reg.Mats.Mat" element with "View.Angle" (whole degrees) and "Matrix" (the
/// elements, each followed by a space); the caller writes the enclosing group element. Tags
/// compare without regard to case.

#include "hxanalysis_export.h"
#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxrecon3d/growth/GAParamsTabData.h"

#include <QMap>
#include <QString>

/// Input parameters of a tomography run.
class HXANALYSIS_EXPORT ParamsTabData {
public:
    virtual ~ParamsTabData() = default;

    float m_fIndexOfRefraction = 0.0f;
    bool m_bMedianFilter = false;
    int m_nDataType = 1;
};

class HXANALYSIS_EXPORT AnalysisResultXMLWrapper : public CPLResultXMLWrapper {
public:
    AnalysisResultXMLWrapper();
    ~AnalysisResultXMLWrapper() override;

    /// Reads the input parameters of analysis type \a strType; true when their element was found
    /// (missing attributes read 0 or false), false with the record unchanged otherwise.
    bool getAnalysisParamsData(const QString& strType, ParamsTabData* pData);
    bool getAnalysisParamsTabData(const QString& strType, GAParamsTabData* pData);

    /// Writes one matrix element per entry at the writer's position, in ascending key order; each
    /// matrix text is logged. \a strTag does not change the output.
    void setRegistrationMatrices(const QString& strTag, const QMap<int, _SFMatrix>& mapMatrices);
    /// Reads the matrices below the data element \a strDataTag (such as "HX3.0.BTOM.Data") into
    /// \a pMatrices, which is emptied first. The group may be named "HX3.0.<type>.Reg.Mats", as
    /// the palettes write it, or "HX3.0.Analysis.Reg.Mats"; both elements may stand at any
    /// position among their siblings. At most 16 elements per matrix are read; elements the text
    /// lacks are 0. False when the data element or the group is missing, or a child of the group
    /// is no matrix element (the matrices before it stay).
    bool getRegistrationMatrices(const QString& strDataTag, QMap<int, _SFMatrix>* pMatrices);

private:
    QDomElement inputParameters(const QString& strType);
};
