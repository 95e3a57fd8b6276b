/*
 * Sets up the fluorescence tomography palette and ties its controls to one analysis object and the
 * solver widget currently chosen. init() builds the controls, loads the solver plug-ins and makes
 * the connections; UpdateReconMethod() then gives the shown solver to both the palette and the
 * analysis. The start menu picks the mode and starts the run, while saved results are handled by
 * helpers that take the palette and its type key. destroy() ends a run before it lets go of the
 * solver and of what init() made.
 */
#include "CHXSQTOMPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include "tomopalette/CHXSWPQuantResultWindow.h"
#include "tomopalette/TomoPaletteActions.h"
#include "hxtoolkit/results/CHXResultIndex.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMutex>
#include <QStackedWidget>
#include <QTabBar>

namespace {

// The same key goes to the base constructor, m_strAnalysisType and the saved-result helpers, so
// that they all work on results of one type.
const QString kType = QStringLiteral("QTOM");

} // namespace

CHXSQTOMPalette::CHXSQTOMPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags oFlags)
    : CTomoPaletteBase(pParent, pszName, bModal, oFlags, kType, QStringLiteral("qtom"), QStringLiteral("QTOM_Palette"))
{
    // setupUi() creates the widgets, so it has to come before setControls() and init(), which use
    // their pointers.
    setupUi(this);
    setControls({m_pQTOMStartBtn, m_QTOMmethod, m_pSavedResultsCB, m_pSaveResultsBtn, m_pLoadResultsBtn,
                 m_pDeleteResultsBtn, m_pExportResultsBtn, m_pPhotonDensityMapsBtn, m_pCheckAlignmentBtn,
                 m_pWPQuantResultPB, m_pWPQuantResultCB, m_pQTOMResultsLV, m_pAdvanceParamsdockWidget});
    QTOMTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    init();
    connectMethodList();
}

CHXSQTOMPalette::~CHXSQTOMPalette()
{
    // Called from the destructor's body because the form's widgets still exist here; QWidget
    // deletes its children only afterwards.
    destroy();
}

void CHXSQTOMPalette::init()
{
    m_bAcceptSequenceChange = true;
    useSmallFont({m_pSequenceLabel, m_plblTissueType, m_plblSourceType, textLabel2, m_pSelectedLabel, textLabel1_2,
                  textLabel1_5, textLabel2_2, m_pBTOMResultsLbl, textLabel1_3});
    groupBox2->setFixedHeight(85);
    // The casts give the list a single element type; a range-for over a braced list of different
    // pointer types does not compile.
    for (QWidget* pButton : {static_cast<QWidget*>(m_pExportResultsBtn), static_cast<QWidget*>(m_pDeleteResultsBtn),
                             static_cast<QWidget*>(m_pLoadResultsBtn), static_cast<QWidget*>(m_pQTOMStartBtn),
                             static_cast<QWidget*>(m_pSaveResultsBtn), static_cast<QWidget*>(m_pPhotonDensityMapsBtn)})
        pButton->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // The method row within the palette's width: the alignment button gives up the room the
    // start button's text and menu arrow need, as in the luminescence palette.
    m_QTOMmethod->setMinimumWidth(35);
    m_QTOMmethod->setMaximumWidth(100);
    m_pCheckAlignmentBtn->setMinimumWidth(45);
    m_pCheckAlignmentBtn->setMaximumWidth(60);
    m_pQTOMStartBtn->setMinimumWidth(95);
    m_pQTOMStartBtn->setMaximumWidth(125);
    // The stack is prepared before the plug-ins are loaded, since the solver widgets become its
    // pages.
    makeSolverStack(m_algorithmStackedWidget, m_setttingLayout);
    loadPlugins();
    m_bSavingOnRequest = false;
    m_strSequenceId.clear();

    m_pQTOMResultsLV->clear();
    m_pQTOMResultsLV->setHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    m_pQTOMResultsLV->setSortingEnabled(false);
    m_pQTOMResultsLV->setRootIsDecorated(false);
    updateStartButtonStatus(false);
    m_pPhotonDensityMapsBtn->setEnabled(false);
    m_pExportResultsBtn->setEnabled(false);
    textLabel1_5->hide();
    m_pRefractiveIndexTxt->hide();
    // The saturated-images switch belongs to "Manual Recon"; the palette starts in "Reconstruct".
    m_pUseSaturationImagesCheckbox->hide();
    m_pAdvanceParamsdockWidget->hide();
    m_pSavedResultsCB->setEditText(QStringLiteral("<< No Data available >>"));

    makeStartMenu(m_pReconMenu);
    makeResultsTabControl();
    makeResultsMenu(m_pResultsMenu);
    m_pExportResultsBtn->setIcon(QIcon(QStringLiteral(":/images/export_enabled.xpm")));
    m_pExportResultsBtn->setIconSize(QSize(14, 14));
    m_pExportResultsBtn->setText(QStringLiteral("Export Results"));

    m_pSeqWavelengthsLV->clear();
    m_pSeqWavelengthsLV->setAllColumnsShowFocus(true);
    m_pSeqWavelengthsLV->setColumnCount(5);
    m_pSeqWavelengthsLV->setHeaderLabels({QStringLiteral("#"), QStringLiteral("ExWL"), QStringLiteral("EmWL"),
                                          QStringLiteral("MinRadiance"), QStringLiteral("Threshold %")});
    const int anWidths[5] = {110, 40, 40, 90, 90};
    for (int c = 0; c < 5; ++c)
        m_pSeqWavelengthsLV->setColumnWidth(c, anWidths[c]);
    // The column is hidden, not left out, so "Threshold %" keeps index 4 for code that addresses
    // columns by number.
    m_pSeqWavelengthsLV->setColumnHidden(3, true);
    m_pSeqWavelengthsLV->sortByColumn(0, Qt::DescendingOrder);
    // With sorting on, the tree moves rows when items are added or their text in the sort column
    // changes, so a row number is no lasting handle to an image. The list ends up ascending by
    // "#".
    m_pSeqWavelengthsLV->setSortingEnabled(true);
    m_pSeqWavelengthsLV->sortByColumn(0, Qt::AscendingOrder);
    if (CHXPreferenceSignal* pPreferences = CHXPreference::getSignalHandler()) {
        // The old links are cut before new ones are made, so calling init() again does not deliver
        // each preference signal twice. The handles are kept because destroy() disconnects by
        // them.
        for (const QMetaObject::Connection& oLink : qAsConst(m_oPreferenceLinks))
            disconnect(oLink);
        m_oPreferenceLinks = {
            connect(pPreferences, &CHXPreferenceSignal::activeUserChanged, this, &CHXSQTOMPalette::onActiveUserChange),
            connect(pPreferences, &CHXPreferenceSignal::updatePreferenceSetting, this, &CHXSQTOMPalette::updateUserPreferences)};
    }
    // UniqueConnection keeps a repeated init() from connecting the list a second time, which would
    // run the handlers twice per change. The QOverload below picks the version of the slot without
    // arguments.
    connect(m_pSeqWavelengthsLV, &QTreeWidget::itemChanged, this, &CHXSQTOMPalette::onSelectionChangedWavelengthLV,
            Qt::UniqueConnection);
    connect(m_pSeqWavelengthsLV, &QTreeWidget::itemSelectionChanged, this,
            QOverload<>::of(&CHXSQTOMPalette::onUpdateWavelengthSelection), Qt::UniqueConnection);
    connect(m_pSeqWavelengthsLV, &QTreeWidget::itemClicked, this, &CHXSQTOMPalette::setDynamicRangeEditable,
            Qt::UniqueConnection);
    m_pQTOMResultsLV->setColumnWidth(0, 130);
    m_pQTOMResultsLV->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_bAdvancedOption = false;
    m_bResultNameEdited = false;
    m_bManualRecon = false;
    m_pSelectedLabel->setText(QStringLiteral("Select Image Sources:"));
    m_pBTOMResultsLbl->setText(QStringLiteral("QTOM Result:"));
    m_strAnalysisType = kType;
    textLabel2_2->hide();
    m_pSourceModelCB->hide();
    textLabel2->hide();
    m_pPlotCB->hide();
    m_pPlotCB->setCurrentIndex(0);
    m_strQuantResultText.clear();
    QTOMTabWidget->setAutoFillBackground(false);
    initWPQuantResultControls();
    initOptProps();
    // Comes last, so the start values set above do not reach the handlers connected here.
    connectControls();
}

void CHXSQTOMPalette::destroy()
{
    // A run still under way is asked to end and waited for until it ended: the solver and the
    // analysis it reads are let go of below. The stop request also lets go of any step the run
    // waits for on this thread, which serves no events meanwhile.
    if (m_oQTOMAnalysis.isRunning()) {
        // The solver is asked first because the run tests the solver's own stop flag between its
        // steps; the request to the analysis covers the thread itself. Both must precede
        // finishWorker(), which would otherwise wait for the whole reconstruction.
        if (m_pSolver)
            m_pSolver->requestStop();
        m_oQTOMAnalysis.requestStop();
        hxtoolkit::finishWorker(m_oQTOMAnalysis, QStringLiteral("QTOM reconstruction"));
    }
    // Outside the branch, so that it also covers a run that had already ended by itself.
    hxtoolkit::acceptIfEnded(m_oQTOMAnalysis);
    // The solver widgets are pages of the palette's stack and go with it, while the application
    // still lives; their plug-ins stay loaded and make them again for another palette.
    m_pSolver = nullptr;
    // Cleared together with m_pSolver, as both point to the same widget. Without a solver, the
    // analysis refuses a run and measuredMaps() gives an empty list unless a restored result is
    // present.
    m_oQTOMAnalysis.m_p3DRecon = nullptr;
    // By their connections: the preference signals may already be gone when the program ends.
    for (const QMetaObject::Connection& oLink : qAsConst(m_oPreferenceLinks))
        disconnect(oLink);
    m_oPreferenceLinks.clear();
    if (m_pReconMenu)
        disconnect(m_pReconMenu, nullptr, this, nullptr);
    // The list lives on until QWidget deletes its children; cut off here, it can no longer call
    // slots of a palette that is being taken down.
    disconnect(m_pSeqWavelengthsLV, nullptr, this, nullptr);
    // Each pointer is set to null after its delete, so a second call deletes nothing twice, and
    // onClickStartRecon() can tell that the menu is gone.
    delete m_pResultsTabControl;
    m_pResultsTabControl = nullptr;
    delete m_pReconMenu;
    m_pReconMenu = nullptr;
    delete m_pQuantResultWindow;
    m_pQuantResultWindow = nullptr;
}

void CHXSQTOMPalette::languageChange()
{
    retranslateUi(this);
}

// ---- Solver plug-ins ------------------------------------------------------------------------

void CHXSQTOMPalette::UpdateReconMethod(const QString& strName)
{
    AnalysisAlgorithmPluginBase* pPlugin = showTomoSolverPage(m_oSolvers, strName, m_algorithmStackedWidget, m_QTOMmethod);
    // The solver changes only if the plug-in was found and has a widget; otherwise the previous
    // one stays in use. The two assignments belong together: destroy() sends its stop request to
    // m_pSolver, which must be the solver the analysis runs.
    if (ReconstructionBase* pWidget = pPlugin ? pPlugin->getAnalysisPointer() : nullptr) {
        m_pSolver = pWidget;
        m_oQTOMAnalysis.setup3DreconPointer(pWidget);
    }
}

void CHXSQTOMPalette::onClickStartRecon(QAction* pAction)
{
    if (!pAction || !m_pReconMenu)
        return;
    // The entries are made exclusive by hand: all are unchecked, then the chosen one is checked.
    for (QAction* a : m_pReconMenu->actions())
        a->setChecked(false);
    pAction->setChecked(true);
    const QString strNew = pAction->text();
    // Read before the branches below change the button's text, because the comparison at the end
    // needs the former mode.
    const QString strOld = m_pQTOMStartBtn->text();
    CHXSSequenceDataset* pSequence = currentSequence();
    // Only the first dataset decides whether a reference image is present. With no sequence, an
    // empty one or a null first dataset this is false, and the image type box is left alone.
    const bool bReference = pSequence && !pSequence->getDatasets().isEmpty() && pSequence->getDatasets().first()
        && pSequence->getDatasets().first()->isFLRefImagePresent();
    if (strNew == QLatin1String("Manual Recon")) {
        m_bManualRecon = true;
        m_pUseSaturationImagesCheckbox->show();
        m_pQTOMStartBtn->setText(strNew);
        if (bReference)
            m_pImageTypecbBox->setEnabled(true);
    } else if (strNew == QLatin1String("Reconstruct")) {
        m_bManualRecon = false;
        m_pUseSaturationImagesCheckbox->hide();
        m_pQTOMStartBtn->setText(strNew);
        if (bReference) {
            // The box is locked in this mode, so radiance is replaced first; otherwise it would
            // stay chosen with no way for the user to change it.
            if (m_pImageTypecbBox->currentText().toLower() == QLatin1String("radiance"))
                m_pImageTypecbBox->setCurrentIndex(m_pImageTypecbBox->findText(QStringLiteral("NTF Efficiency")));
            m_pImageTypecbBox->setEnabled(false);
        }
    }
    // Choosing another mode only switches to it; choosing the mode already on the button starts
    // the run. With "Reconstruct" shown, the first pick of "Manual Recon" changes the text and the
    // second one runs it.
    if (strOld == strNew)
        onClickRun();
}

// ---- Key handling and saved results ---------------------------------------------------------

void CHXSQTOMPalette::keyPressEvent(QKeyEvent* pEvent)
{
    // The helper gets the rename as a callback, since the old name has to be looked up from the
    // index noted in onChangeResultsName().
    handleTomoPaletteKey(*this, kType, pEvent->key(), m_pSavedResultsCB, m_pAdvanceParamsdockWidget, m_bResultNameEdited,
                         m_nRenameIndex, [this]() { return renameSelectedResult(); });
}

void CHXSQTOMPalette::onChangeResultsName(const QString& /*strText*/)
{
    // Only the user's typing edits a name: the palette's refills and placeholders of the box
    // leave Return without a rename.
    if (!CHXSResultsTabControl::isTypedName(m_pSavedResultsCB))
        return;
    // Noted while the user types, as the edited text no longer says which saved result is meant.
    m_nRenameIndex = m_pSavedResultsCB->currentIndex();
    m_bResultNameEdited = true;
}

void CHXSQTOMPalette::refillSavedResults()
{
    refillTomoSavedResults(*this);
}

bool CHXSQTOMPalette::renameSelectedResult()
{
    // The old name comes from the list entry, which typing does not change, and the new one from
    // the edit field: with "run_a" at the noted index and "run_b" typed, "run_a" is renamed to
    // "run_b".
    return renameTomoResult(*this, kType, m_pSavedResultsCB->itemText(m_nRenameIndex), m_pSavedResultsCB->currentText());
}

void CHXSQTOMPalette::onClickResultsDelete()
{
    deleteTomoResult(*this, kType, m_pSavedResultsCB->currentText(), true);
}

void CHXSQTOMPalette::loadOrganToScene(QString& strOrganSet)
{
    // The 3D controls load the organ set while the request is delivered and unlock the mutex
    // when done; without them to answer, the mutex is still held here and is let go all the same.
    QMutex oMutex;
    oMutex.lock();
    // The mutex lives on this stack and is passed by reference, so receivers have to be done with
    // it before emit returns; that calls for a direct connection, not a queued one.
    emit ask3DPletteLoadOrgan(strOrganSet, oMutex);
    (void)oMutex.tryLock();
    // Either way the mutex is locked at this point: tryLock() took it if a receiver had unlocked
    // it, and failed if it was still held. Unlocking a free mutex, or destroying a locked one,
    // would be undefined.
    oMutex.unlock();
}
