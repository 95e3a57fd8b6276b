// The palette as a whole: construction, the decision whether a sequence suits planar spectral
// imaging, the tracking of the active dataset and sequence, the filter list and the ROI line.

#include "palette/CHXSSPIPalette.h"

#include "window/CHXSSpectralPlotsWindow.h"
#include "rules/HXSpectralRules.h"

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/widgets/CHXSStyledItemDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

// A global despite its prefix, with external linkage, so another file can reach it through an
// extern declaration. While it is true, onSequenceChanged ignores a switch to another sequence;
// the assignments here only set it to false.
bool m_bProcessWindowActivation = false;

namespace {

QIcon viewIcon()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(QColor(70, 110, 190));
    return QIcon(pixmap);
}

QIcon wavelengthIcon()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(QColor(200, 60, 60));
    return QIcon(pixmap);
}

} // namespace

void CSpectralViewSet::addView(QString strWavelength, CHXSDataset* pDataset)
{
    // The flag is set only when the wavelength is new. A second call for the same wavelength keeps
    // the entry and replaces just its dataset, so a caller that wants the first dataset to win has
    // to look it up beforehand, as updateWavelengths does.
    if (!m_mapViews.contains(strWavelength)) {
        _SpectralViewData data;
        data.m_bFlag = true;
        m_mapViews.insert(strWavelength, data);
    }
    m_mapViews[strWavelength].m_pDataset = pDataset;
}

CHXSDataset* CSpectralViewSet::getWaveDataset(QString strWavelength) const
{
    // The lookup inserts nothing: an unknown wavelength gives the pointer of a default-constructed
    // entry, which updateWavelengths compares with null to see whether the wavelength is still
    // free in that view.
    return m_mapViews.value(strWavelength).m_pDataset;
}

CHXSSPIPalette::CHXSSPIPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags oFlags)
    : CHXSBasePalette(pParent, pszName, bModal, oFlags)
{
    // setupUi creates the widgets that the rest of the constructor and init work on, so it has to
    // come first.
    setupUi(this);
    spimTabWidget->setCurrentIndex(1);
    m_pPlotCB->setCurrentIndex(1);
    spimTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    init();
}

CHXSSPIPalette::~CHXSSPIPalette()
{
    destroy();
}

// Brings the palette to its empty state in a fixed order: widgets are reset, preference signals
// connected, the plot built, the optical-property handler given its widgets, and last the results
// control and the menus created. The handler needs the plot, and the final button states need the
// results control's reset done.
void CHXSSPIPalette::init()
{
    m_bProcessWindowActivation = false;
    QFont oFont = font();
    // A font sized in pixels reports a point size of -1, and Qt accepts only positive point sizes;
    // the lower bound of 1 covers that case as well as very small fonts.
    oFont.setPointSize(std::max(1, oFont.pointSize() - 2));
    setFont(oFont);
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pSequenceLabel), static_cast<QWidget*>(m_plblTissueType),
                             static_cast<QWidget*>(m_plblSourceType), static_cast<QWidget*>(textLabel2_2),
                             static_cast<QWidget*>(textLabel1_2_2), static_cast<QWidget*>(textLabel1),
                             static_cast<QWidget*>(textLabel2_2_2), static_cast<QWidget*>(textLabel2),
                             static_cast<QWidget*>(m_pSpectralResultsLbl), static_cast<QWidget*>(textLabel1_3_2)})
        pWidget->setFont(oFont);
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pSeqWavelengthsLV), static_cast<QWidget*>(m_pPlotLinearFitBtn),
                             static_cast<QWidget*>(m_pPlotIntensityBtn), static_cast<QWidget*>(m_pExportBtn),
                             static_cast<QWidget*>(m_pDeleteSavedResultsBtn), static_cast<QWidget*>(m_pLoadSavedResultsBtn),
                             static_cast<QWidget*>(m_pROIListBtn), static_cast<QWidget*>(m_pAnalyzeROIBtn),
                             static_cast<QWidget*>(m_pSaveResultsBtn)})
        pWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_pOptPropsPlot = nullptr;
    m_bResultsFromFile = false;
    m_bLoadingResults = false;
    m_pSpectralResultsLV->clear();
    hxspectral::setResultColumnWidths(m_pSpectralResultsLV);
    m_pSpectralResultsLV->setRootIsDecorated(false);
    textLabel1->hide();
    m_pIndexOfRefTxt->hide();
    m_pPlotLinearFitBtn->setEnabled(false);
    m_pPlotIntensityBtn->setEnabled(false);
    m_pExportBtn->setEnabled(false);
    m_pSelectAllBtn->hide();
    m_pDisplayBtn->hide();
    m_strSequenceId.clear();
    m_strFilterClickNumbers.clear();
    m_pSeqWavelengthsLV->clear();
    m_plblROI->setText(QStringLiteral("_none_"));
    m_pImageLabel->setText(QStringLiteral("Imageset << No active ROI selected >>"));
    m_pAnalyzeROIBtn->setEnabled(false);
    m_pTissuePropsCB->clear();
    m_pTissuePropsCB->addItem(QStringLiteral("<< Database not found >>"));
    m_pSourceModelCB->clear();
    m_pSourceModelCB->addItem(QStringLiteral("<< Database not found >>"));
    m_pSPIResultsCB->setEditText(QStringLiteral("<< No Data available >>"));
    m_pIndexOfRefTxt->setMaxLength(6);
    m_bWavelengthsReady = true;
    // These string-based connections are matched at run time, so a renamed signal or slot still
    // compiles and merely leaves a warning and a dead connection.
    connect(CHXPreference::getSignalHandler(), SIGNAL(activeUserChanged()), this, SLOT(onActiveUserChange()));
    connect(CHXPreference::getSignalHandler(), SIGNAL(updatePreferenceSetting()), this, SLOT(updateUserPreferences()));
    connect(this, SIGNAL(updateSpectralResultsInfo()), this, SLOT(onUpdateSpectralResultsInfo()));

    m_pSpectralResultsLV->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pSpectralResultsLV, SIGNAL(customContextMenuRequested(const QPoint&)), this, SLOT(onMouseClicked(QPoint)));
    m_pSpectralResultsLV->setSortingEnabled(true);
    m_pSpectralResultsLV->sortByColumn(0, Qt::AscendingOrder);
    auto* pDelegate = new CHXSStyledItemDelegate(m_pSpectralResultsLV);
    pDelegate->setEnableGridLines(true);
    m_pSpectralResultsLV->setItemDelegate(pDelegate);
    m_pSeqWavelengthsLV->sortByColumn(0, Qt::AscendingOrder);

    m_pOptPropsPlot = new CHXSXYPlot(m_pPlotDisplayFrame, nullptr);
    m_pOptPropsPlot->setObjectName(QStringLiteral("Plots Display Widget"));
    // The layout makes the plot a child of the frame, which then deletes it; that is why destroy
    // leaves the plot alone.
    auto* pLayout = new QVBoxLayout(m_pPlotDisplayFrame);
    pLayout->addWidget(m_pOptPropsPlot, 1);
    m_pIntensityPlotWnd = nullptr;
    m_pLinearFitPlotWnd = nullptr;

    m_pOptHandler = new CHXSOptPropsSelectionWrapper(this, nullptr);
    m_pOptHandler->setSourceSpectrumCombo(m_pSourceModelCB);
    m_pOptHandler->setTissuePropsCombo(m_pTissuePropsCB);
    m_pOptHandler->setIndexOfRefractionTextBox(m_pIndexOfRefTxt);
    m_pOptHandler->setXYPlotWidget(m_pOptPropsPlot);
    m_pOptHandler->setPlotCombo(m_pPlotCB);
    // The combo boxes, the text box and the plot are all handed over before this call, so the
    // handler starts with its full set of widgets.
    m_pOptHandler->initInstance(BTOM);
    // The list of tissue names is copied after the handler has been set up. Taken before the
    // handler got the combo box, it would hold nothing but the placeholder entry.
    m_strAllTissueProperties.clear();
    for (int i = 0; i < m_pTissuePropsCB->count(); ++i)
        m_strAllTissueProperties.append(m_pTissuePropsCB->itemText(i));
    connect(m_pOptHandler, SIGNAL(optPropsSelectionChanged()), this, SLOT(onSelChangeOptProps()));
    // The connection above cannot catch a selection signalled during initInstance, so the source
    // and tissue labels are filled once by hand.
    onSelChangeOptProps();

    m_pResultsTabControl = new CHXSResultsTabControl(this, m_pSPIResultsCB, m_pDeleteSavedResultsBtn,
                                                     m_pLoadSavedResultsBtn, m_pSaveResultsBtn);
    m_pResultsTabControl->setTags(QStringLiteral("SpIm_"), QStringLiteral("SPIM"));
    m_pResultsTabControl->setSettingFileName(QStringLiteral("XML") + QLatin1Char('/') + QStringLiteral("SpIm.txt"));
    m_pResultsTabControl->setResultModifiedFlag(false);
    setStatusOfButtons(false, false, false);

    m_pResultsContextMenu = new QMenu(this);
    for (const char* pszText : {"Copy", "Select All", "Export Results"}) {
        m_pResultsContextMenu->addSeparator();
        // All three actions lead to one slot without arguments, so the slot itself has to find out
        // which action was chosen.
        m_pResultsContextMenu->addAction(QString::fromLatin1(pszText), this, SLOT(onMenuActivated()));
    }
    m_bRenamePending = false;
    m_pROIListMenu = new QMenu(m_pROIListBtn);
    m_pROIListBtn->setMenu(m_pROIListMenu);
    m_pROIListMenu->setMinimumSize(1, 1);
    connect(m_pROIListMenu, SIGNAL(aboutToShow()), this, SLOT(onShowROIListPopupMenu()));
}

// Frees what the palette owns outside Qt's parent chain handling here. The lists are cleared and
// the results control is set to null because other methods test or walk them; deleting a plot
// window that was never opened is harmless, as its pointer is then null.
void CHXSSPIPalette::destroy()
{
    qDeleteAll(m_lstResultItems);
    m_lstResultItems.clear();
    m_lstROISpectralResults.clear();
    delete m_pResultsTabControl;
    m_pResultsTabControl = nullptr;
    delete m_pIntensityPlotWnd.data();
    delete m_pLinearFitPlotWnd.data();
}

void CHXSSPIPalette::languageChange()
{
    retranslateUi(this);
}

bool CHXSSPIPalette::event(QEvent* pEvent)
{
    // QDialog would close the palette on Escape. Returning true without passing the key on
    // prevents that, while all other events take the usual path.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        pEvent->ignore();
        return true;
    }
    return QDialog::event(pEvent);
}

QSize CHXSSPIPalette::sizeHint() const
{
    QSize oSize = QDialog::sizeHint();
    oSize.setWidth(305);
    return oSize;
}

// Settles m_bSequenceValidity from the sequence's kind first and leaves the remaining kinds to
// showHideSPIPalette, which looks at the filters. A null sequence leaves the flag as it was.
void CHXSSPIPalette::checkSequenceValidity(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    if (pSequence->isLoadedAsAGroup() || pSequence->isFluorescentSequence()
        || pSequence->isTransIllumOverviewResultSequence())
        m_bSequenceValidity = false;
    else
        showHideSPIPalette(pSequence);
}

// Shows or hides nothing itself: its whole result is m_bSequenceValidity, which onSequenceChanged
// reads to decide whether the plot windows stay.
void CHXSSPIPalette::showHideSPIPalette(CHXSSequenceDataset* pSequence)
{
    if (!pSequence || pSequence->isLoadedAsAGroup() || pSequence->is3DSceneOnlySequence()) {
        m_bSequenceValidity = false;
        return;
    }
    QStringList lstFilters;
    // Click numbers without a dataset are skipped, so only filters of datasets that can be found
    // count towards the decision.
    for (const QString& strClick : pSequence->getClickNumbers())
        if (CHXSDataset* pDataset = pSequence->getDataset(strClick))
            lstFilters.append(pDataset->getEmissionFilter());
    CHXSSettings* pSettings = CHXPreference::getSettings();
    // Suitable filters are not enough: the advanced option must also be checked, and without a
    // settings object the sequence counts as unsuitable.
    m_bSequenceValidity = hxspectral::countsSpectralFilters(lstFilters) && pSettings && pSettings->isAdvancedOptionChecked();
}

// Guard for onDatasetChanged and onSequenceChanged: true means the change has been put off and the
// caller must return without touching the palette. onNewROICreate asks for the active window when
// it finally runs, so no dataset pointer has to outlive the wait.
bool CHXSSPIPalette::followsActiveWindowAfterTheRun()
{
    if (!m_bAnalysisRunning)
        return false;
    // The window active then, whichever was made active meanwhile.
    return followsOnceTheStepsEnd(true, [this] { onNewROICreate(); });
}

// A dataset that belongs to a sequence updates the palette and returns early. A null dataset, or
// one without a sequence, falls through to the lines at the end, which empty the lists and forget
// the current sequence.
void CHXSSPIPalette::onDatasetChanged(CHXSDataset* pDataset)
{
    if (followsActiveWindowAfterTheRun())
        return;
    CHXSSequenceDataset* pSequence = pDataset ? pDataset->getSequenceDataset() : nullptr;
    if (pDataset) {
        if (pSequence) {
            if (pSequence->isFluorescentSequence() || pSequence->isTransIllumOverviewResultSequence())
                m_bSequenceValidity = false;
            else
                showHideSPIPalette(pSequence);
            // This has to precede the label updates below: for a new sequence it ends up in
            // updateROIs(nullptr), which resets the ROI and image labels and would wipe out the
            // text set for this dataset.
            onSequenceChanged(pSequence);
        } else {
            m_bSequenceValidity = false;
        }
        m_plblROI->setText(QStringLiteral("_none_"));
        m_pImageLabel->setText(QStringLiteral("Imageset : ") + pDataset->getClickNumber());
        updateROIs(pDataset);
        // Overrides what updateROIs may just have enabled, so the analysis stays off after a
        // window change until an ROI is chosen from the list.
        m_pAnalyzeROIBtn->setEnabled(false);
        if (pSequence)
            return;
    }
    m_pSequenceLabel->setText(QStringLiteral("Sequence: &lt;<i>None</i>&gt;"));
    m_strSequenceId.clear();
    m_pSpectralResultsLV->clear();
    m_pSeqWavelengthsLV->clear();
    m_pAnalyzeROIBtn->setEnabled(false);
    m_pSPIResultsCB->clear();
    m_pSPIResultsCB->setEditText(QStringLiteral("<< No Data available >>"));
    setStatusOfButtons(false, false, false);
}

void CHXSSPIPalette::onSequenceChanged(CHXSSequenceDataset* pSequence)
{
    // Tested before the check for a running analysis, so news about the sequence already shown is
    // dropped and never put off. Clearing m_strSequenceId is the way to force a full refresh.
    if (pSequence && pSequence->getSequenceID() == m_strSequenceId)
        return;
    if (m_bProcessWindowActivation)
        return;
    if (followsActiveWindowAfterTheRun())
        return;
    m_pSpectralResultsLbl->setText(QStringLiteral("Spectral Results: "));
    if (pSequence) {
        m_pSequenceDataset = pSequence;
        checkSequenceValidity(pSequence);
        // Has to come before the modified flag is read: it moves m_strSequenceId on to the new
        // sequence, and the status would otherwise be that of the previous one.
        updateProperties(pSequence);
        if (m_pResultsTabControl)
            m_pResultsTabControl->setResultModifiedFlag(m_oSpectralResultsManager.getModifiedStatus(m_strSequenceId));
    } else {
        m_pSequenceLabel->setText(QStringLiteral("Sequence: &lt;<i>None</i>&gt;"));
        m_strSequenceId.clear();
        m_pSpectralResultsLV->clear();
        m_pSeqWavelengthsLV->clear();
    }
    // With a null sequence nothing above has changed the flag, so the result of the last check
    // decides here.
    if (!m_bSequenceValidity)
        hidePlotWindows();
    updateROIs(nullptr);
    updateSavedResultsForSelSeqId();
}

void CHXSSPIPalette::updateProperties(CHXSSequenceDataset* pSequence)
{
    if (!pSequence || pSequence->getSequenceID().toLower() == m_strSequenceId.toLower())
        return;
    // Stored before the calls below because updateWavelengths finds its sequence through this ID;
    // set later, the filter list would be built for the previous sequence.
    m_strSequenceId = pSequence->getSequenceID();
    m_pSequenceLabel->setText(QStringLiteral("Sequence: <i>%1</i>").arg(m_strSequenceId));
    onSelChangeOptProps();
    if (m_pOptHandler && !m_strSequenceId.isEmpty())
        m_pOptHandler->updateWithDefaultValues(pSequence);
    updateWavelengths();
}

void CHXSSPIPalette::onSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    checkSequenceValidity(pSequence);
    // The unique connections let the same sequence object be added again without its signals
    // running the slots twice.
    connect(pSequence, SIGNAL(updateOnChangeSequence()), this, SLOT(updateWavelengths()), Qt::UniqueConnection);
    connect(pSequence, SIGNAL(saveExistingAnalysisResult()), this, SLOT(askToSaveExistingResults()), Qt::UniqueConnection);
    connect(pSequence, SIGNAL(sequenceEditFinished()), this, SLOT(updateROIInfo()), Qt::UniqueConnection);
    updateSavedResultsForSelSeqId();
    // Forgetting the ID of a sequence that is added again makes the next onSequenceChanged pass
    // its same-ID test and rebuild the filter list; otherwise the old entries would stay.
    if (m_strSequenceId.toLower() == pSequence->getSequenceID().toLower())
        m_strSequenceId.clear();
    spimTabWidget->setCurrentIndex(0);
}

void CHXSSPIPalette::onSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    // A sequence that has no sequence window is left out, so nothing is cleared or disconnected
    // for it.
    if (!pSequence || !CHXSSequenceWindow::getSequenceWindow(pSequence))
        return;
    // A window closed while another sequence's is in front (a window manager closes it without
    // making it active first) leaves the current sequence's result shown as it was: its rows,
    // also a loaded result's that the last run's ROIs would not keep, and its title.
    const bool bCurrent = m_strSequenceId.compare(pSequence->getSequenceID(), Qt::CaseInsensitive) == 0;
    if (!bCurrent && !m_strSequenceId.isEmpty()) {
        // The lambda holds a plain pointer, so it has to run while the sequence still exists.
        keepShownResults([this, pSequence] { removeSequence(pSequence); });
        return;
    }
    removeSequence(pSequence);
}

// Empties the display only when the removed sequence is the current one. The reset of the sequence
// pointer and results title, the disconnection and the refresh of the saved results happen for any
// sequence.
void CHXSSPIPalette::removeSequence(CHXSSequenceDataset* pSequence)
{
    m_pSequenceDataset = nullptr;
    m_pSpectralResultsLbl->setText(QStringLiteral("Spectral Results: "));
    if (m_strSequenceId.isEmpty())
        hidePlotWindows();
    if (m_strSequenceId.toLower() == pSequence->getSequenceID().toLower()) {
        hidePlotWindows();
        // This call and setModifiedStatus below are keyed by the current ID, so both must run
        // before m_strSequenceId is cleared.
        m_oSpectralResultsManager.removeSpecInfoItemsForSeqId(m_strSequenceId);
        m_pSeqWavelengthsLV->clear();
        m_pSpectralResultsLV->clear();
        for (QWidget* pButton : {static_cast<QWidget*>(m_pAnalyzeROIBtn), static_cast<QWidget*>(m_pExportBtn),
                                 static_cast<QWidget*>(m_pPlotLinearFitBtn), static_cast<QWidget*>(m_pPlotIntensityBtn)})
            pButton->setEnabled(false);
        m_pSPIResultsCB->clear();
        m_pSPIResultsCB->setEditText(QStringLiteral("<< No Data available >>"));
        m_oSpectralResultsManager.setModifiedStatus(m_strSequenceId, false);
        if (m_pResultsTabControl)
            m_pResultsTabControl->setResultModifiedFlag(false);
        m_pSequenceLabel->setText(QStringLiteral("Sequence: &lt;<i>None</i>&gt;"));
        m_strSequenceId.clear();
        m_plblROI->setText(QStringLiteral("_none_"));
        m_pImageLabel->setText(QStringLiteral("Imageset << No active ROI selected >>"));
    }
    disconnect(pSequence, SIGNAL(updateOnChangeSequence()), this, SLOT(updateWavelengths()));
    updateSavedResultsForSelSeqId();
}

// Rebuilds the filter list and the view sets of the current sequence from scratch. getWavelengths
// also fills m_strFilterClickNumbers, and the i-th wavelength is taken to belong to the i-th click
// number there.
void CHXSSPIPalette::updateWavelengths()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (!pSequence)
        return;
    checkSequenceValidity(pSequence);
    m_strFilterClickNumbers.clear();
    m_mapViewSets.clear();
    const QStringList lstWavelengths = pSequence->getWavelengths(true, false, &m_strFilterClickNumbers);
    QStringList lstKeys;
    for (int i = 0; i < lstWavelengths.size(); ++i) {
        const QString& strText = lstWavelengths.at(i);
        const int nNm = strText.indexOf(QLatin1String("nm"));
        // The key is the text before "nm", so "620nm" becomes "620"; a label without it, such as
        // "Open", is kept whole.
        const QString strKey = nNm >= 0 ? strText.left(nNm) : strText;
        // Appended before the dataset is looked up, so that a wavelength whose dataset is not
        // found still takes its place. Skipping it would shift the later rows against their click
        // numbers.
        lstKeys.append(strKey);
        CHXSDataset* pDataset = CHXSDataset::getDataset(m_strFilterClickNumbers.value(i));
        if (!pDataset)
            continue;
        const int nView = hxspectral::viewOfAngle(pDataset->getImagingAngle());
        m_mapViewSets[nView];
        // When a view has the same filter twice, the first dataset is kept and later ones are
        // passed over.
        if (m_mapViewSets[nView].getWaveDataset(strKey) == nullptr)
            m_mapViewSets[nView].addView(strKey, pDataset);
    }
    m_pSeqWavelengthsLV->clear();
    if (pSequence->isMultiViewSequence()) {
        m_pSeqWavelengthsLV->setSortingEnabled(false);
        for (auto it = m_mapViewSets.constBegin(); it != m_mapViewSets.constEnd(); ++it) {
            auto* pView = new QTreeWidgetItem(m_pSeqWavelengthsLV, QStringList{QString::number(it.key())});
            pView->setIcon(0, viewIcon());
            QStringList lstFilters = it.value().filterKeys();
            // The order is that of text, not of numbers: "1000" would come before "620".
            lstFilters.sort();
            for (const QString& strFilter : lstFilters) {
                auto* pChild = new QTreeWidgetItem(pView, QStringList{strFilter});
                // This replaces the default flags, so the filter rows are neither enabled nor
                // selectable and serve as display only. A user can pick just the view rows, and
                // getSelectedWavelengths then returns view numbers, not filters.
                pChild->setFlags(Qt::ItemIsUserCheckable);
                pChild->setCheckState(0, Qt::Unchecked);
                pChild->setIcon(0, wavelengthIcon());
            }
        }
        m_bWavelengthsReady = true;
        cleanupStatusHint();
        m_pSeqWavelengthsLV->setSelectionMode(QAbstractItemView::SingleSelection);
        m_pSelectAllBtn->setEnabled(false);
        m_pSeqWavelengthsLV->setHeaderLabels({QStringLiteral("View + Filters")});
    } else {
        // The list keeps the sequence's order: the i-th entry stands for the i-th click number.
        m_pSeqWavelengthsLV->setSortingEnabled(false);
        for (const QString& strKey : lstKeys) {
            auto* pItem = new QTreeWidgetItem(m_pSeqWavelengthsLV, QStringList{strKey});
            pItem->setIcon(0, wavelengthIcon());
        }
        // An empty list does not set the ready flag, but it does not clear it either: a flag set
        // earlier stays set.
        if (!lstKeys.isEmpty()) {
            m_bWavelengthsReady = true;
            cleanupStatusHint();
        }
        m_pSeqWavelengthsLV->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_pSeqWavelengthsLV->setHeaderLabels({QStringLiteral("Filters")});
    }
    m_pSeqWavelengthsLV->setRootIsDecorated(true);
}

// Runs on the handler's signal and is also called directly by init and updateProperties. Without a
// handler or a usable selection both labels show N/A, so no names from an earlier selection
// remain.
void CHXSSPIPalette::onSelChangeOptProps()
{
    SOpticalPropsTabData oData;
    if (m_pOptHandler && m_pOptHandler->getSelectedOptProps(&oData)) {
        m_plblSourceType->setText(QStringLiteral("Source: <i>%1</i>").arg(oData.m_strSourceName));
        m_plblTissueType->setText(QStringLiteral("Tissue: <i>%1</i>").arg(oData.m_strTissueName));
    } else {
        m_plblSourceType->setText(QStringLiteral("Source: N/A"));
        m_plblTissueType->setText(QStringLiteral("Tissue: N/A"));
    }
}

// Applies the default optical properties again to the current sequence, in place of what was
// selected for it. Without a current sequence the selection is left alone.
void CHXSSPIPalette::updateUserPreferences()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (m_pOptHandler && pSequence)
        m_pOptHandler->updateWithDefaultValues(pSequence);
}

void CHXSSPIPalette::onActiveUserChange()
{
    updateUserPreferences();
}

// Passing null is the way to reset the ROI line. The same reset happens for a dataset without ROI
// data and while a sequence is loading, so the button cannot be enabled from a half-loaded state.
void CHXSSPIPalette::updateROIs(CHXSDataset* pDataset)
{
    if (pDataset && m_bWavelengthsReady && pDataset->hasROIData() && !CHXPreference::isSequenceLoading(nullptr)) {
        QStringList lstNames, lstBackground;
        pDataset->roiManager()->getAllMeasurementROINames(&lstNames);
        pDataset->roiManager()->getAllBkgROINames(&lstBackground);
        // One ROI of either kind is enough: a dataset with nothing but a background ROI also
        // enables the button.
        m_pAnalyzeROIBtn->setEnabled(!(lstNames + lstBackground).isEmpty());
        return;
    }
    m_plblROI->setText(QStringLiteral("_none_"));
    m_pImageLabel->setText(QStringLiteral("Imageset << No active ROI selected >>"));
    m_pAnalyzeROIBtn->setEnabled(false);
}

// Brings the palette in line with the active window, whatever led to the call; it is also the step
// put off until the end of a running analysis. With no active window the palette keeps what it
// shows.
void CHXSSPIPalette::onNewROICreate()
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow)
        return;
    if (pWindow->getIsSequenceWindow())
        onSequenceChanged(pWindow->getSequenceDataset());
    else
        onDatasetChanged(pWindow->getDataset());
}

void CHXSSPIPalette::onClickSelectAll()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    // Multi-view sequences are left out because updateWavelengths puts their list into single
    // selection.
    if (pSequence && !pSequence->isMultiViewSequence())
        m_pSeqWavelengthsLV->selectAll();
}

void CHXSSPIPalette::setStatusOfButtons(bool bDelete, bool bLoad, bool bSave)
{
    m_pDeleteSavedResultsBtn->setEnabled(bDelete);
    m_pLoadSavedResultsBtn->setEnabled(bLoad);
    m_pSaveResultsBtn->setEnabled(bSave);
}

QStringList CHXSSPIPalette::getSelectedWavelengths()
{
    QStringList lst;
    // The iterator visits child rows too and goes from top to bottom, so the result follows the
    // order of the list and not the order in which rows were clicked.
    for (QTreeWidgetItemIterator it(m_pSeqWavelengthsLV); *it; ++it)
        if ((*it)->isSelected())
            lst.append((*it)->text(0));
    return lst;
}

// Reads the combo boxes directly and does not ask the handler, so it returns true even when a box
// has no current entry; the index is then -1 and callers have to check it.
bool CHXSSPIPalette::getOpticalProps(SOpticalPropsTabData* pData)
{
    pData->m_nTissueIndex = m_pTissuePropsCB->currentIndex();
    pData->m_nSourceIndex = m_pSourceModelCB->currentIndex();
    pData->m_strTissueName = m_pTissuePropsCB->currentText();
    pData->m_strSourceName = m_pSourceModelCB->currentText();
    return true;
}

void CHXSSPIPalette::selChngTissuePropsCB(QString)
{
    // The optical-property wrapper reacts to the tissue combo box itself.
}

void CHXSSPIPalette::selChngSourceModelCB(QString)
{
    // The optical-property wrapper reacts to the source-model combo box itself.
}

void CHXSSPIPalette::selChngTissuePropsCB(int)
{
    // The optical-property wrapper reacts to the combo box index itself.
}

void CHXSSPIPalette::selChngROICB(QString)
{
    // The ROI is chosen from the ROI list, which enables the analysis itself.
}

void CHXSSPIPalette::onSignalUpdateROIMeasurements(bool bFirst, bool bSecond)
{
    emit updateROIMeasurements(bFirst, bSecond);
}

void CHXSSPIPalette::onSignalROIDeleted()
{
    // init connects this signal to the palette's own onUpdateSpectralResultsInfo, so the results
    // are brought up to date before emit returns.
    emit updateSpectralResultsInfo();
}

void CHXSSPIPalette::hidePlotWindows()
{
    for (CHXSSpectralPlotsWindow* pWindow : {m_pIntensityPlotWnd.data(), m_pLinearFitPlotWnd.data()})
        if (pWindow)
            QTimer::singleShot(0, pWindow, SLOT(hide()));
}
