#include "browse/HXSBrowseDlgBase.h"

#include "browse/HXSBrowseColumnLists.h"
#include "browse/HXSThumbnailLoader.h"
#include "browse/HXSThumbnailView.h"
#include "browse/model/PLBrowseEvents.h"
#include "browse/model/PLBrowseManager.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxformats/records/PLBrowseInfo.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "hxformats/records/PLLabelDataSet.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/app/WorkingSteps.h"
#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXSStyledItemDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

CHXSBrowseDlgBase::FolderChooser CHXSBrowseDlgBase::s_oFolderChooser;

void CHXSBrowseDlgBase::setFolderChooser(FolderChooser chooser)
{
    s_oFolderChooser = std::move(chooser);
}

CHXSBrowseDlgBase::CHXSBrowseDlgBase(QWidget* parent, const char* pszName, bool bModal, Qt::WindowFlags fl,
                                     bool bBatch)
    : QDialog(parent, fl), m_bBatch(bBatch)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    setModal(bModal);
}

CHXSBrowseDlgBase::~CHXSBrowseDlgBase()
{
    destroy();
}

void CHXSBrowseDlgBase::init()
{
    m_oScanTurn.setSingleShot(true);
    m_oScanTurn.setInterval(0);
    connect(&m_oScanTurn, &QTimer::timeout, this, [this] { postTurn(); });
    m_pLabelCombo->setFixedWidth(100);
    m_pBrowseManager = new CPLBrowseManager(this);
    m_pBrowseListModel = new CHXSBrowseListItemModel(this);
    m_pLBrowseList->setModel(m_pBrowseListModel);
    m_pLBrowseList->setIconSize(QSize(32, 32));
    m_pLBrowseList->setExpandsOnDoubleClick(false);
    m_pLBrowseList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pItemDelegate = new CHXSStyledItemDelegate();
    m_pItemDelegate->setCustomBackColor(QStringLiteral("lightgreen"));
    m_pItemDelegate->setEnableGridLines(true);
    m_pLBrowseList->setItemDelegate(m_pItemDelegate);
    m_pLBrowseList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pLBrowseList->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_pLBrowseList->header()->setStretchLastSection(false);

    m_pThumbnailView = new CHXSThumbnailView(m_pGLFrame);
    auto* pFrameLayout = new QVBoxLayout(m_pGLFrame);
    pFrameLayout->setContentsMargins(0, 0, 0, 0);
    pFrameLayout->addWidget(m_pThumbnailView);
    m_pThumbnailLoader = new CHXSThumbnailLoader();
    m_strBrowsePath.clear();
    setFont(getMACDefaultFont());

    m_pRemoveButton->setMinimumWidth(80);
    m_pRemoveButton->setMaximumWidth(80);
    m_pLoadButton->setMinimumWidth(80);
    m_pLoadButton->setMaximumWidth(80);
    m_pCloseButton->setMinimumWidth(80);
    m_pCloseButton->setMaximumWidth(70);
    m_pAccumulateCheckBox->setMinimumWidth(100);
    m_pAccumulateCheckBox->setMaximumWidth(100);
    if (!m_bBatch) {
        m_pConfigureButton->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        m_pConfigureButton->setFixedWidth(80);
        m_pConfigureButton->setFixedHeight(32);
    }
    m_pUserSavedListCB->setFixedHeight(26);
    setMinimumWidth(1100);
    setMinimumHeight(300);

    m_bAppClosing = false;
    m_bAccumulate = false;
    m_iSliderPos = 0;
    m_pAccumulateCheckBox->setChecked(false);
    m_pLoadButton->setEnabled(false);
    m_pLoadAsGroupButton->setEnabled(false);
    m_pRemoveButton->setEnabled(false);
    m_pConfigureButton->setEnabled(false);
    m_oAvailableList.clear();
    setWindowIcon(QIcon(QStringLiteral(":/Resource/filebrowse_enabled.xpm")));
    QPalette oPalette;
    oPalette.setColor(m_pLBrowseList->backgroundRole(), QColor(245, 244, 235));
    m_pLBrowseList->setPalette(oPalette);

    connect(m_pBrowseButton, SIGNAL(clicked()), this, SLOT(onClickBrowse()));
    connect(m_pConfigureButton, SIGNAL(clicked()), this, SLOT(onClickConfigButton()));
    connect(m_pAccumulateCheckBox, SIGNAL(clicked()), this, SLOT(onClickAccButton()));
    connect(m_pLabelCombo, SIGNAL(activated(int)), this, SLOT(selChangeLabelSetComboBox(int)));
    if (!m_bBatch)
        connect(m_pLBrowseList, SIGNAL(doubleClicked(const QModelIndex&)), this,
                SLOT(onDblClickListView(const QModelIndex&)));
    connect(this, SIGNAL(refreshListView()), m_pLBrowseList, SLOT(updateGeometries()));
    connect(m_pCloseButton, SIGNAL(clicked()), this, SLOT(onClickCloseButton()));
    connect(m_pLoadButton, SIGNAL(clicked()), this, SLOT(onClickLoadButton()));
    if (!m_bBatch)
        connect(m_pLBrowseList, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(onRightButtonClicked(QPoint)));
    connect(m_pLBrowseList->selectionModel(), SIGNAL(selectionChanged(const QItemSelection&, const QItemSelection&)),
            this, SLOT(onSelectionChanged(const QItemSelection&, const QItemSelection&)));
    connect(m_pLoadAsGroupButton, SIGNAL(clicked()), this, SLOT(onLoadAsGroupButtonClicked()));
    if (m_bBatch) {
        if (QPushButton* pUnmix = findChild<QPushButton*>(QStringLiteral("m_pUnmixButton")))
            connect(pUnmix, SIGNAL(clicked()), this, SLOT(onClickUnmixButton()));
    }
    connect(m_pRemoveButton, SIGNAL(clicked()), this, SLOT(onRemoveButtonClicked()));
    if (CHXSApplication* pApp = getApp()) {
        if (m_bBatch) {
            connect(pApp, SIGNAL(datasetAddedSpum(CHXSDataset*)), this, SLOT(onDatasetAdded(CHXSDataset*)));
            connect(pApp, SIGNAL(datasetRemovedSpum(CHXSDataset*)), this, SLOT(onDatasetRemoved(CHXSDataset*)));
            connect(pApp, SIGNAL(sequenceAddedSpum(CHXSSequenceDataset*)), this,
                    SLOT(onSequenceDatasetAdded(CHXSSequenceDataset*)));
        } else {
            connect(pApp, SIGNAL(datasetAdded(CHXSDataset*)), this, SLOT(onDatasetAdded(CHXSDataset*)));
            connect(pApp, SIGNAL(datasetRemoved(CHXSDataset*)), this, SLOT(onDatasetRemoved(CHXSDataset*)));
            connect(pApp, SIGNAL(sequenceAdded(CHXSSequenceDataset*)), this,
                    SLOT(onSequenceDatasetAdded(CHXSSequenceDataset*)));
        }
    }
    connect(m_pLBrowseList->header(), SIGNAL(sectionClicked(int)), this, SLOT(onColumnClicked(int)));
    connect(m_pPreviewButton, SIGNAL(clicked()), this, SLOT(onPreviewButtonClicked()));
    connect(m_pHorizontalSplitter, SIGNAL(splitterMoved(int, int)), this, SLOT(onSplitterMoved(int, int)));
    connect(m_pThumbnailView, SIGNAL(doubleClicked()), this, SLOT(onClickLoadButton()));
    connect(m_pThumbnailView, SIGNAL(keyPressed(QKeyEvent*)), this, SLOT(onKeyPressed(QKeyEvent*)));
    connect(m_pResizePreviewButton, SIGNAL(clicked()), this, SLOT(onResizePreviewButtonClicked()));
    connect(m_pThumbnailLoader, SIGNAL(loaded(QString)), this, SLOT(onThumbnailLoaded(QString)));
    connect(m_pUserSavedListCB, SIGNAL(textActivated(const QString&)), this,
            SLOT(onUserSavedListComboActivate(const QString&)));
    connect(CHXPreference::getSignalHandler(), SIGNAL(activeUserChanged()), this, SLOT(updateUserPreferenceChange()));

    auto* pStatusRow = new QHBoxLayout();
    pStatusRow->setObjectName(QStringLiteral("hboxLayout4"));
    pStatusRow->setSpacing(6);
    m_pStatusLabel = new QLabel(this);
    m_pStatusLabel->setObjectName(QStringLiteral("m_pStatusLabel"));
    m_pStatusLabel->setWordWrap(false);
    m_pStatusLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pStatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pStatusRow->addWidget(m_pStatusLabel);
    connect(m_pStatusLabel, SIGNAL(customContextMenuRequested(const QPoint&)), this,
            SLOT(onClickStatusLabel(const QPoint&)));
    m_BrowseProgressBar = new QProgressBar(this);
    m_BrowseProgressBar->setObjectName(QStringLiteral("m_BrowseProgressBar"));
    m_BrowseProgressBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_BrowseProgressBar->setMinimumSize(120, 0);
    m_BrowseProgressBar->setMaximumSize(120, 17);
    m_BrowseProgressBar->setMaximum(100);
    m_BrowseProgressBar->setTextVisible(false);
    pStatusRow->addWidget(m_BrowseProgressBar);
    m_pAbort = new QPushButton(QStringLiteral("Abort"), this);
    m_pAbort->setObjectName(QStringLiteral("m_pAbort"));
    m_pAbort->setMaximumSize(70, 18);
    pStatusRow->addWidget(m_pAbort);
    BrowseListView->addLayout(pStatusRow);

    m_pUserSavedListCB->addItem(QStringLiteral("Default"));
    m_pUserSavedListCB->setCurrentIndex(m_pUserSavedListCB->findText(QStringLiteral("Default")));
    connect(m_pAbort, SIGNAL(clicked()), this, SLOT(stopBrowsing()));
    setSizeGripEnabled(true);
    m_oColumnList.clear();
    for (int n = 0; n < browsecolumns::kColumnCount; ++n)
        m_oColumnList << n;
    m_pLBrowseList->header()->setToolTip(
        QStringLiteral("Press SHIFT + click on headers to select columns for multiple-column sorting."));
}

void CHXSBrowseDlgBase::destroy()
{
    // A thread that does not answer within the limit (a folder that hangs) ends on its own.
    if (m_pBrowseManager) {
        if (hxtoolkit::acceptIfEnded(*m_pBrowseManager) || m_pBrowseManager->stopAndRelease(hxtoolkit::kWorkerStopBoundMs))
            delete m_pBrowseManager;
        m_pBrowseManager = nullptr;
    }
    // A scan whose end event will never be handled here.
    m_oScanTurn.stop();
    m_oScanEvents.clear();
    m_pRebuild.reset();
    m_bScanOn = false;
    setCanCloseGuarded(true);
    if (m_pThumbnailLoader) {
        if (hxtoolkit::acceptIfEnded(*m_pThumbnailLoader) || m_pThumbnailLoader->stopAndRelease(hxtoolkit::kWorkerStopBoundMs))
            delete m_pThumbnailLoader;
        m_pThumbnailLoader = nullptr;
    }
    if (m_pLBrowseList)
        m_pLBrowseList->setModel(nullptr);
    delete m_pBrowseListModel;
    m_pBrowseListModel = nullptr;
    if (m_pLBrowseList)
        m_pLBrowseList->setItemDelegate(nullptr);
    delete m_pItemDelegate;
    m_pItemDelegate = nullptr;
}

bool CHXSBrowseDlgBase::isBrowsing() const
{
    return m_bScanOn || (m_pBrowseManager && m_pBrowseManager->isRunning());
}

void CHXSBrowseDlgBase::setCanCloseGuarded(bool bCanClose)
{
    if (bCanClose == !m_bScanGuardTaken)
        return;
    m_bScanGuardTaken = !bCanClose;
    CHXUtilityFns::setCanClose(bCanClose);
    if (bCanClose) {
        hxtoolkit::endWorkingStep(m_nScanStep);
        m_nScanStep = 0;
        CHXUtilityFns::restoreCursor();
    } else {
        m_nScanStep = hxtoolkit::beginWorkingStep(tr("the browse scan"));
        CHXUtilityFns::setCursor(QCursor(Qt::BusyCursor));
    }
}

// ---- Starting a browse ---------------------------------------------------------------------------

QString CHXSBrowseDlgBase::getBrowsePath()
{
    CHXSApplication* pApp = getApp();
    QWidget* pParent = pApp ? static_cast<QWidget*>(pApp->getWorkSpace()) : nullptr;
    const QString strCaption = CHXUtilityFns::getAppName() + QStringLiteral(" Dataset Folder:");
    CHXSSettings* pSettings = CHXPreference::getSettings();
    const QString strStart = pSettings ? pSettings->getBrowsePath() : QString();
    const QString strFolder = s_oFolderChooser ? s_oFolderChooser(pParent, strCaption, strStart)
                                               : QFileDialog::getExistingDirectory(pParent, strCaption, strStart,
                                                                                   QFileDialog::ShowDirsOnly);
    if (m_bBatch && strFolder.isEmpty()) {
        if (pApp)
            pApp->setSpumBatchStatus(false);
        CHXUtilityFns::setSpumBatchStatus(false);
    }
    if (!strFolder.isEmpty() && pSettings)
        pSettings->setBrowsePath(strFolder);
    return strFolder;
}

void CHXSBrowseDlgBase::browseFolder()
{
    const QString strFolder = getBrowsePath();
    if (strFolder.isEmpty())
        return;
    if (!QFileInfo(strFolder).isReadable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_READ_PERMISSION, QString());
        return;
    }
    move(0, 70);
    showNormal();
    m_strBrowsePath = strFolder;
    browse(strFolder);
}

void CHXSBrowseDlgBase::onClickBrowse()
{
    if (isBrowsing())
        return;
    if (m_bBatch && !CHXUtilityFns::getSpumBatchStatus()) {
        CHXUtilityFns::setSpumBatchStatus(true);
        if (CHXSApplication* pApp = getApp())
            pApp->setSpumBatchStatus(true);
    }
    const QString strList = m_pUserSavedListCB->currentText();
    const QString strFolder = getBrowsePath();
    if (strFolder.isEmpty())
        return;
    // The chooser may hand back a folder that cannot be read: say so instead of listing nothing.
    if (!QFileInfo(strFolder).isReadable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_READ_PERMISSION, QString());
        return;
    }
    browse(strFolder);
    m_strBrowsePath = strFolder;
    m_pUserSavedListCB->setCurrentIndex(m_pUserSavedListCB->findText(strList));
    if (strList.toLower() != QLatin1String("default"))
        onUserSavedListComboActivate(strList);
}

ESTATUS CHXSBrowseDlgBase::browse(QString strFolder)
{
    if (isBrowsing())
        return HXS_NO_PROBLEM;
    bool bRetained = false;
    if (!m_bAccumulate)
        bRetained = retainLoadedBrowserEntries();
    bool bBatchMode = false;
    QStringList lstExcitation;
    QStringList lstEmission;
    if (CHXSApplication* pApp = getApp()) {
        bBatchMode = pApp->getSpumBatchStatus();
        if (bBatchMode) {
            lstExcitation = pApp->getExcitationFilter();
            lstEmission = pApp->getEmissionFilter();
        }
    }
    m_pBrowseManager->setBrowseData(strFolder, m_bAccumulate, bBatchMode, lstExcitation, lstEmission);
    if (bRetained)
        m_bAccumulate = false;
    // Wait for the thread and for its end to be handled in a local loop: the browse events and
    // the user's actions (Abort among them) are handled meanwhile, and the loop ends once both
    // are done, so that the scan's end (which applies the stored column list) is always in before
    // the caller goes on; the Browse button then puts the user's list back.
    // The program does not end for as long as this waits, while the scan's thread works and while
    // a box asked in the wait's turns keeps it on the stack; data windows are held only from the
    // scan's first event to its last, so a reload answered once the scan has ended is carried out.
    const hxtoolkit::QuitBlock oWaiting;
    QEventLoop oLoop;
    QEventLoop* pOuterWait = m_pScanWait;
    m_pScanWait = &oLoop;
    m_bScanOn = true;
    connect(m_pBrowseManager, &QThread::finished, &oLoop, [this] { endScanWaitIfDone(); });
    m_pBrowseManager->start(QThread::InheritPriority);
    if (isBrowsing())
        oLoop.exec();
    m_pScanWait = pOuterWait;
    hxtoolkit::acceptIfEnded(*m_pBrowseManager);
    for (int n = 0; n < m_oColumnList.size(); ++n)
        m_pLBrowseList->resizeColumnToContents(n);
    return HXS_NO_PROBLEM;
}

bool CHXSBrowseDlgBase::retainLoadedBrowserEntries()
{
    bool bRetained = false;
    QList<CPLBrowseInfo*> lstDropped;
    QStandardItem* pRoot = m_pBrowseListModel->invisibleRootItem();
    for (int nRow = 0; nRow < pRoot->rowCount(); ++nRow) {
        auto* pFirst = static_cast<CHXSBrowseTreeItem*>(pRoot->child(nRow, 0));
        if (!pFirst || !pFirst->getBrowseInfo())
            continue;
        const QString strPath = pFirst->getBrowseInfo()->getDatasetPath();
        const bool bLoaded = isBrowseListItemAlreadyLoaded(pFirst);
        if (!pFirst->hasChildren()) {
            if (bLoaded) {
                m_bAccumulate = true;
                bRetained = true;
                m_oRetainedPathList << strPath;
            } else {
                lstDropped << pFirst->getBrowseInfo();
            }
            continue;
        }
        if (bLoaded || anyChildLoaded(pFirst)) {
            m_bAccumulate = true;
            bRetained = true;
            if (bLoaded)
                m_oRetainedPathList << strPath;
            for (int nChild = 0; nChild < pFirst->rowCount(); ++nChild) {
                auto* pChild = static_cast<CHXSBrowseTreeItem*>(pFirst->child(nChild, 0));
                if (pChild && pChild->getBrowseInfo() && isBrowseListItemAlreadyLoaded(pChild))
                    m_oRetainedPathList << pChild->getBrowseInfo()->getDatasetPath();
            }
        } else {
            lstDropped << pFirst->getBrowseInfo();
        }
    }
    // Take the rows of dropped entries out before the entries are freed: removing a row moves the
    // selection, and the selection handler reads the rows that are still there.
    for (int nRow = pRoot->rowCount() - 1; nRow >= 0; --nRow) {
        auto* pFirst = static_cast<CHXSBrowseTreeItem*>(pRoot->child(nRow, 0));
        if (pFirst
            && (lstDropped.contains(pFirst->getBrowseInfo()) || !m_pBrowseManager->isListed(pFirst->getBrowseInfo())))
            pRoot->removeRow(nRow);
    }
    for (CPLBrowseInfo* pInfo : lstDropped)
        removeEntry(pInfo);
    return bRetained;
}

ESTATUS CHXSBrowseDlgBase::removeEntry(CPLBrowseInfo* pInfo, int nRemoved)
{
    return m_pBrowseManager->removeBrowseDataSet(pInfo, nRemoved);
}

void CHXSBrowseDlgBase::stopBrowsing()
{
    if (m_pBrowseManager)
        m_pBrowseManager->requestStop();
}

// ---- Browse events -------------------------------------------------------------------------------

namespace {

/// How long the scan's end waits for a command that walks the rows with events served in between.
constexpr int kRowLoopRetryMs = 20;

/// The dialog's own event that begins the next turn of the scan's events.
QEvent::Type scanTurnEventType()
{
    static const auto eType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return eType;
}

} // namespace

void CHXSBrowseDlgBase::customEvent(QEvent* pEvent)
{
    const int nType = int(pEvent->type());
    if (pEvent->type() == scanTurnEventType()) {
        onScanTurn();
        return;
    }
    if (nType < BROWSE_START_EVENT || nType > BROWSE_END_EVENT) {
        QDialog::customEvent(pEvent);
        return;
    }
    ScanEvent oEvent;
    oEvent.nType = nType;
    if (nType == BROWSE_PROGRESS_EVENT)
        static_cast<CHXSBrowseProgressEvent*>(pEvent)->getProgressStatus(&oEvent.strText, nullptr, nullptr);
    else if (nType == BROWSE_ONE_FILE_EVENT)
        oEvent.pInfo = static_cast<CHXSBrowseOneFileCompltdEvent*>(pEvent)->getBrowseInfo();
    else if (nType == BROWSE_END_EVENT)
        oEvent.strText = static_cast<CHXSBrowseEndEvent*>(pEvent)->getEndMessage();
    // The scan is on from its first event, however it came.
    if (nType == BROWSE_START_EVENT)
        m_bScanOn = true;
    m_oScanEvents.push_back(oEvent);
    serveScanEvents();
}

bool CHXSBrowseDlgBase::sliceLeft()
{
    if (!m_bSliceOpen) {
        m_bSliceOpen = true;
        m_nSliceSpentNs = 0;
        // The turn that follows closes the slice.
        askForTurn();
    }
    return m_nSliceSpentNs < kScanSliceNs;
}

void CHXSBrowseDlgBase::askForTurn()
{
    if (!m_oScanTurn.isActive() && !m_bTurnPosted)
        m_oScanTurn.start();
}

void CHXSBrowseDlgBase::postTurn()
{
    // The timer of no delay fires once the events posted meanwhile (the thread's) have been
    // handed over, and holds back no other timer of the program, as an event posted again and
    // again would. The event it posts comes in the next turn, after the user's input that came
    // before the timer fired (Qt serves the window system's input after its timers), and after
    // the paint of what the last slice changed (posted before it, with the same low priority).
    m_bTurnPosted = true;
    QCoreApplication::postEvent(this, new QEvent(scanTurnEventType()), Qt::LowEventPriority);
}

void CHXSBrowseDlgBase::onScanTurn()
{
    m_bTurnPosted = false;
    // A turn of an event loop that a handler of the scan's events runs (one that serves events)
    // is part of that handler's slice: the handler asks for the next turn when it is done.
    if (m_bServingScanEvents)
        return;
    // A new turn of the event loop: the user's input came in between.
    m_bSliceOpen = false;
    serveScanEvents();
}

void CHXSBrowseDlgBase::serveInputBeforeRowsMove()
{
    // Qt serves the window system's input after the posted events and the timers of a turn, and
    // its X connection looks at the input it holds again only when the event loop is woken: a
    // click given on the rows shown is served now, on those rows, not on the rows put in their
    // place.
    if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance())
        pDispatcher->wakeUp();
    hxtoolkit::processEvents();
}

void CHXSBrowseDlgBase::serveScanEvents()
{
    // Events that come while one is being handled (its handler serves events) wait for it.
    if (m_bServingScanEvents)
        return;
    m_bServingScanEvents = true;
    while (!m_oScanEvents.empty()) {
        const ScanEvent oEvent = m_oScanEvents.front();
        if (oEvent.nType == BROWSE_START_EVENT || oEvent.nType == BROWSE_PROGRESS_EVENT) {
            // Cheap: taken whatever the slice.
            m_oScanEvents.pop_front();
            handleScanEvent(oEvent);
            continue;
        }
        if (!sliceLeft())
            break;
        if (oEvent.nType == BROWSE_END_EVENT) {
            // A command that walks the selected rows, serving events between them, holds them by
            // index: the list is rebuilt once it has ended.
            if (m_bRowLoopRunning) {
                if (!m_bRetryAsked) {
                    m_bRetryAsked = true;
                    QTimer::singleShot(kRowLoopRetryMs, this, [this] {
                        m_bRetryAsked = false;
                        askForTurn();
                    });
                }
                break;
            }
            QElapsedTimer oClock;
            oClock.start();
            // The steps that move the rows shown (the rebuilt list put in, its sort) first serve
            // what the user gave while the rows stood as shown.
            const bool bFilling = m_eEndStep == EndStep::Filling;
            if ((bFilling || m_eEndStep == EndStep::Finishing) && m_pBrowseListModel->rowCount() > 0)
                serveInputBeforeRowsMove();
            const bool bDone = handleScanEnd();
            m_nSliceSpentNs += oClock.nsecsElapsed();
            // The rebuilt rows are painted before anything moves them again: the user clicks
            // what was painted.
            if (bFilling)
                m_nSliceSpentNs = kScanSliceNs;
            if (!bDone)
                continue;
            m_oScanEvents.pop_front();
            m_bServingScanEvents = false;
            endScanWaitIfDone();
            serveScanEvents();
            return;
        }
        m_oScanEvents.pop_front();
        QElapsedTimer oClock;
        oClock.start();
        handleScanEvent(oEvent);
        m_nSliceSpentNs += oClock.nsecsElapsed();
    }
    m_bServingScanEvents = false;
    if (!m_oScanEvents.empty() && !m_bRetryAsked)
        askForTurn();
}

void CHXSBrowseDlgBase::endScanWaitIfDone()
{
    if (m_pScanWait && !isBrowsing())
        m_pScanWait->quit();
}

void CHXSBrowseDlgBase::handleScanEvent(const ScanEvent& oEvent)
{
    switch (oEvent.nType) {
    case BROWSE_START_EVENT:
        if (!m_bAccumulate) {
            m_pItemDelegate->clearCustomColorIndexList();
            m_pBrowseListModel->clear();
            m_pThumbnailLoader->destroy(m_oRetainedPathList);
            m_oRetainedPathList.clear();
            m_pThumbnailView->showMessage(QStringLiteral(" "));
            m_pThumbnailLoader->emitFirstThumb();
        }
        for (QWidget* pWidget : {static_cast<QWidget*>(m_pBrowseButton), static_cast<QWidget*>(m_pAccumulateCheckBox),
                                 static_cast<QWidget*>(m_pLabelCombo), static_cast<QWidget*>(m_pResizePreviewButton),
                                 static_cast<QWidget*>(m_pRemoveButton), static_cast<QWidget*>(m_pConfigureButton),
                                 static_cast<QWidget*>(m_pUserSavedListCB)})
            pWidget->setEnabled(false);
        setCanCloseGuarded(false);
        m_BrowseProgressBar->show();
        m_iStep = 0;
        m_pAbort->show();
        m_pLBrowseList->setSortingEnabled(false);
        break;
    case BROWSE_PROGRESS_EVENT: {
        QString strFolder = oEvent.strText;
        shortenFolderNameForDisplay(strFolder);
        m_pStatusLabel->setText(QStringLiteral("Searching ") + strFolder + QStringLiteral("..."));
        if (m_iStep > 100)
            m_iStep = 0;
        m_BrowseProgressBar->setValue(m_iStep);
        ++m_iStep;
        break;
    }
    case BROWSE_ONE_FILE_EVENT: {
        CPLBrowseInfo* pInfo = oEvent.pInfo;
        // The entry may have been dropped since the event was posted (a Remove of a retained row).
        if (!pInfo || !m_pBrowseManager->isListed(pInfo))
            break;
        const QString strName = m_pLabelCombo->currentText();
        auto setHeaders = [this](QStringList lstHeaders) {
            for (QString& strHeader : lstHeaders)
                strHeader = strHeader.trimmed();
            if (!lstHeaders.isEmpty())
                lstHeaders[0] += QString(28, QLatin1Char(' '));
            m_pBrowseListModel->setHorizontalHeaderLabels(lstHeaders);
        };
        if (strName == QLatin1String("All") || strName.isEmpty()) {
            if (m_pBrowseListModel->columnCount() == 0) {
                QStringList lstHeaders;
                m_pBrowseManager->getDisplayData(&lstHeaders);
                setHeaders(lstHeaders);
            }
            addToBrowseList(pInfo, true);
        } else {
            unsigned nIndex = 0;
            if (m_pBrowseManager->getLabelDataSetIndex(strName, &nIndex) != HXS_NO_PROBLEM)
                break;
            m_pBrowseManager->setActiveDataSet(nIndex);
            if (m_pBrowseListModel->columnCount() == 0) {
                QStringList lstHeaders;
                m_pBrowseManager->getDisplayData(nIndex, &lstHeaders);
                setHeaders(lstHeaders);
            }
            addToBrowseList(pInfo, false);
        }
        break;
    }
    default:
        break;
    }
}

bool CHXSBrowseDlgBase::handleScanEnd()
{
    switch (m_eEndStep) {
    case EndStep::Begin:
        updateComboBox();
        if (m_pLabelCombo->count() > 0) {
            if (beginRebuild()) {
                m_eEndStep = EndStep::MakingRows;
                return false;
            }
            // No label set of the shown name: the list ends empty.
            m_pItemDelegate->clearCustomColorIndexList();
            m_pBrowseListModel->clear();
        } else if (!m_bAccumulate) {
            m_pBrowseListModel->clear();
        }
        m_eEndStep = EndStep::Finishing;
        return false;
    case EndStep::MakingRows:
        if (makeRebuiltRows(RebuildKind::ScanEnd))
            m_eEndStep = EndStep::Sweeping;
        return false;
    case EndStep::Sweeping:
        sweepRebuiltRows();
        m_eEndStep = EndStep::Filling;
        return false;
    case EndStep::Filling:
        fillRebuiltList(RebuildKind::ScanEnd);
        m_eEndStep = EndStep::Finishing;
        return false;
    case EndStep::Finishing:
        break;
    }
    m_eEndStep = EndStep::Begin;
    if (m_pRebuild) {
        // The rest of the rebuild: the columns sized to what the rows show.
        m_pRebuild.reset();
        repaintColumns();
    }
    m_BrowseProgressBar->setValue(100);
    setCanCloseGuarded(true);
    m_BrowseProgressBar->hide();
    m_pAbort->hide();
    m_pBrowseButton->setEnabled(true);
    m_pAccumulateCheckBox->setEnabled(true);
    m_pLabelCombo->setEnabled(true);
    m_pConfigureButton->setEnabled(true);
    m_pStatusLabel->setText(QString());
    m_pUserSavedListCB->setEnabled(true);
    m_pResizePreviewButton->setEnabled(true);
    m_pLBrowseList->setSortingEnabled(true);
    m_pBrowseListModel->sort(qMax(0, m_pLBrowseList->header()->sortIndicatorSection()), Qt::AscendingOrder);
    m_pRemoveButton->setEnabled(true);
    // The scan is over once its rows are final: a second scan may begin.
    m_bScanOn = false;
    updateUserSavedListFromPrefernce();
    highlightLoadedDatasets();
    return true;
}

void CHXSBrowseDlgBase::updateComboBox()
{
    const QString strCurrent = m_pLabelCombo->currentText();
    const unsigned nCount = m_pBrowseManager->getDataSetCount();
    if (nCount > 0) {
        m_pLabelCombo->clear();
        m_pLabelCombo->addItem(QStringLiteral("All"));
        for (unsigned n = 0; n < nCount; ++n) {
            QString strName;
            if (CPLLabelDataSet* pSet = m_pBrowseManager->getLabelDataSet(n))
                pSet->getLabelName(&strName);
            m_pLabelCombo->addItem(strName);
        }
    }
    const int nFound = strCurrent.isEmpty() ? -1 : m_pLabelCombo->findText(strCurrent);
    m_pLabelCombo->setCurrentIndex(nFound >= 0 ? nFound : 0);
}

void CHXSBrowseDlgBase::selChangeLabelSetComboBox(int)
{
    if (isBrowsing() || rebuildWaitsForTheWalk(kLabelSetChosen))
        return;
    updateBrowseListBox();
    const QString strList = m_pUserSavedListCB->currentText();
    if (strList.toLower() != QLatin1String("default"))
        onUserSavedListComboActivate(strList);
    highlightLoadedDatasets();
}

int CHXSBrowseDlgBase::getLabelSetIndex()
{
    unsigned nIndex = 0;
    if (m_pBrowseManager->getLabelDataSetIndex(m_pLabelCombo->currentText(), &nIndex) != HXS_NO_PROBLEM)
        return -1;
    return int(nIndex);
}

// ---- Dialog events -------------------------------------------------------------------------------

bool CHXSBrowseDlgBase::event(QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::KeyPress: {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Shift) {
            m_pBrowseListModel->setEnableMultiSort(true);
            pEvent->ignore();
            return true;
        }
        m_pBrowseListModel->setEnableMultiSort(false);
        if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) && m_pLoadButton->isEnabled()) {
            onClickLoadButton();
            pEvent->ignore();
            return true;
        }
        if (pKey->key() == Qt::Key_Escape) {
            pEvent->ignore();
            return true;
        }
        return QDialog::event(pEvent);
    }
    case QEvent::KeyRelease:
        m_pBrowseListModel->setEnableMultiSort(false);
        pEvent->ignore();
        return true;
    case QEvent::Close: {
        if (refusesClose()) {
            logRefusal(tr("Close"), tr("the browse scan"));
            pEvent->ignore();
            return true;
        }
        if (m_pThumbnailLoader->isRunning())
            m_pThumbnailLoader->stop();
        m_pThumbnailView->showMessage(QStringLiteral(" "));
        m_pThumbnailLoader->destroy(QStringList());
        if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser()) {
            CPLSection* pSection = browsecolumns::savedListSection(pUser);
            if (pSection)
                pSection->addKeyValue(QStringLiteral("User Saved Name"), m_pUserSavedListCB->currentText());
        }
        CHXSApplication* pApp = getApp();
        if (pApp && pApp->getWorkSpace() && pApp->getWorkSpace()->count(false) < 1 && pApp->getMainMenu())
            pApp->getMainMenu()->enableMenuItemCopy(false);
        return QDialog::event(pEvent);
    }
    case QEvent::WindowStateChange:
        setSizeGripEnabled(!isMaximized());
        return QDialog::event(pEvent);
    default:
        return QDialog::event(pEvent);
    }
}
