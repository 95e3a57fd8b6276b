/*
 * Follows the active sequence, lists its filters from the analysis's image map and runs the
 * luminescence reconstruction on the checked ones. A start goes through the data preview, whose
 * parameters arrive in runReconstruction; that copies the check marks and radiances into the image
 * map, lets runThreads wait for the worker and has showRunResults fill the Results tab. The image
 * map is shared with the analysis thread, so refills and new runs are turned away while
 * m_bAnalysisLocked is set. m_strSequenceId names the sequence followed, and m_nResultState
 * decides whether a refill of the filter list also empties the result table.
 */
#include "CHXSSLABTOMPalette.h"

#include "tomopalette/CHXSWPQuantResultWindow.h"
#include "tomopalette/TomoPaletteActions.h"

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"
#include "hxanalysis/pdmap/CDLWindow.h"
#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"

#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxanalysis/preview/AnalysisInterfaceToolBox.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hximage/CILHistogram.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include "rules/LumPaletteRules.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtoolkit/process/EventServing.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString kType = QStringLiteral("BTOM");

void logWarning(const QString& strText)
{
    postLogEntry(strText, 2);
}

/// The small filter picture of the filter list's rows: a band of the visible spectrum.
QIcon filterIcon()
{
    // Built on the first call and not at namespace scope, because a QPixmap needs the running
    // application. The rows then share this one icon.
    static const QIcon oIcon = [] {
        QPixmap oPicture(16, 16);
        oPicture.fill(Qt::transparent);
        QPainter oPainter(&oPicture);
        QLinearGradient oBand(1.0, 0.0, 15.0, 0.0);
        oBand.setColorAt(0.0, QColor(120, 60, 200));
        oBand.setColorAt(0.35, QColor(40, 160, 230));
        oBand.setColorAt(0.6, QColor(80, 200, 60));
        oBand.setColorAt(0.8, QColor(240, 200, 40));
        oBand.setColorAt(1.0, QColor(220, 40, 30));
        oPainter.setPen(QColor(90, 90, 90));
        oPainter.setBrush(oBand);
        oPainter.drawRoundedRect(QRectF(1.5, 4.5, 13.0, 7.0), 2.0, 2.0);
        return QIcon(oPicture);
    }();
    return oIcon;
}

/// Ends the busy state however the run leaves.
struct AnalysisLock {
    explicit AnalysisLock(CHXSBasePalette* pPalette)
        : m_pPalette(pPalette)
    {
        m_pPalette->lockAnalysisData(true);
    }
    ~AnalysisLock() { m_pPalette->lockAnalysisData(false); }
    CHXSBasePalette* m_pPalette;
};

} // namespace

// setupUi has to come first, since it creates the widgets that setControls and init() use. The
// method list is connected last, after init() has loaded the plug-ins.
CHXSSLABTOMPalette::CHXSSLABTOMPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags oFlags)
    : CTomoPaletteBase(pParent, pszName, bModal, oFlags, kType, QStringLiteral("btom"), QStringLiteral("BTOM_Palette"))
{
    setupUi(this);
    setControls({m_pSLABTOMStartBtn, m_BTOMmethod, m_pSavedResultsCB, m_pSaveResultsBtn, m_pLoadResultsBtn,
                 m_pDeleteResultsBtn, m_pExportResultsBtn, m_pPhotonDensityMapsBtn, m_pCheckAlignmentBtn,
                 m_pWPQuantResultPB, m_pWPQuantResultCB, m_pBTOMResultsLV, m_pAdvanceParamsdockWidget});
    SLABTOMTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    init();
    connectMethodList();
}

// One mutex for all instances of the palette, guarding m_bAcceptSequenceChange. C++ makes the
// first construction of the static thread-safe.
QMutex& CHXSSLABTOMPalette::processWindowMutex()
{
    static QMutex oMutex;
    return oMutex;
}

CHXSSLABTOMPalette::~CHXSSLABTOMPalette()
{
    destroy();
}

void CHXSSLABTOMPalette::init()
{
    {
        // The inner braces let go of the mutex right after the write, so the rest of init() runs
        // without it.
        QMutexLocker oLock(&processWindowMutex());
        m_bAcceptSequenceChange = true;
    }
    useSmallFont({m_pSequenceLabel, m_plblTissueType, m_plblSourceType, textLabel2, m_pSelectedLabel, textLabel1_2,
                  textLabel1_5, textLabel2_2, m_pBTOMResultsLbl, textLabel1_3});
    SLABTOMTabWidget->setFixedWidth(280);
    groupBox2->setFixedHeight(100);
    for (QWidget* pButton : {static_cast<QWidget*>(m_pPhotonDensityMapsBtn), static_cast<QWidget*>(m_pExportResultsBtn),
                             static_cast<QWidget*>(m_pDeleteResultsBtn), static_cast<QWidget*>(m_pLoadResultsBtn),
                             static_cast<QWidget*>(m_pSLABTOMStartBtn), static_cast<QWidget*>(m_pSaveResultsBtn)})
        pButton->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    makeSolverStack(m_pAlgorithmStackedWidget, m_setttingLayout);
    loadPlugins();
    m_bAutoResultName = false;
    m_strSequenceId.clear();

    m_pBTOMResultsLV->clear();
    m_pBTOMResultsLV->setHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    // The result rows keep the order in which resultRows delivers them, as sorting would mix
    // solver values, thresholds and database names.
    m_pBTOMResultsLV->setSortingEnabled(false);
    m_pSLABTOMStartBtn->setEnabled(false);
    m_pPhotonDensityMapsBtn->setEnabled(false);
    m_pExportResultsBtn->setEnabled(false);
    m_pExportResultsBtn->setIcon(QIcon(QStringLiteral(":/images/export_enabled.xpm")));
    m_pExportResultsBtn->setIconSize(QSize(14, 14));
    m_pExportResultsBtn->setText(QStringLiteral("Export Results"));

    m_pSeqWavelengthsLV->clear();
    m_pSeqWavelengthsLV->setAllColumnsShowFocus(true);
    m_pSeqWavelengthsLV->setColumnCount(3);
    m_pSeqWavelengthsLV->setHeaderLabels(
        {QStringLiteral("EM Wavelength"), QStringLiteral("MinRadiance"), QStringLiteral("Threshold %")});
    m_pSeqWavelengthsLV->setColumnWidth(0, 110);
    // The hidden column still matters: runReconstruction parses the minimum radiance from its text
    // and derives each image's dynamic range from it.
    m_pSeqWavelengthsLV->setColumnHidden(1, true);
    m_pSeqWavelengthsLV->setSortingEnabled(true);
    m_pSeqWavelengthsLV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pBTOMResultsLV->setColumnWidth(0, 130);
    m_pBTOMResultsLV->setRootIsDecorated(false);
    m_pBTOMResultsLV->setSelectionMode(QAbstractItemView::ExtendedSelection);

    textLabel1_5->hide();
    m_pRefractiveIndexTxt->hide();
    // Set before textChanged is connected further down, so this first text does not start a
    // validation while the optical properties are not yet set up.
    m_pRefractiveIndexTxt->setText(QStringLiteral("1.4"));
    m_pAdvanceParamsdockWidget->hide();
    m_pSavedResultsCB->setEditText(QStringLiteral("<< No Data available >>"));
    m_bAnalysisLocked = false;
    m_bManualRecon = false;

    makeStartMenu(m_pStartMenu);
    // itemChanged feeds two slots that each look at one column: this one takes the check mark in
    // column 0, and onMinRadianceChanged takes the radiance in column 1.
    connect(m_pSeqWavelengthsLV, &QTreeWidget::itemChanged, this, &CHXSSLABTOMPalette::onSelectionChangedWavelengthLV,
            Qt::UniqueConnection);
    connect(m_pSeqWavelengthsLV, &QTreeWidget::itemClicked, this, &CHXSSLABTOMPalette::setDynamicRangeEditable,
            Qt::UniqueConnection);
    connect(m_pSeqWavelengthsLV, &QTreeWidget::itemChanged, this, &CHXSSLABTOMPalette::onMinRadianceChanged,
            Qt::UniqueConnection);
    // The slot has two overloads, so QOverload names the one without an argument, which fits the
    // signal.
    connect(m_pSeqWavelengthsLV, &QTreeWidget::itemSelectionChanged, this,
            QOverload<>::of(&CHXSSLABTOMPalette::onUpdateWavelengthSelection), Qt::UniqueConnection);
    connect(m_pRefractiveIndexTxt, &QLineEdit::textChanged, this, &CHXSSLABTOMPalette::onIndexOfRefractionTextChange,
            Qt::UniqueConnection);
    if (CHXPreferenceSignal* pPreferences = CHXPreference::getSignalHandler()) {
        connect(pPreferences, &CHXPreferenceSignal::activeUserChanged, this, &CHXSSLABTOMPalette::onActiveUserChange,
                Qt::UniqueConnection);
        connect(pPreferences, &CHXPreferenceSignal::updatePreferenceSetting, this,
                &CHXSSLABTOMPalette::updateUserPreferences, Qt::UniqueConnection);
    }
    // Only the luminescence palette runs a batch of sequences.
    connect(m_pBatchProcessBtn, &QPushButton::clicked, this, &CHXSSLABTOMPalette::onClickBatchMode, Qt::UniqueConnection);
    initOptProps();

    makeResultsTabControl();
    SLABTOMTabWidget->setAutoFillBackground(false);
    makeResultsMenu(m_pContextMenu);
    m_strAnalysisType = kType;
    m_bResultNameEdited = false;
    m_strWPQuantText.clear();
    initWPQuantResultControls();
    connectControls();
}

void CHXSSLABTOMPalette::destroy()
{
    // Waited for until it ended (the stop request lets go of any step the run waits for on this
    // thread): the analysis and its solver go with the palette.
    if (m_oBTOMAnalysis.isRunning()) {
        m_oBTOMAnalysis.requestStop();
        hxtoolkit::finishWorker(m_oBTOMAnalysis, QStringLiteral("BTOM reconstruction"));
    }
    hxtoolkit::acceptIfEnded(m_oBTOMAnalysis);
    // The solver widgets are pages of the palette's stack and go with it, while the application
    // still lives; their plug-ins stay loaded and make them again for another palette.
    // The controls that start work reach the palette no more: the start button, the filter
    // list's selection, the method list and the start menu.
    disconnect(m_pSLABTOMStartBtn, &QToolButton::clicked, this, nullptr);
    disconnect(m_pSeqWavelengthsLV, &QTreeWidget::itemSelectionChanged, this, nullptr);
    disconnect(m_BTOMmethod, QOverload<int>::of(&QComboBox::currentIndexChanged), this, nullptr);
    if (m_pStartMenu)
        disconnect(m_pStartMenu, nullptr, this, nullptr);
    // The deleted members are set to null because other methods test them before use, for instance
    // onClickStartRecon for the menu and onSequenceRemoved for the results control.
    delete m_pResultsTabControl;
    m_pResultsTabControl = nullptr;
    delete m_pStartMenu;
    m_pStartMenu = nullptr;
    delete m_pWPQuantResultWnd;
    m_pWPQuantResultWnd = nullptr;
}

void CHXSSLABTOMPalette::languageChange()
{
    retranslateUi(this);
}

// ---- Solver plug-ins ------------------------------------------------------------------------

void CHXSSLABTOMPalette::UpdateReconMethod(const QString& strName)
{
    // The analysis is given the solver of the plug-in whose page is now shown. When no plug-in is
    // found for the name, it keeps the solver it had.
    if (AnalysisAlgorithmPluginBase* pPlugin = showTomoSolverPage(m_oSolvers, strName, m_pAlgorithmStackedWidget, m_BTOMmethod))
        m_oBTOMAnalysis.setup3DreconPointer(pPlugin->getAnalysisPointer());
}

// ---- Optical properties and the index of refraction -----------------------------------------

bool CHXSSLABTOMPalette::initOptProps()
{
    initOptPropsControls(m_pOptHandler, m_pXYPlot, m_pPlotDisplayFrame, m_pTissuePropsCB, m_pSourceModelCB,
                         m_pRefractiveIndexTxt, m_pPlotCB, BTOM, m_lstTissueNames);
    // The tissue list offers the tissues under the names users know them by. The alias table is
    // a hash whose order changes from run to run, so the names keep one order: "Mouse Tissue"
    // first, the others after it by name.
    QStringList lstDisplay = m_pOptHandler->tissueNameTable().keys();
    // If exactly one of the two names is "Mouse Tissue", that one comes first; otherwise plain
    // string order decides. "Bone", "Mouse Tissue", "Brain" become "Mouse Tissue", "Bone",
    // "Brain". Comparing the name with itself yields false, as std::sort requires.
    std::sort(lstDisplay.begin(), lstDisplay.end(), [](const QString& a, const QString& b) {
        const bool bA = a == QLatin1String("Mouse Tissue"), bB = b == QLatin1String("Mouse Tissue");
        return bA != bB ? bA : a < b;
    });
    {
        // Emptying and refilling the box would signal a selection change for passing states. The
        // labels are updated once afterwards by onSelChangeOptProps.
        const QSignalBlocker oBlock(m_pTissuePropsCB);
        m_pTissuePropsCB->clear();
        m_pTissuePropsCB->addItems(lstDisplay);
    }
    onSelChangeOptProps();
    return true;
}

void CHXSSLABTOMPalette::onSelChangeOptProps()
{
    SOpticalPropsTabData oData;
    if (!m_pOptHandler || !m_pOptHandler->getSelectedOptProps(&oData)) {
        m_plblSourceType->setText(QStringLiteral("Source: N/A"));
        m_plblTissueType->setText(QStringLiteral("Tissue: N/A"));
        return;
    }
    // An empty name and the text "Database not found", in whatever case, both appear as N/A, so a
    // lookup message is not shown as if it were a tissue or a source.
    auto label = [](const QString& strTitle, const QString& strName) {
        return strName.isEmpty() || strName.contains(QLatin1String("Database not found"), Qt::CaseInsensitive)
            ? strTitle + QStringLiteral("N/A")
            : strTitle + QStringLiteral("<i>%1</i>").arg(strName);
    };
    m_plblSourceType->setText(label(QStringLiteral("Source: "), oData.m_strSourceName));
    m_plblTissueType->setText(label(QStringLiteral("Tissue: "), oData.m_strTissueName));
}

void CHXSSLABTOMPalette::advanced_mode_options(bool /*bAdvanced*/)
{
    // Whatever the option, the source spectrum can be chosen and the plot switched.
    m_pSourceModelCB->show();
    textLabel2_2->show();
    m_pPlotCB->setEnabled(true);
}

// Checks the index of refraction as the text changes and before a run. An unacceptable text is
// replaced at once by the default 1.4, so the field holds a usable number afterwards even when
// false is returned.
bool CHXSSLABTOMPalette::validateInputs()
{
    if (LumPalette::isIndexOfRefractionAcceptable(m_pRefractiveIndexTxt->text()))
        return true;
    logWarning(QStringLiteral("Internal medium index of refraction value is wrong, using default."));
    ParamsTabData oDefaults;
    getParamsFromUserPreferences(&oDefaults);
    setBTOMParams(oDefaults);
    return false;
}

void CHXSSLABTOMPalette::onIndexOfRefractionTextChange(const QString& /*strText*/)
{
    validateInputs();
}

void CHXSSLABTOMPalette::setIndexofRefraction(float fValue)
{
    // Without the block the new text would come back through onIndexOfRefractionTextChange into
    // validateInputs, which itself calls this method to put the default in.
    const QSignalBlocker oBlock(m_pRefractiveIndexTxt);
    // Six significant digits hide the error of widening a float: 1.4f is about 1.39999998 as a
    // double and is still written as "1.4".
    m_pRefractiveIndexTxt->setText(QString::number(double(fValue), 'g', 6));
}

// ---- Sequence tracking and the filter list --------------------------------------------------

void CHXSSLABTOMPalette::onDatasetChanged(CHXSDataset* pDataset)
{
    if (!pDataset)
        return;
    // For a dataset of a sequence the validity is left as onSequenceChanged set it. Both other
    // cases, the trans-illumination overview and a dataset without a sequence, reach the last line
    // and mark the data invalid.
    if (CHXSSequenceDataset* pSequence = pDataset->getSequenceDataset()) {
        onSequenceChanged(pSequence);
        // A trans-illumination overview made of the sequence is no data of this analysis.
        if (!pDataset->isTransIllumOverviewResultDataset())
            return;
    } else {
        // The sequence the palette follows once a step has ended is not the active one any more.
        followsOnceTheStepsEnd(false, {});
    }
    m_bValidData = false;
}

void CHXSSLABTOMPalette::onSequenceChanged(CHXSSequenceDataset* pSequence)
{
    // Only tried, so the GUI thread does not wait here. If someone else holds the mutex, the flag
    // is not consulted and the change is followed.
    if (processWindowMutex().tryLock()) {
        const bool bAccept = m_bAcceptSequenceChange;
        processWindowMutex().unlock();
        if (!bAccept)
            return;
    }
    if (!pSequence || m_bAnalysisLocked)
        return;
    // The comparison ignores case. Activating the same sequence again counts as no change, so it
    // brings no save question and does not cancel the preview.
    const bool bOther = m_strSequenceId.toLower() != pSequence->getSequenceID().toLower();
    // Following another sequence asks whether to save the result shown: while a step works, once
    // it has ended.
    const QPointer<CHXSSequenceDataset> pLater(pSequence);
    // When the change is put off, this call ends here and the lambda repeats it later. The
    // QPointer turns null if the sequence is deleted in between, and then nothing is followed.
    if (followsOnceTheStepsEnd(bOther && holdsUnansweredResult(), [this, pLater] {
            if (pLater)
                onSequenceChanged(pLater);
        }))
        return;
    m_pSequenceDataset = pSequence;
    m_nResultState = 0;
    if (bOther) {
        // Both the question and the preview lookup come before updateProperties, because until
        // then m_strSequenceId still names the sequence before.
        askToSaveExistingResults(false);
        // The preview of the sequence before would start a run of this one with its settings.
        if (CHXSAnalysisUserInterface* pPrevious = getUniversalAnalysisInterface(m_strSequenceId))
            pPrevious->onClickCancel();
    }
    {
        // The result of the sequence before was offered for saving above; the refill of this one
        // does not offer it again under this sequence's name.
        const QScopedValueRollback<bool> oAsked(m_bResultOffered, bOther);
        updateProperties(pSequence);
    }
    updatePaletteValidity();
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (!pWindow)
        return;
    followDataPreviewTab(pWindow);
    enableReconstruction(true);
    C3DVolume* pVolume = pSequence->get3DVolume();
    // The refill for a newly followed sequence has emptied the result table. Rows that
    // showRunResults stored under this sequence's ID are put back from there.
    if (pVolume && pVolume->getResultLoadedStatus()) {
        QStringList lstKeys, lstValues;
        m_oBTOMAnalysis.getDisplayedResultData(m_strSequenceId, lstKeys, lstValues);
        if (!lstKeys.isEmpty() && !lstValues.isEmpty())
            updateResultsView(lstKeys, lstValues);
    }
}

void CHXSSLABTOMPalette::updatePaletteValidity()
{
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence)
        return;
    const bool bKind = pSequence->isLuminescentSequence() && (pSequence->isSLASequence() || pSequence->isCTSequence(false));
    // The bool counts as 0 or 1: with the open filter disallowed, 2 - 0 asks for two listed
    // filters; if it were allowed, one would do. The same expression sets the minimum in
    // updateWavelengths and for a run.
    m_bValidData = bKind && m_pSeqWavelengthsLV->topLevelItemCount() >= 2 - int(CBTOMAnalysis::isOpenFilterAllowed());
}

void CHXSSLABTOMPalette::updateProperties(CHXSSequenceDataset* pSequence)
{
    // Returning for the sequence already followed keeps the user's check marks, edited radiances
    // and index of refraction, which the steps below would reset.
    if (!pSequence || pSequence->getSequenceID().compare(m_strSequenceId, Qt::CaseInsensitive) == 0)
        return;
    m_oBTOMAnalysis.setSequenceDataset(pSequence);
    // Has to be set before the refill: updateWaveFilterAutoSelection does nothing while the ID is
    // empty, and it finds the preview by this ID.
    m_strSequenceId = pSequence->getSequenceID();
    m_pSequenceLabel->setText(QStringLiteral("Sequence: <i>%1</i>").arg(m_strSequenceId));
    // The tissue, source and index of refraction start from the user's defaults for each sequence
    // that becomes current.
    onSelChangeOptProps();
    updateUserPreferences();
    updateWaveFilterAutoSelection();
    // Set after the refill, which names no result in its own words when it empties the table.
    m_pBTOMResultsLbl->setText(QStringLiteral("BTOM Result:"));
}

bool CHXSSLABTOMPalette::getParamsFromUserPreferences(ParamsTabData* pParams)
{
    // The palette's defaults: no preference holds them.
    if (pParams) {
        pParams->m_fIndexOfRefraction = 1.4f;
        pParams->m_bMedianFilter = true;
    }
    return true;
}

void CHXSSLABTOMPalette::setBTOMParams(ParamsTabData& oParams)
{
    setIndexofRefraction(oParams.m_fIndexOfRefraction);
}

void CHXSSLABTOMPalette::loadOrganToScene(QString& strOrganSet)
{
    // The 3D controls load the organ set while the request is delivered and unlock the mutex
    // when done; without them to answer, the mutex is still held here and is let go all the same.
    QMutex oMutex;
    oMutex.lock();
    emit ask3DPletteLoadOrgan(strOrganSet, oMutex);
    (void)oMutex.tryLock();
    // The mutex is held once at this point either way. If the receiver unlocked it, tryLock took
    // it again; if nobody did, tryLock failed and the first lock still stands. One unlock
    // therefore suits both cases, and a QMutex must not be destroyed while locked.
    oMutex.unlock();
}

void CHXSSLABTOMPalette::updateUserPreferences()
{
    // The palette's default index first; the user's default tissue for the current sequence then
    // shows its own index in the field.
    ParamsTabData oDefaults;
    getParamsFromUserPreferences(&oDefaults);
    setBTOMParams(oDefaults);
    if (!m_pOptHandler)
        return;
    if (CHXSSequenceDataset* pSequence = currentSequence())
        m_pOptHandler->updateWithDefaultValues(pSequence);
    validateInputs();
}

void CHXSSLABTOMPalette::onActiveUserChange()
{
    updateUserPreferences();
}

void CHXSSLABTOMPalette::updateWaveFilterAutoSelection()
{
    // The analysis thread reads the image table and its datasets while a run lasts.
    if (m_bAnalysisLocked || m_strSequenceId.isEmpty())
        return;
    CHXSSequenceDataset* pSequence = currentSequence();
    if (pSequence && !pSequence->isSLASequence() && !pSequence->isCTSequence(false)) {
        // No image of it is chosen. The refill still empties the list and names the data invalid
        // (it lists only structured-light and CT data), so that the filters and the result of the
        // sequence before are not offered under this one.
        updateWavelengths();
        if (CHXSAnalysisUserInterface* pPreview = getUniversalAnalysisInterface(m_strSequenceId))
            pPreview->onClickCancel();
        return;
    }
    m_nResultState = 0;
    updateWavelengths();
    autoSelectImages(
        m_pSeqWavelengthsLV, [](const QString&) { return true; },
        [this](const QString& strName) {
            // value() returns an empty entry for an unknown name and does not add it to the map,
            // as operator[] would. An image without a dataset is treated like a saturated one.
            const CHXSDataset* pDataset = m_oBTOMAnalysis.m_mapImages.value(strName).dataset;
            return !pDataset || pDataset->isLuminescentImageSaturated();
        });
}

QStringList CHXSSLABTOMPalette::notSuggestedImagesFromDatasets(QString& strSequenceId)
{
    // The verdict is worked out once per sequence and then served from this cache.
    // onSequenceRemoved drops the entry when the followed sequence goes. The empty list returned
    // below for other kinds of sequences is not cached.
    auto it = m_oImageNameLists.constFind(strSequenceId);
    if (it != m_oImageNameLists.constEnd())
        return it.value();
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strSequenceId);
    if (pSequence && !pSequence->isSLASequence() && !pSequence->isCTSequence(false))
        return QStringList();
    QStringList lstNot;
    for (int i = 0; i < m_pSeqWavelengthsLV->topLevelItemCount(); ++i) {
        const QString strName = m_pSeqWavelengthsLV->topLevelItem(i)->text(0);
        auto itImage = m_oBTOMAnalysis.m_mapImages.constFind(strName);
        if (itImage == m_oBTOMAnalysis.m_mapImages.constEnd() || !itImage->dataset)
            continue;
        CILImage oCounts;
        // A result other than 0 means the image could not be had in counts. It is passed over and
        // so does not appear among the images not suggested.
        if (itImage->dataset->getCalibratedLuminImage(HXS_UNIT_COUNTS, &oCounts, kType) != 0)
            continue;
        oCounts.RefreshImageStats();
        const double dMax = oCounts.Max(), dMin = oCounts.Min();
        // The histogram decides only for an image that is not weak already.
        CILHistogram oHistogram;
        std::vector<double> vecBins;
        // With a maximum of 499 the bins stay empty and isNotSuggested judges by minimum, maximum
        // and pixel count. From 500 on it also gets the histogram, provided one could be made.
        if (dMax >= 500.0 && oCounts.getHistogram(oHistogram, 512))
            vecBins = oHistogram.values();
        if (LumPalette::isNotSuggested(dMin, dMax, vecBins, oCounts.getWidth() * oCounts.getHeight()))
            lstNot << strName;
    }
    m_oImageNameLists.insert(strSequenceId, lstNot);
    return lstNot;
}

void CHXSSLABTOMPalette::onSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    m_oBTOMAnalysis.setSequenceDataset(pSequence);
    // Changes to the sequence refill the filter list. The unique connection keeps a sequence that
    // is announced twice from refilling it twice.
    connect(pSequence, &CHXSSequenceDataset::updateOnChangeSequence, this,
            &CHXSSLABTOMPalette::updateWaveFilterAutoSelection, Qt::UniqueConnection);
    connect(pSequence, &CHXSSequenceDataset::saveExistingAnalysisResult, this,
            QOverload<>::of(&CHXSSLABTOMPalette::askToSaveExistingResults), Qt::UniqueConnection);
    SLABTOMTabWidget->setCurrentIndex(0);
}

void CHXSSLABTOMPalette::onSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    // Cleared whichever sequence closes, whereas the list, the result and the image map below are
    // cleared only when it is the one followed.
    m_pSequenceDataset = nullptr;
    m_pBTOMResultsLbl->setText(kType + QStringLiteral(" Results: "));
    if (pSequence)
        m_oMedianFilterFlags.remove(pSequence->getSequenceID());
    if (pSequence && pSequence->getSequenceID().toLower() == m_strSequenceId.toLower()) {
        m_oBTOMAnalysis.setSequenceDataset(nullptr);
        // The question comes while the result rows, the image map and m_strSequenceId are still
        // there; all three are cleared below.
        askToSaveExistingResults(false);
        m_pBTOMResultsLbl->setText(kType + QStringLiteral(" Results: "));
        if (m_pResultsTabControl) {
            m_pResultsTabControl->setResultModifiedFlag(false);
            m_pResultsTabControl->setStatusOfButtons(false, false, false);
        }
        m_pSavedResultsCB->clear();
        m_pSavedResultsCB->setEditText(QStringLiteral("<< No Data available >>"));
        m_pSeqWavelengthsLV->clear();
        m_pBTOMResultsLV->clear();
        m_pSLABTOMStartBtn->setEnabled(false);
        m_pPhotonDensityMapsBtn->setEnabled(false);
        m_pExportResultsBtn->setEnabled(false);
        // The cached list is keyed by the sequence ID, so it has to go before the ID itself is
        // cleared.
        m_oImageNameLists.remove(m_strSequenceId);
        m_strSequenceId.clear();
        m_pSequenceLabel->setText(QStringLiteral("Sequence: &lt;<i>None</i>&gt;"));
        m_oBTOMAnalysis.reset();
        m_oBTOMAnalysis.m_mapImages.clear();
        disconnect(pSequence, &CHXSSequenceDataset::updateOnChangeSequence, this,
                   &CHXSSLABTOMPalette::updateWaveFilterAutoSelection);
        // The calibration table of the sequence goes with it, once the closing has returned.
        if (m_pWPQuantResultWnd
            && m_pWPQuantResultWnd->getParentID().toLower() == pSequence->getSequenceID().toLower()) {
            QPointer<CHXSWPQuantResultWindow> pTable(m_pWPQuantResultWnd);
            // With the palette as context object, the timer does not fire once the palette is
            // gone. The QPointer covers the other case, where only the table was deleted before
            // the call.
            QTimer::singleShot(0, this, [pTable]() {
                if (pTable)
                    pTable->hide();
            });
        }
    }
    cleanupStatusHint();
}

void CHXSSLABTOMPalette::updateWavelengths()
{
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence)
        return;
    // Setting texts and check marks emits itemChanged, which the slots would take for the user's
    // edits. The signals stay off until the last line, and the only early return lies before this
    // one.
    m_pSeqWavelengthsLV->blockSignals(true);
    // An added, retired or moved acquisition refills the list: an unsaved result is offered for
    // saving before it goes.
    if (!m_bResultOffered)
        askToSaveExistingResults(false);
    // While sorting is on, a new row can move as soon as its text is set. It is switched on again
    // once the list is full.
    m_pSeqWavelengthsLV->setSortingEnabled(false);
    m_pSeqWavelengthsLV->clear();
    m_pSeqWavelengthsLV->headerItem()->setText(0, pSequence->isMultiViewSequence() ? QStringLiteral("Filter + Views")
                                                                                  : QStringLiteral("Filter"));
    bool bValid = false;
    const bool bKind = pSequence->isLuminescentSequence() && (pSequence->isSLASequence() || pSequence->isCTSequence(false));
    // The image map is reloaded only for a luminescent sequence with structured-light or CT data.
    // For others the list stays empty and the data counts as invalid.
    if (bKind && m_oBTOMAnalysis.loadSequence(pSequence)) {
        m_oSelectedWavelengths.clear();
        for (auto it = m_oBTOMAnalysis.m_mapImages.cbegin(); it != m_oBTOMAnalysis.m_mapImages.cend(); ++it) {
            const QString strName = it.key();
            const QString strLower = strName.toLower();
            if (!it->dataset || strName.isEmpty() || (strLower == QLatin1String("open") && !CBTOMAnalysis::isOpenFilterAllowed())
                || strLower == QLatin1String("empty"))
                continue;
            auto* pItem = new QTreeWidgetItem(m_pSeqWavelengthsLV);
            // Checkable, not editable: the filter name is the image's key (a click in the minimum
            // radiance column makes that cell editable).
            pItem->setFlags((pItem->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
            pItem->setText(0, strName);
            pItem->setIcon(0, filterIcon());
            pItem->setCheckState(0, Qt::Checked);
            const float fDynamic = it->dynamicRange;
            // The minimum radiance is the peak divided by the dynamic range, and the threshold is
            // the reciprocal of the range in percent. A peak of 2.0e6 with a range of 20 shows
            // 1.00e+05 here and 5.0 in the next column. A range of zero or less shows 0 in both
            // and avoids the division.
            pItem->setText(1, fDynamic > 0.0f ? QString::asprintf("%.2e", double(it->peakRadiance / fDynamic))
                                              : QStringLiteral("0"));
            pItem->setText(2, fDynamic > 0.0f ? QString::asprintf("   %.1f", double(100.0f / fDynamic)) : QStringLiteral("0"));
            pItem->setSelected(true);
        }
        bValid = m_pSeqWavelengthsLV->topLevelItemCount() >= 2 - int(CBTOMAnalysis::isOpenFilterAllowed());
    }
    if (bValid) {
        m_pSequenceLabel->setText(QStringLiteral("Sequence:<i>") + m_strSequenceId + QStringLiteral("</i>"));
        updateStartButtonStatus(true);
    } else {
        m_pSequenceLabel->setText(QStringLiteral("Sequence:&lt;<i>Invalid data for this analysis</i>&gt;"));
        updateStartButtonStatus(false);
    }
    m_bValidData = bValid;
    m_pSeqWavelengthsLV->setSortingEnabled(true);
    m_pSeqWavelengthsLV->sortByColumn(0, Qt::AscendingOrder);
    // State 0 stands for no result worth keeping. showRunResults sets 2, so a later refill for an
    // added or retired image leaves the shown rows and their buttons alone.
    if (m_nResultState == 0) {
        if (m_pResultsTabControl)
            m_pResultsTabControl->setResultModifiedFlag(false);
        m_pBTOMResultsLV->clear();
        // The label names no result over the emptied table, as clearing the results does.
        m_pBTOMResultsLbl->setText(kType + QStringLiteral(" Results: "));
        m_pPhotonDensityMapsBtn->setEnabled(false);
        m_pExportResultsBtn->setEnabled(false);
    }
    refillSavedResults();
    m_pSeqWavelengthsLV->blockSignals(false);
}

void CHXSSLABTOMPalette::updateStartButtonStatus(bool bEnable)
{
    // Without an active data window the button keeps its state.
    const bool bEmpty = m_pSeqWavelengthsLV->topLevelItemCount() == 0;
    if (CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd())
        m_pSLABTOMStartBtn->setEnabled(!bEmpty && bEnable && qobject_cast<CHXSSequenceWindow*>(pActive));
}

// Sets the button directly, without the look at the list and the active window that
// updateStartButtonStatus takes.
void CHXSSLABTOMPalette::enableReconstruction(bool bEnable)
{
    m_pSLABTOMStartBtn->setEnabled(bEnable);
}

void CHXSSLABTOMPalette::onSelectionChangedWavelengthLV(QTreeWidgetItem* pItem, int nColumn)
{
    if (pItem && nColumn == 0)
        onUpdateWavelengthSelection(pItem);
}

void CHXSSLABTOMPalette::onUpdateWavelengthSelection(QTreeWidgetItem* pItem)
{
    if (!pItem) {
        onUpdateWavelengthSelection();
        return;
    }
    followCheckMark(m_pSeqWavelengthsLV, pItem, 2 - int(CBTOMAnalysis::isOpenFilterAllowed()), [this](QTreeWidgetItem* pRow) {
        // Only a filter's wavelength names an image of the preview ("Open" does not).
        QString strName = pRow->text(0);
        bool bWavelength = false;
        // The conversion serves only as a test and its value is dropped: "560" passes, while
        // "Open" stops here.
        strName.toInt(&bWavelength, 10);
        if (!bWavelength)
            return;
        const BTOMImageEntry e = m_oBTOMAnalysis.m_mapImages.value(strName);
        ImageData oRecord(QString(), strName, 0, 0, 0, 0, e.dataset, e.dynamicRange, e.peakRadiance, QString());
        oRecord.m_bSelected = true;
        emit _SignalUpdateDataPreview(strName, oRecord);
    });
}

void CHXSSLABTOMPalette::onUpdateWavelengthSelection()
{
    showSelectedImageSet(m_pSeqWavelengthsLV);
}

void CHXSSLABTOMPalette::onMinRadianceChanged(QTreeWidgetItem* pItem, int nColumn)
{
    if (!pItem || nColumn != 1)
        return;
    // The limit is the image's peak radiance; a row of no image takes none.
    auto it = m_oBTOMAnalysis.m_mapImages.find(pItem->text(0));
    const bool bImage = it != m_oBTOMAnalysis.m_mapImages.end();
    // A minimum above the image's own peak would mean a dynamic range below 1, so the peak is the
    // upper limit. A row whose name is not in the map gets the limit 0.
    const double dLimit = m_pSeqWavelengthsLV->topLevelItemCount() == 0 ? 1000.0 : bImage ? double(it->peakRadiance) : 0.0;
    const LumPalette::RangedEntry oEntry = LumPalette::minRadianceEntry(pItem->text(1), dLimit);
    // Both setText calls below would otherwise emit itemChanged and enter this slot again for its
    // own correction.
    const QSignalBlocker oBlock(m_pSeqWavelengthsLV);
    pItem->setText(1, oEntry.cell);
    if (oEntry.accepted) {
        const float fValue = oEntry.cell.toFloat();
        if (bImage && fValue > 0.0f) {
            // The reverse of the step in updateWavelengths: a peak of 2.0e6 and an entered 1.0e5
            // give a range of 20 and a threshold of 5.0. An accepted zero leaves the former range
            // in place, since it cannot be divided by.
            it->dynamicRange = it->peakRadiance / fValue;
            pItem->setText(2, QString::asprintf("   %.1f", double(100.0f / it->dynamicRange)));
        }
        cleanupStatusHint();
    } else {
        setStatusHint(oEntry.hint);
    }
}

void CHXSSLABTOMPalette::onDynamicRangeChanged(QTreeWidgetItem* pItem, int nColumn, const QString& strText)
{
    if (!pItem || nColumn != 1)
        return;
    double dLimit = 3000.0;
    bool bNumber = false;
    strText.toDouble(&bNumber);
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    float fMin = 0.0f, fMax = 0.0f, fGrayMin = 0.0f, fGrayMax = 0.0f;
    // The limit of 3000 holds unless the window can report the largest value of the data, which is
    // then rounded down: 4210.7 allows entries up to 4210. The window is not asked when the text
    // is no number.
    if (bNumber && pWindow && pWindow->getAggregateMinMax(&fMin, &fMax, true, &fGrayMin, &fGrayMax) == HXS_NO_PROBLEM)
        dLimit = std::floor(double(fMax));
    const LumPalette::RangedEntry oEntry = LumPalette::dynamicRangeEntry(strText, dLimit);
    const QSignalBlocker oBlock(m_pSeqWavelengthsLV);
    pItem->setText(1, oEntry.cell);
    if (oEntry.accepted)
        cleanupStatusHint();
    else
        setStatusHint(oEntry.hint);
}

void CHXSSLABTOMPalette::setDynamicRangeEditable(QTreeWidgetItem* pItem, int nColumn)
{
    if (!pItem)
        return;
    if (nColumn == 1) {
        pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
        return;
    }
    CHXSSequenceDataset* pSequence = currentSequence();
    if (nColumn != 0 || !pSequence || !pSequence->isMultiViewSequence())
        return;
    // In a multi-view sequence a click on the filter name passes the row's check mark on to those
    // direct children that carry the same name.
    for (int i = 0; i < pItem->childCount(); ++i)
        if (QTreeWidgetItem* pChild = pItem->child(i))
            if (pChild->text(0) == pItem->text(0))
                pChild->setCheckState(0, pItem->checkState(0));
}

// ---- Running a reconstruction ---------------------------------------------------------------

void CHXSSLABTOMPalette::onClickStartRecon(QAction* pAction)
{
    if (!pAction || !m_pStartMenu)
        return;
    for (QAction* a : m_pStartMenu->actions())
        a->setChecked(false);
    pAction->setChecked(true);
    // Read before the button is relabelled, because the old text decides what happens: choosing
    // the other mode only switches the button to it, while choosing the mode already shown starts
    // the run.
    const QString strOld = m_pSLABTOMStartBtn->text();
    m_bManualRecon = pAction->text() == QLatin1String("Manual Recon");
    m_pSLABTOMStartBtn->setText(pAction->text());
    if (strOld == pAction->text())
        onClickRun();
}

void CHXSSLABTOMPalette::onClickRun()
{
    if (m_bAnalysisLocked)
        return;
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        logWarning(QStringLiteral("Unable to proceed with BTOM - acquisition in progress.  Try again later."));
        return;
    }
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence) {
        setStatusHint(QStringLiteral("Invalid dataset-unable to continue."));
        return;
    }
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (!pWindow)
        return;
    if (pSequence->isMultiViewSequence() && !pSequence->getRetiredClickList().isEmpty()) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    QStringLiteral("Unable to continue multi-view Surface Topography analysis - \none or "
                                                   "more images of the Sequence dataset retired."),
                                    QMessageBox::Ok);
        setStatusHint(QStringLiteral("Unable to continue multi-view Surface Topography Analysis - one or more images of "
                                     "the Sequence dataset retired."));
        return;
    }
    C3DMesh* pMesh = pSequence->get3DMesh();
    if (pMesh && !pMesh->isValid()) {
        // The automatic mode has the surface generated without asking. In manual mode the answer
        // decides, and it is passed to CHXProcess even when it is no, so a yes from an earlier run
        // does not linger.
        bool bGenerate = !m_bManualRecon;
        if (m_bManualRecon)
            bGenerate = CHXSMessageBox::question(this, CHXUtilityFns::getAppName(),
                                                 QStringLiteral("No valid surface is available to perform this operation. "
                                                                "Helvix will automatically generate a 3D surface for use with "
                                                                "reconstruction, or you can cancel the reconstruction and "
                                                                "manually load or generate a surface using the Surface "
                                                                "Topography tools."),
                                                 QMessageBox::Ok | QMessageBox::Default, QMessageBox::Cancel)
                        == QMessageBox::Ok;
        CHXProcess::setOneclick3DSurfaceGeneration(bGenerate);
        if (!bGenerate)
            return;
        pSequence->need3DMeshForReconstruction();
    }
    pWindow->show();
    // Luminescence, unlike fluorescence, reconstructs from one filter when the open filter is
    // allowed; otherwise two checked filters at least.
    const int nLeast = 2 - int(CBTOMAnalysis::isOpenFilterAllowed());
    // Besides counting, checkedImageCount fills m_oSelectedWavelengths with the checked rows. The
    // lambda looks the preview up only when it is called, by the ID valid at that moment.
    openPreviewForRun(pSequence, pWindow, checkedImageCount(m_pSeqWavelengthsLV, &m_oSelectedWavelengths), nLeast,
                      !m_bManualRecon,
                      [this]() { return getUniversalAnalysisInterface(m_strSequenceId); });
}

/// What the Results tab lists of the shown result, with the record that shows it in the window.
struct CHXSSLABTOMPalette::ShownResult : TomoShownResult {
    SBTOMAnalysis oRecord;
    /// Each image's selection and dynamic range, which a run sets anew and the record of a run's
    /// result is read from.
    QMap<QString, QPair<bool, float>> images;
};

TomoResultsTab CHXSSLABTOMPalette::resultsTab() const
{
    return {m_pBTOMResultsLV, m_pBTOMResultsLbl, m_pSavedResultsCB, m_pPhotonDensityMapsBtn, m_pExportResultsBtn,
            m_pSaveResultsBtn};
}

// Takes a copy of what the Results tab shows, so that a failed run can be undone on screen. A null
// return means there is nothing to bring back, and runReconstruction then skips the restoring.
std::unique_ptr<CHXSSLABTOMPalette::ShownResult> CHXSSLABTOMPalette::keepShownResult(CHXSSequenceWindow* pWindow)
{
    // Without the window nothing shows it, and the run clears the list.
    if (!pWindow || m_pBTOMResultsLV->topLevelItemCount() == 0)
        return nullptr;
    auto pShown = std::make_unique<ShownResult>();
    if (!getBTOMAnalysis(&pShown->oRecord))
        return nullptr;
    pShown->keep(*this, resultsTab(), m_nResultState, pWindow);
    // The selection and ranges are copied now because runReconstruction clears the selection and
    // overwrites the ranges of the checked images before it knows how the run ends.
    for (auto it = m_oBTOMAnalysis.m_mapImages.cbegin(); it != m_oBTOMAnalysis.m_mapImages.cend(); ++it)
        pShown->images.insert(it.key(), qMakePair(it->selected, it->dynamicRange));
    return pShown;
}

void CHXSSLABTOMPalette::putShownResultBack(ShownResult& oShown, CHXSSequenceDataset* pSequence,
                                            CHXSSequenceWindow* pWindow, const QString& strSavedAs)
{
    CBTOMAnalysis& a = m_oBTOMAnalysis;
    // resultRows and the map names read the selection and ranges from the image map, so they have
    // to match the old result again before its scene and maps are shown. An image that has left
    // the map meanwhile is skipped, not added anew.
    for (auto it = oShown.images.cbegin(); it != oShown.images.cend(); ++it) {
        auto itImage = a.m_mapImages.find(it.key());
        if (itImage != a.m_mapImages.end()) {
            itImage->selected = it->first;
            itImage->dynamicRange = it->second;
        }
    }
    // The data preview of the refused run handed its parameters over; the result keeps its own.
    a.m_oDataPreviewParams = oShown.oRecord.m_oPreviewParams;
    // A result the save question wrote before the run is a saved one now, titled as Save titles it.
    oShown.savedAs(strSavedAs, QStringLiteral("BTOM Results: ") + strSavedAs, oShown.state());
    m_nResultState = oShown.putBack(
        *this, resultsTab(), oShown.oRecord, pSequence, pWindow,
        [&](SBTOMAnalysis& r) { showRecordScene(r, pSequence, pWindow, RecordShown::PutBack); },
        [&](SBTOMAnalysis& r, int nMap) { showRecordMaps(r, pSequence, pWindow, nMap, RecordShown::PutBack); });
}

void CHXSSLABTOMPalette::runReconstruction(DataPreviewToReconParams& oParams)
{
    // Turns away a second call while a run is on. The checks after it repeat those of onClickRun,
    // as an acquisition may have begun or an image been retired while the preview was open.
    if (m_bAnalysisLocked)
        return;
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        logWarning(QStringLiteral("Unable to proceed with BTOM - acquisition in progress. Try again later."));
        return;
    }
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (pSequence && pSequence->isMultiViewSequence() && !pSequence->getRetiredClickList().isEmpty()) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    QStringLiteral("Unable to continue multi-view Surface Topography Analysis - \none or "
                                                   "more images of the Sequence dataset retired."),
                                    QMessageBox::Ok);
        setStatusHint(QStringLiteral("Unable to continue multi-view Surface Topography Analysis - one or more images of "
                                     "the Sequence dataset retired."));
        return;
    }
    // The result shown now comes back when the run ends without a result of its own (refused or
    // failed; a cancelled run clears the display): the save question and the run empty the
    // display before the run's outcome is known.
    std::unique_ptr<ShownResult> pShown = keepShownResult(pWindow);
    // Emptied first so that a name found in it after the question can only come from that
    // question.
    m_strLastSavedName.clear();
    // A cancelled question ends the call before the selection is touched and the lock is taken, so
    // nothing needs putting back. The cancel flag is reset so that it does not carry over to a
    // later question.
    if (!askToSaveExistingResults(true)) {
        CHXSMessageBox::setCancelClicked(false);
        return;
    }
    const QString strSavedAs = m_strLastSavedName;
    // All marks are cleared and then set again from the checked rows below, so the map's selection
    // mirrors the list. From here on the old result no longer matches the map, which is why each
    // later exit has to pass the guard below.
    for (BTOMImageEntry& e : m_oBTOMAnalysis.m_mapImages)
        e.selected = false;
    // Declared before the guard that restores the old result. Locals are destroyed in reverse
    // order, so the restoring still runs under the lock.
    AnalysisLock oLock(this);
    // Runs on each return below until it is dismissed. It holds references to pShown and
    // strSavedAs, which are declared earlier and therefore outlive it.
    auto putBack = qScopeGuard([&]() {
        if (pShown)
            putShownResultBack(*pShown, pSequence, pWindow, strSavedAs);
    });
    m_oBTOMAnalysis.m_pSeqWindow = pWindow;
    validateInputs();
    ReconstructionBase* pSolver = m_oBTOMAnalysis.m_p3DRecon;
    // Read after validateInputs, which has replaced an unacceptable text with the default, so the
    // conversion gets a usable number.
    if (pSolver && pSolver->m_pReconInfo)
        pSolver->m_pReconInfo->m_fIndexOfRefraction = m_pRefractiveIndexTxt->text().toFloat();

    bool bFound = true, bOk = true, bAnyValue = false;
    int nCount = 0;
    // The loop ends at the first row that fails: bFound turns false when a checked filter is not
    // in the image map, bOk when its radiance cell is no number. The two are reported apart below.
    for (int i = 0; i < m_pSeqWavelengthsLV->topLevelItemCount() && bFound && bOk; ++i) {
        QTreeWidgetItem* pItem = m_pSeqWavelengthsLV->topLevelItem(i);
        if (pItem->checkState(0) != Qt::Checked)
            continue;
        auto it = m_oBTOMAnalysis.m_mapImages.find(pItem->text(0));
        if (it != m_oBTOMAnalysis.m_mapImages.end())
            it->selected = true;
        // A row with children is not parsed, so it adds to nCount but does not set bAnyValue. At
        // least one checked row without children is needed to get past the "No wavelengths
        // selected" test.
        if (pItem->childCount() == 0) {
            bool bParsed = false;
            const float fValue = pItem->text(1).toFloat(&bParsed);
            if (bParsed) {
                // The cell holds the minimum radiance and the solver's side uses the range: a peak
                // of 2.0e6 over 1.0e5 gives 20. A zero in the cell leaves the range that loading
                // the sequence or an edit gave it.
                if (it != m_oBTOMAnalysis.m_mapImages.end() && fValue != 0.0f)
                    it->dynamicRange = it->peakRadiance / fValue;
                bFound = it != m_oBTOMAnalysis.m_mapImages.end();
                bAnyValue = true;
            } else {
                // The question marks show the user which cell stopped the run. Without the block,
                // onMinRadianceChanged would treat them as an entry and rewrite the cell.
                m_pSeqWavelengthsLV->blockSignals(true);
                pItem->setText(1, pItem->text(1) + QStringLiteral("???"));
                m_pSeqWavelengthsLV->blockSignals(false);
                bOk = false;
            }
        }
        ++nCount;
    }
    if (!bFound) {
        setStatusHint(QStringLiteral("Unable to convey dynamic range values to BTOM module."));
        return;
    }
    if (!bOk) {
        setStatusHint(QStringLiteral("Invalid dynamic range value encountered."));
        return;
    }
    if (!bAnyValue) {
        setStatusHint(QStringLiteral("No wavelengths selected."));
        return;
    }
    if (nCount < 2 - int(CBTOMAnalysis::isOpenFilterAllowed())) {
        setStatusHint(QStringLiteral("At least two wavelengths needed."));
        return;
    }
    const QString strTissue = m_pTissuePropsCB->currentText();
    const QString strSource = m_pSourceModelCB->currentText();
    m_oBTOMAnalysis.setParamsFromDatapreview(&oParams);
    // Asked for after the preview's parameters have been handed over, so the flag kept for this
    // sequence is the one this run uses.
    m_oMedianFilterFlags.insert(m_strSequenceId, m_oBTOMAnalysis.isMedianFilterOn());
    if (CHXSAnalysisUserInterface* pPreview = getUniversalAnalysisInterface(m_strSequenceId))
        pPreview->closeDataPreviewTab();
    // Without a window keepShownResult returned null, so the guard has nothing to restore and the
    // table is simply emptied.
    if (!pSequence || !pWindow) {
        m_pPhotonDensityMapsBtn->setEnabled(false);
        m_pExportResultsBtn->setEnabled(false);
        if (m_pResultsTabControl) {
            m_pResultsTabControl->setResultModifiedFlag(false);
            m_pResultsTabControl->setStatusOfButtons(false, false, false);
        }
        m_pBTOMResultsLV->clear();
        return;
    }
    // Validation of the solver's own parameters happens here, before the worker starts.
    if (pSolver && !pSolver->setupGUIParamsters()) {
        const QString strInvalid = QStringLiteral("Invalid reconstruction parameters - please verify parameters in setting tab.");
        postLogEntry(strInvalid, 3);
        setStatusHint(strInvalid);
        return;
    }
    pWindow->setActiveTab(QStringLiteral("3D View"));
    const QString strHint = QStringLiteral("Performing BTOM reconstruction...");
    setStatusHint(strHint);
    // Held in a member because loadData receives a pointer to the matrices, which must not dangle
    // once this method has returned.
    m_mapRunMatrices = pSequence->getRegistrationMatrices();
    // If the data cannot be loaded, the block is skipped and the guard brings the old result back
    // at the end of the method.
    if (m_oBTOMAnalysis.loadData(pSequence->get3DMesh(), &m_mapRunMatrices, strTissue, strSource)) {
        // From here on the analysis no longer holds the result of before, and the run empties the
        // scene (an invalid surface is removed).
        if (pShown)
            pShown->setSceneEmptied();
        emit _Signal3DSceneChanged(kType);
        QThread::yieldCurrentThread();
        bool bAborted = false;
        // There are three outcomes. Success drops the guard and shows the new rows; a cancelled
        // run drops it too, as runThreads has already cleared the display; a failed run leaves it
        // armed, and the former result returns.
        if (runThreads(pSequence, pWindow, bAborted)) {
            putBack.dismiss();
            showRunResults(pSequence, pWindow);
        } else if (bAborted) {
            putBack.dismiss();
        }
    }
    // The guard has not fired yet at this point: after a failed run the old result comes back only
    // when the method ends, after this update.
    if (m_pResultsTabControl && m_pResultsTabControl->getResultModifiedFlag())
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strSequenceId);
}

bool CHXSSLABTOMPalette::runThreads(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, bool& bAborted)
{
    bAborted = false;
    C3DMesh* pMesh = pSequence->get3DMesh();
    // A refused surface returns false with bAborted still false, so the caller treats it as a
    // failure and restores the former result. Nothing in the scene has been cleared by then.
    if (!acceptTomoSurface(*this, nullptr, pSequence, kType, !m_bBatchRunning))
        return false;
    if (pMesh)
        pMesh->showPhotonDensity(false);
    clearTomoScene(pSequence, pWindow);
    emit restoreWindows(false);
    CHXProcess::startLongProcess(0, static_cast<tag_eLongProcessTypes>(0), true, QStringLiteral("Aborting..."));
    // Lets waiting events through, so the emptied scene can be repainted before the worker starts.
    hxtoolkit::processEvents();

    CAutoProgressUpdate oProgress(QStringLiteral("Performing BTOM reconstruction..."));
    // A stop asked of an earlier run must not end this one, so the request is cleared before the
    // thread starts.
    if (ReconstructionBase* pSolver = m_oBTOMAnalysis.m_p3DRecon)
        pSolver->clearStopRequest();
    m_bRunning = true;
    oProgress.start(QThread::InheritPriority);
    m_oBTOMAnalysis.start(QThread::InheritPriority);
    setStatusHint(QStringLiteral("Performing BTOM reconstruction..."));
    // The callback passes a cancellation on to the solver, in which the analysis thread spends the
    // run. The call returns once the wait is over, and true means the user cancelled.
    bAborted = waitForTomoRun(m_oBTOMAnalysis, [this]() {
        if (ReconstructionBase* pSolver = m_oBTOMAnalysis.m_p3DRecon)
            pSolver->requestStop();
    });
    m_bRunning = false;
    oProgress.stop();
    emit restoreWindows(true);
    CHXProcess::endLongProcess(static_cast<tag_eLongProcessTypes>(8));
    if (bAborted) {
        setStatusHint(QStringLiteral("BTOM reconstruction canceled."));
        // A cancelled run may leave a partly filled volume, so rows, volume and view are all
        // emptied. With m_bResultsComputed false, saveAnalysisResults writes nothing afterwards.
        clear_BTOM_AnalysisResults();
        if (C3DVolume* pVolume = pSequence->get3DVolume())
            pVolume->clear();
        pWindow->update3DView();
        m_oBTOMAnalysis.m_bResultsComputed = false;
        return false;
    }
    if (!m_oBTOMAnalysis.m_bResultsComputed)
        setStatusHint(kType + QStringLiteral(" reconstruction failed."));
    return m_oBTOMAnalysis.m_bResultsComputed;
}

void CHXSSLABTOMPalette::showRunResults(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow)
{
    setStatusHint(QStringLiteral("Updating results view..."));
    m_oBTOMAnalysis.applyAnalysisResults(pSequence, pWindow, showsMeasuredMaps(pSequence), 0);
    if (C3DVolume* pVolume = pSequence->get3DVolume())
        pWindow->setInterpolatedVoxels(*pVolume);
    onChangeWPQuantResultCB(m_pWPQuantResultCB->currentText());
    QStringList lstKeys, lstValues;
    const bool bRows = m_oBTOMAnalysis.resultRows(lstKeys, lstValues);
    // The luminescence row names the sequence's own calibration plate, where the fluorescence
    // palette names the calibration chosen in its list.
    lstKeys << QStringLiteral("Quantification Selection:") << QStringLiteral("Sequence name:");
    lstValues << pSequence->m_oWPQuantData.WellPlateName << m_strSequenceId;
    if (bRows) {
        updateResultsView(lstKeys, lstValues);
        m_oBTOMAnalysis.m_strResultNames = lstKeys;
        m_oBTOMAnalysis.m_strResultValues = lstValues;
        // Kept under the sequence ID, from where onSequenceChanged fetches the rows when the user
        // returns to this sequence.
        m_oBTOMAnalysis.setDisplayedResultData(m_strSequenceId, lstKeys, lstValues);
    }
    SLABTOMTabWidget->setCurrentIndex(2);
    m_pPhotonDensityMapsBtn->setEnabled(true);
    m_pExportResultsBtn->setEnabled(true);
    setStatusHint(QStringLiteral("BTOM reconstruction successful."));
    if (m_pResultsTabControl)
        m_pResultsTabControl->setResultModifiedFlag(true);
    m_pBTOMResultsLbl->setText(QStringLiteral("BTOM Analysis Results: (Unsaved)"));
    // Any value but 0 keeps updateWavelengths from emptying the table; the rows stay while the
    // list is refilled.
    m_nResultState = 2;
    if (C3DVolume* pVolume = pSequence->get3DVolume())
        pVolume->setResultLoadedStatus(true);
    // The slice views were emptied before the run; they show the new source now.
    showTomoResultScene(pWindow);
}

void CHXSSLABTOMPalette::updateResultsView(QStringList& lstNames, QStringList& lstValues)
{
    m_pBTOMResultsLV->clear();
    QString strQuantification;
    // Lists of unequal length cannot be paired, so the table then stays empty.
    if (!lstNames.isEmpty() && lstNames.size() == lstValues.size()) {
        for (int i = 0; i < lstNames.size(); ++i) {
            auto* pItem = new QTreeWidgetItem(m_pBTOMResultsLV);
            pItem->setText(0, lstNames[i]);
            pItem->setText(1, lstValues[i]);
            if (lstNames[i] != QLatin1String("Quantification Selection:") || lstValues[i].isEmpty())
                continue;
            // The calibration the result was shown in, when this library still has it.
            if (m_pWPQuantResultCB->findText(lstValues[i], Qt::MatchContains) < 0)
                postLogEntry(QStringLiteral("Calibration value not found in Well Plate Quant database for conversion to "
                                            "calibrated units. Calibrated units can only be obtained by loading, for "
                                            "this saved result."),
                             2);
            else
                strQuantification = lstValues[i];
        }
        m_pBTOMResultsLV->scrollToItem(m_pBTOMResultsLV->topLevelItem(0));
    }
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    // Only a sequence window has a quantification to set, and the active window may be of another
    // kind or missing altogether.
    if (auto* pWindow = pActive && pActive->getIsSequenceWindow() ? qobject_cast<CHXSSequenceWindow*>(pActive) : nullptr) {
        const QString strTrimmed = strQuantification.trimmed();
        pWindow->setCurrentQuantification(strTrimmed.isEmpty() || strTrimmed == QLatin1String("Result not found")
                                              ? QStringLiteral("None")
                                              : strQuantification);
    }
}

void CHXSSLABTOMPalette::clear_BTOM_AnalysisResults()
{
    m_pBTOMResultsLV->clear();
    m_pBTOMResultsLbl->setText(QStringLiteral("BTOM Results: "));
    m_pPhotonDensityMapsBtn->setEnabled(false);
    m_pExportResultsBtn->setEnabled(false);
    // Clears the modified mark too, so the emptied result is not treated as an unsaved one.
    if (m_pResultsTabControl)
        m_pResultsTabControl->setResultModifiedFlag(false);
    refillSavedResults();
}

void CHXSSLABTOMPalette::disableResultsTab(bool bDisable)
{
    m_pPhotonDensityMapsBtn->setEnabled(!bDisable);
    m_pSaveResultsBtn->setEnabled(!bDisable);
}

void CHXSSLABTOMPalette::onClickPhotonDensityMap()
{
    C3DMesh* pMesh = m_oBTOMAnalysis.get3DMesh();
    // Maps of a loaded result are kept in the analysis and need no solver, while those of a run
    // belong to the solver and cannot be shown without it.
    if (!pMesh || (!m_oBTOMAnalysis.m_bResultsLoaded && !m_oBTOMAnalysis.m_p3DRecon))
        return;
    const std::vector<std::vector<float>>* pMeasured = m_oBTOMAnalysis.measuredMaps();
    const std::vector<std::vector<float>>* pSimulated = m_oBTOMAnalysis.simulatedMaps();
    if (!pMeasured || !pSimulated)
        return;
    // The window keeps pointers to the maps: it gets copies that live as long as it does.
    std::vector<std::vector<float>> vecMeasured = *pMeasured;
    std::vector<std::vector<float>> vecSimulated = *pSimulated;
    QStringList lstNames;
    m_oBTOMAnalysis.getSelectedWaveFilterNames(lstNames);
    // Created after the two copies and the name list, and so destroyed before them; its pointers
    // stay valid for its whole life.
    CDLWindow oWindow(nullptr, "Photon Maps", Qt::Dialog);
    oWindow.setObjectName(QStringLiteral("Photon Maps"));
    oWindow.setWindowIcon(CHXUtilityFns::appIcon());
    oWindow.loadWavelengths(pMesh, &vecMeasured, &vecSimulated, lstNames);
    // exec() runs an event loop of its own. The application is kept from closing while it does,
    // because this method and its locals are still in use.
    CHXUtilityFns::setCanClose(false);
    oWindow.exec();
    CHXUtilityFns::setCanClose(true);
}

// ---- Keys -----------------------------------------------------------------------------------

void CHXSSLABTOMPalette::keyPressEvent(QKeyEvent* pEvent)
{
    handleTomoPaletteKey(*this, kType, pEvent->key(), m_pSavedResultsCB, m_pAdvanceParamsdockWidget, m_bResultNameEdited,
                         m_iEditedResultIndex, [this]() { return renameSelectedResult(); });
}

void CHXSSLABTOMPalette::onChangeResultsName(const QString& /*strText*/)
{
    // Only the user's typing edits a name: the palette's refills and placeholders of the box
    // leave Return without a rename.
    if (!CHXSResultsTabControl::isTypedName(m_pSavedResultsCB))
        return;
    // The row is noted along with the flag, and keyPressEvent hands both on, so that Return can
    // tell which entry the typed name was meant for.
    m_iEditedResultIndex = m_pSavedResultsCB->currentIndex();
    m_bResultNameEdited = true;
}
