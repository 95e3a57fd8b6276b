/*
 * Carries a luminescence solver widget from its parameter form to a finished run. buildGrid has to
 * come first, because it creates the reconstruction input that setup, mapping and saving
 * dereference, and fills the parameter map they read. Setup then derives the boundary coefficient
 * and validates the form, mapping turns the images into surface densities, and runReconstruction
 * wraps the sampling and core steps supplied by the method. Setup may be called off the GUI
 * thread, where it answers with the stored verdict instead of reading the form.
 */
#include "tomosolver/LumSolverWidget.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "tomosolver/LuminescenceMapping.h"
#include "tomosolver/SolverRun.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>

#include <ctime>

namespace TomoSolver {

// The table is kept by reference, not copied, so it must outlive the widget.
LumSolverWidget::LumSolverWidget(QWidget* parent, Qt::WindowFlags flags, QString owner,
                                 const std::vector<ParameterRow>& table, bool bSideViewRule)
    : ReconstructionBase(parent, flags), m_strOwner(std::move(owner)), m_rTable(table), m_bSideViewRule(bSideViewRule)
{
}

LumSolverWidget::~LumSolverWidget()
{
    delete m_pReconInfo;
    m_pReconInfo = nullptr;
}

void LumSolverWidget::buildGrid(QGridLayout* grid)
{
    // A repeated call replaces the input, so a pointer to the earlier one must not be kept across
    // it.
    delete m_pReconInfo;
    m_pReconInfo = new Recon3DInfo();
    fillParameterMap(m_mapParameters, m_rTable);
    GridConnections connections;
    connections.receiver = this;
    // Slots are named as text here, so renaming one of them without changing this text still
    // compiles but breaks the connection at run time.
    connections.lineEditSlot = SLOT(validateGUIParameters());
    connections.dataRangeSlot = SLOT(updateParameterValue());
    buildParameterGrid(grid, this, m_mapParameters, connections);
}

bool LumSolverWidget::validateGUIParameters()
{
    QString failure;
    if (!validateParameters(m_mapParameters, &failure)) {
        postLogEntry(failure, 3);
        return false;
    }
    return validateMore();
}

void LumSolverWidget::updateParameterValue()
{
    // sender() is null unless a signal triggered this slot, so a direct call tells the rule of no
    // changed box.
    applyDataRangeRule(m_mapParameters, sender());
}

void LumSolverWidget::setSideViewsEnabled(bool bEnabled)
{
    selectDataRange(m_mapParameters, bEnabled, m_bSideViewRule);
}

bool LumSolverWidget::setupGUIParamsters()
{
    m_pReconInfo->m_fReflectionCoef = effectiveReflectionCoefficient(m_pReconInfo->m_fIndexOfRefraction);
    // The palette validates on the GUI thread before it starts its analysis thread; there the
    // form is not touched and the verdict of that validation stands.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        return m_bValidated;
    // The verdict starts as false, so a call from another thread before any validation on the GUI
    // thread is refused.
    m_bValidated = validateGUIParameters();
    return m_bValidated;
}

QString LumSolverWidget::getGUIParameterValue(const QString& key) const
{
    return parameterValue(m_mapParameters, key, m_strOwner);
}

bool LumSolverWidget::mapPhotonDensity()
{
    // The values are converted from text, and Qt turns text that is empty or not a number into 0.
    // For the data range, 0 means that all views are taken.
    return mapLuminescencePhotonDensity(*m_pReconInfo, m_oSelectedSeqInfo,
                                        getGUIParameterValue(QStringLiteral("DataRange")).toInt(),
                                        getGUIParameterValue(QStringLiteral("MirrorXOffset")).toDouble(),
                                        getGUIParameterValue(QStringLiteral("AngleLimit")).toDouble(),
                                        m_vMeasuredPhotonDensity, stopFlag());
}

void LumSolverWidget::update3Dview()
{
    emit _changeOpacity(60);
}

bool LumSolverWidget::reconstruct(float**, float**, CHXSSequenceWindow*)
{
    return false;
}

ESTATUS LumSolverWidget::runReconstruction(std::vector<std::vector<float>>& measured, CHXSSequenceWindow* window,
                                           const std::function<bool()>& sample, const std::function<bool()>& core,
                                           const QString& runtimeError)
{
    const clock_t started = clock();
    freeMemory();
    // The connection must exist before update3Dview emits, or the window misses the opacity
    // change.
    const QMetaObject::Connection opacity = prepareWindow(this, window);
    if (window)
        update3Dview();
    // Each way out after this point calls release. A connection left behind would add up with the
    // next run's, and one emit would then reach the window several times.
    const auto release = [&opacity] {
        if (opacity)
            disconnect(opacity);
    };
    if (measured.empty()) {
        release();
        logRunTime(started);
        return HXS_INVALID_INPUT;
    }
    const ESTATUS sampling = guardedSampling(
        sample, QStringLiteral("Sampling error... There may not be enough samples on the measurement! Please adjust "
                               "image selection, minRadiance or # of samples."));
    if (sampling != HXS_NO_PROBLEM) {
        release();
        return sampling;
    }
    // The rows are sized and zeroed before the core runs, so results of an earlier run cannot show
    // through.
    prepareSimulated(m_vSimulatedPhotonDensity, measured, m_vMeasuredPhotonDensity);
    ESTATUS status = HXS_NO_PROBLEM;
    try {
        const bool ok = core();
        // This runs even when the core reports failure, but is skipped when it throws.
        zeroUnmeasured(m_vSimulatedPhotonDensity, measured);
        status = ok ? HXS_NO_PROBLEM : HXS_PROCESS_FAILED;
    } catch (...) {
        postLogEntry(runtimeError, 1);
        status = HXS_OUT_OF_MEMORY;
    }
    release();
    logRunTime(started);
    return status;
}

void LumSolverWidget::saveAnalysisParamsToXML(CPLXMLWriter* writer, const QString& element)
{
    saveParameterElement(writer, element, luminescenceAttributes(*m_pReconInfo, m_oSelectedSeqInfo), m_mapParameters);
}

bool LumSolverWidget::readAnalysisParamsFromXML(CPLXMLReader* reader, const QString& type)
{
    return readParameterElement(reader, type, m_mapParameters);
}

void LumSolverWidget::getNumberofSampleNodeFromImage(std::vector<int>& counts)
{
    counts = sampleCounts(m_vSampledVertices);
}

void LumSolverWidget::keyPressEvent(QKeyEvent* event)
{
    // An ignored key event goes on to the parent widget, so Escape is left to the parent. Other
    // keys end here, as the base handler is not called.
    if (event->key() == Qt::Key_Escape)
        event->ignore();
}

} // namespace TomoSolver
