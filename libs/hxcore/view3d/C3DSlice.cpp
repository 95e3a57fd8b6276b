// A slice view's widget, geometry and painting: the background, the view fitted to the scene
// box, the texts and axis indicator, and the display lists of the objects' sections.

#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/view3d/C3DSlice.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxtoolkit/gl/GlProjection.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

// What differs between the three views: the rotation in degrees about x, y and z, the scene axes
// shown across and upwards, and a printf format that takes the view's name and the plane position,
// in that order.
struct ViewRow {
    axis eAxis;
    float rotation[3];
    int horizontal; ///< 0 x, 1 y, 2 z
    int vertical;
    const char* pszLabel;
};

// rowOf() picks rows by index, so their order z, x, y must stay in step with it. The second row,
// for example, is the view along x, with z across and y upwards.
const ViewRow kRows[3] = {{Z_AXIS_BIT, {0.0f, 0.0f, 0.0f}, 0, 1, "%s(z=%0.1f)"},
                          {X_AXIS_BIT, {90.0f, -90.0f, -90.0f}, 2, 1, "%s(x=%0.1f)"},
                          {Y_AXIS_BIT, {90.0f, 0.0f, 0.0f}, 0, 2, "%s(y=%0.1f)"}};

const ViewRow& rowOf(axis eAxis)
{
    return eAxis == X_AXIS_BIT ? kRows[1] : eAxis == Y_AXIS_BIT ? kRows[2] : kRows[0];
}

double component(const Coord3d& c, int i)
{
    return i == 0 ? c.x : i == 1 ? c.y : c.z;
}

// Alpha is fixed at 1, so any transparency in a preference colour is ignored.
void glColour(const QColor& c)
{
    glColor4f(float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f);
}

} // namespace

C3DSlice::C3DSlice(QWidget* pParent, C3DSGManager* pManager, axis eAxis, const char* pszName, QWidget* pShare,
                   Qt::WindowFlags flags)
    : RenderTextWidget(pParent, flags)
    , m_pManager(pManager)
    , m_eAxis(eAxis)
{
    Q_UNUSED(pszName)
    Q_UNUSED(pShare)
    const ViewRow& row = rowOf(eAxis);
    // The first three plane values are the unit normal along the view's axis. The fourth, the
    // position, stays 0 until setPlaneDistance() is called.
    m_dPlane[0] = eAxis == X_AXIS_BIT ? 1.0 : 0.0;
    m_dPlane[1] = eAxis == Y_AXIS_BIT ? 1.0 : 0.0;
    m_dPlane[2] = eAxis == Z_AXIS_BIT ? 1.0 : 0.0;
    std::copy(row.rotation, row.rotation + 3, m_fRotation);
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    m_oFont = QApplication::font();
    // Qt accepts only point sizes above zero, so the size is held at 1 or more whatever the
    // preference says.
    m_oFont.setPointSize(std::max(1, prefs.m_n3DTextSize + 1));
    update();
}

C3DSlice::~C3DSlice()
{
    // Lists, quadric and tesselator are released with this view's context current, since list
    // names mean something only there. Quadric and tesselator are created in initializeGL(), so
    // without a context there are none to free.
    if (context()) {
        makeCurrent();
        deleteDisplayLists();
        if (m_pQuadric)
            gluDeleteQuadric(m_pQuadric);
        if (m_pTesselator)
            gluDeleteTess(m_pTesselator);
        doneCurrent();
    }
}

void C3DSlice::getPlane(double* pPlane) const
{
    if (pPlane)
        std::copy(m_dPlane, m_dPlane + 4, pPlane);
}

void C3DSlice::setDrawPlanes(bool bDraw)
{
    m_bDrawPlanes = bDraw;
    update();
}

void C3DSlice::getExtents(double& dLeft, double& dRight, double& dBottom, double& dTop) const
{
    // The row translates scene axes to screen axes: in the view along x, left and right come from
    // the box's z and bottom and top from its y.
    const ViewRow& row = rowOf(m_eAxis);
    dLeft = component(m_oBBoxMin, row.horizontal);
    dRight = component(m_oBBoxMax, row.horizontal);
    dBottom = component(m_oBBoxMin, row.vertical);
    dTop = component(m_oBBoxMax, row.vertical);
}

double C3DSlice::getLeftEdge() const
{
    double l, r, b, t;
    getExtents(l, r, b, t);
    return l;
}

double C3DSlice::getRightEdge() const
{
    double l, r, b, t;
    getExtents(l, r, b, t);
    return r;
}

// ---- OpenGL ---------------------------------------------------------------------------------------------

void C3DSlice::initializeGL()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glShadeModel(GL_SMOOTH);
    glLineWidth(2.0f);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    // Qt may call initializeGL() again for a new context; the checks keep the existing quadric and
    // tesselator from being leaked.
    if (!m_pQuadric)
        m_pQuadric = gluNewQuadric();
    if (!m_pTesselator)
        m_pTesselator = gluNewTess();
}

void C3DSlice::resizeGL(int nWidth, int nHeight)
{
    m_iWidth = nWidth;
    m_iHeight = nHeight;
    update();
}

void C3DSlice::createGlViewport(int x, int y, int nWidth, int nHeight)
{
    hxgl::setRecordedViewport(x, y, nWidth, nHeight);
}

void C3DSlice::createGlOrtho(double dLeft, double dRight, double dBottom, double dTop, double dNear, double dFar)
{
    hxgl::setRecordedOrtho(dLeft, dRight, dBottom, dTop, dNear, dFar);
}

void C3DSlice::paintGL()
{
    if (!isVisible())
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    paintBackground();
    // With no valid object there is nothing to fit or cut, so only the view's name is drawn at the
    // top right, in pixel coordinates.
    if (!isSliceValid()) {
        S3DViewSettings prefs;
        CHXPreference::get3DViewPreferences(prefs);
        createGlViewport(0, 0, m_iWidth, m_iHeight);
        createGlOrtho(0.0, m_iWidth, 0.0, m_iHeight, -1.0, 1.0);
        const QFontMetrics oMetrics(m_oFont);
        drawText(m_iWidth - oMetrics.horizontalAdvance(objectName()) - 1, m_iHeight - oMetrics.height(), objectName(),
                 prefs.m_o3DViewTextColor);
        return;
    }
    setupView();
    // A zero size is how fitDataViewport() reports that the margins leave no room. The texts have
    // been drawn by then, but no sections follow.
    if (m_iViewport[2] == 0 || m_iViewport[3] == 0)
        return;
    rebuildDisplayLists();
    glPushAttrib(GL_ENABLE_BIT);
    // Without the depth test the drawing order decides what is on top: sections first, then the
    // distance line, the plane lines and the read-out.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    setupLights();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The transformation applies to the sections alone. It is popped before the lines are drawn,
    // so those use the plane coordinates set up by setupView().
    transform();
    renderDisplayLists();
    glPopMatrix();
    if (m_bShowDistanceLine)
        renderDistanceLine();
    if (m_bDrawPlanes)
        drawAxialSlicePosition(GL_RENDER);
    if (m_bReadout)
        renderPointerReadout();
    glPopAttrib();
    glFlush();
}

void C3DSlice::paintBackground()
{
    // Preferences are read at every paint, so changed colours or text size show at the next one.
    // The font set here is also the one the later texts are measured and drawn with.
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    m_oFont.setPointSize(std::max(1, prefs.m_n3DTextSize + 1));
    // A solid background uses the same quad with equal top and bottom colours.
    const QColor oTop = prefs.m_bBkgColorType ? prefs.m_oBkgSolidColor : prefs.m_oBkgGradientTopColor;
    const QColor oBottom = prefs.m_bBkgColorType ? prefs.m_oBkgSolidColor : prefs.m_oBkgGradientBottomColor;
    createGlViewport(0, 0, m_iWidth, m_iHeight);
    // In a unit projection the corners 0 and 1 span the whole widget, whatever its size.
    createGlOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    glColor3f(float(oBottom.redF()), float(oBottom.greenF()), float(oBottom.blueF()));
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glColor3f(float(oTop.redF()), float(oTop.greenF()), float(oTop.blueF()));
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glPopAttrib();
}

void C3DSlice::fitDataViewport()
{
    // Set before any measuring, so that the margins match the font the labels are drawn with.
    m_oFont.setStretch(95);
    double dLeft, dRight, dBottom, dTop;
    getExtents(dLeft, dRight, dBottom, dTop);
    m_dExtents[0] = dLeft;
    m_dExtents[1] = dRight;
    m_dExtents[2] = dBottom;
    m_dExtents[3] = dTop;
    const QFontMetrics oMetrics(m_oFont);
    // The side margin fits the wider of the two edge labels, and it is kept on both sides so that
    // the data stays centred.
    const int nMarginX = std::max(oMetrics.horizontalAdvance(QString::asprintf("%0.1f", dLeft)),
                                  oMetrics.horizontalAdvance(QString::asprintf("%0.1f", dRight)));
    const int nMarginY = oMetrics.height();
    const int nAvailW = m_iWidth - 2 * nMarginX, nAvailH = m_iHeight - 2 * nMarginY;
    // Zero marks "no room" until a fit succeeds; paintGL() tests for it.
    m_iViewport[2] = m_iViewport[3] = 0;
    if (nAvailW > 0 && nAvailH > 0) {
        float dy = float(dTop - dBottom);
        // A box without height would divide by zero below, so it counts as 1 high. A box without
        // width is then given a square viewport.
        if (std::fabs(dy) <= 1e-6f)
            dy = 1.0f;
        double dAspect = std::fabs(dRight - dLeft) / std::fabs(dy);
        if (dAspect <= 1e-6)
            dAspect = 1.0;
        int nW, nH;
        // The largest area with the box's proportions is taken. A 200 x 100 box has aspect 2; in
        // 400 x 300 available pixels, where the ratio is 1.33, the width limits it to 400 x 200,
        // and the 100 spare rows are split evenly below and above.
        if (dAspect > double(nAvailW) / double(nAvailH)) {
            nW = nAvailW;
            nH = int(nAvailW / dAspect);
        } else {
            nH = nAvailH;
            nW = int(dAspect * nAvailH);
        }
        m_iViewport[0] = (nAvailW - nW) / 2 + nMarginX;
        m_iViewport[1] = (nAvailH - nH) / 2 + nMarginY;
        m_iViewport[2] = nW;
        m_iViewport[3] = nH;
    }
}

void C3DSlice::setupView()
{
    // The fit comes first because it sets the font stretch and extents. The data viewport and
    // projection come last because the texts and the axis indicator each set their own; swapped,
    // the sections would be drawn in the indicator's corner.
    fitDataViewport();
    drawAllText();
    drawAxis();
    createGlViewport(m_iViewport[0], m_iViewport[1], m_iViewport[2], m_iViewport[3]);
    createGlOrtho(float(m_dExtents[0]), float(m_dExtents[1]), float(m_dExtents[2]), float(m_dExtents[3]), -1.0,
                  1000.0);
}

QString C3DSlice::viewText() const
{
    // Gives, for example, "Name(z=12.5)". The temporary Latin-1 bytes live until asprintf() has
    // returned, so the pointer stays valid.
    return QString::asprintf(rowOf(m_eAxis).pszLabel, objectName().toLatin1().constData(), m_dPlane[3]);
}

void C3DSlice::drawText(double x, double y, const QString& strText, const QColor& oColor)
{
    glColour(oColor);
    renderText(x, y, 0.0, strText, m_oFont);
}

void C3DSlice::drawAllText()
{
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    createGlViewport(0, 0, m_iWidth, m_iHeight);
    // One unit per pixel lets the measured text widths place the label flush right, with a gap of
    // 3 pixels.
    createGlOrtho(0.0, m_iWidth, 0.0, m_iHeight, -1.0, 1.0);
    const QFontMetrics oMetrics(m_oFont);
    const QString strLabel = viewText();
    drawText(m_iWidth - oMetrics.horizontalAdvance(strLabel) - 3, m_iHeight - oMetrics.height(), strLabel,
             prefs.m_o3DViewTextColor);
    // Only in this view is z the vertical axis.
    if (m_eAxis == Y_AXIS_BIT) {
        const QString strRange = QString::asprintf("Z Axis Range:   %0.1f mm", m_oBBoxMax.z - m_oBBoxMin.z);
        drawText(m_iWidth - oMetrics.horizontalAdvance(strRange) - 8, 5, strRange, prefs.m_o3DViewTextColor);
    }
}

void C3DSlice::drawAxis()
{
    if (!m_bDrawAxis)
        return;
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    const ViewRow& row = rowOf(m_eAxis);
    // The indicator is a square a quarter of the shorter side: 100 pixels in a 400 x 600 view. The
    // projection below divides it into 100 units, so its drawing scales along.
    const int s = std::min(m_iWidth, m_iHeight) / 4;
    // The enable bits pushed below do not cover line width, so this value outlasts the method;
    // rebuildDisplayLists() sets 2.0 again before the sections are drawn.
    glLineWidth(0.5f);
    createGlViewport(5, 5, s, s);
    createGlOrtho(0.0, 100.0, 0.0, 100.0, -10.0, 10.0);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // The colour follows the scene axis, not the screen direction: x is blue, y green and z red in
    // every view.
    auto axisColour = [](int nAxis) {
        if (nAxis == 0)
            glColor3f(0.0f, 0.0f, 1.0f);
        else if (nAxis == 1)
            glColor3f(0.0f, 1.0f, 0.0f);
        else
            glColor3f(1.0f, 0.0f, 0.0f);
    };
    glBegin(GL_LINES);
    axisColour(row.vertical);
    // Three vertex pairs: the shaft from 5 to 65, then the two strokes of the arrow head. The
    // letters sit at 75, just past the tip.
    glVertex2f(5, 5), glVertex2f(5, 65), glVertex2f(5, 65), glVertex2f(0, 60), glVertex2f(5, 65), glVertex2f(10, 60);
    axisColour(row.horizontal);
    glVertex2f(5, 5), glVertex2f(65, 5), glVertex2f(65, 5), glVertex2f(60, 0), glVertex2f(65, 5), glVertex2f(60, 10);
    glEnd();
    const char* kLetters[3] = {"x", "y", "z"};
    drawText(75, 5, QLatin1String(kLetters[row.horizontal]), prefs.m_o3DViewTextColor);
    drawText(5, 75, QLatin1String(kLetters[row.vertical]), prefs.m_o3DViewTextColor);
    glPopAttrib();
}

void C3DSlice::setupLights()
{
    // The fourth component 0 makes this a directional light. OpenGL transforms it by the modelview
    // matrix of this moment, so setting it before transform() keeps it fixed to the view instead
    // of turning with the data.
    const GLfloat position[4] = {0.0f, 0.0f, m_fTranslation[2], 0.0f};
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
}

void C3DSlice::transform()
{
    // OpenGL applies the last matrix first: points are rotated, then scaled, then moved. The
    // translation is therefore not affected by the scale.
    glTranslatef(m_fTranslation[0], m_fTranslation[1], m_fTranslation[2]);
    glScalef(m_fScale, m_fScale, m_fScale);
    const double k = M_PI / 180.0;
    const unitquaternion qx(double(m_fRotation[0]) * k, X_AXIS);
    const unitquaternion qy(double(m_fRotation[1]) * k, Y_AXIS);
    const unitquaternion qz(double(m_fRotation[2]) * k, Z_AXIS);
    const matrix oRotation = unitquaternion(qz * qy * qx).getRotMatrix();
    glMultMatrixd(oRotation.m);
}

// ---- Display lists ----------------------------------------------------------------------------------

bool C3DSlice::isSliceValid() const
{
    // Looks at the objects registered through addToSlice(), whereas the display lists come from
    // the manager's objects. Registered objects that have been deleted read as null and are
    // skipped.
    for (const QPointer<C3DObject>& p : m_lstObjects)
        if (p && p->isValid())
            return true;
    return false;
}

QList<C3DObject*> C3DSlice::sliceObjects() const
{
    QList<C3DObject*> lst;
    for (const QPointer<C3DObject>& p : m_lstObjects)
        if (p)
            lst.append(p.data());
    return lst;
}

// Starts over with one empty list per object of the manager. Each entry begins dirty, so the next
// rebuildDisplayLists() compiles it.
void C3DSlice::createDisplayLists()
{
    deleteDisplayLists();
    if (!m_pManager || !context())
        return;
    makeCurrent();
    for (C3DObject* pObject : m_pManager->getAll3DObjects()) {
        const GLuint nList = glGenLists(1);
        // OpenGL returns 0 when it has no list to give. The object then gets no entry, so
        // rebuildDisplayLists() finds it missing and tries again at the next paint.
        if (nList == 0)
            continue;
        SDisplayList oEntry;
        oEntry.pObject = pObject;
        oEntry.nList = nList;
        m_mapLists.insert(pObject->getNodeID(), oEntry);
    }
}

void C3DSlice::deleteDisplayLists()
{
    if (m_mapLists.isEmpty())
        return;
    // Deleting acts on the current context, hence makeCurrent(). The entries are dropped even
    // without one, as their list names are then of no use.
    if (context()) {
        makeCurrent();
        for (const SDisplayList& oEntry : qAsConst(m_mapLists))
            if (oEntry.nList != 0)
                glDeleteLists(oEntry.nList, 1);
    }
    m_mapLists.clear();
}

void C3DSlice::rebuildDisplayLists()
{
    glLineWidth(2.0f);
    makeCurrent();
    if (m_pManager) {
        // A single object without an entry causes all lists to be recreated, and so every section
        // to be compiled again.
        for (C3DObject* pObject : m_pManager->getAll3DObjects()) {
            if (pObject && !m_mapLists.contains(pObject->getNodeID())) {
                createDisplayLists();
                break;
            }
        }
    }
    // An object deleted elsewhere: its list goes with it.
    for (auto it = m_mapLists.begin(); it != m_mapLists.end();) {
        if (!it->pObject) {
            if (it->nList != 0)
                glDeleteLists(it->nList, 1);
            it = m_mapLists.erase(it);
        } else {
            ++it;
        }
    }
    // The normal recorded for lighting is the plane's own for the view along y and its opposite
    // for the other two: the view along z records (0, 0, -1).
    const double dSign = (m_eAxis == Z_AXIS_BIT || m_eAxis == X_AXIS_BIT) ? -1.0 : 1.0;
    for (SDisplayList& oEntry : m_mapLists) {
        if (oEntry.nList == 0 || !oEntry.bDirty)
            continue;
        // Cannot be null here, because the loop above has removed the entries of deleted objects.
        C3DObject* pObject = oEntry.pObject.data();
        // Objects are shared between views, so this view's quadric and tesselator are handed over
        // right before its own list is compiled.
        pObject->setQuadric(m_pQuadric);
        pObject->setTesselator(m_pTesselator);
        // GL_COMPILE records the commands without drawing; renderDisplayLists() replays them.
        // Later paints reuse the list until the entry is dirty again.
        glNewList(oEntry.nList, GL_COMPILE);
        glNormal3d(dSign * m_dPlane[0], dSign * m_dPlane[1], dSign * m_dPlane[2]);
        pObject->renderSlice(m_dPlane, 0);
        glEndList();
        oEntry.bDirty = false;
        ++m_nCompiles;
    }
}

void C3DSlice::renderDisplayLists()
{
    // An imported volume lies underneath the contours.
    long nVolume = -1;
    if (m_pManager)
        if (C3DSGNode* pVolume = m_pManager->getNode(QStringLiteral("GLVolume")))
            nVolume = pVolume->getNodeID();
    if (m_mapLists.contains(nVolume) && m_mapLists.value(nVolume).nList != 0)
        glCallList(m_mapLists.value(nVolume).nList);
    // Leaves out the volume already drawn: a second pass would blend it over the contours. The
    // others follow in ascending node id, the order of the map.
    for (auto it = m_mapLists.cbegin(); it != m_mapLists.cend(); ++it)
        if (it.key() != nVolume && it->nList != 0 && it->pObject)
            glCallList(it->nList);
}

void C3DSlice::setSliceDirty(C3DObject* pObject, bool bDirty)
{
    if (!pObject)
        return;
    // The pointer is compared as well as the id, so an entry that belongs to a different object is
    // left alone. An object without an entry needs no mark, since new entries start dirty. No
    // repaint is requested here.
    auto it = m_mapLists.find(pObject->getNodeID());
    if (it != m_mapLists.end() && it->pObject == pObject)
        it->bDirty = bDirty;
}

void C3DSlice::setSliceDirty(const QList<C3DObject*>& lstObjects, bool bDirty)
{
    for (C3DObject* pObject : lstObjects)
        setSliceDirty(pObject, bDirty);
}

void C3DSlice::setAllOrganSlicesDirty(bool bDirty)
{
    if (!m_pManager)
        return;
    for (C3DMesh* pOrgan : m_pManager->getLoadedOrgans())
        setSliceDirty(pOrgan, bDirty);
}

void C3DSlice::setAllObjectSlicesDirty(bool bDirty)
{
    for (SDisplayList& oEntry : m_mapLists)
        oEntry.bDirty = bDirty;
}

bool C3DSlice::isSliceDirty(C3DObject* pObject) const
{
    return pObject && m_mapLists.contains(pObject->getNodeID()) && m_mapLists.value(pObject->getNodeID()).bDirty;
}

void C3DSlice::getImage(QImage& oImage)
{
    makeCurrent();
    // update() only schedules a paint; the picture comes from grabFramebuffer(), which renders the
    // view itself.
    update();
    oImage = grabFramebuffer();
}

QImage C3DSlice::getImage()
{
    QImage oImage;
    getImage(oImage);
    return oImage;
}

// ---- Slots ----------------------------------------------------------------------------------------------

void C3DSlice::setPlaneDistance(axis curAxis, const double& distance)
{
    // A position meant for another axis is ignored, so the same call can go to all views.
    if (curAxis != m_eAxis)
        return;
    m_dPlane[3] = distance;
    // Every section is cut at the plane position, so none of the compiled lists is valid any
    // longer.
    setAllObjectSlicesDirty(true);
}

void C3DSlice::setBBox(const Coord3d& oMin, const Coord3d& oMax)
{
    if (context())
        makeCurrent();
    m_oBBoxMin = oMin;
    m_oBBoxMax = oMax;
    // The extents and the data viewport follow the box at once (a press before the next paint
    // picks in the new fit); the texts around it are drawn by that paint.
    fitDataViewport();
    const double hx = (oMax.x - oMin.x) / 2.0, hy = (oMax.y - oMin.y) / 2.0, hz = (oMax.z - oMin.z) / 2.0;
    // A new box discards earlier panning. The depth is three half diagonals away from the viewer:
    // a 200 x 200 x 100 box has a half diagonal of 150 and is moved to -450, within the 1000 that
    // setupView() allows.
    m_fTranslation[0] = m_fTranslation[1] = 0.0f;
    m_fTranslation[2] = float(-3.0 * std::sqrt(hx * hx + hy * hy + hz * hz));
    update();
}

void C3DSlice::setScale(double dScale)
{
    m_fScale = float(dScale);
    update();
}

void C3DSlice::setTranslation(double x, double y, double z)
{
    m_fTranslation[0] = float(x);
    m_fTranslation[1] = float(y);
    m_fTranslation[2] = float(z);
    update();
}

void C3DSlice::setTranslationImpulse(double x, double y, double z)
{
    // Adds to the current translation, unlike setTranslation(), at double the given amount and
    // with y reversed: an impulse of (3, 4, 0) moves by +6 in x and -8 in y.
    m_fTranslation[0] += float(2.0 * x);
    m_fTranslation[1] -= float(2.0 * y);
    m_fTranslation[2] += float(2.0 * z);
    update();
}

void C3DSlice::addToSlice(C3DObject* p3DObject)
{
    if (!p3DObject)
        return;
    // The lists are compiled by calling the objects directly; the signal reaches every object of
    // the view.
    connect(this, &C3DSlice::renderSlice, p3DObject, &C3DObject::renderSlice, Qt::UniqueConnection);
    // Adding an object twice leaves a single entry, just as the unique connection keeps the signal
    // from reaching it twice.
    for (const QPointer<C3DObject>& p : qAsConst(m_lstObjects))
        if (p == p3DObject)
            return;
    m_lstObjects.append(p3DObject);
}
