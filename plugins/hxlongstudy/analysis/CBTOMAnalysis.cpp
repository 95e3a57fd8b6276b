#include "analysis/CBTOMAnalysis.h"

void CBTOMAnalysis::doReconstruction()
{
    // The browser only shows saved results: it never reconstructs.
}

bool CBTOMAnalysis::loadSequence(CHXSSequenceDataset*)
{
    return false;
}

void CBTOMAnalysis::saveAnalysisResults(QWidget*, QString)
{
    // The browser only shows saved results: it writes none.
}

void CBTOMAnalysis::getResultsOutput(QStringList&, QStringList&)
{
    // The browser only shows saved results: there is no run output to report.
}

void CBTOMAnalysis::getSelectedClickNumbers(QStringList&)
{
    // The browser only shows saved results: it selects no clicks.
}

void CBTOMAnalysis::saveOptimizedFitparameters(QWidget*, QString)
{
    // The browser only shows saved results: it fits no parameters.
}

void CBTOMAnalysis::exportPhotonDensityMaps2CSV(QWidget*, QString)
{
    // The browser only shows saved results: it writes no maps as CSV.
}

bool CBTOMAnalysis::loadPhotonDensityMapDataToSequence(CHXSSequenceWindow*, bool, int)
{
    return false;
}
