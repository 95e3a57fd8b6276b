// The volume import dialog's list side: its form and list, the folder dialog, the scan and its
// events, the status line that tells where a load goes, and what Load hands to the palette.

#include "browser/C3DMMImportDialog.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxdicom/image/CHXDcmImage.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXSStyledItemDelegate.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTimer>

namespace {

// The order must match the cells that rowOf builds, and the count of nine is repeated in the
// column resizing of customEvent.
const QStringList& columnHeaders()
{
    static const QStringList headers{QStringLiteral("Name"),          QStringLiteral("Folder Path"),
                                     QStringLiteral("Slices"),        QStringLiteral("Dimension"),
                                     QStringLiteral("Modality"),      QStringLiteral("Pixel Spacing"),
                                     QStringLiteral("Slice Spacing"), QStringLiteral("Data Type"),
                                     QStringLiteral("Type")};
    return headers;
}

/// The longest wait for a stopped scan when the dialog goes away, in milliseconds.
constexpr unsigned long kStopWaitMs = 60000;

} // namespace

// setupUi creates the widgets that init hides, fills and connects, so it has to come first. The
// parent is also kept separately, as the parent of the folder dialog.
C3DMMImportDialog::C3DMMImportDialog(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags), m_pParentWidget(pParent)
{
    setObjectName(pszName ? QString::fromLatin1(pszName) : QString());
    setModal(bModal);
    setupUi(this);
    init();
}

// The scan thread is dealt with first, because it posts its events to this dialog. Only then are
// the delegate and the records freed.
C3DMMImportDialog::~C3DMMImportDialog()
{
    m_oPreviewTimer.stop();
    if (m_pBrowseManager) {
        m_pBrowseManager->requestStop();
        // A scan that does not end in time posts nothing more to this dialog and frees itself
        // once it ends.
        CVolBrowseManager* pManager = m_pBrowseManager;
        // The lambda captures a copy of the pointer rather than this, so it does not depend on the
        // dialog's members. The manager is deleted here only if the wait succeeded.
        if (hxtoolkit::waitOrRelease(*pManager, QStringLiteral("Volume import: the folder scan"), kStopWaitMs,
                                     [pManager] { pManager->releaseReceiver(); }))
            delete pManager;
        m_pBrowseManager = nullptr;
    }
    // A Qt view does not take ownership of its delegate, so the dialog has to delete it.
    delete m_pItemDelegate;
    // m_lstRecords owns the scan's records. The cells of a row all share one record and therefore
    // cannot own it.
    qDeleteAll(m_lstRecords);
}

// Builds what the form does not contain: the list with its model and delegate, the scan manager
// and the preview view. The connections come after that, since they need these objects. It is
// meant to run once, from the constructor; a second call would create everything again.
void C3DMMImportDialog::init()
{
    m_pFileListView->hide();
    m_pStartFrameButton->hide();
    m_pEndFrameButton->hide();
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSpanSlider->setOrientation(Qt::Horizontal);
    setFont(getMACDefaultFont());

    m_pCompatibleDataList = new CVolBrowserTree();
    m_pCompatibleDataList->setObjectName(QStringLiteral("m_pCompatibleDataList"));
    m_pDataListLayout->insertWidget(0, m_pCompatibleDataList);
    m_pBrowseManager = new CVolBrowseManager(this);
    m_pListModel = new CVolBrowseListItemModel(this);
    m_pCompatibleDataList->setModel(m_pListModel);
    m_pCompatibleDataList->setIconSize(QSize(32, 32));
    m_pCompatibleDataList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pCompatibleDataList->setRootIsDecorated(false);
    m_pCompatibleDataList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pItemDelegate = new CHXSStyledItemDelegate();
    m_pItemDelegate->setCustomBackColor(QStringLiteral("lightgreen"));
    m_pItemDelegate->setEnableGridLines(true);
    m_pCompatibleDataList->setItemDelegate(m_pItemDelegate);

    m_pPreviewView = new CHXSSimpleImageView(m_PreviewFrame, "SimpleImageView", nullptr);
    m_pPreviewView->setObjectName(QStringLiteral("SimpleImageView"));
    m_pPreviewView->showMenuItems(127);
    auto* pGrid = new QGridLayout(m_PreviewFrame);
    pGrid->setContentsMargins(0, 0, 0, 0);
    pGrid->addWidget(m_pPreviewView, 0, 0);

    m_pDisplayStack->setCurrentWidget(m_pNoImageViewPage);
    // Signal and slot names are matched as text at run time, so a renamed slot still compiles but
    // no longer connects. A mouse click can reach this slot through both the selection and the
    // clicked signal; the second call ends early because the folder is already current.
    connect(m_pCompatibleDataList, SIGNAL(onCurrentSelectionChanged(QModelIndex)), this,
            SLOT(onChangeCurrentFolderSelection(QModelIndex)));
    connect(m_pCompatibleDataList, SIGNAL(clicked(QModelIndex)), this, SLOT(onChangeCurrentFolderSelection(QModelIndex)));
    connect(m_pCompatibleDataList, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(onDoubleClickFolderSelection(QModelIndex)));
    connect(m_pFileListView, SIGNAL(currentRowChanged(int)), this, SLOT(onChangeCurrentFileSelection(int)));
    connect(m_pLowerIndex, SIGNAL(valueChanged(int)), this, SLOT(onRangeChanged(int)));
    connect(m_pHighIndex, SIGNAL(valueChanged(int)), this, SLOT(onRangeChanged(int)));
    connect(m_pFrameSlider, SIGNAL(valueChanged(int)), this, SLOT(onFrameChanged(int)));
    connect(m_LoadVolume, SIGNAL(clicked()), this, SLOT(onLoadButtonClicked()));
    connect(m_pStartFrameButton, SIGNAL(clicked()), this, SLOT(onStartFrameButtonClicked()));
    connect(m_pEndFrameButton, SIGNAL(clicked()), this, SLOT(onEndFrameButtonClicked()));
    connect(m_pBrowseFolder, SIGNAL(clicked()), this, SLOT(onClickBrowse()));
    connect(m_pAccumulateCheckBox, SIGNAL(clicked()), this, SLOT(onClickAccButton()));
    connect(m_pAutoPreview, SIGNAL(clicked()), this, SLOT(onAutoPreviewClicked()));
    connect(m_pAbort, SIGNAL(clicked()), this, SLOT(stopBrowsing()));
    connect(m_bLoadInNewWindow, SIGNAL(clicked()), this, SLOT(updateStatusMessage()));
    connect(m_pSpanSlider, SIGNAL(spanChanged(int, int)), this, SLOT(onSpanSliderValueChanged(int, int)));

    m_BrowseProgressBar->hide();
    m_pAbort->hide();
    m_pStatusLabel->show();
    m_pStatusLabel->clear();
    m_bAddToList = false;
    m_bDcmImageData = false;
    m_bCTDataSelected = false;
    // Load stays disabled until onChangeCurrentFolderSelection has accepted an entry.
    m_LoadVolume->setEnabled(false);
    setSizeGripEnabled(true);
}

// The last folder is static, so all dialogs of the process share it, and the settings are asked
// only on the first call. Cancelling returns an empty string but keeps the remembered folder as
// the next starting point.
QString C3DMMImportDialog::getBrowsePath()
{
    static QString strLastFolderPath;
    static bool bFirst = true;
    if (bFirst) {
        bFirst = false;
        if (CHXSSettings* pSettings = CHXPreference::getSettings())
            strLastFolderPath = pSettings->getBrowsePath();
    }
    const QString strAnswer = CHXSFileDialog::getExistingDirectory(
        m_pParentWidget, CHXUtilityFns::getAppName() + QStringLiteral(" Multi-Modality Folder:"), strLastFolderPath);
    if (!strAnswer.isEmpty())
        strLastFolderPath = strAnswer;
    return strAnswer;
}

void C3DMMImportDialog::browseFolder()
{
    const QString strFolder = getBrowsePath();
    if (strFolder.isEmpty())
        return;
    if (!QFileInfo(strFolder).isReadable()) {
        CHXSErrorHandler::errorMessage(this, tag_estatus(65), QString());
        return;
    }
    m_strBrowseRoot = strFolder;
    // Load has to be disabled before the scan, not after it: browse handles the scan's events
    // before it returns, and the first entry found may already have enabled the button again.
    m_LoadVolume->setEnabled(false);
    m_pStatusLabel->clear();
    browse(strFolder);
}

// A dialog that already lists entries resumes with them. An empty one asks for a folder first, and
// is shown even if that is cancelled.
void C3DMMImportDialog::display()
{
    if (m_pListModel->rowCount() > 0) {
        updateStatusMessage();
        if (m_pFileListView->count() > 0)
            onAutoPreviewClicked();
    } else {
        const QString strFolder = getBrowsePath();
        if (!strFolder.isNull() && !strFolder.isEmpty()) {
            m_strBrowseRoot = strFolder;
            // browse does not return until its scan has ended, so it is started from a timer;
            // showNormal and move below then run first.
            QTimer::singleShot(5, this, SLOT(onClickBrowsePath()));
        }
    }
    showNormal();
    move(0, 70);
}

// Picks the files in three steps. A single file is returned whatever the range says; otherwise two
// or more selected rows win; otherwise the range boxes decide. One selected row does not count as
// a selection, because the first row is made current whenever an entry opens.
QStringList C3DMMImportDialog::getUpdateFileDataSelection() const
{
    QStringList paths;
    const QString strFolder = m_strFolderPathToData + QLatin1Char('/');
    if (m_lstDataFiles.size() == 1) {
        paths << strFolder + m_lstDataFiles.first();
        return paths;
    }
    const QList<QListWidgetItem*> selected = m_pFileListView->selectedItems();
    if (selected.size() >= 2) {
        for (const QListWidgetItem* pItem : selected)
            paths << strFolder + pItem->text();
        return paths;
    }
    // The boxes count from 1 and include both ends: 3 to 5 gives the list positions 2, 3 and 4.
    // Values outside the file list are skipped.
    const int nStart = m_pLowerIndex->value(), nEnd = m_pHighIndex->value();
    for (int k = nStart; k <= nEnd && k <= m_lstDataFiles.size(); ++k)
        if (k >= 1)
            paths << strFolder + m_lstDataFiles[k - 1];
    return paths;
}

void C3DMMImportDialog::onCloseBrowseDialog()
{
    m_oPreviewTimer.stop();
    stopBrowsing();
}

void C3DMMImportDialog::closeEvent(QCloseEvent* pEvent)
{
    // The preview timer is a member and would go on ticking behind the closed dialog.
    m_oPreviewTimer.stop();
    stopBrowsing();
    QDialog::closeEvent(pEvent);
}

bool C3DMMImportDialog::event(QEvent* pEvent)
{
    // Activation is only observed here; the event still goes on to QDialog below.
    if (pEvent->type() == QEvent::WindowActivate)
        aboutToActivateWindow();
    // Escape has to be caught before QDialog's own key handling, which would reject the dialog.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        // Escape never closes the dialog.
        pEvent->ignore();
        return true;
    }
    return QDialog::event(pEvent);
}

// The active child window may have changed while the user was elsewhere, so the load target in the
// status line is worked out again.
void C3DMMImportDialog::aboutToActivateWindow()
{
    if (!m_lstDataFiles.isEmpty())
        onAutoPreviewClicked();
    updateStatusMessage();
}

// Matches only a state without any flag, so a window that is still active, maximised or minimised
// does not stop the preview.
void C3DMMImportDialog::onSignalWindowStateChanged(Qt::WindowStates, Qt::WindowStates newState)
{
    if (newState == Qt::WindowNoState)
        m_oPreviewTimer.stop();
}

// The flag is read when a scan starts, to keep or clear the list, and again for each entry, to
// drop duplicates.
void C3DMMImportDialog::onClickAccButton()
{
    m_bAddToList = m_pAccumulateCheckBox->isChecked();
}

// Only asks the scan to stop and returns at once. The loop in browse keeps waiting until the
// thread has really ended, and the end event then restores the controls.
void C3DMMImportDialog::stopBrowsing()
{
    if (m_pBrowseManager)
        m_pBrowseManager->requestStop();
}

void C3DMMImportDialog::onClickBrowse()
{
    const QString strRoot = getBrowsePath();
    if (strRoot.isEmpty())
        return;
    m_LoadVolume->setEnabled(false);
    m_pStatusLabel->clear();
    browse(strRoot);
    m_strBrowseRoot = strRoot;
}

// Scans the remembered root without asking again; display's timer ends up here. With no root yet
// it falls back to the folder dialog.
void C3DMMImportDialog::onClickBrowsePath()
{
    if (m_strBrowseRoot.isEmpty()) {
        onClickBrowse();
        return;
    }
    m_LoadVolume->setEnabled(false);
    m_pStatusLabel->clear();
    browse(m_strBrowseRoot);
}

// Runs a scan to its end while keeping the dialog responsive. The loop below handles events, so a
// user action can call this again during a scan; the isRunning check makes that call return
// without effect. It gives the same result code then, so callers cannot tell whether a scan took
// place.
ESTATUS C3DMMImportDialog::browse(QString strFolderPath)
{
    if (!m_pBrowseManager || m_pBrowseManager->isRunning())
        return HXS_NO_PROBLEM;
    m_pBrowseManager->setBrowseData(strFolderPath, true);
    m_pBrowseManager->start();
    // The scan's events, the user's input and the preview's timer are handled here meanwhile, once
    // a second.
    while (!m_pBrowseManager->wait(1000))
        hxtoolkit::processEvents();
    hxtoolkit::acceptWorkerEnd(*m_pBrowseManager);
    // Events posted after the loop's last round are still queued. Delivering them now means that
    // the last entries are listed and the controls restored before the caller goes on.
    QCoreApplication::sendPostedEvents(this);
    return HXS_NO_PROBLEM;
}

// The model goes first because its cells point to the records deleted next.
void C3DMMImportDialog::clearList()
{
    m_pListModel->clear();
    qDeleteAll(m_lstRecords);
    m_lstRecords.clear();
}

// Builds the cells in the order of columnHeaders. Every cell carries the same record, so a click
// in any column leads to the entry. A type other than DICOM, compared without regard to case, gets
// the TIFF icons, and two or more files give the stack variant.
QList<CVolBrowseTreeItem*> C3DMMImportDialog::rowOf(CVolBrowserInfo* pInfo)
{
    const bool bDicom = pInfo->m_strType.compare(QLatin1String("DICOM"), Qt::CaseInsensitive) == 0;
    const bool bStack = pInfo->m_nFileCount >= 2;
    const QString strIcon = bDicom ? (bStack ? QStringLiteral(":/Resource/dicomStackIcon.xpm")
                                             : QStringLiteral(":/Resource/dicomIcon.xpm"))
                                   : (bStack ? QStringLiteral(":/Resource/tiffStackIcon.xpm")
                                             : QStringLiteral(":/Resource/tiffIcon.xpm"));
    QList<CVolBrowseTreeItem*> cells;
    auto* pName = new CVolBrowseTreeItem(pInfo);
    pName->setIcon(QIcon(strIcon));
    pName->setText(pInfo->m_strName);
    cells << pName;
    cells << new CVolBrowseTreeItem(pInfo, pInfo->m_strParentPath);
    // The slices are a number, so that the column sorts by number.
    auto* pSlices = new CVolBrowseTreeItem(pInfo);
    // Text that is not a number becomes 0.
    pSlices->setData(pInfo->m_strSlices.toInt(nullptr, 10), Qt::DisplayRole);
    cells << pSlices;
    for (const QString& strText : {pInfo->m_strDimension, pInfo->m_strModality, pInfo->m_strPixelSpacing,
                                   pInfo->m_strSliceSpacing, pInfo->m_strDataType, pInfo->m_strType})
        cells << new CVolBrowseTreeItem(pInfo, strText);
    for (CVolBrowseTreeItem* pCell : cells)
        pCell->setEditable(false);
    return cells;
}

// Receives the scan's progress on the dialog's side: 1100 prepares the controls, 1101 moves the
// bar, 1102 brings one record and 1103 undoes what 1100 did. The events arrive through the event
// loop, so the widgets are touched here and not by the scan itself.
void C3DMMImportDialog::customEvent(QEvent* pEvent)
{
    switch (int(pEvent->type())) {
    case 1100:
        // The flag keeps setCursor and restoreCursor paired, even if a start or end event comes
        // twice.
        if (!m_bBusyCursor) {
            CHXUtilityFns::setCursor(QCursor(Qt::BusyCursor));
            m_bBusyCursor = true;
        }
        {
            // Clearing the list would otherwise emit currentRowChanged and run
            // onChangeCurrentFileSelection for a row that is going away.
            const QSignalBlocker block(m_pFileListView);
            m_pFileListView->clear();
        }
        // Forgetting the current folder matters when the same one is scanned again: its entry
        // would otherwise count as already open, and the preview would not come back.
        m_strFolderPathToData.clear();
        m_pDisplayStack->setCurrentWidget(m_pNoImageViewPage);
        if (!m_bAddToList) {
            m_lstListedFolders.clear();
            clearList();
        }
        m_pBrowseFolder->setEnabled(false);
        // Has to be matched by the setCanClose(true) of the end event.
        CHXUtilityFns::setCanClose(false);
        m_BrowseProgressBar->show();
        m_nProgressStep = 0;
        m_pAbort->show();
        m_pStatusLabel->hide();
        m_pCompatibleDataList->setSortingEnabled(true);
        break;
    case 1101: {
        // The bar shows activity, not a share of the work, so it wraps: a step of 100 shows 100
        // and becomes 101, and the next event shows 0 again.
        const int v = m_nProgressStep > 100 ? 0 : m_nProgressStep;
        m_nProgressStep = v + 1;
        m_BrowseProgressBar->setValue(v);
        break;
    }
    case 1102: {
        // The model has no columns until the headers are set for the first entry, so this is true
        // once per cleared list. When entries accumulate, a later scan leaves the current
        // selection alone.
        const bool bFirst = m_pListModel->columnCount() == 0;
        if (bFirst)
            m_pListModel->setHorizontalHeaderLabels(columnHeaders());
        // Ownership passes from the event to this dialog, so each path below must either delete
        // the record or store it in m_lstRecords.
        CVolBrowserInfo* pInfo = static_cast<CVolBrowseOneFileCompltdEvent*>(pEvent)->takeBrowseInfo();
        if (!pInfo)
            break;
        const QString strKey = pInfo->m_strParentPath + QLatin1Char('/') + pInfo->m_strName;
        // Only accumulating drops repeats: an entry with the same parent path and name as a listed
        // one is deleted before it gets a row.
        if (m_bAddToList && m_lstListedFolders.contains(strKey)) {
            delete pInfo;
            break;
        }
        m_lstListedFolders << strKey;
        m_lstRecords << pInfo;
        QList<CVolBrowseTreeItem*> cells = rowOf(pInfo);
        m_pListModel->appendRow(cells);
        if (bFirst) {
            const QModelIndex index = m_pListModel->indexFromItem(cells.first());
            m_pCompatibleDataList->setCurrentIndex(index);
            // Called directly as well, so that the entry opens even if setting the index emits
            // nothing. If it did emit, this call finds the folder already current and returns.
            onChangeCurrentFolderSelection(index);
        }
        for (int c = 0; c < 9; ++c)
            m_pCompatibleDataList->resizeColumnToContents(c);
        break;
    }
    case 1103:
        m_BrowseProgressBar->setValue(100);
        CHXUtilityFns::setCanClose(true);
        m_BrowseProgressBar->hide();
        m_pAbort->hide();
        m_pStatusLabel->show();
        m_pBrowseFolder->setEnabled(true);
        if (m_bBusyCursor) {
            CHXUtilityFns::restoreCursor();
            m_bBusyCursor = false;
        }
        break;
    default:
        break;
    }
}

// Opens an entry: takes over its folder and files, resets file list and slider to the first frame,
// lets initData judge the data, then enables or disables Load and sets the range controls. An
// index without a record changes nothing but the CT flag.
void C3DMMImportDialog::onChangeCurrentFolderSelection(QModelIndex index)
{
    m_bCTDataSelected = false;
    auto* pItem = static_cast<CVolBrowseTreeItem*>(m_pListModel->itemFromIndex(index));
    CVolBrowserInfo* pInfo = pItem ? pItem->browseInfo() : nullptr;
    if (!pInfo)
        return;
    // Set before the early return below, so the flag follows the selected entry even when its
    // folder is already open.
    m_bCTDataSelected = pInfo->m_bCTData;
    if (pInfo->m_strFolderPath.compare(m_strFolderPathToData, Qt::CaseInsensitive) == 0)
        return;
    m_bEntryChanging = true;
    m_strFolderPathToData = pInfo->m_strFolderPath;
    m_lstDataFiles = pInfo->m_lstFiles;
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    {
        // The file list, the slider and the range boxes are changed with their signals blocked
        // throughout, so their slots do not run on a half-changed entry.
        const QSignalBlocker block(m_pFileListView);
        m_pFileListView->clear();
    }
    if (m_lstDataFiles.isEmpty()) {
        m_pStatusLabel->clear();
        m_LoadVolume->setEnabled(false);
        m_pDisplayStack->setCurrentWidget(m_pNoImageViewPage);
        m_oPreviewTimer.stop();
        CHXUtilityFns::restoreCursor();
        return;
    }
    {
        const QSignalBlocker block(m_pFileListView);
        m_pFileListView->addItems(m_lstDataFiles);
        m_pFileListView->setCurrentRow(0);
    }
    {
        const QSignalBlocker block(m_pFrameSlider);
        m_pFrameSlider->setValue(1);
    }
    // The preview starts again at the first frame; the number beside the slider says so, rather
    // than the frame the previous entry stood at.
    m_pFrameNumber->setText(QStringLiteral("1"));
    m_bEntryChanging = false;
    const ESTATUS eStatus = initData();
    if (eStatus != HXS_NO_PROBLEM) {
        m_LoadVolume->setEnabled(false);
        // A folder that still exists means that its data could not be used; a missing one means
        // that the files cannot be found any more.
        if (QFileInfo(m_strFolderPathToData).isDir()) {
            m_pDisplayStack->setCurrentWidget(m_pNotCompatibleDataPage);
        } else {
            m_pDisplayStack->setCurrentWidget(m_pUnabletoLocateFilePage);
            m_pAutoPreview->setChecked(false);
            // setChecked does not emit clicked, so the slot has to be called by hand.
            onAutoPreviewClicked();
        }
        m_pStatusLabel->clear();
        m_oPreviewTimer.stop();
    } else {
        onAutoPreviewClicked();
        m_pDisplayStack->setCurrentWidget(m_pImageViewPage);
        m_LoadVolume->setEnabled(true);
        updateStatusMessage();
    }
    m_pStartFrameButton->setEnabled(true);
    m_pEndFrameButton->setEnabled(true);
    // With several files each file counts as a frame; a single file uses its own frame count.
    const int nFrames = m_lstDataFiles.size() >= 2 ? m_lstDataFiles.size() : m_nFrameCount;
    {
        const QSignalBlocker b1(m_pLowerIndex), b2(m_pHighIndex), b3(m_pSpanSlider);
        m_pLowerIndex->setEnabled(true);
        m_pHighIndex->setEnabled(true);
        m_pLowerIndex->setValue(1);
        // For 10 frames the lower box runs from 1 to 9 and the upper from 2 to 10. For 1 frame, or
        // 0, both are held at 1, since the max and min calls keep the limits from crossing.
        m_pLowerIndex->setRange(1, std::max(1, nFrames - 1));
        m_pHighIndex->setRange(std::min(2, std::max(1, nFrames)), std::max(1, nFrames));
        m_pSpanSlider->setRange(1, std::max(1, nFrames));
        m_pSpanSlider->setLowerValue(1);
        m_pSpanSlider->setUpperValue(std::max(1, nFrames));
        // The value comes after the new range, because a spin box clamps to the range it has at
        // that moment.
        m_pHighIndex->setValue(std::max(1, nFrames));
    }
    CHXUtilityFns::restoreCursor();
}

// The Load button's state serves as the test of whether the entry can be loaded, so a double click
// on unusable data sends no signal.
void C3DMMImportDialog::onDoubleClickFolderSelection(QModelIndex index)
{
    onChangeCurrentFolderSelection(index);
    if (m_LoadVolume->isEnabled()) {
        m_oPreviewTimer.stop();
        emit emitLoadDataSignal();
    }
}

void C3DMMImportDialog::onExpandCurrentFolder(QModelIndex index)
{
    onChangeCurrentFolderSelection(index);
}

void C3DMMImportDialog::onLoadButtonClicked()
{
    m_oPreviewTimer.stop();
}

// Works out where a load would go. The line stays empty when a new window is requested or no files
// are open, and also for a CT entry; otherwise it names the target sequence or announces a new
// window.
void C3DMMImportDialog::updateStatusMessage()
{
    if (m_bLoadInNewWindow->isChecked() || m_lstDataFiles.isEmpty()) {
        m_pStatusLabel->clear();
        return;
    }
    QString strTarget;
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (pActive && pActive->getIsSequenceWindow()) {
        CHXSSequenceDataset* pSequence = pActive->getSequenceDataset();
        auto* pWindow = qobject_cast<CHXSSequenceWindow*>(pActive);
        // A sequence window is a target if it holds an SLA or CT sequence or is a window for 3D
        // scenes only. The branch below handles other windows through their dataset's sequence and
        // accepts only SLA and CT.
        if (pSequence && (pSequence->isSLASequence() || (pWindow && pWindow->is3DSceneOnlySequence()) ||
                          pSequence->isCTSequence(false)))
            strTarget = pSequence->getSequenceID();
    } else if (pActive) {
        CHXSDataset* pDataset = pActive->getDataset();
        CHXSSequenceDataset* pSequence = pDataset ? pDataset->getSequenceDataset() : nullptr;
        if (pSequence && (pSequence->isSLASequence() || pSequence->isCTSequence(false))) {
            strTarget = pSequence->getSequenceID();
            // Besides finding the target, this brings its sequence window to the front, so
            // refreshing the status line can change the active window.
            if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
                pWindow->activateWindow();
        }
    }
    if (m_bCTDataSelected)
        m_pStatusLabel->clear();
    else if (!strTarget.isEmpty())
        m_pStatusLabel->setText(tr("Data will be loaded in %1.").arg(strTarget));
    else
        m_pStatusLabel->setText(tr("No valid 3D Scene. Data will be loaded in a new window."));
}
