/*
 * Turns sampled surface densities into a source volume on a voxel grid. run_Reconstruction
 * generates the grid, builds the forward matrix G for it, reduces G, b and t to the kept rows,
 * lets run_Micro_ART find x and stores x in the grid for the forward evaluation. Entry k of b and
 * t must belong to row k of G, so the lists are walked image by image in the order of m_pSamples.
 * The parameter map and the stop flag belong to the caller and must outlive the run.
 */
#include "QTOM_Core_ART.h"

#include "QTOMARTRules.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxrecon3d/model/GreenFunctionCalculation.h"
#include "hxrecon3d/model/MathFunctionLibrary.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "tomosolver/FluorescenceFit.h"
#include "tomosolver/SolverRun.h"
#include "tomosolver/TomoParameters.h"

#include <QThread>

#include <cfloat>
#include <climits>
#include <ctime>
#include <stdexcept>

using TomoSolver::logError;
using TomoSolver::logInfo;

QTOM_Core_ART::QTOM_Core_ART(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
                             std::vector<std::vector<float>>& measured, QMap<QString, ReconGUIParameter>* pParams,
                             std::vector<std::vector<SampledVertices>>& samples)
    : Micro_ART(info, simulated, measured, samples)
    , m_pParams(pParams)
{
}

QTOM_Core_ART::~QTOM_Core_ART() = default;

QString QTOM_Core_ART::getParameterValue(const QString& strName) const
{
    return TomoSolver::parameterValue(m_pParams, strName, QStringLiteral("QTOMART"));
}

VTNT::Vector<long> QTOM_Core_ART::getAccessOrder()
{
    if (m_pSamples->size() > size_t(INT_MAX))
        throw std::runtime_error("Too many images for reconstruction.");
    // The counts cover the sample lists before any row is dropped, so the result numbers the rows
    // of the full G and has to pass through qtomArtRestrictOrder before the sweeps can use it.
    std::vector<int> counts;
    for (const auto& lst : *m_pSamples)
        counts.push_back(int(lst.size()));
    // An image without sources keeps its centre at the origin, as do all images when the
    // information is of another type. Otherwise the centre is the mean position: sources at x = 10
    // and 20 give 5 + 10 = 15.
    std::vector<IA3D::mesh::_Point> centres(counts.size(), IA3D::mesh::_Point(0.0, 0.0, 0.0));
    if (auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(m_pReconInfo)) {
        for (size_t i = 0; i < centres.size() && int(i) < pInfo->m_vecImages.size(); ++i) {
            const auto& lstSources = pInfo->m_vecImages[int(i)].m_listSources;
            if (lstSources.isEmpty())
                continue;
            double x = 0.0, y = 0.0, z = 0.0;
            const double n = double(lstSources.size());
            for (const TransilluminationPositionParams& p : lstSources) {
                x += p.m_dX / n;
                y += p.m_dY / n;
                z += p.m_dZ / n;
            }
            centres[i] = IA3D::mesh::_Point(x, y, z);
        }
    }
    return qtomArtAccessOrder(counts, centres);
}

VTNT::Vector<float> QTOM_Core_ART::run_Micro_ART(VTNT::Matrix<float>& G, VTNT::Vector<float>& b,
                                                 VTNT::Vector<float>& t, VTNT::Vector<long>& order)
{
    QTOMArtParameters p;
    p.equalityThreshold = getParameterValue(QStringLiteral("EqualityThreshold")).toFloat();
    p.useInequality = getParameterValue(QStringLiteral("UseInequality")).toInt() != 0;
    p.totalIterations = getParameterValue(QStringLiteral("TotalIteration")).toInt();
    // Plain sweeps come first and count towards the total: 10 plain of 15 leave 5 weighted ones,
    // 10 of 10 leave none. A missing parameter reads as empty text and therefore as 0; a total of
    // 0 returns the start solution without a sweep.
    p.plainIterations = getParameterValue(QStringLiteral("RARTIteration")).toInt();
    const double t4 = TomoSolver::processorSeconds();
    bool bStopped = false;
    VTNT::Vector<float> x = qtomArtSweeps(
        G, b, t, order, p,
        [this](int l, float chi2, float residual, float normMean, const VTNT::Vector<float>& xNow) {
            postLogEntry(QStringLiteral("ART: iter %1, chi2 = %2, Residual = %3, Avg_Xnorm = %4")
                             .arg(l)
                             .arg(double(chi2))
                             .arg(double(residual))
                             .arg(double(normMean)),
                         16);
            if (m_pWindow)
                update3Dview(m_pWindow, xNow);
        },
        m_pStop, bStopped);
    m_bStopped = m_bStopped || bStopped;
    postLogEntry(QStringLiteral("ART: core running time = %1").arg(TomoSolver::processorSeconds() - t4), 16);
    return x;
}

bool QTOM_Core_ART::run_Reconstruction(CHXSSequenceWindow* pWindow)
{
    const double t0 = TomoSolver::processorSeconds();
    m_pWindow = pWindow;
    m_bStopped = false;
    QMetaObject::Connection oScene;
    // By name, so that no slot object is shared: the queued calls reach the scene on the GUI
    // thread while this thread drops the connection when the run ends.
    if (C3DScene* pScene = TomoSolver::sceneOfWindow(pWindow, m_pStop))
        oScene = connect(this, SIGNAL(_update3Dview()), pScene, SLOT(refresh()));
    // Disconnects on every way out, early returns and exceptions included. It refers to oScene and
    // is declared after it, so it is destroyed first.
    struct SceneGuard {
        QMetaObject::Connection& c;
        ~SceneGuard()
        {
            if (c)
                QObject::disconnect(c);
        }
    } oSceneGuard{oScene};

    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(m_pReconInfo);
    if (!pInfo) {
        logError(QStringLiteral("Sequence Data is not for QTOM reconstruction"));
        return false;
    }
    // The margin of the inside test: one transport length of the most scattering emission band.
    float fMinMusp = FLT_MAX;
    // The smallest m_fMusp decides, which makes the margin the longest of the lengths: 0.8 and
    // 1.25 give 1 / 0.8 = 1.25. Without any band FLT_MAX remains and the margin is practically 0.
    for (const WavelengthParams& w : pInfo->m_mapWavelengths)
        fMinMusp = std::min(fMinMusp, w.m_fMusp);
    const float fMargin = 1.0f / fMinMusp;

    std::vector<std::pair<double, double>> extPtsRange;
    if (!TomoSolver::sourceRegion(*pInfo, 2.5, extPtsRange)) {
        logError(QStringLiteral("No transillumination source position for QTOM reconstruction."));
        return false;
    }
    IA3D::mesh& oMesh = pInfo->m_oMesh;

    fVolumeGrid& grid = *m_pVolumeGrid;
    if (!grid.generateVolumeGridwithinSurface(oMesh, 1.0f, fMargin, 0.0f, 1.0)) {
        logError(QStringLiteral("Cannot generate volume grid.."));
        return false;
    }
    // The region is set before G is built from the grid. The columns of G and the later x refer to
    // the grid's active voxels, so these must not change in between.
    grid.set3DROI(extPtsRange);
    logInfo(QStringLiteral("generateVolumeGrid time: %1").arg(TomoSolver::processorSeconds() - t0));
    logInfo(QStringLiteral("Initial voxel number = %1").arg(grid.getActiveVoxelCenters().size()));

    const double t1 = TomoSolver::processorSeconds();
    std::vector<std::vector<unsigned long>> vSampledIndex;
    std::vector<std::vector<uint64_t>> vSampled64;
    for (const auto& lst : *m_pSamples) {
        std::vector<unsigned long> indices;
        // A negative vertex index becomes 0 instead of being dropped, which keeps one entry per
        // sample and so the match with b and t.
        for (const SampledVertices& s : lst)
            indices.push_back(static_cast<unsigned long>(std::max(0, s.m_nVertexIndex)));
        // The 64-bit copy is needed for evaluateFluorescence at the end and has to be made before
        // indices is moved from.
        vSampled64.emplace_back(indices.begin(), indices.end());
        vSampledIndex.push_back(std::move(indices));
    }
    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
    VTNT::Matrix<float> G;
    if (!GreenFunctionCalculation::QTOM_build_G(G, *pInfo, vSampledIndex, grid)) {
        logError(QStringLiteral("Forward Model error!"));
        return false;
    }
    logInfo(QStringLiteral("QTOM_G_Func(%1 x %2) time: %3").arg(G.num_rows()).arg(G.num_cols()).arg(TomoSolver::processorSeconds() - t1));

    if (m_pSamples->size() > size_t(INT_MAX))
        throw std::runtime_error("Too many images for reconstruction.");
    uint64_t T = 0;
    for (const auto& lst : *m_pSamples)
        T += lst.size();
    // b holds the values the rows should predict; t is compared with the equality threshold to
    // decide how a row is treated.
    VTNT::Vector<float> b(int(T), 0.0f), t(int(T), 0.0f);
    {
        int k = 0;
        for (const auto& lst : *m_pSamples)
            for (const SampledVertices& s : lst) {
                b[k] = float(s.m_dPhotonDensity);
                t[k] = float(s.m_dNormalizedDensity);
                ++k;
            }
    }
    G = G.copy();
    // G loses rows here, so b and t must be cut with the same list before they are used again. If
    // row 1 of 3 goes, kept is {0, 2} and entry 1 of the shortened b belongs to the former row 2.
    const VTNT::Vector<long> kept = MathFunctionLibrary::removeEmptyRow(G);
    b = TomoSolver::keptEntries(b, kept);
    t = TomoSolver::keptEntries(t, kept);
    if (kept.dim() == 0 || G.num_rows() == 0 || G.num_cols() == 0) {
        // Every row held a non-positive entry: nothing to start the sweeps from.
        logError(QStringLiteral("Forward Model error!"));
        return false;
    }
    if (pWindow)
        update3Dview(pWindow, VTNT::Vector<float>(G.num_cols(), 1.0f));

    const double t2 = TomoSolver::processorSeconds();
    // The sweeps follow the images' interleaved order, restricted to the kept rows.
    VTNT::Vector<long> order = qtomArtRestrictOrder(getAccessOrder(), kept);
    VTNT::Vector<float> x = run_Micro_ART(G, b, t, order);
    // A stopped run leaves before x reaches the grid and before the simulated densities are
    // evaluated.
    if (m_bStopped)
        return false;
    qtomArtFloor(x);
    logInfo(QStringLiteral("run_QTOM_Core_ART time: %1").arg(TomoSolver::processorSeconds() - t2));

    const double t3 = TomoSolver::processorSeconds();
    // The evaluation receives the grid and not x, so the solution has to be stored first.
    grid.setActiveVoxelData(x);
    TomoSolver::evaluateFluorescence(*pInfo, grid, vSampled64, *m_pMeasured, *m_pSimulated,
                                     getParameterValue(QStringLiteral("ShowOnlySampled")).toInt() != 0);
    grid.update(0.0);
    logInfo(QStringLiteral("QTOMART_G_Eval time: %1").arg(TomoSolver::processorSeconds() - t3));
    return true;
}
