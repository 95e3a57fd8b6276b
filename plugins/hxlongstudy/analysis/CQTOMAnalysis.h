#pragma once
/// \brief The browser's fluorescence analysis object (`CQTOMAnalysis`): like its luminescence
/// counterpart the browser reconstructs nothing, so every analysis operation does nothing and
/// answers false where it answers; running its thread ends at once.

#include "hxanalysis/analysis/Analysis3DBase.h"

class CQTOMAnalysis : public CAnalysis3DBase {
public:
    void doReconstruction() override;
    bool loadSequence(CHXSSequenceDataset* pSequence) override;
    bool applyAnalysisResults(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, bool bFlag,
                              int nValue) override;
    void loadAnalysisResults(SAnalysisBase* pRecord, C3DMesh* pMesh) override;
    using CAnalysis3DBase::loadAnalysisResults;
    void getResultsOutput(QStringList& lstNames, QStringList& lstValues) override;
    void getSelectedClickNumbers(QStringList& lstClickNumbers) override;
    void saveOptimizedFitparameters(QWidget* pParent, QString strPath) override;
    void exportPhotonDensityMaps2CSV(QWidget* pParent, QString strPath) override;
    bool loadPhotonDensityMapDataToSequence(CHXSSequenceWindow* pWindow, bool bFlag, int nValue) override;
    /// Saving results belongs to the fluorescence tomography palette: nothing to save here.
    void saveAnalysisResults(QWidget* pParent, QString strPath) override;
};
