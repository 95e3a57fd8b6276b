/*
 * Sets up the 3D controls palette and keeps it in step with key frames being played. The
 * constructor creates the form's widgets and then runs init, which fills them, connects their
 * signals to the palette's slots and creates the menus, colour bars, colour dialog and context
 * actions. The order inside init matters: a combo or slider filled before its connection is made
 * calls no slot, one filled later needs its signals blocked. During playback
 * onSignalUpdate3DToolsPalette copies each frame's controls into the current sequence window's
 * tool info and shows them through setStatus; the closing call only updates the registration
 * buttons.
 */
#include "controls3d/HXS3DCtrlsPalette.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Entry i is shown for slot i of the kDraw… arrays in init, so both must keep the order vertices,
// wireframe, solid, solid with wireframe.
const char* const kDrawIcons[4] = {":/Resource/draw_vertices.xpm", ":/Resource/draw_wireframe.xpm",
                                    ":/Resource/draw_solid.xpm", ":/Resource/draw_solid_wireframe.xpm"};
// Paired by position with the kShade… slot arrays in init: flat unlit, smooth unlit, flat lit,
// smooth lit.
const char* const kShadeIcons[4] = {":/Resource/shade_flat_unlit.xpm", ":/Resource/shade_smooth_unlit.xpm",
                                     ":/Resource/shade_flat_lit.xpm", ":/Resource/shade_smooth_lit.xpm"};

} // namespace

CHXS3DCtrlsPalette::CHXS3DCtrlsPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setObjectName(pszName ? QString::fromLatin1(pszName) : QString());
    setModal(bModal);
    // setupUi creates the widgets that the tab bar line and init use, so it has to come before
    // both.
    setupUi(this);
    m_pTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    init();
}

CHXS3DCtrlsPalette::~CHXS3DCtrlsPalette()
{
    // The colour dialog is a child of the main window; it goes with the palette.
    delete m_pColorDialog.data();
}

// Builds a drop-down of four icon-only entries and connects entry i to pszSlots[i]. Both arrays
// must hold at least four elements, and the slots are SLOT() strings, so a misspelt name compiles
// and only fails to connect at run time. The menu belongs to the palette, since a tool button does
// not take ownership of the menu it is given.
QMenu* CHXS3DCtrlsPalette::buildStyleMenu(QToolButton* pButton, const char* const* pszIcons, const char* const* pszSlots)
{
    auto* pMenu = new QMenu(this);
    for (int i = 0; i < 4; ++i) {
        QAction* pAction = pMenu->addAction(QIcon(QString::fromLatin1(pszIcons[i])), QString());
        connect(pAction, SIGNAL(triggered()), this, pszSlots[i]);
    }
    // This only highlights the first entry; it does not trigger it, so no drawing or shading slot
    // runs while the menu is built.
    pMenu->setActiveAction(pMenu->actions().first());
    pButton->setMenu(pMenu);
    return pMenu;
}

void CHXS3DCtrlsPalette::init()
{
    // Fonts and sizes.
    const QFont oFont = getMACDefaultFont();
    setFont(oFont);
    // The group boxes get the font explicitly because a font set on a child itself would win over
    // the one inherited from the palette.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pVolumeButtonGroup), static_cast<QWidget*>(m_pSourceSurfaceGroupBox),
                             static_cast<QWidget*>(m_pMeshButtonGroup), static_cast<QWidget*>(m_pOrgansGroupBox),
                             static_cast<QWidget*>(m_pPhDensityGroup)})
        pWidget->setFont(oFont);
    m_pTabWidget->setFixedWidth(285);
    m_pVoxelExportBtn->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_pCenterOfMassButton->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    // Combo items and ranges.
    for (const QString& strName : HXSGlobalConstants::g_strVolumeColorTable)
        m_pColorTableCombo->addItem(strName);
    // The connection to onSelChangeColorTableCombo is made further down, so this choice does not
    // call it. Index 12 is the last one volumeColorTableType knows and maps to type 26.
    m_pColorTableCombo->setCurrentIndex(12);
    m_pIntensitySlider->setRange(0, 100);
    m_pIntensitySpinBox->setRange(0.0, 100.0);
    m_pIntensitySpinBox->setSingleStep(1.0);
    m_pIntensitySpinBox->setDecimals(4);
    // A double spin box rounds its value to its decimals; with the default of two, a maximum such
    // as 0.000001 would turn into 0.
    m_pPDMapMaxSpinBox->setDecimals(15);
    m_pVoxelTypeCombo->addItems({tr("Cubes"), tr("Spheres"), tr("Points"), tr("Texture")});

    // Drawing-style menus, then the shading-style menus of surface and source.
    static const char* const kDrawSurface[4] = {SLOT(onSelectDrawSurfaceVertices()), SLOT(onSelectDrawSurfaceWireFrame()),
                                                 SLOT(onSelectDrawSurfaceSolid()), SLOT(onSelectDrawSurfaceSolidWireFrame())};
    static const char* const kDrawSource[4] = {SLOT(onSelectDrawSourceVertices()), SLOT(onSelectDrawSourceWireFrame()),
                                                SLOT(onSelectDrawSourceSolid()), SLOT(onSelectDrawSourceSolidWireFrame())};
    static const char* const kDrawOrgan[4] = {SLOT(onSelectDrawOrganVertices()), SLOT(onSelectDrawOrganWireFrame()),
                                               SLOT(onSelectDrawOrganSolid()), SLOT(onSelectDrawOrganSolidWireFrame())};
    static const char* const kShadeSurface[4] = {SLOT(onSelectShadeSurfaceBox()), SLOT(onSelectShadeSurfaceSmoothSolid()),
                                                  SLOT(onSelectShadeSurfaceLIT()), SLOT(onSelectShadeSurfaceSmoothLIT())};
    static const char* const kShadeSource[4] = {SLOT(onSelectShadeSourceBox()), SLOT(onSelectShadeSourceSmoothSolid()),
                                                 SLOT(onSelectShadeSourceLIT()), SLOT(onSelectShadeSourceSmoothLIT())};
    static const char* const kShadeOrgan[4] = {SLOT(onSelectShadeOrganBox()), SLOT(onSelectShadeOrganSmoothSolid()),
                                                SLOT(onSelectShadeOrganLIT()), SLOT(onSelectShadeOrganSmoothLIT())};
    m_pDrawSurfaceMenu = buildStyleMenu(m_pDrawSurfaceStyleButton, kDrawIcons, kDrawSurface);
    m_pDrawSourceMenu = buildStyleMenu(m_pDrawSourceStyleButton, kDrawIcons, kDrawSource);
    m_pDrawOrganMenu = buildStyleMenu(m_pDrawOrganStyleButton, kDrawIcons, kDrawOrgan);
    m_pShadeSurfaceMenu = buildStyleMenu(m_pShadeSurfaceStyleButton, kShadeIcons, kShadeSurface);
    m_pShadeSourceMenu = buildStyleMenu(m_pShadeSourceStyleButton, kShadeIcons, kShadeSource);

    // The organ table.
    m_pOrganFilesLV->setRowCount(0);
    // The column must exist before setHorizontalHeaderLabels below, which labels existing columns
    // only.
    m_pOrganFilesLV->setColumnCount(1);
    m_pOrganFilesLV->setShowGrid(false);
    m_pOrganFilesLV->setSortingEnabled(true);
    m_pOrganFilesLV->verticalHeader()->hide();
    QHeaderView* pHeader = m_pOrganFilesLV->horizontalHeader();
    pHeader->setHighlightSections(false);
    pHeader->setSortIndicatorShown(true);
    pHeader->setStretchLastSection(true);
    pHeader->setDefaultAlignment(Qt::AlignLeft);
    m_pOrganFilesLV->setHorizontalHeaderLabels({tr("Organs")});

    // The organs' shading menu.
    m_pShadeOrganMenu = buildStyleMenu(m_pShadeOrganStyleButton, kShadeIcons, kShadeOrgan);

    // Registration buttons, export button and the volume colour controls.
    connect(m_pOrganrigidFitBtn, SIGNAL(clicked()), this, SLOT(onClickRigidRegistration()));
    connect(m_pOrganfullFitBtn, SIGNAL(clicked()), this, SLOT(onClickFullRegistration()));
    connect(m_pResetTransfButton, SIGNAL(clicked()), this, SLOT(onResetTransfButtonClicked()));
    connect(m_pVoxelExportBtn, SIGNAL(clicked()), this, SLOT(onClickExportMeasuredVoxels()));
    connect(m_pVolumeMIPCheckBox, SIGNAL(toggled(bool)), this, SLOT(onVolumeMIPButtonToggled(bool)));
    connect(m_pColorBarMinSlider, SIGNAL(valueChanged(int)), this, SLOT(onChangeColorBarMinSliderValue(int)));
    // In spite of the slot's name this runs on each change of the value, including a setValue from
    // code, and not just when an edit is finished. The same holds for the two palette spin boxes
    // below.
    connect(m_pColorBarMinSpinbox, SIGNAL(valueChanged(double)), this, SLOT(onReleaseColorBarMinSpinBox(double)));
    connect(m_pColorTableCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(onSelChangeColorTableCombo(int)));
    connect(m_pPaletteMinSpinbox, SIGNAL(valueChanged(double)), this, SLOT(onReleasePaletteMinSpinBox(double)));
    connect(m_pPaletteMaxSpinbox, SIGNAL(valueChanged(double)), this, SLOT(onReleasePaletteMaxSpinBox(double)));

    // Icons again; the organ drawing button shows "solid" like the others.
    m_pTransformToolButton->setIcon(QIcon(QStringLiteral(":/Resource/transform.xpm")));
    for (QToolButton* pButton : {m_pDrawSurfaceStyleButton, m_pDrawSourceStyleButton, m_pDrawOrganStyleButton})
        pButton->setIcon(QIcon(QStringLiteral(":/Resource/draw_solid.xpm")));
    for (QToolButton* pButton : {m_pShadeSurfaceStyleButton, m_pShadeSourceStyleButton, m_pShadeOrganStyleButton})
        pButton->setIcon(QIcon(QStringLiteral(":/Resource/shade_smooth_lit.xpm")));
    m_pSelectAll->setIcon(QIcon(QStringLiteral(":/Resource/SelectAll.xpm")));
    m_pDeselectAll->setIcon(QIcon(QStringLiteral(":/Resource/DeselectAll.xpm")));
    m_pOrganFilesLV->setSortingEnabled(true);

    // The organ-atlas list.
    m_strOrganDB = QString();
    m_bOrgansLoaded = false;
    m_bOrganDBFromRecord = false;
    updateOrganDatabaseList(false);

    // Photon-density map combos.
    m_pPhotonMapTypeCB->clear();
    // These two names do not pass through tr(), so they read the same in each language.
    m_pPhotonMapTypeCB->addItems({QStringLiteral("Simulated"), QStringLiteral("Measured")});
    m_pPhotonMapTypeCB->setCurrentIndex(0);
    m_pResultWavelengthsCB->clear();
    // This combo is filled from g_strColorTable, not from the volume list, so its indices are not
    // meant for volumeColorTableType.
    for (const QString& strName : HXSGlobalConstants::g_strColorTable)
        m_pPDMapCTblCombo->addItem(strName);
    // Null means no current window; onSignalUpdate3DToolsPalette tests for it before it copies
    // controls.
    m_pSequenceWindow = nullptr;

    // The two colour bars, each filling its frame.
    auto addColorBar = [](QFrame* pFrame) {
        auto* pView = new CHXSPalettePixmapView(pFrame);
        auto* pLayout = new QVBoxLayout(pFrame);
        pLayout->setObjectName(QStringLiteral("PixmapLayout"));
        pLayout->setContentsMargins(0, 0, 0, 0);
        pLayout->setSpacing(0);
        pLayout->addWidget(pView, 1);
        return pView;
    };
    m_pColorBarView = addColorBar(m_pGLPalettePixmapFrame);
    connect(m_pSourceColorTableSlider, SIGNAL(spanChanged(int, int)), this, SLOT(sourceColorspanSliderChanged(int, int)));
    m_pPDColorBarView = addColorBar(m_pPDGLPalettePixmapFrame);
    connect(m_pSurfaceColorTableSlider, SIGNAL(spanChanged(int, int)), this,
            SLOT(surfacePDColorspanSliderChanged(int, int)));

    // Application, opacity pairs, source surface, organ opacity and the organ table.
    if (CHXSApplication* pApp = getApp())
        connect(pApp, SIGNAL(sequenceRemoved(CHXSSequenceDataset*)), this, SLOT(onSequenceRemoved(CHXSSequenceDataset*)));
    // Keeps a slider and a spin box equal and reports changes of either. Moving the slider from 50
    // to 60 calls the slot with 60 while the spin box still shows 50, then sets the spin box,
    // which calls the slot with 60 again and sets the slider; that already holds 60 and stays
    // silent, which ends the loop. The slot must therefore bear two calls per change and rely on
    // its argument rather than on the partner widget. Both widgets need the same range, or
    // clamping would feed a different value back.
    auto pair = [this](QAbstractSlider* pSlider, QSpinBox* pSpin, const char* pszSlot) {
        connect(pSlider, SIGNAL(valueChanged(int)), this, pszSlot);
        connect(pSpin, SIGNAL(valueChanged(int)), this, pszSlot);
        connect(pSlider, SIGNAL(valueChanged(int)), pSpin, SLOT(setValue(int)));
        connect(pSpin, SIGNAL(valueChanged(int)), pSlider, SLOT(setValue(int)));
    };
    pair(m_pVOpacitySlider, m_pVOpacitySpinBox, SLOT(onSourceOpacitySliderChanged(int)));
    pair(m_pOpacitySlider, m_pOpacitySpinBox, SLOT(onSurfaceOpacitySliderChanged(int)));
    pair(m_pSourceSurfaceOpacitySlider, m_pSourceSurfaceOpacitySpinBox, SLOT(onSourceSurfaceOpacitySliderChanged(int)));
    connect(m_pSourceSurfaceGroupBox, SIGNAL(toggled(bool)), this, SLOT(onSourceSurfaceButtonToggled(bool)));
    // Only the spin box is connected to the slot here; the slider reaches it by setting the spin
    // box, so one change gives one call.
    connect(m_pOrganOpacitySB, SIGNAL(valueChanged(int)), this, SLOT(onChangeOrganOpacitySlider(int)));
    connect(m_pOrganOpacitySlider, SIGNAL(valueChanged(int)), m_pOrganOpacitySB, SLOT(setValue(int)));
    connect(m_pOrganOpacitySB, SIGNAL(valueChanged(int)), m_pOrganOpacitySlider, SLOT(setValue(int)));
    connect(m_pOrganFilesLV, SIGNAL(itemClicked(QTableWidgetItem*)), this, SLOT(onSelectOrganMesh(QTableWidgetItem*)));

    // Initial visibility.
    m_pLoadBtn->hide();
    m_pCenterOfMassButton->setEnabled(false);
    m_pVoxelExportBtn->setEnabled(false);
    for (QLabel* pLabel : {m_pMinLabel, m_pMaxLabel, m_pMinIntensityLabel, m_pMaxIntensityLabel})
        pLabel->hide();

    // The remaining connections.
    connect(m_pPDMapCTblCombo, SIGNAL(activated(int)), this, SLOT(onChangePDMapClrBar(int)));
    connect(m_pPDMapCTblRevChkBox, SIGNAL(clicked()), this, SLOT(onClickPDMapClrBarReverse()));
    connect(m_pPDMapCTblLogChkBox, SIGNAL(clicked()), this, SLOT(onClickPDMapClrBarLogScale()));
    connect(m_pReverseColorMapCheck, SIGNAL(clicked()), this, SLOT(onClickReverseCheckBox()));
    connect(m_pLogrithmicScaleCheck, SIGNAL(clicked()), this, SLOT(onClickLogrithmicScaleCheckBox()));
    connect(m_pResetPaletteBtn, SIGNAL(clicked()), this, SLOT(onResetPaletteBtnClicked()));
    // pressed acts when the mouse button goes down, without waiting for the release as clicked
    // does.
    connect(m_pResetVoxelSize, SIGNAL(pressed()), this, SLOT(onResetVoxelBinning()));
    connect(m_pResetSmoothing, SIGNAL(pressed()), this, SLOT(onResetSmoothing()));
    // Filling an empty combo moves its index from -1 to 0 and so emits this signal. Code that
    // refills these combos has to block signals if the slot must not run.
    connect(m_pVoxelSizeComboBox, SIGNAL(currentIndexChanged(const QString&)), this, SLOT(onVoxelSizeChanged(const QString&)));
    connect(m_pSmoothingComboBox, SIGNAL(currentIndexChanged(const QString&)), this,
            SLOT(onSmoothingValueChanged(const QString&)));
    connect(m_pSurfaceColorSettings, SIGNAL(clicked()), this, SLOT(onSurfaceColorSettingClicked()));
    connect(m_pSourceSurfaceColorSettings, SIGNAL(clicked()), this, SLOT(onSurfaceColorSettingClicked()));
    connect(m_pCurrentSource, SIGNAL(currentIndexChanged(const QString&)), this, SLOT(onCurrentSourceChanged(const QString&)));
    connect(m_pDeleteSourceButton, SIGNAL(pressed()), this, SLOT(onDeleteSourceButtonClicked()));

    // Initial states.
    m_pSourceSurfaceColorSettings->setAutoRaise(false);
    m_pSurfaceColorSettings->setAutoRaise(false);
    m_pPhDensityGroup->setChecked(false);
    m_pTabWidget->setCurrentWidget(m_pSurfaceTab);
    {
        // The smoothing combo is already connected, so without the blocker adding the first item
        // would call onSmoothingValueChanged during setup.
        const QSignalBlocker oBlock(m_pSmoothingComboBox);
        // The order must match smoothingWidth: index 0 is no smoothing, and index 2, "5x5", gives
        // a window of 2 * 2 + 1 = 5.
        m_pSmoothingComboBox->addItems({tr("None"), tr("3x3"), tr("5x5"), tr("7x7")});
        m_pSmoothingComboBox->setCurrentIndex(0);
    }

    // The colour dialog: a separate dialog window of the main window, hidden until used.
    QWidget* pMain = getApp() ? getApp()->mainWidget() : nullptr;
    // Without an application or main window the dialog has no parent; the destructor deletes it in
    // that case too.
    m_pColorDialog = new QColorDialog(pMain);
    m_pColorDialog->setWindowFlags(m_pColorDialog->windowFlags() | Qt::Dialog);
    m_pColorDialog->setOption(QColorDialog::DontUseNativeDialog, true);
    m_pColorDialog->hide();

    // Context actions and the colour-table synchronisation buttons.
    createActions();
    connect(m_pColormapSynResetEachBtn, SIGNAL(clicked()), this, SLOT(onResetColorScaleToLocalMaxmin()));
    connect(m_pColormapSynResetGlobalBtn, SIGNAL(clicked()), this, SLOT(onResetColorScaleToAggregatedMaxmin()));
    connect(m_pColormapSynApplyToAllBtn, SIGNAL(clicked()), this, SLOT(onApplyColorScaleToAllOtherSequence()));
}

// Called once from init; a second call would add a second set of entries to the table's menu.
void CHXS3DCtrlsPalette::createActions()
{
    m_pCopyAction = new QAction(tr("Copy"), this);
    m_pSelectAllAction = new QAction(tr("Select All"), this);
    m_pExportResultsAction = new QAction(tr("Export Results"), this);
    connect(m_pCopyAction, SIGNAL(triggered()), this, SLOT(onMenuCopyClicked()));
    connect(m_pSelectAllAction, SIGNAL(triggered()), this, SLOT(onMenuSelectAllClicked()));
    connect(m_pExportResultsAction, SIGNAL(triggered()), this, SLOT(onMenuExportResultsClicked()));
    m_pMeasuredSourcesTW->addAction(m_pCopyAction);
    m_pMeasuredSourcesTW->addAction(m_pSelectAllAction);
    m_pMeasuredSourcesTW->addAction(m_pExportResultsAction);
    // With this policy Qt builds the context menu from the table's own actions, in the order they
    // were added above, so no menu object or slot is needed to open it.
    m_pMeasuredSourcesTW->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CHXS3DCtrlsPalette::languageChange()
{
    retranslateUi(this);
}

// Catches the key before it is dispatched to QDialog's key handler, which would reject the dialog
// on Escape.
bool CHXS3DCtrlsPalette::event(QEvent* pEvent)
{
    // Escape never closes the palette.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        // Leaving the event unaccepted lets Qt offer the key to a parent widget when the palette
        // is embedded and not a window; returning true ends its handling here.
        pEvent->ignore();
        return true;
    }
    // QWidget::event still dispatches to the virtual handlers, so other keys get QDialog's normal
    // treatment.
    return QWidget::event(pEvent);
}

// The frame is passed by value, so the pointer given to setStatus is valid only until this slot
// returns and must not be kept.
void CHXS3DCtrlsPalette::onSignalUpdate3DToolsPalette(SSpKeyFrameAttributes oFrame, bool bEnd)
{
    if (!bEnd) {
        if (m_pOrgansGroupBox->isChecked())
            emit updateLoadingStatus(m_pOrganFilesLV, m_pOrganDBCB->currentText());
        // The window's controls are overwritten as a whole, not merged. With no window or no tool
        // info the copy is skipped, but the palette still shows the frame.
        if (m_pSequenceWindow && m_pSequenceWindow->getToolInfo())
            *m_pSequenceWindow->getToolInfo()->get3DControls() = oFrame.m_s3DControls;
        setStatus(&oFrame.m_s3DControls);
        return;
    }
    // The comparison ignores case, so "None" and "none" both count as no atlas; the registration
    // and transform buttons then stay disabled even while the organ group is checked.
    const bool bAtlasChosen = m_pOrganDBCB->currentText().toLower() != QLatin1String("none");
    const bool bEnable = m_pOrgansGroupBox->isChecked() && bAtlasChosen;
    m_pOrganrigidFitBtn->setEnabled(bEnable);
    m_pOrganfullFitBtn->setEnabled(bEnable);
    m_pTransformToolButton->setEnabled(bEnable);
}

void CHXS3DCtrlsPalette::onSequenceRemoved(CHXSSequenceDataset*)
{
    // Nothing to do: the palette keeps no pointer into a sequence.
}
