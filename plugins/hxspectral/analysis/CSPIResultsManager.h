#pragma once
/// \brief The in-memory store of planar spectral analysis results (`CSPIResultsManager`): one
/// spectral record (`_tagSpectralInfo`) per pair of sequence identifier and ROI name, for every
/// sequence analysed or loaded. Keys compare without regard to letter case.
///
/// Records live in shared pointers: a record taken out of the store stays alive for whoever still
/// holds it (the analysis keeps its current record), and the store's own pointers go with it.

#include "hxformats/xml/PLSpectralWrapper.h"
#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

/// The analysis of one ROI of one sequence: its results, the ROI, the per-image measurements and
/// the steps of the analysis between them. Every per-image array has one entry per click number
/// of the last run.
struct _tagSpectralInfo {
    QString m_strSequenceID;
    QString m_strROIName;
    double m_dTotalFlux = 0.0;
    double m_dFluxStdDev = 0.0;
    double m_dAverageDepth = 0.0;
    double m_dDepthStdDev = 0.0;
    QString m_strActiveImage;            ///< click number of the image whose ROI was analysed
    std::uint64_t m_nImages = 0;
    QString m_strAnalysisSequenceID;     ///< set only by a run
    int m_nFitValues = 0;
    _tagsROIProperties m_sROIProperties;
    QVector<double> m_vecPlotIntensities;
    QVector<double> m_vecAverageRadiances;
    QStringList m_lstFilterLabels;
    int m_nROIPixels = 0;
    QVector<double> m_vecPlotWavelengths;
    sSourceSpecFileParameters m_sSourceSpectrum;
    QVector<double> m_vecGridWavelengths;
    QVector<double> m_vecGridValues;
    double m_dIntegratedSpectrum = 0.0;
    QVector<double> m_vecCentralWavelengths;
    QVector<double> m_vecBandWidths;
    QVector<double> m_vecAvgTransmissions;
    QStringList m_lstFilterWavelengths;
    QStringList m_lstClickNumbers;
    QVector<double> m_vecCalibrationValues;
    QVector<double> m_vecFluxDeviations;
    sTissuePropFileParameters m_sTissueProperties;
    QVector<double> m_vecKValues;
    QVector<float> m_vecFitIntensities;
    QVector<float> m_vecVerticalErrors;
    QVector<double> m_vecFittedValues;
    QVector<double> m_vecAttenuations;
    QVector<double> m_vecHorizontalErrors;
    bool m_bValid = true;
    bool m_bRemovalMark = false;
    bool m_bModified = false;
};

class CSPIResultsManager {
public:
    using Record = QSharedPointer<_tagSpectralInfo>;

    CSPIResultsManager();
    virtual ~CSPIResultsManager();

    /// The first record of the two keys; with \a bCreate a new one is appended when none exists.
    /// Its position goes to \a pIndex when one is found or made.
    Record getSpecInfoItem(const QString& strSequenceID, const QString& strROIName, int* pIndex, bool bCreate);
    bool addSpecInfoItem(const Record& pRecord, int* pIndex);
    /// Takes the record out (its per-run arrays released); the record itself lives on while held.
    bool removeSpecInfoItem(const QString& strSequenceID, const QString& strROIName);
    static void deleteStructureMembers(_tagSpectralInfo* pRecord);
    bool removeSpecInfoItemsForSeqId(const QString& strSequenceID);
    QList<Record> getSpecInfoItemsForSeqId(const QString& strSequenceID) const;
    int getSpectralResultsForSeqId(const QString& strSequenceID, QList<_tagSROISpectralResults>* pResults,
                                   QList<_tagsROIProperties>* pProperties) const;
    /// Removes the records of the sequence's analysis on \a pClickNumber whose ROI is not listed.
    void updateSpectralInfoOnRoiDelete(QString strSequenceID, const QStringList* pRemaining, const QString* pClickNumber);
    bool getModifiedStatus(const QString& strSequenceID) const;
    void setModifiedStatus(const QString& strSequenceID, bool bModified);
    int count() const { return m_lstRecords.size(); }

private:
    QList<Record> m_lstRecords;
};
