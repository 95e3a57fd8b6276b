#pragma once
/// \brief The fluorescence tomography analysis (`CQTOMAnalysis`): the palette's driver of a
/// reconstruction.
///
/// It keeps the candidate images of the analysed sequence (`m_imageDataMap`, keyed by the
/// 1-based position of the acquisition in the sequence), assembles the chosen solver widget's
/// input from the selected images on the analysis thread (`loadImages`), runs the solver
/// (`doReconstruction`), and afterwards, on the GUI thread, puts the source volume and the
/// photon-density maps into the sequence window, answers the result rows and writes the output
/// files. A saved result is brought back with `loadAnalysisResults` and `applyAnalysisResults`.

#include "hxanalysis/analysis/Analysis3DBase.h"
#include "hxanalysis/preview/AnalysisData.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class CHXSSequenceWindow;
class CILImage;
class Recon3DInfoQTOM;
class SelectedSeqInfo;

class CQTOMAnalysis : public CAnalysis3DBase {
public:
    CQTOMAnalysis();
    ~CQTOMAnalysis() override;

    void doReconstruction() override;
    /// The run proper; its result is also kept in `m_bRunSucceeded`.
    bool runReconstruction();
    bool doReconstruction(C3DMesh* pMesh);

    bool loadSequence(CHXSSequenceDataset* pSequence) override;
    bool loadData(C3DMesh* pMesh, QMap<int, _SFMatrix>* pMatrices, QString strTissue, QString strSource) override;
    bool loadImages(Recon3DInfoQTOM& oInput, SelectedSeqInfo& oSeq, QMap<int, _SFMatrix>& oMatrices,
                    QString strTissue, QString strSpectrum);

    bool applyAnalysisResults(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, bool bFlag,
                              int nValue) override;
    bool loadPhotonDensityMapDataToSequence(CHXSSequenceWindow* pWindow, bool bFlag, int nValue) override;
    bool prepareSurfacePalette(C3DMesh& oMesh) override;
    using CAnalysis3DBase::loadAnalysisResults;
    void loadAnalysisResults(SAnalysisBase* pRecord, C3DMesh* pMesh) override;
    void getResultsOutput(QStringList& lstNames, QStringList& lstValues) override { resultRows(lstNames, lstValues); }
    /// The result rows; false (no rows) without a result.
    bool resultRows(QStringList& lstNames, QStringList& lstValues);

    void getSelectedClickNumbers(QStringList& lstClickNumbers) override;
    int getSelectedImgSourceNames(QStringList& lstNames, bool bUnused = false);
    int getSelectedExcitationEmissionWaves(QStringList& lstExcitation, QStringList& lstEmission, bool bUnused = false);
    void getSelectedDynamicRanges(QList<float>& lstRanges);
    void getSelectedMinRadiance(QList<float>& lstValues);

    void setDisplayedResultData(const QString& strKey, QStringList& lstNames, QStringList& lstValues);
    void getDisplayedResultData(const QString& strKey, QStringList& lstNames, QStringList& lstValues);

    void saveAnalysisResults(QWidget* pParent, QString strPath) override;
    void saveOptimizedFitparameters(QWidget* pParent, QString strPath) override;
    void save3DSurfaceMesh(QWidget* pParent, QString strPath) override;
    void exportPhotonDensityMaps2CSV(QWidget* pParent, QString strPath) override;
    /// The CSV of the maps; false when the file cannot be written.
    bool writePhotonDensityCSV(const QString& strPath);

    /// Whether \a pSolver takes the measurement weights: its flag "weightApplied" (its
    /// "WeightIsAppliedToRecon" switch); on for a solver without one, as every solver widget is
    /// built. The data preview's ranges and the count images of the input follow this one flag.
    static bool solverAppliesWeights(const QObject* pSolver);

    /// The measured and simulated maps of the current result (restored or fresh).
    const std::vector<std::vector<float>>& measuredMaps() const;
    const std::vector<std::vector<float>>& simulatedMaps() const;

    QMap<int, ImageData> m_imageDataMap;
    QHash<QString, QStringList> m_hashDisplayedResultNames;
    QHash<QString, QStringList> m_hashDisplayedResultValues;
    QPointer<CHXSSequenceWindow> m_pSequenceWindow;
    bool m_bUseCountImages = false;
    /// The solver's list of dynamic ranges: one entry per candidate image of the last assembly.
    bool m_bRunSucceeded = false;
    /// Whether the run's mirror parameters came from "MirrorParams.txt".
    bool m_bMirrorFromFile = false;
    /// The transmission count images of the last assembly (the click records point at them).
    std::vector<std::unique_ptr<CILImage>> m_vTransmissionImages;
};
