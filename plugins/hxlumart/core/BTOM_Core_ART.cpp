/*
 * Reconstructs a non-negative source strength per grid voxel from sampled surface densities and
 * then predicts the surface values those sources give. run_Reconstruction drives the sequence:
 * build the voxel grid, flatten the samples, build the matrix G, solve G x = y by row-by-row
 * sweeps, then evaluate the result at surface vertices. The solver pairs row i of G with y[i] and
 * w[i], so the sample order used for flattening must match the offsets computed in getAccessOrder.
 * Settings are read by name from the shared parameter map, and a stop request is checked between
 * the long steps and between sweeps.
 */
#include "core/BTOM_Core_ART.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxrecon3d/model/GreenFunctionCalculation.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "tomosolver/SolverRun.h"
#include "tomosolver/TomoParameters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ctime>

// The parameter map is held by pointer, so it must outlive this object, and a value changed in it
// is seen at the next lookup.
BTOM_Core_ART::BTOM_Core_ART(Recon3DInfo& info, std::vector<std::vector<float>>& simulated,
                             std::vector<std::vector<float>>& measured, QMap<QString, ReconGUIParameter>* parameters,
                             std::vector<std::vector<SampledVertices>>& samples)
    : Micro_ART(info, simulated, measured, samples), m_pParameters(parameters)
{
}

BTOM_Core_ART::~BTOM_Core_ART() = default;

QString BTOM_Core_ART::getParameterValue(const QString& name)
{
    return TomoSolver::parameterValue(m_pParameters, name, QStringLiteral("BTOMART"));
}

// Grows a range evenly about its centre until it is at least `least` wide. With least 20, (2, 10)
// has width 8 and moves 6 at each end to (-4, 16), while an empty (0, 0) becomes (-10, 10). A
// range already wide enough comes back unchanged because W equals width.
std::pair<double, double> BTOM_Core_ART::widened(std::pair<double, double> range, double least)
{
    const double width = range.second - range.first;
    const double W = std::max(width, least);
    range.first -= (W - width) / 2.0;
    range.second += (W - width) / 2.0;
    return range;
}

// Builds the row visiting order by taking one sample from each image in turn, so neighbouring
// steps use different images. Two images of three samples have offsets 0 and 3 and give 0, 3, 1,
// 4, 2, 5.
VTNT::Vector<long> BTOM_Core_ART::getAccessOrder()
{
    std::vector<size_t> counts, offsets;
    size_t total = 0, longest = 0;
    for (const auto& image : *m_pSamples) {
        offsets.push_back(total);
        counts.push_back(image.size());
        total += image.size();
        longest = std::max(longest, image.size());
    }
    VTNT::Vector<long> order(int(total), 0L);
    int filled = 0;
    for (size_t j = 0; j < longest; ++j)
        for (size_t i = 0; i < counts.size(); ++i) {
            if (j >= counts[i])
                break;
            order[filled++] = long(offsets[i] + j);
        }
    return order;
}

// Solves for x in sweeps over the rows of G. Early sweeps add a multiple of the row to the
// estimate; from sweep RARTIteration on, corrections are scaled by the current estimate and weak
// columns are dropped. Empty input returns zeros, one per column.
VTNT::Vector<float> BTOM_Core_ART::run_Micro_ART(VTNT::Matrix<float>& G, VTNT::Vector<float>& y, VTNT::Vector<float>& w,
                                                 VTNT::Vector<long>& order)
{
    // Both thresholds are entered as percentages, so 5 becomes 0.05 here.
    const float e = getParameterValue(QStringLiteral("EqualityThreshold")).toFloat() / 100.0f;
    const bool inequality = getParameterValue(QStringLiteral("UseInequality")).toInt() != 0;
    const int total = std::max(0, getParameterValue(QStringLiteral("TotalIteration")).toInt());
    const long rart = getParameterValue(QStringLiteral("RARTIteration")).toInt();
    const float cutoff = float(getParameterValue(QStringLiteral("CutoffThreshold")).toDouble()) / 100.0f;
    const double start = TomoSolver::processorSeconds();
    const int m = G.num_rows();
    const int n = G.num_cols();
    VTNT::Vector<float> x(n, 0.0f);
    if (m == 0 || n == 0 || order.dim() == 0)
        return x;
    // G does not change during the solve, so the squared row norms are computed once. A norm of
    // zero marks a row that additive steps must skip, since they divide by it.
    std::vector<float> rowNorm2(static_cast<size_t>(m), 0.0f);
    for (int i = 0; i < m; ++i) {
        float s = 0.0f;
        for (int c = 0; c < n; ++c)
            s += G[i][c] * G[i][c];
        rowNorm2[size_t(i)] = s;
    }
    // Start: the projection of 0 onto the first visited row with a norm.
    for (int p = 0; p < order.dim(); ++p) {
        const long r0 = order[p];
        if (r0 >= 0 && r0 < m && rowNorm2[size_t(r0)] > 0.0f) {
            // Gives the smallest x that satisfies this one row. For row (1, 2) and y = 10 the
            // squared norm is 5, so x = (2, 4) and the row predicts 2 + 8 = 10.
            for (int c = 0; c < n; ++c)
                x[c] = G[int(r0)][c] * y[int(r0)] / rowNorm2[size_t(r0)];
            break;
        }
    }
    // Maps a compact index q to a column of G. It starts with all columns and shrinks only after
    // multiplicative sweeps.
    std::vector<int> active(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        active[size_t(c)] = c;
    // A negative count of additive sweeps compares as a huge unsigned one: every sweep additive.
    const auto additive = [rart](int k) { return rart < 0 || long(k) < rart; };
    for (int k = 0; k < total; ++k) {
        // Stopping here leaves x as the last finished sweep left it, never half updated.
        if (stopped())
            break;
        const size_t na = active.size();
        std::vector<float> u(na), z(na, 0.0f), a(na), v(na);
        for (size_t q = 0; q < na; ++q)
            u[q] = x[active[q]];
        double chi2 = 0.0;
        for (int p = 0; p < m && p < order.dim(); ++p) {
            const long li = order[p];
            if (li < 0 || li >= m)
                continue;
            const int i = int(li);
            // r is the row's prediction before its own correction, and chi2 below is built from
            // this same value.
            float r = 0.0f;
            for (size_t q = 0; q < na; ++q) {
                a[q] = G[i][active[q]];
                r += a[q] * u[q];
            }
            bool clamp = false;
            const float yi = y[i];
            if (inequality && additive(k)) {
                clamp = true;
                // Rows weighted below the threshold leave the estimate alone in additive
                // inequality sweeps.
                if (rowNorm2[size_t(i)] > 0.0f && w[i] >= e)
                    for (size_t q = 0; q < na; ++q)
                        u[q] += a[q] * (yi - r) / rowNorm2[size_t(i)];
            } else if (inequality) {
                // A row with weight at or below e acts as a bound: it is corrected only when its
                // prediction falls outside 0 to yi. Halving C doubles the step, which reflects the
                // prediction about yi instead of landing on it: with yi = 4 and r = 6 the row then
                // predicts 2, before negatives are handled.
                if (w[i] > e || r > yi || r < 0.0f) {
                    float C = 0.0f;
                    for (size_t q = 0; q < na; ++q) {
                        v[q] = u[q] * a[q];
                        C += a[q] * v[q];
                    }
                    if (w[i] <= e)
                        C /= 2.0f;
                    if (std::fabs(C) > 0.0f)
                        for (size_t q = 0; q < na; ++q)
                            u[q] += v[q] * (yi - r) / C;
                }
            } else if (additive(k)) {
                if (rowNorm2[size_t(i)] > 0.0f)
                    for (size_t q = 0; q < na; ++q)
                        u[q] += a[q] * (yi - r) / rowNorm2[size_t(i)];
            } else {
                // The step is proportional to u, so an entry at zero stays there. With a = (1, 1),
                // u = (1, 3) and yi = 8, r and C are both 4 and u becomes (2, 6); the additive
                // step would give (3, 5). C is zero when no active entry contributes, and the row
                // is then skipped.
                float C = 0.0f;
                for (size_t q = 0; q < na; ++q) {
                    v[q] = u[q] * a[q];
                    C += a[q] * v[q];
                }
                if (std::fabs(C) > 0.0f)
                    for (size_t q = 0; q < na; ++q)
                        u[q] += v[q] * (yi - r) / C;
            }
            // Negatives are removed after each row, so the next row starts from a non-negative
            // estimate. Additive inequality sweeps cut them to zero; the other modes flip the
            // sign.
            for (size_t q = 0; q < na; ++q)
                if (u[q] < 0.0f)
                    u[q] = clamp ? 0.0f : std::fabs(u[q]);
            const float rel = (yi - r) / yi;
            chi2 += double(rel) * double(rel);
            // z sums the estimate after each row, so the cutoff judges a column by the whole sweep
            // and not just its last row.
            for (size_t q = 0; q < na; ++q)
                z[q] += u[q];
        }
        if (additive(k)) {
            for (size_t q = 0; q < na; ++q)
                x[active[q]] = u[q];
        } else {
            float largest = 0.0f;
            for (const float value : z)
                largest = std::max(largest, value);
            // The cutoff is relative to the largest sum, so z needs no averaging. With a largest
            // sum of 50 and a CutoffThreshold of 10, columns below 5 are dropped.
            const float t = largest * cutoff;
            x = VTNT::Vector<float>(n, 0.0f);
            for (size_t q = 0; q < na; ++q)
                if (z[q] >= t)
                    x[active[q]] = u[q];
            // x is written only through active, so a column dropped here stays zero for the rest
            // of the solve.
            active.clear();
            for (int c = 0; c < n; ++c)
                if (x[c] > 0.0f)
                    active.push_back(c);
        }
        postLogEntry(QStringLiteral("ART: iter %1, chi2 = %2").arg(k).arg(chi2), 16);
        // The grid always takes x; the window, when there is one, shows it.
        update3Dview(m_pWindow, x);
    }
    postLogEntry(QStringLiteral("ART: core running time = %1").arg(TomoSolver::processorSeconds() - start), 16);
    return x;
}

// Returns true only when the whole sequence has run. On a stop during the solve, the partial x is
// discarded and the simulated values are left untouched.
bool BTOM_Core_ART::run_Reconstruction(CHXSSequenceWindow* window)
{
    double watch = TomoSolver::processorSeconds();
    m_pWindow = window;
    QMetaObject::Connection connection;
    if (window && window->get3DScene())
        connection = connect(this, SIGNAL(_update3Dview()), window->get3DScene(), SLOT(refresh()));
    // Without a window or scene the handle stays unconnected and tests false, so this can be
    // called in either case.
    const auto disconnectView = [&connection] {
        if (connection)
            disconnect(connection);
    };
    // Works on a copy, so m_vBounds keeps its values. The resize guarantees three axes, missing
    // ones being (0, 0); only the first two are widened.
    std::vector<std::pair<double, double>> ranges = m_vBounds;
    ranges.resize(3, {0.0, 0.0});
    ranges[0] = widened(ranges[0], 20.0);
    ranges[1] = widened(ranges[1], 20.0);
    float muspMin = FLT_MAX;
    for (const WavelengthParams& band : m_pReconInfo->m_mapWavelengths)
        muspMin = std::min(muspMin, band.m_fMusp);
    // The smallest m_fMusp gives the longest length: values of 0.8 and 1.0 yield 1.25.
    const float transport = 1.0f / muspMin;
    if (!m_pVolumeGrid->generateVolumeGridwithinRange(ranges, m_pReconInfo->m_oMesh, 1.0f, transport, 0.0f, 1.0)) {
        postLogEntry(QStringLiteral("Cannot generate volume grid.."), 3);
        return false;
    }
    postLogEntry(QStringLiteral("generateVolumeGrid time: %1").arg(TomoSolver::processorSeconds() - watch), 1);
    // A stop request ends the run before the forward model, the longest step before the sweeps.
    if (stopped()) {
        disconnectView();
        return false;
    }
    watch = TomoSolver::processorSeconds();
    // These three are filled in one pass, image by image, so sample j of an image sits at that
    // image's offset plus j in the flat vectors.
    std::vector<std::vector<unsigned long>> sampled;
    std::vector<float> densities, normalised;
    for (const auto& image : *m_pSamples) {
        std::vector<unsigned long> indices;
        for (const SampledVertices& s : image) {
            indices.push_back(static_cast<unsigned long>(s.m_nVertexIndex));
            densities.push_back(float(s.m_dPhotonDensity));
            normalised.push_back(float(s.m_dNormalizedDensity));
        }
        sampled.push_back(indices);
    }
    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
    VTNT::Matrix<float> G;
    if (!GreenFunctionCalculation::BTOM_build_G(G, *m_pReconInfo, sampled, *m_pVolumeGrid)) {
        postLogEntry(QStringLiteral("Forward model error!"), 3);
        disconnectView();
        return false;
    }
    postLogEntry(QStringLiteral("BTOM_build_G(%1 x %2) time: %3").arg(G.num_rows()).arg(G.num_cols()).arg(TomoSolver::processorSeconds() - watch), 1);
    VTNT::Vector<float> y(int(densities.size()), 0.0f), w(int(normalised.size()), 0.0f);
    for (size_t i = 0; i < densities.size(); ++i) {
        y[int(i)] = densities[i];
        w[int(i)] = normalised[i];
    }
    // Shows a uniform grid of ones until the first sweep replaces it.
    update3Dview(window, VTNT::Vector<float>(G.num_cols(), 1.0f));
    watch = TomoSolver::processorSeconds();
    VTNT::Vector<long> order = getAccessOrder();
    VTNT::Vector<float> x = run_Micro_ART(G, y, w, order);
    postLogEntry(QStringLiteral("run_BTOM_Core_ART time: %1").arg(TomoSolver::processorSeconds() - watch), 1);
    watch = TomoSolver::processorSeconds();
    if (stopped()) {
        disconnectView();
        return false;
    }
    // Without sweeps the grid holds the starting projection.
    update3Dview(nullptr, x);
    const std::vector<IA3D::mesh::_Point> centres = m_pVolumeGrid->getActiveVoxelCenters();
    std::vector<IA3D::mesh::_Point> points;
    std::vector<float> values;
    // x and the voxel centres share an index. Only positive strengths are kept, so points and
    // values stay parallel and zero voxels cost nothing in the evaluation.
    for (int i = 0; i < x.dim() && size_t(i) < centres.size(); ++i)
        if (x[i] > 0.0f) {
            points.push_back(centres[size_t(i)]);
            values.push_back(x[i]);
        }
    VTNT::Vector<float> strengths(int(values.size()), 0.0f);
    for (size_t i = 0; i < values.size(); ++i)
        strengths[int(i)] = values[i];
    const bool onlySampled = getParameterValue(QStringLiteral("ShowOnlySampled")).toInt() != 0;
    for (size_t k = 0; k < m_pSamples->size() && k < m_pSimulated->size(); ++k) {
        std::vector<float>& simulated = (*m_pSimulated)[k];
        // Clearing first means that vertices not evaluated below read zero, as does a whole image
        // that is skipped.
        std::fill(simulated.begin(), simulated.end(), 0.0f);
        std::vector<unsigned long> vertices;
        // Evaluates either the sampled vertices or those with a positive measured value.
        if (onlySampled)
            vertices = sampled[k];
        else if (k < m_pMeasured->size())
            for (size_t v = 0; v < (*m_pMeasured)[k].size(); ++v)
                if ((*m_pMeasured)[k][v] > 0.0f)
                    vertices.push_back(v);
        if (vertices.empty() || points.empty())
            continue;
        VTNT::Vector<float> out(int(vertices.size()), 0.0f);
        if (!GreenFunctionCalculation::get_emission_values(out, *m_pReconInfo, k, points, strengths, vertices))
            continue;
        // Results come back in the order of vertices, so each is written to its own vertex index,
        // and indices beyond the simulated array are ignored.
        for (size_t i = 0; i < vertices.size() && int(i) < out.dim(); ++i)
            if (vertices[i] < simulated.size())
                simulated[vertices[i]] = out[int(i)];
    }
    m_pVolumeGrid->update(0.0);
    postLogEntry(QStringLiteral("BTOM_G_Eval time: %1").arg(TomoSolver::processorSeconds() - watch), 1);
    disconnectView();
    return true;
}
