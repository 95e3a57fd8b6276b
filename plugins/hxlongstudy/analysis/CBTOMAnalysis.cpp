#include "analysis/CBTOMAnalysis.h"

// The browser only shows saved results: none of these has anything to do.
void CBTOMAnalysis::doReconstruction() {}

bool CBTOMAnalysis::loadSequence(CHXSSequenceDataset*)
{
    return false;
}

void CBTOMAnalysis::saveAnalysisResults(QWidget*, QString) {}

void CBTOMAnalysis::getResultsOutput(QStringList&, QStringList&) {}

void CBTOMAnalysis::getSelectedClickNumbers(QStringList&) {}

void CBTOMAnalysis::saveOptimizedFitparameters(QWidget*, QString) {}

void CBTOMAnalysis::exportPhotonDensityMaps2CSV(QWidget*, QString) {}

bool CBTOMAnalysis::loadPhotonDensityMapDataToSequence(CHXSSequenceWindow*, bool, int)
{
    return false;
}
