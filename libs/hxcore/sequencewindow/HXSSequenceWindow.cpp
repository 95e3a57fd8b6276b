#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/views/HXSTextTag.h"
#include "hximage/CILPalette.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QComboBox>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

QMap<CHXSSequenceDataset*, CHXSSequenceWindow*> CHXSSequenceWindow::m_oSeqDatasetWindowMap;

CHXSSequenceWindow::CHXSSequenceWindow(CHXSSequenceDataset* pSequence, QWidget* pParent, const char* pszName,
                                       Qt::WindowFlags flags)
    : CHXSChildWindow(pParent, pszName, flags)
    , m_pSequence(pSequence)
{
    m_pRememberedParent = pParent ? pParent : qobject_cast<QWidget*>(parent());
    m_bMovieSettingsAccepted = false;
    // The colour bar and its two tags, drawn by the thumbnail view and owned here.
    m_pColorBar = new SColorbar;
    m_pColorBar->pPalette = new CILPalette;
    m_pMinMaxTag = new CHXSTextTag;
    m_pUnitsTag = new CHXSTextTag;
    m_pUnitsTag->showBorder(false);

    // The window's texts run two points smaller than the application's.
    QFont oFont = font();
    if (oFont.pointSize() > 2) {
        oFont.setPointSize(oFont.pointSize() - 2);
        setFont(oFont);
    }

    // One tool bar holding the tab widget; the stacked widget shows the view of the current tab.
    m_pToolBar = new QToolBar(QStringLiteral("ToolBar"), this);
    m_pToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    addToolBar(m_pToolBar);
    m_pTabWidget = new QTabWidget(m_pToolBar);
    m_pTabWidget->setFocusPolicy(Qt::ClickFocus);
    m_pTabWidget->setGeometry(1, 0, 513, 87);
    m_pTabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pTabWidget->setContentsMargins(0, 0, 0, 0);
    m_pTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    m_pToolBar->addWidget(m_pTabWidget);
    m_pStackedWidget = new QStackedWidget(this);
    setCentralWidget(m_pStackedWidget);

    // The "Sequence View" tab: the control strip as the tab's page, the thumbnail container in
    // the stacked widget.
    QWidget* pStrip = createSequenceViewToolBar();
    if (QWidget* pContainer = createSequenceView(m_pStackedWidget))
        addTabWidget(pContainer, pStrip, nullptr, QIcon(QStringLiteral(":/Resource/sequence.xpm")),
                     QStringLiteral("Sequence View"), -1, true);
    // Connected after the first tab exists, so adding it does not reach the handler.
    connect(m_pTabWidget, &QTabWidget::currentChanged, this, &CHXSSequenceWindow::onTabChanged);

    languageChange();
    resize(QSize(522, 449).expandedTo(minimumSizeHint()));
    setHideButtonStatus();
    init3DVolumeValues();
    initInstance();
    // Applied at the first show.
    int nWidth = 0, nHeight = 0;
    CHXPreference::getWindowsPreferredSize(nWidth, nHeight, true);
    m_oPreferredSize = QSize(nWidth, nHeight);
    updateSequenceView();
    if (m_pImportIDsButton)
        m_pImportIDsButton->setVisible(CHXUtilityFns::isAcquisitionMachine());
    if (CHXPreferenceSignal* pPreferences = CHXPreference::getSignalHandler())
        connect(pPreferences, &CHXPreferenceSignal::updatePreferenceSetting, this,
                &CHXSSequenceWindow::onSignalUpdatePreferenceFonts);
}

CHXSSequenceWindow::~CHXSSequenceWindow()
{
    // The view keeps only pointers to the colour bar and the tags: it goes first.
    delete m_pSequenceView;
    m_pSequenceView = nullptr;
    if (m_pColorBar)
        delete m_pColorBar->pPalette;
    delete m_pColorBar;
    m_pColorBar = nullptr;
    delete m_pMinMaxTag;
    m_pMinMaxTag = nullptr;
    delete m_pUnitsTag;
    m_pUnitsTag = nullptr;
    qDeleteAll(m_mapTabs);
    m_mapTabs.clear();
    release3DView();
    delete m_p3DToolBar;
    m_p3DToolBar = nullptr;
    // Never leave the map pointing at a destroyed window.
    for (auto it = m_oSeqDatasetWindowMap.begin(); it != m_oSeqDatasetWindowMap.end();) {
        if (it.value() == this)
            it = m_oSeqDatasetWindowMap.erase(it);
        else
            ++it;
    }
    // With one 3D view left there is nothing to keep in step.
    if (m_b3DCounted && --m_n3DViewSequenceCount == 1)
        setSynchronizationButtonEnable(false);
}

void CHXSSequenceWindow::release3DView()
{
    // The frame holds the splitter and the scene, which draws the sequence's scene graph.
    delete m_p3DViewFrame;
    m_p3DViewFrame = nullptr;
    m_p3DScene = nullptr;
    m_p3DSplitter = nullptr;
    m_p3DLabelEdit = nullptr;
    m_p3DInfoBox = nullptr;
}

void CHXSSequenceWindow::onSignalUpdatePreferenceFonts()
{
    if (m_pMinMaxTag)
        m_pMinMaxTag->updateFontByPreference();
    if (m_pUnitsTag)
        m_pUnitsTag->updateFontByPreference();
    if (m_pSequenceView)
        m_pSequenceView->onLayoutChange();
    showImageLable(false);
    if (m_pSequenceView)
        m_pSequenceView->update();
}

CHXSSequenceWindow* CHXSSequenceWindow::getSequenceWindow(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return nullptr;
    return m_oSeqDatasetWindowMap.value(pSequence, nullptr);
}

int CHXSSequenceWindow::getImageWindowCount(bool bVisibleOnly)
{
    // Every image window of the application, not only those of sequence members.
    int nCount = 0;
    for (CHXSImageWindow* pWindow : *CHXSImageWindow::getDatasetWndMap())
        if (pWindow && (!bVisibleOnly || !pWindow->isHidden()))
            ++nCount;
    return nCount;
}

QString CHXSSequenceWindow::getWindowCaption()
{
    return m_pSequence ? m_pSequence->getSequenceName() : QString();
}

void CHXSSequenceWindow::addTabWidget(QWidget* pView, QWidget* pTabPage, QWidget* pToolWidget, const QIcon& oIcon,
                                      QString strName, int nIndex, bool bMakeCurrent)
{
    if (!pView || !pTabPage || strName.isEmpty() || !m_pTabWidget || !m_pStackedWidget)
        return;
    setUpdatesEnabled(false);
    QWidget* pPage = pToolWidget ? pToolWidget : pView;
    if (nIndex < 0) {
        m_pStackedWidget->addWidget(pPage);
        m_pTabWidget->addTab(pTabPage, oIcon, strName);
    } else {
        m_pStackedWidget->insertWidget(nIndex, pPage);
        m_pTabWidget->insertTab(nIndex, pTabPage, oIcon, strName);
    }
    auto* pTab = new SSequenceTab;
    pTab->pView = pView;
    pTab->pTabPage = pTabPage;
    pTab->pToolWidget = pToolWidget;
    delete m_mapTabs.value(strName, nullptr);
    m_mapTabs.insert(strName, pTab);
    if (bMakeCurrent)
        m_pTabWidget->setCurrentWidget(pTabPage);
    setUpdatesEnabled(true);
}

QString CHXSSequenceWindow::getCurrentTabName() const
{
    if (!m_pTabWidget)
        return QString();
    return m_pTabWidget->tabText(m_pTabWidget->currentIndex());
}

bool CHXSSequenceWindow::setActiveTab(QString strName)
{
    if (!m_pTabWidget)
        return false;
    for (int i = 0; i < m_pTabWidget->count(); ++i) {
        if (m_pTabWidget->tabText(i).compare(strName, Qt::CaseInsensitive) == 0) {
            m_pTabWidget->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void CHXSSequenceWindow::removeTabWidget(const QString& strTabName)
{
    if (!m_pTabWidget)
        return;
    for (int i = 0; i < m_pTabWidget->count(); ++i) {
        if (m_pTabWidget->tabText(i).compare(strTabName, Qt::CaseInsensitive) != 0)
            continue;
        QWidget* pPage = m_pStackedWidget->widget(i);
        QWidget* pTabPage = m_pTabWidget->widget(i);
        // Neither widget is deleted. The window's own "Sequence View" widgets stay its hidden
        // children; any other tab's widgets belong to whoever added them (usually a plug-in), so
        // they leave the window and closing it cannot free them.
        const bool bOwn = pPage && pPage == m_pViewContainer;
        if (pPage)
            m_pStackedWidget->removeWidget(pPage);
        m_pTabWidget->removeTab(i);
        if (!bOwn) {
            if (pPage)
                pPage->setParent(nullptr);
            if (pTabPage)
                pTabPage->setParent(nullptr);
        }
        break;
    }
    delete m_mapTabs.take(strTabName);
    setActiveTab(QStringLiteral("Sequence View"));
}

void CHXSSequenceWindow::onTabChanged(int nIndex)
{
    showToolPalettes();
    if (nIndex >= 0 && m_pStackedWidget && m_pStackedWidget->widget(nIndex)) {
        setUpdatesEnabled(false);
        m_pStackedWidget->setCurrentIndex(nIndex);
        setUpdatesEnabled(true);
        onSignalUpdatePreference();
    }
    if (CHXSChildWindow::getActiveChildWnd() == this) {
        emit updatePluginPalette(getCurrentTabName());
        // The 3D pages of the palette show this window's scene (its organs among them): a window
        // activated while it loaded has not sent its 3D states yet, and the pages would go on
        // showing those of the window whose "3D View" they showed before.
        if (m_p3DScene && getCurrentTabName() == QLatin1String("3D View"))
            set3DToolsStates();
    }
    if (m_pSequence)
        emit updateROITools(m_pSequence->getToolInfo()->getRoiToolsControl());
}

void CHXSSequenceWindow::keyPressEvent(QKeyEvent* pEvent)
{
    // The shown 3D view takes the keys it knows; the thumbnails take none from the window. A key
    // left by both goes on to the window's parent and the menu.
    if (pass3DViewKey(pEvent))
        return;
    pEvent->ignore();
}

void CHXSSequenceWindow::resizeEvent(QResizeEvent* pEvent)
{
    if (m_pToolBar)
        m_pToolBar->setVisible(hxsequence::isToolBarShownForSize(pEvent->size().width(), pEvent->size().height()));
    if (m_pUnitsCombo)
        m_pUnitsCombo->hidePopup();
    if (m_pOptionsMenu)
        m_pOptionsMenu->hide();
    CHXSChildWindow::resizeEvent(pEvent);
    setColorBarAndMinMaxTagPositons();
}

void CHXSSequenceWindow::updateSequenceView()
{
    setWindowTitle(getWindowCaption());
    // While its datasets load, the layout and the record's details are not to be touched.
    const bool bLoading = m_pSequence && CHXPreference::isSequenceLoading(m_pSequence);
    showToolPalettes();
    // Controls for the kind of sequence.
    const bool bTrans = m_pSequence && m_pSequence->isTransIlluminationSequence();
    const bool bOverview =
        bTrans && !m_pSequence->isLoadedAsAGroup() && !m_pSequence->isTransIllumOverviewResultSequence();
    const bool bTray = m_pSequence && m_pSequence->isMouseTraySequence();
    const bool bStripChanges = (m_pTransIllumCheckBox && m_pTransIllumCheckBox->isHidden() == bTrans)
                               || (m_pOverviewButton && m_pOverviewButton->isHidden() == bOverview)
                               || (m_pAutoSubjectROIsButton && m_pAutoSubjectROIsButton->isHidden() == bTray);
    if (m_pTransIllumCheckBox)
        m_pTransIllumCheckBox->setVisible(bTrans);
    if (bTrans)
        updateTransIllumLocation();
    if (m_pOverviewButton)
        m_pOverviewButton->setVisible(bOverview);
    if (m_pAutoSubjectROIsButton)
        m_pAutoSubjectROIsButton->setVisible(bTray);
    // A strip that changed with these controls is measured once it is laid out again.
    if (bStripChanges && isVisible())
        QTimer::singleShot(0, this, &CHXSSequenceWindow::fitToolStrip);
    if (m_pLayoutMenu)
        m_pLayoutMenu->setEnabled(!bLoading);
    updateSortedClickNumbersList();
    if (m_pSortMenu) {
        const QList<QAction*> lstSort = m_pSortMenu->actions();
        m_pSortMenu->setEnabled(!(m_bTimeOrdered && m_bUserIdOrdered));
        if (lstSort.size() > 2) {
            lstSort[1]->setEnabled(!m_bTimeOrdered);
            lstSort[2]->setEnabled(!m_bUserIdOrdered);
        }
    }
    if (m_pSequenceView)
        m_pSequenceView->update();
    if (m_pInfoButton)
        m_pInfoButton->setEnabled(m_pSequence && !bLoading && !m_pSequence->isLoadedAsAGroup());
    updateForVexaDataset();
    if (m_pMovieButton && m_bVexa)
        m_pMovieButton->show();
    updateForScannedIDDataset();
    updateAutoSubjectROIButton();
}

