/*
 * Gives reconstruction palettes their common behaviour: solver choice, image selection, preview
 * start, menus, saved results and optical property controls. A palette hands its widgets over
 * through setControls, and the make…, connect… and fill… methods then work on those stored
 * pointers, so setControls has to come first. The current sequence is known only by
 * m_strSequenceId and looked up when needed. The automatic image choice is kept in
 * m_oAutoSelection, the images checked for an open preview in m_oSelectedWavelengths. Callbacks
 * supply what differs between palettes, such as which images are taken.
 */
#include "CTomoPaletteBase.h"

#include "tomopalette/TomoPaletteActions.h"

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"
#include "hxanalysis/preview/AnalysisImageView.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMutexLocker>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// The palettes' shared pictures live in this library's own resource collection, compiled into the
// static library that each palette links: registered before a palette's form is built.
static void initTomoPaletteResources()
{
    // The initialiser of a local static runs on the first call only, so later palettes skip the
    // registration. The function stands outside any namespace because Q_INIT_RESOURCE cannot be
    // used inside one.
    static const bool bDone = [] {
        Q_INIT_RESOURCE(hxtomopalette);
        return true;
    }();
    Q_UNUSED(bDone);
}

CTomoPaletteBase::CTomoPaletteBase(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags oFlags,
                                   const QString& strKind, const QString& strSolverTag, const QString& strSolverGroup)
    : CHXSBasePalette(pParent, pszName, bModal, oFlags)
    , m_strKind(strKind)
    , m_oSolvers(strSolverTag, strSolverGroup)
{
    initTomoPaletteResources();
}

void CTomoPaletteBase::setControls(const Controls& oControls)
{
    m_oControls = oControls;
    // The calibration table's button shows its picture only.
    if (QPushButton* pTable = oControls.pQuantResult)
        pTable->setIcon(QIcon(QStringLiteral(":/images/Result_table.xpm")));
}

CTomoPaletteBase::~CTomoPaletteBase() = default;

// Fixes the preferred width at 305 pixels and leaves the height to the dialog's layout.
QSize CTomoPaletteBase::sizeHint() const
{
    QSize oSize = QDialog::sizeHint();
    oSize.setWidth(305);
    return oSize;
}

bool CTomoPaletteBase::event(QEvent* pEvent)
{
    // Escape never closes the palette; it only puts back a saved-result name being edited.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        keyPressEvent(static_cast<QKeyEvent*>(pEvent));
        return true;
    }
    // ParentChange arrives after the move, so followPage already sees the new parent in
    // parentWidget().
    if (pEvent->type() == QEvent::ParentChange)
        followPage();
    return QDialog::event(pEvent);
}

void CTomoPaletteBase::hideEvent(QHideEvent* pEvent)
{
    hideFloatingSettings();
    CHXSBasePalette::hideEvent(pEvent);
}

void CTomoPaletteBase::hideFloatingSettings()
{
    // A floating dock is a window of its own, which Qt leaves shown when the palette (or the
    // tool palette page holding it) hides, and which a collapsed page does not hide at all.
    QDockWidget* pDock = m_oControls.pParamsDock;
    // A docked settings panel goes away with its palette, so only a floating one needs hiding.
    // Nothing here shows it again later.
    if (pDock && pDock->isFloating() && !pDock->isHidden())
        pDock->hide();
}

// Ties the floating settings to the page that now holds the palette. The old connection is dropped
// first; otherwise a palette moved from page A to page B would still react when A collapses. Under
// a parent that is no CHXSPalette, no connection is made.
void CTomoPaletteBase::followPage()
{
    // A collapsed page only gives the palette no room: the palette itself stays shown.
    disconnect(m_oPageCollapse);
    if (auto* pPage = qobject_cast<CHXSPalette*>(parentWidget())) {
        m_oPageCollapse = connect(pPage, &CHXSPalette::expandedChanged, this, [this](bool bExpanded) {
            if (!bExpanded)
                hideFloatingSettings();
        });
    }
}

// Restores the median filter choice remembered for the current sequence. A sequence without an
// entry counts as switched on, and that default is stored at once, so a later lookup finds it.
void CTomoPaletteBase::showMedianFilterSwitch(CHXSAnalysisUserInterface* pInterface)
{
    if (!pInterface)
        return;
    const bool bMedian = m_oMedianFilterFlags.value(m_strSequenceId, true);
    m_oMedianFilterFlags.insert(m_strSequenceId, bMedian);
    if (pInterface->m_pMedianFilterchkBox) {
        // With its signals blocked, the check box does not announce the change, so the image
        // view's flag is set directly below to keep the two equal.
        const QSignalBlocker oBlock(pInterface->m_pMedianFilterchkBox);
        pInterface->m_pMedianFilterchkBox->setChecked(bMedian);
        if (pInterface->m_pImageView)
            pInterface->m_pImageView->m_bMedianFilter = bMedian;
    }
}

// Returns null when no sequence is set, so callers must test the result. The lookup is repeated on
// each call and no pointer is kept between calls.
CHXSSequenceDataset* CTomoPaletteBase::currentSequence() const
{
    return m_strSequenceId.isEmpty() ? nullptr : CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
}

QString CTomoPaletteBase::xmlFolder() const
{
    CHXSSequenceDataset* pSequence = currentSequence();
    // "XML" is appended without a separator, so the info path has to end with one: "data/" gives
    // "data/XML". Without a sequence the result is an empty string.
    return pSequence ? pSequence->getSequenceInfoPath() + QStringLiteral("XML") : QString();
}

// ---- Solver plug-ins ------------------------------------------------------------------------

void CTomoPaletteBase::loadPlugins()
{
    loadPluginsFrom(tomoSolverFolder());
}

// Fills the solver registry, the page stack and the method list from one folder, then picks the
// default. The default comes last because it is looked up among the solvers just loaded.
void CTomoPaletteBase::loadPluginsFrom(const QString& strFolder)
{
    loadTomoSolverPages(m_oSolvers, strFolder, solverStack(), m_oControls.pMethods);
    loadDefaultAlgorithm();
}

// Selects the registry's default for this palette's kind; when there is none, the current method
// stays as it is.
void CTomoPaletteBase::loadDefaultAlgorithm()
{
    const QString strDefault = m_oSolvers.defaultMethod(m_strKind);
    if (!strDefault.isEmpty())
        UpdateReconMethod(strDefault);
}

// Switches to a method named in stored settings. It must be registered, have a plug-in and be
// visible by default; if one of these fails, the name is logged and the default is used. An empty
// name is treated as "NNLS", so without that solver the log names NNLS and the default follows.
void CTomoPaletteBase::selectStoredMethod(QString strMethod)
{
    if (strMethod.isEmpty())
        strMethod = QStringLiteral("NNLS");
    const AlgorithmInfo oInfo = m_oSolvers.info(strMethod);
    if (m_oSolvers.contains(strMethod) && oInfo.plugin && oInfo.plugin->defaultVisibilityForPluggin()) {
        UpdateReconMethod(strMethod);
        return;
    }
    postLogEntry(QStringLiteral("Specified plugin module: ") + strMethod + QStringLiteral(" method is not loaded... Use default."), 2);
    loadDefaultAlgorithm();
}

// Creates the stack through the caller's own pointer, so a second call finds it set and does
// nothing.
void CTomoPaletteBase::makeSolverStack(QStackedWidget*& pStack, QLayout* pLayout)
{
    if (pStack)
        return;
    pStack = new QStackedWidget(this);
    pStack->setObjectName(QStringLiteral("m_algorithmStackedWidget"));
    pLayout->addWidget(pStack);
}

void CTomoPaletteBase::connectMethodList()
{
    // A lambda cannot be a unique connection: the list is connected once, from the constructor.
    QComboBox* pMethods = m_oControls.pMethods;
    connect(pMethods, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, pMethods](int nIndex) { UpdateReconMethod(pMethods->itemText(nIndex)); });
}

// ---- Starting a run -------------------------------------------------------------------------

int CTomoPaletteBase::checkedImageCount(const QTreeWidget* pList, QHash<QString, bool>* pSelected)
{
    // The set is cleared before counting, so it holds no names from an earlier call even when
    // nothing is checked.
    if (pSelected)
        pSelected->clear();
    int nChecked = 0;
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pItem = pList->topLevelItem(i);
        if (pItem->checkState(0) != Qt::Checked)
            continue;
        // The set is keyed by the text of column 0 while the count goes by rows: two checked rows
        // with the same name give a count of 2 but one entry.
        if (pSelected)
            pSelected->insert(pItem->text(0), true);
        ++nChecked;
    }
    return nChecked;
}

bool CTomoPaletteBase::showsMeasuredMaps(CHXSSequenceDataset* pSequence)
{
    if (!pSequence || !pSequence->getToolInfo())
        return false;
    const S3DToolsPDMapData& oMaps = pSequence->getToolInfo()->get3DControls()->m_sPDMapData;
    // A map type index without an entry yields an empty string, which does not match, so the
    // answer is then false. Case is ignored: "measured" counts too.
    return !oMaps.m_oMapTypes.isEmpty()
        && oMaps.m_oMapTypes.value(oMaps.m_nMapType).compare(QLatin1String("Measured"), Qt::CaseInsensitive) == 0;
}

// Checks the number of images and prepares the palette for a run. False means too few were checked
// and the data view was cancelled; true means the preparation was done, not that a preview was
// started.
bool CTomoPaletteBase::openPreviewForRun(CHXSSequenceDataset* pSequence, CHXSSequenceWindow* pWindow, int nChecked,
                                         int nLeast, bool bOneClick,
                                         const std::function<CHXSAnalysisUserInterface*()>& preview)
{
    if (nChecked < nLeast) {
        emit _SignalCancelDataViewtab();
        postLogEntry(QStringLiteral("At least two wavelengths should be selected for the reconstruction..."), 3);
        if (pWindow)
            pWindow->displayToolPalette();
        return false;
    }
    onClickGetConfigTab();
    filterLuminentImageByPhotoMask(pSequence);
    enableReconstruction(false);
    // The tab is looked for only after the configuration step above, and preview() is called only
    // if the tab is there. It may return null, in which case nothing is started.
    if (bOneClick && pWindow && pWindow->isTabPresent(QStringLiteral("Data Preview")))
        if (CHXSAnalysisUserInterface* pPreview = preview())
            pPreview->onClickStart();
    return true;
}

// ---- The image list's sets ----------------------------------------------------------------------

void CTomoPaletteBase::autoSelectImages(QTreeWidget* pList, const std::function<bool(const QString&)>& fnTaken,
                                        const std::function<bool(const QString&)>& fnUnsuitable)
{
    {
        // Keeps the list from reporting these intermediate marks. The enclosing block ends the
        // blocking before the preview is cancelled.
        const QSignalBlocker oBlock(pList);
        m_oAutoSelection.clear();
        QStringList lstNot = notSuggestedImagesFromDatasets(m_strSequenceId);
        for (int i = 0; i < pList->topLevelItemCount(); ++i) {
            QTreeWidgetItem* pItem = pList->topLevelItem(i);
            const QString strName = pItem->text(0);
            if (!fnTaken(strName))
                continue;
            pItem->setSelected(true);
            pItem->setCheckState(0, Qt::Checked);
            m_oAutoSelection.insert(strName, true);
            if (fnUnsuitable(strName))
                lstNot << strName;
        }
        for (int i = 0; i < pList->topLevelItemCount(); ++i) {
            QTreeWidgetItem* pItem = pList->topLevelItem(i);
            if (lstNot.contains(pItem->text(0))) {
                pItem->setSelected(false);
                m_oAutoSelection.remove(pItem->text(0));
            }
        }
        for (int i = 0; i < pList->topLevelItemCount(); ++i) {
            QTreeWidgetItem* pItem = pList->topLevelItem(i);
            pItem->setCheckState(0, pItem->isSelected() ? Qt::Checked : Qt::Unchecked);
        }
    }
    // An open data preview shows the old choice: it closes.
    if (CHXSAnalysisUserInterface* pInterface = getUniversalAnalysisInterface(m_strSequenceId))
        pInterface->onClickCancel();
}

void CTomoPaletteBase::showSelectedImageSet(QTreeWidget* pList)
{
    QMutexLocker oLock(&m_oSelectionMutex);
    const QSignalBlocker oBlock(pList);
    // topLevelItem returns null past the last row, which ends the loop. Only the highlighting
    // follows m_oAutoSelection; check marks stay untouched.
    for (int i = 0; QTreeWidgetItem* pItem = pList->topLevelItem(i); ++i)
        pItem->setSelected(m_oAutoSelection.contains(pItem->text(0)));
}

// Carries one changed check mark over to m_oSelectedWavelengths and the open preview; without a
// preview nothing is recorded. The lock and the signal blocker last to the end, so fnShow runs
// under both and must not take m_oSelectionMutex again unless that mutex is recursive.
void CTomoPaletteBase::followCheckMark(QTreeWidget* pList, QTreeWidgetItem* pItem, int nLeast,
                                       const std::function<void(QTreeWidgetItem*)>& fnShow)
{
    QMutexLocker oLock(&m_oSelectionMutex);
    const QSignalBlocker oBlock(pList);
    if (!pItem || !getUniversalAnalysisInterface(m_strSequenceId))
        return;
    const QString strName = pItem->text(0);
    const bool bChecked = pItem->checkState(0) == Qt::Checked;
    // Mark and record already agree, so the check state did not change and the preview needs no
    // update.
    if (bChecked == m_oSelectedWavelengths.contains(strName))
        return;
    if (bChecked)
        m_oSelectedWavelengths.insert(strName, true);
    else
        m_oSelectedWavelengths.remove(strName);
    // The size is tested after the update. With nLeast 2, unchecking one of three images leaves
    // two and calls fnShow for the unchecked item; unchecking another leaves one and cancels the
    // data view.
    if (m_oSelectedWavelengths.size() < nLeast) {
        emit _SignalCancelDataViewtab();
        postLogEntry(QStringLiteral("At least two wavelengths should be selected for the reconstruction..."), 3);
    } else {
        fnShow(pItem);
    }
}

// ---- The form ---------------------------------------------------------------------------------

void CTomoPaletteBase::useSmallFont(std::initializer_list<QWidget*> lstLabels)
{
    QFont oFont = font();
    // Two points smaller than the current font but at least 1: 10 becomes 8. Each further call
    // shrinks it again, since it starts from the font set last.
    oFont.setPointSize(std::max(1, oFont.pointSize() - 2));
    setFont(oFont);
    for (QWidget* pLabel : lstLabels)
        pLabel->setFont(oFont);
}

// Builds the start button's menu once, through the caller's pointer. The chosen action reaches
// onClickStartRecon as the argument of triggered.
void CTomoPaletteBase::makeStartMenu(QMenu*& pMenu)
{
    if (pMenu)
        return;
    pMenu = new QMenu();
    QAction* pReconstruct = new QAction(QStringLiteral("Reconstruct"), this);
    pReconstruct->setCheckable(true);
    pReconstruct->setChecked(true);
    QAction* pManual = new QAction(QStringLiteral("Manual Recon"), this);
    pManual->setCheckable(true);
    pMenu->addAction(pReconstruct);
    pMenu->addAction(pManual);
    m_oControls.pStart->setText(QStringLiteral("Reconstruct"));
    m_oControls.pStart->setMenu(pMenu);
    pMenu->setActiveAction(pReconstruct);
    connect(pMenu, &QMenu::triggered, this, &CTomoPaletteBase::onClickStartRecon, Qt::UniqueConnection);
}

void CTomoPaletteBase::makeResultsMenu(QMenu*& pMenu)
{
    if (pMenu)
        return;
    pMenu = new QMenu(this);
    for (const char* pszText : {"Copy", "Select All", "Export Results"}) {
        // The separator ahead of the first entry does not show, because QMenu by default hides
        // separators at its beginning.
        pMenu->addSeparator();
        QAction* pAction = pMenu->addAction(QString::fromLatin1(pszText));
        connect(pAction, &QAction::triggered, this, &CTomoPaletteBase::onMenuActivated);
    }
    // The list emits customContextMenuRequested only under this policy, so onMouseClicked depends
    // on it.
    m_oControls.pResults->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_oControls.pResults, &QWidget::customContextMenuRequested, this, &CTomoPaletteBase::onMouseClicked,
            Qt::UniqueConnection);
}

void CTomoPaletteBase::makeResultsTabControl()
{
    if (m_pResultsTabControl)
        return;
    m_pResultsTabControl = new CHXSResultsTabControl(this, m_oControls.pSavedResults, m_oControls.pDelete,
                                                     m_oControls.pLoad, m_oControls.pSave);
    // The kind names both the results and their settings file: kind "K" gives the tags "K_" and
    // "K" and the file "XML/K.txt".
    m_pResultsTabControl->setTags(m_strKind + QLatin1Char('_'), m_strKind);
    m_pResultsTabControl->setSettingFileName(QStringLiteral("XML/%1.txt").arg(m_strKind));
    m_pResultsTabControl->setResultModifiedFlag(false);
}

// Unique connections to member functions make a repeated call harmless: a click still reaches its
// slot once.
void CTomoPaletteBase::connectControls()
{
    const Controls& c = m_oControls;
    connect(c.pStart, &QToolButton::clicked, this, &CTomoPaletteBase::onClickRun, Qt::UniqueConnection);
    connect(c.pCheckAlignment, &QPushButton::clicked, this, &CTomoPaletteBase::onClickCheckAlignment, Qt::UniqueConnection);
    connect(c.pSave, &QPushButton::clicked, this, &CTomoPaletteBase::onClickResultsSave, Qt::UniqueConnection);
    connect(c.pLoad, &QPushButton::clicked, this, &CTomoPaletteBase::onClickResultsLoad, Qt::UniqueConnection);
    connect(c.pDelete, &QPushButton::clicked, this, &CTomoPaletteBase::onClickResultsDelete, Qt::UniqueConnection);
    connect(c.pPhotonDensityMaps, &QPushButton::clicked, this, &CTomoPaletteBase::onClickPhotonDensityMap,
            Qt::UniqueConnection);
    connect(c.pExport, &QPushButton::clicked, this, &CTomoPaletteBase::onClickExportResultsButton, Qt::UniqueConnection);
    connect(c.pQuantResult, &QPushButton::clicked, this, &CTomoPaletteBase::onClickQuantResultPB, Qt::UniqueConnection);
    connect(c.pSavedResults, &QComboBox::editTextChanged, this, &CTomoPaletteBase::onChangeResultsName,
            Qt::UniqueConnection);
    connect(c.pQuantResultChoice, &QComboBox::currentTextChanged, this, &CTomoPaletteBase::onChangeWPQuantResultCB,
            Qt::UniqueConnection);
}

// ---- Optical properties ---------------------------------------------------------------------

void CTomoPaletteBase::initOptPropsControls(CHXSOptPropsSelectionWrapper*& pHandler, CHXSXYPlot*& pPlot,
                                            QWidget* pPlotFrame, QComboBox* pTissues, QComboBox* pSources,
                                            QLineEdit* pIndex, QComboBox* pPlotChoice, RECONTYPE eKind,
                                            QStringList& lstTissues)
{
    if (!pPlot) {
        pPlot = new CHXSXYPlot(pPlotFrame, "Plots Display Widget");
        auto* pLayout = new QVBoxLayout(pPlotFrame);
        pLayout->addWidget(pPlot, 1);
    }
    // The placeholder goes in before initInstance runs, so it remains visible unless something
    // replaces it.
    for (QComboBox* pCombo : {pTissues, pSources}) {
        pCombo->clear();
        pCombo->addItem(QStringLiteral("<< Database not found >>"));
    }
    // The handler is created and wired to the widgets once; initInstance below runs on every call,
    // so the kind can be set anew.
    if (!pHandler) {
        pHandler = new CHXSOptPropsSelectionWrapper(this, nullptr);
        pHandler->setSourceSpectrumCombo(pSources);
        pHandler->setTissuePropsCombo(pTissues);
        pHandler->setIndexOfRefractionTextBox(pIndex);
        pHandler->setPlotCombo(pPlotChoice);
        pHandler->setXYPlotWidget(pPlot);
        connect(pHandler, &CHXSOptPropsSelectionWrapper::optPropsSelectionChanged, this,
                &CTomoPaletteBase::onSelChangeOptProps, Qt::UniqueConnection);
    }
    pHandler->initInstance(eKind);
    // Read after initInstance, so the list mirrors what the tissue box finally offers, a remaining
    // placeholder included.
    lstTissues.clear();
    for (int i = 0; i < pTissues->count(); ++i)
        lstTissues << pTissues->itemText(i);
}

// Appends the archive's result names to the choice without clearing it first, so a caller
// refilling it must empty it beforehand. Missing leaves two fixed entries and a disabled table
// button, Unreadable leaves the choice untouched, and Read puts "None" ahead of the names fnNames
// returns.
CTomoPaletteBase::QuantArchive CTomoPaletteBase::fillQuantChoice(
    const QString& strArchive, const std::function<QStringList(const QStringList&)>& fnNames)
{
    QComboBox* pChoice = m_oControls.pQuantResultChoice;
    if (!QFileInfo(strArchive).isFile()) {
        pChoice->addItems({QStringLiteral("Database not found"), QStringLiteral("None")});
        m_oControls.pQuantResult->setEnabled(false);
        return QuantArchive::Missing;
    }
    CHXSDatabaseFileReader oReader;
    if (!oReader.openFile(strArchive))
        return QuantArchive::Unreadable;
    QStringList lstEntries;
    oReader.getFileNameList(lstEntries);
    oReader.closeFile();
    // The first item added to an empty choice becomes current, so onChangeWPQuantResultCB already
    // runs here if connectControls was called before.
    pChoice->addItem(QStringLiteral("None"));
    pChoice->addItems(fnNames(lstEntries));
    return QuantArchive::Read;
}

// Sets the reconstruct button by what the preview tab holds: an analysis interface is told to
// disable it, any other view enables it. Without the tab the button keeps its state.
void CTomoPaletteBase::followDataPreviewTab(CHXSSequenceWindow* pWindow)
{
    if (!pWindow || !pWindow->isTabPresent(QStringLiteral("Data Preview")))
        return;
    if (SSequenceTab* pTab = pWindow->getTab(QStringLiteral("Data Preview"))) {
        if (auto* pShown = qobject_cast<CHXSAnalysisUserInterface*>(pTab->pView))
            pShown->enableReconButtonOnPalette(false);
        else
            enableReconstruction(true);
    }
}
