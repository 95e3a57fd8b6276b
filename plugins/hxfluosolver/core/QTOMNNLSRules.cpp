/*
 * Provides the solver's arithmetic as free functions that keep no state: all input comes by
 * argument, and results go back by value or into the caller's arrays. The list from
 * qtomMakeEnsembleList tells qtomSetupEnsembleProblem which rows to cut. A caller weights those
 * rows, if at all, before qtomCalculateDamp, because its strength and column weights come from the
 * column norms. They feed one of the two damping matrices, with which qtomSolveDamped then solves.
 */
#include "QTOMNNLSRules.h"

#include "hxnnls/dense/NNLSSolver.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Keeps the skip below N, so a non-zero skip gives at least two ensembles to compare. N = 8 with
// skip 3 gives ⌈8 / 3⌉ = 3 ensembles; N = 24 with skip 2 uses 5 instead and gives ⌈4.8⌉ = 5. A
// negative skip wraps to a huge unsigned value and is cut to N − 1 first.
QTOMEnsembleCount qtomEnsembleCount(uint64_t nImages, int64_t nExcSkip)
{
    QTOMEnsembleCount c;
    uint64_t s = uint64_t(nExcSkip);
    if (s >= nImages)
        s = nImages == 0 ? 0 : nImages - 1;
    if (nImages >= 20 && s != 0)
        s = 5;
    c.skip = s;
    c.ensembles = s == 0 ? 0 : uint64_t(std::ceil(float(nImages) / float(s)));
    return c;
}

void qtomMakeEnsembleList(const std::vector<std::vector<uint64_t>>& sampled, uint64_t nImages, uint64_t nSkip,
                          VTNT::Matrix<uint64_t>& list, uint64_t nEnsembles, VTNT::Vector<uint64_t>& totals)
{
    for (int r = 0; r < list.num_rows(); ++r)
        for (int c = 0; c < list.num_cols(); ++c)
            list[r][c] = 1;
    for (uint64_t k = 0; k <= nEnsembles && k < uint64_t(list.num_rows()); ++k) {
        const uint64_t nOut = k == nEnsembles ? 0 : nSkip;
        for (uint64_t j = 0; j < nOut; ++j) {
            uint64_t m = k + j * nEnsembles;
            // With N = 8, s = 3 and E = 3, ensemble 2 leaves out images 2, 5 and 8, the last
            // wrapping to 0. One subtraction is enough, because s · E stays below N + s and so
            // below 2N.
            if (m >= nImages)
                m -= nImages;
            if (m < uint64_t(list.num_cols()))
                list[int(k)][int(m)] = 0;
        }
    }
    // Adds to the totals without clearing them, so the caller must pass zeros.
    for (uint64_t k = 0; k <= nEnsembles && k < uint64_t(list.num_rows()) && k < uint64_t(totals.dim()); ++k)
        for (uint64_t i = 0; i < nImages && i < sampled.size(); ++i)
            if (list[int(k)][int(i)] == 1)
                totals[int(k)] += sampled[i].size();
}

bool qtomSetupEnsembleProblem(uint64_t nImages, uint64_t k, const VTNT::Matrix<uint64_t>& list,
                              const std::vector<std::vector<uint64_t>>& sampled, VTNT::Vector<float>& b,
                              VTNT::Matrix<float>& G, VTNT::Vector<float>& w, bool bApplyWeight, VTNT::Vector<float>& bk,
                              VTNT::Matrix<float>& Gk, VTNT::Vector<float>& wk)
{
    const uint64_t nRows = uint64_t(G.num_rows());
    std::vector<char> selected(nRows, 0);
    // G's rows lie image after image in the order of the sample lists, and p is the first row of
    // image i. Lists of 3, 2 and 4 samples with image 1 left out select rows 0–2 and 5–8; p must
    // advance over image 1 too.
    uint64_t p = 0;
    for (uint64_t i = 0; i < nImages && i < sampled.size(); ++i) {
        const uint64_t n = sampled[i].size();
        if (list[int(k)][int(i)] == 1)
            for (uint64_t t = p; t < p + n && t < nRows; ++t)
                selected[t] = 1;
        p += n;
    }
    if (p != nRows) {
        postLogEntry(QStringLiteral("Alternating source selection error.."), 3);
        return false;
    }
    int r = 0;
    for (uint64_t t = 0; t < nRows; ++t) {
        if (!selected[t])
            continue;
        if (r >= Gk.num_rows() || Gk.num_cols() != G.num_cols() || r >= bk.dim())
            break;
        bk[r] = b[int(t)];
        if (bApplyWeight && r < wk.dim() && int(t) < w.dim())
            wk[r] = w[int(t)];
        std::copy(G[int(t)], G[int(t)] + G.num_cols(), Gk[r]);
        ++r;
    }
    return true;
}

VTNT::Volume<float> qtomVolumeOfSolution(fVolumeGrid& grid, int X, int Y, int Z, const VTNT::Vector<float>& x)
{
    VTNT::Volume<float> volume(X, Y, Z);
    int m = 0;
    for (const VoxelIndex& v : *grid.getActiveVoxelList()) {
        if (m >= x.dim())
            break;
        if (int(v.i) < X && int(v.j) < Y && int(v.k) < Z)
            volume[int(v.k)][int(v.i)][int(v.j)] = x[m];
        // Voxels outside the box are counted as well, since x is indexed by position in the active
        // list.
        ++m;
    }
    return volume;
}

void qtomApplyWeight(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Vector<float>& w)
{
    for (int i = 0; i < G.num_rows() && i < b.dim() && i < w.dim(); ++i) {
        float* row = G[i];
        for (int j = 0; j < G.num_cols(); ++j)
            row[j] *= w[i];
        b[i] *= w[i];
    }
}

float qtomCalculateDamp(VTNT::Matrix<float>& G, VTNT::Vector<float>& dampVect, float reduce)
{
    const int V = G.num_cols();
    dampVect = VTNT::Vector<float>(V, 0.0f);
    if (V == 0 || G.num_rows() == 0)
        return 0.0f;
    float fMin = std::sqrt(G[0][0]);
    float fMax = fMin;
    std::vector<double> sums(size_t(V), 0.0);
    for (int i = 0; i < G.num_rows(); ++i) {
        const float* row = G[i];
        for (int c = 0; c < V; ++c) {
            const float sq = row[c] * row[c];
            sums[size_t(c)] += double(sq);
        }
    }
    // Norms of 2, 4 and 8 with √G[0][0] between them and a reduce of 100 give damp = 0.08 and
    // weights 1, 0.5 and 0.25. A zero column makes its own weight ∞ · 0 = NaN, which
    // qtomDampWeightsUsable detects.
    for (int c = 0; c < V; ++c) {
        const float n = float(std::sqrt(sums[size_t(c)]));
        dampVect[c] = 1.0f / n;
        fMin = std::min(fMin, n);
        fMax = std::max(fMax, n);
    }
    const float damp = fMax / reduce;
    for (int c = 0; c < V; ++c)
        dampVect[c] *= fMin;
    return damp;
}

bool qtomDampWeightsUsable(const VTNT::Vector<float>& dampVect)
{
    // The negated comparison makes NaN fail too.
    for (int i = 0; i < dampVect.dim(); ++i)
        if (!(dampVect[i] > 0.0f) || !std::isfinite(dampVect[i]))
            return false;
    return true;
}

VTNT::Matrix<float> qtomDampingMatrix(const VTNT::Vector<float>& dampVect, float damp)
{
    const int V = dampVect.dim();
    VTNT::Matrix<float> R(V, V, 0.0f);
    for (int i = 0; i < V; ++i)
        R[i][i] = dampVect[i] * damp;
    return R;
}

VTNT::Vector<float> qtomCorrelationOfVoxels(fVolumeGrid& grid, VTNT::Volume<float>& volume, int n, double limit)
{
    VTNT::Vector<float> corr(n, 0.0f);
    const std::vector<IA3D::mesh::_Point> centres = grid.getActiveVoxelCenters();
    const QList<VoxelIndex>& list = *grid.getActiveVoxelList();
    // Entry m of the centres and of the list is taken as the same voxel. A voxel outside the
    // volume keeps 0 and so counts as poorly correlated.
    for (int m = 0; m < n && m < list.size() && size_t(m) < centres.size(); ++m) {
        const VoxelIndex& v = list.at(m);
        if (centres[size_t(m)].z <= limit) {
            if (int(v.k) < volume.dim3() && int(v.i) < volume.dim1() && int(v.j) < volume.dim2())
                corr[m] = volume[int(v.k)][int(v.i)][int(v.j)];
        } else {
            corr[m] = 1.0f;
        }
    }
    return corr;
}

VTNT::Matrix<float> qtomCorrDampMatrix(fVolumeGrid& grid, const VTNT::Vector<float>& corr,
                                       const VTNT::Vector<float>& dampVect, float damp, float thresh, float damp1st)
{
    const float L = damp1st * damp;
    const std::vector<IA3D::mesh::_Point> centres = grid.getActiveVoxelCenters();
    const int V = int(centres.size());
    VTNT::Matrix<float> R(V, V, 0.0f);
    if (corr.dim() != V || dampVect.dim() < V) {
        postLogEntry(QStringLiteral("Corr vector size != voxel size"), 3);
        return R;
    }
    // Face neighbours are 1 g apart and edge neighbours 1.414 g, both within 1.556 g; corner
    // neighbours at 1.732 g fall outside. The X grid size is used for all three axes.
    const double bound = (grid.getXGridsize() * std::sqrt(2.0)) * 1.1;
    for (int i = 0; i < V; ++i) {
        if (corr[i] >= thresh) {
            R[i][i] = damp * dampVect[i];
            continue;
        }
        for (int j = 0; j < V; ++j) {
            if (j == i || corr[j] >= thresh)
                continue;
            const double dx = centres[size_t(i)].x - centres[size_t(j)].x;
            const double dy = centres[size_t(i)].y - centres[size_t(j)].y;
            const double dz = centres[size_t(i)].z - centres[size_t(j)].z;
            // A weak voxel with two weak neighbours ends with 2L on the diagonal and −L for each
            // of them. The row sums to zero, so it penalises the difference to the neighbours and
            // not the value itself. Without a weak neighbour the row stays zero.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) <= bound) {
                R[i][i] += L;
                R[i][j] = -L;
            }
        }
    }
    return R;
}

namespace {

// G's largest element, by which qtomAddRegularization divides the stacked system (1 when none is
// positive); false when that leaves the system unchanged (empty or mismatched).
bool regularizationScale(const VTNT::Matrix<float>& G, const VTNT::Vector<float>& b, const VTNT::Matrix<float>& RegMat,
                         float& M)
{
    const int nG = G.num_rows();
    const int V = G.num_cols();
    if (nG == 0 || (V == 0 && b.dim() != nG) || RegMat.num_rows() == 0 || RegMat.num_rows() != RegMat.num_cols()
        || RegMat.num_cols() != V || b.dim() < nG)
        return false;
    M = -std::numeric_limits<float>::max();
    for (int i = 0; i < nG; ++i)
        for (int j = 0; j < V; ++j)
            M = std::max(M, G[i][j]);
    // Dividing by a zero maximum would give infinities, and by a negative one would flip the signs
    // of the system.
    if (!(M > 0.0f))
        M = 1.0f;
    return true;
}

// x from the solver's \a result (zero-padded to the columns of G): false for the zero solution.
bool acceptSolution(const VTNT::Vector<float>& result, int nColumns, VTNT::Vector<float>& x)
{
    if (result.dim() == 0)
        return false;
    x = VTNT::Vector<float>(nColumns, 0.0f);
    double norm = 0.0;
    for (int i = 0; i < x.dim() && i < result.dim(); ++i) {
        x[i] = result[i];
        norm += double(result[i]) * double(result[i]);
    }
    return norm != 0.0;
}

} // namespace

void qtomAddRegularization(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Matrix<float>& RegMat)
{
    float M = 1.0f;
    if (!regularizationScale(G, b, RegMat, M))
        return;
    const int nG = G.num_rows();
    const int V = G.num_cols();
    const int nR = RegMat.num_rows();
    // Dividing both sides by M keeps the minimising x and scales the squared residual by 1 / M². A
    // G of 100 rows and 20 columns becomes a system of 120 rows, the last 20 with 0 on the right.
    VTNT::Matrix<float> A(nG + nR, V, 0.0f);
    VTNT::Vector<float> d(b.dim() + nR, 0.0f);
    for (int i = 0; i < nG; ++i) {
        for (int j = 0; j < V; ++j)
            A[i][j] = G[i][j] / M;
        d[i] = b[i] / M;
    }
    for (int i = 0; i < nR; ++i)
        for (int j = 0; j < V; ++j)
            A[nG + i][j] = RegMat[i][j] / M;
    G = A;
    b = d;
}

bool qtomSolve(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, VTNT::Vector<float>& x, float& chi2)
{
    if (G.num_rows() == 0 || (G.num_cols() == 0 && b.dim() != G.num_rows()))
        return false;
    NNLSSolverSingle oSolver(G, b, false);
    try {
        if (!oSolver.solve())
            return false;
    } catch (...) {
        return false;
    }
    const VTNT::Vector<float> result = oSolver.getResult();
    if (result.dim() == 0)
        return false;
    // Set before the zero solution is refused, so chi2 can change although the function returns
    // false.
    chi2 = oSolver.getChi2();
    return acceptSolution(result, G.num_cols(), x);
}

bool qtomSolveDamped(VTNT::Matrix<float>& G, VTNT::Vector<float>& b, const VTNT::Matrix<float>& RegMat,
                     VTNT::Vector<float>& x, float& chi2, int& nRows)
{
    float M = 1.0f;
    if (!regularizationScale(G, b, RegMat, M)) {
        nRows = G.num_rows();
        return qtomSolve(G, b, x, chi2);
    }
    nRows = G.num_rows() + RegMat.num_rows();
    // A right-hand side longer than G's rows gives a stacked system that the solver refuses.
    if (b.dim() != G.num_rows())
        return false;
    VTNT::Vector<float> result;
    // Collected locally, so that a failed solve leaves the caller's chi2 as it was.
    float fChi2 = 0.0f;
    try {
        if (!solveDampedNnls(G, b, RegMat, M, result, fChi2))
            return false;
    } catch (...) {
        return false;
    }
    if (result.dim() == 0)
        return false;
    chi2 = fChi2;
    return acceptSolution(result, G.num_cols(), x);
}

float qtomAutomaticDampReduction(float fMua, float fMusp)
{
    // A larger reduction means weaker damping. μa = 0.05 with μs′ = 1 gives √0.1575 ≈ 0.40 and so
    // 30; μa = 0.02 gives √0.0612 ≈ 0.25 and so 10000.
    const double mueff = std::sqrt(3.0 * double(fMua) * double(fMua + fMusp));
    return mueff >= 0.3 ? 30.0f : 10000.0f;
}

float qtomReducedChi2(float chi2, uint64_t nRows, uint64_t nSources)
{
    // Signed, because 10 rows with 15 sources must give −5, which the maximum lifts to 1; an
    // unsigned difference would wrap to a huge divisor.
    const int64_t dof = int64_t(nRows) - int64_t(nSources);
    return chi2 / float(std::max<int64_t>(1, dof));
}
