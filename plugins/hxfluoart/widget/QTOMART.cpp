/*
 * Supplies the parameter form, the surface samples and the run of the ART solver. The parameter
 * table fills a map, the editors are built from that map, and sampling and core look their
 * settings up by name. reconstruct passes two steps to runReconstruction: getSamples fills
 * m_vSampledVertices from the measured densities, then a core that lives only for this run turns
 * them into m_oResultGrid. Both the editor check and the core are given the stop flag.
 */
#include "widget/QTOMART.h"

#include "core/QTOM_Core_ART.h"
#include "tomosolver/ParamGridForm.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxreconmath/sampling/Sampling.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "tomosolver/TomoSampling.h"


#include <algorithm>
#include <memory>

Recon3DInfoQTOMART::~Recon3DInfoQTOMART() = default;

const std::vector<TomoSolver::ParameterRow>& QTOMART::parameterTable()
{
    // The first column is the key for getGUIParameterValue here and getParameterValue in the core,
    // so a new name has to be changed there too. A combo box stores the index of its choice: 1 for
    // WeightMethod means IntensityWeighted. The index of OrderMethod is cast to
    // ART_ORDERINGMETHOD, so its choices must keep the order of that enum.
    static const std::vector<TomoSolver::ParameterRow> rows = {
        {"NumSamples", "Int", "LineEdit", "200", "[30,500]", "# of samples:"},
        {"WeightMethod", "QString", "ComboBox", "1", "[Uniform,IntensityWeighted]", "Sampling method:"},
        {"OrderMethod", "QString", "ComboBox", "0", "[Geometric,Random,Sequential]", "Ordering method:"},
        {"RARTIteration", "Int", "LineEdit", "10", "[0,100]", "RART iterations:"},
        {"TotalIteration", "Int", "LineEdit", "10", "[0,100]", "Total Iterations:"},
        {"UseInequality", "Bool", "CheckBox", "0", "[0,1]", "Inequality constraints:"},
        {"EqualityThreshold", "Double", "LineEdit", "5.0", "[0,100]", "Equality threshold(%):"},
        {"ShowOnlySampled", "Bool", "CheckBox", "0", "[0,1]", "Show samples:"},
        {"DataRange", "QString", "ComboBox", "1", "[Top+Side view, Top view, Side view]", "Data range:"},
        {"MirrorXOffset", "Double", "LineEdit", "37", "[-100,100]", "Mirror XOffset:"},
    };
    return rows;
}

QTOMART::QTOMART(QWidget* pParent, Qt::WindowFlags oFlags)
    : LumSolverWidget(pParent, oFlags, QStringLiteral("QTOMART"), parameterTable(), false)
    , m_pUi(std::make_unique<Ui::BTOMARTParams>())
{
    m_pUi->setupUi(this);
    m_strMethodName = QStringLiteral("ART");
    init();
}

QTOMART::~QTOMART() = default;

void QTOMART::init()
{
    // The information object is replaced by the kind this solver needs; the core returns false
    // when its cast to Recon3DInfoQTOM fails.
    delete m_pReconInfo;
    m_pReconInfo = new Recon3DInfoQTOMART();
    TomoSolver::fillParameterMap(m_mapParameters, parameterTable());
    // Only the data range is followed; the other editors are read when the parameters are
    // validated before a run.
    TomoSolver::GridConnections oConnections;
    oConnections.receiver = this;
    oConnections.dataRangeSlot = SLOT(updateParameterValue());
    oConnections.artForm = true;
    TomoSolver::buildParameterGrid(m_pUi->m_paramGrid, this, m_mapParameters, oConnections);
    // This solver's editors go by their labels.
    for (const ReconGUIParameter& p : m_mapParameters)
        if (p.m_pWidget)
            p.m_pWidget->setObjectName(p.m_strLabel);
}

bool QTOMART::setupGUIParamsters()
{
    m_pReconInfo->m_fReflectionCoef = TomoSolver::effectiveReflectionCoefficient(m_pReconInfo->m_fIndexOfRefraction);
    bool bValid = false;
    // bValid is captured by reference and read only after the call has reported success, so a
    // check that never ran counts as failed.
    const auto validate = [this, &bValid] { bValid = validateGUIParameters(); };
    // A run asked to stop before the check ran is not valid.
    return hxtoolkit::runOnThreadOf(*this, validate, stopFlag()) && bValid;
}

bool QTOMART::getSamples(std::vector<std::vector<float>>& densities, ART_ORDERINGMETHOD eOrdering, bool bSameCount)
{
    const bool bWeighted = getGUIParameterValue(QStringLiteral("WeightMethod")).toInt() != 0;
    // The fixed seed makes the draws repeat from run to run. It is set once, before the loop, so
    // the images continue one random sequence.
    VTNT::setSeed(1);
    const size_t nImages = densities.size();
    for (auto& lst : m_vSampledVertices)
        lst.clear();
    m_vSampledVertices.assign(nImages, {});
    std::vector<std::vector<TomoSolver::SampleCandidate>> selections(nImages);
    std::vector<int> counts(nImages, 0);
    std::vector<double> largest(nImages, 0.0);
    for (size_t i = 0; i < nImages; ++i) {
        std::vector<TomoSolver::SampleCandidate> pool = TomoSolver::candidatesFrom(densities[i], m_oIAMesh.points.size());
        if (pool.empty()) {
            postLogEntry(QStringLiteral("ART QTOM: There is no mapped photon density on the surface mesh"), 3);
            return false;
        }
        // Text that is not a number also reads as 0 and falls back to 200. The pool caps the count
        // afterwards, so 200 requested from 120 candidates gives 120, and a count below 2 ends the
        // run.
        int n = getGUIParameterValue(QStringLiteral("NumSamples")).toInt();
        if (n == 0) {
            postLogEntry(QStringLiteral("ART QTOM: # of samples is not set. Use the system default 200!"), 2);
            n = 200;
        }
        n = std::min<int>(n, int(pool.size()));
        counts[i] = n;
        if (n <= 1) {
            postLogEntry(QStringLiteral("ART QTOM: Not enough samples!"), 3);
            return false;
        }
        // Sorted brightest first on return.
        std::vector<long> positions = TomoSolver::weightedPositions(pool, n, bWeighted);
        // This has to follow weightedPositions, because only the sorted pool has its brightest
        // candidate in front.
        largest[i] = double(pool.front().density);
        if (eOrdering == Random)
            VTNT::shuffle(positions);
        selections[i] = TomoSolver::atPositions(pool, positions);
        if (eOrdering != Random && eOrdering != Sequential) {
            postLogEntry(QStringLiteral("QTOM ART: Geometric ordering..."), 16);
            selections[i] = TomoSolver::geometricOrder(selections[i], m_oIAMesh, 0);
        }
    }
    // A second pass is needed because a common count depends on the counts of all images.
    for (size_t i = 0; i < nImages; ++i) {
        const int m = TomoSolver::sampleCount(counts, i, bSameCount);
        // The shifts are spread evenly over the images: m = 200 with 4 images gives 0, 50, 100 and
        // 150. With fewer samples than images the integer division gives 0 and no image is
        // shifted. The max keeps the remainder defined when m is 0.
        const long nShift = long(m / int(nImages)) * long(i);
        m_vSampledVertices[i] =
            TomoSolver::fillSamples(selections[i], m, densities[i], int(nShift % std::max(m, 1)), largest[i]);
    }
    return true;
}

ESTATUS QTOMART::reconstruct(std::vector<std::vector<float>>& measured, std::vector<std::vector<float>>&,
                             CHXSSequenceWindow* pWindow)
{
    return reconstruct(measured, pWindow);
}

ESTATUS QTOMART::reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* pWindow)
{
    // The stop request is cleared by whoever starts the run, before it starts: one that came
    // between then and now ends this run too.
    const auto eOrdering = ART_ORDERINGMETHOD(getGUIParameterValue(QStringLiteral("OrderMethod")).toInt());
    return runReconstruction(
        measured, pWindow, [&] { return getSamples(measured, eOrdering, true); },
        [&] {
            // The core ends with this step, so the volume is fetched before that, after a failed
            // or stopped run as well; bRun carries the outcome.
            QTOM_Core_ART oCore(*m_pReconInfo, m_vSimulatedPhotonDensity, m_vMeasuredPhotonDensity, &m_mapParameters,
                                m_vSampledVertices);
            oCore.setStopFlag(stopFlag());
            const bool bRun = oCore.run_Reconstruction(pWindow);
            oCore.getSourceVolume(m_oResultGrid);
            return bRun;
        },
        QStringLiteral("ART QTOM runntime error"));
}

void QTOMART::getResultsOutput(QStringList& lstNames, QStringList& lstValues)
{
    // Names and values pair up by position, so an entry added to one list needs its partner at the
    // same place in the other.
    lstNames << QStringLiteral("Final voxel size (mm)") << QStringLiteral("Number of voxels")
             << QStringLiteral("Index Of Refraction");
    lstValues << QString::asprintf("%.2f", m_oResultGrid.getXGridsize())
              << QString::asprintf("%d", int(m_oResultGrid.getNumberSource()))
              << QString::asprintf("%.2f", double(m_pReconInfo ? m_pReconInfo->m_fIndexOfRefraction : 0.0f));
    TomoSolver::appendParameterRows(m_mapParameters, lstNames, lstValues);
    lstNames << QStringLiteral("TransmissionNormalized");
    lstValues << (m_oSelectedSeqInfo.m_iUnit == 3 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}
