/*
 * Runs a luminescence NNLS reconstruction from the values in the parameter grid. The static table
 * of rows goes to the base class, and the other methods read the values back by row name.
 * reconstruct hands the base a sampling step, which fills m_vSampledVertices with one list per
 * image, and a solving step, which builds a core on those lists and copies its grid, chi-square
 * and damping into members. getResultsOutput formats these copies, so it reports on the last run.
 */
#include "widget/BTOMNNLS.h"

#include "core/BTOM_Core_NNLS.h"
#include "tomosolver/ParamGridSpacedForm.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxreconmath/sampling/Sampling.h"
#include "tomosolver/TomoSampling.h"

#include <memory>

// A combo box value is the index of the choice in the bracketed list. Reordering the
// SamplingMethod choices would therefore change what getSamples does, since it tests for 1
// (weighted), 2 (geometric) and 3 (stride).
const std::vector<TomoSolver::ParameterRow>& BTOMNNLS::parameterTable()
{
    static const std::vector<TomoSolver::ParameterRow> rows = {
        {"AngleLimit", "Int", "LineEdit", "60", "[60,90]", "Angle limit(deg):"},
        {"NumSamples", "Int", "LineEdit", "200", "[30,1000]", "# of samples:"},
        {"SamplingMethod", "QString", "ComboBox", "0", "[Uniform, IntensityWeighted, ZarvGeometric, 4.1]",
         "Sampling method:"},
        {"ReuseSamples", "Bool", "CheckBox", "0", "[0,1]", "Reuse Samples:"},
        {"StartVsize", "Double", "LineEdit", "5", "[1,10]", "Starting voxel size:"},
        {"DampReduce", "Double", "LineEdit", "100", "[0,10000]", "Damping reduce:"},
        {"ShowOnlySampled", "Bool", "CheckBox", "0", "[0,1]", "Show samples:"},
        {"DataRange", "QString", "ComboBox", "1", "[Top+Side view, Top view, Side view]", "Data range:"},
        {"MirrorXOffset", "Double", "LineEdit", "37", "[-100,100]", "Mirror XOffset:"},
        {"LCURVE", "Bool", "CheckBox", "0", "[0,1]", "L_Curve:"},
        {"NNLSSolver", "QString", "ComboBox", "2", "[MKLNNLS, oldNNLS, TSNNLS]", "NNLS solver:"},
    };
    return rows;
}

// The table is static because it is passed to the base before this object's own members exist.
// setupUi has to run before init, which builds into the form's m_paramGrid.
BTOMNNLS::BTOMNNLS(QWidget* parent, Qt::WindowFlags flags)
    : LumSolverWidget(parent, flags, QStringLiteral("BTOMNNLS"), parameterTable(), true),
      m_pUi(std::make_unique<Ui::BTOMARTParams>())
{
    m_pUi->setupUi(this);
    init();
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header only
// forward-declares that type.
BTOMNNLS::~BTOMNNLS() = default;

void BTOMNNLS::init()
{
    buildGrid(m_pUi->m_paramGrid);
}

// Text that is not a number converts to 0.0 and is refused like a zero.
bool BTOMNNLS::validateMore()
{
    const ReconGUIParameter& damp = m_mapParameters[QStringLiteral("DampReduce")];
    if (damp.m_strValue.toDouble() > 0.0)
        return true;
    postLogEntry(damp.m_strLabel + QStringLiteral("range:  ") + damp.m_strRange, 3);
    return false;
}

// On failure the result is reset to one empty list per image, so samples of an earlier run never
// remain.
bool BTOMNNLS::getSamples(std::vector<std::vector<float>>& density, bool bReuse)
{
    // The fixed seed makes draws from this generator repeat from run to run.
    VTNT::setSeed(1);
    for (auto& list : m_vSampledVertices)
        list.clear();
    m_vSampledVertices.assign(density.size(), {});
    const int method = getGUIParameterValue(QStringLiteral("SamplingMethod")).toInt();
    std::vector<std::vector<TomoSolver::SampleCandidate>> chosen(density.size());
    std::vector<int> counts(density.size(), 0);
    for (size_t i = 0; i < density.size(); ++i) {
        std::vector<TomoSolver::SampleCandidate> candidates =
            TomoSolver::candidatesFrom(density[i], m_oIAMesh.points.size());
        if (candidates.empty()) {
            postLogEntry(QStringLiteral("NNLS BTOM: There is no mapped photon density on the surface mesh"), 3);
            m_vSampledVertices.assign(density.size(), {});
            return false;
        }
        int n = getGUIParameterValue(QStringLiteral("NumSamples")).toInt();
        if (n == 0) {
            postLogEntry(QStringLiteral("NNLS BTOM: # of samples is not set. Use the system default 200!"), 2);
            n = 200;
        }
        // With 200 samples asked for and 120 candidates, n becomes 120. A single candidate gives
        // 1, which the check below refuses, as it does a negative entry.
        n = std::min<int>(n, int(candidates.size()));
        counts[i] = n;
        if (n <= 1) {
            postLogEntry(QStringLiteral("NNLS BTOM: Not enough samples!"), 3);
            m_vSampledVertices.assign(density.size(), {});
            return false;
        }
        if (method == 3)
            chosen[i] = TomoSolver::strideSelection(candidates, n);
        else if (method == 2)
            chosen[i] = TomoSolver::geometricSelection(candidates, m_oIAMesh, n);
        else {
            const std::vector<long> positions = TomoSolver::weightedPositions(candidates, n, method == 1);
            chosen[i] = TomoSolver::atPositions(candidates, positions);
        }
    }
    // Filling waits for a second pass because sampleCount takes the counts of all images, which
    // are complete only now.
    for (size_t i = 0; i < density.size(); ++i)
        m_vSampledVertices[i] =
            TomoSolver::fillSamples(chosen[i], TomoSolver::sampleCount(counts, i, bReuse), density[i], 0, 0.0);
    return true;
}

ESTATUS BTOMNNLS::reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* window)
{
    const bool reuse = getGUIParameterValue(QStringLiteral("ReuseSamples")).toInt() != 0;
    // Both lambdas capture by reference, measured and reuse included, so they may run only while
    // this call is active.
    return runReconstruction(
        measured, window, [&] { return getSamples(measured, reuse); },
        [&] {
            auto core = std::make_unique<BTOM_Core_NNLS>(*m_pReconInfo, m_vSimulatedPhotonDensity,
                                                         m_vMeasuredPhotonDensity, &m_mapParameters, m_vSampledVertices);
            // Without an NNLSSolver row the choice falls back to 1, not to the table's default of
            // 2.
            const QString solver = m_mapParameters.contains(QStringLiteral("NNLSSolver"))
                                       ? getGUIParameterValue(QStringLiteral("NNLSSolver"))
                                       : QStringLiteral("1");
            core->setNNLSSolverMethod(solver.toInt());
            core->setLCurveMethod(m_mapParameters.contains(QStringLiteral("LCURVE")) &&
                                  getGUIParameterValue(QStringLiteral("LCURVE")).toInt() != 0);
            core->setStopFlag(stopFlag());
            const bool ok = core->run_Reconstruction(window);
            // The results are copied out even when the run failed, because the core is destroyed
            // as the lambda returns.
            core->getSourceVolume(m_oResultGrid);
            m_fChi2 = core->getChi2();
            m_fDampReduction = core->getDampReduction();
            return ok;
        },
        QStringLiteral("NNLS BTOM runtime error"));
}

// Names and values are parallel lists: an entry added to one needs its partner at the same
// position in the other. m_pReconInfo must be set.
void BTOMNNLS::getResultsOutput(QStringList& names, QStringList& values)
{
    names << QStringLiteral("Final voxel size (mm)") << QStringLiteral("Number of voxels") << QStringLiteral("Reduced Chi2")
          << QStringLiteral("Index Of Refraction") << QStringLiteral("Damp Reduce Final");
    values << QString::asprintf("%.2f", m_oResultGrid.xGridsize)
           << QString::asprintf("%d", int(m_oResultGrid.getActiveVoxelList()->size()))
           << QString::asprintf("%.2e", double(m_fChi2))
           << QString::asprintf("%.2f", double(m_pReconInfo->m_fIndexOfRefraction))
           << QString::asprintf("%.2e", double(m_fDampReduction));
    TomoSolver::appendParameterRows(m_mapParameters, names, values);
}
