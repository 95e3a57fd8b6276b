/*
 * Edits which clicks belong to an open sequence, using three lists: the clicks in the sequence,
 * the retired ones and those offered by the browse dialog. Selecting in one list clears the other
 * two and enables the buttons that suit it. Copy, retire, reactivate and move act on the sequence
 * dataset at once, and after the first three the lists are refilled from that dataset, which is
 * the authority on membership. OK, Escape and the close box therefore share one exit that undoes
 * nothing. The free functions in hxapp hold the ordering, filtering and name rules without
 * touching a widget.
 */
#include "dialogs/CHXSSequenceEditDlg.h"

#include "ui_CHXSSequenceEditDlg.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "browse/HXSBrowseDlg.h"
#include "browse/HXSSpumBrowseDlg.h"
#include "clickinfo/HXSClickPalette.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/process/EventServing.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

namespace hxapp {

// Keeps the initially loaded clicks in their loading order and puts later additions behind them in
// sorted order. Initial C, A, B with current A, C, D gives C, A, D: B is gone from the sequence
// and D is new.
QStringList sequenceEditOrder(const QStringList& lstInitial, const QStringList& lstCurrent)
{
    QStringList lstSorted = lstCurrent;
    std::sort(lstSorted.begin(), lstSorted.end());
    QStringList lstOrder;
    QSet<QString> oTaken;
    const QSet<QString> oCurrent(lstCurrent.begin(), lstCurrent.end());
    for (const QString& strClick : lstInitial) {
        // The taken set drops a click that occurs twice in the initial list, so it is placed once.
        if (oCurrent.contains(strClick) && !oTaken.contains(strClick)) {
            lstOrder.append(strClick);
            oTaken.insert(strClick);
        }
    }
    // Equal sizes mean that the initial list already supplied as many entries as there are current
    // clicks, so the second pass is skipped.
    if (lstOrder.size() < lstSorted.size()) {
        for (const QString& strClick : qAsConst(lstSorted)) {
            if (!oTaken.contains(strClick))
                lstOrder.append(strClick);
        }
    }
    return lstOrder;
}

// Gives the browser's clicks in sorted order. A saved sequence shows them all; an unsaved one
// leaves out those already in it, compared without regard to case.
QStringList sequenceEditBrowsedClicks(const QStringList& lstKeys, const QStringList& lstSequence, bool bUnsaved)
{
    QStringList lstSorted = lstKeys;
    std::sort(lstSorted.begin(), lstSorted.end());
    if (!bUnsaved)
        return lstSorted;
    QSet<QString> oLower;
    for (const QString& strClick : lstSequence)
        oLower.insert(strClick.toLower());
    QStringList lstShown;
    int nLeftOut = 0;
    for (const QString& strKey : qAsConst(lstSorted)) {
        // At most as many keys are left out as the sequence has clicks. With keys "A1" and "a1"
        // and the sequence "A1", the sort puts "A1" first, so that one is left out and "a1" is
        // still shown.
        if (nLeftOut < lstSequence.size() && oLower.contains(strKey.toLower())) {
            ++nLeftOut;
            continue;
        }
        lstShown.append(strKey);
    }
    return lstShown;
}

// Returns (up, down). A move needs exactly one selected row and at least two rows: with 3 rows,
// row 0 gives (false, true), row 1 gives (true, true) and row 2 gives (true, false).
std::pair<bool, bool> sequenceEditMoveStates(int nRows, const QList<int>& lstSelected)
{
    if (nRows < 2 || lstSelected.size() != 1)
        return {false, false};
    const int r = lstSelected.first();
    return {r > 0, r < nRows - 1};
}

// True when the click number, appended to the folder, names a direct child of it. Callers test
// this before a click number is used as a folder name in the sequence folder.
bool isSequenceClickFolderName(const QString& strFolder, const QString& strClickNumber)
{
    // An empty name or "." would mean the folder itself and ".." its parent, while a separator
    // would reach into another level.
    if (strClickNumber.isEmpty() || strClickNumber == QLatin1String(".") || strClickNumber == QLatin1String("..") ||
        strClickNumber.contains(QLatin1Char('/')) || strClickNumber.contains(QLatin1Char('\\')) ||
        strClickNumber.contains(QChar(0)))
        return false;
    // Both paths are made absolute and normalised first, because the final test compares plain
    // strings: "/data/seq/" and "/data/seq" have to come out equal.
    const QString strBase = QDir::cleanPath(QFileInfo(strFolder).absoluteFilePath());
    const QString strTarget = QDir::cleanPath(strBase + QLatin1Char('/') + strClickNumber);
    return QFileInfo(strTarget).absolutePath() == strBase;
}

} // namespace hxapp

namespace {

// Serves both as the tab's name in the sequence window and as the argument of the plugin palette
// signal, so the two uses stay in step.
const QString kSequenceTab = QStringLiteral("Sequence View");

// Does nothing when no log object exists, so callers need no check of their own.
void logEdit(const QString& strText)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QStringLiteral(__DATE__ " " __TIME__), 2, false);
}

// Finds the action by its name "Save"; when there is none, the call has no effect.
void enableSave()
{
    if (QAction* pSave = CHXUtilityFns::getAction(QStringLiteral("Save")))
        pSave->setEnabled(true);
}

// Copies the texts out of the items. Callers need this because refilling a list deletes its items,
// which would leave the item pointers dangling in the middle of a loop.
QStringList textsOf(const QList<QListWidgetItem*>& lstItems)
{
    QStringList lstTexts;
    for (const QListWidgetItem* pItem : lstItems)
        lstTexts.append(pItem->text());
    return lstTexts;
}

// Null entries are skipped, so the result can be shorter than the dataset list and its positions
// need not match.
QStringList clickNumbersOf(CHXSSequenceDataset* pSequence)
{
    QStringList lstClicks;
    for (CHXSDataset* pDataset : pSequence->getDatasets()) {
        if (pDataset)
            lstClicks.append(pDataset->getClickNumber());
    }
    return lstClicks;
}

/// Marks the dialog busy for one operation.
class BusyScope {
public:
    explicit BusyScope(bool& bBusy)
        : m_bBusy(bBusy)
    {
        m_bBusy = true;
    }
    // Runs on every return path of the operation, early ones included. It sets the flag to false
    // rather than to its former value, so scopes must not be nested; the operations test the flag
    // before they create one.
    ~BusyScope() { m_bBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_bBusy;
};

} // namespace

CHXSSequenceEditDlg::CHXSSequenceEditDlg(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(std::make_unique<Ui::CHXSSequenceEditDlg>())
{
    m_pUi->setupUi(this);
    setModal(bModal);
    init();
}

CHXSSequenceEditDlg::~CHXSSequenceEditDlg() = default;

// These connections use signatures as text, which are looked up at run time: renaming a slot still
// compiles but leaves its list or button dead. itemClicked also arrives when the click leaves the
// selection as it was, so the buttons are brought up to date then too.
void CHXSSequenceEditDlg::init()
{
    connect(m_pUi->m_pSeqClicksListBox, SIGNAL(itemClicked(QListWidgetItem*)), this,
            SLOT(onSeqClicksListBoxClicked(QListWidgetItem*)));
    connect(m_pUi->m_pBrowserClicksListBox, SIGNAL(itemClicked(QListWidgetItem*)), this,
            SLOT(onBrowserClicksListBoxClicked(QListWidgetItem*)));
    connect(m_pUi->m_pRetiredClicksListBox, SIGNAL(itemClicked(QListWidgetItem*)), this,
            SLOT(onRetiredClicksListBoxClicked(QListWidgetItem*)));
    connect(m_pUi->m_pMoveUpButton, SIGNAL(clicked()), this, SLOT(onMoveUpButtonClicked()));
    connect(m_pUi->m_pMoveDownButton, SIGNAL(clicked()), this, SLOT(onMoveDownButtonClicked()));
    m_pUi->m_pRetiredClicksListBox->sortItems(Qt::AscendingOrder);
}

void CHXSSequenceEditDlg::languageChange()
{
    m_pUi->retranslateUi(this);
}

// Any one of three conditions is enough: no dataset, a freshly acquired one, or no path on disk.
// The answer decides which lists and buttons are visible and whether browsed clicks already in the
// sequence are hidden.
bool CHXSSequenceEditDlg::isUnsaved() const
{
    return !m_pSequenceDataset || m_pSequenceDataset->isDatasetAcquired() ||
           m_pSequenceDataset->getSequenceInfoPath().isEmpty();
}

// The window is looked up on each call rather than stored, and the result may be null, so callers
// check it.
CHXSSequenceWindow* CHXSSequenceEditDlg::sequenceWindow() const
{
    return m_pSequenceDataset ? CHXSSequenceWindow::getSequenceWindow(m_pSequenceDataset) : nullptr;
}

// Maps click numbers to paths, taken from the Spum browser while a Spum batch is on and from the
// ordinary one otherwise. Without an application or a browser the map is empty, and so is the
// browser list.
QMap<QString, QString> CHXSSequenceEditDlg::browsedClicks() const
{
    CHXSApplication* pApp = getApp();
    if (!pApp)
        return {};
    CHXSBrowseDlgBase* pBrowser = nullptr;
    if (pApp->getSpumBatchStatus())
        pBrowser = pApp->getSpumBrowseDialog();
    else
        pBrowser = pApp->getBrowseDialog();
    return pBrowser ? pBrowser->getBrowsedClicks() : QMap<QString, QString>();
}

// Only appends; the caller must have cleared the list first, or entries would appear twice.
void CHXSSequenceEditDlg::fillBrowserList(const QStringList& lstSequence)
{
    m_pUi->m_pBrowserClicksListBox->addItems(
        hxapp::sequenceEditBrowsedClicks(browsedClicks().keys(), lstSequence, isUnsaved()));
}

void CHXSSequenceEditDlg::activateSequenceTab()
{
    CHXSSequenceWindow* pWindow = sequenceWindow();
    if (pWindow && pWindow->isTabPresent(kSequenceTab))
        pWindow->setActiveTab(kSequenceTab);
}

// Sets up the whole dialog for the current dataset: visible controls, captions and contents.
// Without a dataset it just disables the action buttons and leaves the lists as they are.
void CHXSSequenceEditDlg::initializeLists()
{
    for (QWidget* pButton : {m_pUi->m_pRetireButton, m_pUi->m_pRemoveButton, m_pUi->m_pReactivateButton,
                             m_pUi->m_pCopyButton, m_pUi->m_pMoveUpButton, m_pUi->m_pMoveDownButton})
        pButton->setEnabled(false);
    if (!m_pSequenceDataset)
        return;
    CHXSSequenceWindow* pWindow = sequenceWindow();
    // Moving is offered only when a window exists and lets its thumbnails be rearranged.
    // Visibility is settled here; updateMoveButtonStates later changes just the enabled state.
    const bool bMoves = pWindow && pWindow->isThumbnailsRearrangementAllowed();
    m_pUi->m_pMoveUpButton->setVisible(bMoves);
    m_pUi->m_pMoveDownButton->setVisible(bMoves);

    m_pUi->m_pRetiredClicksListBox->clear();
    m_pUi->m_pSeqClicksListBox->clear();
    m_pUi->m_pBrowserClicksListBox->clear();
    QListWidget* pBrowser = m_pUi->m_pBrowserClicksListBox;
    const bool bUnsaved = isUnsaved();
    // The retired list and its label are hidden for an unsaved sequence, and the browser list is
    // made taller: 310 instead of 140 pixels.
    pBrowser->setFixedHeight(bUnsaved ? 310 : 140);
    m_pUi->m_pRetiredLabel->setVisible(!bUnsaved);
    m_pUi->m_pRetiredClicksListBox->setVisible(!bUnsaved);
    m_pUi->m_pRetireButton->setVisible(!bUnsaved);
    m_pUi->m_pReactivateButton->setVisible(!bUnsaved);
    m_pUi->m_pRemoveButton->setVisible(bUnsaved);
    m_pUi->m_pCopyButton->setText(bUnsaved ? tr("<<&Add") : tr("<<&Copy"));
    if (!bUnsaved) {
        // The list of retired folder names is rebuilt before it is read, as in
        // updateRetiredClicksListBox, so that the dialog does not show an older state.
        m_pSequenceDataset->createRetiredDatasetFolderNameList();
        m_pUi->m_pRetiredClicksListBox->addItems(m_pSequenceDataset->getRetiredClickList());
        m_pUi->m_pRetiredClicksListBox->sortItems(Qt::AscendingOrder);
    }

    QStringList lstClicks;
    // The first filling follows the window's thumbnail order: the sorted click numbers for "Time
    // Stamp" and "User ID", otherwise the order of the datasets. Without a window the sort type is
    // empty and the dataset order applies.
    const QString strSort = pWindow ? pWindow->getThumbnailSortType() : QString();
    if (strSort == QLatin1String("Time Stamp") || strSort == QLatin1String("User ID"))
        lstClicks = m_pSequenceDataset->getSortedClickNumbersList();
    else
        lstClicks = clickNumbersOf(m_pSequenceDataset);
    m_pUi->m_pSeqClicksListBox->addItems(lstClicks);
    fillBrowserList(lstClicks);
}

// Unlike initializeLists, this orders the clicks through sequenceEditOrder: initially loaded ones
// first, the rest sorted.
void CHXSSequenceEditDlg::updateSeqClicksListBox()
{
    m_pUi->m_pSeqClicksListBox->clear();
    if (!m_pSequenceDataset)
        return;
    m_pUi->m_pSeqClicksListBox->addItems(
        hxapp::sequenceEditOrder(m_pSequenceDataset->getInitialLoadedClicks(), clickNumbersOf(m_pSequenceDataset)));
}

void CHXSSequenceEditDlg::updateRetiredClicksListBox()
{
    m_pUi->m_pRetiredClicksListBox->clear();
    if (!m_pSequenceDataset)
        return;
    m_pSequenceDataset->createRetiredDatasetFolderNameList();
    m_pUi->m_pRetiredClicksListBox->addItems(m_pSequenceDataset->getRetiredClickList());
    m_pUi->m_pRetiredClicksListBox->sortItems(Qt::AscendingOrder);
}

void CHXSSequenceEditDlg::updateBrowseClicksListBox()
{
    m_pUi->m_pBrowserClicksListBox->clear();
    if (m_pSequenceDataset)
        fillBrowserList(clickNumbersOf(m_pSequenceDataset));
}

// Each of the three updates reads the dataset, not another list, so their order is free. All items
// are replaced: selections and item pointers held by a caller are gone afterwards.
void CHXSSequenceEditDlg::refillLists()
{
    updateSeqClicksListBox();
    updateRetiredClicksListBox();
    updateBrowseClicksListBox();
}

void CHXSSequenceEditDlg::clearSelectionOf(QListWidget* pList)
{
    // Without the blocker, clearing could run the other list's selection-changed slot, which in
    // turn clears the list the user has just clicked.
    const QSignalBlocker oBlock(pList);
    pList->clearSelection();
}

// Retire and Remove get the same state because initializeLists shows just one of them, depending
// on whether the sequence is saved. Both need a selection in the sequence list.
void CHXSSequenceEditDlg::enableRetireButton()
{
    clearSelectionOf(m_pUi->m_pRetiredClicksListBox);
    clearSelectionOf(m_pUi->m_pBrowserClicksListBox);
    QListWidget* pList = m_pUi->m_pSeqClicksListBox;
    const bool bOn = pList->count() > 0 && !pList->selectedItems().isEmpty();
    m_pUi->m_pRetireButton->setEnabled(bOn);
    m_pUi->m_pRemoveButton->setEnabled(bOn);
    m_pUi->m_pReactivateButton->setEnabled(false);
    m_pUi->m_pCopyButton->setEnabled(false);
}

void CHXSSequenceEditDlg::enableReactivateButton()
{
    clearSelectionOf(m_pUi->m_pSeqClicksListBox);
    clearSelectionOf(m_pUi->m_pBrowserClicksListBox);
    QListWidget* pList = m_pUi->m_pRetiredClicksListBox;
    m_pUi->m_pReactivateButton->setEnabled(pList->count() > 0 && !pList->selectedItems().isEmpty());
    m_pUi->m_pRetireButton->setEnabled(false);
    m_pUi->m_pRemoveButton->setEnabled(false);
    m_pUi->m_pCopyButton->setEnabled(false);
}

void CHXSSequenceEditDlg::enableCopyButton()
{
    clearSelectionOf(m_pUi->m_pSeqClicksListBox);
    clearSelectionOf(m_pUi->m_pRetiredClicksListBox);
    QListWidget* pList = m_pUi->m_pBrowserClicksListBox;
    m_pUi->m_pCopyButton->setEnabled(pList->count() > 0 && !pList->selectedItems().isEmpty());
    m_pUi->m_pRetireButton->setEnabled(false);
    m_pUi->m_pRemoveButton->setEnabled(false);
    m_pUi->m_pReactivateButton->setEnabled(false);
}

// Translates the selected items into row numbers and leaves the decision to
// sequenceEditMoveStates. It has to run again after each change of selection, row order or row
// count.
void CHXSSequenceEditDlg::updateMoveButtonStates()
{
    QListWidget* pList = m_pUi->m_pSeqClicksListBox;
    QList<int> lstRows;
    for (QListWidgetItem* pItem : pList->selectedItems())
        lstRows.append(pList->row(pItem));
    const auto oStates = hxapp::sequenceEditMoveStates(pList->count(), lstRows);
    m_pUi->m_pMoveUpButton->setEnabled(oStates.first);
    m_pUi->m_pMoveDownButton->setEnabled(oStates.second);
}

void CHXSSequenceEditDlg::onSeqClicksListBoxSelectionChanged()
{
    enableRetireButton();
    updateMoveButtonStates();
}

void CHXSSequenceEditDlg::onSeqClicksListBoxClicked(QListWidgetItem*)
{
    enableRetireButton();
    updateMoveButtonStates();
}

void CHXSSequenceEditDlg::onBrowserClicksListBoxSelectionChanged()
{
    enableCopyButton();
}

void CHXSSequenceEditDlg::onBrowserClicksListBoxClicked(QListWidgetItem*)
{
    enableCopyButton();
    // The selection in the sequence list has just been cleared, so there is no row left to move.
    m_pUi->m_pMoveUpButton->setEnabled(false);
    m_pUi->m_pMoveDownButton->setEnabled(false);
}

void CHXSSequenceEditDlg::onRetiredClicksListBoxSelectionChanged()
{
    enableReactivateButton();
}

void CHXSSequenceEditDlg::onRetiredClicksListBoxClicked(QListWidgetItem*)
{
    enableReactivateButton();
    m_pUi->m_pMoveUpButton->setEnabled(false);
    m_pUi->m_pMoveDownButton->setEnabled(false);
}

// Writes the click's records into the folder and returns true only if each attempted write
// succeeded. A failure is logged, and the callers here carry on regardless. The folder may be
// given with or without a trailing slash.
bool CHXSSequenceEditDlg::saveRecords(CHXSDataset* pDataset, const QString& strFolder)
{
    const QString strBase = strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/');
    bool bSaved = pDataset->getClickInfo()->saveClickInfo(strBase + QStringLiteral("ClickInfo.txt")) == HXS_NO_PROBLEM;
    CPLClickInfo* pAnalysed = pDataset->getAnalyzedClickInfo();
    int nSections = 0;
    // The analysed record is written only when it has at least one section. The save call stands
    // before "&& bSaved" so that it runs even after the first file failed; the other way round,
    // short-circuiting would skip it.
    if (pAnalysed && pAnalysed->getSectionCount(&nSections) == HXS_NO_PROBLEM && nSections > 0)
        bSaved = pAnalysed->saveClickInfo(strBase + QStringLiteral("AnalyzedClickInfo.txt")) == HXS_NO_PROBLEM && bSaved;
    if (!bSaved)
        logEdit(QStringLiteral("The records of %1 could not be written in %2").arg(pDataset->getClickNumber(), strFolder));
    return bSaved;
}

// Adds the browser list's current click to the sequence, then saves its records and refills the
// lists. The lists and the Save action are touched only when the dataset reports that the copy
// succeeded.
void CHXSSequenceEditDlg::OnCopyButtonClicked()
{
    // Retiring and reactivating process events in their loops, so a button press can arrive while
    // one of them is still running; the busy flag turns it away.
    if (m_bBusy || !m_pSequenceDataset)
        return;
    const BusyScope oBusy(m_bBusy);
    const CHXWaitCursor oWait;
    QListWidgetItem* pItem = m_pUi->m_pBrowserClicksListBox->currentItem();
    QString strClick = pItem ? pItem->text() : QString();
    const QString strSequenceFolder = m_pSequenceDataset->getSequenceInfoPath();
    // The name is tested only when the sequence has a folder. For a sequence without a path there
    // is no base to test against, and the copy goes ahead.
    if (!strClick.isEmpty() && !strSequenceFolder.isEmpty() &&
        !hxapp::isSequenceClickFolderName(strSequenceFolder, strClick)) {
        // A click number names the click's folder in the sequence folder: one name, nothing more.
        logEdit(QStringLiteral("The browsed click %1 cannot name a folder of the sequence; nothing was copied").arg(strClick));
        activateSequenceTab();
        return;
    }
    QString strFolder;
    const QMap<QString, QString> oBrowsed = browsedClicks();
    if (oBrowsed.contains(strClick)) {
        const QString strPath = oBrowsed.value(strClick);
        // Strips the last path component: "/data/C1/ClickInfo.txt" gives "/data/C1". A path
        // without a slash is used whole, and a click unknown to the browser leaves the folder
        // empty.
        const int nSlash = strPath.lastIndexOf(QLatin1Char('/'));
        strFolder = nSlash >= 0 ? strPath.left(nSlash) : strPath;
    }
    if (m_pSequenceDataset->copySelectedBrowsedClick(strClick, strFolder)) {
        if (CHXSDataset* pDataset = m_pSequenceDataset->getDataset(strClick)) {
            CHXSApplication* pApp = getApp();
            if (CHXSWorkSpace* pWorkSpace = pApp ? pApp->getWorkSpace() : nullptr)
                pWorkSpace->initRoiManagerSignals(pDataset);
            // The click number section is updated before the records are written, so that the
            // saved files contain the update.
            pDataset->updateClickNumberSection();
            saveRecords(pDataset, pDataset->getFolderPath());
        }
        refillLists();
        m_pUi->m_pCopyButton->setEnabled(false);
        enableSave();
    }
    activateSequenceTab();
}

// Takes the selected clicks out of the sequence one at a time, keeping at least one. After the
// warning about a single image the refresh at the end still runs; answering No to the question
// leaves at once.
void CHXSSequenceEditDlg::OnRetireButtonClicked()
{
    if (m_bBusy || !m_pSequenceDataset)
        return;
    const BusyScope oBusy(m_bBusy);
    CHXSApplication* pApp = getApp();
    if (m_pUi->m_pSeqClicksListBox->count() < 2) {
        CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                tr("Application requires atleast one image to remain in the sequence.\n"),
                                tr("&OK"));
        // The warning box has no parent, so the dialog asks for the focus back itself.
        activateWindow();
    } else {
        // Removal from an unsaved sequence is final, so it needs a Yes; No is the default button.
        if (isUnsaved()) {
            const int nAnswer = CHXSMessageBox::question(
                this, CHXUtilityFns::getAppName(),
                tr("Removing images from an unsaved sequence is final and cannot be undone.\n\n Do you still want "
                   "to continue?"),
                QMessageBox::Yes, QMessageBox::No | QMessageBox::Default);
            if (nAnswer != QMessageBox::Yes)
                return;
        }
        const CHXWaitCursor oWait;
        const int nRows = m_pUi->m_pSeqClicksListBox->count();
        QStringList lstClicks = textsOf(m_pUi->m_pSeqClicksListBox->selectedItems());
        // A sequence must not become empty. When all rows are selected, the first selected click
        // is spared: with A, B and C selected out of three rows, B and C are retired and A stays.
        if (lstClicks.size() == nRows && !lstClicks.isEmpty())
            lstClicks.removeAll(lstClicks.first());
        for (const QString& strClick : qAsConst(lstClicks)) {
            m_pSequenceDataset->retireSelectedClick(strClick, 0);
            if (CHXSROIMeasurementsDlg* pMeasurements = pApp ? pApp->getMeasurementsWnd() : nullptr)
                pMeasurements->updateMeasurementInfo();
            // The lists are rebuilt after each click, so that the user sees the progress once
            // events are processed.
            refillLists();
            hxtoolkit::processEvents();
            // Processing events may have let the user close the dialog. The remaining clicks are
            // then left alone, while the closing steps below still run for those already retired.
            if (!isVisible())
                break;
        }
        QListWidget* pRetired = m_pUi->m_pRetiredClicksListBox;
        // Any retired click sets the load-success flag to false, with one exception: a single
        // retired entry whose name starts with "Overview_" sets it back to true. With an empty
        // retired list the flag is not touched.
        if (pRetired->count() >= 1) {
            m_pSequenceDataset->setSequenceLoadSuccess(false);
            if (pRetired->count() == 1 && pRetired->item(0)->text().startsWith(QLatin1String("Overview_")))
                m_pSequenceDataset->setSequenceLoadSuccess(true);
        }
        m_pSequenceDataset->updateSequenceType();
        m_pSequenceDataset->signalUpdateSpumProperties();
        m_pUi->m_pRetireButton->setEnabled(false);
        pRetired->sortItems(Qt::AscendingOrder);
        enableSave();
    }
    if (CHXSSequenceWindow* pWindow = sequenceWindow()) {
        pWindow->updateCorrectionsFiltersToolsStates();
        activateSequenceTab();
    }
    updateMoveButtonStates();
    if (CHXSClickPalette* pPalette = pApp ? pApp->getClickInfoBrowser() : nullptr)
        pPalette->updateClickInfoEntries();
    if (pApp)
        pApp->signalUpdatePluginPlatte(kSequenceTab);
}

// Loads the selected retired clicks back into the sequence, matches their folder names to the full
// click numbers, then rebuilds the window's thumbnails in the order of the refilled sequence list.
void CHXSSequenceEditDlg::OnReactivateButtonClicked()
{
    if (m_bBusy || !m_pSequenceDataset)
        return;
    const BusyScope oBusy(m_bBusy);
    const CHXWaitCursor oWait;
    m_pUi->m_pReactivateButton->setEnabled(false);
    CHXSApplication* pApp = getApp();
    const QString strSequenceFolder = m_pSequenceDataset->getSequenceInfoPath();
    const QStringList lstClicks = textsOf(m_pUi->m_pRetiredClicksListBox->selectedItems());
    for (QString strClick : lstClicks) {
        // Asked before loading, since the load itself may change the answer. The ROI signals are
        // set up only for a click that was not loaded beforehand, which avoids setting them up a
        // second time.
        const bool bLoadedBefore = CHXSDataset::isLoadedClickNo(strClick);
        m_pSequenceDataset->loadDatasetsToSequenceWindow(strClick);
        if (CHXSDataset* pDataset = m_pSequenceDataset->getDataset(strClick)) {
            const QDir oFolder(strSequenceFolder);
            // Renaming is considered only when the sequence has a folder, the click number is a
            // valid name in it and no entry of that name exists yet.
            if (!strSequenceFolder.isEmpty() && hxapp::isSequenceClickFolderName(strSequenceFolder, strClick) &&
                !oFolder.exists(strClick)) {
                QString strSuffix;
                const QString strShort = CHXSSequenceDataset::removeClickNumberSuffix(strClick, strSuffix);
                const QString strShortPath = oFolder.filePath(strShort);
                // The folder may still carry the click number without its suffix. It is renamed
                // only if that shorter name is not empty, really differs, passes the same name
                // test and belongs to an existing directory.
                if (!strShort.isEmpty() && strShort != strClick &&
                    hxapp::isSequenceClickFolderName(strSequenceFolder, strShort) && QFileInfo(strShortPath).isDir()) {
                    // The records follow the folder only once it carries the full click number.
                    if (QDir(strSequenceFolder).rename(strShort, strClick)) {
                        const QString strNewPath = oFolder.filePath(strClick);
                        // The dataset's path is changed only if it pointed to the renamed folder;
                        // a dataset loaded from elsewhere keeps its own path.
                        if (QDir::cleanPath(pDataset->getFolderPath()) == QDir::cleanPath(strShortPath))
                            pDataset->setFolderPath(strNewPath);
                        pDataset->updateClickNumberSection();
                        saveRecords(pDataset, strNewPath);
                    } else {
                        logEdit(QStringLiteral("The folder %1 could not be renamed to %2").arg(strShortPath, strClick));
                    }
                }
            }
            if (pApp)
                pApp->signalDatasetAdded(pDataset);
            if (!bLoadedBefore && pApp && pApp->getWorkSpace())
                pApp->getWorkSpace()->initRoiManagerSignals(pDataset);
        }
        refillLists();
        hxtoolkit::processEvents();
        if (!isVisible())
            break;
    }
    QListWidget* pRetired = m_pUi->m_pRetiredClicksListBox;
    // An empty retired list, or a single "Overview_" entry, sets the load-success flag to true. In
    // other cases the flag keeps its value, whereas retiring sets it to false.
    if (pRetired->count() == 0) {
        m_pSequenceDataset->setSequenceLoadSuccess(true);
    } else {
        if (pRetired->count() == 1 && pRetired->item(0)->text().startsWith(QLatin1String("Overview_")))
            m_pSequenceDataset->setSequenceLoadSuccess(true);
        pRetired->sortItems(Qt::AscendingOrder);
    }
    QStringList lstOrder;
    // The order is read from the list after the last refill, so the thumbnails and the dataset are
    // both given exactly what the dialog shows.
    for (int i = 0; i < m_pUi->m_pSeqClicksListBox->count(); ++i)
        lstOrder.append(m_pUi->m_pSeqClicksListBox->item(i)->text());
    CHXSSequenceWindow* pWindow = sequenceWindow();
    if (pWindow) {
        // The view is emptied first because the loop adds a thumbnail for each click, including
        // those that were already shown.
        if (CHXSMultiImageView* pView = pWindow->getSequenceView())
            pView->removeAllImages();
        for (const QString& strClick : qAsConst(lstOrder)) {
            CHXSDataset* pDataset = m_pSequenceDataset->getDataset(strClick);
            if (!pDataset)
                continue;
            if (CHXSImageWindow* pImage = CHXSImageWindow::getImageWindow(pDataset)) {
                // Tool palette updates are held back during the reset, so that it does not trigger
                // one for each image; the block must be lifted again straight afterwards.
                pImage->setBlockToolpaletteUpdate(true);
                pImage->resetOverlayToDefaultTypes();
                pImage->setBlockToolpaletteUpdate(false);
            }
            pWindow->addThumbnailImage(pDataset);
        }
    }
    m_pSequenceDataset->updateChangedSequence(lstOrder);
    m_pSequenceDataset->setModified(true);
    if (pWindow) {
        pWindow->setWindowModified(true);
        pWindow->updateSequenceView();
        pWindow->updateCorrectionsFiltersToolsStates();
    }
    enableSave();
    if (CHXSClickPalette* pPalette = pApp ? pApp->getClickInfoBrowser() : nullptr)
        pPalette->updateClickInfoEntries();
    activateSequenceTab();
    m_pSequenceDataset->signalUpdateSpumProperties();
    if (pApp)
        pApp->signalUpdatePluginPlatte(kSequenceTab);
}

// Swaps the selected click with its neighbour in the list, then has the dataset make the same
// move. Without exactly one selected row, or at the edge of the list, nothing changes.
void CHXSSequenceEditDlg::moveSelected(bool bUp)
{
    QListWidget* pList = m_pUi->m_pSeqClicksListBox;
    const QList<QListWidgetItem*> lstSelected = pList->selectedItems();
    if (lstSelected.size() != 1 || !m_pSequenceDataset)
        return;
    const QString strClick = lstSelected.first()->text();
    {
        // Keeps the list's slots from running while a row is missing. The button states are
        // therefore updated explicitly at the end.
        const QSignalBlocker oBlock(pList);
        const int r = pList->row(lstSelected.first());
        const int nOther = bUp ? r - 1 : r + 1;
        if (nOther < 0 || nOther >= pList->count())
            return;
        // The neighbour is taken out and put back at the selected row's old position, so the
        // selected item itself never leaves the list and stays selected. With A, B, C and B
        // selected, moving up takes out A and inserts it at row 1, giving B, A, C; moving down
        // does the same with C, giving A, C, B.
        QListWidgetItem* pOther = pList->takeItem(nOther);
        pList->insertItem(r, pOther);
    }
    m_pSequenceDataset->rearrangeDataset(strClick, bUp);
    m_pSequenceDataset->setModified(true);
    activateSequenceTab();
    updateMoveButtonStates();
}

void CHXSSequenceEditDlg::onMoveUpButtonClicked()
{
    moveSelected(true);
}

void CHXSSequenceEditDlg::onMoveDownButtonClicked()
{
    moveSelected(false);
}

// The visibility test makes this a one-time step per showing: once the dialog is hidden, a further
// call returns before it can signal the end of editing again.
void CHXSSequenceEditDlg::finish()
{
    if (!isVisible())
        return;
    if (m_pSequenceDataset)
        m_pSequenceDataset->signalSequenceEditFinished();
    hide();
}

void CHXSSequenceEditDlg::OnOKButtonClicked()
{
    finish();
}

// QDialog calls this for Escape. The edits are already in the dataset, so rejecting ends the
// dialog just as OK does and takes nothing back.
void CHXSSequenceEditDlg::reject()
{
    finish();
}

void CHXSSequenceEditDlg::closeEvent(QCloseEvent* pEvent)
{
    finish();
    pEvent->accept();
}
