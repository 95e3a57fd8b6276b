#pragma once
/// \brief The browser's luminescence analysis object (`CBTOMAnalysis`): the browser reconstructs
/// nothing, so every analysis operation does nothing; the window uses it only for the display
/// refinement of loaded source volumes that the analysis base provides.

#include "hxanalysis/analysis/Analysis3DBase.h"

class CBTOMAnalysis : public CAnalysis3DBase {
public:
    void doReconstruction() override;
    bool loadSequence(CHXSSequenceDataset* pSequence) override;
    void saveAnalysisResults(QWidget* pParent, QString strPath) override;
    void getResultsOutput(QStringList& lstNames, QStringList& lstValues) override;
    void getSelectedClickNumbers(QStringList& lstClickNumbers) override;
    void saveOptimizedFitparameters(QWidget* pParent, QString strPath) override;
    void exportPhotonDensityMaps2CSV(QWidget* pParent, QString strPath) override;
    bool loadPhotonDensityMapDataToSequence(CHXSSequenceWindow* pWindow, bool bFlag, int nValue) override;
};
