/*
 * Draws analysis results as a grid of OpenGL tiles with colour bars at the right, and lets the
 * mouse highlight, select and remove results or mark voxels with a rectangle. m_oAnalysisParams
 * holds the results in tile order, and a result's index there is also its tile number. Setters
 * mostly store state and raise a flag; paintGL then derives the shared bounding box and colour
 * range and draws from them. Mouse handlers use window pixels with the origin at the bottom left,
 * and rectangles are kept in the box coordinates that the tiles share. Converting between the two,
 * or picking, needs the context current and the tile's view set up first.
 */
#include <GL/glew.h>

#include "window/CLongitudinalStudyBrowserView.h"

#include "hxcore/gl/HXSGLPicking.h"
#include "hxcore/views/HXSImageView.h"
#include "hxtoolkit/gl/Singleton.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <GL/glu.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <vector>

CLongitudinalStudyBrowserView::CLongitudinalStudyBrowserView(QWidget* pParent)
    : CDLView(pParent)
{
    setObjectName(QStringLiteral("CLongitudinalStudyBrowserView"));
    // Without tracking, Qt sends move events only while a button is held, and the hover logic in
    // mouseMoveEvent would not see a plain pointer movement.
    setMouseTracking(true);
    // The menu is a child of the widget, so Qt deletes it together with the view.
    m_pRemoveMenu = new QMenu(this);
    QAction* pRemove = m_pRemoveMenu->addAction(QStringLiteral("Remove"));
    connect(pRemove, SIGNAL(triggered()), this, SLOT(onClickRemoveAction()));
}

CLongitudinalStudyBrowserView::~CLongitudinalStudyBrowserView()
{
    m_oAnalysisParams.clear();
}

// ---- Results ---------------------------------------------------------------------------------

void CLongitudinalStudyBrowserView::setAnalysisParms(sAnalysisBase& oResult)
{
    // Type 0 results are kept ahead of type 1 results. With types 0, 0, 1 in the list, a new type
    // 0 result goes in at index 2 and the type 1 result moves to index 3.
    if (oResult.m_nResultType == 0) {
        // The end of the list is the fallback when no type 1 result is there to insert before.
        int nAt = m_oAnalysisParams.size();
        for (int i = 0; i < m_oAnalysisParams.size(); ++i)
            if (m_oAnalysisParams.at(i).m_nResultType == 1) {
                nAt = i;
                break;
            }
        m_oAnalysisParams.insert(nAt, oResult);
    } else {
        m_oAnalysisParams.append(oResult);
        // The palette is taken from the element inside the list, not from oResult, because the
        // list element is the one that gets drawn.
        CILPalette* pPalette = m_oAnalysisParams.last().m_oMesh.getColorPalette();
        pPalette->setColorTableType(HXS_COLORTABLE_TYPES(2), 0.0f, 1.0f);
        pPalette->setReversed(0);
    }
    // The flag stays up until the end of the next paintGL, which recomputes the colour range and
    // refreshes the palettes of the colour bars. No repaint is requested here.
    m_bResultsChanged = true;
}

void CLongitudinalStudyBrowserView::clear3DView()
{
    m_oAnalysisParams.clear();
    m_oLoadedResults.clear();
    m_oSelectedList.clear();
    // -1 stands for no active result. An index kept from before would point past the end of the
    // emptied list.
    m_iActiveResult = -1;
    m_strHighListedResult.clear();
    emit upadteAnlysisParameters(QString(), QString());
    update();
    // GL calls outside paintGL need the widget's context made current first.
    makeCurrent();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    doneCurrent();
}

void CLongitudinalStudyBrowserView::removeResultAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_oAnalysisParams.size())
        return;
    // o refers to an element inside the list and dangles once removeAt has run. The two names are
    // therefore copied for the signal, and the uses of o.key() come before the removal.
    const sAnalysisBase& o = m_oAnalysisParams.at(nIndex);
    const QString strSequence = o.m_strSequenceID, strName = o.m_strResultName;
    m_oLoadedResults.removeOne(o.key());
    m_oSelectedList.removeAll(o.key());
    if (m_strHighListedResult == o.key())
        m_strHighListedResult.clear();
    m_oAnalysisParams.removeAt(nIndex);
    // An index beyond the shortened list is reset to none. With three results and index 2 active,
    // removing one leaves two, so 2 is no longer valid.
    if (m_iActiveResult >= m_oAnalysisParams.size())
        m_iActiveResult = -1;
    m_bResultsChanged = true;
    update();
    // Emitted last, so that receivers connected directly find the list already without the result.
    emit upadteAnlysisParameters(strSequence, strName);
}

void CLongitudinalStudyBrowserView::onClickRemoveAction()
{
    // m_iRemoveIndex is set by the right click that opens the menu, and -1 means nothing is
    // waiting for removal. It is reset before removing, so the same request cannot run twice.
    if (m_iRemoveIndex == -1)
        return;
    const int nIndex = m_iRemoveIndex;
    m_iRemoveIndex = -1;
    removeResultAt(nIndex);
}

void CLongitudinalStudyBrowserView::onClickRemoveSelectedAction()
{
    if (m_oSelectedList.isEmpty())
        return;
    // removeResultAt takes keys out of m_oSelectedList while this loop runs, so the test uses a
    // copy.
    const QStringList lstSelected = m_oSelectedList;
    // Running from the end keeps the indexes still to be visited valid. Removing 3 and then 1 hits
    // the intended results, whereas removing 1 first would shift the former 3 to 2.
    for (int i = m_oAnalysisParams.size() - 1; i >= 0; --i)
        if (lstSelected.contains(m_oAnalysisParams.at(i).key()))
            removeResultAt(i);
}

void CLongitudinalStudyBrowserView::onStateChangeDisplaySurfaceCB(bool bOn)
{
    m_bDisplaySurface = bOn;
    update();
}

void CLongitudinalStudyBrowserView::onStateChangePhotonDensityMapCB(int nState)
{
    // Any non-zero state counts as on, a partially checked box included. The flag reaches the
    // meshes in renderAnalysisResult.
    m_bDisplayPhotonDensityMap = nState != 0;
    update();
}

void CLongitudinalStudyBrowserView::onStateChangeDisplayVoxels(bool bOn)
{
    m_bDisplayVoxels = bOn;
    update();
}

// ---- Colour range --------------------------------------------------------------------------

void CLongitudinalStudyBrowserView::getAggregateMinMax(float* pBMin, float* pBMax, float* pQMin, float* pQMax) const
{
    *pBMin = *pBMax = *pQMin = *pQMax = -1.0f;
    // Tracks whether a kind has been met yet. A kind without results keeps -1 for both of its
    // limits.
    bool bB = false, bQ = false;
    for (const sAnalysisBase& o : m_oAnalysisParams) {
        const float fMin = o.m_oSourceVolume.getAttribMinValue(), fMax = o.m_oSourceVolume.getAttribMaxValue();
        const bool bBTOM = o.m_nResultType == 0;
        // Type 0 feeds the first pair of limits and any other type the second. The reference lets
        // one code path update the flag of the right pair.
        bool& bSeen = bBTOM ? bB : bQ;
        float* pMin = bBTOM ? pBMin : pQMin;
        float* pMax = bBTOM ? pBMax : pQMax;
        // The first result of a kind overwrites the -1 placeholder, which would otherwise win the
        // minimum for positive data. Ranges 2 to 5 and 1 to 4 combine to 1 to 5.
        if (!bSeen) {
            *pMin = fMin;
            *pMax = fMax;
            bSeen = true;
        } else {
            *pMin = std::min(*pMin, fMin);
            *pMax = std::max(*pMax, fMax);
        }
    }
}

void CLongitudinalStudyBrowserView::getMinMax(float* pBMin, float* pBMax, float* pQMin, float* pQMax) const
{
    *pBMin = m_fBTOMMin;
    *pBMax = m_fBTOMMax;
    *pQMin = m_fQTOMMin;
    *pQMax = m_fQTOMMax;
}

void CLongitudinalStudyBrowserView::setCurrentMinMax(float fBMin, float fBMax, float fQMin, float fQMax)
{
    // Storing computed limits also withdraws a pending custom range, so updateAggregateMinMax uses
    // these values when it is called next.
    m_fBTOMMin = fBMin;
    m_fBTOMMax = fBMax;
    m_fQTOMMin = fQMin;
    m_fQTOMMax = fQMax;
    m_bCustomRangeChanged = false;
}

void CLongitudinalStudyBrowserView::setCustomRange(float fBMin, float fBMax, float fQMin, float fQMax)
{
    m_fCustomBTOMMin = fBMin;
    m_fCustomBTOMMax = fBMax;
    m_fCustomQTOMMin = fQMin;
    m_fCustomQTOMMax = fQMax;
    // Only values and a flag are stored; the palettes take the range in the next paintGL. The flag
    // is cleared at the end of that paint, while the palettes keep the limits until another update
    // replaces them.
    m_bCustomRangeChanged = true;
}

void CLongitudinalStudyBrowserView::updateAggregateMinMax()
{
    // The custom limits count only while their flag is up; otherwise the limits last given to
    // setCurrentMinMax apply. Results of the same kind get the same limits, which makes their
    // colours comparable across tiles.
    const bool bCustom = m_bCustomRangeChanged;
    for (sAnalysisBase& o : m_oAnalysisParams) {
        const bool bBTOM = o.m_nResultType == 0;
        const float fMin = bCustom ? (bBTOM ? m_fCustomBTOMMin : m_fCustomQTOMMin) : (bBTOM ? m_fBTOMMin : m_fQTOMMin);
        const float fMax = bCustom ? (bBTOM ? m_fCustomBTOMMax : m_fCustomQTOMMax) : (bBTOM ? m_fBTOMMax : m_fQTOMMax);
        double dLow = 0.0, dHigh = 0.0;
        // The raw limits go through displayRange first, and the palette receives the two values it
        // returns rather than the raw ones.
        HXLongStudy::displayRange(fMin, fMax, dLow, dHigh);
        o.m_oSourceVolume.getColorPalette()->SetImageMinMax(dLow, dHigh);
    }
}

void CLongitudinalStudyBrowserView::syncChangedRange()
{
    // Lets the limits be brought up to date before a paint happens, so that getMinMax returns
    // them. m_bResultsChanged stays set, because the palettes are updated only by the paint.
    if (!m_bResultsChanged)
        return;
    float a, b, c, d;
    getAggregateMinMax(&a, &b, &c, &d);
    setCurrentMinMax(a, b, c, d);
}

void CLongitudinalStudyBrowserView::applyPhotonDensityMap(const QString& strSequenceID, const QString& strResult,
                                                          const QString& strKey)
{
    // Sequence and result names match without regard to case, while strKey must be present exactly
    // as given. The loop does not stop at the first match, so several matching results each take
    // their own map.
    for (sAnalysisBase& o : m_oAnalysisParams) {
        if (o.m_strSequenceID.compare(strSequenceID, Qt::CaseInsensitive) != 0
            || o.m_strResultName.compare(strResult, Qt::CaseInsensitive) != 0 || !o.m_oPhotonDensityMaps.contains(strKey))
            continue;
        // contains() has already confirmed the key, so this subscript does not insert an empty
        // map.
        const QVector<float>& vecMap = o.m_oPhotonDensityMaps[strKey];
        // The mesh receives a bare pointer without a length, so a map with fewer values than the
        // mesh has vertices is skipped. The empty test covers a mesh without vertices, where 0 < 0
        // would let an empty map through.
        if (size_t(vecMap.size()) < size_t(o.m_oMesh.getNumOfVertices()) || vecMap.isEmpty())
            continue;
        o.m_oMesh.setPhotonDensityMapping(vecMap.constData(), nullptr);
        o.m_oMesh.showPhotonDensity(m_bDisplayPhotonDensityMap);
        if (o.m_nResultType == 1) {
            CILPalette* pPalette = o.m_oMesh.getColorPalette();
            pPalette->setColorTableType(HXS_COLORTABLE_TYPES(2), 0.0f, 1.0f);
            pPalette->setReversed(0);
        }
    }
    update();
}

// ---- Layout ----------------------------------------------------------------------------------

HXLongStudy::STileLayout CLongitudinalStudyBrowserView::layout() const
{
    // Worked out afresh from the result count and the view size on each call, so there is no
    // stored layout to refresh after a result is added or the widget resized.
    return HXLongStudy::tileLayout(m_oAnalysisParams.size(), m_nGLWidth, m_nGLHeight, m_nFontHeight);
}

QRect CLongitudinalStudyBrowserView::tileRectGL(int i) const
{
    return HXLongStudy::tileRect(layout(), i, m_nGLHeight, m_nFontHeight);
}

QRect CLongitudinalStudyBrowserView::fittedRectGL(int i) const
{
    // Passes the same tile and box to fittedViewport as setupTileView does, so the area tested for
    // hovering matches the viewport that is drawn into. Change the two together.
    const QRect r = tileRectGL(i);
    return HXLongStudy::fittedViewport(r.x(), r.y(), r.width(), r.height(), m_oBBoxMax.x - m_oBBoxMin.x,
                                       m_oBBoxMax.y - m_oBBoxMin.y);
}

void CLongitudinalStudyBrowserView::setupTileView(const QRect& oTile)
{
    // The viewport is fitted to the width and height of the shared box, and the projection maps
    // that box onto it. This relies on unionBox having set the box. Since the tiles use one box, a
    // point in box coordinates falls at the same relative place in each of them.
    const QRect r = HXLongStudy::fittedViewport(oTile.x(), oTile.y(), oTile.width(), oTile.height(),
                                                m_oBBoxMax.x - m_oBBoxMin.x, m_oBBoxMax.y - m_oBBoxMin.y);
    createGlViewport(r.x(), r.y(), r.width(), r.height());
    createGlOrtho(float(m_oBBoxMin.x), float(m_oBBoxMax.x), float(m_oBBoxMin.y), float(m_oBBoxMax.y), -1.0f, 1000.0f);
}

void CLongitudinalStudyBrowserView::setupViewForResult(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_oAnalysisParams.size())
        return;
    setupTileView(tileRectGL(nIndex));
}

void CLongitudinalStudyBrowserView::getActiveViewParams(int& x, int& y, int& w, int& h) const
{
    // Position and size of the fitted area under the mouse, in pixels from the bottom left. Four
    // zeros mean that no result is active.
    x = m_sActiveViewRect[0];
    y = m_sActiveViewRect[1];
    w = m_sActiveViewRect[2];
    h = m_sActiveViewRect[3];
}

void CLongitudinalStudyBrowserView::meshBox(sAnalysisBase& o, Coord3d& oMin, Coord3d& oMax)
{
    // A result without a surface is framed by its voxels.
    if (o.m_oMesh.getNumOfVertices() > 0)
        o.m_oMesh.getBBox(oMin, oMax);
    else
        o.m_oSourceVolume.getBBox(oMin, oMax);
}

void CLongitudinalStudyBrowserView::unionBox()
{
    // Finds the box around the results, then replaces it by one of the same size centred on the
    // origin. That matches renderAnalysisResult, which moves each result's own centre to the
    // origin.
    Coord3d oMin{0, 0, 0}, oMax{0, 0, 0};
    for (int i = 0; i < m_oAnalysisParams.size(); ++i) {
        Coord3d a, b;
        meshBox(m_oAnalysisParams[i], a, b);
        // The first box is taken as it is. Merging it with the zero box would stretch the union to
        // the origin.
        if (i == 0) {
            oMin = a;
            oMax = b;
            continue;
        }
        oMin = Coord3d{std::min(oMin.x, a.x), std::min(oMin.y, a.y), std::min(oMin.z, a.z)};
        oMax = Coord3d{std::max(oMax.x, b.x), std::max(oMax.y, b.y), std::max(oMax.z, b.z)};
    }
    // Half the extent on each axis. A union from 10 to 30 in x gives 10, so the box runs from -10
    // to 10. With half extents of 10, 10 and 15, the translation below is -(2 * 15 + 2) = -32.
    const Coord3d h{std::fabs(oMax.x - oMin.x) / 2.0, std::fabs(oMax.y - oMin.y) / 2.0, std::fabs(oMax.z - oMin.z) / 2.0};
    setBBox(Coord3d{-h.x, -h.y, -h.z}, h);
    // The orthographic depth range runs from 1 in front of the eye: keep every result behind it.
    setTranslation(0.0, 0.0, -(2.0 * std::max({h.x, h.y, h.z}) + 2.0));
}

// ---- Painting -------------------------------------------------------------------------------

void CLongitudinalStudyBrowserView::initializeGL()
{
    // GLEW loads its function pointers from the current context, which Qt has made current when it
    // calls initializeGL. Its header must also stay ahead of the other GL headers in the include
    // list.
    glewInit();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void CLongitudinalStudyBrowserView::resizeGL(int nWidth, int nHeight)
{
    // The tile layout, the flipping of mouse positions and the colour bars all work from these two
    // sizes.
    m_nGLWidth = nWidth;
    m_nGLHeight = nHeight;
    update();
}

void CLongitudinalStudyBrowserView::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    paintBackground();
    // Saves the GL state so that the settings made for the results do not leak into whatever is
    // drawn next, such as the background of the following paint.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    if (!m_oAnalysisParams.isEmpty()) {
        // The order matters: the box must exist before a tile view is set up, the range must reach
        // the palettes before voxels are drawn, and renderAnalysisResult sets the flags that
        // renderColorBar reads.
        unionBox();
        applyChangedRange();
        renderResultNames();
        renderAnalysisResult();
        renderColorBar();
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glPopAttrib();
    glFlush();
    // Cleared only after drawing, because renderColorBar still reads m_bResultsChanged to decide
    // whether to copy the palettes again.
    m_bResultsChanged = false;
    m_bCustomRangeChanged = false;
}

void CLongitudinalStudyBrowserView::applyChangedRange()
{
    // Before anything is drawn, so the voxels of this very paint already take the range that
    // the colour bars show (drawn after them).
    if (m_bResultsChanged) {
        float a, b, c, d;
        getAggregateMinMax(&a, &b, &c, &d);
        setCurrentMinMax(a, b, c, d);
        updateAggregateMinMax();
    }
    // When results changed as well, setCurrentMinMax has already lowered this flag, so the
    // computed range is the one applied in that paint.
    if (m_bCustomRangeChanged)
        updateAggregateMinMax();
}

void CLongitudinalStudyBrowserView::renderResultNames()
{
    const HXLongStudy::STileLayout o = layout();
    const QFont oFont;
    for (int i = 0; i < m_oAnalysisParams.size(); ++i) {
        const QRect r = HXLongStudy::nameStripRect(o, i, m_nGLHeight, m_nFontHeight);
        createGlViewport(r.x(), r.y(), r.width(), r.height());
        // Horizontally one unit equals one pixel, so the text position can be given in pixels. The
        // vertical range starts at r.y(), which puts text drawn at that height on the lower edge
        // of the strip.
        createGlOrtho(0.0f, float(r.width()), float(r.y()), float(r.y() + m_nFontHeight), -1.0f, 1.0f);
        glColor3f(1.0f, 0.0f, 0.0f);
        const QString& strName = m_oAnalysisParams.at(i).m_strResultName;
        // Centres the name: in a strip 200 wide, a name 60 wide starts at 70. A name wider than
        // the strip gets a negative start and sticks out equally on both sides.
        const int x = (r.width() - m_pFontMetrics->horizontalAdvance(strName)) / 2;
        renderText(x, r.y(), 0.0, strName, oFont, 2000);
    }
}

void CLongitudinalStudyBrowserView::renderAnalysisResult()
{
    S3DViewSettings oPrefs;
    CHXPreference::get3DViewPreferences(oPrefs);
    const float afSurface[3] = {float(oPrefs.m_o3DSurfaceColor.red()) / 255.0f,
                                float(oPrefs.m_o3DSurfaceColor.green()) / 255.0f,
                                float(oPrefs.m_o3DSurfaceColor.blue()) / 255.0f};
    // Rebuilt on each paint, since results may have come or gone. renderColorBar uses the pair to
    // choose between one full-height bar and two halves.
    m_bHasBTOMResults = m_bHasQTOMResults = false;
    for (const sAnalysisBase& o : m_oAnalysisParams) {
        if (o.m_nResultType == 0)
            m_bHasBTOMResults = true;
        if (o.m_nResultType == 1)
            m_bHasQTOMResults = true;
    }
    for (int i = 0; i < m_oAnalysisParams.size(); ++i) {
        sAnalysisBase& o = m_oAnalysisParams[i];
        setupTileView(tileRectGL(i));
        // One light over the whole tile, surface and voxels alike: the base's directional light
        // along the depth axis. Surface normals follow the mesh's winding rule, so the faces a
        // surface turns to the viewer take its full diffuse part; the voxel cubes' outward
        // faces take its ambient part.
        setupLights(true);
        // The rotation and centring apply to the result only. They are popped before the frames
        // and the selection rectangle, which are drawn flat in box coordinates.
        glPushMatrix();
        transform();
        Coord3d a, b;
        meshBox(o, a, b);
        // Moves the centre of this result to the origin, so results that lie apart in space each
        // appear in the middle of their tile.
        glTranslated(-(a.x + b.x) / 2.0, -(a.y + b.y) / 2.0, -(a.z + b.z) / 2.0);
        // The colour material settings and whatever the two render calls change in these groups
        // are undone by the matching pop, before the frames are drawn.
        glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_POLYGON_BIT | GL_POLYGON_STIPPLE_BIT |
                     GL_PIXEL_MODE_BIT | GL_LIGHTING_BIT | GL_FOG_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT |
                     GL_VIEWPORT_BIT);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        o.m_oMesh.setAnchor(true);
        o.m_oSourceVolume.setAnchor(true);
        o.m_oMesh.showPhotonDensity(m_bDisplayPhotonDensityMap);
        o.m_oMesh.setOpacity(m_fMeshOpacity);
        // The plain surface colour from the preferences is set only while the density map is
        // hidden.
        if (!m_bDisplayPhotonDensityMap)
            o.m_oMesh.setFaceSetColor(afSurface);
        // Voxels come before the surface, so that a surface with reduced opacity blends over them.
        // In the opposite order the depth test would reject voxels lying behind the surface.
        if (m_bDisplayVoxels)
            o.m_oSourceVolume.render(true, GL_RENDER);
        if (m_bDisplaySurface && o.m_oMesh.getNumOfVertices() > 0)
            o.m_oMesh.render(true, GL_RENDER);
        glPopAttrib();
        glPopMatrix();

        // Frames: red around the selected result, blue around the hovered one.
        glLineWidth(2.0f);
        // Selected keys are compared exactly, the hovered key without regard to case. A result
        // that is both selected and hovered gets the red frame.
        const bool bSelected = m_oSelectedList.contains(o.key());
        const bool bHovered = o.key().toLower() == m_strHighListedResult.toLower();
        if (m_fMeshOpacity != 0.0f && (bSelected || bHovered)) {
            glDisable(GL_LIGHTING);
            if (bSelected)
                glColor3f(1.0f, 0.0f, 0.0f);
            else
                glColor3f(0.0f, 0.0f, 1.0f);
            // The corners are those of the shared box, so the frame runs along the edges of the
            // tile's fitted viewport.
            glBegin(GL_LINE_LOOP);
            glVertex3d(m_oBBoxMin.x, m_oBBoxMin.y, 0.0);
            glVertex3d(m_oBBoxMax.x, m_oBBoxMin.y, 0.0);
            glVertex3d(m_oBBoxMax.x, m_oBBoxMax.y, 0.0);
            glVertex3d(m_oBBoxMin.x, m_oBBoxMax.y, 0.0);
            glEnd();
        }
        if (m_bSelectVoxel && o.hasSelectionRect()) {
            // Blending is remembered and put back afterwards. The depth test is switched off so
            // that the rectangle stays visible over the result, and switched on again for the next
            // tile.
            const GLboolean bBlend = glIsEnabled(GL_BLEND);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_LIGHTING);
            glColor3f(0.0f, 1.0f, 0.0f);
            glEnable(GL_LINE_STIPPLE);
            // The alternating bit pattern with a repeat of 2 gives dashes of two pixels separated
            // by gaps of two pixels.
            glLineStipple(2, 0xAAAA);
            glBegin(GL_LINE_LOOP);
            glVertex3f(o.m_fSelX1, o.m_fSelY1, 0.0f);
            glVertex3f(o.m_fSelX2, o.m_fSelY1, 0.0f);
            glVertex3f(o.m_fSelX2, o.m_fSelY2, 0.0f);
            glVertex3f(o.m_fSelX1, o.m_fSelY2, 0.0f);
            glEnd();
            glLineWidth(1.0f);
            glDisable(GL_LINE_STIPPLE);
            if (bBlend)
                glEnable(GL_BLEND);
            // Handles appear on the active result only, which is also the one doSelection tests
            // for them.
            if (i == m_iActiveResult)
                drawMeasurePoints(i, GL_RENDER);
            glEnable(GL_DEPTH_TEST);
        }
        glLineWidth(1.0f);
        // t.y() is the lower edge here, because tile rectangles count upwards. Right and top are
        // built from position plus size, since QRect::right() is one less: x 100 with width 50
        // gives 150 here but 149 from right().
        const QRect t = tileRectGL(i);
        o.m_fTileLeft = float(t.left());
        o.m_fTileBottom = float(t.y());
        o.m_fTileRight = float(t.x() + t.width());
        o.m_fTileTop = float(t.y() + t.height());
    }
}

void CLongitudinalStudyBrowserView::drawMeasurePoints(int nResult, unsigned int nMode)
{
    // Serves both for drawing the handles and for picking them, so the visible points and the
    // sensitive ones coincide. A rectangle without width or height counts as no rectangle.
    if (nResult < 0 || nResult >= m_oAnalysisParams.size() || nResult != m_iActiveResult)
        return;
    const sAnalysisBase& o = m_oAnalysisParams.at(nResult);
    if (o.m_fSelX1 == o.m_fSelX2 || o.m_fSelY1 == o.m_fSelY2)
        return;
    glColor3f(0.0f, 1.0f, 0.0f);
    glPointSize(5.0f);
    // Names 301 and 303 mark one pair of opposite corners, 302 and 304 the other.
    // changeMouseCursor and mousePressEvent depend on this pairing. The array order matters too,
    // as doSelection takes the first hit recorded.
    const struct {
        GLuint nName;
        float x, y;
    } aHandles[4] = {{301, o.m_fSelX1, o.m_fSelY1}, {303, o.m_fSelX2, o.m_fSelY2}, {302, o.m_fSelX2, o.m_fSelY1},
                     {304, o.m_fSelX1, o.m_fSelY2}};
    for (const auto& h : aHandles) {
        // A name may not be loaded between glBegin and glEnd, so each handle has its own pair. The
        // caller must have pushed a name already, because glLoadName replaces the top of the
        // stack.
        if (nMode == GL_SELECT)
            glLoadName(h.nName);
        glBegin(GL_POINTS);
        glVertex3f(h.x, h.y, 0.0f);
        glEnd();
    }
}

void CLongitudinalStudyBrowserView::renderColorBar()
{
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    S3DViewSettings oPrefs;
    CHXPreference::get3DViewPreferences(oPrefs);
    QFont oTitle = QApplication::font();
    // The title is one point smaller than the 3D text but at least 1, as Qt requires a positive
    // point size. A preference of 1 would otherwise give 0.
    oTitle.setPointSize(std::max(1, oPrefs.m_n3DTextSize - 1));
    const QFont oUnit = oTitle;
    const int nFont = QFontMetrics(oTitle).height();
    // Each bar draws from a copy of the palette of the first result of its kind. The first one can
    // stand for the rest because updateAggregateMinMax gives one kind the same limits.
    if (m_bColorPaletteModified || m_bResultsChanged) {
        m_bColorPaletteModified = false;
        bool bB = false, bQ = false;
        for (sAnalysisBase& o : m_oAnalysisParams) {
            if (o.m_nResultType == 0 && !bB) {
                m_oBTOMColorPalette = *o.m_oSourceVolume.getColorPalette();
                bB = true;
            } else if (o.m_nResultType == 1 && !bQ) {
                m_oQTOMColorPalette = *o.m_oSourceVolume.getColorPalette();
                bQ = true;
            }
        }
    }
    const QColor oText = oPrefs.m_o3DViewTextColor;
    // y0 and nHeight place the viewport in pixels, while fProjHeight and fBarHeight are in
    // projection units. The title sits at the bottom and the unit one text line above it.
    auto bar = [&](CILPalette* pPalette, int y0, int nHeight, float fProjHeight, float fBarHeight, const QString& strUnit,
                   const QString& strTitle) {
        // The bars fill the 110-pixel strip the tiles leave free at the right, so that the labels
        // and the exponent beside them stay inside the view.
        createGlViewport(m_nGLWidth - HXLongStudy::kColorBarStrip, y0, HXLongStudy::kColorBarStrip, nHeight);
        createGlOrtho(0.0f, float(HXLongStudy::kColorBarStrip), 0.0f, fProjHeight, -1.0f, 1.0f);
        CHXSImageView::renderColorBar(pPalette, this, 5.0f, 30.0f, 30.0f, fBarHeight, true);
        glColor3f(float(oText.redF()), float(oText.greenF()), float(oText.blueF()));
        renderText(5, nFont + 8, 0.0, strUnit, oUnit, 2000);
        renderText(5, 8, 0.0, strTitle, oTitle, 2000);
    };
    if (m_bHasBTOMResults && m_bHasQTOMResults) {
        // Both kinds share the strip, with QTOM below and BTOM above. At a height of 610, each
        // viewport is 300 pixels high, the upper one starts at 305, and each bar is 265 units
        // long.
        const int nHalf = (m_nGLHeight - 10) / 2;
        bar(&m_oQTOMColorPalette, 0, nHalf, float(m_nGLHeight / 2), float(m_nGLHeight / 2 - 40), m_strQTOMUnit,
            QStringLiteral("QTOM Results"));
        bar(&m_oBTOMColorPalette, m_nGLHeight / 2, nHalf, float(m_nGLHeight / 2), float(m_nGLHeight / 2 - 40),
            m_strBTOMUnit, QStringLiteral("BTOM Results"));
    } else if (m_bHasBTOMResults) {
        bar(&m_oBTOMColorPalette, 0, m_nGLHeight, float(m_nGLHeight), float(m_nGLHeight - 45), m_strBTOMUnit,
            QStringLiteral("BTOM Results"));
    } else if (m_bHasQTOMResults) {
        bar(&m_oQTOMColorPalette, 0, m_nGLHeight, float(m_nGLHeight), float(m_nGLHeight - 45), m_strQTOMUnit,
            QStringLiteral("QTOM Results"));
    }
    glPopAttrib();
}

QImage CLongitudinalStudyBrowserView::getPrintImage()
{
    makeCurrent();
    update();
    // grabFramebuffer renders the view itself before reading it back, whereas update() only queues
    // a repaint for later.
    return grabFramebuffer();
}

// ---- Picking --------------------------------------------------------------------------------

namespace {

/// The current model-view and projection matrices and the viewport of the GL context.
struct GLTransform {
    GLdouble mv[16];
    GLdouble pr[16];
    GLint vp[4];
    // Reads whatever is set at construction. The context must be current and the wanted tile set
    // up beforehand, or the conversion uses the matrices of another tile.
    GLTransform()
    {
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
    }
};

} // namespace

void CLongitudinalStudyBrowserView::project(double x, double y, double& wx, double& wy) const
{
    // Converts a point on the z = 0 plane of the box to window pixels, counted from the bottom
    // left. The resulting depth is dropped.
    const GLTransform t;
    GLdouble wz = 0.0;
    gluProject(x, y, 0.0, t.mv, t.pr, t.vp, &wx, &wy, &wz);
}

void CLongitudinalStudyBrowserView::unproject(double wx, double wy, double& x, double& y) const
{
    // Window depth 0 is the near plane. In the unrotated orthographic tile view, x and y do not
    // depend on depth, so any depth would do and z is dropped.
    const GLTransform t;
    GLdouble z = 0.0;
    gluUnProject(wx, wy, 0.0, t.mv, t.pr, t.vp, &x, &y, &z);
}

void CLongitudinalStudyBrowserView::pickOrtho()
{
    // Makes the depth range wide enough for a result at any rotation, as picking applies no
    // translation. For box sizes 20, 20 and 30, the margin is 31 and the range runs from -46 to
    // 46, while the half diagonal is about 21.
    const double dDepth = std::max({m_oBBoxMax.x - m_oBBoxMin.x, m_oBBoxMax.y - m_oBBoxMin.y, m_oBBoxMax.z - m_oBBoxMin.z}) + 1.0;
    const double dNear = m_oBBoxMin.z - dDepth, dFar = m_oBBoxMax.z + dDepth;
    // Multiplies onto the current matrix and does not reset it, because callers load the pick
    // matrix first. The singleton is given the same bounds, so keep both calls in step.
    glOrtho(m_oBBoxMin.x, m_oBBoxMax.x, m_oBBoxMin.y, m_oBBoxMax.y, dNear, dFar);
    Singleton::getInstance()->glOrtho(float(m_oBBoxMin.x), float(m_oBBoxMax.x), float(m_oBBoxMin.y), float(m_oBBoxMax.y),
                                      float(dNear), float(dFar));
}

void CLongitudinalStudyBrowserView::changeMouseCursor(long nHandle)
{
    // Opposite corners share a cursor, as both are dragged along the same diagonal. Any other
    // value, 0 included, restores the normal cursor of the current mode.
    if (nHandle == 301 || nHandle == 303)
        setCursor(Qt::SizeFDiagCursor);
    else if (nHandle == 302 || nHandle == 304)
        setCursor(Qt::SizeBDiagCursor);
    else
        setCursor(m_bSelectVoxel ? Qt::CrossCursor : Qt::ArrowCursor);
}

int CLongitudinalStudyBrowserView::doSelection(QMouseEvent* pEvent)
{
    if (m_iActiveResult < 0 || m_iActiveResult >= m_oAnalysisParams.size())
        return 0;
    const sAnalysisBase& o = m_oAnalysisParams.at(m_iActiveResult);
    // Returns the name of the handle under the mouse, 301 to 304, or 0 when there is none. Without
    // an active result or a rectangle there is nothing to hit.
    if (o.m_fSelX1 == o.m_fSelX2 || o.m_fSelY1 == o.m_fSelY2)
        return 0;
    makeCurrent();
    setupViewForResult(m_iActiveResult);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // A hit record holds the name count, two depths and the names. With one name on the stack that
    // makes 4 entries, so the four handles need at most 16.
    GLuint aBuffer[100] = {};
    glSelectBuffer(100, aBuffer);
    glRenderMode(GL_SELECT);
    // The name stack can only be prepared after entering GL_SELECT, since these calls are ignored
    // in render mode.
    glInitNames();
    glPushName(0);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Limits drawing to 10 by 10 pixels around the mouse, so a handle is caught about 5 pixels
    // away. Qt counts y downwards and GL upwards, hence the flip. The pick matrix has to come
    // before the projection it is combined with.
    gluPickMatrix(pEvent->pos().x(), height() - pEvent->pos().y(), 10.0, 10.0, vp);
    pickOrtho();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (m_bSelectVoxel)
        drawMeasurePoints(m_iActiveResult, GL_SELECT);
    glFlush();
    // Leaving GL_SELECT returns the number of hits, or a negative number on overflow, which ends
    // up as 0 below.
    const GLint nHits = glRenderMode(GL_RENDER);
    glPopAttrib();
    // The restored projection, so that later (un)projections use the tile's plain one.
    setupViewForResult(m_iActiveResult);
    // Entry 0 is the number of names in the first record and entry 3 is its first name, after the
    // two depths. If handles overlap, the one drawn first wins.
    return nHits > 0 && aBuffer[0] > 0 ? int(aBuffer[3]) : 0;
}

void CLongitudinalStudyBrowserView::onSelectVoxelS(bool bOn)
{
    if (!bOn) {
        // Switching off drops the marked voxels but leaves the rectangles stored in the results.
        for (sAnalysisBase& o : m_oAnalysisParams)
            o.m_oSourceVolume.clearAllVoxelSelection();
        setCursor(Qt::ArrowCursor);
    } else {
        setCursor(Qt::CrossCursor);
        m_bSelectVoxel = true;
        // Marks voxels again from the rectangles kept since the mode was last on.
        updateVoxelSelections();
    }
    m_bSelectVoxel = bOn;
    update();
}

void CLongitudinalStudyBrowserView::clearVoxelSelection(bool bActiveOnly)
{
    // Clears marked voxels, not rectangles. With bActiveOnly set and no active result, nothing is
    // cleared.
    if (bActiveOnly) {
        if (m_iActiveResult >= 0 && m_iActiveResult < m_oAnalysisParams.size())
            m_oAnalysisParams[m_iActiveResult].m_oSourceVolume.clearAllVoxelSelection();
        return;
    }
    for (sAnalysisBase& o : m_oAnalysisParams)
        o.m_oSourceVolume.clearAllVoxelSelection();
}

void CLongitudinalStudyBrowserView::updateVoxelSelections()
{
    makeCurrent();
    for (int i = 0; i < m_oAnalysisParams.size(); ++i) {
        const sAnalysisBase& o = m_oAnalysisParams.at(i);
        if (o.m_fSelX1 == o.m_fSelX2 || o.m_fSelY1 == o.m_fSelY2)
            continue;
        // The tile's view must be in place before its corners are projected. The pixels are then
        // turned back into box coordinates by the per-result doVoxelSelection, which the int
        // argument i selects over the bool overload.
        setupViewForResult(i);
        double ax, ay, bx, by;
        project(o.m_fSelX1, o.m_fSelY1, ax, ay);
        project(o.m_fSelX2, o.m_fSelY2, bx, by);
        doVoxelSelection(float(ax), float(ay), float(bx), float(by), i);
    }
}

bool CLongitudinalStudyBrowserView::doVoxelSelection(float x1, float y1, float x2, float y2, bool bActiveOnly)
{
    if (m_iActiveResult < 0 || m_iActiveResult >= m_oAnalysisParams.size())
        return false;
    // The type of the last argument picks the overload: an int handles a single result, a bool
    // runs over the list. Passing a bool expression in place of an index would call this method
    // again.
    doVoxelSelection(x1, y1, x2, y2, m_iActiveResult);
    const sAnalysisBase& oActive = m_oAnalysisParams.at(m_iActiveResult);
    // Read after the call above, which has just stored the new rectangle in box coordinates.
    const float afActive[4] = {oActive.m_fSelX1, oActive.m_fSelY1, oActive.m_fSelX2, oActive.m_fSelY2};
    for (int j = 0; j < m_oAnalysisParams.size(); ++j) {
        if (j == m_iActiveResult)
            continue;
        setupViewForResult(j);
        const sAnalysisBase& r = m_oAnalysisParams.at(j);
        const float afOwn[4] = {r.m_fSelX1, r.m_fSelY1, r.m_fSelX2, r.m_fSelY2};
        // With bActiveOnly set, the other results are picked again with their own rectangles;
        // otherwise they take over the active one. Either way the corners are projected with the
        // tile's own view, as tiles sit at different pixels.
        const float* f = bActiveOnly ? afOwn : afActive;
        double ax, ay, bx, by;
        project(f[0], f[1], ax, ay);
        project(f[2], f[3], bx, by);
        doVoxelSelection(float(ax), float(ay), float(bx), float(by), j);
    }
    // Says that there was an active result, not that a voxel was hit.
    return true;
}

bool CLongitudinalStudyBrowserView::doVoxelSelection(float x1, float y1, float x2, float y2, int nResult)
{
    if (nResult < 0 || nResult >= m_oAnalysisParams.size())
        return false;
    makeCurrent();
    sAnalysisBase& o = m_oAnalysisParams[nResult];
    setupViewForResult(nResult);
    double ax, ay, bx, by;
    unproject(x1, y1, ax, ay);
    unproject(x2, y2, bx, by);
    // Stores Y1 as the upper edge and Y2 as the lower one, while updateSelectToolPosition stores
    // them the other way round during a drag. Code that needs a particular edge must take the
    // minimum or maximum, as mousePressEvent does.
    o.m_fSelX1 = float(std::min(ax, bx));
    o.m_fSelY1 = float(std::max(ay, by));
    o.m_fSelX2 = float(std::max(ax, bx));
    o.m_fSelY2 = float(std::min(ay, by));
    const size_t nVoxels = o.m_oSourceVolume.voxels().size();
    // The rectangle is already stored at this point, so it is kept even for a volume without
    // voxels.
    if (nVoxels == 0)
        return false;
    // gluPickMatrix wants a centre and a size. Corners at x 100 and 140 give centre 120 and width
    // 40. The size is held at 1 pixel or more, so a click without a drag can still hit a voxel.
    const double cx = std::fabs(double(x1) + x2) / 2.0, cy = std::fabs(double(y1) + y2) / 2.0;
    const double w = std::max(1.0, std::fabs(double(x2) - x1)), h = std::max(1.0, std::fabs(double(y2) - y1));
    // Sized for one record of 4 entries per voxel: name count, two depths and one name. A volume
    // of 1000 voxels gets 4000 entries.
    std::vector<GLuint> vecBuffer(4 * nVoxels, 0u);
    glSelectBuffer(GLsizei(vecBuffer.size()), vecBuffer.data());
    glRenderMode(GL_SELECT);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPickMatrix(cx, cy, w, h, vp);
    pickOrtho();
    // Rotation and centring go into the projection matrix, and the model-view matrix stays at
    // identity. The last factor acts first, so a voxel is centred and then turned about z, y and
    // x.
    glRotatef(m_fRotX, 1.0f, 0.0f, 0.0f);
    glRotatef(m_fRotY, 0.0f, 1.0f, 0.0f);
    glRotatef(m_fRotZ, 0.0f, 0.0f, 1.0f);
    Coord3d a, b;
    meshBox(o, a, b);
    glTranslated(-(a.x + b.x) / 2.0, -(a.y + b.y) / 2.0, -(a.z + b.z) / 2.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glInitNames();
    glPushName(0);
    o.m_oSourceVolume.render(false, GL_SELECT);
    glFlush();
    const GLint nHits = glRenderMode(GL_RENDER);
    QList<long> lstNames;
    // An overflow (a negative count) takes no voxel.
    if (nHits > 0)
        processHits(nHits, vecBuffer.data(), &lstNames, true);
    // Called for an empty list too, which clears the previous marks of this result.
    processVoxelSelection(lstNames, nResult);
    // Puts back the plain tile view, since the projection still holds the pick matrix and the
    // rotation.
    setupViewForResult(nResult);
    return !lstNames.isEmpty();
}

void CLongitudinalStudyBrowserView::processVoxelSelection(const QList<long>& lstNames, int nResult)
{
    if (nResult < 0 || nResult >= m_oAnalysisParams.size())
        return;
    C3DVolume& v = m_oAnalysisParams[nResult].m_oSourceVolume;
    // The new names replace the earlier selection and are not added to it.
    v.clearAllVoxelSelection();
    for (long nName : lstNames)
        v.addToVoxelSelection(nName);
}

void CLongitudinalStudyBrowserView::updateSelectToolPosition(float x1, float y1, float x2, float y2, bool bActiveOnly)
{
    if (m_iActiveResult < 0 || m_iActiveResult >= m_oAnalysisParams.size())
        return;
    makeCurrent();
    setupViewForResult(m_iActiveResult);
    double ax, ay, bx, by;
    // Follows the drag by storing the rectangle only; voxels are picked when the button is
    // released. The corners are converted once in the active tile and fit the other results too,
    // because the tiles share one box.
    unproject(x1, y1, ax, ay);
    unproject(x2, y2, bx, by);
    auto store = [&](sAnalysisBase& o) {
        o.m_fSelX1 = float(std::min(ax, bx));
        o.m_fSelY1 = float(std::min(ay, by));
        o.m_fSelX2 = float(std::max(ax, bx));
        o.m_fSelY2 = float(std::max(ay, by));
    };
    if (bActiveOnly)
        store(m_oAnalysisParams[m_iActiveResult]);
    else
        for (sAnalysisBase& o : m_oAnalysisParams)
            store(o);
}

// ---- Mouse ----------------------------------------------------------------------------------

void CLongitudinalStudyBrowserView::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_oLoadedResults.isEmpty())
        return;
    const Qt::KeyboardModifiers eMods = pEvent->modifiers();
    const bool bLeftOnly = pEvent->buttons() == Qt::LeftButton;
    // A plain drag needs a press seen by mousePressEvent, while Control with the left button is
    // accepted without that check. This branch returns before the hover search, so the active
    // result cannot change while the rectangle is drawn.
    if (m_bSelectVoxel && bLeftOnly && ((m_bDragging && eMods == Qt::NoModifier) || eMods == Qt::ControlModifier)) {
        m_bDragMoved = true;
        const int* r = m_sActiveViewRect;
        // Four zeros mean no active tile, so there is nothing to limit the rectangle to.
        if (r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0)
            return;
        const double x = pEvent->pos().x(), y = m_nGLHeight - pEvent->pos().y();
        // Holds the moving corner inside the active tile. With a tile from x 100 to 300, a mouse
        // at 350 gives 300.
        m_oSelectEnd.x = std::clamp(x, double(r[0]), double(r[0] + r[2]));
        m_oSelectEnd.y = std::clamp(y, double(r[1]), double(r[1] + r[3]));
        updateSelectToolPosition(float(m_oSelectStart.x), float(m_oSelectStart.y), float(m_oSelectEnd.x),
                                 float(m_oSelectEnd.y), eMods == Qt::ControlModifier);
        update();
        return;
    }
    makeCurrent();
    const int x = pEvent->pos().x(), y = m_nGLHeight - pEvent->pos().y();
    for (int i = 0; i < m_oAnalysisParams.size(); ++i) {
        // Tests the fitted area and not the whole tile, with the edges excluded.
        const QRect f = fittedRectGL(i);
        if (x > f.x() && x < f.x() + f.width() && y > f.y() && y < f.y() + f.height()) {
            // Pixel positions from a drag in another tile mean nothing in this one, so they are
            // dropped when the active result changes.
            if (i != m_iActiveResult) {
                m_oSelectStart = Coord3d{0, 0, 0};
                m_oSelectEnd = Coord3d{0, 0, 0};
            }
            m_iActiveResult = i;
            m_sActiveViewRect[0] = f.x();
            m_sActiveViewRect[1] = f.y();
            m_sActiveViewRect[2] = f.width();
            m_sActiveViewRect[3] = f.height();
            setupViewForResult(i);
            m_strHighListedResult = m_oAnalysisParams.at(i).key();
            // The handle test runs a GL selection pass, and the cursor must stay as it is during a
            // drag.
            if (m_bSelectVoxel && !m_bDragging)
                changeMouseCursor(doSelection(pEvent));
            update();
            return;
        }
    }
    // The pointer is over no result: active index, area, highlight and drag points are reset
    // together, as they describe the same tile.
    m_iActiveResult = -1;
    std::fill(std::begin(m_sActiveViewRect), std::end(m_sActiveViewRect), 0);
    m_strHighListedResult.clear();
    m_oSelectStart = Coord3d{0, 0, 0};
    m_oSelectEnd = Coord3d{0, 0, 0};
    if (m_bSelectVoxel)
        changeMouseCursor(0);
    update();
}

void CLongitudinalStudyBrowserView::mousePressEvent(QMouseEvent* pEvent)
{
    if (m_oLoadedResults.isEmpty())
        return;
    // Forgets an earlier menu request, so a menu closed without a choice leaves no result waiting
    // for removal.
    m_iRemoveIndex = -1;
    const Qt::KeyboardModifiers eMods = pEvent->modifiers();
    const bool bSelectPress = pEvent->button() == Qt::LeftButton
                              && (eMods == Qt::NoModifier || eMods == Qt::ControlModifier);
    // A further button pressed during a drag must not move its start point.
    if (m_bSelectVoxel && m_bDragging)
        return;
    if (m_bSelectVoxel && bSelectPress) {
        m_bDragging = true;
        if (m_iActiveResult >= 0) {
            m_iActiveResult = std::min(m_iActiveResult, int(m_oAnalysisParams.size()) - 1);
            const sAnalysisBase& o = m_oAnalysisParams.at(m_iActiveResult);
            emit updateWavelengthCombo(o.m_strSequenceID, o.m_strResultName);
        }
        const int nHandle = doSelection(pEvent);
        changeMouseCursor(nHandle);
        const double x = pEvent->pos().x(), y = height() - pEvent->pos().y();
        // Grabbing a handle resizes the rectangle: the opposite corner becomes the fixed start and
        // the mouse the moving end.
        if (nHandle != 0 && m_iActiveResult >= 0) {
            const sAnalysisBase& o = m_oAnalysisParams.at(m_iActiveResult);
            makeCurrent();
            setupViewForResult(m_iActiveResult);
            const double l = std::min(o.m_fSelX1, o.m_fSelX2), r = std::max(o.m_fSelX1, o.m_fSelX2);
            const double t = std::max(o.m_fSelY1, o.m_fSelY2), b = std::min(o.m_fSelY1, o.m_fSelY2);
            double ax = 0, ay = 0;
            switch (nHandle) {
            // After a selection, handle 301 is the upper left corner, so the lower right one (r,
            // b) stays put. The other cases follow the same rule, each with both edges swapped.
            case 301: project(r, b, ax, ay); break;
            case 302: project(l, b, ax, ay); break;
            case 303: project(l, t, ax, ay); break;
            default: project(r, t, ax, ay); break;
            }
            m_oSelectStart = Coord3d{ax, ay, 0.0};
            m_oSelectEnd = Coord3d{x, y, 0.0};
        } else {
            const int* r = m_sActiveViewRect;
            // A new rectangle starts at the mouse only if the press is strictly inside the active
            // area.
            if (x > r[0] && x < r[0] + r[2] && y > r[1] && y < r[1] + r[3])
                m_oSelectStart = Coord3d{x, y, 0.0};
        }
        return;
    }
    makeCurrent();
    // A press beside the results clears the selection and reports empty names to the wavelength
    // list.
    if (m_iActiveResult < 0 || m_iActiveResult >= m_oAnalysisParams.size()) {
        m_oSelectedList.clear();
        emit updateWavelengthCombo(QString(), QString());
    } else {
        const sAnalysisBase& o = m_oAnalysisParams.at(m_iActiveResult);
        m_oSelectedList = QStringList{o.key()};
        if (pEvent->button() == Qt::RightButton && !m_bSelectVoxel) {
            // popup() returns at once, and the hovered result may change while the menu is open.
            // The index is therefore kept apart from m_iActiveResult until the action fires.
            m_iRemoveIndex = m_iActiveResult;
            m_pRemoveMenu->popup(pEvent->globalPos());
        }
        if (pEvent->button() == Qt::LeftButton)
            emit updateWavelengthCombo(o.m_strSequenceID, o.m_strResultName);
    }
    update();
}

void CLongitudinalStudyBrowserView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_bDragging = false;
    if (!m_bSelectVoxel)
        return;
    makeCurrent();
    // Taken over and reset before the early return below, so the movement of this drag does not
    // count for the next click.
    const bool bMoved = m_bDragMoved;
    m_bDragMoved = false;
    const Qt::KeyboardModifiers eMods = pEvent->modifiers();
    if (pEvent->button() != Qt::LeftButton || (eMods != Qt::NoModifier && eMods != Qt::ControlModifier))
        return;
    // A click without movement keeps these values and passes the size check below. It then picks a
    // single pixel and stores a rectangle without area, which doSelection treats as absent.
    double w = 1.0, h = 1.0;
    if (bMoved) {
        w = std::fabs(m_oSelectEnd.x - m_oSelectStart.x);
        h = std::fabs(m_oSelectEnd.y - m_oSelectStart.y);
    } else {
        m_oSelectEnd = m_oSelectStart;
    }
    // A drag that stayed under one pixel in either direction is ignored, and the earlier voxel
    // selection remains.
    if (w < 1.0 || h < 1.0)
        return;
    // Control limits the clearing to the active result and lets the others keep their own
    // rectangles. Without it, the new rectangle is applied to every result.
    const bool bControl = eMods == Qt::ControlModifier;
    clearVoxelSelection(bControl);
    doVoxelSelection(float(m_oSelectStart.x), float(m_oSelectStart.y), float(m_oSelectEnd.x), float(m_oSelectEnd.y),
                     bControl);
    update();
    // Sent after the selection is complete, so that directly connected receivers read the new
    // voxels.
    emit updatePlotTab();
}
