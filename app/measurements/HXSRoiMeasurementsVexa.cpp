// The ROI Measurements window's multi-view (QRT-2) table: which tabs the loaded records call for,
// the table's header and rows, and its refresh.

#include "measurements/HXSRoiMeasurementsDlg.h"

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementValues.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

// Scans the store's display records once for multi-view and other clicks, sets the tabs to match,
// then refills the multi-view table and the plot list. Without a store the tabs stay as they were.
void CHXSROIMeasurementsDlg::loadVexaMeasurementInfo()
{
    if (!m_pRoiMeasurementManager)
        return;
    bool bAnyMultiView = false;
    bool bAnyOther = false;
    for (CMeasurementInfoForDisplay* pDisplay : m_pRoiMeasurementManager->getMeasurementInfoListForDisplay()) {
        // Removed records leave null entries in the store's list.
        if (!pDisplay)
            continue;
        CClickInfoRecForMeasurement* pClick =
            m_pRoiMeasurementManager->getClickRecordForClickNo(pDisplay->m_strClickNumber, false, nullptr);
        // A record whose click cannot be found counts as an ordinary one, so it keeps the standard
        // tab in place.
        if (pClick && pClick->m_bHasMultiViewAngle)
            bAnyMultiView = true;
        else
            bAnyOther = true;
    }
    auto ensureStandardTab = [this] {
        if (!isTabPresent(m_pStandardROIMeas))
            m_pTabWidget->insertTab(0, m_pStandardROIMeas, tr("ROI Measurements"));
    };
    // QTabWidget::removeTab takes a page out without deleting it, so the page pointers stay valid
    // and the same page can be added again later.
    auto removeTab = [this](QWidget* pPage) {
        const int nIndex = m_pTabWidget->indexOf(pPage);
        if (nIndex >= 0)
            m_pTabWidget->removeTab(nIndex);
    };
    // An empty list ends here too: both flags are still false, so the standard tab is kept and the
    // multi-view ones go.
    if (!bAnyMultiView) {
        ensureStandardTab();
        removeTab(m_pPlotMeasurement);
        removeTab(m_pVexaROIMeas);
        return;
    }
    if (bAnyOther)
        ensureStandardTab();
    else
        removeTab(m_pStandardROIMeas);
    if (!isTabPresent(m_pVexaROIMeas)) {
        m_pTabWidget->addTab(m_pVexaROIMeas, tr("QRT-2 Measurements"));
        // The page keeps its layout while its tab is away, so the button is built only the first
        // time the tab is shown.
        if (!m_pVexaROIMeas->layout()) {
            auto* pLayout = new QHBoxLayout(m_pVexaROIMeas);
            pLayout->setContentsMargins(5, 5, 5, 5);
            pLayout->addStretch(100);
            auto* pRefresh = new QPushButton(QIcon(QStringLiteral(":/Resource/refresh.xpm")), tr("Refresh"), m_pVexaROIMeas);
            pRefresh->setObjectName(QStringLiteral("m_pVexaRefresh"));
            pRefresh->setFixedSize(93, 28);
            pRefresh->setIconSize(QSize(19, 19));
            pRefresh->setToolTip(tr("Refresh QRT-2 ROI details."));
            pRefresh->setWhatsThis(tr("Click this button to refresh QRT-2 ROI details."));
            pLayout->addWidget(pRefresh);
            connect(pRefresh, SIGNAL(clicked()), this, SLOT(refreshMeasROIMeasurements()));
        }
    }
    if (!isTabPresent(m_pPlotMeasurement)) {
        m_pTabWidget->addTab(m_pPlotMeasurement, tr("Plot QRT-2 Measurement Data"));
        if (!m_pPlotMeasurement->layout())
            addPlotTabButtons();
    }
    // With sorting on, a row can move as soon as its sort cell is set, and the row's later cells
    // would land in another row. Switching it on again sorts the finished table.
    m_pVexaROIMeasTW->setSortingEnabled(false);
    loadMeasurementInfo(m_pVexaROIMeasTW);
    m_pVexaROIMeasTW->setSortingEnabled(true);
    m_pVexaROIMeasTW->resizeColumnsToContents();
    updateMeasROIPlotList();
}

// Expects m_pPlotMeasurement to have no layout yet, which the caller checks, and m_pCopyButton to
// exist, since the Copy button borrows its help text.
void CHXSROIMeasurementsDlg::addPlotTabButtons()
{
    auto* pLayout = new QHBoxLayout(m_pPlotMeasurement);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setSpacing(0);
    pLayout->addStretch(200);
    auto makeButton = [this, pLayout](const char* pszName, const char* pszIcon, const QSize& oMinimum) {
        auto* pButton = new QToolButton(m_pPlotMeasurement);
        pButton->setObjectName(QLatin1String(pszName));
        pButton->setText(QStringLiteral("..."));
        pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        pButton->setAutoRaise(true);
        pButton->setIconSize(QSize(20, 20));
        pButton->setMinimumSize(oMinimum);
        pButton->setIcon(QIcon(QLatin1String(pszIcon)));
        pLayout->addWidget(pButton);
        return pButton;
    };
    QToolButton* pCopy = makeButton("m_pVexaCopyButton", ":/Resource/filecopy_enabled.xpm", QSize(20, 20));
    pCopy->setToolTip(tr("Copy"));
    pCopy->setWhatsThis(m_pCopyButton->whatsThis());
    QToolButton* pExport = makeButton("m_pVexaExportGraphicsButton", ":/Resource/export_graphics.xpm", QSize(24, 20));
    pExport->setToolTip(tr("<b>Export Graphics</b> : Export QRT-2 ROI measurement plot as an image."));
    pExport->setWhatsThis(tr("<b>Export</b> :Click this button to export the QRT-2 ROI measurement plot as an image."
                             "<p >The (file) format for the exported image can be selected from the ensuing window.</p>"));
    connect(pCopy, SIGNAL(clicked()), this, SLOT(onCopyROIPlotData()));
    connect(pExport, SIGNAL(clicked()), this, SLOT(onExportGraphicsROIPlotData()));
}

// Rebuilds the header from gsRoiMeasurements in id order. The result is the upper bound of the ids
// looked at, not the number of columns made.
int CHXSROIMeasurementsDlg::loadVexaMeasurementColumns()
{
    const int nCount = std::min(giMaxMeasurementColums, kMeasCatalogueRows);
    // Shrinking to one column drops the other columns with their cells, so repeated calls do not
    // pile columns up. Column 0 stays, and the ids below start at 1.
    m_pVexaROIMeasTW->setColumnCount(1);
    setDefaultColumns();
    const bool bUniversal = m_pClickAttributesCB->currentText() == QLatin1String("Helvix Universal");
    for (int id = 1; id < nCount; ++id) {
        // The multi-view angle and time get a column even when not selected, unless the attribute
        // chooser shows its universal entry.
        if (!gsRoiMeasurements[id].nSelected && !((id == QRT2_ANGLE || id == QRT2_TIME) && !bUniversal))
            continue;
        const int c = m_pVexaROIMeasTW->columnCount();
        m_pVexaROIMeasTW->setColumnCount(c + 1);
        m_pVexaROIMeasTW->setHorizontalHeaderItem(c, new QTableWidgetItem(gsRoiMeasurements[id].strColumnName));
        const int nWidth = gsRoiMeasurements[id].nColumnWidth;
        // A stored width under 6 counts as not set: 5 gives kMeasDefaultColumnWidth, 6 is used as
        // it is.
        m_pVexaROIMeasTW->setColumnWidth(c, nWidth < 6 ? kMeasDefaultColumnWidth : nWidth);
    }
    return nCount;
}

void CHXSROIMeasurementsDlg::refreshMeasROIMeasurements()
{
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : lstDatasets) {
        if (!pDataset || !pDataset->hasROIData() || !pDataset->roiManager())
            continue;
        // The old results are marked invalid before the measuring call, which would otherwise meet
        // results still marked valid.
        pDataset->roiManager()->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
        pDataset->MeasureROIAndMakeMeasRecords(true);
    }
    // The header comes before the rows, because cutting the table back to one column would throw
    // away cells filled earlier.
    loadVexaMeasurementColumns();
    loadVexaMeasurementInfo();
    for (CHXSSequenceWindow* pWindow : CHXSSequenceWindow::getSequenceDatasetWndMap().values()) {
        if (pWindow)
            pWindow->updateSequenceView();
    }
}
