#include "widget/BTOMNNLS.h"

#include "core/BTOM_Core_NNLS.h"
#include "ui_BTOMARTParams.h"

#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxreconmath/sampling/Sampling.h"
#include "tomosolver/LuminescenceMapping.h"
#include "tomosolver/SolverRun.h"
#include "tomosolver/TomoSampling.h"

#include <QKeyEvent>
#include <QThread>

#include <ctime>

namespace {

const QString kOwner = QStringLiteral("BTOMNNLS");

} // namespace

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

BTOMNNLS::BTOMNNLS(QWidget* parent, Qt::WindowFlags flags)
    : ReconstructionBase(parent, flags), m_pUi(std::make_unique<Ui::BTOMARTParams>())
{
    m_pUi->setupUi(this);
    init();
}

BTOMNNLS::~BTOMNNLS()
{
    delete m_pReconInfo;
    m_pReconInfo = nullptr;
}

void BTOMNNLS::init()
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

bool BTOMNNLS::validateGUIParameters()
{
    QString failure;
    if (!TomoSolver::validateParameters(m_mapParameters, &failure)) {
        postLogEntry(failure, 3);
        return false;
    }
    // A damping reduction of 0 would make the damping infinite.
    const ReconGUIParameter& damp = m_mapParameters[QStringLiteral("DampReduce")];
    if (!(damp.m_strValue.toDouble() > 0.0)) {
        postLogEntry(damp.m_strLabel + QStringLiteral("range:  ") + damp.m_strRange, 3);
        return false;
    }
    return true;
}

void BTOMNNLS::updateParameterValue()
{
    TomoSolver::applyDataRangeRule(m_mapParameters, sender());
}

void BTOMNNLS::setSideViewsEnabled(bool bEnabled)
{
    TomoSolver::selectDataRange(m_mapParameters, bEnabled, true);
}

bool BTOMNNLS::setupGUIParamsters()
{
    m_pReconInfo->m_fReflectionCoef = TomoSolver::effectiveReflectionCoefficient(m_pReconInfo->m_fIndexOfRefraction);
    return validateGUIParameters();
}

QString BTOMNNLS::getGUIParameterValue(const QString& key) const
{
    return TomoSolver::parameterValue(m_mapParameters, key, kOwner);
}

bool BTOMNNLS::mapPhotonDensity()
{
    return TomoSolver::mapLuminescencePhotonDensity(
        *m_pReconInfo, m_oSelectedSeqInfo, getGUIParameterValue(QStringLiteral("DataRange")).toInt(),
        getGUIParameterValue(QStringLiteral("MirrorXOffset")).toDouble(),
        getGUIParameterValue(QStringLiteral("AngleLimit")).toDouble(), m_vMeasuredPhotonDensity);
}

bool BTOMNNLS::getSamples(std::vector<std::vector<float>>& density, bool bReuse)
{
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
    for (size_t i = 0; i < density.size(); ++i)
        m_vSampledVertices[i] =
            TomoSolver::fillSamples(chosen[i], TomoSolver::sampleCount(counts, i, bReuse), density[i], 0, 0.0);
    return true;
}

void BTOMNNLS::update3Dview()
{
    emit _changeOpacity(60);
}

bool BTOMNNLS::reconstruct(float**, float**, CHXSSequenceWindow*)
{
    return false;
}

ESTATUS BTOMNNLS::reconstruct(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* window)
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
    const bool reuse = getGUIParameterValue(QStringLiteral("ReuseSamples")).toInt() != 0;
    const ESTATUS sampling = TomoSolver::guardedSampling(
        [&] { return getSamples(measured, reuse); },
        QStringLiteral("Sampling error... There may not be enough samples on the measurement! Please adjust image "
                       "selection, minRadiance or # of samples."));
    if (sampling != HXS_NO_PROBLEM) {
        release();
        return sampling;
    }
    TomoSolver::prepareSimulated(m_vSimulatedPhotonDensity, measured, m_vMeasuredPhotonDensity);
    ESTATUS status = HXS_NO_PROBLEM;
    std::unique_ptr<BTOM_Core_NNLS> core;
    try {
        core = std::make_unique<BTOM_Core_NNLS>(*m_pReconInfo, m_vSimulatedPhotonDensity, m_vMeasuredPhotonDensity,
                                                &m_mapParameters, m_vSampledVertices);
        const QString solver = m_mapParameters.contains(QStringLiteral("NNLSSolver"))
                                   ? getGUIParameterValue(QStringLiteral("NNLSSolver"))
                                   : QStringLiteral("1");
        core->setNNLSSolverMethod(solver.toInt());
        core->setLCurveMethod(m_mapParameters.contains(QStringLiteral("LCURVE")) &&
                              getGUIParameterValue(QStringLiteral("LCURVE")).toInt() != 0);
        core->setStopFlag(stopFlag());
        const bool ok = core->run_Reconstruction(window);
        core->getSourceVolume(m_oResultGrid);
        m_fChi2 = core->getChi2();
        m_fDampReduction = core->getDampReduction();
        TomoSolver::zeroUnmeasured(m_vSimulatedPhotonDensity, measured);
        status = ok ? HXS_NO_PROBLEM : HXS_PROCESS_FAILED;
    } catch (...) {
        postLogEntry(QStringLiteral("NNLS BTOM runtime error"), 1);
        status = HXS_OUT_OF_MEMORY;
    }
    core.reset();
    release();
    TomoSolver::logRunTime(started);
    return status;
}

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

void BTOMNNLS::saveAnalysisParamsToXML(CPLXMLWriter* writer, const QString& element)
{
    TomoSolver::saveParameterElement(writer, element,
                                     TomoSolver::luminescenceAttributes(*m_pReconInfo, m_oSelectedSeqInfo), m_mapParameters);
}

bool BTOMNNLS::readAnalysisParamsFromXML(CPLXMLReader* reader, const QString& type)
{
    return TomoSolver::readParameterElement(reader, type, m_mapParameters);
}

void BTOMNNLS::getNumberofSampleNodeFromImage(std::vector<int>& counts)
{
    counts = TomoSolver::sampleCounts(m_vSampledVertices);
}

void BTOMNNLS::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        event->ignore();
}
