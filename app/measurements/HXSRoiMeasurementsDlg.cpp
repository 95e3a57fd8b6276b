// The ROI Measurements window's frame: construction, connections, tabs, window events and the
// unit hand-over from the application.

#include "measurements/HXSRoiMeasurementsDlg.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementListFiles.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "platform/HXSWindowKeys.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

/// Kind of a kinetic ROI measurement run as a long process.
constexpr int kKineticMeasurementKind = 8192;

} // namespace

// storeMeasurementType and closeEvent compare the chooser's text with these two exactly, case
// included. A chooser entry spelled differently would be written to the user's list file as a real
// measurement type.
const QString CHXSROIMeasurementsDlg::kNone = QStringLiteral("_none_");
const QString CHXSROIMeasurementsDlg::kCustomized = QStringLiteral("Customized (Unsaved)");

// The connections are made between setupUi, which creates the widgets, and init, which changes
// them. Signals raised while init runs therefore already reach the slots. The members those slots
// read rely on the null and false defaults in the class declaration until init has set them.
CHXSROIMeasurementsDlg::CHXSROIMeasurementsDlg(QWidget* pParent, const char* pszName, Qt::WindowFlags flags)
    : QMainWindow(pParent, flags)
{
    statusBar();
    m_pSizeGrip = nullptr;
    setupUi(this);
    createSizeGrip();
    m_pTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    m_pCopyAction = nullptr;
    m_pSelectAllAction = nullptr;
    languageChange();
    // expandedTo takes the larger value in each direction: with a minimum hint of 700 x 180 the
    // window starts at 700 x 215.
    resize(QSize(612, 215).expandedTo(minimumSizeHint()));

    connect(m_pExportBtn, SIGNAL(clicked()), this, SLOT(onClickExportBtn()));
    connect(m_pConfigBtn, SIGNAL(clicked()), this, SLOT(onClickConfigBtn()));
    connect(m_pRefresh, SIGNAL(clicked()), this, SLOT(onRefreshMeasurements()));
    connect(m_pRefreshGrid, SIGNAL(clicked()), this, SLOT(onRefreshMeasurements()));
    // textActivated and activated report a user's pick, not a setCurrentIndex made by code. Code
    // that changes one of these choosers has to call the slot itself, as setMeasurementWndUnit
    // does for the type chooser and onTabChanged for the grid's column chooser.
    connect(m_pROIDimensionsCB, SIGNAL(textActivated(const QString&)), this, SLOT(onROIDimensionComboActivate(const QString&)));
    connect(m_pClickAttributesCB, SIGNAL(textActivated(const QString&)), this,
            SLOT(onClickAttributesComboActivate(const QString&)));
    connect(m_pMeasurementsTypesCB, SIGNAL(textActivated(const QString&)), this,
            SLOT(onMeasurmentsTypesComboActivate(const QString&)));
    connect(m_pCloseBtn, SIGNAL(clicked()), this, SLOT(close()));
    connect(m_pCopySelBtn, SIGNAL(clicked()), this, SLOT(onClickCopySelected()));
    // Ctrl+C copies the selected rows while this window is active; elsewhere it is the menu's Copy.
    m_pCopySelBtn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    CHXSOwnKeysFilter::install(this);
    connect(m_pCopyAllBtn, SIGNAL(clicked()), this, SLOT(onClickCopyAll()));
    connect(m_pGridTable, SIGNAL(itemSelectionChanged()), this, SLOT(onClickTable()));
    connect(m_pClickNoCB, SIGNAL(activated(int)), this, SLOT(onClickNoCBChanged(int)));
    connect(m_pColumnCB, SIGNAL(textActivated(const QString&)), this, SLOT(onColumnCBChanged(const QString&)));
    connect(m_pGridROINameCB, SIGNAL(activated(int)), this, SLOT(onGridROINameCBChanged(int)));
    connect(m_pMeasureKinFrameComboBox, SIGNAL(activated(int)), this, SLOT(onKineticFrameCBChanged(int)));
    connect(m_pKineticClickNoCB, SIGNAL(activated(int)), this, SLOT(onKineticClickNoCBChanged(int)));
    connect(m_pKineticROINameCB, SIGNAL(textActivated(const QString&)), this, SLOT(onKineticROINameCBChanged(const QString&)));
    connect(m_pRefreshKineticDisplay, SIGNAL(clicked()), this, SLOT(onRefreshKineticMeasurementsClicked()));
    connect(m_pTabWidget, SIGNAL(currentChanged(int)), this, SLOT(onTabChanged(int)));
    connect(m_pTreeWidget, SIGNAL(itemClicked(QTreeWidgetItem*, int)), this, SLOT(onTreeItemClicked(QTreeWidgetItem*, int)));
    connect(m_pPlotROIButton, SIGNAL(clicked()), this, SLOT(onPlotROIButtonClicked()));
    connect(m_pPlotMeasurementsTypesCB, SIGNAL(textActivated(const QString&)), this,
            SLOT(onPlotMeasurmentsTypesComboActivate(const QString&)));
    connect(m_pCopyButton, SIGNAL(clicked()), this, SLOT(onCopyROIPlotData()));
    connect(m_pExportGraphicsButton, SIGNAL(clicked()), this, SLOT(onExportGraphicsROIPlotData()));
    connect(m_pPlotMeasurementsTypesCB_2, SIGNAL(textActivated(const QString&)), this,
            SLOT(onPlotMeasDataTabROIMeasComboActivate(const QString&)));
    connect(m_pPlotROIButton_2, SIGNAL(clicked()), this, SLOT(onPlotMeasROIButtonClicked()));
    // Any change of these three choosers (also by code) plots again, with the chosen item's text.
    connect(m_pKineticROIMeasurementCombo_2, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int n) { onVexaPlotMeasTabXAxisComboIndexChange(m_pKineticROIMeasurementCombo_2->itemText(n)); });
    // This chooser is connected twice. When the user picks a different entry, this lambda runs
    // first and the textActivated slot above follows; picking the entry already shown raises
    // textActivated alone.
    connect(m_pPlotMeasurementsTypesCB_2, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int n) { onVexaPlotMeasTabMeasTypeComboIndexChange(m_pPlotMeasurementsTypesCB_2->itemText(n)); });
    connect(m_pKineticROIMeasurementCombo_3, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int n) { onVexaPlotMeasTabROIMeasComboIndexChange(m_pKineticROIMeasurementCombo_3->itemText(n)); });
    connect(CHXPreference::getSignalHandler(), SIGNAL(activeUserChanged()), this, SLOT(onActiveUserChanged()));
    connect(m_pRefresh3DROI, SIGNAL(clicked()), this, SLOT(onClickRefresh3DROIMeasurements()));
    connect(m_p3DROIDataTypesCB, SIGNAL(currentIndexChanged(const QString&)), this,
            SLOT(on3DROIDataTypesCBChanged(const QString&)));
    connect(m_p3DROIMeasurementsTypesCB, SIGNAL(textActivated(const QString&)), this,
            SLOT(on3DROIMeasurementTypesCBChanged(const QString&)));

    // A virtual call made during construction runs this class's version, so an override of init in
    // a derived class is not reached from here. The same holds for destroy in the destructor.
    init();
}

CHXSROIMeasurementsDlg::~CHXSROIMeasurementsDlg()
{
    destroy();
}

void CHXSROIMeasurementsDlg::init()
{
    setFont(getMACDefaultFont());
    m_pGenConfigPalette = nullptr;
    m_p3DConfigDialog = nullptr;
    m_pRoiMeasurementManager = nullptr;
    m_p3DROIMeasurementManager = nullptr;

    m_pROIMeasTW->setColumnWidth(0, 150);
    m_pKineticROIMeasTW->setColumnWidth(0, 80);
    for (QTableWidget* pTable : {static_cast<QTableWidget*>(m_pROIMeasTW), static_cast<QTableWidget*>(m_pKineticROIMeasTW)}) {
        QHeaderView* pHeader = pTable->horizontalHeader();
        pHeader->setSectionsMovable(true);
        pHeader->setSortIndicator(0, Qt::AscendingOrder);
        pHeader->setSortIndicatorShown(false);
        pHeader->setSectionResizeMode(QHeaderView::Interactive);
        pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_p3DROIMeasTW->horizontalHeader()->setSectionsMovable(true);
    m_p3DROIMeasTW->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    m_p3DROIMeasTW->horizontalHeader()->setSortIndicatorShown(false);

    statusBar()->hide();
    m_pTreeWidget->header()->hide();
    m_pTreeWidget->setSelectionMode(QAbstractItemView::MultiSelection);

    // The actions have to exist before setupContextMenu, which adds the pointers to the tables as
    // they are.
    createActions();
    setupContextMenu();

    // The index is looked up afresh for each page because a removal shifts those behind it: with
    // pages at 1 and 2, removing the first moves the second to 1. removeTab does not delete the
    // page, so the same widget can be inserted again later. currentChanged is already connected,
    // so this loop can run onTabChanged while both plot pointers are still null.
    for (QWidget* pPage : {m_pGridROIMeas, m_pKineticROIMeas, m_pKineticROIPlotData, m_p3DROIMeasTab, m_pPlotMeasurement}) {
        const int nIndex = m_pTabWidget->indexOf(pPage);
        if (nIndex >= 0)
            m_pTabWidget->removeTab(nIndex);
    }
    m_pTabWidget->setCurrentWidget(m_pStandardROIMeas);
    m_pWidgetStack->setCurrentWidget(m_pStandardROIMeasPage);

    m_bUserListActive = false;
    m_bRefreshing = false;
    m_bPlotMeasuring = false;
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    // Adding the plot to a layout installed on the frame makes the frame its Qt parent. The frame
    // deletes the plot, so destroy leaves both plots alone.
    m_pKineticPlot = new CHXSXYPlot(m_pROIPlotDataFrame, "Plot Kinetic ROI Measurements");
    auto* pKineticLayout = new QVBoxLayout(m_pROIPlotDataFrame);
    pKineticLayout->addWidget(m_pKineticPlot, 1);
    m_pVexaPlot = new CHXSXYPlot(m_pROIPlotDataFrame_2, "Plot QRT-2 Measurement Data");
    auto* pVexaLayout = new QVBoxLayout(m_pROIPlotDataFrame_2);
    pVexaLayout->addWidget(m_pVexaPlot, 1);

    m_dVexaStartTime = 0.0;
}

// Deleting the two actions also takes them off the tables they were added to. Setting them to null
// makes a second call harmless, since deleting null does nothing. The manager is merely forgotten,
// as this window does not own it, and the two 3D actions go with the window, their parent.
void CHXSROIMeasurementsDlg::destroy()
{
    m_pRoiMeasurementManager = nullptr;
    delete m_pCopyAction;
    m_pCopyAction = nullptr;
    delete m_pSelectAllAction;
    m_pSelectAllAction = nullptr;
}

void CHXSROIMeasurementsDlg::createActions()
{
    // The part after the tab character is shown in the menu's shortcut column but binds no key.
    // Ctrl+C itself is set on m_pCopySelBtn in the constructor.
    m_pCopyAction = new QAction(tr("Copy\tCtrl+C"), this);
    m_pSelectAllAction = new QAction(tr("Select All"), this);
    m_p3DROICopyAction = new QAction(tr("Copy\tCtrl+C"), this);
    m_p3DROISelectAllAction = new QAction(tr("Select All"), this);
    m_pSelectAllAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_A));
    // With the widget context, Ctrl+A works while a table holding this action has the focus, so it
    // does not take the key from other widgets in the window.
    m_pSelectAllAction->setShortcutContext(Qt::WidgetShortcut);
    m_p3DROISelectAllAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_A));
    connect(m_pCopyAction, SIGNAL(triggered()), this, SLOT(onClickCopySelected()));
    connect(m_pSelectAllAction, SIGNAL(triggered()), this, SLOT(onClickCopyAll()));
    connect(m_p3DROICopyAction, SIGNAL(triggered()), this, SLOT(on3DROIMenuCopySelectedClicked()));
    connect(m_p3DROISelectAllAction, SIGNAL(triggered()), this, SLOT(on3DROIMenuSelectAllClicked()));
}

void CHXSROIMeasurementsDlg::setupContextMenu()
{
    // The three tables share the same two action objects, and triggered does not tell which table
    // the menu was opened on.
    for (QTableWidget* pTable : {static_cast<QTableWidget*>(m_pROIMeasTW), static_cast<QTableWidget*>(m_pKineticROIMeasTW),
                                 static_cast<QTableWidget*>(m_pVexaROIMeasTW)}) {
        pTable->addAction(m_pCopyAction);
        pTable->addAction(m_pSelectAllAction);
    }
    m_p3DROIMeasTW->addAction(m_p3DROICopyAction);
    m_p3DROIMeasTW->addAction(m_p3DROISelectAllAction);
    m_p3DROIMeasTW->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CHXSROIMeasurementsDlg::languageChange()
{
    retranslateUi(this);
}

void CHXSROIMeasurementsDlg::createSizeGrip()
{
    if (!m_pSizeGrip)
        m_pSizeGrip = new QSizeGrip(this);
    // The corner position is provisional: resizeEvent moves the grip to the bottom right once the
    // window gets its size.
    m_pSizeGrip->setGeometry(0, 0, 12, 12);
}

void CHXSROIMeasurementsDlg::setRoiMeasurementManager(CRoiMeasurementManager* pManager)
{
    m_pRoiMeasurementManager = pManager;
}

void CHXSROIMeasurementsDlg::set3DROIMeasurementManager(C3DROIMeasurementManager* pManager)
{
    m_p3DROIMeasurementManager = pManager;
}

int CHXSROIMeasurementsDlg::get3DROIDataType() const
{
    // The chooser's index is itself the answer, so its entries must stay in the order volumetric
    // data, then source voxels.
    return m_p3DROIDataTypesCB->count() > 0 ? m_p3DROIDataTypesCB->currentIndex() : -1;
}

bool CHXSROIMeasurementsDlg::userListColumn(int nId) const
{
    // The range check comes first so that an id from outside cannot read past the flags.
    // m_iUserListColumn has 200 entries, so kMeasCatalogueRows must not grow beyond that without
    // enlarging the array.
    return nId >= 0 && nId < kMeasCatalogueRows && m_iUserListColumn[nId] == 1;
}

QWidget* CHXSROIMeasurementsDlg::currentTabPage() const
{
    return m_pTabWidget->currentWidget();
}

bool CHXSROIMeasurementsDlg::isTabPresent(QWidget* pPage) const
{
    return m_pTabWidget->indexOf(pPage) != -1;
}

void CHXSROIMeasurementsDlg::hideIfNoDatasetLoaded()
{
    // Hiding raises hideEvent but not closeEvent: the measurement type is stored, while column
    // widths and a running plot measurement are left as they are.
    if (!anyDatasetLoaded())
        hide();
}

void CHXSROIMeasurementsDlg::onClickMeasurementInfoLV()
{
    // updateMeasurementInfo refills the information list after a tab change; a click on it needs nothing.
}

void CHXSROIMeasurementsDlg::onClickTable()
{
    // A new selection in the grid needs no action of its own.
}

// Columns are rebuilt first, because the page branches below fill their tables against the current
// column selection. The column choice is read after that rebuild, and a chooser with fewer than
// two entries counts as having no choice.
void CHXSROIMeasurementsDlg::onTabChanged(int)
{
    addColumnsAccordingtoClickAttributesSettings(m_pClickAttributesCB->currentText());
    loadMeasurementColumns();
    const QString strColumn = m_pColumnCB->count() > 1 ? m_pColumnCB->currentText() : QString();
    QWidget* pPage = currentTabPage();
    auto selectColumn = [&] {
        if (!strColumn.isEmpty())
            m_pColumnCB->setCurrentIndex(m_pColumnCB->findText(strColumn, Qt::MatchExactly | Qt::MatchCaseSensitive));
    };
    // The tab widget and the widget stack are separate, and nothing but code like this keeps them
    // on matching pages. A new tab needs a branch here, or the stack goes on showing the previous
    // tab's page.
    if (pPage == m_pKineticROIMeas) {
        m_pWidgetStack->setCurrentWidget(m_pKineticROIMeasPage);
        selectColumn();
        loadKineticMeasurementInfo();
    } else if (pPage == m_pVexaROIMeas) {
        m_pWidgetStack->setCurrentWidget(m_pVexaMeasPage);
        loadVexaMeasurementInfo();
    } else if (pPage == m_pGridROIMeas) {
        m_pWidgetStack->setCurrentWidget(m_pGridROIMeasPage);
        if (!strColumn.isEmpty()) {
            selectColumn();
            onColumnCBChanged(strColumn);
        }
    } else if (pPage == m_pStandardROIMeas) {
        m_pWidgetStack->setCurrentWidget(m_pStandardROIMeasPage);
        selectColumn();
        loadMeasurementInfo(m_pROIMeasTW);
    } else if (pPage == m_p3DROIMeasTab) {
        m_pWidgetStack->setCurrentWidget(m_p3DROIMeasPage);
        load3DROIMeasurements(false);
    }

    if (pPage == m_pKineticROIPlotData || pPage == m_pPlotMeasurement) {
        // The plot's "ROI Measurement:" chooser and ROI list follow the plot's unit.
        if (pPage == m_pKineticROIPlotData)
            onPlotMeasurmentsTypesComboActivate(QString());
        else
            onPlotMeasDataTabROIMeasComboActivate(QString());
        m_pWidgetStack->setCurrentWidget(pPage == m_pKineticROIPlotData ? m_pKineticROIPlotPage : m_pPlotMeasurementPage);
        m_pCustomizeSelectionGroupBox->hide();
        m_pCopyGroup->hide();
        m_pRefresh->setEnabled(false);
        m_pConfigBtn->setEnabled(false);
        m_pExportBtn->setEnabled(false);
    } else if (pPage == m_p3DROIMeasTab) {
        m_pCustomizeSelectionGroupBox->hide();
        m_pCopyGroup->show();
        m_pConfigBtn->setEnabled(true);
        m_pExportBtn->setEnabled(true);
    } else {
        m_pCustomizeSelectionGroupBox->show();
        m_pCopyGroup->show();
        m_pRefresh->setEnabled(true);
        m_pConfigBtn->setEnabled(true);
        m_pExportBtn->setEnabled(true);
    }

    onClickMeasurementInfoLV();
    // A hidden window skips the costly reload, which covers the tab changes made while init sets
    // up the tabs.
    if (isVisible())
        updateMeasurementInfo();
}

// Leaves an empty 2D, kinetic or grid tab for one of the other two that has rows, preferring 2D,
// then kinetic, then grid. From an empty grid tab with 0 rows in the 2D table and 4 in the kinetic
// one, it goes to the kinetic tab. If neither has rows, or another tab is current, nothing moves.
void CHXSROIMeasurementsDlg::displayAppropriateTab()
{
    struct Candidate {
        QWidget* pTab;
        QWidget* pPage;
        QTableWidget* pTable;
    };
    const Candidate standard {m_pStandardROIMeas, m_pStandardROIMeasPage, m_pROIMeasTW};
    const Candidate kinetic {m_pKineticROIMeas, m_pKineticROIMeasPage, m_pKineticROIMeasTW};
    const Candidate grid {m_pGridROIMeas, m_pGridROIMeasPage, m_pGridTable};
    // Presence is tested as well as rows, because a table can keep its rows after its tab has been
    // taken out.
    auto hasRows = [this](const Candidate& c) { return isTabPresent(c.pTab) && c.pTable->rowCount() > 0; };
    auto pick = [this, &hasRows](const Candidate& first, const Candidate& second) {
        for (const Candidate* c : {&first, &second}) {
            if (hasRows(*c)) {
                // This raises currentChanged, so onTabChanged reloads the chosen page before the
                // next statement runs.
                m_pTabWidget->setCurrentWidget(c->pTab);
                m_pWidgetStack->setCurrentWidget(c->pPage);
                return;
            }
        }
    };
    QWidget* pPage = currentTabPage();
    if (pPage == m_pStandardROIMeas && m_pROIMeasTW->rowCount() == 0)
        pick(kinetic, grid);
    else if (pPage == m_pKineticROIMeas && m_pKineticROIMeasTW->rowCount() == 0)
        pick(standard, grid);
    else if (pPage == m_pGridROIMeas && m_pGridTable->rowCount() == 0)
        pick(standard, kinetic);
}

// Loads the whole record, changes one value and writes it back, which keeps the file's other
// sections. Without a list file, a readable record or the section itself it returns silently and
// creates nothing.
void CHXSROIMeasurementsDlg::storeMeasurementType()
{
    const QString strType = m_pMeasurementsTypesCB->currentText();
    if (m_strUserListFile.isEmpty() || strType == kNone || strType == kCustomized)
        return;
    CPLClickInfo oRecord;
    if (oRecord.loadClickInfo(m_strUserListFile, false) != HXS_NO_PROBLEM)
        return;
    CPLSection* pSection = oRecord[QStringLiteral("Measurement Controls")];
    if (!pSection)
        return;
    pSection->setValue(QStringLiteral("Measurement Type"), strType);
    oRecord.saveClickInfo(m_strUserListFile);
}

void CHXSROIMeasurementsDlg::closeEvent(QCloseEvent* pEvent)
{
    // Back to the first x axis: a changed index rebuilds the plot list and the plot for it.
    m_pKineticROIMeasurementCombo_2->setCurrentIndex(0);

    // The smaller of the two limits bounds both loops over the catalogue, and the same count is
    // stored as "Max Columns" so that it matches the number of widths listed.
    const int nCount = std::min(giMaxMeasurementColums, kMeasCatalogueRows);
    QHeaderView* pHeader = m_pROIMeasTW->horizontalHeader();
    for (int c = 0; c < m_pROIMeasTW->columnCount(); ++c) {
        const QTableWidgetItem* pItem = m_pROIMeasTW->horizontalHeaderItem(c);
        if (!pItem)
            continue;
        // Columns are matched by heading, ignoring case, because a table position says nothing
        // about the catalogue id. The lowest id wins if a heading occurs twice. Catalogue entries
        // not shown in the table keep the width they had.
        const QString strHeading = pItem->text().toLower();
        for (int id = 0; id < nCount; ++id) {
            if (gsRoiMeasurements[id].strColumnName.toLower() == strHeading) {
                // sectionSize takes the logical column, as horizontalHeaderItem does, so the
                // pairing holds even after the user has dragged columns to other places.
                gsRoiMeasurements[id].nColumnWidth = pHeader->sectionSize(c);
                break;
            }
        }
    }
    QStringList lstWidths;
    for (int id = 0; id < nCount; ++id) {
        const int nWidth = gsRoiMeasurements[id].nColumnWidth;
        // Widths under 6 are replaced in the stored list, so a collapsed column comes back usable:
        // 150, 0, 5, 6 is written as 150, default, default, 6. The catalogue keeps the small
        // value.
        lstWidths << QString::number(nWidth < 6 ? kMeasDefaultColumnWidth : nWidth);
    }

    if (!m_strUserListFile.isEmpty()) {
        CPLClickInfo oRecord;
        if (oRecord.loadClickInfo(m_strUserListFile, false) == HXS_NO_PROBLEM) {
            bool bChanged = false;
            if (CPLSection* pWidths = oRecord[QStringLiteral("Column Widths")]) {
                pWidths->setValue(QStringLiteral("Max Columns"), QString::number(nCount));
                pWidths->setValue(QStringLiteral("Widths"), lstWidths.join(QLatin1Char(',')));
                bChanged = true;
            }
            const QString strType = m_pMeasurementsTypesCB->currentText();
            if (CPLSection* pControls = oRecord[QStringLiteral("Measurement Controls")]) {
                if (strType != kNone && strType != kCustomized) {
                    pControls->setValue(QStringLiteral("Measurement Type"), strType);
                    bChanged = true;
                }
            }
            if (bChanged)
                oRecord.saveClickInfo(m_strUserListFile);
        }
    }

    // Both tests are needed: the flag says that this window's plot started a measurement, the
    // process check that a kinetic one is still running. Kinetic runs started elsewhere are not
    // aborted by closing this window.
    if (m_bPlotMeasuring && CHXProcess::isProcessInProgress(kKineticMeasurementKind))
        CHXProcess::abortProcess();
    // hide raises hideEvent, which stores the measurement type once more and releases the Ctrl+C
    // grab.
    hide();
    pEvent->accept();
}

void CHXSROIMeasurementsDlg::hideEvent(QHideEvent* pEvent)
{
    // Qt also sends hide events when the window is minimised, so the type is stored then too, not
    // just on closing.
    storeMeasurementType();
    if (m_nCopyShortcutId != 0) {
        releaseShortcut(m_nCopyShortcutId);
        m_nCopyShortcutId = 0;
    }
    QMainWindow::hideEvent(pEvent);
}

void CHXSROIMeasurementsDlg::showEvent(QShowEvent* pEvent)
{
    // A non-zero id marks a grab in force. Show events also arrive when a minimised window is
    // restored, and the test prevents a second grab whose id would overwrite the first, leaving
    // that one impossible to release.
    if (m_nCopyShortcutId == 0)
        m_nCopyShortcutId = grabShortcut(QKeySequence(Qt::CTRL + Qt::Key_C), Qt::WidgetShortcut);
    QMainWindow::showEvent(pEvent);
}

void CHXSROIMeasurementsDlg::resizeEvent(QResizeEvent* pEvent)
{
    // At 612 x 215 the 12 x 12 grip goes to (600, 203). The null test covers resizes before
    // createSizeGrip has run.
    if (m_pSizeGrip)
        m_pSizeGrip->move(width() - m_pSizeGrip->width(), height() - m_pSizeGrip->height());
    // An open popup is a window of its own and would stay at the old place while its chooser moves
    // with the layout.
    for (QComboBox* pBox : {m_pMeasurementsTypesCB, m_pClickAttributesCB, m_pROIDimensionsCB, m_p3DROIMeasurementsTypesCB,
                            m_p3DROIDataTypesCB, m_pClickNoCB, m_pGridROINameCB, m_pColumnCB, m_pKineticClickNoCB,
                            m_pKineticROINameCB, m_pMeasureKinFrameComboBox})
        pBox->hidePopup();
    QMainWindow::resizeEvent(pEvent);
}

void CHXSROIMeasurementsDlg::changeEvent(QEvent* pEvent)
{
    // A maximised window cannot be dragged larger, so the grip is hidden until the state changes
    // back.
    if (pEvent->type() == QEvent::WindowStateChange && m_pSizeGrip)
        m_pSizeGrip->setVisible(!(windowState() & Qt::WindowMaximized));
    QMainWindow::changeEvent(pEvent);
}

// Takes the text by value because it may be rewritten: "ntf efficiency" becomes "Efficiency", and
// if the chooser already shows that, the call ends without reloading anything. A hidden window
// ignores the new unit.
void CHXSROIMeasurementsDlg::setMeasurementWndUnit(QString strUnit)
{
    if (!isVisible())
        return;
    if (strUnit.compare(QLatin1String("NTF Efficiency"), Qt::CaseInsensitive) == 0)
        strUnit = QStringLiteral("Efficiency");
    if (m_pMeasurementsTypesCB->currentText().compare(strUnit, Qt::CaseInsensitive) == 0)
        return;
    // MatchFixedString without the case flag ignores case, in line with the comparison above.
    const int nIndex = m_pMeasurementsTypesCB->findText(strUnit, Qt::MatchFixedString);
    if (nIndex >= 0)
        m_pMeasurementsTypesCB->setCurrentIndex(nIndex);
    // Setting the index does not raise textActivated, so the slot is called directly. It runs with
    // the given unit even when the chooser has no such entry.
    onMeasurmentsTypesComboActivate(strUnit);
}

// Unlike setMeasurementWndUnit this works on a hidden window too. A unit the chooser does not list
// changes nothing.
void CHXSROIMeasurementsDlg::onGlobalUnitsChanged(const QString& strUnit, bool bApplyToAll)
{
    if (!bApplyToAll)
        return;
    for (int i = 0; i < m_pMeasurementsTypesCB->count(); ++i) {
        if (m_pMeasurementsTypesCB->itemText(i).compare(strUnit, Qt::CaseInsensitive) != 0)
            continue;
        {
            // The inner braces end the blocking before the columns are rebuilt, so just the index
            // change is silent and signals raised by the rebuild get through.
            const QSignalBlocker blocker(m_pMeasurementsTypesCB);
            m_pMeasurementsTypesCB->setCurrentIndex(
                m_pMeasurementsTypesCB->findText(strUnit, Qt::MatchExactly | Qt::MatchCaseSensitive));
        }
        addColumnsAccordingtoMesTypeSettings(strUnit, 1);
    }
}

void CHXSROIMeasurementsDlg::onActiveUserChanged()
{
    setMeasurementsDlg(globalMeasurementUnit());
}

QString CHXSROIMeasurementsDlg::globalMeasurementUnit() const
{
    // Without an application object the unit is an empty string, which callers must accept.
    CHXSApplication* pApp = getApp();
    return pApp ? pApp->getGlobalMesUnits() : QString();
}

void CHXSROIMeasurementsDlg::requestMeasurements()
{
    if (CHXSApplication* pApp = getApp())
        pApp->makeMeasurements(true, false);
}

bool CHXSROIMeasurementsDlg::anyDatasetLoaded() const
{
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    return !lstDatasets.isEmpty();
}

QString CHXSROIMeasurementsDlg::askExportFileName(const QString& strStartFolder, QString* pstrFilter)
{
    // pstrFilter works both ways: a filter text it holds on entry is preselected, and on return it
    // names the chosen one, from which the caller can tell text from csv.
    return QFileDialog::getSaveFileName(nullptr, tr("Export ROI Measurements As.."), strStartFolder,
                                        tr("Measurements File (*.txt);;Csv(*.csv)"), pstrFilter);
}
