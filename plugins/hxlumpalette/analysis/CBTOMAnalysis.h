#pragma once
/// \brief The luminescence tomography analysis (`CBTOMAnalysis`): the image map of a sequence (one
/// entry per emission filter, with its selection, dynamic range and peak radiance), the inputs of
/// a run, the run itself on the analysis thread, and the result rows, files and maps afterwards.
///
/// The palette fills the map and the inputs on the GUI thread, starts the thread (`run` calls
/// `doReconstruction`) and reads the results after it ended; nothing else touches the analysis
/// while the thread works.

#include "hxanalysis/analysis/Analysis3DBase.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class CHXSDataset;
class CHXSSequenceWindow;
class Recon3DInfo;
class SelectedSeqInfo;

/// One emission filter of the sequence.
struct BTOMImageEntry {
    bool selected = false;
    QString filter;
    float dynamicRange = 0.0f;
    float peakRadiance = 0.0f;
    CHXSDataset* dataset = nullptr; ///< not owned
};

/// The settings of "PhotonDensityMapSetup.txt".
struct PhotonDensitySetup {
    bool useOriginal = false;
    double angle = 0.0;
};

class CBTOMAnalysis : public CAnalysis3DBase {
public:
    CBTOMAnalysis();
    ~CBTOMAnalysis() override;

    // The image map.
    bool loadSequence(CHXSSequenceDataset* pSequence) override;
    float computeDynamicRange(CHXSDataset* pDataset, float& fPeak) override;
    using CAnalysis3DBase::computeDynamicRange;
    static bool isOpenFilterAllowed() { return false; }
    bool setDynamicRange(float fValue, const QString& strFilter);
    float getDynamicRange(const QString& strFilter) const;
    int getSelectedWaveFilterNames(QStringList& lstNames) const;
    void getSelectedClickNumbers(QStringList& lstClicks) override;
    void getSelectedDynamicRanges(QList<float>& lstRanges) const;
    void getSelectedMinRadiance(QList<float>& lstRadiances) const;
    void setDisplayedResultData(const QString& strName, const QStringList& lstKeys, const QStringList& lstValues);
    void getDisplayedResultData(const QString& strName, QStringList& lstKeys, QStringList& lstValues) const;

    bool loadData(C3DMesh* pMesh, QMap<int, _SFMatrix>* pMatrices, QString strTissue, QString strSource) override;

    // The run (analysis thread).
    void doReconstruction() override;
    /// The whole run; true when the solver finished and the maps are converted.
    bool runReconstruction();
    /// Builds the solver's input records from the selected images.
    virtual bool loadWavelengths(Recon3DInfo& oInput, SelectedSeqInfo& oSeq, QMap<int, _SFMatrix>& mapRegistration,
                                 const QString& strTissue, const QString& strSpectrum);
    /// Reads the photon-density setup text (key "=" value lines).
    static PhotonDensitySetup parsePhotonDensitySetup(const QString& strText);
    /// The map value divisor for the speed of light in tissue of index \a fIndex.
    static float speedOfLightDivisor(float fIndex) { return 3.08e11f / fIndex; }

    // Results (GUI thread).
    /// The result rows; false when there is no result.
    bool resultRows(QStringList& lstNames, QStringList& lstValues);
    void getResultsOutput(QStringList& lstNames, QStringList& lstValues) override;
    void saveAnalysisResults(QWidget* pParent, QString strFolder) override;
    void saveOptimizedFitparameters(QWidget* pParent, QString strFolder) override;
    void save3DSurfaceMesh(QWidget* pParent, QString strFolder) override;
    void savePhotonDensityMaps(QWidget* pParent, QString strFolder) override;
    void exportPhotonDensityMaps2CSV(QWidget* pParent, QString strPath) override;
    bool exportPhotonDensityCSV(const QString& strPath);
    bool loadPhotonDensityMapDataToSequence(CHXSSequenceWindow* pWindow, bool bMeasured, int nIndex) override;
    /// The maps of the current result: the solver's after a run, the stored ones after a load.
    const std::vector<std::vector<float>>* measuredMaps() const;
    const std::vector<std::vector<float>>* simulatedMaps() const;

    /// The text of the photon-density CSV for \a lstNames and both map sets over \a nPoints points.
    static QString photonDensityCSV(const QStringList& lstNames, const std::vector<std::vector<float>>& simulated,
                                    const std::vector<std::vector<float>>& measured, size_t nPoints);
    /// "Tissue Properties"/"Source Spectrum" row text of a database name.
    static QString databaseDisplayName(const QString& strName, const QString& strPrefix);

    QMap<QString, BTOMImageEntry> m_mapImages;
    QHash<QString, QStringList> m_hashResultKeys;
    QHash<QString, QStringList> m_hashResultValues;
    QPointer<CHXSSequenceWindow> m_pSeqWindow;
    /// The setup file the run reads; empty for the program-data one.
    QString m_strPhotonDensitySetupPath;

private:
    bool runOnMesh(C3DMesh* pMesh);
    /// Whether the run (the analysis thread) or \a pSolver was asked to stop.
    bool stopSeen(const ReconstructionBase* pSolver) const;
    bool hasEligibleImage() const;
};
