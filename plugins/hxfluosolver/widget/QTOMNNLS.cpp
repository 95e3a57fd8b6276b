/*
 * Runs the reconstruction behind a grid of parameter editors and hands its results on as text rows
 * and XML. The parameter map is the shared state: init fills it before the editors are built,
 * validation and XML work on it, and the solver core gets its address. reconstruct samples the
 * measured densities, solves, and leaves volume, chi2 and damping in members that getResultsOutput
 * formats later. While m_bRunning is set, init and the restore button refuse to work. Steps run
 * through onGuiThread are given up once a stop is requested.
 */
#include "QTOMNNLS.h"

#include "QTOMNNLSParameters.h"
#include "core/QTOM_Core_NNLS.h"

#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/xml/PLXMLReader.h"
#include "hxformats/xml/PLXMLWriter.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include "tomosolver/SolverRun.h"
#include "tomosolver/TomoParameters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>

#include <cmath>
#include <ctime>

namespace {

// The match is exact and case-sensitive. The result points into the table itself, so nobody frees
// it; null marks a name the table lacks, which the XML reader uses to skip that entry.
const QTOMParameterRow* defaultRow(const QString& strName)
{
    for (const QTOMParameterRow& row : kQTOMNNLSParameters)
        if (strName == QLatin1String(row.name))
            return &row;
    return nullptr;
}

} // namespace

// Because the call waits, the step may capture the caller's locals by reference. After a false
// return those locals still hold their starting values, so callers must initialise them to the
// failing case.
template <class F>
bool QTOMNNLS::onGuiThread(F f)
{
    return hxtoolkit::runOnThreadOf(*this, f, stopFlag());
}

QTOMNNLS::QTOMNNLS(QWidget* pParent, Qt::WindowFlags oFlags)
    : ReconstructionBase(pParent, oFlags)
{
    // setupUi has to come before init, which places the editors in the grid that setupUi creates.
    m_oUi.setupUi(this);
    m_strMethodName = QStringLiteral("NNLS");
    init();
}

QTOMNNLS::~QTOMNNLS()
{
    // The pointer is cleared because the base class destructor runs after this one and must not
    // meet a dangling address.
    delete m_pReconInfo;
    m_pReconInfo = nullptr;
}

void QTOMNNLS::init()
{
    // The core reads the input and the table while a run lasts: a rebuild then would pull them
    // away from under it.
    if (m_bRunning.load()) {
        postLogEntry(QStringLiteral("QTOMNNLS: the parameters cannot be restored while a reconstruction runs."), 2);
        return;
    }
    // The new object replaces whatever the old one held, mesh and image list included, so no
    // pointer into it may be kept across a call to init.
    delete m_pReconInfo;
    m_pReconInfo = new Recon3DInfoQTOM();
    m_mapParameters.clear();
    std::vector<TomoSolver::ParameterRow> rows;
    for (const QTOMParameterRow& row : kQTOMNNLSParameters)
        rows.push_back({row.name, row.type, row.widget, row.value, row.range, row.label, row.hidden});
    TomoSolver::fillParameterMap(m_mapParameters, rows);
    buildParameters();
    // The flag is a cached copy of the map entry and can only be read once the map is filled;
    // updateCheckedValue keeps it in step with later clicks.
    m_bWeightApplied = getGUIParameterValue(QStringLiteral("WeightIsAppliedToRecon")).toInt() != 0;
}

void QTOMNNLS::buildParameters()
{
    QGridLayout* pGrid = m_oUi.m_paramGrid;
    TomoSolver::GridConnections oConnections;
    oConnections.receiver = this;
    oConnections.lineEditSlot = SLOT(validateGUIParameters());
    oConnections.checkBoxSlot = SLOT(updateCheckedValue(int));
    oConnections.dataRangeSlot = SLOT(updateParameterValue());
    // The return value serves as the grid row for the restore button, which therefore sits below
    // the editors.
    const int r = TomoSolver::buildParameterGrid(pGrid, this, m_mapParameters, oConnections);
    auto* pRestore = new QPushButton(QStringLiteral("Restore Defaults"), this);
    pRestore->setObjectName(QStringLiteral("RestoreDefaults"));
    pGrid->addWidget(pRestore, r, 1);
    connect(pRestore, &QPushButton::clicked, this, &QTOMNNLS::onRestoreDefaultBtnClicked);
}

void QTOMNNLS::clearLayout(QLayout* pLayout, bool bDeleteWidgets)
{
    if (!pLayout)
        return;
    // Taking index 0 until null comes back empties the layout without counting, since the
    // remaining items move up after each take.
    while (QLayoutItem* pItem = pLayout->takeAt(0)) {
        if (bDeleteWidgets) {
            if (QWidget* pWidget = pItem->widget()) {
                // deleteLater acts only when the event loop runs again, so the widget is hidden at
                // once. Deleting directly would destroy the restore button while its own clicked
                // signal is still being delivered.
                pWidget->hide();
                pWidget->deleteLater();
            }
        }
        if (QLayout* pChild = pItem->layout())
            clearLayout(pChild, bDeleteWidgets);
        // Deleting the item does not delete a widget it held, but it does delete a nested layout,
        // which is its own item. That is why the child is emptied first.
        delete pItem;
    }
}

void QTOMNNLS::onRestoreDefaultBtnClicked()
{
    // Tested here as well as in init: otherwise the grid would be emptied first and init would
    // then refuse to refill it.
    if (m_bRunning.load())
        return;
    // The entries drop their editors before these are scheduled for deletion, so the map never
    // points to a dying widget.
    for (ReconGUIParameter& p : m_mapParameters)
        p.m_pWidget = nullptr;
    clearLayout(m_oUi.m_paramGrid, true);
    init();
}

bool QTOMNNLS::validateGUIParameters()
{
    bool bValid = false;
    const bool bRan = onGuiThread([this, &bValid]() {
        QString strFailure;
        bValid = TomoSolver::validateParameters(m_mapParameters, &strFailure);
        if (!bValid)
            postLogEntry(strFailure, 3);
    });
    // A check that did not run because of a stop request counts as invalid, so no run starts on
    // unchecked values.
    return bRan && bValid;
}

void QTOMNNLS::updateCheckedValue(int nState)
{
    // sender() is null when this is called directly instead of through a signal; the call then
    // changes nothing.
    auto* pBox = qobject_cast<QCheckBox*>(sender());
    if (!pBox)
        return;
    for (auto it = m_mapParameters.begin(); it != m_mapParameters.end(); ++it) {
        if (it.value().m_pWidget == pBox && it.key().contains(QLatin1String("WeightIsAppliedToRecon")))
            m_bWeightApplied = nState != 0;
    }
}

void QTOMNNLS::updateParameterValue()
{
    TomoSolver::applyDataRangeRule(m_mapParameters, sender());
}

void QTOMNNLS::setSideViewsEnabled(bool bEnabled)
{
    TomoSolver::selectDataRange(m_mapParameters, bEnabled, true);
}

QString QTOMNNLS::getGUIParameterValue(const QString& strName) const
{
    return TomoSolver::parameterValue(m_mapParameters, strName, QStringLiteral("QTOMNNLS"));
}

bool QTOMNNLS::setupGUIParamsters()
{
    // The coefficient is derived from the refractive index again at each call, and also when the
    // validation after it fails.
    if (m_pReconInfo) {
        m_pReconInfo->m_fReflectionCoef = TomoSolver::effectiveReflectionCoefficient(m_pReconInfo->m_fIndexOfRefraction);
    }
    return validateGUIParameters();
}

void QTOMNNLS::update3Dview()
{
    emit _changeOpacity(60);
}

void QTOMNNLS::getNumberofSampleNodeFromImage(std::vector<int>& counts)
{
    counts.resize(m_vSampledVertices.size());
    for (size_t i = 0; i < m_vSampledVertices.size(); ++i)
        counts[i] = int(m_vSampledVertices[i].size());
}

void QTOMNNLS::keyPressEvent(QKeyEvent* pEvent)
{
    // An ignored key event travels on to the parent widget, so Escape can still act there; other
    // keys end here.
    if (pEvent->key() == Qt::Key_Escape)
        pEvent->ignore();
    else
        pEvent->accept();
}

// The argument measured serves only the emptiness test and the sampling. The core works on
// m_vMeasuredPhotonDensity, which must be filled for the same images beforehand. The guards unwind
// in reverse order on return: opacity connection, enabling, running flag.
ESTATUS QTOMNNLS::reconstruct(std::vector<std::vector<float>>& measured, std::vector<std::vector<float>>& weights,
                              CHXSSequenceWindow* pWindow)
{
    const clock_t tStart = clock();
    freeMemory();
    // The stop request is cleared by whoever starts the run, before it starts: one that came
    // between then and now ends this run too.
    m_bRunning.store(true);
    struct RunningGuard {
        std::atomic<bool>& flag;
        ~RunningGuard() { flag.store(false); }
    } oRunning{m_bRunning};
    onGuiThread([this]() { setEnabled(false); });
    // Enabled again on every way out; from a worker without waiting for it: the palette that asked
    // the run to stop may be waiting for this thread and serve no events meanwhile (the queued step
    // does not run once the widget is gone).
    struct EnableGuard {
        QTOMNNLS* p;
        ~EnableGuard()
        {
            if (QThread::currentThread() == p->thread())
                p->setEnabled(true);
            else
                hxtoolkit::postToThreadOf(*p, [q = p]() { q->setEnabled(true); });
        }
    } oEnable{this};

    // The connection is made before update3Dview emits its opacity signal and lasts only for this
    // run; the guard below removes it.
    QMetaObject::Connection oOpacity = TomoSolver::prepareWindow(this, pWindow);
    if (pWindow)
        update3Dview();
    struct OpacityGuard {
        QMetaObject::Connection& c;
        ~OpacityGuard()
        {
            if (c)
                QObject::disconnect(c);
        }
    } oOpacityGuard{oOpacity};

    ESTATUS eStatus = HXS_NO_PROBLEM;
    if (measured.empty()) {
        eStatus = HXS_INVALID_INPUT;
    } else {
        const bool bReuse = getGUIParameterValue(QStringLiteral("ReuseSamples")).toInt() != 0;
        const ESTATUS eSampled = TomoSolver::guardedSampling(
            [&]() { return getSamples(measured, bReuse); },
            QStringLiteral("Sampling error... There may not be enough samples on the measurement! Please adjust image "
                           "selection, minRadiance or # of samples."));
        // This early return relies on the guards above to enable the widget and clear the running
        // flag.
        if (eSampled != HXS_NO_PROBLEM)
            return eSampled;
        TomoSolver::prepareSimulated(m_vSimulatedPhotonDensity, m_vMeasuredPhotonDensity, m_vMeasuredPhotonDensity);
        bool bRun = false;
        try {
            QTOM_Core_NNLS oCore(*m_pReconInfo, m_vSimulatedPhotonDensity, m_vMeasuredPhotonDensity, weights,
                                 &m_mapParameters, m_vSampledVertices, m_bWeightApplied);
            // A map without the entry falls back to solver 1, and below to no L-curve.
            const int nSolver = m_mapParameters.contains(QStringLiteral("NNLSSolver"))
                ? getGUIParameterValue(QStringLiteral("NNLSSolver")).toInt()
                : 1;
            const int nLCurve = m_mapParameters.contains(QStringLiteral("LCURVE"))
                ? getGUIParameterValue(QStringLiteral("LCURVE")).toInt()
                : 0;
            oCore.setNNLSSolverMethod(nSolver);
            oCore.setLCurveMethod(nLCurve != 0);
            oCore.setStopFlag(stopFlag());
            bRun = oCore.run_Reconstruction(pWindow);
            // The results are fetched even when the run returned false or was stopped, so the
            // status, not these members, tells whether they count.
            oCore.getSourceVolume(m_oResultGrid);
            m_fChi2 = oCore.getChi2();
            m_fDampReduction = oCore.getDampReduction();
            m_nReserved = oCore.getExcitationSkip();
            // A stop and a failed solve give the same status; the caller cannot tell them apart by
            // it.
            if (oCore.wasStopped())
                eStatus = HXS_PROCESS_FAILED;
        } catch (...) {
            // The handler takes any exception, not only a failed allocation, and reports them all
            // with the one status.
            postLogEntry(QStringLiteral("NNLS QTOM runtime error"), 1);
            eStatus = HXS_OUT_OF_MEMORY;
        }
        if (eStatus == HXS_NO_PROBLEM) {
            TomoSolver::zeroUnmeasured(m_vSimulatedPhotonDensity, m_vMeasuredPhotonDensity);
            if (!bRun)
                eStatus = HXS_PROCESS_FAILED;
        }
    }
    TomoSolver::logRunTime(tStart);
    return eStatus;
}

void QTOMNNLS::getResultsOutput(QStringList& lstNames, QStringList& lstValues)
{
    // Names and values are parallel lists matched by position: a row added to one needs its
    // partner at the same place in the other. A chi2 of 0.00123 is shown as 1.23e-03.
    lstNames << QStringLiteral("Final voxel size (mm)") << QStringLiteral("Number of voxels")
             << QStringLiteral("Reduced Chi2") << QStringLiteral("Index Of Refraction")
             << QStringLiteral("Damp Reduce Final") << QStringLiteral("Exc Skip Final");
    lstValues << QString::asprintf("%.2f", m_oResultGrid.getXGridsize())
              << QString::asprintf("%d", int(m_oResultGrid.getNumberSource())) << QString::asprintf("%.2e", double(m_fChi2))
              << QString::asprintf("%.2f", double(m_pReconInfo ? m_pReconInfo->m_fIndexOfRefraction : 0.0f))
              << QString::asprintf("%.2e", double(m_fDampReduction)) << QString::asprintf("%d", m_nReserved);
    TomoSolver::appendParameterRows(m_mapParameters, lstNames, lstValues);
    lstNames << QStringLiteral("TransmissionNormalized");
    lstValues << (m_oSelectedSeqInfo.m_iUnit == 3 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void QTOMNNLS::saveAnalysisParamsToXML(CPLXMLWriter* pWriter, const QString& strTag)
{
    if (!pWriter)
        return;
    // The info object is dereferenced without a test, so init must have run.
    TomoSolver::saveParameterElement(pWriter, strTag, TomoSolver::luminescenceAttributes(*m_pReconInfo, m_oSelectedSeqInfo),
                                     m_mapParameters);
}

bool QTOMNNLS::readAnalysisParamsFromXML(CPLXMLReader* pReader, const QString& strType)
{
    if (!pReader)
        return false;
    bool bRead = false;
    onGuiThread([&]() {
        bRead = TomoSolver::readParameterElement(pReader, strType, m_mapParameters);
        if (!bRead)
            return;
        // A stored line-edit text outside its range is taken and shown as it is: the next
        // validation (before every run) marks it and names its range, and the user corrects it.
        // A stored choice beyond a list's entries would leave the list without a choice, which no
        // validation refuses: it keeps the default instead.
        for (auto it = m_mapParameters.begin(); it != m_mapParameters.end(); ++it) {
            ReconGUIParameter& p = it.value();
            const QTOMParameterRow* pRow = defaultRow(it.key());
            if (!pRow || p.m_nWidgetKind != ReconGUIParameter::ComboBox)
                continue;
            // A list of three entries accepts 0 to 2; a stored 5 goes back to the table's default.
            const bool bValid = p.m_strValue.toInt() >= 0 && p.m_strValue.toInt() < TomoSolver::comboItems(p.m_strRange).size();
            if (!bValid) {
                p.m_strValue = QString::fromLatin1(pRow->value);
                // The editor is refreshed along with the map, or it would go on showing a choice
                // the solver does not use.
                TomoSolver::showValue(p);
            }
        }
    });
    return bRead;
}
