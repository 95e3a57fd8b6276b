/*
 * Reconstructs the source distribution by repeated damped NNLS solves on a voxel grid that is
 * refined between passes. Leave-out runs, each without some of the images, come first; their
 * solutions are correlated, and the correlation shapes the damping in the last pass of the final
 * run, which uses all images. The passes work in place on *m_pVolumeGrid, which most helper
 * methods read too, so a solution vector fits the grid only until the grid is next changed. The
 * numerical steps are thin wrappers around the free functions of the rules, adding members such as
 * the grid, the weight flag and m_fChi2.
 */
#include "QTOM_Core_NNLS.h"

#include "QTOMNNLSRules.h"

#include "vtnt/vtnt_stopwatch.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/interp/VolumeInterp.h"
#include "hxrecon3d/model/GreenFunctionCalculation.h"
#include "hxrecon3d/model/MathFunctionLibrary.h"
#include "hxreconmath/volcorr/VolumeCorrelation.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/EventServing.h"
#include "tomosolver/FluorescenceFit.h"
#include "tomosolver/SolverRun.h"
#include "tomosolver/TomoParameters.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

using TomoSolver::logError;
using TomoSolver::logInfo;

// The parameter map is held by pointer and read during the run, so it must outlive the
// reconstruction.
QTOM_Core_NNLS::QTOM_Core_NNLS(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
                               std::vector<std::vector<float>>& measured, std::vector<std::vector<float>>& weights,
                               QMap<QString, ReconGUIParameter>* pParams,
                               std::vector<std::vector<SampledVertices>>& samples, bool& bApplyWeight)
    : Micro_ART(info, simulated, measured, weights, samples, bApplyWeight)
    , m_pParams(pParams)
    , m_bApplyWeight(bApplyWeight)
{
}

QTOM_Core_NNLS::~QTOM_Core_NNLS() = default;

QString QTOM_Core_NNLS::getParameterValue(const QString& strName) const
{
    // A missing parameter is named under "QTOMART", as the ART core names its own.
    return TomoSolver::parameterValue(m_pParams, strName, QStringLiteral("QTOMART"));
}

// Latches the request: once the flag has been seen set, m_bStopped stays true even if the flag is
// cleared, until run_Reconstruction resets it. Without a flag object the latch is returned as it
// is.
bool QTOM_Core_NNLS::stopRequested()
{
    if (m_pStop && m_pStop->load())
        m_bStopped = true;
    return m_bStopped;
}

// Returns false for a stop as well as for an error; m_bStopped tells the two apart. With 8 images,
// ExcSkip 3 and NRefine 3 there are three leave-out runs of two passes and one full run of three,
// so at most 3 · 2 + 3 = 9 solves. Fewer happen when a pass falls back to a coarser grid.
bool QTOM_Core_NNLS::run_Reconstruction(CHXSSequenceWindow* pWindow)
{
    VTNT::Stopwatch oWatch;
    oWatch.start();
    m_pWindow = pWindow;
    m_nSolves = 0;
    m_bStopped = false;
    QMetaObject::Connection oScene;
    // By name, so that no slot object is shared: the queued calls reach the scene on the GUI
    // thread while this thread drops the connection when the run ends.
    if (C3DScene* pScene = TomoSolver::sceneOfWindow(pWindow, m_pStop))
        oScene = connect(this, SIGNAL(_update3Dview()), pScene, SLOT(refresh()));
    auto disconnectScene = [&oScene]() {
        if (oScene)
            QObject::disconnect(oScene);
    };

    const double tVoxelSize = getParameterValue(QStringLiteral("StartVsize")).toDouble();
    oWatch.start();

    // The margin of the inside test: one transport length of the most scattering band.
    float fMinMusp = FLT_MAX;
    for (const WavelengthParams& p : m_pReconInfo->m_mapWavelengths)
        fMinMusp = std::min(fMinMusp, p.m_fMusp);
    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(m_pReconInfo);
    if (!pInfo) {
        logError(QStringLiteral("Sequence Data is not for QTOM reconstruction"));
        disconnectScene();
        return false;
    }
    for (const WavelengthParams& p : pInfo->m_mapExcitation)
        fMinMusp = std::min(fMinMusp, p.m_fMusp);
    // The smallest μs′ of both wavelength maps gives the widest margin: bands of 1.0 and 0.8 give
    // 1 / 0.8 = 1.25.
    const float fMargin = 1.0f / fMinMusp;

    std::vector<std::pair<double, double>> extPtsRange;
    // Worked out before the grid is generated, so that a missing source position ends the run
    // early; the region is applied once the grid exists.
    if (!TomoSolver::sourceRegion(*pInfo, 7.5, extPtsRange)) {
        logError(QStringLiteral("No transillumination source position for QTOM reconstruction."));
        disconnectScene();
        return false;
    }
    IA3D::mesh& oMesh = m_pReconInfo->m_oMesh;

    fVolumeGrid& grid = *m_pVolumeGrid;
    if (!grid.generateVolumeGridwithinSurface(oMesh, float(tVoxelSize), fMargin, 0.0f, 1.0)) {
        logError(QStringLiteral("Cannot generate volume grid.."));
        disconnectScene();
        return false;
    }
    grid.set3DROI(extPtsRange);

    float fReduce = getParameterValue(QStringLiteral("DampReduce")).toFloat();
    // A DampReduce of exactly 100 works as the mark for automatic damping and is replaced by 30 or
    // 10000 from the first band's optical values. With m_bLCurve set, 100 is used as the number it
    // is. Any other value is taken as entered.
    if (fReduce == 100.0f && !m_bLCurve && !m_pReconInfo->m_mapWavelengths.isEmpty()) {
        const WavelengthParams& p = m_pReconInfo->m_mapWavelengths.first();
        fReduce = qtomAutomaticDampReduction(p.m_fMua, p.m_fMusp);
    }
    // Both arrays are indexed by the refinement pass, so their length must cover the upper bound
    // of nrefine below.
    const float afReduce[3] = {fReduce, fReduce, fReduce};
    const float afThreshold[3] = {0.01f, 0.01f, 0.01f};

    const uint64_t N = m_pSamples->size();
    std::vector<std::vector<uint64_t>> vSampledIndex(N);
    uint64_t T = 0;
    for (const auto& lst : *m_pSamples)
        T += lst.size();
    VTNT::Vector<float> b(int(T), 0.0f), w(int(T), 0.0f);
    {
        // Flattens the samples image by image. vSampledIndex, b and w must keep this common order,
        // because setupEnsembleProblem finds an image's rows by adding up the list lengths.
        int t = 0;
        for (uint64_t i = 0; i < N; ++i)
            for (const SampledVertices& s : (*m_pSamples)[i]) {
                // A negative vertex index is raised to 0 first, since the unsigned cast would turn
                // −1 into a huge index.
                vSampledIndex[i].push_back(uint64_t(std::max(0, s.m_nVertexIndex)));
                b[t] = float(s.m_dPhotonDensity);
                w[t] = float(s.m_dNormalizedDensity);
                ++t;
            }
    }

    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
    getParameterValue(QStringLiteral("ExcMethod"));
    getParameterValue(QStringLiteral("TransMethod"));
    const QTOMEnsembleCount oCount = qtomEnsembleCount(N, getParameterValue(QStringLiteral("ExcSkip")).toLongLong());
    const uint64_t nSkip = oCount.skip;
    const uint64_t nInEnsemble = oCount.ensembles;
    // One row more than there are leave-out runs: the last row keeps every image. With ExcSkip 0
    // it is the only row, and the full run is the whole reconstruction.
    VTNT::Matrix<uint64_t> ensList(int(nInEnsemble + 1), int(N), uint64_t(1));
    VTNT::Vector<uint64_t> nEnsSampleTotal(int(nInEnsemble + 1), uint64_t(0));
    VTNT::Volume<float> corravg(3, 3, 3);
    const float correlThresh = getParameterValue(QStringLiteral("CorrThresh")).toFloat();
    const float fDamp1st = getParameterValue(QStringLiteral("Damp1st")).toFloat();
    makeEnsembleList(vSampledIndex, N, nSkip, ensList, nInEnsemble, nEnsSampleTotal);

    // Passes refine the grid in place, so every ensemble run needs this untouched copy to start
    // from.
    const fVolumeGrid initialGrid(grid);
    VTNT::Volume<float> vEns_prev(3, 3, 3);
    fVolumeGrid corravgVol(initialGrid);
    // Text that is not a number converts to 0 and so gives one pass.
    const int nrefine = std::max(1, std::min(3, getParameterValue(QStringLiteral("NRefine")).toInt()));
    bool bMakeCorrVol = false;

    for (uint64_t iEns = 0; iEns <= nInEnsemble; ++iEns) {
        logInfo(QStringLiteral("QTOMNNLS Ensemble run %1 of %2").arg(iEns).arg(nInEnsemble));
        // What is pending on the calling thread is served once per ensemble run (a stop asked
        // through it is then seen below, before the ensemble's solves).
        hxtoolkit::processEvents();
        if (stopRequested()) {
            disconnectScene();
            return false;
        }
        const bool bLeaveOut = iEns < nInEnsemble;
        fVolumeGrid prevGrid(3, 3, 3);
        bool bEnsembleEnded = false;
        for (int iter = 0; iter < nrefine && !bEnsembleEnded; ++iter) {
            if (stopRequested()) {
                disconnectScene();
                return false;
            }
            if (iter == 0)
                grid = initialGrid;
            // Correlation damping is kept for the finest pass of the full run, when all leave-out
            // runs have contributed to corravg. Without a skip there were none, and plain damping
            // is used throughout.
            const bool bCorrPass = iEns == nInEnsemble && iter == nrefine - 1 && nSkip != 0;

            VTNT::Matrix<float> G;
            if (!GreenFunctionCalculation::QTOM_build_G(G, *pInfo, vSampledIndex, grid)) {
                logError(QStringLiteral("Forward model error!"));
                disconnectScene();
                return false;
            }
            if (G.num_cols() > G.num_rows()) {
                // A source count in prevGrid shows that an earlier pass of this ensemble run has
                // finished. With 600 rows and 1350 voxels after refinement, that coarser solution
                // is restored and ends the run; on a first pass there is nothing to restore.
                if (prevGrid.getNumberSource() != 0) {
                    grid = prevGrid;
                    logInfo(QStringLiteral("Solution adapted to coarse voxel resolution: number of data < number of parameter voxels"));
                    break;
                }
                logError(QStringLiteral("Too many initial unknown voxels!"));
                disconnectScene();
                return false;
            }
            const uint64_t n = nEnsSampleTotal[int(iEns)];
            const auto tPass = std::chrono::steady_clock::now();
            VTNT::Vector<float> bnow(int(n), 0.0f), wnow(int(n), 0.0f);
            VTNT::Matrix<float> Gnow(int(n), G.num_cols(), 0.0f);
            // Gnow is new storage of its own: the cut rows are not shared with G.
            setupEnsembleProblem(N, iEns, ensList, vSampledIndex, b, G, w, bnow, Gnow, wnow);
            // Dropping rows from Gnow shifts those after them, so bnow and the weights must be cut
            // with the same list to stay in step.
            const VTNT::Vector<long> keep = MathFunctionLibrary::removeEmptyRow(Gnow);
            bnow = TomoSolver::keptEntries(bnow, keep);
            if (m_bApplyWeight) {
                VTNT::Vector<float> wkept = TomoSolver::keptEntries(wnow, keep);
                applyWeightToGAndB(Gnow, bnow, wkept);
            }
            const int V = Gnow.num_cols();
            VTNT::Vector<float> dampVect(V, 0.0f);
            const float damp = calculateDamp(Gnow, dampVect, afReduce[iter]);
            // From the second pass on every voxel is damped equally; the strength damp still
            // follows the column norms of the current matrix.
            if (iter > 0)
                dampVect = VTNT::Vector<float>(V, 1.0f);

            VTNT::Matrix<float> RegMat;
            bool bUsable = qtomDampWeightsUsable(dampVect);
            bool bCorrelation = bCorrPass;
            if (bCorrPass && (corravg.dim1() != int(grid.getXsize()) || corravg.dim2() != int(grid.getYsize())
                              || corravg.dim3() != int(grid.getZsize()))) {
                // The leave-out runs did not reach the resolution of this pass: no correlation.
                logError(QStringLiteral("Voxel correlation volume does not cover the voxel grid; plain damping is used."));
                bCorrelation = false;
            }
            if (bCorrelation) {
                VTNT::Volume<float> corrCopy = corravg;
                const VTNT::Vector<float> corrVect = corrExcFromVTNTVolume(corrCopy, V, tVoxelSize);
                if (corrVect.dim() != V) {
                    logError(QStringLiteral("Voxel correlation vector %1 != num voxels %2").arg(corrVect.dim()).arg(G.num_cols()));
                    disconnectScene();
                    return false;
                }
                RegMat = calculateCorrDampMatrix(corrVect, dampVect, damp, correlThresh, fDamp1st);
            } else {
                RegMat = calculateDampingMatrix(dampVect, damp);
            }

            VTNT::Vector<float> x(V, 0.0f);
            bool bSolved = false;
            // Unusable weights skip the solve and then take the same path as a failed one.
            if (bUsable) {
                oWatch.start();
                ++m_nSolves;
                m_nLastCols = Gnow.num_cols();
                bSolved = QTOMNNLSsolve(Gnow, bnow, RegMat, x, m_nLastRows);
                // Measured from tPass, so it covers the row cutting, the damping set-up and the
                // solve, but not the building of G.
                m_dLastPassSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tPass).count();
            }
            if (!bSolved) {
                logError(QStringLiteral("May not have enough memory to solve big matrix or the wrong matrix/sampled data"));
                if (prevGrid.getNumberSource() != 0) {
                    grid = prevGrid;
                    break;
                }
                return false;
            }

            const int X = int(grid.getXsize()), Y = int(grid.getYsize()), Z = int(grid.getZsize());
            bool bLastOfEnsemble = false;
            // A leave-out run stops one pass before the finest. Its volume must be taken here,
            // before grid.update, while the active voxels are still those that x was solved for.
            if (iter == nrefine - 2 && bLeaveOut) {
                VTNT::Volume<float> vEns_now = updateToVTNTVolume(X, Y, Z, x);
                if (iEns == 0) {
                    vEns_prev = updateToVTNTVolume(X, Y, Z, x);
                    corravg = VTNT::Volume<float>(X, Y, Z);
                } else {
                    // The volume of run 0 remains the reference for all later runs. With three
                    // leave-out runs, run 1 sets corravg from the pair 0–1, and run 2 combines it
                    // with the pair 0–2 under the correlation threshold.
                    VTNT::Volume<float> corrVol = VTNT::correlateVolumes(vEns_prev, vEns_now);
                    if (iEns == 1)
                        corravg = corrVol;
                    else
                        corravg = VTNT::dotCorrVolumes(corravg, corrVol, correlThresh);
                    if (iEns == nInEnsemble - 1) {
                        bMakeCorrVol = convertFromVTNT(corravg, corravgVol);
                    }
                }
                bLastOfEnsemble = true;
            }
            update3Dview(m_pWindow, x);
            grid.update(0.0);
            m_fChi2 = qtomReducedChi2(m_fChi2, uint64_t(G.num_rows()), grid.getNumberSource());
            // Saved before the refinement below, so that the next pass can return to this solution
            // if it has too many voxels or cannot be solved.
            prevGrid = grid;
            m_fDampReduction = afReduce[0];
            m_nExcitationSkip = int32_t(nSkip);
            if (bLastOfEnsemble)
                break;
            if (iter < nrefine - 1) {
                VolumeInterp oInterp(grid, &oMesh, fMargin);
                oInterp.triLinearInterp_1to27();
                grid.update(double(afThreshold[iter]));
                // Reached in the full run alone, since leave-out runs have left the loop at this
                // pass. The correlation grid takes the same 1-to-27 step as the solution grid, so
                // that corravg can match the dimensions checked in the finest pass.
                if (bMakeCorrVol && iter == nrefine - 2) {
                    VolumeInterp oCorrInterp(corravgVol, &oMesh, fMargin);
                    oCorrInterp.Interp_1to27();
                    corravgVol.update(0.0);
                    convertToVTNT(corravgVol, corravg);
                }
            }
        }
    }
    logInfo(QStringLiteral("run QTOM_Core time: %1").arg(oWatch.read()));
    oWatch.start();
    const bool bEvaluated = evaluateSimulated(vSampledIndex);
    logInfo(QStringLiteral("QTOM_G_Eval time: %1").arg(oWatch.read()));
    disconnectScene();
    return bEvaluated;
}

void QTOM_Core_NNLS::makeEnsembleList(const std::vector<std::vector<uint64_t>>& sampled, uint64_t nImages,
                                      uint64_t nSkip, VTNT::Matrix<uint64_t>& list, uint64_t nEnsembles,
                                      VTNT::Vector<uint64_t>& totals)
{
    qtomMakeEnsembleList(sampled, nImages, nSkip, list, nEnsembles, totals);
}

bool QTOM_Core_NNLS::setupEnsembleProblem(uint64_t nImages, uint64_t k, const VTNT::Matrix<uint64_t>& list,
                                          const std::vector<std::vector<uint64_t>>& sampled, VTNT::Vector<float>& b,
                                          VTNT::Matrix<float>& G, VTNT::Vector<float>& w, VTNT::Vector<float>& bk,
                                          VTNT::Matrix<float>& Gk, VTNT::Vector<float>& wk)
{
    return qtomSetupEnsembleProblem(nImages, k, list, sampled, b, G, w, m_bApplyWeight, bk, Gk, wk);
}

// Places x by the active voxels the grid has at the time of the call, so no grid change may come
// between the solve and this call.
VTNT::Volume<float> QTOM_Core_NNLS::updateToVTNTVolume(int X, int Y, int Z, const VTNT::Vector<float>& x)
{
    return qtomVolumeOfSolution(*m_pVolumeGrid, X, Y, Z, x);
}

void QTOM_Core_NNLS::applyWeightToGAndB(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Vector<float>& w)
{
    qtomApplyWeight(G, b, w);
}

float QTOM_Core_NNLS::calculateDamp(VTNT::Matrix<float>& G, VTNT::Vector<float>& dampVect, float reduce)
{
    return qtomCalculateDamp(G, dampVect, reduce);
}

VTNT::Matrix<float> QTOM_Core_NNLS::calculateDampingMatrix(const VTNT::Vector<float>& dampVect, float damp)
{
    return qtomDampingMatrix(dampVect, damp);
}

VTNT::Vector<float> QTOM_Core_NNLS::corrExcFromVTNTVolume(VTNT::Volume<float>& volume, int n, double limit)
{
    return qtomCorrelationOfVoxels(*m_pVolumeGrid, volume, n, limit);
}

VTNT::Matrix<float> QTOM_Core_NNLS::calculateCorrDampMatrix(const VTNT::Vector<float>& corr,
                                                            const VTNT::Vector<float>& dampVect, float damp, float thresh,
                                                            float damp1st)
{
    return qtomCorrDampMatrix(*m_pVolumeGrid, corr, dampVect, damp, thresh, damp1st);
}

void QTOM_Core_NNLS::addRegularization(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Matrix<float>& RegMat)
{
    qtomAddRegularization(G, b, RegMat);
}

// Solves without damping rows; the solver's residual figure goes into m_fChi2.
bool QTOM_Core_NNLS::QTOMNNLSsolve(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, VTNT::Vector<float>& x)
{
    return qtomSolve(G, b, x, m_fChi2);
}

// Leaves the unreduced residual figure in m_fChi2, which run_Reconstruction then divides by the
// degrees of freedom. nRows includes the damping rows when they are added.
bool QTOM_Core_NNLS::QTOMNNLSsolve(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Matrix<float>& RegMat,
                                   VTNT::Vector<float>& x, int& nRows)
{
    return qtomSolveDamped(G, b, RegMat, x, m_fChi2, nRows);
}

bool QTOM_Core_NNLS::evaluateSimulated(const std::vector<std::vector<uint64_t>>& sampled)
{
    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(m_pReconInfo);
    if (!pInfo)
        return false;
    // Works on the grid as the last pass left it, so it must follow the ensemble loop. Any
    // non-zero ShowOnlySampled sets the last argument.
    TomoSolver::evaluateFluorescence(*pInfo, *m_pVolumeGrid, sampled, *m_pMeasured, *m_pSimulated,
                                     getParameterValue(QStringLiteral("ShowOnlySampled")).toInt() != 0);
    return true;
}
