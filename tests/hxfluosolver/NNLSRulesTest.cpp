// The ensemble, weighting, damping and regularisation rules of the fluorescence NNLS core, from
// tables of small systems.

#include "core/QTOMNNLSRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>

namespace {

// Vertex numbers run on from image to image, so no two samples share one: counts {2, 0, 2} give
// {0, 1}, {} and {2, 3}. A zero count still adds an empty list, which keeps the list index equal
// to the image index.
std::vector<std::vector<uint64_t>> lists(const std::vector<int>& counts)
{
    std::vector<std::vector<uint64_t>> out;
    uint64_t v = 0;
    for (int n : counts) {
        out.emplace_back();
        for (int i = 0; i < n; ++i)
            out.back().push_back(v++);
    }
    return out;
}

// Rows of the list are ensembles and columns are images; a 0 marks an image as left out and any
// other value as kept. The set drops the order, so a cyclic wrap such as 2, 6, 0 compares equal to
// {0, 2, 6}.
std::set<int> leftOut(const VTNT::Matrix<uint64_t>& list, int k)
{
    std::set<int> out;
    for (int i = 0; i < list.num_cols(); ++i)
        if (list[k][i] == 0)
            out.insert(i);
    return out;
}

/// A grid of nx × ny × nz active unit voxels, every value 1.
fVolumeGrid unitGrid(unsigned long nx, unsigned long ny, unsigned long nz)
{
    fVolumeGrid grid(nx, ny, nz);
    for (auto& plane : grid.values)
        for (auto& row : plane)
            for (double& v : row)
                v = 1.0;
    // The values are written straight into the grid, so the maximum is set by hand before update()
    // is called with the threshold 0. The tests index by voxel and need every voxel to come out
    // active.
    grid.maxValue = 1.0;
    grid.update(0.0);
    return grid;
}

} // namespace

TEST(QTOMEnsembles, Count_Table)
{
    struct Case {
        uint64_t n;
        int64_t skip;
        uint64_t s;
        uint64_t e;
    };
    // Wherever the resulting skip s is not 0, e is n / s rounded up: 10 / 3 gives 4, 19 / 18 gives
    // 2. A request of n or more comes down to n − 1, and −1 ends there too; a single image or a
    // request of 0 gives no ensembles. The rows with 20 and 25 images both end at 5, whether 12 or
    // 2 was asked for.
    const Case cases[] = {
        {10, 3, 3, 4}, {20, 12, 5, 4}, {7, 1, 1, 7}, {10, 1, 1, 10}, {25, 2, 5, 5}, {5, 9, 4, 2},
        {5, 5, 4, 2},  {1, 1, 0, 0},   {10, 0, 0, 0}, {19, 25, 18, 2}, {5, -1, 4, 2},
    };
    for (const Case& c : cases) {
        const QTOMEnsembleCount r = qtomEnsembleCount(c.n, c.skip);
        EXPECT_EQ(r.skip, c.s) << c.n << "/" << c.skip;
        EXPECT_EQ(r.ensembles, c.e) << c.n << "/" << c.skip;
    }
}

TEST(QTOMEnsembles, MakeList_LeaveOutsCyclicAndTotals)
{
    const auto sampled = lists({3, 1, 4, 1, 5, 9, 2, 6, 5, 3});
    const QTOMEnsembleCount c = qtomEnsembleCount(10, 3);
    // One row more than there are ensembles: the last row stands for the full set with no image
    // left out. The fill of 7 means that a 0 found later was written by the call.
    VTNT::Matrix<uint64_t> list(int(c.ensembles + 1), 10, uint64_t(7));
    VTNT::Vector<uint64_t> totals(int(c.ensembles + 1), uint64_t(0));
    qtomMakeEnsembleList(sampled, 10, c.skip, list, c.ensembles, totals);
    // Ensemble k starts at image k and steps by the number of ensembles, 4, until 3 images are
    // out. Ensemble 2 takes 2, 6 and 10, which wraps to 0. As 4 × 3 = 12 exceeds the 10 images,
    // images 0 and 1 are left out twice.
    EXPECT_EQ(leftOut(list, 0), (std::set<int>{0, 4, 8}));
    EXPECT_EQ(leftOut(list, 1), (std::set<int>{1, 5, 9}));
    EXPECT_EQ(leftOut(list, 2), (std::set<int>{2, 6, 0}));
    EXPECT_EQ(leftOut(list, 3), (std::set<int>{3, 7, 1}));
    EXPECT_TRUE(leftOut(list, 4).empty());
    EXPECT_EQ(totals[4], 39u);
    // Images 0, 4 and 8 hold 3, 5 and 5 samples, so 26 of the 39 remain.
    EXPECT_EQ(totals[0], 39u - 3 - 5 - 5);

    // Twenty images with "ExcSkip" 12: five out per ensemble, each image out exactly once.
    const auto twenty = lists(std::vector<int>(20, 2));
    const QTOMEnsembleCount c20 = qtomEnsembleCount(20, 12);
    VTNT::Matrix<uint64_t> list20(int(c20.ensembles + 1), 20, uint64_t(1));
    VTNT::Vector<uint64_t> totals20(int(c20.ensembles + 1), uint64_t(0));
    qtomMakeEnsembleList(twenty, 20, c20.skip, list20, c20.ensembles, totals20);
    std::vector<int> outCount(20, 0);
    for (int k = 0; k < int(c20.ensembles); ++k)
        for (int i : leftOut(list20, k))
            ++outCount[size_t(i)];
    // Four ensembles of five make exactly 20, so the cyclic step never wraps and no image repeats.
    for (int n : outCount)
        EXPECT_EQ(n, 1);

    // Leave-one-out for seven images with "ExcSkip" 1.
    const auto seven = lists(std::vector<int>(7, 1));
    VTNT::Matrix<uint64_t> list7(8, 7, uint64_t(1));
    VTNT::Vector<uint64_t> totals7(8, uint64_t(0));
    qtomMakeEnsembleList(seven, 7, 1, list7, 7, totals7);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(leftOut(list7, k), (std::set<int>{k}));
}

TEST(QTOMEnsembles, SetupProblem_RowsOfTheEnsembleWeightsOnlyWhenApplied)
{
    // Three images of 2, 0 and 2 samples; ensemble 0 leaves image 0 out.
    const auto sampled = lists({2, 0, 2});
    VTNT::Matrix<uint64_t> list(2, 3, uint64_t(1));
    list[0][0] = 0;
    VTNT::Matrix<float> G(4, 2, 0.0f);
    VTNT::Vector<float> b(4, 0.0f), w(4, 0.0f);
    // Each value names its row: G holds r + 1 and 10 (r + 1), b holds 100 + r. Rows follow the
    // samples in image order, so image 0 owns rows 0 and 1 and image 2 owns rows 2 and 3; with
    // image 0 out, the ensemble must start with row 2, hence 3 and 102 below.
    for (int r = 0; r < 4; ++r) {
        G[r][0] = float(r + 1);
        G[r][1] = float(10 * (r + 1));
        b[r] = float(100 + r);
        w[r] = float(r) / 10.0f;
    }
    for (bool bApply : {true, false}) {
        VTNT::Matrix<float> Gk(2, 2, 0.0f);
        // The −1 in wk lies outside the weights used here, so finding it again after the call
        // shows that the weights were not written when bApply is false.
        VTNT::Vector<float> bk(2, 0.0f), wk(2, -1.0f);
        ASSERT_TRUE(qtomSetupEnsembleProblem(3, 0, list, sampled, b, G, w, bApply, bk, Gk, wk));
        EXPECT_EQ(Gk[0][0], 3.0f);
        EXPECT_EQ(Gk[1][1], 40.0f);
        EXPECT_EQ(bk[0], 102.0f);
        EXPECT_FLOAT_EQ(wk[1], bApply ? 0.3f : -1.0f);
    }
    // Lists that do not describe G: refused, outputs untouched.
    const auto wrong = lists({2, 0, 1});
    VTNT::Matrix<float> Gk(2, 2, 0.0f);
    VTNT::Vector<float> bk(2, 0.0f), wk(2, 0.0f);
    EXPECT_FALSE(qtomSetupEnsembleProblem(3, 0, list, wrong, b, G, w, true, bk, Gk, wk));
    EXPECT_EQ(bk[0], 0.0f);
}

TEST(QTOMEnsembles, VolumeOfSolution_ShortVectorLeavesZeros)
{
    fVolumeGrid grid = unitGrid(2, 2, 1);
    VTNT::Vector<float> x(3, 0.0f);
    x[0] = 1.0f;
    x[1] = 2.0f;
    x[2] = 3.0f;
    VTNT::Volume<float> v = qtomVolumeOfSolution(grid, 2, 2, 1, x);
    ASSERT_EQ(v.dim3(), 1);
    const QList<VoxelIndex>& active = *grid.getActiveVoxelList();
    ASSERT_EQ(active.size(), 4);
    // Entry m of the solution belongs to the m-th voxel of the active list, and the volume is
    // indexed slice first: k, i, j. The fourth voxel has no entry in x and stays 0.
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(v[int(active[m].k)][int(active[m].i)][int(active[m].j)], m < 3 ? float(m + 1) : 0.0f);
}

TEST(QTOMDamping, CalculateDamp_NormsAgainstTheStartValue)
{
    // G[0][0] = 4: start √4 = 2. Column norms 5 and 3 (all ≥ 2): the smallest stays 2.
    VTNT::Matrix<float> G(2, 2, 0.0f);
    G[0][0] = 4.0f;
    G[1][0] = 3.0f;
    G[0][1] = 3.0f;
    VTNT::Vector<float> d;
    // Worked through: the largest norm 5 over the reduction 10 gives 0.5, and each weight is the
    // smallest norm over the column's own, with the start value 2 taking part as a norm.
    EXPECT_FLOAT_EQ(qtomCalculateDamp(G, d, 10.0f), 0.5f);
    ASSERT_EQ(d.dim(), 2);
    EXPECT_FLOAT_EQ(d[0], 2.0f / 5.0f);
    EXPECT_FLOAT_EQ(d[1], 2.0f / 3.0f);
    // Column norms 1 and 0.5 (all ≤ √G00 = 1): the largest stays 1, damp = 1 / reduce.
    VTNT::Matrix<float> H(1, 2, 0.0f);
    H[0][0] = 1.0f;
    H[0][1] = 0.5f;
    EXPECT_FLOAT_EQ(qtomCalculateDamp(H, d, 4.0f), 0.25f);
    // Here the smallest norm drops below the start value to 0.5, so the second column gets 0.5 /
    // 0.5 = 1.
    EXPECT_FLOAT_EQ(d[1], 1.0f);
    VTNT::Matrix<float> empty;
    EXPECT_EQ(qtomCalculateDamp(empty, d, 4.0f), 0.0f);
    // A zero column makes a weight that is not usable.
    VTNT::Matrix<float> Z(1, 2, 0.0f);
    // Column 1 keeps the norm 0, which is the divisor of its weight. The later call with G refills
    // the same vector, so the unusable weights do not carry over.
    Z[0][0] = 1.0f;
    qtomCalculateDamp(Z, d, 1.0f);
    EXPECT_FALSE(qtomDampWeightsUsable(d));
    qtomCalculateDamp(G, d, 1.0f);
    EXPECT_TRUE(qtomDampWeightsUsable(d));
}

TEST(QTOMDamping, CorrDampMatrix_FaceAndEdgeCoupledCornersNot_HighCorrelationPlain)
{
    fVolumeGrid grid = unitGrid(2, 2, 2);
    const int V = 8;
    VTNT::Vector<float> dampVect(V, 0.5f);
    VTNT::Vector<float> high(V, 0.9f);
    const VTNT::Matrix<float> plain = qtomDampingMatrix(dampVect, 2.0f);
    // The correlation 0.9 lies above the limit 0.8, so no neighbours are coupled and the matrix
    // must equal the plain damping element for element.
    const VTNT::Matrix<float> same = qtomCorrDampMatrix(grid, high, dampVect, 2.0f, 0.8f, 5.0f);
    for (int i = 0; i < V; ++i)
        for (int j = 0; j < V; ++j)
            EXPECT_EQ(same[i][j], plain[i][j]);
    const VTNT::Matrix<float> low = qtomCorrDampMatrix(grid, VTNT::Vector<float>(V, 0.1f), dampVect, 2.0f, 0.8f, 5.0f);
    const auto centres = grid.getActiveVoxelCenters();
    for (int i = 0; i < V; ++i) {
        int nCoupled = 0;
        for (int j = 0; j < V; ++j) {
            if (j == i)
                continue;
            const double d = std::sqrt(std::pow(centres[size_t(i)].x - centres[size_t(j)].x, 2)
                                       + std::pow(centres[size_t(i)].y - centres[size_t(j)].y, 2)
                                       + std::pow(centres[size_t(i)].z - centres[size_t(j)].z, 2));
            // With unit voxels the distances are 1 across a face, √2 ≈ 1.41 across an edge and √3
            // ≈ 1.73 across a corner, so 1.5 separates the corners from the rest. In a 2 × 2 × 2
            // grid each voxel has 3 face, 3 edge and 1 corner neighbour.
            const bool bCorner = d > 1.5;
            EXPECT_EQ(low[i][j], bCorner ? 0.0f : -10.0f) << i << "," << j;
            nCoupled += !bCorner;
        }
        EXPECT_EQ(nCoupled, 6);
        // The diagonal balances the six couplings of −10, so the row sums to 0 and a solution with
        // equal values in all voxels is not penalised.
        EXPECT_EQ(low[i][i], 60.0f);
    }
    // One entry short: all zeros.
    const VTNT::Matrix<float> none = qtomCorrDampMatrix(grid, VTNT::Vector<float>(V - 1, 0.1f), dampVect, 2.0f, 0.8f, 5.0f);
    for (int i = 0; i < V; ++i)
        for (int j = 0; j < V; ++j)
            EXPECT_EQ(none[i][j], 0.0f);
}

TEST(QTOMDamping, CorrelationOfVoxels_AboveTheLimitCountsAsCorrelated)
{
    fVolumeGrid grid = unitGrid(1, 1, 3);
    VTNT::Volume<float> corr(1, 1, 3);
    corr[0][0][0] = 0.1f;
    corr[1][0][0] = 0.2f;
    corr[2][0][0] = 0.3f;
    const auto centres = grid.getActiveVoxelCenters();
    ASSERT_EQ(centres.size(), 3u);
    // The limit is the height of the middle voxel itself: lying exactly on it keeps the voxel's
    // own 0.2, and only the voxel above is set to 1.
    const VTNT::Vector<float> v = qtomCorrelationOfVoxels(grid, corr, 3, centres[1].z);
    EXPECT_FLOAT_EQ(v[0], 0.1f);
    EXPECT_FLOAT_EQ(v[1], 0.2f);
    EXPECT_FLOAT_EQ(v[2], 1.0f);
}

TEST(QTOMRegularisation, WeightsRegularisationAndSolve)
{
    VTNT::Matrix<float> G(3, 2, 0.0f);
    G[0][0] = 2.0f;
    G[1][1] = 4.0f;
    G[2][0] = 1.0f;
    G[2][1] = 1.0f;
    VTNT::Vector<float> b(3, 0.0f);
    b[0] = 2.0f;
    b[1] = 8.0f;
    b[2] = 3.0f;
    VTNT::Vector<float> w(3, 1.0f);
    w[2] = 0.0f;
    // Weighting changes G and b in place and has to come before the regularisation: w has one
    // entry per measured row, and the damping rows are appended afterwards. The zero weight blanks
    // the third equation but keeps its row, hence 3 + 2 = 5 rows below.
    qtomApplyWeight(G, b, w);
    EXPECT_EQ(G[2][0], 0.0f);
    EXPECT_EQ(b[2], 0.0f);
    VTNT::Matrix<float> R = qtomDampingMatrix(VTNT::Vector<float>(2, 1.0f), 1e-3f);
    qtomAddRegularization(G, b, R);
    ASSERT_EQ(G.num_rows(), 5);
    EXPECT_FLOAT_EQ(G[1][1], 1.0f);   // divided by the largest element, 4
    EXPECT_FLOAT_EQ(b[1], 2.0f);
    // The damping is divided by the same 4 as the measured rows: 1e-3 / 4. Its right-hand side is
    // 0, so these rows pull x towards zero, here far less than the tolerance of 1e-3.
    EXPECT_FLOAT_EQ(G[3][0], 2.5e-4f);
    EXPECT_EQ(b[4], 0.0f);
    VTNT::Vector<float> x;
    float chi2 = -1.0f;
    ASSERT_TRUE(qtomSolve(G, b, x, chi2));
    EXPECT_NEAR(x[0], 1.0f, 1e-3f);
    EXPECT_NEAR(x[1], 2.0f, 1e-3f);
    EXPECT_GE(chi2, 0.0f);
    // A right-hand side that only negative values fit: the zero solution is a failure, and chi2
    // is the norm of the right-hand side.
    VTNT::Matrix<float> A(2, 1, 1.0f);
    // Without the sign constraint the best fit would be −3.5; the nearest allowed value is 0,
    // which leaves the residual √(9 + 16) = 5.
    VTNT::Vector<float> c(2, -3.0f);
    c[1] = -4.0f;
    EXPECT_FALSE(qtomSolve(A, c, x, chi2));
    EXPECT_NEAR(chi2, 5.0f, 1e-4f);
    VTNT::Matrix<float> E;
    VTNT::Vector<float> e;
    EXPECT_FALSE(qtomSolve(E, e, x, chi2));
}

TEST(QTOMRegularisation, DampedSolveGivesTheBitsOfRegularisationThenSolve)
{
    // The final pass solves G over its damping without the stacked float system: the same x and
    // chi2 bit for bit as qtomAddRegularization then qtomSolve, for plain and correlation-like
    // damping, a matrix with no positive element (divided by 1), a small system, and where the
    // regularisation leaves the system as it is (mismatched damping, b longer than G).
    struct Case {
        const char* pszName;
        int rows, cols;
        bool bNeighbours, bNegative;
        int dampRows, extraB;
    };
    const Case aCases[] = {
        {"diagonal damping", 150, 70, false, false, 70, 0},
        {"neighbour damping", 300, 120, true, false, 120, 0},
        {"small system", 12, 5, false, false, 5, 0},
        {"no positive element", 40, 8, false, true, 8, 0},
        {"mismatched damping", 30, 6, false, false, 5, 0},
        {"b longer than G", 30, 6, false, false, 6, 2},
    };
    // The fixed seed repeats the same draws on each run. The cases share one generator, so adding
    // or reordering cases changes the numbers of those after it.
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszName);
        VTNT::Matrix<float> G(c.rows, c.cols, 0.0f);
        VTNT::Vector<float> b(c.rows + c.extraB, 0.0f);
        std::vector<float> xTrue(static_cast<std::size_t>(c.cols));
        // About three in ten true values are exactly 0 and the others lie between 0.5 and 1.5, so
        // the non-negativity bound matters in the solve.
        for (float& v : xTrue)
            v = u(gen) < 0.3f ? 0.0f : 0.5f + u(gen);
        for (int i = 0; i < c.rows; ++i) {
            double sum = 0.0;
            for (int j = 0; j < c.cols; ++j) {
                G[i][j] = (c.bNegative ? -1.0f : 1.0f) * 40.0f * u(gen);
                sum += double(G[i][j]) * xTrue[static_cast<std::size_t>(j)];
            }
            // In the negative case G has no positive element while b is not negative, so no x ≥ 0
            // can approach b. The other cases get noise of at most half a percent.
            b[i] = c.bNegative ? -float(sum) : float(sum) * (1.0f + 0.01f * (u(gen) - 0.5f));
        }
        VTNT::Vector<float> dampVect(c.dampRows, 0.0f);
        for (int i = 0; i < c.dampRows; ++i)
            dampVect[i] = 0.5f + u(gen);
        VTNT::Matrix<float> R = qtomDampingMatrix(dampVect, 0.3f);
        // Couples the pairs 0–1, 3–4 and so on, in the upper triangle only, so the damping is
        // neither diagonal nor symmetric.
        if (c.bNeighbours)
            for (int i = 0; i + 1 < c.dampRows; i += 3) {
                R[i][i] += 0.2f;
                R[i][i + 1] = -0.2f;
            }

        // The regularisation rescales and extends its arguments, so it works on copies; the damped
        // solve below needs the original G and b.
        VTNT::Matrix<float> Gs = G.copy();
        VTNT::Vector<float> bs = b.copy();
        qtomAddRegularization(Gs, bs, R);
        VTNT::Vector<float> xStacked;
        float chi2Stacked = -1.0f;
        const bool bStacked = qtomSolve(Gs, bs, xStacked, chi2Stacked);

        VTNT::Vector<float> x;
        float chi2 = -1.0f;
        int nRows = -1;
        EXPECT_EQ(qtomSolveDamped(G, b, R, x, chi2, nRows), bStacked);
        // The row count must be that of the stacked system, although G itself is not extended: 150
        // + 70 = 220 in the first case, and still 30 where the damping does not match.
        EXPECT_EQ(nRows, Gs.num_rows());
        // Comparing bytes is stricter than ==: it tells 0 from −0, and it accepts a NaN only with
        // the same bits.
        EXPECT_EQ(std::memcmp(&chi2, &chi2Stacked, sizeof(float)), 0) << chi2 << " against " << chi2Stacked;
        ASSERT_EQ(x.dim(), xStacked.dim());
        for (int j = 0; j < x.dim(); ++j)
            EXPECT_EQ(std::memcmp(&x[j], &xStacked[j], sizeof(float)), 0) << j << ": " << x[j] << " against " << xStacked[j];
        // Mismatched damping still solves, just undamped, while a b of 32 entries against 30 rows
        // fails. For the matrix without a positive element only the agreement of both ways is
        // checked.
        if (std::string(c.pszName) == "b longer than G") {
            EXPECT_FALSE(bStacked);
        } else if (std::string(c.pszName) != "no positive element") {
            EXPECT_TRUE(bStacked);
        }
        // The caller's system stays as it was.
        EXPECT_EQ(G.num_rows(), c.rows);
        EXPECT_EQ(b.dim(), c.rows + c.extraB);
    }
}

TEST(QTOMRules, AutomaticDampReductionAndReducedChi2)
{
    // μeff = √(3 μa (μa + μs′)): 0.3045 → 30, 0.2992 → 10000.
    const auto reduction = [](double mueff) {
        // μs′ = 1 and μa solving 3 μa (μa + 1) = μeff².
        const double mua = (-1.0 + std::sqrt(1.0 + 4.0 * mueff * mueff / 3.0)) / 2.0;
        return qtomAutomaticDampReduction(float(mua), 1.0f);
    };
    EXPECT_EQ(reduction(0.3045), 30.0f);
    EXPECT_EQ(reduction(0.2992), 10000.0f);
    // 10 / (12 − 2) = 1. When the second count reaches or exceeds the first, chi2 comes back
    // undivided, which avoids a division by zero for 5 and 5 and a negative result for 2 and 12.
    EXPECT_FLOAT_EQ(qtomReducedChi2(10.0f, 12, 2), 1.0f);
    EXPECT_FLOAT_EQ(qtomReducedChi2(10.0f, 2, 12), 10.0f);
    EXPECT_FLOAT_EQ(qtomReducedChi2(10.0f, 5, 5), 10.0f);
}
