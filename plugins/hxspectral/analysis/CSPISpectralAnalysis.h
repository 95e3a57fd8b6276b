#pragma once
/// \brief The planar spectral analysis of one ROI over a sequence's filter images
/// (`CSPISpectralAnalysis`).
///
/// It measures the ROI in every filter image, normalises each flux by the part of the source
/// spectrum the filter passes, divides it by the surface-emission factor K of the tissue and fits
/// a straight line to ln(F / K) against the tissue's effective attenuation: the slope gives the
/// source depth (mm), the intercept scaled by the integrated spectrum the total flux (phot/s).
/// The run fills the results-store record it is pointed at and its own result block.
///
/// The ROI is copied into the other filter images for their measurement, each image measured at
/// its copy (with a copy of the ROI's background ROI, which replaces one of that name there); the
/// ROI copies are listed by takeCreatedROIs() so that the caller removes exactly those (the user's
/// own ROIs stay).

#include "analysis/CSPIResultsManager.h"

#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CHXSDataset;
class CHXSSPIPalette;
class CROIBase;

class CSPISpectralAnalysis {
public:
    /// The four results of the last run.
    struct ResultBlock {
        double dFluxDeviation = 0.0;
        double dTotalFlux = 0.0;
        double dAverageDepth = 0.0;
        double dDepthDeviation = 0.0;
    };

    CSPISpectralAnalysis() = default;
    virtual ~CSPISpectralAnalysis() = default;

    void setCurrentRecord(const CSPIResultsManager::Record& pRecord) { m_pRecord = pRecord; }
    CSPIResultsManager::Record currentRecord() const { return m_pRecord; }
    const ResultBlock& resultBlock() const { return m_oResult; }

    /// 0 success, 6 a database table unreadable, 48 invalid input, 70 fewer than two usable
    /// images, 71 a filter entry missing in an acquisition record.
    ESTATUS analyseSpectralData(QString strSequenceID, QStringList lstClickNumbers, QStringList lstROINames,
                                QString strTissue, QString strSource, CHXSDataset* pActiveDataset,
                                QString strIndexOfRefraction, CHXSSPIPalette* pPalette);

    /// The ROI copies the last run put into the other filter images.
    QList<QPair<CHXSDataset*, CROIBase*>> takeCreatedROIs();

    ESTATUS getMeasurementValue(const QStringList& lstClickNumbers, QString strROIName, CHXSSPIPalette* pPalette);
    void testForValidSpectralImage(const QStringList& lstClickNumbers);
    void calculatePoissonsRatio(const QStringList& lstClickNumbers);
    ESTATUS getValuesFromClickInfo(const QStringList& lstClickNumbers);
    void calculateCalibrationValues();
    void calculateKFunction();

private:
    void copyROIsIntoFilterImages(const QStringList& lstClickNumbers, const QStringList& lstROINames,
                                  CHXSDataset* pActiveDataset);

    CSPIResultsManager::Record m_pRecord;
    ResultBlock m_oResult;
    QList<QPair<CHXSDataset*, CROIBase*>> m_lstCreatedROIs;
};
