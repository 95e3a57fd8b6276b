/*
 * Turns the measured surface densities into ordered sample lists and hands them to the ART core.
 * reconstruct reads the ordering and reuse settings and passes two callbacks to runReconstruction:
 * one fills m_vSampledVertices through getSamples, the other builds a core on those lists, runs it
 * and takes its grid into m_oResultGrid. getResultsOutput reads that grid, so it describes a
 * result only once a run has filled it.
 */
#include "widget/BTOMART.h"

#include "core/BTOM_Core_ART.h"
#include "tomosolver/ParamGridForm.h"

#include "hxreconmath/sampling/Sampling.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "tomosolver/TomoSampling.h"

#include <memory>

const std::vector<TomoSolver::ParameterRow>& BTOMART::parameterTable()
{
    // A combo box value is the index into its bracketed list: "3" for OrderMethod means Geometric.
    // getSamples compares these indices, so reordering a list changes what a setting does.
    static const std::vector<TomoSolver::ParameterRow> rows = {
        {"AngleLimit", "Int", "LineEdit", "60", "[60,90]", "Angle limit(deg):"},
        {"NumSamples", "Int", "LineEdit", "200", "[30,500]", "# of samples:"},
        {"WeightMethod", "QString", "ComboBox", "1", "[Uniform, IntensityWeighted]", "Sampling method:"},
        {"OrderMethod", "QString", "ComboBox", "3", "[ZarvOriginal, Sequential, Random, Geometric]", "Ordering method:"},
        {"ReuseSamples", "Bool", "CheckBox", "1", "[0,1]", "Reuse Samples:"},
        {"RARTIteration", "Int", "LineEdit", "3", "[0,100]", "RART iterations:"},
        {"TotalIteration", "Int", "LineEdit", "10", "[0,100]", "Total iterations:"},
        {"UseInequality", "Bool", "CheckBox", "0", "[0,1]", "Inequality constraints:"},
        {"EqualityThreshold", "Double", "LineEdit", "5.0", "[0,100]", "Equality threshold(%):"},
        {"ShowOnlySampled", "Bool", "CheckBox", "0", "[0,1]", "Show samples:"},
        {"CutoffThreshold", "Double", "LineEdit", "0.01", "[0.0,5.0]", "Cutoff threshold(%):"},
        {"DataRange", "QString", "ComboBox", "1", "[Top+Side view, Top view, Side view]", "Data range:"},
        {"MirrorXOffset", "Double", "LineEdit", "37", "[-100,100]", "Mirror XOffset:"},
    };
    return rows;
}

BTOMART::BTOMART(QWidget* parent, Qt::WindowFlags flags)
    : LumSolverWidget(parent, flags, QStringLiteral("BTOMART"), parameterTable(), false),
      m_pUi(std::make_unique<Ui::BTOMARTParams>())
{
    // setupUi has to come before init, which builds the parameter rows into the m_paramGrid it
    // creates.
    m_pUi->setupUi(this);
    init();
}

BTOMART::~BTOMART() = default;

void BTOMART::init()
{
    buildGrid(m_pUi->m_paramGrid);
}

bool BTOMART::getSamples(std::vector<std::vector<float>>& density, int order, bool bReuse)
{
    const bool weighted = getGUIParameterValue(QStringLiteral("WeightMethod")).toInt() != 0;
    // The fixed seed makes the random ordering repeat for the same input and settings.
    VTNT::setSeed(1);
    for (auto& list : m_vSampledVertices)
        list.clear();
    m_vSampledVertices.assign(density.size(), {});
    std::vector<std::vector<TomoSolver::SampleCandidate>> chosen(density.size());
    std::vector<int> counts(density.size(), 0);
    std::vector<double> normalisation(density.size(), 0.0);
    for (size_t i = 0; i < density.size(); ++i) {
        std::vector<TomoSolver::SampleCandidate> candidates =
            TomoSolver::candidatesFrom(density[i], m_oIAMesh.points.size());
        if (candidates.empty()) {
            postLogEntry(QStringLiteral("ART BTOM: There is no mapped photon density on the surface mesh"), 3);
            m_vSampledVertices.assign(density.size(), {});
            return false;
        }
        int n = getGUIParameterValue(QStringLiteral("NumSamples")).toInt();
        if (n == 0) {
            postLogEntry(QStringLiteral("ART BTOM: # of samples is not set. Use the system default 200!"), 2);
            n = 200;
        }
        // The count cannot exceed the usable vertices: a setting of 0 becomes 200, and with 150
        // candidates ends as 150. Fewer than two samples refuses the whole run, with the lists
        // emptied so that no partial set remains.
        n = std::min<int>(n, int(candidates.size()));
        counts[i] = n;
        if (n <= 1) {
            postLogEntry(QStringLiteral("ART BTOM: Not enough samples!"), 3);
            m_vSampledVertices.assign(density.size(), {});
            return false;
        }
        for (const auto& c : candidates)
            normalisation[i] = std::max(normalisation[i], double(c.density));
        // Order 0 selects and orders in one geometric step, so the weighting setting has no effect
        // on it.
        if (order == 0) {
            chosen[i] = TomoSolver::geometricSelection(candidates, m_oIAMesh, n);
            continue;
        }
        // Order 1 keeps the positions as they are returned, order 2 shuffles them before the
        // lookup, and order 3 rearranges the samples after it.
        std::vector<long> positions = TomoSolver::weightedPositions(candidates, n, weighted);
        if (order == 2)
            VTNT::shuffle(positions);
        chosen[i] = TomoSolver::atPositions(candidates, positions);
        if (order == 3) {
            postLogEntry(QStringLiteral("BTOM ART: Geometric ordering..."), 16);
            chosen[i] = TomoSolver::geometricOrder(chosen[i], m_oIAMesh, 0);
        }
    }
    const size_t images = density.size();
    // This needs a second loop because sampleCount looks at the counts of all images. Each image
    // starts at a different place in its list: with 3 images and m = 200, s is 66 and the starts
    // are 0, 66 and 132. The max with 1 keeps the modulo valid for m = 0.
    for (size_t i = 0; i < images; ++i) {
        const int m = TomoSolver::sampleCount(counts, i, bReuse);
        const int s = images > 0 ? m / int(images) : 0;
        m_vSampledVertices[i] = TomoSolver::fillSamples(chosen[i], m, density[i], int((long(s) * long(i)) % std::max(m, 1)),
                                                        normalisation[i]);
    }
    return true;
}

ESTATUS BTOMART::reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* window)
{
    const int order = getGUIParameterValue(QStringLiteral("OrderMethod")).toInt();
    const bool reuse = getGUIParameterValue(QStringLiteral("ReuseSamples")).toInt() != 0;
    return runReconstruction(
        measured, window, [&] { return getSamples(measured, order, reuse); },
        [&] {
            auto core = std::make_unique<BTOM_Core_ART>(*m_pReconInfo, m_vSimulatedPhotonDensity,
                                                        m_vMeasuredPhotonDensity, &m_mapParameters, m_vSampledVertices);
            // The flag must be set before the run, or the sweeps could not see a stop request.
            core->setStopFlag(stopFlag());
            const bool ok = core->run_Reconstruction(window);
            // The grid is fetched even after a failed run, and before the core goes at the end of
            // this callback; only ok tells the two outcomes apart.
            core->getSourceVolume(m_oResultGrid);
            return ok;
        },
        QStringLiteral("ART BTOM runntime error"));
}

void BTOMART::getResultsOutput(QStringList& names, QStringList& values)
{
    names << QStringLiteral("Final voxel size (mm)") << QStringLiteral("Number of voxels")
          << QStringLiteral("Index Of Refraction");
    values << QString::asprintf("%.2f", m_oResultGrid.xGridsize)
           << QString::asprintf("%d", int(m_oResultGrid.getActiveVoxelList()->size()))
           << QString::asprintf("%.2f", double(m_pReconInfo->m_fIndexOfRefraction));
    TomoSolver::appendParameterRows(m_mapParameters, names, values);
}
