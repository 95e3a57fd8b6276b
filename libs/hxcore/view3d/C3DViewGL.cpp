// The OpenGL frame of a 3D view: background, projection, lights, camera, grid, bounding box and
// the axis gizmo, with the fixed-function pipeline.

#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/view3d/C3DView.h"

#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/View3DWindowAccess_p.h"

#include "hxtoolkit/gl/GlProjection.h"
#include "hxtoolkit/gl/Singleton.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QApplication>

#include <cmath>
#include <cstdio>

namespace {

/// GLEW is initialised once in the process, by the first view that gets a context.
bool g_bGlewInitialised = false;

// Scales the four 8-bit channels to the 0 to 1 range of OpenGL, for example 128 to about 0.502.
// Alpha is passed on as well, so a translucent colour shows as such only while blending is on.
void glColour(const QColor& oColour)
{
    glColor4f(float(oColour.red()) / 255.0f, float(oColour.green()) / 255.0f, float(oColour.blue()) / 255.0f,
              float(oColour.alpha()) / 255.0f);
}

} // namespace

// The spin is stopped first, so that no timer tick reaches a view that is being torn down. The
// grid's display list belongs to the view's context and can be deleted only with that context
// current; a view that never got a context has no list to free.
C3DView::~C3DView()
{
    stopAnimation();
    if (m_nGridList != 0 && context()) {
        makeCurrent();
        glDeleteLists(m_nGridList, 1);
        m_nGridList = 0;
        doneCurrent();
    }
}

void C3DView::initializeGL()
{
    if (!g_bGlewInitialised) {
        g_bGlewInitialised = true;
        // glewInit needs a current context, which Qt provides during initializeGL.
        const GLenum nError = glewInit();
        if (nError != GLEW_OK)
            std::fprintf(stderr, "Error: %s\n", reinterpret_cast<const char*>(glewGetErrorString(nError)));
    }
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // The grid list can be compiled only once a context exists. Later changes of grid size or step
    // show up only after makeGrid runs again.
    makeGrid();
}

void C3DView::resizeGL(int nWidth, int nHeight)
{
    m_iWidth = nWidth;
    m_iHeight = nHeight;
    // The trackball keeps its own copy of the widget size. With another camera type that copy is
    // left as it was, while m_iWidth and m_iHeight follow in either case.
    if (isTrackballActive()) {
        m_oTrackball.m_dWidth = nWidth;
        m_oTrackball.m_dHeight = nHeight;
    }
    update();
}

// Goes through the process-wide record rather than straight to glViewport, because endPaintGL
// brings the viewport back from that record. A viewport set past this method would be unknown to
// it.
void C3DView::createGlViewport(int x, int y, int nWidth, int nHeight)
{
    hxgl::setRecordedViewport(x, y, nWidth, nHeight);
}

void C3DView::createGlOrtho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar)
{
    hxgl::setRecordedOrtho(fLeft, fRight, fBottom, fTop, fNear, fFar);
}

// The order matters. The background leaves its own unit projection behind, which setupView
// replaces, and setupLights relies on the identity modelview that setupView ends with. The call
// must be paired with endPaintGL, which pops the attributes and the modelview matrix pushed here.
void C3DView::beginPaintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    paintBackground();
    setupView();
    setupLights();

    glPushAttrib(0xFFFFF);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    glLineWidth(1.0f);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_MULTISAMPLE);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    transform();
    const bool bPerspective = m_nViewDirection == kResetDirection;
    // The grid is drawn before the scene is recentred, so it stays around the origin, where the
    // box centre will appear. The bounding box uses scene coordinates and therefore has to come
    // after recentring. The six fixed views show neither.
    if (bPerspective && m_bGrid)
        drawGrid();
    recenterTheScene();
    if (bPerspective && m_bBoundingBox)
        drawBBox();
    // The active window's source volume takes its depth-render pass for this frame from the
    // user's choice while the window's scene holds a CT volume.
    if (CHXSChildWindow* pActive = hxview3d::activeWindow()) {
        if (C3DVolume* pVolume = hxview3d::volume(pActive)) {
            C3DSGManager* pManager = hxview3d::sceneGraph(pActive);
            // The short-circuit order matters: without a manager or without the node the pass is
            // switched off, and the user's choice is asked for last. The volume is that of the
            // active window, which need not be the window holding this view.
            pVolume->setDepthRenderPass(pManager && pManager->getNode(QStringLiteral("GLVolume")) &&
                                        pVolume->isDepthRender());
        }
    }
}

// The slice planes come before the pops because they need the modelview centred on the box, and
// because the attribute pop then undoes the blending that drawPlanes switches off. The overlays
// follow the pops, so they start from the restored state and not from the scene's camera.
void C3DView::endPaintGL()
{
    if (m_bSlicePlanes && m_bHasSlicePlanes) {
        glEnable(GL_DEPTH_TEST);
        drawPlanes();
    }
    glPopAttrib();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // What an (empty) text leaves behind: the recorded viewport and projection, identity modelview.
    hxgl::restoreRecordedViewportAndProjection();
    if (m_bShowFPS)
        displayFPS();
    if (m_bDrawAxis)
        drawAxis();
    if (m_bShowHelp)
        displayHelp();
    if (isTransformToolShown())
        displayHint();
    displaySyncStatus();
    glFlush();
}

void C3DView::paintBackground()
{
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    const QColor oTop = prefs.m_bBkgColorType ? prefs.m_oBkgSolidColor : prefs.m_oBkgGradientTopColor;
    const QColor oBottom = prefs.m_bBkgColorType ? prefs.m_oBkgSolidColor : prefs.m_oBkgGradientBottomColor;

    // The font is refreshed from the preferences in every frame, before any overlay of that frame
    // uses it. A preference of 12 gives 13 points; zero or less still gives at least 1, since Qt
    // rejects point sizes that are not positive.
    m_oFont.setPointSize(std::max(1, prefs.m_n3DTextSize + 1));
    createGlViewport(0, 0, m_iWidth, m_iHeight);
    // With a projection from 0 to 1 on both axes, the quad's corner coordinates cover the whole
    // viewport whatever the widget's size.
    createGlOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    // Disabling the depth test also stops depth writes, so the quad leaves the cleared depth
    // buffer untouched and cannot hide the scene drawn later.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    glColor3f(float(oBottom.redF()), float(oBottom.greenF()), float(oBottom.blueF()));
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glColor3f(float(oTop.redF()), float(oTop.greenF()), float(oTop.blueF()));
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glPopAttrib();
    if (m_bShowOGLInfo)
        displayOGLInfo();
    if (m_bDrawAxis) {
        // The name of the view at the bottom left, in the text colour.
        pixelProjection();
        QColor oText = prefs.m_o3DViewTextColor;
        oText.setAlpha(255);
        glColour(oText);
        renderText(5.0, 5.0, 0.0, getViewModeAsText(), m_oFont);
    }
}

// Selects the projection: 45 degrees of perspective for direction 6, else an orthographic fit of
// the box. In perspective, a camera three half diagonals away sees 3 * tan(22.5 degrees), about
// 1.24 half diagonals, above and below the centre, so the box fits vertically at scale 1.
void C3DView::setupView()
{
    // A height of 0 is raised to 1, because both branches divide by it.
    const int w = m_iWidth, h = std::max(m_iHeight, 1);
    if (m_nViewDirection == kResetDirection) {
        createGlViewport(0, 0, m_iWidth, m_iHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, double(w) / double(h), 0.5, 2000.0);
    } else {
        const Coord3d c = getCenter();
        const double X[2] = {m_oBoxMin.x - c.x, m_oBoxMax.x - c.x};
        const double Y[2] = {m_oBoxMin.y - c.y, m_oBoxMax.y - c.y};
        const double Z[2] = {m_oBoxMin.z - c.z, m_oBoxMax.z - c.z};
        // H and V are the box sides shown across and up the screen, relative to the centre: x and
        // y for directions 0 and 1, x and z for 2 and 3, y and z for 4 and 5. They must agree with
        // the turns in fixedViewQuaternion.
        const double* H = X;
        const double* V = Y;
        if (m_nViewDirection == 2 || m_nViewDirection == 3) {
            V = Z;
        } else if (m_nViewDirection == 4 || m_nViewDirection == 5) {
            H = Y;
            V = Z;
        }
        // A flat box side would give an empty projection: it spans one unit instead.
        double h0 = H[0], h1 = H[1], v0 = V[0], v1 = V[1];
        // The negated comparison also catches NaN bounds. Without the replacement range, the ratio
        // below could divide by zero and glOrtho would reject equal bounds.
        if (!(h1 > h0)) {
            h0 = -0.5;
            h1 = 0.5;
        }
        if (!(v1 > v0)) {
            v0 = -0.5;
            v1 = 0.5;
        }
        // Fits the box into the widget without distortion. A side ratio of 200 to 100 in an 800 by
        // 600 widget gives r = 2, above 1.33, so vw = 800 and vh = 400; the viewport then starts
        // at x0 = 0 and y0 = 95 + 5 = 100.
        const double r = std::fabs((h1 - h0) / (v1 - v0));
        double vw, vh;
        if (r > double(w) / double(h)) {
            vw = w;
            vh = w / r;
        } else {
            vw = h * r;
            vh = h;
        }
        const int x0 = int((w - 10 - vw) / 2.0) + 5;
        const int y0 = int((h - 10 - vh) / 2.0) + 5;
        createGlViewport(x0, y0, int(vw), int(vh));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The depth range suits the distance set in translate: the box lies between two and four
        // half diagonals in front of the camera, so it stays inside while its half diagonal is at
        // most 250.
        glOrtho(h0, h1, v0, v1, -1.0, 1000.0);
        // The shared projection object receives the same bounds as OpenGL; the two calls have to
        // change together.
        Singleton::getInstance()->glOrtho(h0, h1, v0, v1, -1.0, 1000.0);
        // Viewport and bounds are kept as a pair: pixel x0 corresponds to h0 and x0 + vw to h1.
        // The perspective branch does not touch them, so they then still describe the last fixed
        // view.
        m_iOrthoViewport[0] = x0;
        m_iOrthoViewport[1] = y0;
        m_iOrthoViewport[2] = int(vw);
        m_iOrthoViewport[3] = int(vh);
        m_dOrthoBounds[0] = h0;
        m_dOrthoBounds[1] = h1;
        m_dOrthoBounds[2] = v0;
        m_dOrthoBounds[3] = v1;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void C3DView::setupLights()
{
    // The last component 0 makes this a directional light. OpenGL transforms the position by the
    // modelview current at the call, which is the identity here, so the light stays fixed to the
    // camera and does not turn with the scene.
    const GLfloat position[4] = {0.0f, 0.0f, float(m_oTranslation.z), 0.0f};
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glEnable(GL_LIGHT0);
}

// OpenGL applies the last multiplied matrix to the vertices first, so the scene is rotated, then
// scaled, then moved away from the camera. Swapping the calls would make the translation turn with
// the scene.
void C3DView::transform()
{
    translate();
    if (m_nViewDirection == kResetDirection)
        glScalef(m_fScale, m_fScale, m_fScale);
    rotate();
}

void C3DView::translate()
{
    if (m_nViewDirection == kResetDirection) {
        glTranslatef(float(m_oTranslation.x), float(m_oTranslation.y), float(m_oTranslation.z));
        return;
    }
    // The fixed views ignore the user's translation and stand back three half diagonals. For a box
    // of 200 by 100 by 100 the half diagonal is about 122.5, so the scene moves to z = -367.4.
    const Coord3d c = getCenter();
    const double dx = c.x - m_oBoxMax.x, dy = c.y - m_oBoxMax.y, dz = c.z - m_oBoxMax.z;
    glTranslatef(0.0f, 0.0f, float(-3.0 * std::sqrt(dx * dx + dy * dy + dz * dz)));
}

void C3DView::rotate()
{
    if (m_nViewDirection == kResetDirection) {
        if (isTrackballActive()) {
            m_oTrackball.rotate();
        } else {
            glRotatef(m_fRotation[0], 1.0f, 0.0f, 0.0f);
            glRotatef(m_fRotation[1], 0.0f, 1.0f, 0.0f);
            glRotatef(m_fRotation[2], 0.0f, 0.0f, 1.0f);
        }
        return;
    }
    glMultMatrixd(fixedViewQuaternion(m_nViewDirection).getRotMatrix().m);
}

// Multiplies the current matrix, so it has to run once after transform; a second call would shift
// the scene by the centre again.
void C3DView::recenterTheScene()
{
    const Coord3d oCentre = getCenter();
    glTranslatef(-float(oCentre.x), -float(oCentre.y), -float(oCentre.z));
}

unitquaternion C3DView::fixedViewQuaternion(int nIndex)
{
    // Half angles about z, y and x of the six fixed views (top, bottom, front, back, left, right).
    static const double kHalf[6][3] = {{0.0, 0.0, 0.0},
                                       {0.0, M_PI / 2.0, 0.0},
                                       {0.0, M_PI / 2.0, 3.0 * M_PI / 4.0},
                                       {0.0, 0.0, M_PI / 4.0},
                                       {3.0 * M_PI / 4.0, 0.0, M_PI / 4.0},
                                       {M_PI / 4.0, 0.0, M_PI / 4.0}};
    // An index outside the table is clamped: 6 or more uses the last row, a negative one the
    // first.
    const int i = std::min(std::max(nIndex, 0), 5);
    // The table holds half angles, hence the doubling. Row 4 gives 270 degrees about z and 90
    // degrees about x. The factors do not commute, so their order belongs to the table.
    const unitquaternion qz(2.0 * kHalf[i][0], Z_AXIS);
    const unitquaternion qy(2.0 * kHalf[i][1], Y_AXIS);
    const unitquaternion qx(2.0 * kHalf[i][2], X_AXIS);
    return unitquaternion(qz * qy * qx);
}

// Compiles the grid in the plane z = 0: a dark red cross, then the border and inner lines in blue.
// A size that is not positive, or a missing context, leaves an existing list as it was. The
// context stays current on return.
void C3DView::makeGrid()
{
    const double dHalf = m_dGridSize / 2.0;
    if (!(dHalf > 0.0) || !context())
        return;
    makeCurrent();
    // The list name is created once and reused; glNewList replaces its former contents.
    if (m_nGridList == 0)
        m_nGridList = glGenLists(1);
    if (m_nGridList == 0)
        return;
    // A step beyond half the size would leave no inner line, so a tenth of the size is used: size
    // 10 with step 6 is drawn with step 1.
    const double dStep = m_dGridStep > dHalf ? m_dGridSize / 10.0 : m_dGridStep;
    const float h = float(dHalf);
    glNewList(m_nGridList, GL_COMPILE);
    glBegin(GL_LINES);
    glColor3f(139.0f / 255.0f, 0.0f, 0.0f);
    glVertex3f(-h, 0.0f, 0.0f);
    glVertex3f(h, 0.0f, 0.0f);
    glVertex3f(0.0f, -h, 0.0f);
    glVertex3f(0.0f, h, 0.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3f(-h, h, 0.0f);
    glVertex3f(h, h, 0.0f);
    glVertex3f(-h, -h, 0.0f);
    glVertex3f(h, -h, 0.0f);
    glVertex3f(h, -h, 0.0f);
    glVertex3f(h, h, 0.0f);
    glVertex3f(-h, -h, 0.0f);
    glVertex3f(-h, h, 0.0f);
    // With size 10 and step 1, k runs from 1 to 4, giving eight inner lines in each direction; k =
    // 5 is the border drawn above. A step of zero or less is kept out, as the loop would never
    // end.
    if (dHalf > dStep && dStep > 0.0) {
        // Lines by multiplication, so that no step is lost to rounding.
        for (int k = 1; k * dStep < dHalf; ++k) {
            for (const float v : {float(k * dStep), float(-k * dStep)}) {
                glVertex3f(-h, v, 0.0f);
                glVertex3f(h, v, 0.0f);
                glVertex3f(v, -h, 0.0f);
                glVertex3f(v, h, 0.0f);
            }
        }
    }
    glEnd();
    glEndList();
}

void C3DView::drawGrid()
{
    if (m_nGridList != 0)
        glCallList(m_nGridList);
}

void C3DView::drawBBox()
{
    const float x0 = float(m_oBoxMin.x), y0 = float(m_oBoxMin.y), z0 = float(m_oBoxMin.z);
    const float x1 = float(m_oBoxMax.x), y1 = float(m_oBoxMax.y), z1 = float(m_oBoxMax.z);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Two loops give the four edges at each z end; the line pairs below add the four edges that
    // join them, twelve in all.
    for (const float z : {z0, z1}) {
        glBegin(GL_LINE_LOOP);
        glVertex3f(x0, y0, z);
        glVertex3f(x1, y0, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x0, y1, z);
        glEnd();
    }
    glBegin(GL_LINES);
    glVertex3f(x0, y0, z0);
    glVertex3f(x0, y0, z1);
    glVertex3f(x1, y0, z0);
    glVertex3f(x1, y0, z1);
    glVertex3f(x1, y1, z0);
    glVertex3f(x1, y1, z1);
    glVertex3f(x0, y1, z0);
    glVertex3f(x0, y1, z1);
    glEnd();
}

void C3DView::drawPlanes()
{
    const float x0 = float(m_oBoxMin.x), y0 = float(m_oBoxMin.y), z0 = float(m_oBoxMin.z);
    const float x1 = float(m_oBoxMax.x), y1 = float(m_oBoxMax.y), z1 = float(m_oBoxMax.z);
    // Per plane: its axis, colour and the rectangle across the box (the plane's own coordinate 0).
    const struct {
        float r, g, b;
        float t[3];
        float corners[4][3];
    } planes[3] = {
        {0.0f, 0.0f, 1.0f, {m_fPlaneCurr[0], 0.0f, 0.0f},
         {{0.0f, y0, z0}, {0.0f, y0, z1}, {0.0f, y1, z1}, {0.0f, y1, z0}}},
        {0.0f, 1.0f, 0.0f, {0.0f, m_fPlaneCurr[1], 0.0f},
         {{x0, 0.0f, z1}, {x1, 0.0f, z1}, {x1, 0.0f, z0}, {x0, 0.0f, z0}}},
        {1.0f, 0.0f, 0.0f, {0.0f, 0.0f, m_fPlaneCurr[2]},
         {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x1, y1, 0.0f}, {x0, y1, 0.0f}}},
    };
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.0f);
    glMatrixMode(GL_MODELVIEW);
    // Each rectangle is built with 0 in its plane's own coordinate and moved into place by the
    // translation, so a first plane at 12.5 lies at x = 12.5. The push and pop keep one plane's
    // shift from adding to the next.
    for (const auto& plane : planes) {
        glPushMatrix();
        glTranslatef(plane.t[0], plane.t[1], plane.t[2]);
        glColor4f(plane.r, plane.g, plane.b, 1.0f);
        glBegin(GL_LINE_LOOP);
        for (const auto& c : plane.corners)
            glVertex3fv(c);
        glEnd();
        // An alpha of 0.25 mixes a quarter of the plane's colour with three quarters of what is
        // already drawn, so the scene stays visible through the fill.
        glColor4f(plane.r, plane.g, plane.b, 0.25f);
        glBegin(GL_QUADS);
        for (const auto& c : plane.corners)
            glVertex3fv(c);
        glEnd();
        glPopMatrix();
    }
    glDisable(GL_BLEND);
}

// Draws x in blue, y in green and z in red, the colours of the slice planes that cut those axes.
// Each arm runs from -1 to 1, with two short strokes as the arrow head at its positive end.
void C3DView::makeAxis()
{
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3f(-1.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.8f, 0.2f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.8f, -0.2f, 0.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, -1.0f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.2f, 0.8f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glVertex3f(-0.2f, 0.8f, 0.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, -1.0f);
    glVertex3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.2f, 0.8f);
    glVertex3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, -0.2f, 0.8f);
    glEnd();
}

void C3DView::drawAxis()
{
    glPushAttrib(GL_LIST_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_LINE_BIT);
    // The gizmo occupies a square of a seventh of the widget's width, 15 pixels above the bottom:
    // 100 pixels in a view 700 wide.
    const int nSide = m_iWidth / 7;
    createGlViewport(0, 15, nSide, nSide);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The bounds of 1.6 leave room for arms of length 1 and labels at 1.2 in every orientation.
    glOrtho(-1.6, 1.6, -1.6, 1.6, -1.6, 10.0);
    Singleton::getInstance()->glOrtho(-1.6, 1.6, -1.6, 1.6, -1.6, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // Only the rotation is applied, without translation or scale, so the gizmo shows the scene's
    // orientation but keeps its place and size while the user pans or zooms.
    rotate();
    makeAxis();
    glDisable(GL_DEPTH_TEST);

    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    const struct {
        const char* text;
        double x, y, z;
    } labels[3] = {{"x", 1.2, 0.0, 0.0}, {"y", 0.0, 1.2, 0.0}, {"z", 0.0, 0.0, 1.2}};
    for (const auto& label : labels) {
        glColour(prefs.m_o3DViewTextColor);
        rotate();
        renderText(label.x, label.y, label.z, QString::fromLatin1(label.text), m_oFont);
    }
    glColor3f(1.0f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
