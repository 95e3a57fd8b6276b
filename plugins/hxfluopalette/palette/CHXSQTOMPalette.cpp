#include "CHXSQTOMPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/plugin/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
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
#include <QStackedWidget>
#include <QTabBar>

namespace {

const QString kType = QStringLiteral("QTOM");

} // namespace

CHXSQTOMPalette::CHXSQTOMPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags oFlags)
    : CHXSBasePalette(pParent, pszName, bModal, oFlags)
    , m_oSolvers(QStringLiteral("qtom"), QStringLiteral("QTOM_Palette"))
{
    setupUi(this);
    connect(m_pDeleteResultsBtn, &QPushButton::clicked, this, &CHXSQTOMPalette::onClickResultsDelete);
    connect(m_pExportResultsBtn, &QPushButton::clicked, this, &CHXSQTOMPalette::onClickExportResultsButton);
    connect(m_pQTOMStartBtn, &QToolButton::clicked, this, &CHXSQTOMPalette::onClickRun);
    connect(m_pPhotonDensityMapsBtn, &QPushButton::clicked, this, &CHXSQTOMPalette::onClickPhotonDensityMap);
    connect(m_pSaveResultsBtn, &QPushButton::clicked, this, &CHXSQTOMPalette::onClickResultsSave);
    connect(m_pLoadResultsBtn, &QPushButton::clicked, this, &CHXSQTOMPalette::onClickResultsLoad);
    connect(m_pCheckAlignmentBtn, &QPushButton::clicked, this, &CHXSQTOMPalette::onClickCheckAlignment);
    QTOMTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    init();
    // Connected after the first fill, so that filling the lists selects nothing by itself.
    connect(m_QTOMmethod, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int nIndex) { UpdateReconMethod(m_QTOMmethod->itemText(nIndex)); });
    connect(m_pWPQuantResultCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int nIndex) { onChangeWPQuantResultCB(m_pWPQuantResultCB->itemText(nIndex)); });
}

CHXSQTOMPalette::~CHXSQTOMPalette()
{
    destroy();
}

void CHXSQTOMPalette::init()
{
    m_bAcceptSequenceChange = true;
    QFont oFont = font();
    oFont.setPointSize(std::max(1, oFont.pointSize() - 2));
    setFont(oFont);
    for (QWidget* pLabel : {static_cast<QWidget*>(m_pSequenceLabel), static_cast<QWidget*>(m_plblTissueType),
                            static_cast<QWidget*>(m_plblSourceType), static_cast<QWidget*>(textLabel2),
                            static_cast<QWidget*>(m_pSelectedLabel), static_cast<QWidget*>(textLabel1_2),
                            static_cast<QWidget*>(textLabel1_5), static_cast<QWidget*>(textLabel2_2),
                            static_cast<QWidget*>(m_pBTOMResultsLbl), static_cast<QWidget*>(textLabel1_3)})
        pLabel->setFont(oFont);
    groupBox2->setFixedHeight(85);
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
    if (!m_algorithmStackedWidget) {
        m_algorithmStackedWidget = new QStackedWidget(this);
        m_algorithmStackedWidget->setObjectName(QStringLiteral("m_algorithmStackedWidget"));
        m_setttingLayout->addWidget(m_algorithmStackedWidget);
    }
    loadPlugins();
    m_bSavingOnRequest = false;
    m_strSequenceId.clear();

    m_pQTOMResultsLV->clear();
    m_pQTOMResultsLV->setHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    m_pQTOMResultsLV->setSortingEnabled(false);
    m_pQTOMResultsLV->setRootIsDecorated(false);
    m_pQTOMStartBtn->setEnabled(false);
    m_pPhotonDensityMapsBtn->setEnabled(false);
    m_pExportResultsBtn->setEnabled(false);
    textLabel1_5->hide();
    m_pRefractiveIndexTxt->hide();
    m_pAdvanceParamsdockWidget->hide();
    m_pSavedResultsCB->setEditText(QStringLiteral("<< No Data available >>"));

    if (!m_pReconMenu) {
        m_pReconMenu = new QMenu();
        QAction* pReconstruct = new QAction(QStringLiteral("Reconstruct"), this);
        pReconstruct->setCheckable(true);
        pReconstruct->setChecked(true);
        QAction* pManual = new QAction(QStringLiteral("Manual Recon"), this);
        pManual->setCheckable(true);
        m_pReconMenu->addAction(pReconstruct);
        m_pReconMenu->addAction(pManual);
        m_pQTOMStartBtn->setText(QStringLiteral("Reconstruct"));
        m_pQTOMStartBtn->setMenu(m_pReconMenu);
        m_pReconMenu->setActiveAction(pReconstruct);
        connect(m_pReconMenu, &QMenu::triggered, this, &CHXSQTOMPalette::onClickStartRecon);
    }
    connect(m_pSavedResultsCB, &QComboBox::editTextChanged, this, &CHXSQTOMPalette::onChangeResultsName,
            Qt::UniqueConnection);

    if (!m_pResultsTabControl) {
        m_pResultsTabControl = new CHXSResultsTabControl(this, m_pSavedResultsCB, m_pDeleteResultsBtn, m_pLoadResultsBtn,
                                                         m_pSaveResultsBtn);
        m_pResultsTabControl->setTags(QStringLiteral("QTOM_"), kType);
        m_pResultsTabControl->setSettingFileName(QStringLiteral("XML/QTOM.txt"));
        m_pResultsTabControl->setResultModifiedFlag(false);
    }
    if (!m_pResultsMenu) {
        m_pResultsMenu = new QMenu(this);
        for (const char* pszText : {"Copy", "Select All", "Export Results"}) {
            m_pResultsMenu->addSeparator();
            QAction* pAction = m_pResultsMenu->addAction(QString::fromLatin1(pszText));
            connect(pAction, &QAction::triggered, this, &CHXSQTOMPalette::onMenuActivated);
        }
        m_pQTOMResultsLV->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_pQTOMResultsLV, &QWidget::customContextMenuRequested, this, &CHXSQTOMPalette::onMouseClicked);
    }
    m_pExportResultsBtn->setText(QStringLiteral("Export Results"));

    m_pSeqWavelengthsLV->clear();
    m_pSeqWavelengthsLV->setAllColumnsShowFocus(true);
    m_pSeqWavelengthsLV->setColumnCount(5);
    m_pSeqWavelengthsLV->setHeaderLabels({QStringLiteral("#"), QStringLiteral("ExWL"), QStringLiteral("EmWL"),
                                          QStringLiteral("MinRadiance"), QStringLiteral("Threshold %")});
    const int anWidths[5] = {110, 40, 40, 90, 90};
    for (int c = 0; c < 5; ++c)
        m_pSeqWavelengthsLV->setColumnWidth(c, anWidths[c]);
    m_pSeqWavelengthsLV->setColumnHidden(3, true);
    m_pSeqWavelengthsLV->sortByColumn(0, Qt::DescendingOrder);
    m_pSeqWavelengthsLV->setSortingEnabled(true);
    m_pSeqWavelengthsLV->sortByColumn(0, Qt::AscendingOrder);
    if (CHXPreferenceSignal* pPreferences = CHXPreference::getSignalHandler()) {
        for (const QMetaObject::Connection& oLink : qAsConst(m_oPreferenceLinks))
            disconnect(oLink);
        m_oPreferenceLinks = {
            connect(pPreferences, &CHXPreferenceSignal::activeUserChanged, this, &CHXSQTOMPalette::onActiveUserChange),
            connect(pPreferences, &CHXPreferenceSignal::updatePreferenceSetting, this, &CHXSQTOMPalette::updateUserPreferences)};
    }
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
    connect(m_pWPQuantResultPB, &QPushButton::clicked, this, &CHXSQTOMPalette::onClickQuantResultPB, Qt::UniqueConnection);
}

void CHXSQTOMPalette::destroy()
{
    // A run still under way is asked to end and waited for.
    if (m_oQTOMAnalysis.isRunning()) {
        if (m_pSolver)
            m_pSolver->requestStop();
        m_oQTOMAnalysis.requestStop();
        hxtoolkit::waitForWorker(m_oQTOMAnalysis, QStringLiteral("QTOM reconstruction"));
    }
    hxtoolkit::acceptIfEnded(m_oQTOMAnalysis);
    // The solver widgets are pages of the palette's stack and go with it, while the application
    // still lives; their plug-ins stay loaded and make them again for another palette.
    m_pSolver = nullptr;
    m_oQTOMAnalysis.m_p3DRecon = nullptr;
    // By their connections: the preference signals may already be gone when the program ends.
    for (const QMetaObject::Connection& oLink : qAsConst(m_oPreferenceLinks))
        disconnect(oLink);
    m_oPreferenceLinks.clear();
    if (m_pReconMenu)
        disconnect(m_pReconMenu, nullptr, this, nullptr);
    disconnect(m_pSeqWavelengthsLV, nullptr, this, nullptr);
    delete m_pResultsTabControl;
    m_pResultsTabControl = nullptr;
    delete m_pReconMenu;
    m_pReconMenu = nullptr;
    delete m_pQuantResultWindow;
    m_pQuantResultWindow = nullptr;
}

QSize CHXSQTOMPalette::sizeHint() const
{
    QSize oSize = QDialog::sizeHint();
    oSize.setWidth(305);
    return oSize;
}

bool CHXSQTOMPalette::event(QEvent* pEvent)
{
    // Escape never closes the palette; it only puts back a saved-result name being edited.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        keyPressEvent(static_cast<QKeyEvent*>(pEvent));
        return true;
    }
    return QDialog::event(pEvent);
}

void CHXSQTOMPalette::languageChange()
{
    retranslateUi(this);
}

CHXSSequenceDataset* CHXSQTOMPalette::currentSequence() const
{
    return m_strSequenceId.isEmpty() ? nullptr : CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
}

QString CHXSQTOMPalette::xmlFolder() const
{
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence)
        return QString();
    return pSequence->getSequenceInfoPath() + QStringLiteral("XML");
}

// ---- Solver plug-ins ------------------------------------------------------------------------

void CHXSQTOMPalette::loadPlugins()
{
    loadPluginsFrom(tomoSolverFolder());
}

void CHXSQTOMPalette::loadPluginsFrom(const QString& strFolder)
{
    loadTomoSolverPages(m_oSolvers, strFolder, m_algorithmStackedWidget, m_QTOMmethod);
    loadDefaultAlgorithm();
}

void CHXSQTOMPalette::loadDefaultAlgorithm()
{
    const QString strDefault = m_oSolvers.defaultMethod(kType);
    if (!strDefault.isEmpty())
        UpdateReconMethod(strDefault);
}

void CHXSQTOMPalette::UpdateReconMethod(const QString& strName)
{
    AnalysisAlgorithmPluginBase* pPlugin = showTomoSolverPage(m_oSolvers, strName, m_algorithmStackedWidget, m_QTOMmethod);
    if (ReconstructionBase* pWidget = pPlugin ? pPlugin->getAnalysisPointer() : nullptr) {
        m_pSolver = pWidget;
        m_oQTOMAnalysis.setup3DreconPointer(pWidget);
    }
}

void CHXSQTOMPalette::onClickStartRecon(QAction* pAction)
{
    if (!pAction || !m_pReconMenu)
        return;
    for (QAction* a : m_pReconMenu->actions())
        a->setChecked(false);
    pAction->setChecked(true);
    const QString strNew = pAction->text();
    const QString strOld = m_pQTOMStartBtn->text();
    CHXSSequenceDataset* pSequence = currentSequence();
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
            if (m_pImageTypecbBox->currentText().toLower() == QLatin1String("radiance"))
                m_pImageTypecbBox->setCurrentIndex(m_pImageTypecbBox->findText(QStringLiteral("NTF Efficiency")));
            m_pImageTypecbBox->setEnabled(false);
        }
    }
    if (strOld == strNew)
        onClickRun();
}

// ---- Key handling and saved results ---------------------------------------------------------

void CHXSQTOMPalette::keyPressEvent(QKeyEvent* pEvent)
{
    handleTomoPaletteKey(*this, kType, pEvent->key(), m_pSavedResultsCB, m_pAdvanceParamsdockWidget, m_bResultNameEdited,
                         m_nRenameIndex, [this]() { return renameSelectedResult(); });
}

void CHXSQTOMPalette::onChangeResultsName(const QString& /*strText*/)
{
    m_nRenameIndex = m_pSavedResultsCB->currentIndex();
    m_bResultNameEdited = true;
}

void CHXSQTOMPalette::refillSavedResults()
{
    refillTomoSavedResults(*this);
}

bool CHXSQTOMPalette::renameSelectedResult()
{
    return renameTomoResult(*this, kType, m_pSavedResultsCB->itemText(m_nRenameIndex), m_pSavedResultsCB->currentText());
}

void CHXSQTOMPalette::onClickResultsDelete()
{
    deleteTomoResult(*this, kType, m_pSavedResultsCB->currentText(), true);
}
