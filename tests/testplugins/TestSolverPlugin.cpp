/*
 * Finds light sources inside a surface mesh from the densities measured at its points. A run lays
 * out candidate voxels, fills a matrix with what each one sends to each point, solves for
 * non-negative strengths and keeps the strong voxels. The mesh in m_oIAMesh has to be filled
 * before the run, and getSourceVolume hands out the kept voxels after it. The plug-in object
 * creates the widget on construction and labels it with its method name.
 */
#include "TestSolverPlugin.h"

#include "hxnnls/dense/NNLSSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// Effective attenuation of the tissue, 1/mm.
constexpr double kMuEff = 0.25;

} // namespace

CHXSTestSolverWidget::CHXSTestSolverWidget() = default;

void CHXSTestSolverWidget::init()
{
    setObjectName(QStringLiteral("TestSolverWidget"));
}

ESTATUS CHXSTestSolverWidget::reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* /*window*/)
{
    m_vecVoxels.clear();
    const auto& points = m_oIAMesh.points;
    // Density r belongs to surface point r, so both counts must match.
    if (points.empty() || measured.empty() || measured.front().size() != points.size())
        return static_cast<ESTATUS>(34);

    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (const auto& p : points) {
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    // Voxel centres on a grid through the middle half of the box, one voxel above its floor and
    // below its highest point.
    std::vector<C3DVolume::Voxel> vecCandidates;
    const double h = kVoxelSize;
    const double mid[2] = {(lo[0] + hi[0]) / 2.0, (lo[1] + hi[1]) / 2.0};
    // Truncation keeps the grid within the middle half: a box 40 mm wide gives int(40 / 12) = 3,
    // so 7 columns from -9 to +9 mm around the centre. Below 12 mm it gives 0, a single centre
    // column.
    const int nx = int((hi[0] - lo[0]) / (4.0 * h));
    const int ny = int((hi[1] - lo[1]) / (4.0 * h));
    for (int i = -nx; i <= nx; ++i)
        for (int j = -ny; j <= ny; ++j)
            for (double z = lo[2] + h; z < hi[2] - h; z += h) {
                C3DVolume::Voxel v;
                v.x = float(mid[0] + i * h);
                v.y = float(mid[1] + j * h);
                v.z = float(z);
                vecCandidates.push_back(v);
            }
    // A surface no higher than two voxel edges, 6 mm, has no layer between the margins.
    if (vecCandidates.empty())
        return static_cast<ESTATUS>(34);

    // The measurements, then one damping row per voxel (10^-3 of the largest column norm), so the
    // system has at least as many rows as unknowns.
    const int m = int(points.size());
    const int n = int(vecCandidates.size());
    VTNT::Matrix<float> A(m + n, n, 0.0f);
    VTNT::Vector<float> b(m + n, 0.0f);
    float fMax = 0.0f;
    for (int r = 0; r < m; ++r)
        fMax = std::max(fMax, measured.front()[size_t(r)]);
    if (!(fMax > 0.0f))
        return static_cast<ESTATUS>(34);
    for (int r = 0; r < m; ++r) {
        // Scaled to a peak of 1; the results are multiplied by fMax again further down.
        b[r] = measured.front()[size_t(r)] / fMax;
        for (int c = 0; c < n; ++c) {
            const double dx = points[size_t(r)].x - vecCandidates[size_t(c)].x;
            const double dy = points[size_t(r)].y - vecCandidates[size_t(c)].y;
            const double dz = points[size_t(r)].z - vecCandidates[size_t(c)].z;
            // The floor of half a voxel, 1.5 mm, keeps the quotient finite where a surface point
            // meets a voxel centre.
            const double d = std::max(std::sqrt(dx * dx + dy * dy + dz * dz), 0.5 * h);
            A[r][c] = float(std::exp(-kMuEff * d) / (4.0 * M_PI * d));
        }
    }
    double dNorm = 0.0;
    for (int c = 0; c < n; ++c) {
        double dColumn = 0.0;
        for (int r = 0; r < m; ++r)
            dColumn += double(A[r][c]) * double(A[r][c]);
        dNorm = std::max(dNorm, std::sqrt(dColumn));
    }
    // The right-hand side of these rows stays 0, so each one pulls its own voxel's strength
    // towards zero.
    for (int c = 0; c < n; ++c)
        A[m + c][c] = float(1e-3 * dNorm);
    NNLSSolverSingle oSolver(A, b, 'N');
    if (!oSolver.solve())
        return static_cast<ESTATUS>(48);
    const VTNT::Vector<float> x = oSolver.getResult();
    float fPeak = 0.0f;
    for (int c = 0; c < n && c < x.dim(); ++c)
        fPeak = std::max(fPeak, x[c]);
    if (!(fPeak > 0.0f))
        return static_cast<ESTATUS>(48);
    // The densities the found sources give at the surface, for the photon density maps.
    m_vSimulatedPhotonDensity.assign(1, std::vector<float>(size_t(m), 0.0f));
    // Sums the measurement rows only, without the damping, and includes the weak voxels that are
    // dropped below.
    for (int r = 0; r < m; ++r) {
        double dSum = 0.0;
        for (int c = 0; c < n && c < x.dim(); ++c)
            dSum += double(A[r][c]) * double(x[c]);
        m_vSimulatedPhotonDensity[0][size_t(r)] = float(dSum * fMax);
    }
    // With a peak of 0.8 the limit is 0.04. The id is the index among the candidates, so the kept
    // ids can have gaps.
    for (int c = 0; c < n && c < x.dim(); ++c)
        if (x[c] > 0.05f * fPeak) {
            C3DVolume::Voxel v = vecCandidates[size_t(c)];
            v.intensity = x[c] * fMax;
            v.id = c;
            m_vecVoxels.push_back(v);
        }
    return static_cast<ESTATUS>(0);
}

void CHXSTestSolverWidget::getSourceVolume(C3DVolume& volume)
{
    // After a failed run the list is empty and the caller's volume stays as it was.
    if (!m_vecVoxels.empty())
        volume.setVoxels(m_vecVoxels, kVoxelSize);
}

CHXSTestSolverPlugin::CHXSTestSolverPlugin()
{
    init();
}

CHXSTestSolverPlugin::~CHXSTestSolverPlugin()
{
    // The palette re-parents the widget; one never taken goes with the plug-in.
    if (m_pWidget && !m_pWidget->parent())
        delete m_pWidget;
}

void CHXSTestSolverPlugin::init()
{
    // The constructor has already come through here, so a further call keeps the same widget.
    if (m_pWidget)
        return;
    m_pWidget = new CHXSTestSolverWidget;
    m_pWidget->init();
    m_pWidget->m_strMethodName = getMethodName();
}
