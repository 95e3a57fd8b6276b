#include "analysis/CQTOMAnalysis.h"

// The browser only shows saved fluorescence results: none of these has anything to do.
void CQTOMAnalysis::doReconstruction() {}

bool CQTOMAnalysis::loadSequence(CHXSSequenceDataset*)
{
    return false;
}

bool CQTOMAnalysis::applyAnalysisResults(CHXSSequenceDataset*, CHXSSequenceWindow*, bool, int)
{
    return false;
}

void CQTOMAnalysis::loadAnalysisResults(SAnalysisBase*, C3DMesh*) {}

void CQTOMAnalysis::getResultsOutput(QStringList&, QStringList&) {}

void CQTOMAnalysis::getSelectedClickNumbers(QStringList&) {}

void CQTOMAnalysis::saveOptimizedFitparameters(QWidget*, QString) {}

void CQTOMAnalysis::exportPhotonDensityMaps2CSV(QWidget*, QString) {}

bool CQTOMAnalysis::loadPhotonDensityMapDataToSequence(CHXSSequenceWindow*, bool, int)
{
    return false;
}

void CQTOMAnalysis::saveAnalysisResults(QWidget*, QString) {}
