#include "widget/BTOMART.h"

#include "core/BTOM_Core_ART.h"
#include "ui_BTOMARTParams.h"

#include "hxreconmath/sampling/Sampling.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "tomosolver/LuminescenceMapping.h"
#include "tomosolver/SolverRun.h"
#include "tomosolver/TomoSampling.h"

#include <QKeyEvent>

namespace {

const QString kOwner = QStringLiteral("BTOMART");

} // namespace

const std::vector<TomoSolver::ParameterRow>& BTOMART::parameterTable()
{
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
    : ReconstructionBase(parent, flags), m_pUi(std::make_unique<Ui::BTOMARTParams>())
{
    m_pUi->setupUi(this);
    init();
}

BTOMART::~BTOMART()
{
    delete m_pReconInfo;
    m_pReconInfo = nullptr;
}

void BTOMART::init()
{
    delete m_pReconInfo;
    m_pReconInfo = new Recon3DInfo();
    TomoSolver::fillParameterMap(m_mapParameters, parameterTable());
    TomoSolver::GridConnections connections;
    connections.receiver = this;
    connections.lineEditSlot = SLOT(validateGUIParameters());
    connections.dataRangeSlot = SLOT(updateParameterValue());
    TomoSolver::buildParameterGrid(m_pUi->m_paramGrid, this, m_mapParameters, connections);
}

bool BTOMART::validateGUIParameters()
{
    QString failure;
    if (!TomoSolver::validateParameters(m_mapParameters, &failure)) {
        postLogEntry(failure, 3);
        return false;
    }
    return true;
}

void BTOMART::updateParameterValue()
{
    TomoSolver::applyDataRangeRule(m_mapParameters, sender());
}

void BTOMART::setSideViewsEnabled(bool bEnabled)
{
    // The angle limit follows through the box's own change signal, so only a real change moves it.
    TomoSolver::selectDataRange(m_mapParameters, bEnabled, false);
}

bool BTOMART::setupGUIParamsters()
{
    m_pReconInfo->m_fReflectionCoef = TomoSolver::effectiveReflectionCoefficient(m_pReconInfo->m_fIndexOfRefraction);
    return validateGUIParameters();
}

QString BTOMART::getGUIParameterValue(const QString& key) const
{
    return TomoSolver::parameterValue(m_mapParameters, key, kOwner);
}

bool BTOMART::mapPhotonDensity()
{
    return TomoSolver::mapLuminescencePhotonDensity(
        *m_pReconInfo, m_oSelectedSeqInfo, getGUIParameterValue(QStringLiteral("DataRange")).toInt(),
        getGUIParameterValue(QStringLiteral("MirrorXOffset")).toDouble(),
        getGUIParameterValue(QStringLiteral("AngleLimit")).toDouble(), m_vMeasuredPhotonDensity);
}

bool BTOMART::getSamples(std::vector<std::vector<float>>& density, int order, bool bReuse)
{
    const bool weighted = getGUIParameterValue(QStringLiteral("WeightMethod")).toInt() != 0;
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
        n = std::min<int>(n, int(candidates.size()));
        counts[i] = n;
        if (n <= 1) {
            postLogEntry(QStringLiteral("ART BTOM: Not enough samples!"), 3);
            m_vSampledVertices.assign(density.size(), {});
            return false;
        }
        for (const auto& c : candidates)
            normalisation[i] = std::max(normalisation[i], double(c.density));
        if (order == 0) {
            chosen[i] = TomoSolver::geometricSelection(candidates, m_oIAMesh, n);
            continue;
        }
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
    for (size_t i = 0; i < images; ++i) {
        const int m = TomoSolver::sampleCount(counts, i, bReuse);
        const int s = images > 0 ? m / int(images) : 0;
        m_vSampledVertices[i] = TomoSolver::fillSamples(chosen[i], m, density[i], int((long(s) * long(i)) % std::max(m, 1)),
                                                        normalisation[i]);
    }
    return true;
}

void BTOMART::update3Dview()
{
    emit _changeOpacity(60);
}

bool BTOMART::reconstruct(float**, float**, CHXSSequenceWindow*)
{
    return false;
}

ESTATUS BTOMART::reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* window)
{
    const clock_t started = clock();
    freeMemory();
    const QMetaObject::Connection opacity = TomoSolver::prepareWindow(this, window);
    if (window)
        update3Dview();
    const auto release = [&opacity] {
        if (opacity)
            disconnect(opacity);
    };
    if (measured.empty()) {
        release();
        TomoSolver::logRunTime(started);
        return HXS_INVALID_INPUT;
    }
    const int order = getGUIParameterValue(QStringLiteral("OrderMethod")).toInt();
    const bool reuse = getGUIParameterValue(QStringLiteral("ReuseSamples")).toInt() != 0;
    const ESTATUS sampling = TomoSolver::guardedSampling(
        [&] { return getSamples(measured, order, reuse); },
        QStringLiteral("Sampling error... There may not be enough samples on the measurement! Please adjust image "
                       "selection, minRadiance or # of samples."));
    if (sampling != HXS_NO_PROBLEM) {
        release();
        return sampling;
    }
    TomoSolver::prepareSimulated(m_vSimulatedPhotonDensity, measured, m_vMeasuredPhotonDensity);
    ESTATUS status = HXS_NO_PROBLEM;
    std::unique_ptr<BTOM_Core_ART> core;
    try {
        core = std::make_unique<BTOM_Core_ART>(*m_pReconInfo, m_vSimulatedPhotonDensity, m_vMeasuredPhotonDensity,
                                               &m_mapParameters, m_vSampledVertices);
        core->setStopFlag(stopFlag());
        const bool ok = core->run_Reconstruction(window);
        core->getSourceVolume(m_oResultGrid);
        TomoSolver::zeroUnmeasured(m_vSimulatedPhotonDensity, measured);
        status = ok ? HXS_NO_PROBLEM : HXS_PROCESS_FAILED;
    } catch (...) {
        postLogEntry(QStringLiteral("ART BTOM runntime error"), 1);
        status = HXS_OUT_OF_MEMORY;
    }
    core.reset();
    release();
    TomoSolver::logRunTime(started);
    return status;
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

void BTOMART::saveAnalysisParamsToXML(CPLXMLWriter* writer, const QString& element)
{
    TomoSolver::saveParameterElement(writer, element,
                                     TomoSolver::luminescenceAttributes(*m_pReconInfo, m_oSelectedSeqInfo), m_mapParameters);
}

bool BTOMART::readAnalysisParamsFromXML(CPLXMLReader* reader, const QString& type)
{
    return TomoSolver::readParameterElement(reader, type, m_mapParameters);
}

void BTOMART::getNumberofSampleNodeFromImage(std::vector<int>& counts)
{
    counts = TomoSolver::sampleCounts(m_vSampledVertices);
}

void BTOMART::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        event->ignore();
}
