// The sequence window's 3D side: the sequence's tool state and 3D scene objects, the "3D View" tab
// with its tool bar and scene (built once), the tool-bar handlers, camera synchronisation across
// sequence windows, and smoothing and binning for every member.

#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DSGNode.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/view3d/C3DTransformTool.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>

// Builds a sequence window's 3D tab on first use and keeps it in step with the sequence and with
// other windows. build3DTab makes the tool bar, then the frame with the scene, then the tab;
// create3DScene and show3DView both start it when no scene exists. Button clicks go to handlers
// that act on the scene or its manager, and update3DToolButtonsStates brings the resulting state
// back to the buttons. Windows share a static count, a window map and a process-wide
// synchronisation flag. Smoothing and binning changes run through the member datasets before the
// thumbnails and palettes are refreshed.
int CHXSSequenceWindow::m_n3DViewSequenceCount = 0;

namespace {
const QString kTabName = QStringLiteral("3D View");

// The name is a bare file name in the Qt resource tree and must be Latin-1. A name without a
// resource reports no error here; the button or menu entry just shows no picture.
QIcon resourceIcon(const char* pszName)
{
    return QIcon(QStringLiteral(":/Resource/") + QLatin1String(pszName));
}

QFrame* verticalLine(QWidget* pParent)
{
    auto* pLine = new QFrame(pParent);
    pLine->setFrameShape(QFrame::VLine);
    pLine->setFrameShadow(QFrame::Sunken);
    return pLine;
}

} // namespace

// This and the accessors below hand the question to the sequence and keep no copy. With no
// sequence they give null, false or an empty string, so callers have to test the result before
// using it.
CHXSToolInfo* CHXSSequenceWindow::getToolInfo()
{
    return m_pSequence ? m_pSequence->getToolInfo() : nullptr;
}

C3DSGManager* CHXSSequenceWindow::get3DSGManager()
{
    return m_pSequence ? m_pSequence->get3DSGManager() : nullptr;
}

C3DMesh* CHXSSequenceWindow::get3DMesh()
{
    return m_pSequence ? m_pSequence->get3DMesh() : nullptr;
}

C3DVolume* CHXSSequenceWindow::get3DVolume()
{
    return m_pSequence ? m_pSequence->get3DVolume() : nullptr;
}

// Without a sequence the value is dropped, not remembered for a sequence set later.
void CHXSSequenceWindow::set3DSceneOnlySequence(bool bOnly)
{
    if (m_pSequence)
        m_pSequence->set3DSceneOnlySequence(bOnly);
}

bool CHXSSequenceWindow::is3DSceneOnlySequence() const
{
    return m_pSequence && m_pSequence->is3DSceneOnlySequence();
}

C3DVolume* CHXSSequenceWindow::getOriginalVoxles()
{
    return m_pSequence ? m_pSequence->getOriginalVoxles() : nullptr;
}

C3DVolume* CHXSSequenceWindow::getInterpolatedVoxels()
{
    return m_pSequence ? m_pSequence->getInterpolatedVoxels() : nullptr;
}

QString CHXSSequenceWindow::getDatasetPath()
{
    return m_pSequence ? m_pSequence->getSequenceInfoPath() : QString();
}

// ---- The "3D View" tab --------------------------------------------------------------------------

QToolButton* CHXSSequenceWindow::get3DToolButton(const QString& strName) const
{
    // The search goes by object name, which the tool bar sets to the member's own name, for
    // example "m_pAxisButton". The Info button is a QPushButton, so this lookup gives null for it,
    // as it does for any name before the bar is built.
    return m_p3DToolBar ? m_p3DToolBar->findChild<QToolButton*>(strName) : nullptr;
}

// Builds the bar once and returns the same one on later calls. It is created without a parent, so
// it has no Qt owner until it is placed in another widget, which build3DTab does when it adds the
// tab.
QWidget* CHXSSequenceWindow::create3DViewToolBar()
{
    if (m_p3DToolBar)
        return m_p3DToolBar;
    auto* pBar = new QWidget;
    auto* pLayout = new QHBoxLayout(pBar);
    pLayout->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer takes up the spare width, which pushes the buttons to the right end of
    // the bar.
    pLayout->addItem(new QSpacerItem(10, 5, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Buttons appear on the bar in the order of these calls. pszMember serves twice, as the object
    // name that get3DToolButton looks for and as the translation context of the help text, so
    // renaming it affects both.
    const auto toolButton = [&](const char* pszMember, const char* pszIcon, bool bCheckable, const QString& strTip,
                                const char* pszHelp) {
        auto* pButton = new QToolButton(pBar);
        pButton->setObjectName(QLatin1String(pszMember));
        pButton->setIcon(resourceIcon(pszIcon));
        pButton->setIconSize(QSize(20, 20));
        pButton->setFixedSize(26, 26);
        pButton->setAutoRaise(true);
        // With TabFocus a mouse click on the button does not take the keyboard focus away from the
        // view, where keys may still be wanted.
        pButton->setFocusPolicy(Qt::TabFocus);
        pButton->setCheckable(bCheckable);
        pButton->setToolTip(strTip);
        pButton->setWhatsThis(QCoreApplication::translate(pszMember, pszHelp));
        pLayout->addWidget(pButton);
        return pButton;
    };
    // InstantPopup opens the menu on press and does not trigger the button's own action. That is
    // why these buttons are served through their menu's triggered signal and have no clicked
    // connection. The menu's parent is the window, not the bar.
    const auto menuOf = [this](QToolButton* pButton) {
        auto* pMenu = new QMenu(this);
        pButton->setMenu(pMenu);
        pButton->setPopupMode(QToolButton::InstantPopup);
        return pMenu;
    };

    m_p3DInfoButton = new QPushButton(QStringLiteral("Info"), pBar);
    m_p3DInfoButton->setObjectName(QStringLiteral("m_p3DInfoButton"));
    m_p3DInfoButton->setCheckable(true);
    m_p3DInfoButton->setIcon(resourceIcon("downarrow.xpm"));
    m_p3DInfoButton->setWhatsThis(QCoreApplication::translate(
        "m_p3DInfoButton", "<b>Info:</b><br>Show/Hide the 3D view information and labels.</br>"));
    pLayout->addWidget(m_p3DInfoButton);
    pLayout->addWidget(verticalLine(pBar));

    m_pCamToolsButton = toolButton(
        "m_pCamToolsButton", "arrow.xpm", false, QStringLiteral("3D Tools"),
        "<b>3D Tools :</b>  Lists the tools that can be applied to the 3D view. Options available are : <p><b>Arrow "
        "Tool -</b> Deactivates the active tool if any.</p> <p><b>Zoom Tool -</b> Zooms in/out the 3D "
        "view.</p><p><b>Pan Tool - </b>Pans the 3D view.</p><p> <b>Rotate Tool -</b> Rotates the 3D view.</p>");
    m_pCamToolsButton->setFixedSize(32, 26);
    m_pCamToolMenu = menuOf(m_pCamToolsButton);
    // Icon items without text; the handler tells them apart by their object names.
    const struct {
        const char* pszName;
        const char* pszIcon;
        const char* pszHelp;
    } camTools[] = {
        {"No_Tool", "arrow.xpm", "<b>Arrow Tool</b> - Deactivates the active tool if any."},
        {"Zoom_Tool", "3dview_zoom.xpm", "<b>Zoom Tool</b> - Zooms the 3D view"},
        {"Pan_Tool", "3dview_pan.xpm", "<b>Pan Tool</b> - Pans the 3D view"},
        {"Rotate_Tool", "3dview_rotate.xpm", "<b>Rotate Tool</b> - Rotates the 3D view"},
    };
    // The object names here must match those tested in onSelectCamToolPopup. An entry added here
    // with a name unknown there would select the rotate tool, the fallback of that handler.
    for (const auto& tool : camTools) {
        QAction* pAction = m_pCamToolMenu->addAction(resourceIcon(tool.pszIcon), QString());
        pAction->setObjectName(QLatin1String(tool.pszName));
        pAction->setWhatsThis(QLatin1String(tool.pszHelp));
    }
    m_pCamToolMenu->setActiveAction(m_pCamToolMenu->actions().first());

    m_pAxisButton = toolButton("m_pAxisButton", "3ddraw_axis.xpm", true, QStringLiteral("Axis display on/off"),
                               "<b>Draw Axis : </b>Display/hide  axis .");
    m_pDrawPlanesButton = toolButton(
        "m_pDrawPlanesButton", "3ddraw_planes.xpm", true, QStringLiteral("Slice planes display on/off"),
        "<b>Draw Plane :</b> Display/hide slice planes. The slice planes can be moved either by moving the "
        "corresponding sliders provided in the 3D Tools palette or by pressing the arrow keys, page up and page down "
        "keys.");
    m_pDrawBBoxButton = toolButton("m_pDrawBBoxButton", "3ddraw_bbox.xpm", true,
                                   QStringLiteral("Mesh bounding box display on/off"),
                                   "<b>Draw BBox : </b>Display/hide mesh bounding box .");
    m_pDrawGridButton = toolButton("m_pDrawGridButton", "3ddraw_grid.xpm", true, QStringLiteral("Grid display on/off"),
                                   "<b>Draw Grid :</b> Display/hide grid.");
    m_pViewTypeButton = toolButton(
        "m_pViewTypeButton", "3dtoggle_view.xpm", false, QStringLiteral("Change view / Reset view"),
        "<b>Change View : </b> 3D view can be toggled around in one of the following views : 1. <b>Top</b> 2. "
        "<b>Bottom</b> 3.  <b>Front</b> 4. <b> Back</b>  5. <b>Left</b> 6. <b>Right</b><br> 7.<b> "
        "Perspective.</b>\n\n<p><b>Reset View :</b> Resets the 3D view to its default settings. Drawing and shading "
        "styles are reset. The transformations applied to the 3D view due to zoom, pan or rotate are undone.</p>");
    m_pViewTypeButton->setFixedSize(32, 26);
    m_pViewModeMenu = menuOf(m_pViewTypeButton);
    // The order of the two entries matters, as they carry no text or name: onSelectViewModePopup
    // takes index 0 as the view toggle and index 1 as the reset.
    m_pViewModeMenu->setActiveAction(m_pViewModeMenu->addAction(resourceIcon("3dtoggle_view.xpm"), QString()));
    m_pViewModeMenu->addAction(resourceIcon("3dreset_view.xpm"), QString());
    m_pAutoRotateButton = toolButton(
        "m_pAutoRotateButton", "rotate_image.xpm", true,
        QStringLiteral("Auto rotate 3D scene. Use '+' and '-' to adjust speed."),
        "<b>Auto Rotate :</b> Rotate objetcs in the 3D scene. Use '+' and '-' to increase/decrease speed of rotation.");
    m_pSynchronizationButton = toolButton(
        "m_pSynchronizationButton", "3dcamera_sync.xpm", true, QStringLiteral("Keep 3D Camera Views Synchronized"),
        "<b>Synchronize 3D Views : </b>Keep the camera views of all visible 3D sequences synchronized so they show "
        "their data viewed from the same angle and at the same zoom level.");
    // Synchronising needs a partner, so the button starts disabled and is enabled below or through
    // setSynchronizationButtonEnable once another window has a 3D view.
    m_pSynchronizationButton->setEnabled(false);
    m_pApplyCurrent3DViewToAll = toolButton(
        "m_pApplyCurrent3DViewToAll", "3Dcamera_apply_to_all.xpm", false,
        QStringLiteral("Apply 3D Camera view of the active window to all displayed sequences"),
        "<b>Apply 3D View to All : </b>Apply the current camera view of the 3D sequence in this window to all open 3D "
        "sequences. This includes the viewing angle and zoom level. This is a one time action and does not keep the "
        "views synchronized. To maintain the same viewing angle and zoom, use the <b>Synchronize 3D Views</b> "
        "button.");
    m_pApplyCurrent3DViewToAll->setEnabled(false);
    pLayout->addWidget(verticalLine(pBar));
    m_pMeasCursorsButton = toolButton(
        "m_pMeasCursorsButton", "3ddisplay_cursors.xpm", true, QStringLiteral("Measurement cursors display on/off"),
        "<b>Measurement Cursors :</b> Displays/hide measurement cursors. Measurement cursors can be moved by dragging "
        "the end points. The distance between the two cursors is displayed in the 3D Tools palette.");
    m_pMeasureVoxelButton = toolButton(
        "m_pMeasureVoxelButton", "VoxelMeasurement.xpm", true, QStringLiteral("Measure source on/off"),
        "<b>Measure source:</b>  Enables/disables source measurement tool.  The measured values are displayed in the "
        "<b>Source tab</b>.");
    m_pMeasureVoxelButton->setMinimumSize(26, 26);
    m_pSourceTransferButton = toolButton(
        "m_pSourceTransferButton", "copy_source_voxels.xpm", false,
        QStringLiteral("Copy/Paste Source results between datasets."),
        "<b>Transfer source results:</b>  Copy/Paste source results.  Copy/Paste source voxels/surface between 3D "
        "datasets.");
    m_pSourceTransferButton->setMinimumSize(26, 26);
    m_pSourceTransferMenu = menuOf(m_pSourceTransferButton);
    // These texts work as keys. onShowSourceTransferPopup compares them to decide which entries to
    // show, and onSelectSourceTransferPopup looks for a scene action with the same text. A
    // reworded or translated entry would no longer be recognised.
    for (const char* pszEntry : {"Copy source voxels", "Copy source surface", "Paste source results",
                                 "Clear pasted sources", "Clear imported sources"})
        m_pSourceTransferMenu->addAction(QLatin1String(pszEntry));
    pLayout->addWidget(verticalLine(pBar));
    m_p3DExportButton = toolButton("m_p3DExportButton", "export_graphics.xpm", false,
                                   QStringLiteral("<b>Export Graphics: </b> Export current 3D View."),
                                   "<b>Export Graphics: </b><br>Export the active view contents as an image file in "
                                   "the selected format.</br>");
    m_p3DExportButton->setIconSize(QSize(26, 26));
    m_p3DExportButton->setFocusPolicy(Qt::NoFocus);

    // The Info button uses toggled, which also fires when code changes the checked state, so the
    // panels follow the button however it was switched.
    connect(m_p3DInfoButton, &QPushButton::toggled, this, &CHXSSequenceWindow::onClick3DViewInfoButton);
    connect(m_pCamToolMenu, &QMenu::triggered, this, &CHXSSequenceWindow::onSelectCamToolPopup);
    // The display buttons use clicked, which setChecked does not emit. update3DToolButtonsStates
    // can therefore set their checked state without starting the toggle handlers again.
    connect(m_pAxisButton, &QToolButton::clicked, this, &CHXSSequenceWindow::onAxisButtonClicked);
    connect(m_pDrawPlanesButton, &QToolButton::clicked, this, &CHXSSequenceWindow::onDrawPlanesButtonClicked);
    connect(m_pDrawBBoxButton, &QToolButton::clicked, this, &CHXSSequenceWindow::onDrawBBoxButtonClicked);
    connect(m_pDrawGridButton, &QToolButton::clicked, this, &CHXSSequenceWindow::onDrawGridButtonClicked);
    connect(m_pViewModeMenu, &QMenu::triggered, this, &CHXSSequenceWindow::onSelectViewModePopup);
    connect(m_pAutoRotateButton, &QToolButton::clicked, this, &CHXSSequenceWindow::onAutoRotateButtonClicked);
    connect(m_pSynchronizationButton, &QToolButton::clicked, this, &CHXSSequenceWindow::onMenuSynchronize3DViewClicked);
    connect(m_pApplyCurrent3DViewToAll, &QToolButton::clicked, this, &CHXSSequenceWindow::onMenuApply3DViewtoAllClicked);
    connect(m_pMeasCursorsButton, &QToolButton::clicked, this, &CHXSSequenceWindow::onMeasCursorsButtonClicked);
    // Unlike its neighbours this button reports through toggled: onTransformObjectChanged unchecks
    // it from code and relies on the handler running to switch the measurement off. Code that
    // wants to change just its look must block its signals.
    connect(m_pMeasureVoxelButton, &QToolButton::toggled, this, &CHXSSequenceWindow::onMeasureVoxelButtonToggled);
    connect(m_pSourceTransferMenu, &QMenu::triggered, this, &CHXSSequenceWindow::onSelectSourceTransferPopup);
    connect(m_pSourceTransferMenu, &QMenu::aboutToShow, this, &CHXSSequenceWindow::onShowSourceTransferPopup);
    // The export goes where the sequence tab's own export button goes.
    connect(m_p3DExportButton, &QToolButton::clicked, this, &CHXSSequenceWindow::onClickExportGraphics);
    // The base's signal reaches this window's slot of the same signature once.
    connect(this, SIGNAL(update3DToolButtonsStates(S3DControls*)), this, SLOT(update3DToolButtonsStates(S3DControls*)),
            Qt::UniqueConnection);

    // Set after the buttons exist, because update3DToolButtonsStates tests this one pointer and
    // then uses most of the button members without further checks.
    m_p3DToolBar = pBar;
    // The window counts once among those with a 3D view; a second one enables synchronisation.
    if (!m_b3DCounted) {
        m_b3DCounted = true;
        // The comparison sees the count before it is raised. The first window compares 0 and
        // leaves the buttons disabled; the second compares 1, and the call then reaches the
        // windows in the map, so the first window's button is enabled as well.
        if (m_n3DViewSequenceCount++ >= 1)
            setSynchronizationButtonEnable(true);
    }
    // A new bar takes over the state that applies to the whole process. setChecked emits no
    // clicked signal, so onMenuSynchronize3DViewClicked does not run and no camera is pushed from
    // here.
    if (CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences())
        m_pSynchronizationButton->setChecked(true);
    return pBar;
}

// Lays out a frame with the label strip in row 0 and the splitter with the scene in row 1. A frame
// is returned even when there is no sequence and hence no scene, so callers must test m_p3DScene,
// not the result.
QWidget* CHXSSequenceWindow::create3DView(QWidget* pParent)
{
    auto* pFrame = new QFrame(pParent);
    pFrame->setObjectName(QStringLiteral("m_p3DViewFrame"));
    auto* pGrid = new QGridLayout(pFrame);
    pGrid->setContentsMargins(0, 0, 0, 0);
    pGrid->setSpacing(0);
    pGrid->addLayout(createLabelStrip(pFrame, &m_p3DLabelEdit, &m_p3DInfoBox, QStringLiteral("m_p3DLabelEdit"),
                                      QStringLiteral("m_p3DInfoBox")),
                     0, 0);
    // Splitter and scene are members with their own guards. If they already exist, the existing
    // ones are placed in the new frame and their connections are not made a second time.
    if (!m_p3DSplitter) {
        m_p3DSplitter = new QSplitter(pFrame);
        m_p3DSplitter->setOpaqueResize(true);
    }
    if (!m_p3DScene && m_pSequence) {
        m_p3DScene = new C3DScene(m_p3DSplitter, m_pSequence->get3DSGManager(), true, "Seq3DView", nullptr);
        connect(m_p3DScene, &C3DView::mouseClicked, this, &CHXSSequenceWindow::mouseClickedOn);
        // Clicks in the three slice views go to the same slots as clicks in the main view. A slice
        // view may be null and is then passed over.
        for (C3DScene::slice_view eView : {C3DScene::CORONAL_VIEW, C3DScene::SAGITTAL_VIEW, C3DScene::TRANSAXIAL_VIEW})
            if (C3DSlice* pSlice = m_p3DScene->get3DSliceView(eView)) {
                connect(pSlice, &C3DSlice::mouseClicked, this, &CHXSSequenceWindow::mouseClickedOn);
                connect(pSlice, &C3DSlice::mouseDblClicked, this, &CHXSSequenceWindow::mouseDblClickedOn);
            }
        m_p3DSplitter->addWidget(m_p3DScene);
        m_p3DScene->setFocusPolicy(Qt::ClickFocus);
        m_p3DScene->addToScene(m_pSequence->get3DVolume());
        m_p3DScene->addToScene(m_pSequence->get3DMesh());
        m_p3DScene->createSliceDisplayLists();
        init3DSceneSignals();
        // The manager belongs to the sequence, not to this window's scene. The unique connection
        // keeps a single object change from being handled twice if this code ever meets a manager
        // that is already connected.
        connect(m_pSequence->get3DSGManager(), &C3DSGManager::signalInformTransformObjectChanged, this,
                &CHXSSequenceWindow::onTransformObjectChanged, Qt::UniqueConnection);
    }
    pGrid->addWidget(m_p3DSplitter, 1, 0);
    return pFrame;
}

void CHXSSequenceWindow::build3DTab(bool bMakeCurrent)
{
    // This test has to come first. Without a sequence create3DView would give a frame without a
    // scene, and because the frame is kept in m_p3DViewFrame, later calls would not try to make
    // the scene again.
    if (!m_pSequence)
        return;
    create3DViewToolBar();
    if (!m_p3DViewFrame)
        m_p3DViewFrame = create3DView(m_pStackedWidget);
    // Repeated calls reuse the bar, frame and scene and add the tab again just when it is missing.
    // bMakeCurrent therefore has an effect only when a tab is really added; an existing tab is not
    // brought to the front here.
    if (m_p3DScene && !getTab(kTabName))
        addTabWidget(m_p3DScene, m_p3DToolBar, m_p3DViewFrame, resourceIcon("3ddraw_axis.xpm"), kTabName, 1,
                     bMakeCurrent);
    set3DViewHideButtonStatus();
}

// Gives the scene, building it on demand without switching to its tab. The result is still null
// when the window has no sequence, so callers test it.
C3DScene* CHXSSequenceWindow::create3DScene()
{
    if (!m_p3DScene)
        build3DTab(false);
    return m_p3DScene;
}

void CHXSSequenceWindow::show3DView()
{
    // On the first call the tab is built and made current in one go. If that yields no scene,
    // mouse tracking and the palettes are still set, so the surrounding interface ends in the same
    // state as on the normal path.
    if (!m_p3DScene) {
        build3DTab(true);
        if (!m_p3DScene) {
            setMouseTracking(true);
            emit showPalettes(false, true);
            return;
        }
    }
    if (m_pTabWidget && getTab(kTabName)) {
        // Painting is held back during the switch so that half-changed pages are not drawn. The
        // two calls must stay paired, or the window would stop repainting.
        setUpdatesEnabled(false);
        setActiveTab(kTabName);
        setUpdatesEnabled(true);
    }
    if (!CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences())
        m_p3DScene->updateScene();
    setMouseTracking(true);
    emit showPalettes(false, true);
}

// On this path showPalettes(false, true) goes out twice, first from show3DView and again after the
// tool states are set, so its receivers must bear being called repeatedly. The tool states come
// after show3DView because that call may first have to build the bar and scene.
void CHXSSequenceWindow::update3DView()
{
    show3DView();
    set3DToolsStates();
    emit showPalettes(false, true);
    if (m_p3DSplitter)
        m_p3DSplitter->setFocus(Qt::OtherFocusReason);
}

// The page held by the tab widget is the tool bar, not the scene, which is why the current page is
// compared with m_p3DToolBar.
bool CHXSSequenceWindow::is3DViewVisible()
{
    // The "3D View" tab is the current one (it sits at index 1 unless "Sequence View" was taken out).
    return m_pTabWidget && m_p3DScene && m_p3DToolBar && m_pTabWidget->currentWidget() == m_p3DToolBar;
}

// ---- Synchronisation across sequence windows ------------------------------------------------------

void CHXSSequenceWindow::setSynchronizationButtonEnable(bool bEnable)
{
    // Covers the windows in the shared map, not just this one. A window whose tool bar is not
    // built yet has no synchronisation button and is skipped.
    for (CHXSSequenceWindow* pWindow : m_oSeqDatasetWindowMap) {
        if (!pWindow || !pWindow->m_pSynchronizationButton)
            continue;
        pWindow->m_pSynchronizationButton->setEnabled(bEnable);
        // Applying once makes no sense while the views already follow each other. With bEnable
        // true the button is enabled if synchronisation is off and disabled if it is on; with
        // bEnable false it is disabled either way.
        if (pWindow->m_pApplyCurrent3DViewToAll)
            pWindow->m_pApplyCurrent3DViewToAll->setEnabled(bEnable && !pWindow->m_pSynchronizationButton->isChecked());
        if (pWindow->m_p3DScene)
            pWindow->m_p3DScene->refresh();
    }
}

// With bAll false the list holds at most one window, the active one. A listed window has a
// non-null m_p3DScene, and callers use that pointer without testing it, so the condition must stay
// in both branches.
QList<CHXSSequenceWindow*> CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(bool bAll)
{
    // Only windows that built their scene count; asking builds nothing.
    QList<CHXSSequenceWindow*> lst;
    if (bAll) {
        // isVisible on the scene is false as soon as one of its parents is hidden, so a window
        // that currently shows another page does not count as having a visible 3D view.
        for (CHXSSequenceWindow* pWindow : m_oSeqDatasetWindowMap)
            if (pWindow && pWindow->get3DSGManager() && pWindow->m_p3DScene && !pWindow->isHidden()
                && pWindow->m_p3DScene->isVisible())
                lst.append(pWindow);
        return lst;
    }
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (!pActive || !pActive->getIsSequenceWindow())
        return lst;
    // The cast is unchecked and depends on the getIsSequenceWindow test above. The map is then
    // searched for the pointer, so a window that is not registered there is left out.
    auto* pWindow = static_cast<CHXSSequenceWindow*>(pActive);
    if (m_oSeqDatasetWindowMap.values().contains(pWindow) && pWindow->get3DSGManager() && pWindow->m_p3DScene
        && pWindow->m_p3DScene->isVisible())
        lst.append(pWindow);
    return lst;
}

// Null covers several cases: the active window shows no 3D scene, no tool is in use, or the tool
// is of another kind. The caller gets a pointer, not a copy of the colour, and should not count on
// it after the tool changes.
const Vec3f* CHXSSequenceWindow::getTransformtoolRGBColor()
{
    const QList<CHXSSequenceWindow*> lstWindows = getSequenceWindowListWithVisible3DView(false);
    if (lstWindows.isEmpty())
        return nullptr;
    C3DToolBase* pTool = lstWindows.first()->m_p3DScene->getCurrentTool();
    if (!pTool || pTool->getToolType() != C3DToolBase::TransformTool)
        return nullptr;
    // The cropping tool shares the kind; only the transform tool has a colour.
    const auto* pTransformTool = qobject_cast<const C3DTransformTool*>(pTool);
    return pTransformTool ? pTransformTool->getToolColorRGB255() : nullptr;
}

// Serves both the lasting synchronisation and the one-time apply. It leaves the process-wide flag
// alone; whether the views go on following each other is decided by the caller.
void CHXSSequenceWindow::apply3DCameraToOthers()
{
    if (m_p3DScene)
        m_p3DScene->on3DViewSynchronize(true);
}

void CHXSSequenceWindow::onMenuSynchronize3DViewClicked()
{
    if (!m_pSynchronizationButton)
        return;
    // When clicked arrives the button has already changed, so isChecked gives the state the user
    // asked for.
    const bool bOn = m_pSynchronizationButton->isChecked();
    if (m_pApplyCurrent3DViewToAll)
        m_pApplyCurrent3DViewToAll->setEnabled(!bOn);
    // The process-wide flag is set before a camera is pushed, so code that asks for it during the
    // push sees the new state.
    CHXProcess::set3DViewSynchronizedInAllDisplayed3DSequences(bOn);
    if (bOn)
        apply3DCameraToOthers();
    // This loop runs when synchronisation is switched off too, so buttons in the other visible
    // windows follow. Setting their checked state emits no clicked signal, and the handler is not
    // entered again for them. This window may be in the list as well; its view direction equals
    // itself and is not set again.
    for (CHXSSequenceWindow* pWindow : getSequenceWindowListWithVisible3DView(true)) {
        if (m_p3DScene && pWindow->m_p3DScene->getViewDirection() != m_p3DScene->getViewDirection())
            pWindow->m_p3DScene->setViewDirection(m_p3DScene->getViewDirection());
        pWindow->m_p3DScene->refresh();
        if (pWindow->m_pSynchronizationButton)
            pWindow->m_pSynchronizationButton->setChecked(bOn);
        if (pWindow->m_pApplyCurrent3DViewToAll)
            pWindow->m_pApplyCurrent3DViewToAll->setEnabled(!bOn);
    }
}

// Pushes the camera once and leaves the synchronisation flag as it is. The scene is built first if
// needed, and without a sequence nothing happens.
void CHXSSequenceWindow::onMenuApply3DViewtoAllClicked()
{
    if (create3DScene())
        apply3DCameraToOthers();
}

void CHXSSequenceWindow::onMenuReset3DViewClicked()
{
    // Synchronised views go back to one common scale; else each to its default camera.
    if (!m_p3DScene)
        return;
    if (CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences())
        m_p3DScene->onResetAllToSameSynchronizedScale();
    else
        m_p3DScene->onResetAll3DView();
}

// ---- Tool bar ---------------------------------------------------------------------------------------

void CHXSSequenceWindow::onClick3DViewInfoButton(bool bShow)
{
    if (!m_p3DInfoButton)
        return;
    // The arrow shows what the next click will do: up to fold the opened panels away, down to open
    // them.
    m_p3DInfoButton->setIcon(resourceIcon(bShow ? "uparrow.xpm" : "downarrow.xpm"));
    // The edits are made by create3DView, after the bar, so either pointer can still be null when
    // the button is toggled.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_p3DLabelEdit), static_cast<QWidget*>(m_p3DInfoBox)})
        if (pWidget)
            pWidget->setVisible(bShow);
    if (!bShow)
        return;
    // The window may be closed in these events: its sequence is gone then.
    const QPointer<CHXSSequenceWindow> pSelf(this);
    hxtoolkit::processEvents();
    // pSelf has to be tested first. If the window was destroyed while events ran, m_pSequence
    // would be read through a dead object. Nothing after this line may run in that case.
    if (!pSelf || !m_pSequence)
        return;
    if (m_p3DLabelEdit)
        m_p3DLabelEdit->loadActiveClickInfo();
    showImageLable(false);
}

void CHXSSequenceWindow::onSelectCamToolPopup(QAction* pAction)
{
    if (!pAction)
        return;
    const QString strName = pAction->objectName();
    // Tool 3, rotate, is the default, and a name not tested below ends there. The others are 0 for
    // the arrow, 1 for zoom and 2 for pan: "Pan_Tool" gives onSelect3DTool(2) and the pan icon on
    // the button.
    int nTool = 3;
    const char* pszIcon = "3dview_rotate.xpm";
    if (strName == QLatin1String("No_Tool")) {
        nTool = 0;
        pszIcon = "arrow.xpm";
    } else if (strName == QLatin1String("Zoom_Tool")) {
        nTool = 1;
        pszIcon = "3dview_zoom.xpm";
    } else if (strName == QLatin1String("Pan_Tool")) {
        nTool = 2;
        pszIcon = "3dview_pan.xpm";
    }
    onSelect3DTool(nTool);
    if (m_pCamToolsButton)
        m_pCamToolsButton->setIcon(resourceIcon(pszIcon));
}

void CHXSSequenceWindow::onAxisButtonClicked()
{
    onToggle3DAxisDisplay();
}

void CHXSSequenceWindow::onDrawPlanesButtonClicked()
{
    onToggle3DPlanesDisplay();
}

void CHXSSequenceWindow::onDrawBBoxButtonClicked()
{
    onToggle3DBBoxDisplay();
}

void CHXSSequenceWindow::onDrawGridButtonClicked()
{
    onToggle3DGridDisplay();
}

void CHXSSequenceWindow::onMeasCursorsButtonClicked()
{
    onToggle3DMeasCursorsDisplay();
}

void CHXSSequenceWindow::onAutoRotateButtonClicked()
{
    onToggle3DAutoRotate();
}

void CHXSSequenceWindow::onMeasureVoxelButtonToggled(bool bOn)
{
    // The start of a measurement is announced before the tool is switched on. If the announcement
    // comes back to onTransformObjectChanged in this window, its text contains "Measure Voxels"
    // and the button stays checked. Switching off is not announced.
    if (bOn && m_pSequence)
        m_pSequence->get3DSGManager()->informTransformObjectChanged(QStringLiteral("Measure Voxels"));
    onToggleMeasureVoxel(bOn);
}

void CHXSSequenceWindow::onTransformObjectChanged(QString strObject)
{
    // Another object taking over ends a running measurement. Unchecking emits toggled, which runs
    // onMeasureVoxelButtonToggled(false) and so switches the tool itself off; if the button was
    // already unchecked, nothing is emitted. A disabled button is left as it is.
    if (m_pMeasureVoxelButton && m_pMeasureVoxelButton->isEnabled()
        && !strObject.contains(QLatin1String("Measure Voxels")))
        m_pMeasureVoxelButton->setChecked(false);
}

void CHXSSequenceWindow::onSelectViewModePopup(QAction* pAction)
{
    if (!pAction || !m_pViewModeMenu)
        return;
    const QList<QAction*> lstActions = m_pViewModeMenu->actions();
    // value() gives null for an index outside the list, and pAction is known not to be null, so a
    // shorter menu leads to no match.
    if (pAction == lstActions.value(0)) {
        onToggle3DView();
        if (m_pViewTypeButton)
            m_pViewTypeButton->setIcon(resourceIcon("3dtoggle_view.xpm"));
    } else if (pAction == lstActions.value(1)) {
        onReset3DView();
        if (m_pViewTypeButton)
            m_pViewTypeButton->setIcon(resourceIcon("3dreset_view.xpm"));
    }
}

void CHXSSequenceWindow::update3DToolButtonsStates(S3DControls* pControls)
{
    if (!pControls || !m_p3DToolBar)
        return;
    m_pAxisButton->setChecked(pControls->m_bAxisShown);
    m_pDrawBBoxButton->setChecked(pControls->m_bBoundingBoxShown);
    m_pMeasCursorsButton->setChecked(pControls->m_bCursorsShown);
    m_pDrawGridButton->setChecked(pControls->m_bGridShown);
    m_pDrawPlanesButton->setChecked(pControls->m_bPlanesShown);
    m_pDrawBBoxButton->setEnabled(pControls->m_bBoundingBoxEnabled);
    m_pMeasCursorsButton->setEnabled(pControls->m_bCursorsEnabled);
    m_pDrawGridButton->setEnabled(pControls->m_bGridEnabled);
    m_pDrawPlanesButton->setEnabled(pControls->m_bPlanesEnabled);
    {
        // This button acts on toggled, so without the blocker a mere display update would start or
        // stop the measurement. The other buttons set here listen to clicked and need no blocker.
        const QSignalBlocker blocker(m_pMeasureVoxelButton);
        m_pMeasureVoxelButton->setChecked(pControls->m_bMeasureSourceOn);
    }
    m_pMeasureVoxelButton->setEnabled(pControls->m_bMeasureEnabled);
    m_pSourceTransferButton->setEnabled(pControls->m_bCopySourceEnabled);
    // Availability is worked out afresh from the 3D views now visible: one view gives 1 > 1,
    // false, and disables synchronisation in the mapped windows; two views enable it.
    setSynchronizationButtonEnable(getSequenceWindowListWithVisible3DView(true).size() > 1);
}

void CHXSSequenceWindow::onShowSourceTransferPopup()
{
    // Copying needs the sequence's own results shown; pasting needs results of another sequence,
    // or of a kind this one does not hold.
    C3DSGManager* pManager = get3DSGManager();
    if (!m_pSourceTransferMenu || !m_pSequence || !pManager)
        return;
    C3DVolume* pVolume = pManager->get3DVolume();
    const bool bValidVolume = pVolume && pVolume->isValid();
    const QList<C3DObject*> lstSources = pManager->get3DSource();
    // The first source stands for the whole list, here and in the isDisplayed test below, so a
    // null first entry counts as no sources.
    const bool bHasSources = !lstSources.isEmpty() && lstSources.first();
    const QString strContent = C3DSGManager::getClipboardContentType();
    // The colon closes the ID, so that the ID S1 is not found in content marked S12:.
    const QString strPrefix = m_pSequence->getSequenceID() + QLatin1Char(':');
    // An empty clipboard rules pasting out. Content from another sequence can be pasted. Content
    // of this sequence can be pasted only where the matching result is gone: its own voxels,
    // copied while the volume is still valid, keep the entry hidden, but once the volume is no
    // longer valid it appears.
    const bool bPaste = !C3DSGManager::getObjectsFromClipboard().isEmpty()
                        && (!strContent.contains(strPrefix)
                            || (strContent.contains(QLatin1String("SourceVoxels")) && !bValidVolume)
                            || (strContent.contains(QLatin1String("SourceSurface")) && !bHasSources));
    for (QAction* pAction : m_pSourceTransferMenu->actions()) {
        const QString strText = pAction->text();
        // bValidVolume is tested first and implies that pVolume is not null, so isDisplayed is not
        // called on a null volume. The sources in the next case are guarded by bHasSources in the
        // same way.
        if (strText == QLatin1String("Copy source voxels"))
            pAction->setVisible(bValidVolume && pVolume->isDisplayed());
        else if (strText == QLatin1String("Copy source surface"))
            pAction->setVisible(bHasSources && lstSources.first()->isDisplayed());
        else if (strText == QLatin1String("Paste source results"))
            pAction->setVisible(bPaste);
        else if (strText == QLatin1String("Clear pasted sources"))
            pAction->setVisible(pManager->getNumberOfPastedSources() > 0);
        else if (strText == QLatin1String("Clear imported sources"))
            pAction->setVisible(pManager->getNumberOfImportedSources() > 0);
    }
}

void CHXSSequenceWindow::onSelectSourceTransferPopup(QAction* pAction)
{
    // Copy and paste through the scene graph's clipboard, carried out by the scene.
    if (!pAction || !m_p3DScene)
        return;
    for (QAction* pSceneAction : m_p3DScene->sourceActions())
        if (pSceneAction->text() == pAction->text()) {
            m_p3DScene->onRightClickMenu(pSceneAction);
            break;
        }
    m_p3DScene->updateScene();
    set3DToolsStates();
}

// ---- Automatic rotation and key-frame animation ------------------------------------------------------

void CHXSSequenceWindow::setAnimationStatus(bool bOn)
{
    if (!m_pAutoRotateButton)
        return;
    // Changes the look of the button and nothing else: no rotation starts or stops here, and the
    // blocker keeps toggled from reaching a listener.
    const QSignalBlocker blocker(m_pAutoRotateButton);
    m_pAutoRotateButton->setChecked(bOn);
}

// The button's checked state is the record of the rotation, so the answer is false until the tool
// bar has been built.
bool CHXSSequenceWindow::isAutoRotationOn()
{
    return m_pAutoRotateButton && m_pAutoRotateButton->isChecked();
}

void CHXSSequenceWindow::onToggle3DAutoRotate()
{
    C3DScene* pScene = create3DScene();
    if (!pScene || !m_pAutoRotateButton)
        return;
    // A key-frame animation has priority. The click has already checked the button, so it is
    // unchecked again and the automatic rotation is not touched.
    if (pScene->isKFAnimating()) {
        setAnimationStatus(false);
        return;
    }
    // The button already shows the new state, so checked starts the rotation and unchecked stops
    // it.
    pScene->startAutoRotate(m_pAutoRotateButton->isChecked());
    // The other synchronised windows show the same rotation state.
    pScene->updateSynchronizedAutoRotateBtnUIState();
}

void CHXSSequenceWindow::signalUpdate3DToolsPalette(SSpKeyFrameAttributes oAttributes, bool bFlag)
{
    emit update3DToolsPalette(oAttributes, bFlag);
}

// ---- Member windows of structured-light clicks and the overview tool ------------------------------------

void CHXSSequenceWindow::onClick3DViewDisplayButton()
{
    // The test stands before the wait cursor is set, so the early return cannot leave that cursor
    // in place. The same order is kept in the hide handler.
    if (!m_pSequence)
        return;
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    // The flag is up just while doShowWindows runs, so that code called from there can tell this
    // request from others. It must be lowered again afterwards, or later single requests would
    // look the same.
    m_bDisplayAll = true;
    doShowWindows(m_pSequence->getAllSLAClicks(), true);
    m_bDisplayAll = false;
    CHXUtilityFns::restoreCursor();
}

void CHXSSequenceWindow::onClick3DViewHideButton()
{
    if (!m_pSequence)
        return;
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    // Clicks whose image window is not visible are passed over, so hideChildWindow is called just
    // for windows on show.
    for (const QString& strClick : m_pSequence->getAllSLAClicks())
        if (isImageWindowVisible(strClick))
            hideChildWindow(strClick);
    CHXUtilityFns::restoreCursor();
}

void CHXSSequenceWindow::onClickTransIllumOverviewButton()
{
    // The action is found by its name, which must match the registered one exactly. If it is not
    // found, the button does nothing.
    if (QAction* pAction = CHXUtilityFns::getAction(QStringLiteral("Transillumination Overview")))
        pAction->trigger();
}

// ---- Mouse tracking and the sequence's 3D data --------------------------------------------------------------

void CHXSSequenceWindow::setMouseTracking(bool bOn)
{
    // Qt does not pass mouse tracking on to child widgets, so the scene is set separately.
    // QWidget::setMouseTracking is not virtual: a call through a QWidget pointer goes past this
    // method and leaves the scene unchanged.
    if (m_p3DScene)
        m_p3DScene->setMouseTracking(bOn);
    QWidget::setMouseTracking(bOn);
}

void CHXSSequenceWindow::setOriginalVoxels(C3DVolume& oVolume)
{
    // Without a sequence the volume is ignored and nothing is kept in the window. The same holds
    // for the two setters that follow.
    if (m_pSequence)
        m_pSequence->setOriginalVoxels(oVolume);
}

void CHXSSequenceWindow::setInterpolatedVoxels(C3DVolume& oVolume)
{
    if (m_pSequence)
        m_pSequence->setInterpolatedVoxels(oVolume);
}

void CHXSSequenceWindow::set3DSourcePowerBkp(QList<C3DObject*> lstSources)
{
    if (m_pSequence)
        m_pSequence->set3DSourcePowerBkp(lstSources);
}

float CHXSSequenceWindow::get3DSourcePower(QString& strKey)
{
    // Zero is also the answer when there is no sequence, so a caller cannot tell that case from a
    // source whose power is zero.
    return m_pSequence ? m_pSequence->get3DSourcePower(strKey) : 0.0f;
}

// ---- Smoothing and binning for every member ---------------------------------------------------------

void CHXSSequenceWindow::onSmoothingValueChanged(int nValue)
{
    // The sequence is tested here because spreadFilterValue uses it without a check. A new caller
    // of that method must do the same.
    if (m_pSequence)
        spreadFilterValue(false, nValue);
}

void CHXSSequenceWindow::onBinningValueChanged(int nValue)
{
    if (m_pSequence)
        spreadFilterValue(true, nValue);
}

void CHXSSequenceWindow::spreadFilterValue(bool bBinning, int nValue)
{
    // The pointer to member lets one routine serve both settings; what differs between them is
    // kept in the bBinning branches. The sequence's own setting is written first, then those of
    // its members.
    int SImageAdjust::*pField = bBinning ? &SImageAdjust::nBinning : &SImageAdjust::nSmoothing;
    SImageAdjust* pAdjust = m_pSequence->getImageAdjust();
    pAdjust->*pField = nValue;
    if (bBinning)
        pAdjust->bBinningListSet = true;
    for (CHXSDataset* pDataset : existingDatasets()) {
        SImageAdjust* pOwn = pDataset->getToolInfo()->getImageAdjust();
        // Members that already hold the value keep their measurements and are not processed again.
        // With a new value of 4 and members at 1, 4 and 2, the first and third are updated and the
        // second is skipped.
        if (pOwn->*pField == nValue)
            continue;
        // An open member window applies and redraws it itself.
        if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset)) {
            // The member's setting is deliberately not written here, so the window's handler still
            // finds the old value when it starts.
            if (bBinning)
                pWindow->onBinningValueChanged(nValue);
            else
                pWindow->onSmoothingValueChanged(nValue);
            continue;
        }
        // Binning makes the measurements stale before the new value is in, smoothing after.
        CROIManager* pManager = pDataset->roiManager();
        if (bBinning && pManager)
            pManager->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
        // The setting is stored before the dataset is told, so that code reading it during the
        // change finds the new value.
        pOwn->*pField = nValue;
        if (bBinning)
            pDataset->onBinningChange(nValue);
        else
            pDataset->onSmoothingChange(nValue);
        if (!bBinning && pManager)
            pManager->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
    }
    // Sent once, after the members are done, so receivers do not see a mixture of old and new
    // binning among them. Smoothing sends no such signal.
    if (bBinning)
        emit signalBinningChanged(true);
    // The thumbnails hold copies of their members' images: they take the binned or smoothed ones
    // before the settings are spread over them, as after a unit change.
    float fLow = 0.0f, fHigh = 0.0f;
    // The two range values are needed for the call but not used afterwards; what counts here is
    // its effect on the thumbnails.
    thumbnailRangesForUnit(pAdjust->bFullScale, false, fLow, fHigh);
    updateCurrentSettingsToAllImages(false);
    // Palettes and the sequence view come last, once members, thumbnails and settings agree;
    // refreshed earlier, they could show values from before the change.
    m_pSequence->signalUpdateSequenceInPalettes();
    updateSequenceView();
}
