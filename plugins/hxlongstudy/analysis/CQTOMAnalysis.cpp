#include "analysis/CQTOMAnalysis.h"

void CQTOMAnalysis::doReconstruction()
{
    // The browser only shows saved fluorescence results: it never reconstructs.
}

bool CQTOMAnalysis::loadSequence(CHXSSequenceDataset*)
{
    return false;
}

bool CQTOMAnalysis::applyAnalysisResults(CHXSSequenceDataset*, CHXSSequenceWindow*, bool, int)
{
    return false;
}

void CQTOMAnalysis::loadAnalysisResults(SAnalysisBase*, C3DMesh*)
{
    // Fluorescence results are read by the browser's own reader, not through this class.
}

void CQTOMAnalysis::getResultsOutput(QStringList&, QStringList&)
{
    // The browser only shows saved results: there is no run output to report.
}

void CQTOMAnalysis::getSelectedClickNumbers(QStringList&)
{
    // The browser only shows saved results: it selects no clicks.
}

void CQTOMAnalysis::saveOptimizedFitparameters(QWidget*, QString)
{
    // The browser only shows saved results: it fits no parameters.
}

void CQTOMAnalysis::exportPhotonDensityMaps2CSV(QWidget*, QString)
{
    // The browser only shows saved results: it writes no maps as CSV.
}

bool CQTOMAnalysis::loadPhotonDensityMapDataToSequence(CHXSSequenceWindow*, bool, int)
{
    return false;
}

void CQTOMAnalysis::saveAnalysisResults(QWidget*, QString)
{
    // The browser only shows saved results: it writes none.
}
