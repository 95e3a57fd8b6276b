#pragma once
// A reconstruction driver and a solver widget as small as the analysis base allows: the driver
// runs what the test gives it, the widget hands out the voxels the test gives it.

#include "hxanalysis/analysis/Analysis3DBase.h"

#include "hxcore/scene3d/C3DVolume.h"
#include "hxrecon3d/solver/ReconstructionBase.h"

#include <functional>

namespace analysistest {

class SolverWidget : public ReconstructionBase {
public:
    void init() override {}
    void getSourceVolume(C3DVolume& oVolume) override
    {
        if (!m_vecResult.empty())
            oVolume.setVoxels(m_vecResult, m_fVoxelSize);
    }
    std::vector<C3DVolume::Voxel> m_vecResult;
    float m_fVoxelSize = 1.0f;
};

class Driver : public CAnalysis3DBase {
public:
    void doReconstruction() override
    {
        m_bResultsComputed = false;
        m_p3DReconGuard = m_p3DRecon;
        if (work)
            work(*this);
        m_bResultsComputed = true;
        m_bResultsLoaded = false;
    }
    bool loadSequence(CHXSSequenceDataset* pSequence) override { return CAnalysis2DBase::loadSequence(pSequence); }
    void saveAnalysisResults(QWidget*, QString) override {}
    void getResultsOutput(QStringList& lstNames, QStringList& lstValues) override
    {
        lstNames = m_strResultNames;
        lstValues = m_strResultValues;
    }
    void getSelectedClickNumbers(QStringList& lstClickNumbers) override { lstClickNumbers = m_strClickNumbers; }
    void saveOptimizedFitparameters(QWidget*, QString) override {}
    void exportPhotonDensityMaps2CSV(QWidget*, QString) override {}
    bool loadPhotonDensityMapDataToSequence(CHXSSequenceWindow*, bool, int) override
    {
        ++nMapLoads;
        return bMapsLoad;
    }

    std::function<void(Driver&)> work;
    bool bMapsLoad = true;
    int nMapLoads = 0;
};

} // namespace analysistest
