// The 3D scene widget: its slice views and splitters, its tools, the two-pass paint with the tools
// between and after the passes, the colour bars, and the picture of the scene with its slices.

#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/view3d/C3DScene.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DSelectionTool.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/view3d/C3DTransformTool.h"
#include "hxcore/view3d/View3DWindowAccess_p.h"
#include "hxcore/views/HXSImageView.h"
#include "hxtoolkit/gl/GlProjection.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QSplitter>

#include <algorithm>

// Shows the 3D scene as a widget, optionally beside three slice views, and composes pictures of
// both. The constructor builds the slices and their splitters, then the tools; scene settings made
// afterwards reach the slices through direct calls or signals. The manager's update3DView signal
// leads to refresh, which schedules paintGL; that draws the manager's graph twice, opaque and then
// translucent parts, with the current tool in between or after, and the colour bars last. Objects,
// slices and tools are held by guarded pointers, so code that walks the slices tests for null.
C3DScene::C3DScene(QWidget* pParent, C3DSGManager* pManager, bool bSliceViews, const char* pszName,
                   QOpenGLWidget* pShare)
    : C3DView(pParent, pManager, bSliceViews)
    , m_bSliceViews(bSliceViews)
{
    Q_UNUSED(pShare)
    // The windows name the scenes they make ("3DView", "Seq3DView"); the scene goes by the name
    // of its class.
    Q_UNUSED(pszName)
    setObjectName(QStringLiteral("C3DScene"));
    // Slice views need a splitter as parent to be placed in. Without one the flag is cleared
    // below, and get3DSliceView then returns null for every view.
    auto* pParentSplitter = qobject_cast<QSplitter*>(pParent);
    if (m_bSliceViews && pParentSplitter) {
        m_pVSplitter = new QSplitter(Qt::Vertical, pParent);
        auto* pHSplitter = new QSplitter(Qt::Horizontal, pParent);
        m_pVSplitter->setOpaqueResize(true);
        pHSplitter->setOpaqueResize(true);
        // The order matters: the position in this table becomes the index in m_pSlices, which is
        // read with the slice_view values further down.
        const struct {
            axis eAxis;
            const char* pszName;
            QWidget* pParent;
        } views[3] = {{Z_AXIS_BIT, "Coronal", pHSplitter},
                      {X_AXIS_BIT, "Sagittal", pHSplitter},
                      {Y_AXIS_BIT, "Transaxial", m_pVSplitter}};
        for (int i = 0; i < 3; ++i) {
            auto* pSlice = new C3DSlice(views[i].pParent, pManager, views[i].eAxis, views[i].pszName, this);
            pSlice->setObjectName(QLatin1String(views[i].pszName));
            m_pSlices[i] = pSlice;
        }
        pHSplitter->addWidget(m_pSlices[CORONAL_VIEW]);
        pHSplitter->addWidget(m_pSlices[SAGITTAL_VIEW]);
        // Both splitters start as children of the parent; addWidget moves the horizontal one into
        // the vertical one, giving coronal and sagittal side by side above transaxial.
        m_pVSplitter->addWidget(pHSplitter);
        m_pVSplitter->addWidget(m_pSlices[TRANSAXIAL_VIEW]);
        // These connections are matched by their text at run time, so a changed signature on
        // either side still compiles but no longer connects.
        for (const QPointer<C3DSlice>& pSlice : m_pSlices) {
            connect(this, SIGNAL(planeDistanceChanged(axis, const double&)), pSlice,
                    SLOT(setPlaneDistance(axis, const double&)));
            connect(this, SIGNAL(updateAxialSlicePosition(Coord3d)), pSlice, SLOT(updateAxialSlicePosition(Coord3d)));
            connect(pSlice, SIGNAL(updateAxialSliceView(axis, Coord3d)), this, SLOT(updateAxialSliceView(axis, Coord3d)));
            connect(this, SIGNAL(showDistanceLine(bool)), pSlice, SLOT(showDistanceLine(bool)));
        }
        pParentSplitter->insertWidget(0, m_pVSplitter);
        for (const QPointer<C3DSlice>& pSlice : m_pSlices)
            pSlice->setDrawPlanes(false);
        // The sizes act as relative weights: 200 to 100 gives the upper row about two thirds of
        // the height, whatever the window size.
        m_pVSplitter->setSizes({200, 100});
        pHSplitter->setSizes({100, 100});
        pParentSplitter->setSizes({50, 50});
    } else {
        m_bSliceViews = false;
    }
    connect(pManager, SIGNAL(update3DView()), this, SLOT(refresh()));

    // Comes after the slices are made, since setDrawAxis passes the setting on to them.
    setDrawAxis(true);
    setGridShown(false);
    setSlicePlanesShown(false);
    emit update3DToolButtons();
    setBoundingBoxShown(false);
    m_pTransformTool = new C3DTransformTool(this);
    m_pCroppingTool = new C3DCroppingTool(this);
    m_pHoverSelectionTool = new C3DSelectionTool(this);
    m_pHoverSelectionTool->setSelectionMode(C3DSelectionTool::HOVER_MODE);
    m_pSelectionTool = new C3DSelectionTool(this);
    m_pSelectionTool->setSelectionMode(C3DSelectionTool::SELECT_MODE);

    for (const char* pszText : {"Copy source voxels", "Copy source surface", "Paste source results",
                                "Clear pasted sources", "Clear imported sources"}) {
        QAction* pAction = clickMenu()->addAction(QLatin1String(pszText));
        m_lstSourceActions.append(pAction);
    }
}

C3DScene::~C3DScene()
{
    // A scene that was never initialised has no context to make current.
    if (context())
        makeCurrent();
    if (m_pQuadric)
        gluDeleteQuadric(m_pQuadric);
    // The view lets go of its current tool before the tools are deleted, so it keeps no pointer to
    // a deleted one.
    setCurrentTool(nullptr);
    delete m_pHoverSelectionTool.data();
    delete m_pSelectionTool.data();
    delete m_pTransformTool.data();
    delete m_pCroppingTool.data();
}

void C3DScene::initializeGL()
{
    C3DView::initializeGL();
    // One quadric serves the whole scene; paintGL hands it to the objects and the destructor frees
    // it.
    m_pQuadric = gluNewQuadric();
    gluQuadricNormals(m_pQuadric, GLU_SMOOTH);
    gluQuadricOrientation(m_pQuadric, GLU_INSIDE);
}

void C3DScene::resizeGL(int nWidth, int nHeight)
{
    C3DView::resizeGL(nWidth, nHeight);
    for (const QPointer<C3DSlice>& pSlice : m_pSlices)
        if (pSlice)
            pSlice->update();
}

// Draws the current tool if it is of the given type. paintGL calls this once per type, so at most
// one of its three calls draws, and the type decides at which stage of the paint that happens.
void C3DScene::drawTool(int nType)
{
    C3DToolBase* pTool = getCurrentTool();
    if (!pTool || pTool->getToolType() != nType)
        return;
    // Tools are drawn unlit; lighting is switched back on only if it was on before.
    const GLboolean bLighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    pTool->draw();
    if (bLighting)
        glEnable(GL_LIGHTING);
}

void C3DScene::paintGL()
{
    if (!isVisible())
        return;
    C3DSGManager* pManager = get3DSGManager();
    // Repeated at each paint so that objects added since the last one get the quadric too.
    if (pManager)
        for (C3DObject* pObject : pManager->getAll3DObjects())
            pObject->setQuadric(m_pQuadric);
    beginPaintGL();
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    if (pManager) {
        // Opaque objects first, the manipulation tools over them, then the translucent ones.
        glAlphaFunc(GL_EQUAL, 1.0f);
        // The alpha test splits the graph by fragment: one with alpha 1.0 passes here and fails
        // the second pass, one with alpha 0.4 is dropped here and drawn there. The test is off in
        // between, so the tools are not filtered by their alpha.
        glEnable(GL_ALPHA_TEST);
        pManager->renderSceneGraph(GL_RENDER);
        glDisable(GL_ALPHA_TEST);
        drawTool(C3DToolBase::TransformTool);
        drawTool(C3DToolBase::CroppingTool);
        glAlphaFunc(GL_LESS, 1.0f);
        glEnable(GL_ALPHA_TEST);
        pManager->renderSceneGraph(GL_RENDER);
        glDisable(GL_ALPHA_TEST);
        drawTool(C3DToolBase::SelectionTool);
    }
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    endPaintGL();
    // Drawn after endPaintGL, on top of the finished scene; the help display suppresses them.
    if (!isDisplayHelp())
        renderColorBars();
}

void C3DScene::addToScene(C3DObject* p3DObject)
{
    if (!p3DObject)
        return;
    // An object added again is not listed twice, but it is still passed to the slices and the
    // scene is still updated.
    bool bPresent = false;
    for (const QPointer<C3DObject>& p : qAsConst(m_lstObjects))
        bPresent = bPresent || p == p3DObject;
    if (!bPresent)
        m_lstObjects.append(p3DObject);
    // The unique connection keeps an object added twice from being rendered twice per signal.
    connect(this, SIGNAL(renderScene(const bool)), p3DObject, SLOT(render(const bool)), Qt::UniqueConnection);
    if (m_bSliceViews) {
        for (const QPointer<C3DSlice>& pSlice : m_pSlices) {
            if (!pSlice)
                continue;
            pSlice->addToSlice(p3DObject);
            connect(this, SIGNAL(boundingBoxChanged(const Coord3d&, const Coord3d&)), pSlice,
                    SLOT(setBBox(const Coord3d&, const Coord3d&)), Qt::UniqueConnection);
        }
    }
    updateScene();
}

// The scene does not own its objects; one deleted elsewhere leaves a null entry in the list, which
// is skipped here.
QList<C3DObject*> C3DScene::sceneObjects() const
{
    QList<C3DObject*> lst;
    for (const QPointer<C3DObject>& p : m_lstObjects)
        if (p)
            lst.append(p.data());
    return lst;
}

C3DSlice* C3DScene::get3DSliceView(slice_view eView) const
{
    // A value outside the three single views gives null, so callers must test the result.
    if (!m_bSliceViews || eView < CORONAL_VIEW || eView > TRANSAXIAL_VIEW)
        return nullptr;
    return m_pSlices[eView].data();
}

void C3DScene::updateScene()
{
    updateBBox(true);
    for (const QPointer<C3DSlice>& pSlice : m_pSlices)
        if (pSlice)
            pSlice->initializeDistanceLine();
    refresh();
}

void C3DScene::refresh()
{
    // Counts requests, not paints: update only schedules a paint, and several calls before the
    // next one are merged.
    ++m_nRefreshes;
    update();
}

void C3DScene::setDrawAxis(bool bDraw)
{
    C3DView::setDrawAxis(bDraw);
    emit update3DToolButtons();
    for (const QPointer<C3DSlice>& pSlice : m_pSlices)
        if (pSlice)
            pSlice->setDrawAxis(bDraw);
}

// QWidget's own function is not virtual, so a call through a QWidget pointer reaches the scene but
// not the slices.
void C3DScene::setMouseTracking(bool bEnable)
{
    if (m_bSliceViews)
        for (const QPointer<C3DSlice>& pSlice : m_pSlices)
            if (pSlice)
                pSlice->setAttribute(Qt::WA_MouseTracking, bEnable);
    setAttribute(Qt::WA_MouseTracking, bEnable);
}

void C3DScene::createSliceDisplayLists()
{
    for (const QPointer<C3DSlice>& pSlice : m_pSlices)
        if (pSlice)
            pSlice->createDisplayLists();
}

void C3DScene::refreshSliceViews()
{
    for (const QPointer<C3DSlice>& pSlice : m_pSlices)
        if (pSlice)
            pSlice->update();
}

void C3DScene::refreshSlice(slice_view eView)
{
    // A single view that does not exist is ignored.
    if (eView == ALL_SLICE_VIEWS)
        refreshSliceViews();
    else if (C3DSlice* pSlice = get3DSliceView(eView))
        pSlice->update();
}

void C3DScene::setSliceDirty(C3DObject* pObject, slice_view eView, bool bDirty)
{
    setSliceDirty(QList<C3DObject*>{pObject}, eView, bDirty);
}

void C3DScene::setSliceDirty(QList<C3DObject*> lstObjects, slice_view eView, bool bDirty)
{
    // A single view matches one index and ALL_SLICE_VIEWS matches all three; without slice views
    // nothing happens. The two functions below choose their slices the same way.
    for (int i = 0; i < 3; ++i)
        if (eView == ALL_SLICE_VIEWS || eView == i)
            if (C3DSlice* pSlice = get3DSliceView(static_cast<slice_view>(i)))
                pSlice->setSliceDirty(lstObjects, bDirty);
}

void C3DScene::setAllObjectSlicesDirty(slice_view eView, bool bDirty)
{
    for (int i = 0; i < 3; ++i)
        if (eView == ALL_SLICE_VIEWS || eView == i)
            if (C3DSlice* pSlice = get3DSliceView(static_cast<slice_view>(i)))
                pSlice->setAllObjectSlicesDirty(bDirty);
}

void C3DScene::setAllOrganSlicesDirty(slice_view eView, bool bDirty)
{
    for (int i = 0; i < 3; ++i)
        if (eView == ALL_SLICE_VIEWS || eView == i)
            if (C3DSlice* pSlice = get3DSliceView(static_cast<slice_view>(i)))
                pSlice->setAllOrganSlicesDirty(bDirty);
}

bool C3DScene::isSliceDirty(C3DObject* pObject, slice_view eView) const
{
    C3DSlice* pSlice = get3DSliceView(eView);
    // An absent slice counts as not dirty.
    return pSlice && pSlice->isSliceDirty(pObject);
}

// ---- Colour bars ---------------------------------------------------------------------------------------

void C3DScene::renderColorBars()
{
    C3DSGManager* pManager = get3DSGManager();
    if (!pManager)
        return;
    // glBindBuffer is a pointer loaded at run time and is null where the driver lacks it. With a
    // buffer still bound, vertex pointers into client memory would be taken as offsets into that
    // buffer.
    if (glBindBuffer)
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    C3DMesh* pMesh = pManager->get3DMesh();
    C3DVolume* pVolume = pManager->get3DVolume();
    // A sequence window whose current source is pasted or imported shows that source's scale.
    for (CHXSSequenceWindow* pWindow : hxview3d::sequenceWindows()) {
        // The first window that holds this scene decides, and the search ends there.
        if (!pWindow || !hxview3d::holds(pWindow, this))
            continue;
        if (CHXSToolInfo* pInfo = hxview3d::toolInfo(pWindow)) {
            const QString strSource = pInfo->get3DControls()->m_strCurrentSource;
            // A name that leads to no node, or to one that is not a volume, gives null, and then
            // no bar is drawn.
            if (strSource.compare(QLatin1String("Original"), Qt::CaseInsensitive) != 0)
                pVolume = qobject_cast<C3DVolume*>(pManager->getNode(strSource));
        }
        break;
    }
    // Both are needed even when a single bar is shown, because the tests below read both.
    if (!pMesh || !pVolume)
        return;
    QFont oFont = QApplication::font();
    // Qt rejects point sizes below 1; with a text size of 1 the small font stays at 1 instead of
    // dropping to 0.
    oFont.setPointSize(std::max(1, prefs.m_n3DTextSize));
    QFont oSmall = oFont;
    oSmall.setPointSize(std::max(1, prefs.m_n3DTextSize - 1));
    const int fh = QFontMetrics(oFont).height();
    const bool bSource = pVolume->isValid() && pVolume->isDisplayed();
    const bool bDensity = pMesh->isValid() && pMesh->isPhotonDensityMappingValid() && pMesh->getColorPalette() &&
                          pMesh->isDisplayed() && pMesh->isShowPhotonDensity();
    if (!bSource && !bDensity)
        return;
    // Two bars share the height: 600 pixels give each 300, with the density bar above the source
    // bar.
    int h = glHeight();
    if (bSource && bDensity)
        h /= 2;
    const QColor oText = prefs.m_o3DViewTextColor;
    auto text = [this, &oText](double x, double y, const QString& strText, const QFont& oUseFont) {
        glColor3f(float(oText.redF()), float(oText.greenF()), float(oText.blueF()));
        renderText(x, y, 0.0, strText, oUseFont);
    };
    // Saves the states switched off below. The early returns all lie above this line, so the push
    // is always matched by the glPopAttrib at the end.
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    const int x0 = glWidth() - 100;
    if (bSource) {
        hxgl::setRecordedViewport(x0, 8, 100, h);
        // The projection matches the viewport in size, so one unit is one pixel and the positions
        // below can be read as pixels.
        hxgl::setRecordedOrtho(0.0, 100.0, 0.0, h, -1.0, 1.0);
        // The offset leaves room for the two text lines: with a font height of 16 it is 38, above
        // the unit at 23 and the title at 8.
        CHXSImageView::renderColorBar(pVolume->getColorPalette(), this, 5.0f, float(2 * fh + 6), 30.0f,
                                      float(h - 4 * fh - 2), true);
        text(5.0, fh + 7.0, m_strDisplayPhotonUnit, oSmall);
        text(5.0, 8.0, QStringLiteral("Source Intensity"), oFont);
    }
    if (bDensity) {
        hxgl::setRecordedViewport(x0, bSource ? h : 0, 100, h);
        hxgl::setRecordedOrtho(0.0, 100.0, 0.0, h, -1.0, 1.0);
        CHXSImageView::renderColorBar(pMesh->getColorPalette(), this, 5.0f, float(2 * fh + 2), 30.0f,
                                      float(h - 3 * fh - 2), true);
        QString strUnit, strTitle;
        // Any value other than 1 and 3 leaves both texts empty.
        if (m_ePhotonDensityUnit == 1) {
            strUnit = QString::fromUtf8("photons/mm\u00b3");
            strTitle = QStringLiteral("Photon Density");
        } else if (m_ePhotonDensityUnit == 3) {
            strTitle = QStringLiteral("NTF Efficiency");
        }
        text(5.0, fh + 2.0, strUnit, oSmall);
        text(5.0, 2.0, strTitle, oFont);
    }
    glPopAttrib();
}

// ---- Pictures -------------------------------------------------------------------------------------------

QImage C3DScene::getImage()
{
    makeCurrent();
    repaint();
    // Format_RGB32 drops the alpha channel, so translucent pixels of the framebuffer do not show
    // through in the composed picture.
    const QImage S = grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QImage C, G, T;
    if (m_bSliceViews) {
        if (C3DSlice* p = get3DSliceView(CORONAL_VIEW))
            C = p->getImage();
        if (C3DSlice* p = get3DSliceView(SAGITTAL_VIEW))
            G = p->getImage();
        if (C3DSlice* p = get3DSliceView(TRANSAXIAL_VIEW))
            T = p->getImage();
    }
    // Without slice pictures the scene's own picture is the whole result.
    if (C.isNull() && G.isNull() && T.isNull())
        return S;
    int H = S.height();
    // Without a scene picture the height comes from the slices plus a gap of 5, which the
    // calculation of D below then yields again.
    if (S.isNull())
        H = T.height() + (!C.isNull() ? C.height() + 5 : !G.isNull() ? G.height() + 5 : 0);
    const QImage::Format eFormat = !S.isNull() ? S.format() : !C.isNull() ? C.format() : !G.isNull() ? G.format() : T.format();
    const int W = !T.isNull() ? T.width() + S.width() : G.width() + C.width() + S.width();
    // D is the height the stacked slices leave free, and serves as the gap in both directions.
    // With C 200x395, G 195x395, T 400x200 and S 800x600, D is 5 and the result 1205x600: G starts
    // at x 205, T at y 400 and S at x 405.
    const int D = !C.isNull() ? H - (C.height() + T.height()) : !G.isNull() ? H - (G.height() + T.height()) : H - T.height();
    // An image without width or height would be null and could not be painted on.
    QImage oResult(std::max(1, W + D), std::max(1, H), eFormat);
    // The fill colour shows in the gaps between the pictures.
    oResult.fill(QColor(240, 240, 240));
    QPainter oPainter(&oResult);
    if (!C.isNull())
        oPainter.drawImage(0, 0, C);
    if (!G.isNull())
        oPainter.drawImage(C.width() + D, 0, G);
    if (!T.isNull())
        oPainter.drawImage(0, D + (!C.isNull() ? C.height() : G.height()), T);
    if (!S.isNull())
        oPainter.drawImage(!T.isNull() ? T.width() + D : C.width() + G.width() + 2 * D, 0, S);
    return oResult;
}

QImage C3DScene::getAnimatedImage(unsigned int nWidth, unsigned int nHeight)
{
    Q_UNUSED(nWidth)
    Q_UNUSED(nHeight)
    // A widget's frame lives in its framebuffer object: one step, a fresh paint, then the grab.
    makeCurrent();
    // The step comes before the paint so that the frame shows it; repaint paints at once, where
    // update would only schedule it. The picture has the size of the widget, not the size passed
    // in.
    animateView();
    repaint();
    return grabFramebuffer();
}
