/*
 * Reconstructs non-negative source strengths on a voxel grid by solving a linear system in up to
 * four passes, each on the grid left by the one before. run_Reconstruction drives it: build G for
 * the active voxels, drop weak voxels in the first pass, append damping rows, solve, threshold,
 * and refine the grid. The columns of G, the entries of x and the grid's active voxels must stay
 * in the same order, and the rows of G follow the samples image by image. A copy of the last
 * thresholded grid serves as fallback when a later pass cannot be solved. finalStage then turns
 * the resulting voxels into simulated surface values.
 */
#include "core/BTOM_Core_NNLS.h"

#include "nnls/NNLSSolverMKL.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/interp/VolumeInterp.h"
#include "hxnnls/dense/NNLSSolver.h"
#include "hxnnls/sparse/TSNNLSSolver.h"
#include "hxrecon3d/model/GreenFunctionCalculation.h"
#include "hxreconmath/special/ExpInt.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "tomosolver/SolverRun.h"
#include "tomosolver/TomoParameters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <memory>

// The parameter table is kept as a pointer and read during the run, so it must outlive
// run_Reconstruction.
BTOM_Core_NNLS::BTOM_Core_NNLS(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
                               std::vector<std::vector<float>>& measured, QMap<QString, ReconGUIParameter>* parameters,
                               std::vector<std::vector<SampledVertices>>& samples)
    : Micro_ART(info, simulated, measured, samples), m_pParameters(parameters)
{
}

BTOM_Core_NNLS::~BTOM_Core_NNLS() = default;

QString BTOM_Core_NNLS::getParameterValue(const QString& name)
{
    return TomoSolver::parameterValue(m_pParameters, name, QStringLiteral("BTOMNNLS"));
}

// Column norms are summed in double and compared in float. With columns (3, 4) and (1, 0) and a
// reduction of 100 the result is 5 / 100 = 0.05; a reduction of 1 gives the bare norm, which
// run_Reconstruction logs in L-curve mode.
float BTOM_Core_NNLS::calculateDamp(VTNT::Matrix<float>& G, float reduction)
{
    if (G.num_rows() == 0 || G.num_cols() == 0)
        return 0.0f;
    float largest = std::sqrt(G[0][0]);
    for (int c = 0; c < G.num_cols(); ++c) {
        double sum = 0.0;
        for (int r = 0; r < G.num_rows(); ++r)
            sum += double(G[r][c]) * double(G[r][c]);
        largest = std::max(largest, float(std::sqrt(sum)));
    }
    return largest / reduction;
}

double BTOM_Core_NNLS::lowIntensityTerm(double muEff, double diffusion, double zb)
{
    // A zero term makes the caller's threshold zero, so no voxel is dropped for it. The negated
    // tests catch NaN as well.
    if (!(diffusion > 0.0) || !(zb > 0.0))
        return 0.0;
    // A = e^(−10 μeff) (1/10 − S(10 (μeff + 1/zb)) / zb), S(x) = eˣ E₁(x): the same value as
    // e^(−10 μeff)/10 − e^(10/zb)/zb · E₁(10 (μeff + 1/zb)) without its overflow.
    const double k = muEff + 1.0 / zb;
    const double A = std::exp(-10.0 * muEff) * (0.1 - expint1Scaled(10.0 * k) / zb);
    const double t = A / (2.0 * M_PI * diffusion);
    return t * t;
}

// Finds the band with the largest muEff, measures each voxel by its squared column norm over that
// band's rows, and removes the voxels below a threshold from the grid, G and x together. Removing
// them from only one of these would pair solved values with the wrong voxels.
void BTOM_Core_NNLS::removeLowIntensityVoxels(VTNT::Matrix<float>& G, VTNT::Vector<float>& x,
                                              std::vector<std::vector<unsigned long>>& sampled)
{
    // With fewer rows than columns nothing is removed, and the check in run_Reconstruction has
    // already dealt with that case.
    if (G.num_cols() == 0 || G.num_rows() < G.num_cols())
        return;
    const QMap<QString, WavelengthParams>& bands = m_pReconInfo->m_mapWavelengths;
    int chosen = -1;
    double muEffMax = 0.0;
    double diffusion = 0.0;
    int index = 0;
    // The index counts bands in the map's key order and is used below for sampled, so the images
    // must come in that same order.
    for (auto it = bands.constBegin(); it != bands.constEnd(); ++it, ++index) {
        const double mua = it.value().m_fMua;
        const double musp = it.value().m_fMusp;
        const double muEff = std::sqrt(3.0 * mua * (mua + musp));
        // Starting from 0, a band whose muEff is zero or NaN is not chosen; without a chosen band
        // the method returns with everything unchanged.
        if (muEff > muEffMax) {
            muEffMax = muEff;
            chosen = index;
            diffusion = 1.0 / (3.0 * (mua + musp));
        }
    }
    if (chosen < 0 || size_t(chosen) >= sampled.size())
        return;
    const WavelengthParams& last = bands.last();
    const double R = m_pReconInfo->m_fReflectionCoef;
    // For mua + musp = 1 and R = 0.5 this is 2/3 * 1.5 / 0.5 = 2.
    const double zb = 2.0 / (3.0 * (double(last.m_fMua) + double(last.m_fMusp))) * (1.0 + R) / (1.0 - R);
    // Rows of G are stacked image by image, so the chosen block starts after the samples of the
    // images before it: with 40, 30 and 50 samples and chosen = 2 it covers rows 70 to 119.
    size_t first = 0;
    for (int i = 0; i < chosen; ++i)
        first += sampled[size_t(i)].size();
    const size_t n = sampled[size_t(chosen)].size();
    std::vector<float> s(size_t(G.num_cols()), 0.0f);
    float smax = 0.0f;
    for (int c = 0; c < G.num_cols(); ++c) {
        double sum = 0.0;
        for (size_t r = first; r < first + n && r < size_t(G.num_rows()); ++r)
            sum += double(G[int(r)][c]) * double(G[int(r)][c]);
        const float norm = float(std::sqrt(sum));
        s[size_t(c)] = norm * norm;
        smax = std::max(smax, s[size_t(c)]);
    }
    // The threshold scales with the strongest column, so the test is relative to the best-seen
    // voxel and does not depend on the overall scale of G.
    const double T = lowIntensityTerm(muEffMax, diffusion, zb) * double(n) * double(smax);
    QList<VoxelIndex>* active = m_pVolumeGrid->getActiveVoxelList();
    std::vector<int> kept;
    // Bounds the loop by both sizes, as c indexes the active list and the columns alike.
    const int count = std::min<int>(active->size(), G.num_cols());
    for (int c = 0; c < count; ++c) {
        const VoxelIndex& v = (*active)[c];
        if (double(s[size_t(c)]) >= T)
            kept.push_back(c);
        else
            m_pVolumeGrid->values[v.i][v.j][v.k] = 0.0;
    }
    // The update waits until the loop is over, because the loop still reads the active list.
    m_pVolumeGrid->update(0.0);
    VTNT::Matrix<float> reduced(G.num_rows(), int(kept.size()), 0.0f);
    for (int r = 0; r < G.num_rows(); ++r)
        for (size_t k = 0; k < kept.size(); ++k)
            reduced[r][int(k)] = G[r][kept[k]];
    // x is resized along with G, so that both have one entry per kept voxel.
    G = reduced;
    x = VTNT::Vector<float>(int(kept.size()), 0.0f);
}

// Damping becomes part of an ordinary least-squares problem: the extra rows ask for D * x = 0 next
// to G * x = y. Since G, D and y are divided by the same s, the minimising x stays the same while
// the residual shrinks by s.
void BTOM_Core_NNLS::addRegularization(VTNT::Matrix<float>& G, VTNT::Vector<float>& y, VTNT::Matrix<float>& D)
{
    // An empty D, as in the first pass, leaves the system undamped and unscaled.
    if (G.num_rows() < 1 || y.dim() != G.num_rows() || D.num_rows() < 1 || D.num_rows() != D.num_cols())
        return;
    float s = G[0][0];
    for (int r = 0; r < G.num_rows(); ++r)
        for (int c = 0; c < G.num_cols(); ++c)
            s = std::max(s, G[r][c]);
    // A zero, infinite or NaN scale falls back to 1, so the divisions below do not spoil the
    // system.
    if (!(s != 0.0f) || !std::isfinite(s))
        s = 1.0f;
    const int rows = G.num_rows() + D.num_rows();
    VTNT::Matrix<float> out(rows, G.num_cols(), 0.0f);
    VTNT::Vector<float> yOut(y.dim() + D.num_rows(), 0.0f);
    for (int r = 0; r < G.num_rows(); ++r) {
        for (int c = 0; c < G.num_cols(); ++c)
            out[r][c] = G[r][c] / s;
        yOut[r] = y[r] / s;
    }
    for (int r = 0; r < D.num_rows(); ++r)
        for (int c = 0; c < G.num_cols() && c < D.num_cols(); ++c)
            out[G.num_rows() + r][c] = D[r][c] / s;
    G = out;
    y = yOut;
}

// Runs the solver picked by m_nSolverType and filters its outcome, so that run_Reconstruction has
// a single success flag to test for bad shapes, exceptions and useless results.
bool BTOM_Core_NNLS::BTOMNNLSsolve(VTNT::Matrix<float>& G, VTNT::Vector<float>& y, VTNT::Vector<float>& x)
{
    if (G.num_rows() == 0 || (G.num_cols() == 0 && y.dim() != G.num_rows()))
        return false;
    std::unique_ptr<NNLSSolverSingleBase> solver;
    switch (m_nSolverType) {
    case 0:
        solver = std::make_unique<NNLSSolverSingleMKL>(G, y, 0, m_pStop);
        break;
    case 1:
        solver = std::make_unique<NNLSSolverSingle>(G, y, 0);
        break;
    case 2:
        solver = std::make_unique<TSNNLS::NNLSSolverSingle>(G, y, 0);
        break;
    default:
        return false; // no such solver
    }
    // Set on whichever solver was made, as not each constructor above takes the flag.
    solver->setStopFlag(m_pStop);
    bool solved = false;
    try {
        solved = solver->solve();
    } catch (...) {
        return false;
    }
    const VTNT::Vector<float> result = solver->getResult();
    if (result.dim() == 0)
        return false;
    double sum = 0.0;
    for (int i = 0; i < result.dim(); ++i) {
        if (!std::isfinite(result[i]))
            return false;
        sum += double(result[i]) * double(result[i]);
    }
    // x and m_fChi2 are replaced only after the whole result proved finite. An all-zero result is
    // still stored, although the method then returns false.
    x = result;
    m_fChi2 = solver->getChi2();
    return solved && sum != 0.0;
}

VTNT::Matrix<float> BTOM_Core_NNLS::calculateDampingMatrix(int n, float d)
{
    if (n <= 0)
        return VTNT::Matrix<float>();
    VTNT::Matrix<float> D(n, n, 0.0f);
    for (int i = 0; i < n; ++i)
        D[i][i] = d;
    return D;
}

// W gets one row per active voxel rather than per column of G, so it fits G only while the two
// agree.
void BTOM_Core_NNLS::calculateWeightMat(VTNT::Matrix<float>& G, float reduction, VTNT::Matrix<float>& W)
{
    if (G.num_rows() == 0 || G.num_cols() == 0)
        return;
    const int n = m_pVolumeGrid->getActiveVoxelList()->size();
    W = calculateDampingMatrix(n, calculateDamp(G, reduction));
}

// Computes the surface values that the final grid would produce, image by image, and writes them
// over the simulated images.
void BTOM_Core_NNLS::finalStage(std::vector<std::vector<unsigned long>>& sampled)
{
    const std::vector<IA3D::mesh::_Point> centres = m_pVolumeGrid->getActiveVoxelCenters();
    VTNT::Vector<float> x = m_pVolumeGrid->getActiveVoxelData();
    const bool onlySampled = getParameterValue(QStringLiteral("ShowOnlySampled")).toInt() != 0;
    for (size_t k = 0; k < m_pSimulated->size(); ++k) {
        std::vector<float>& simulated = (*m_pSimulated)[k];
        // Cleared first, so vertices that are not computed, and images skipped below, read 0
        // instead of older values.
        std::fill(simulated.begin(), simulated.end(), 0.0f);
        std::vector<unsigned long> vertices;
        // ShowOnlySampled limits the work to the vertices used in the fit; otherwise each vertex
        // with a positive measured value is computed.
        if (onlySampled) {
            if (k < sampled.size())
                vertices = sampled[k];
        } else if (k < m_pMeasured->size()) {
            const std::vector<float>& measured = (*m_pMeasured)[k];
            for (size_t v = 0; v < measured.size(); ++v)
                if (measured[v] > 0.0f)
                    vertices.push_back(v);
        }
        if (vertices.empty() || centres.empty())
            continue;
        VTNT::Vector<float> values(int(vertices.size()), 0.0f);
        if (!GreenFunctionCalculation::get_emission_values(values, *m_pReconInfo, k, centres, x, vertices))
            continue;
        // Results come back in the order of vertices, so each is put at its own vertex index,
        // within the bounds of both arrays.
        for (size_t i = 0; i < vertices.size() && int(i) < values.dim(); ++i)
            if (vertices[i] < simulated.size())
                simulated[vertices[i]] = values[int(i)];
    }
}

// Returns false when no grid can be made, the forward model fails, a stop is requested, or the
// first pass cannot be solved. From the second pass on, an unsolvable system ends the loop with
// the fallback grid, and the run still succeeds.
bool BTOM_Core_NNLS::run_Reconstruction(CHXSSequenceWindow* window)
{
    m_pWindow = window;
    QMetaObject::Connection connection;
    if (window && window->get3DScene())
        connection = connect(this, SIGNAL(_update3Dview()), window->get3DScene(), SLOT(refresh()));
    const auto disconnectView = [&] {
        if (connection)
            disconnect(connection);
    };

    const float startSize = float(getParameterValue(QStringLiteral("StartVsize")).toDouble());
    float muspMin = FLT_MAX;
    for (const WavelengthParams& band : m_pReconInfo->m_mapWavelengths)
        muspMin = std::min(muspMin, band.m_fMusp);
    // The band with the smallest musp sets the length: values 0.8, 1.0 and 1.25 give 1 / 0.8 =
    // 1.25.
    const float transport = 1.0f / muspMin;
    if (!m_pVolumeGrid->generateVolumeGridwithinSurface(m_pReconInfo->m_oMesh, startSize, transport, 1.0f, 1.0)) {
        postLogEntry(QStringLiteral("Cannot generate volume grid.."), 3);
        return false;
    }
    // The region: x and z from the mesh's box, y from the sampled points.
    {
        std::vector<std::pair<double, double>> box = m_vBounds;
        // Padded to three axes so that the x and z entries can be written even if fewer bounds are
        // set; the y entry is taken over unchanged.
        box.resize(3, {0.0, 0.0});
        const auto& pts = m_pReconInfo->m_oMesh.points;
        if (!pts.empty()) {
            double x0 = pts[0].x, x1 = pts[0].x, z0 = pts[0].z, z1 = pts[0].z;
            for (const auto& p : pts) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                z0 = std::min(z0, p.z);
                z1 = std::max(z1, p.z);
            }
            box[0] = {x0, x1};
            box[2] = {z0, z1};
        }
        m_pVolumeGrid->set3DROI(box);
    }
    const float dampInput = float(getParameterValue(QStringLiteral("DampReduce")).toDouble());
    float reductions[4] = {100.0f, dampInput, dampInput, dampInput};
    // One threshold per pass. Only the first three are applied, as the last pass is not
    // thresholded.
    const float thresholds[4] = {0.001f, 0.01f, 0.01f, 0.01f};
    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);

    // sampled and data are filled in one sweep, so element k of y belongs to the k-th vertex
    // counted through all images. removeLowIntensityVoxels relies on this grouping.
    std::vector<std::vector<unsigned long>> sampled;
    std::vector<float> data;
    for (const std::vector<SampledVertices>& image : *m_pSamples) {
        std::vector<unsigned long> indices;
        for (const SampledVertices& s : image) {
            indices.push_back(static_cast<unsigned long>(s.m_nVertexIndex));
            data.push_back(float(s.m_dPhotonDensity));
        }
        sampled.push_back(indices);
    }
    VTNT::Vector<float> y(int(data.size()), 0.0f);
    for (size_t i = 0; i < data.size(); ++i)
        y[int(i)] = data[i];

    // Stands for "no finished pass yet" as long as its list of active voxels is empty.
    fVolumeGrid fallback(3, 3, 3);
    float damp = 0.0f;
    for (int pass = 0; pass < 4; ++pass) {
        if (stopped()) {
            disconnectView();
            return false;
        }
        // y must stay as sampled for the next pass, since addRegularization scales and lengthens
        // the vector it is given.
        VTNT::Vector<float> yj = y.copy();
        VTNT::Matrix<float> G;
        // The stop request reaches the forward model's rows, the solve and the steps between.
        if (!GreenFunctionCalculation::BTOM_build_G(G, *m_pReconInfo, sampled, *m_pVolumeGrid, m_pStop)) {
            if (!stopped())
                postLogEntry(QStringLiteral("Forward model error!"), 3);
            disconnectView();
            return false;
        }
        if (stopped()) {
            disconnectView();
            return false;
        }
        const bool haveFallback = !fallback.getActiveVoxelList()->isEmpty();
        // Checked before damping rows are added, so only real data count: 800 voxels against 300
        // samples are refused even though damping would make the system tall enough. Refinement
        // raises the column count, which is why a later pass can end here.
        if (G.num_cols() > G.num_rows()) {
            if (!haveFallback) {
                postLogEntry(QStringLiteral("Too many initial unknown voxels!"), 3);
                disconnectView();
                return false;
            }
            *m_pVolumeGrid = fallback;
            postLogEntry(QStringLiteral("Solution adapted to coarse voxel resolution: number of data < number of "
                                        "parameter voxels"),
                         1);
            break;
        }
        VTNT::Vector<float> x(G.num_cols(), 0.0f);
        VTNT::Matrix<float> D;
        if (pass == 0)
            removeLowIntensityVoxels(G, x, sampled);
        // The L-curve needs the plain system, so it runs before addRegularization. It replaces the
        // damping derived from DampReduce in these two passes.
        if ((pass == 1 || pass == 3) && m_bLCurve) {
            const float normGjmax = calculateDamp(G, 1.0f);
            postLogEntry(QStringLiteral("BTOMNNLS iter %1    normGjmax  %2").arg(pass).arg(normGjmax), 16);
            VTNT::Matrix<double> Gd(G.num_rows(), G.num_cols(), 0.0);
            VTNT::Vector<double> yd(yj.dim(), 0.0);
            for (int r = 0; r < G.num_rows(); ++r)
                for (int c = 0; c < G.num_cols(); ++c)
                    Gd[r][c] = G[r][c];
            for (int r = 0; r < yj.dim(); ++r)
                yd[r] = yj[r];
            float svMax = 0.0f;
            damp = float(VTNT::l_curve(Gd, yd, &svMax));
            // Expresses the found damping as a reduction factor: svMax 50 and damp 0.5 give 100.
            // Without a positive damp the configured factor stays.
            if (damp > 0.0f)
                reductions[pass] = svMax / damp;
            postLogEntry(QStringLiteral("BTOMNNLS iter %1  dampReduce %2   svMax %3   damp  %4")
                             .arg(pass)
                             .arg(reductions[pass])
                             .arg(svMax)
                             .arg(damp),
                         16);
        } else if (pass == 1 || pass == 3) {
            damp = calculateDamp(G, reductions[pass]);
        }
        if (stopped()) {
            disconnectView();
            return false;
        }
        // The third pass computes no damping of its own and reuses the value from the second.
        if (pass >= 1)
            D = calculateDampingMatrix(G.num_cols(), damp);
        addRegularization(G, yj, D);

        const double start = TomoSolver::processorSeconds();
        if (!BTOMNNLSsolve(G, yj, x)) {
            postLogEntry(QStringLiteral("May not have enough memory to solve big matrix or the wrong matrix/sampled data"),
                         3);
            // A stop also makes the solve fail, so it is told apart here; otherwise a cancelled
            // run would end as a success on the fallback grid.
            if (stopped() || !haveFallback) {
                disconnectView();
                return false;
            }
            *m_pVolumeGrid = fallback;
            break;
        }
        postLogEntry(QStringLiteral("BTOMNNLS_solve_G(%1 x %2) time %3")
                         .arg(G.num_rows())
                         .arg(G.num_cols())
                         .arg(TomoSolver::processorSeconds() - start),
                     1);
        if (stopped()) {
            disconnectView();
            return false;
        }
        // x has one value per voxel that was active when G was built, so it is handed over before
        // update can change the active list.
        update3Dview(window, x);
        m_pVolumeGrid->update(0.0);
        // G already contains its damping rows here, so they count too: 500 samples plus 200
        // damping rows and 150 active voxels give 550. The minimum of 1 prevents a division by
        // zero or a negative value.
        const long freedom = std::max<long>(1, long(G.num_rows()) - long(m_pVolumeGrid->getActiveVoxelList()->size()));
        m_fChi2 = float(double(m_fChi2) / double(freedom));
        if (pass <= 2) {
            m_pVolumeGrid->update(double(thresholds[pass]));
            // Saved after thresholding but before the refinement below, so the fallback holds
            // solved values at the resolution they were solved on.
            fallback = *m_pVolumeGrid;
            m_fDampReduction = reductions[0];
        }
        // Only the first two passes refine; the last two solve without a further change of voxel
        // size.
        if (pass <= 1) {
            VolumeInterp interp(*m_pVolumeGrid, &m_pReconInfo->m_oMesh, transport);
            interp.triLinearInterp_1to27();
            m_pVolumeGrid->update(double(thresholds[pass]));
        }
    }
    if (stopped()) {
        disconnectView();
        return false;
    }
    // Reached after four passes as well as after an early break, so the simulated images match
    // whichever grid was kept.
    finalStage(sampled);
    disconnectView();
    return true;
}
